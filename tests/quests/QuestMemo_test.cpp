#include <gtest/gtest.h>

#include "quests/QuestMemoResultCount.h"
#include "quests/QuestMemoSourceCount.h"
#include "stacking/ModelStackableConverterMemo.h"
#include "tests/stacking/StationsFixture.h"

namespace {

using game::ModelStackableConverterMemo;
using game::QuestMemoResultCount;
using game::QuestMemoSourceCount;
using game::testing::StationsTest;
using enum game::StackableId;

class QuestMemoTest : public StationsTest {};

// Deliveries to a shelf, then a made wheel waiting on the column; both quests read the
// converter and are never done without one.
TEST_F(QuestMemoTest, WatchTheShelfAndTheColumnOfTheirConverter) {
    Kind(DiskFresh1);
    Kind(WheelFresh1);
    auto& memo = MakeStation<ModelStackableConverterMemo>("memo", glm::vec3(0), 1, [](auto& m, auto&) {
        m.sources = {{DiskFresh1, 3, {}, nullptr, game::BubbleRole::None, 2}};
        m.levels = {{WheelFresh1, 0.5f}};
        m.capacity = 1;
    });
    engine::Object& quests = Make("Quests");
    auto& source = quests.AddComponent<QuestMemoSourceCount>();
    auto& result = quests.AddComponent<QuestMemoResultCount>();
    EXPECT_TRUE(source.showWindow);
    EXPECT_TRUE(result.showWindow);
    source.id = DiskFresh1;
    source.count = 2;
    result.count = 1;
    EXPECT_FALSE(source.Done()) << "no converter";
    EXPECT_FALSE(result.Done());
    source.convertor = &memo;
    result.convertor = &memo;

    // The player keeps the results on the column by carrying something else, away from it.
    game::testing::CarryingPlayer& player = MakePlayer(glm::vec3(0, 0, 0.5f), 1);
    game::StackComponent& feeder = MakeStack(glm::vec3(20, 0, 20), 6);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(feeder.Pick(Spawn(DiskFresh1)));
    StepFrames(kFlightFrames);
    Place(feeder, glm::vec3(0.5f, 0, 0));
    StepFrames(kFlightFrames + 2);
    EXPECT_FALSE(source.Done());
    StepFrames(kFlightFrames + 1);
    EXPECT_TRUE(source.Done());
    Place(feeder, glm::vec3(20, 0, 20));
    // Full of the result kind, the player stays at the stand and the wheel stays on the column.
    ASSERT_TRUE(player.Stack().Pick(Spawn(WheelFresh1)));
    StepSeconds(1.0);
    EXPECT_TRUE(result.Done());
    EXPECT_FALSE(source.Done()) << "the wheel used two disks";

    world().Destroy(*memo.GetObject().Parent());
    StepFrames(1);
    EXPECT_FALSE(result.Done());
    EXPECT_FALSE(source.Done());
}

} // namespace
