/*
 * Checks the player model on an avatar instantiated from a template: loot credits, the opening
 * camera zoom, the speed, and quests that depend on the player. The fixture clears the stored
 * preferences, builds the template with its named children and keeps pointers to the live avatar
 * and its player. The tests act through the player, its looter or the quests and read the balance,
 * camera or observables, stepping the world where a result takes time.
 */
#include <gtest/gtest.h>

#include "engine/prefs/Prefs.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "loot/LootableBalance.h"
#include "loot/LootableDefinition.h"
#include "loot/LooterComponent.h"
#include "player/CameraState.h"
#include "player/ModelPlayer.h"
#include "player/WalkerComponent.h"
#include "quests/QuestEventAddCoins.h"
#include "quests/QuestResCount.h"
#include "quests/QuestVisitTrigger.h"
#include "stacking/StackComponent.h"
#include "tests/common/TestWorld.h"

namespace {

using namespace game;

class PlayerTest : public engine::testing::TestWorld {
protected:
    std::shared_ptr<LootableDefinition> money = std::make_shared<LootableDefinition>();
    LootableBalance* balance = nullptr;
    ModelPlayer* player = nullptr;
    engine::Object* avatar = nullptr;
    PlayerTest() {
        // Values saved by an earlier test would otherwise carry over into this one.
        engine::Prefs::Get().DeleteAll();
        LoopUtil::Install();
        money->guid = "money";
        balance = &Make("balance").AddComponent<LootableBalance>();
        // The template is just the pattern. Tests must use the instance, so player is taken from
        // avatar and not from the component added to the template.
        engine::Object& tpl = world().CreateTemplate("Player");
        world().CreateObject("Body", &tpl);
        tpl.AddComponent<WalkerComponent>();
        world().CreateObject("Stack", &tpl).AddComponent<StackComponent>();
        world().CreateObject("Looter", &tpl).AddComponent<LooterComponent>();
        world().CreateObject("View", &tpl).AddComponent<CameraState>();
        tpl.AddComponent<ModelPlayer>().lootType = money;
        avatar = &world().Instantiate(tpl);
        player = avatar->GetComponent<ModelPlayer>();
    }
};

TEST_F(PlayerTest, AttachesAndCreditsEveryLootedUnit) {
    EXPECT_EQ(Locator::Resolve<IPlayer>(), player);
    EXPECT_EQ(&player->Transform(), avatar->GetTransform().Find("Body"));
    player->Looter().Loot(*money);
    player->Looter().Loot(*money);
    EXPECT_EQ(balance->GetAmount(*money), 2);
    player->ClearBalance(*money);
    EXPECT_EQ(balance->GetAmount(*money), 0);
    // Clearing an empty balance leaves it at zero.
    player->ClearBalance(*money);
    EXPECT_EQ(balance->GetAmount(*money), 0);
    EXPECT_TRUE(player->HaveOnlyId(StackableId(1))) << "true for an empty stack";
    EXPECT_FALSE(player->HaveAnyStack());
}

TEST_F(PlayerTest, TheOpeningGlidesZoomFromAThirdToOneThenFiresIdle) {
    int idles = 0;
    // Holds a pointer because a local struct can't use the function's idles variable directly.
    struct Count {
        int* n;
        void On() { ++*n; }
    } count{&idles};
    player->TriggerIdle.Subscribe(engine::Action::Bind<&Count::On>(&count));
    player->StartAnimation();
    EXPECT_FLOAT_EQ(player->Camera().Zoom, 0.3f);
    // The zoom is still held at 0.9 s, part-way at 1.5 s and finished at 2.1 s, by which time the
    // idle trigger has fired once.
    StepSeconds(0.9);
    EXPECT_FLOAT_EQ(player->Camera().Zoom, 0.3f);
    StepSeconds(0.6);
    EXPECT_GT(player->Camera().Zoom, 0.3f);
    EXPECT_LT(player->Camera().Zoom, 1.0f);
    EXPECT_EQ(idles, 0);
    StepSeconds(0.6);
    EXPECT_FLOAT_EQ(player->Camera().Zoom, 1.0f);
    EXPECT_EQ(idles, 1);
    // count is a local and the player outlives it, so the callback has to go before the test
    // returns.
    player->TriggerIdle.Unsubscribe(engine::Action::Bind<&Count::On>(&count));
}

TEST_F(PlayerTest, SpeedFollowsTheWalkerAndTheScooterIsAlwaysOff) {
    // Set to true on purpose: the step has to put it back to false.
    player->ScooterActive.SetValue(true);
    player->OnJoystick({glm::vec2(1, 0), JoystickEvent::Move});
    world().Step();
    EXPECT_EQ(player->Speed.Value(), 1.0f);
    EXPECT_FALSE(player->ScooterActive.Value());
}

TEST_F(PlayerTest, PlayerQuests) {
    engine::Object& spot = Make("spot");
    spot.SetActive(false);
    auto& visit = spot.AddComponent<QuestVisitTrigger>();
    auto& coins = spot.AddComponent<QuestEventAddCoins>();
    auto& count = spot.AddComponent<QuestResCount>();
    spot.SetActive(true);
    coins.res = money;
    coins.amount = 25;
    count.type = money;
    count.requiredAmount = 50;
    // The player stands at the origin, so x = 2 lies exactly on the edge. At x = 1.99 the height
    // of 5 would put the spot far outside if y counted.
    spot.GetTransform().SetPosition({2, 0, 0});
    EXPECT_FALSE(visit.Done()) << "exactly radius away is not inside";
    spot.GetTransform().SetPosition({1.99f, 5, 0});
    EXPECT_TRUE(visit.Done()) << "height does not count";
    // Done credits the 25 coins as it answers. The second call below brings the total to 50, which
    // meets the required amount.
    EXPECT_TRUE(coins.Done());
    EXPECT_EQ(count.Current(), 25);
    EXPECT_FALSE(count.Done());
    coins.Done();
    EXPECT_TRUE(count.Done());
}

} // namespace
