/*
 * Runs money piles through a simulated world frame by frame and checks the notes they show, the
 * units they hold and the money they credit. Append adds units to a pile, whose notes grow over
 * the next frames; once they have grown and a looter is in reach, the notes leave one by one, and
 * the units move from Amount to the balance when the last has left. PileTest supplies the runner,
 * the level loader and the balance, and its helpers place piles and step the world. Growth and
 * collection share the one IsCollecting flag, so several tests let a pile go idle before a looter
 * arrives.
 */
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "loot/ModelLootableStack.h"
#include "loot/ServiceLootSystemRunner.h"
#include "loot/ServiceLootableUnloader.h"
#include "services/ServiceVibration.h"
#include "tests/common/ObservableWatcher.h"
#include "tests/loot/LootFixture.h"

namespace {

using namespace loot_test;
using engine::Prefs;

::testing::AssertionResult Near(const glm::vec3& a, const glm::vec3& b) {
    // Each component must differ by less than 1e-4; a single one beyond that fails the whole
    // comparison.
    if (glm::all(glm::epsilonEqual(a, b, 1e-4f))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

class PileTest : public LootFixture {
protected:
    // These services are in the world before a test makes its first pile. The two pointers are
    // borrowed: the components belong to objects in the world.
    PileTest() {
        Make("~ LootSystemRunner ~").AddComponent<ServiceLootSystemRunner>();
        loader = &Make("~ LevelLoader ~").AddComponent<FakeLevelLoader>();
        balance = &MakeBalance();
    }

    // The settings are written after AddComponent, which is early enough because a starting gift
    // is laid on a later world step. Callers therefore step once before they look for the gift in
    // Amount, and can still change fields such as startAmountBit until then.
    ModelLootableStack& MakePile(const glm::vec3& at = {0, 0, 0}, float yaw = 0.0f, int startAmount = 0) {
        engine::Object& o = Make("Pile");
        o.GetTransform().SetPosition(at);
        o.GetTransform().SetEulerAngles({0.0f, yaw, 0.0f});
        auto& pile = o.AddComponent<ModelLootableStack>();
        pile.type = money;
        pile.startAmount = startAmount;
        return pile;
    }

    // Steps until the pile has no notes left to grow or send, at most `seconds`.
    void StepUntilIdle(ModelLootableStack& pile, double seconds = 3.0) {
        // The deadline keeps a pile that stays busy from hanging the test. Reaching it reports
        // nothing, so the caller's own checks have to notice. IsCollecting is also true while
        // notes grow, and with a looter in reach the wait can run on into the collection.
        const double end = clock().Now() + seconds;
        while (pile.IsCollecting() && clock().Now() < end)
            world().Step();
    }

    int Money() { return balance->GetAmount(*money); }

    FakeLevelLoader* loader = nullptr;
    LootableBalance* balance = nullptr;
};

TEST_F(PileTest, NotesFillAGridOfEightPerLayerCentredOnThePile) {
    ModelLootableStack& pile = MakePile({10, 0, 5}, 90.0f);
    const glm::vec3 s = pile.size;
    // A layer has four columns along x and two rows along z, filled z first: layer n / 8, column
    // (n % 8) / 2, row n % 2. Note 17 is in layer 2, column 0, row 1, so its offset is x = (0 -
    // 1.5) * s.x, y = 2 * s.y, z = (1 - 0.5) * s.z.
    struct Slot {
        int n;
        glm::vec3 offset;
    } slots[] = {
        {0, {-1.5f * s.x, 0, -0.5f * s.z}},   {1, {-1.5f * s.x, 0, 0.5f * s.z}},
        {2, {-0.5f * s.x, 0, -0.5f * s.z}},   {7, {1.5f * s.x, 0, 0.5f * s.z}},
        {8, {-1.5f * s.x, s.y, -0.5f * s.z}}, {17, {-1.5f * s.x, 2 * s.y, 0.5f * s.z}},
    };
    // Eighteen notes fill two layers and start a third, so the highest slot in the table, 17,
    // exists.
    pile.Append(18);
    ASSERT_EQ(pile.Count(), 18);
    for (const Slot& slot : slots) {
        SCOPED_TRACE(slot.n);
        EXPECT_TRUE(Near(pile.SlotOffset(slot.n), slot.offset));
        // Turned a quarter to the right, the pile's x axis runs along world -z and its z along +x.
        const glm::vec3 world = glm::vec3(10, 0, 5) + glm::vec3(slot.offset.z, slot.offset.y, -slot.offset.x);
        const engine::Transform& note = pile.Notes()[size_t(slot.n)]->GetTransform();
        EXPECT_TRUE(Near(note.Position(), world));
        // Notes lie slightly askew: the pile is turned by 90 degrees and each note may deviate by
        // -5 to +4 degrees, which gives 85 to 94. The extra 1e-3 absorbs rounding in the
        // conversion to Euler angles.
        const float yaw = note.EulerAngles().y;
        EXPECT_GE(yaw, 85.0f - 1e-3f);
        EXPECT_LE(yaw, 94.0f + 1e-3f);
    }
}

TEST_F(PileTest, NotesStayHiddenMostOfTheirGrowthThenPopToFullSize) {
    ModelLootableStack& pile = MakePile();
    pile.Append(1);
    const engine::Transform& note = pile.Notes()[0]->GetTransform();
    // The scale has to be exactly zero, not merely small. The easing goes negative at first, and
    // passing that on would show a mirrored note.
    EXPECT_EQ(note.LocalScale(), glm::vec3(0.0f));
    StepSeconds(0.15);
    EXPECT_EQ(note.LocalScale(), glm::vec3(0.0f)) << "BackIn stays below 0 for its first 63 %";
    EXPECT_TRUE(pile.IsCollecting());
    // By 0.35 s the growth is over. The scale must then be exactly 1, with no remainder of the
    // easing, and the pile must no longer count as busy.
    StepSeconds(0.2);
    EXPECT_EQ(note.LocalScale(), glm::vec3(1.0f));
    EXPECT_FALSE(pile.IsCollecting());
}

TEST_F(PileTest, CountsEveryUnitAndShowsNotesUpToTheLimit) {
    ModelLootableStack& pile = MakePile();
    game::testing::ValueWatcher<std::string> label;
    game::testing::SignalWatcher bounce;
    pile.Label.Subscribe(label.Callback());
    pile.Bounce.Subscribe(bounce.Callback());
    // Append does its counting at once, before any world step. Amount and Label follow all 70
    // units and Bounce fires for each of them, while the notes stop at 50; the other 20 units
    // exist only as a number.
    pile.Append(70);
    EXPECT_EQ(pile.Count(), 50);
    EXPECT_EQ(pile.Amount.Value(), 70);
    EXPECT_EQ(pile.Label.Value(), "70");
    EXPECT_EQ(bounce.Count(), 70);
    EXPECT_EQ(label.Count(), 71u); // the empty text at subscription, then one per unit
    EXPECT_EQ(NotesMade(*money), 50);
    // Zero and negative payments leave the amount as it is, so Append cannot be used to take units
    // off a pile.
    pile.Append(0);
    pile.Append(-3);
    EXPECT_EQ(pile.Amount.Value(), 70);
    StepUntilIdle(pile);

    LooterComponent& player = MakeLooter({1, 0, 0});
    // Fifty notes leaving 0.02 s apart take about 1 s, so 1.5 s covers the whole collection. The
    // wallet then records 70 credits, one per unit and not one per note.
    StepSeconds(1.5);
    EXPECT_EQ(Money(), 70) << "units without a note are credited too";
    EXPECT_EQ(pile.Amount.Value(), 0);
    EXPECT_EQ(pile.Label.Value(), "0");
    EXPECT_EQ(player.GetComponent<Wallet>()->creditFrames.size(), 70u);
    // The watchers are locals and die at the end of this body, while the pile lives on in the
    // fixture's world, so they have to be unsubscribed first.
    pile.Label.Unsubscribe(label.Callback());
    pile.Bounce.Unsubscribe(bounce.Callback());
}

TEST_F(PileTest, WalkingIntoThePileFliesItsNotesAndCreditsTheWholeAmountWhenTheLastHasLeft) {
    Make("~ Vibration ~").AddComponent<ServiceVibration>();
    ModelLootableStack& pile = MakePile();
    pile.Append(5);
    LooterComponent& player = MakeLooter({10, 0, 0});
    StepSeconds(0.5);
    EXPECT_FALSE(pile.IsCollecting());
    EXPECT_EQ(pile.Count(), 5) << "out of reach";

    // The pile's reach is 2 here, so 1.9 is just inside it, and a single step is enough to start
    // the collection.
    player.GetTransform().SetPosition({1.9f, 0, 0});
    world().Step();
    ASSERT_TRUE(pile.IsCollecting());
    std::vector<int> counts;
    // The count is taken before each step until the money arrives. The limit of 60 entries ends
    // the loop if no credit ever comes.
    while (Money() == 0 && counts.size() < 60) {
        counts.push_back(pile.Count());
        // Walking away does not stop a collection once started.
        if (counts.size() == 2) player.GetTransform().SetPosition({30, 0, 0});
        world().Step();
    }
    // The credit arrives in full although the player has been 30 units away since the second
    // recorded frame.
    EXPECT_EQ(Money(), 5);
    const auto& frames = player.GetComponent<Wallet>()->creditFrames;
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames.front(), frames.back()) << "credited in one frame";
    // One note leaves every 0.02 s: five notes are gone within a few frames, well before a
    // flight (0.6 s) lands.
    EXPECT_LE(counts.size(), 8u);
    // Read backwards the counts must not fall, so in time order the pile never regains a note
    // during the collection.
    EXPECT_TRUE(std::is_sorted(counts.rbegin(), counts.rend()));
    EXPECT_EQ(pile.Count(), 0);
    EXPECT_FALSE(pile.IsCollecting());
    EXPECT_EQ(NotesOut(*money), 5) << "the flights are still on their way";
    EXPECT_TRUE(engine::Haptics::Played().empty());

    StepSeconds(0.7);
    EXPECT_EQ(NotesOut(*money), 0) << "every note back in its pool";
    EXPECT_FALSE(engine::Haptics::Played().empty()) << "landing notes pulse (rate-limited)";
    EXPECT_LE(NotesMade(*money), 10);
    EXPECT_EQ(Money(), 5);
}

TEST_F(PileTest, ALooterInReachWaitsUntilTheLastNoteHasGrown) {
    ModelLootableStack& pile = MakePile();
    MakeLooter({0.5f, 0, 0.5f});
    pile.Append(3);
    // At 0.25 s the growth is not finished, so a looter standing in reach has received nothing.
    // Another 0.5 s covers the rest of the growth and three departures 0.02 s apart.
    StepSeconds(0.25);
    EXPECT_EQ(pile.Count(), 3);
    EXPECT_EQ(Money(), 0);
    StepSeconds(0.5);
    EXPECT_EQ(pile.Count(), 0);
    EXPECT_EQ(Money(), 3);
}

TEST_F(PileTest, ReachIsStrictAndOnTheGround) {
    ModelLootableStack& pile = MakePile();
    pile.Append(1);
    StepUntilIdle(pile);
    LooterComponent& player = MakeLooter({2.0f, 0, 0});
    StepSeconds(0.2);
    EXPECT_FALSE(pile.IsCollecting()) << "exactly lootRadius away";
    // Only x and z enter the distance: 1.99 on the ground is within 2, although the looter is 30
    // units up.
    player.GetTransform().SetPosition({1.99f, 30.0f, 0});
    world().Step();
    EXPECT_TRUE(pile.IsCollecting()) << "height does not count";
}

TEST_F(PileTest, NotesAddedDuringACollectionAreCarriedAlongAndCreditedOnce) {
    ModelLootableStack& pile = MakePile();
    pile.Append(4);
    StepUntilIdle(pile);
    MakeLooter({1, 0, 0});
    world().Step();
    ASSERT_TRUE(pile.IsCollecting());
    // These six arrive after the collection of the first four has begun. The total must be 10:
    // less would mean the late units were dropped, more that some were credited twice.
    pile.Append(6);
    StepSeconds(2.0);
    EXPECT_EQ(Money(), 10);
    EXPECT_EQ(pile.Amount.Value(), 0);
    EXPECT_EQ(pile.Count(), 0);
    EXPECT_EQ(NotesOut(*money), 0);
}

// Stations pay into piles while the player stands on them. Whatever the order of payments,
// arrivals, departures and level unloads, every unit paid in is credited exactly once, except
// the units still on the pile when its level unloads, and the pile never stays busy.
TEST_F(PileTest, EveryUnitPaidInIsCreditedOnceWhateverTheInterleaving) {
    // One pile and one player serve all 40 seeds, so each round has to leave the pile empty and
    // idle for the next. Money carries over, which is why a round measures against its own
    // starting balance.
    ModelLootableStack& pile = MakePile();
    LooterComponent& player = MakeLooter({30, 0, 0});
    const glm::vec3 near(1, 0, 0), far(30, 0, 0);
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto roll = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        const int start = Money();
        int owed = 0; // paid in and not lost to an unload
        for (int op = 0; op < 40; ++op) {
            // Of the six equally likely rolls two pay in, one brings the player, one sends it
            // away, one may unload the level and one does nothing. An unload also needs a second
            // roll of 0 out of 0 to 3, so it comes about once in 24 operations.
            switch (roll(0, 5)) {
            case 0:
            case 1: {
                const int amount = roll(1, 12);
                pile.Append(amount);
                owed += amount;
                break;
            }
            case 2:
                player.GetTransform().SetPosition(near);
                break;
            case 3:
                player.GetTransform().SetPosition(far);
                break;
            case 4:
                if (roll(0, 3) == 0) {
                    // The lost units have to be read before the event is raised, because the
                    // unload resets Amount to zero.
                    owed -= pile.Amount.Value();
                    loader->unload.Invoke();
                }
                break;
            default:
                break;
            }
            // Zero frames is a valid roll, so several operations can fall between the same two
            // world steps.
            const int frames = roll(0, 12);
            for (int f = 0; f < frames; ++f) {
                world().Step();
                // Each unit is either credited or still on the pile, in every frame. After a
                // payment of 5 the sum is 0 + 5; once collected it is 5 + 0; an unload before that
                // takes 5 from both sides.
                ASSERT_EQ(Money() - start + pile.Amount.Value(), owed) << "credited twice or dropped";
            }
        }
        // The player stays on the pile until everything has been collected.
        player.GetTransform().SetPosition(near);
        StepSeconds(4.0);
        EXPECT_EQ(Money() - start, owed);
        EXPECT_EQ(pile.Amount.Value(), 0);
        EXPECT_EQ(pile.Count(), 0);
        EXPECT_FALSE(pile.IsCollecting());
        // Moving out of reach keeps the next round from starting with a looter on the pile. The
        // 0.7 s outlast a flight of 0.6 s, so all notes must be back in the pool.
        player.GetTransform().SetPosition(far);
        StepSeconds(0.7);
        EXPECT_EQ(NotesOut(*money), 0);
    }
}

// A collection takes at most ChainLength notes; a pile refilled while it is being collected
// may hold more in all. The rest is collected by the next chain, never dropped.
TEST_F(PileTest, APileRefilledPastOneChainDuringACollectionIsCollectedInFull) {
    ModelLootableStack& pile = MakePile();
    pile.Append(50);
    StepUntilIdle(pile);
    MakeLooter({1, 0, 0});
    world().Step();
    ASSERT_TRUE(pile.IsCollecting());
    // About 25 of the 50 notes have left after 0.5 s. The 20 added next still fit under the limit
    // of 50 shown notes, yet bring the total to 70, more than one chain carries.
    StepSeconds(0.5);
    ASSERT_GT(pile.Count(), 20);
    pile.Append(20);
    StepSeconds(3.0);
    EXPECT_EQ(Money(), 70);
    EXPECT_EQ(pile.Amount.Value(), 0);
    EXPECT_FALSE(pile.IsCollecting());
}

// A player that vanishes while its collection runs (its last note rising included) leaves the
// units on the pile for the next one; a pile destroyed mid-collection hands back its notes and
// credits nothing.
TEST_F(PileTest, DestroyedMidCollection) {
    // With one note, the only note is also the last, so the player vanishes while it rises. With
    // six, the player vanishes while others are still waiting on the pile.
    for (const int notes : {1, 6}) {
        SCOPED_TRACE(notes);
        ModelLootableStack& pile = MakePile();
        pile.Append(notes);
        StepUntilIdle(pile);
        LooterComponent* gone = &MakeLooter({1, 0, 0});
        world().Step();
        ASSERT_TRUE(pile.IsCollecting());
        world().Destroy(gone->GetObject());
        StepSeconds(0.5);
        EXPECT_EQ(Money(), 0);
        // Units leave Amount only with the credit, so an interrupted collection leaves the full
        // number, even for notes that had already taken off.
        EXPECT_EQ(pile.Amount.Value(), notes);
        EXPECT_FALSE(pile.IsCollecting());
        LooterComponent& next = MakeLooter({1, 0, 0});
        StepSeconds(0.5);
        EXPECT_EQ(Money(), notes);
        EXPECT_EQ(pile.Amount.Value(), 0);

        // The looter has to be away while the new notes grow. Otherwise the wait for an idle pile
        // could run through the very collection that is to be interrupted.
        next.GetTransform().SetPosition({30, 0, 0});
        pile.Append(5);
        StepUntilIdle(pile);
        next.GetTransform().SetPosition({1, 0, 0});
        world().Step();
        ASSERT_TRUE(pile.IsCollecting());
        world().Destroy(pile.GetObject());
        StepSeconds(0.7);
        EXPECT_EQ(Money(), notes) << "nothing credited from a destroyed pile";
        EXPECT_EQ(NotesOut(*money), 0);
        world().Destroy(next.GetObject());
        world().Step();
        // Receiving the negative balance brings the money back to zero, which the second case
        // relies on when it expects no credit.
        balance->Receive(*money, -Money());
    }
}

TEST_F(PileTest, StartingGiftIsGivenOncePerLevel) {
    ModelLootableStack* pile = &MakePile({0, 0, 0}, 0.0f, 10);
    world().Step();
    EXPECT_EQ(pile->Amount.Value(), 10);
    EXPECT_TRUE(Prefs::Get().HasKey("StartAmount"));
    // The default of -1 tells a stored 0 from a missing key: laying the gift writes 0, and
    // collecting it turns the value into 1.
    EXPECT_EQ(Prefs::Get().GetInt("StartAmount", -1), 0);
    StepUntilIdle(*pile);
    LooterComponent& player = MakeLooter({1, 0, 0});
    StepSeconds(0.5);
    EXPECT_EQ(Money(), 10);
    EXPECT_EQ(Prefs::Get().GetInt("StartAmount"), 1);

    // The level is loaded again: no gift, even with the money spent.
    balance->Receive(*money, -10);
    // With the looter inactive, a gift laid by mistake would stay on the pile and show up in
    // Amount instead of being collected during the 0.5 s.
    player.GetObject().SetActive(false);
    world().Destroy(pile->GetObject());
    pile = &MakePile({0, 0, 0}, 0.0f, 10);
    StepSeconds(0.5);
    EXPECT_EQ(pile->Amount.Value(), 0);

    // Winning a level clears the money and the flag: the next level's pile has the gift.
    Prefs::Get().SetInt("StartAmount", 0);
    world().Destroy(pile->GetObject());
    pile = &MakePile({0, 0, 0}, 0.0f, 10);
    world().Step();
    EXPECT_EQ(pile->Amount.Value(), 10);
}

// Two gifts in one level: collecting one and loading the level again leaves the other in place,
// as long as each has its own bit; gifts that share one go together.
TEST_F(PileTest, EachGiftKeepsItsOwnFlagAcrossAReload) {
    // StartAmount holds one bit per gift. Collecting the first pile stores 1, which is bit 0. A
    // yard pile on bit 1 finds its own bit clear and lays its 40 again; on bit 0 it finds the bit
    // set and lays nothing.
    struct Case {
        int yardBit;
        int yardAfterReload;
    } cases[] = {{1, 40}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yardBit);
        Prefs::Get().DeleteKey("StartAmount");
        balance->Receive(*money, -Money());
        ModelLootableStack* start = &MakePile({0, 0, 0}, 0.0f, 25);
        ModelLootableStack* yard = &MakePile({50, 0, 0}, 0.0f, 40);
        yard->startAmountBit = c.yardBit;
        world().Step();
        StepUntilIdle(*start);
        LooterComponent& player = MakeLooter({1, 0, 0});
        StepSeconds(1.5);
        ASSERT_EQ(Money(), 25);
        EXPECT_EQ(Prefs::Get().GetInt("StartAmount"), 1);
        EXPECT_EQ(yard->Amount.Value(), 40) << "still lying in the yard";

        // The money is spent, the level is loaded again.
        balance->Receive(*money, -10);
        for (ModelLootableStack* p : {start, yard})
            world().Destroy(p->GetObject());
        world().Destroy(player.GetObject());
        world().Step();
        start = &MakePile({0, 0, 0}, 0.0f, 25);
        yard = &MakePile({50, 0, 0}, 0.0f, 40);
        yard->startAmountBit = c.yardBit;
        StepSeconds(0.5);
        EXPECT_EQ(start->Amount.Value(), 0);
        EXPECT_EQ(yard->Amount.Value(), c.yardAfterReload);
        for (ModelLootableStack* p : {start, yard})
            world().Destroy(p->GetObject());
        world().Step();
    }
}

TEST_F(PileTest, NoGiftForAPlayerWhoAlreadyHasItsWorth) {
    // The gift is worth 10, so balances of 10 and 25 get none whatever is stored, while 9 does.
    // With no money the flag decides: a stored 1 withholds the gift, a stored 0 allows it.
    struct Case {
        int balance;
        int stored; // -1: absent
        int expected;
    } cases[] = {{10, -1, 0}, {25, 0, 0}, {9, -1, 10}, {0, 1, 0}, {0, 0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        SCOPED_TRACE(c.stored);
        balance->Receive(*money, c.balance - Money());
        if (c.stored < 0)
            Prefs::Get().DeleteKey("StartAmount");
        else
            Prefs::Get().SetInt("StartAmount", c.stored);
        ModelLootableStack& pile = MakePile({0, 0, 0}, 0.0f, 10);
        world().Step();
        EXPECT_EQ(pile.Amount.Value(), c.expected);
        // A gift withheld because of the balance must not write the key, so it exists afterwards
        // only if it did before.
        if (c.balance >= 10) {
            EXPECT_EQ(Prefs::Get().HasKey("StartAmount"), c.stored >= 0) << "untouched";
        }
        world().Destroy(pile.GetObject());
        world().Step();
    }
}

TEST_F(PileTest, LevelUnloadReturnsEveryNoteAndLyingLootToItsPool) {
    Make("~ LootableUnloader ~").AddComponent<ServiceLootableUnloader>();
    ModelLootableStack& full = MakePile({0, 0, 0});
    full.Append(8);
    ModelLootableStack& collected = MakePile({20, 0, 0});
    collected.Append(30);
    StepUntilIdle(full);
    StepUntilIdle(collected);
    // Two coins lying on the ground and one still hopping there.
    money->Spawn({-10, 0, 0}, {-12, 0, 0});
    money->Spawn({-10, 0, 0}, {-12, 0, 3});
    // After 0.35 s the first two coins have landed and are in the filter. The third, spawned next,
    // is still in the air and is not counted there.
    StepSeconds(0.35);
    money->Spawn({-10, 0, 0}, {-12, 0, -3});
    ASSERT_EQ(Lootable::Filter().Count(), 2);
    // A collection under way.
    LooterComponent& player = MakeLooter({20, 0, 1});
    StepSeconds(0.1);
    ASSERT_TRUE(collected.IsCollecting());
    // Out of the pools: the piles' notes, the three coins, the note rising off the top of the
    // pile being collected, and the flights.
    const int flying = NotesOut(*money) - full.Count() - collected.Count() - 3 - 1;
    ASSERT_GT(flying, 0);

    player.GetObject().SetActive(false);
    loader->unload.Invoke();
    EXPECT_EQ(full.Count(), 0);
    EXPECT_EQ(full.Amount.Value(), 0);
    EXPECT_EQ(full.Label.Value(), "0");
    EXPECT_EQ(collected.Count(), 0);
    EXPECT_FALSE(collected.IsCollecting());
    EXPECT_EQ(Lootable::Filter().Count(), 0);
    // The unload takes back the notes of both piles, the rising note and the two lying coins at
    // once. What is in the air finishes its path first and returns to the pool on landing.
    EXPECT_EQ(NotesOut(*money), flying + 1) << "only flights (and the hop) still out";
    StepSeconds(0.7);
    EXPECT_EQ(Money(), 0) << "units of an unloaded pile are lost";
    EXPECT_EQ(NotesOut(*money), 0) << "the hop went back when it landed, not into the next level";
    EXPECT_EQ(Lootable::Filter().Count(), 0);

    // Piles and the unloader let go of the unload event when destroyed.
    world().Destroy(full.GetObject());
    world().Destroy(collected.GetObject());
    world().Destroy(*world().FindObject("~ LootableUnloader ~"));
    world().Step();
    EXPECT_EQ(loader->unload.SubscriberCount(), 0u);
    // Raising the event again would call into destroyed components if one of them were still
    // subscribed.
    loader->unload.Invoke();
}

TEST_F(PileTest, PilesLoadFromDataAndACopyTakesSettingsNotNotes) {
    // The template names its type by this path, so the definition has to be registered before the
    // template is loaded.
    engine::Resources::Add("Definitions/Money", money);
    engine::Object& t = engine::AssetDatabase::Get().LoadTemplateText("templates/MoneyPile", R"({
        "name": "MoneyPile",
        "components": [{"ModelLootableStack": {"maxAmount": 12, "lootRadius": 3.5,
                        "size": [1, 0.2, 2], "startAmount": 0, "moneyPlace": {"ref": "Base"},
                        "type": "Definitions/Money"}}],
        "children": [{"name": "Base"}]})");
    engine::Object& o = world().Instantiate(t);
    ModelLootableStack& pile = *o.GetComponent<ModelLootableStack>();
    EXPECT_EQ(pile.maxAmount, 12);
    EXPECT_EQ(pile.lootRadius, 3.5f);
    EXPECT_EQ(pile.size, glm::vec3(1, 0.2f, 2));
    EXPECT_EQ(pile.type, money);
    // The reference has to point to the child of this instance, not to the one in the template.
    EXPECT_EQ(pile.moneyPlace.Get(), &o.GetTransform().Find("Base")->GetObject());
    EXPECT_TRUE(ModelLootableStack::Filter().Contains(&pile));
    EXPECT_EQ(pile.GetObservableData<int>("Amount"), &pile.Amount);
    EXPECT_EQ(pile.GetObservableData<std::string>("Label"), &pile.Label);
    EXPECT_EQ(pile.GetObservableChannel("Bounce"), &pile.Bounce);

    pile.Append(20);
    EXPECT_EQ(pile.Count(), 12);
    // The copy is made while the original's notes are still growing, so neither the notes nor the
    // busy state may come along with the settings.
    ModelLootableStack& copy = *world().Instantiate(o).GetComponent<ModelLootableStack>();
    EXPECT_EQ(copy.Count(), 0) << "the notes stay with the original";
    EXPECT_EQ(copy.maxAmount, 12);
    StepUntilIdle(pile);
    EXPECT_FALSE(copy.IsCollecting());
}

} // namespace
