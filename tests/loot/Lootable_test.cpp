/*
 * Follows a loot unit from its kind's pool through the hop, the time it lies on the ground, the
 * flight to a looter and its return to the pool. The balance is credited on arrival only, and
 * units off screen shrink away uncollected. The tests advance simulated time in small steps, so
 * their checks depend on the order and length of those steps. The last two cover kinds loaded from
 * data and kinds that cannot be pooled.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "loot/ServiceLootSystemRunner.h"
#include "tests/loot/LootFixture.h"

namespace {

using namespace loot_test;

class LootableTest : public LootFixture {
protected:
    // The balance must exist before anything is collected, because the looter's Wallet resolves it
    // and uses it unchecked.
    LootableTest() {
        Make("~ LootSystemRunner ~").AddComponent<ServiceLootSystemRunner>();
        MakeBalance();
    }
    int Money() { return Locator::Resolve<ILootableBalance>()->GetAmount(*money); }

    // A coin dropped at `at`, lying there once its hop is over.
    Lootable& Drop(const glm::vec3& at) {
        // Starts one unit to the side; 0.35 seconds outlast the hop, so the coin can be collected
        // on return.
        Lootable& coin = money->Spawn(at + glm::vec3(0, 0, -1), at);
        StepSeconds(0.35);
        return coin;
    }
};

TEST_F(LootableTest, ADroppedUnitHopsThenLiesAndCanBeCollected) {
    Lootable& coin = money->Spawn({0, 0, 0}, {3, 0, 0});
    EXPECT_EQ(coin.Definition, money.get());
    EXPECT_FALSE(coin.IsLying()) << "not collectable in the air";
    EXPECT_EQ(coin.GetTransform().LocalScale(), glm::vec3(0.0f));
    // Roughly the middle of the hop, where the arc is near its top.
    StepSeconds(0.15);
    EXPECT_GT(coin.GetTransform().Position().y, 1.5f) << "an arc of height 2";
    StepSeconds(0.2);
    EXPECT_TRUE(coin.IsLying());
    EXPECT_EQ(coin.GetTransform().Position(), glm::vec3(3, 0, 0));
    EXPECT_EQ(coin.GetTransform().LocalScale(), glm::vec3(1.0f));
}

TEST_F(LootableTest, ACoinFliesAboveThePlayerAndCountsOnlyOnArrivalWhereverThePlayerWent) {
    Lootable& coin = Drop({0, 0, 0});
    // The coin lies at the origin, exactly 2 away. Only a smaller distance counts, so 1.5 sets it
    // off below.
    LooterComponent& player = MakeLooter({2.0f, 0, 0});
    StepSeconds(0.1);
    EXPECT_TRUE(coin.IsLying()) << "exactly lootDistance away is out of reach";
    player.GetTransform().SetPosition({1.5f, 0, 0});
    world().Step();
    EXPECT_FALSE(coin.IsLying()) << "leaves the lying loot at once";
    StepSeconds(0.1);
    EXPECT_EQ(Money(), 0);
    player.GetTransform().SetPosition({6, 0, 4}); // walks away: the coin follows
    // The flight has now lasted about 0.25 seconds and nothing is credited yet; the next 0.1
    // completes it.
    StepSeconds(0.15);
    EXPECT_EQ(Money(), 0);
    const glm::vec3 nearEnd = coin.GetTransform().Position();
    // The target is 1 above where the player stands now, not where the flight began.
    EXPECT_LT(glm::distance(nearEnd, glm::vec3(6, 1, 4)), 2.5f);
    StepSeconds(0.1);
    EXPECT_EQ(Money(), 1);
    EXPECT_EQ(coin.GetTransform().Position(), glm::vec3(6, 1, 4)) << "landed 1 unit above the player";
    EXPECT_FALSE(coin.GetObject().ActiveSelf()) << "back in its pool";
    EXPECT_EQ(money->Pool().IdleCount(), 1u);
    StepSeconds(0.5);
    EXPECT_EQ(Money(), 1) << "counted once";
}

TEST_F(LootableTest, EveryLooterCollectsWhatIsNearItOnce) {
    Lootable& a = Drop({0, 0, 0});
    Lootable& b = Drop({10, 0, 0});
    MakeLooter({0.5f, 0, 0});
    LooterComponent& other = MakeLooter({9.5f, 0, 0.5f});
    // The second coin is about 0.71 away (0.5 along x and along z), still within the shortened
    // reach.
    other.lootDistance = 1.0f;
    StepSeconds(0.5);
    EXPECT_FALSE(a.IsLying());
    EXPECT_FALSE(b.IsLying());
    EXPECT_EQ(Money(), 2);
}

TEST_F(LootableTest, LootOffScreenShrinksAwayButOnlyWhenACameraIsAttached) {
    Lootable& visible = Drop({2, 0, 0});
    Lootable& hidden = Drop({8, 0, 0});
    StepSeconds(0.2);
    EXPECT_TRUE(hidden.IsLying()) << "no camera: nothing is culled";
    // With a half width of 5, the coin at x = 2 stays in view and the one at x = 8 does not.
    Make("Camera").AddComponent<FakeCamera>().halfWidth = 5.0f;
    world().Step();
    EXPECT_FALSE(hidden.IsLying());
    EXPECT_TRUE(visible.IsLying());
    EXPECT_TRUE(hidden.GetObject().ActiveSelf()) << "still shrinking";
    // Stands right on the shrinking coin, yet 6 away from the visible one, so a credit could only
    // come from culled loot.
    MakeLooter({8, 0, 0});
    StepSeconds(0.35);
    EXPECT_EQ(Money(), 0) << "culled loot cannot be collected";
    EXPECT_FALSE(hidden.GetObject().ActiveSelf());
    EXPECT_TRUE(visible.GetObject().ActiveSelf());
}

TEST_F(LootableTest, ACoinWhoseLooterIsGoneLandsWhereItWasAndReturns) {
    Lootable& coin = Drop({0, 0, 0});
    LooterComponent& player = MakeLooter({1, 0, 0});
    world().Step();
    ASSERT_FALSE(coin.IsLying());
    // The looter vanishes in mid-flight. The coin must still finish and go back to its pool, with
    // no credit given.
    world().Destroy(player.GetObject());
    StepSeconds(0.4);
    EXPECT_FALSE(coin.GetObject().ActiveSelf());
    EXPECT_EQ(Money(), 0);
    EXPECT_EQ(money->Spawn().GetHandle(), coin.GetHandle()) << "reused first";
}

TEST_F(LootableTest, KindsLoadFromDataAndPoolTheirNoteTemplate) {
    auto kind = engine::AssetDatabase::Get().LoadAssetText(
        "Definitions/Money",
        R"({"LootableDefinition": {"guid": "m0n3y", "iconLabel": "coin",
            "prefab": {"template": "templates/loot/Banknote"}}})");
    // `kind` keeps the asset alive while this plain pointer is in use.
    auto* definition = dynamic_cast<LootableDefinition*>(kind.get());
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->guid, "m0n3y");
    EXPECT_EQ(definition->iconLabel, "coin");
    Lootable& note = definition->Spawn();
    EXPECT_EQ(note.Definition, definition);
    EXPECT_EQ(note.GetObject().Parent(), definition->Pool().Holder());
    EXPECT_EQ(definition->Pool().Holder()->Name(), "PrefabPool<Banknote>");
    definition->Remove(note);
    definition->Remove(note); // a second return is ignored
    // One idle note, not two: had the second return counted, the pool could hand the same note out
    // twice.
    EXPECT_EQ(definition->Pool().IdleCount(), 1u);
}

TEST_F(LootableTest, AKindWithoutAPoolableTemplateSaysSo) {
    LootableDefinition kind;
    kind.guid = "gems";
    // Without a prefab there is nothing to spawn from.
    EXPECT_THROW(kind.Spawn(), std::logic_error);
    // Made in the scene and not with CreateTemplate, so the pool refuses it.
    kind.prefab = &Make("SceneNote").AddComponent<Lootable>();
    try {
        kind.Spawn();
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Couldn't use scene object as poolable prefab");
    }
}

} // namespace
