/*
 * Covers the unloader, which empties the stacks and stations when the level loader raises its
 * unload event, and the spawner that hands out pooled items. The main test builds a busy level,
 * raises the event, destroys the stations and then checks that no item stayed active. It needs
 * items carried, stocked and in the air at the moment of unload, so much of its length is careful
 * timing. The shorter tests cover an unloader that is gone and kinds that cannot be spawned.
 */
#include <gtest/gtest.h>

#include "stacking/ModelStackableConverter.h"
#include "stacking/ModelStackableConverterMemo.h"
#include "stacking/ModelStackableEmitter.h"
#include "stacking/ServiceStackableUnloader.h"
#include "tests/stacking/StationsFixture.h"

namespace {

using game::StackComponent;
using game::testing::CarryingPlayer;
using game::testing::StationsTest;
using game::testing::UnloadingLevelLoader;
using game::testing::UpdateLog;
using enum game::StackableId;

// Supplies the loader whose unload event the tests raise by hand and the unloader that answers it.
// The loader is made first, so it exists by the time the unloader is added.
class UnloaderTest : public StationsTest {
protected:
    UnloadingLevelLoader* loader = nullptr;
    game::ServiceStackableUnloader* unloader = nullptr;
    UnloaderTest() {
        loader = &Make("Loader").AddComponent<UnloadingLevelLoader>();
        unloader = &Make("Unloader").AddComponent<game::ServiceStackableUnloader>();
    }
    // Adds up the active items of the four kinds the level test uses. A kind added to that test
    // must be added here too, or its leftovers go unnoticed.
    int ActiveItems() {
        int n = 0;
        for (auto id : {Fuel, TireFresh1, DiskFresh1, WheelFresh1})
            n += Active(id);
        return n;
    }
};

// A level in full swing: a player filling up at an emitter (items sliding and flying), a worker
// carrying tires, a simple converter with results, a memo with stocked shelves. At unload every
// carried item goes back at once without an event; once the level's objects are gone no item is
// left out of its pool.
TEST_F(UnloaderTest, LevelUnloadLeavesNoItemActive) {
    Kind(Fuel);
    Kind(TireFresh1);
    Kind(DiskFresh1);
    Kind(WheelFresh1);
    CarryingPlayer& player = MakePlayer(glm::vec3(0.5f, 0, 0), 6);
    auto& emitter = MakeStation<game::ModelStackableEmitter>("rack", glm::vec3(0), 1, [](auto& e, auto&) {
        e.stackableId = Fuel;
        e.levels = {{0.0f}};
    });
    auto& converter =
        MakeStation<game::ModelStackableConverter>("bench", glm::vec3(10, 0, 0), 1, [](auto& c, auto&) {
            c.sourceId = TireFresh1;
            c.levels = {{WheelFresh1, 0.1f}};
        });
    auto& memo =
        MakeStation<game::ModelStackableConverterMemo>("memo", glm::vec3(-10, 0, 0), 1, [](auto& m, auto&) {
            m.sources = {{DiskFresh1, 3, {}, nullptr, game::BubbleRole::None, 1}};
            m.levels = {{WheelFresh1, 1.0f}};
        });
    // Worker and feeder are filled far from the stations, so that their items land before a
    // station can take them.
    StackComponent& worker = MakeStack(glm::vec3(20, 0, 20), 6);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(worker.Pick(Spawn(TireFresh1)));
    StackComponent& feeder = MakeStack(glm::vec3(20, 0, 20), 6);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(feeder.Pick(Spawn(DiskFresh1)));
    StepFrames(kFlightFrames);
    // The tires go in one a frame; the worker leaves before the first wheel is made.
    Place(worker, glm::vec3(10.5f, 0, 0));
    StepFrames(4);
    Place(worker, glm::vec3(20, 0, 20));
    Place(feeder, glm::vec3(-10.5f, 0, 0));
    StepFrames(2 * kFlightFrames + 3);
    // These asserts guard the set-up. If a change in timing left the bench or the shelves empty,
    // the test would stop here instead of passing with nothing to clear.
    ASSERT_TRUE(converter.HaveResult());
    ASSERT_EQ(memo.GetSourceStackCount(DiskFresh1), 2);
    ASSERT_GT(player.Stack().Count(), 0);
    // With items of weight 1, a weight above the count means that something is still flying to the
    // player. Either that or the emitter's animation shows that movement is under way at unload.
    ASSERT_TRUE(emitter.InAnim() || player.Stack().CalculateWeight() > player.Stack().Count());

    UpdateLog updates;
    // Watching starts after the filling, so updates raised by landing items are not recorded.
    updates.Watch(player.Stack());
    loader->unload.Invoke();
    EXPECT_EQ(player.Stack().Count(), 0);
    EXPECT_EQ(worker.Count(), 0);
    EXPECT_TRUE(converter.IsEmpty());
    EXPECT_EQ(memo.GetSourceStackCount(DiskFresh1), 0);
    EXPECT_TRUE(updates.raises.empty()) << "no OnUpdate";

    // The scene goes: stations with their pending slides.
    for (engine::Component* c : std::initializer_list<engine::Component*>{&emitter, &converter, &memo})
        world().Destroy(*c->GetObject().Parent());
    // Two flight times let everything that was in the air at unload run out, so an item that still
    // landed or stayed active would show up.
    StepFrames(2 * kFlightFrames);
    EXPECT_EQ(ActiveItems(), 0);
    EXPECT_EQ(player.Stack().Count(), 0) << "flights on their way in did not land";
    EXPECT_TRUE(updates.raises.empty());
}

TEST_F(UnloaderTest, StopsListeningWhenDestroyed) {
    Kind(Fuel);
    StackComponent& stack = MakeStack();
    Carry(stack, {Fuel});
    world().Destroy(unloader->GetObject());
    // Destroy needs a frame to take effect, so the event is raised only after the unloader is
    // really gone.
    StepFrames(1);
    loader->unload.Invoke();
    EXPECT_EQ(stack.Count(), 1);
}

TEST_F(UnloaderTest, SpawnerHandsOutBuiltItemsFromThePoolAndNamesAMissingKind) {
    Kind(Fuel, 0.5f, 2);
    game::Stackable& first = spawner->Spawn(Fuel);
    EXPECT_EQ(first.Id, Fuel);
    EXPECT_EQ(first.Weight, 2);
    EXPECT_FALSE(first.Ready);
    EXPECT_TRUE(first.GetObject().ActiveSelf());
    EXPECT_EQ(first.PrefabPool, &PoolOf(Fuel));
    // The item goes back at half size, so the second Spawn shows that the spawner resets a reused
    // item.
    first.GetTransform().SetLocalScale(glm::vec3(0.5f));
    first.Remove();
    game::Stackable& again = spawner->Spawn(Fuel);
    EXPECT_EQ(&again, &first) << "the pool's most recently returned item";
    EXPECT_EQ(again.GetTransform().LocalScale(), glm::vec3(1.0f));

    // The inner catch checks the text and rethrows, so that the outer macro can still check the
    // type and notice when nothing is thrown.
    EXPECT_THROW(
        {
            try {
                spawner->Spawn(Water);
            } catch (const std::out_of_range& e) {
                EXPECT_STREQ(e.what(), "the stackable database has no entry for Water");
                throw;
            }
        },
        std::out_of_range);
    // Paint does have an entry now, but only a default one, and the spawner refuses it with the
    // same exception type as a missing kind.
    database->Data[Paint] = game::StackableDefinition{};
    EXPECT_THROW(spawner->Spawn(Paint), std::out_of_range);
}

} // namespace
