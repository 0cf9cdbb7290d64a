/*
 * Checks a bench that takes one kind of item from carriers in reach, queues it, and turns it into
 * another kind on a column after a set time per item. Each test loads a player out of reach,
 * places them at the bench, steps time and compares the queue, the results, the carried items and
 * the pools. Moving the player away is how a test separates feeding from collecting, since a
 * player in reach with an empty stack takes the finished wheels. The last tests cover levels
 * without a usable target and the return of products on clearing and destruction.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stacking/ModelStackableConverter.h"
#include "tests/common/LogCapture.h"
#include "tests/stacking/StationsFixture.h"

namespace {

using game::ModelStackableConverter;
using game::StackableConverterLevelData;
using game::testing::CarryingPlayer;
using game::testing::StationsTest;
using enum game::StackableId;

// Its helpers give a bench and a loaded player; both kinds are registered in MakeBench, so it has
// to run before PlayerWith spawns tyres.
class ConverterTest : public StationsTest {
protected:
    // A built tyre-to-wheel bench at the origin: capacity 4, one wheel a second, the output
    // column 0.4 apart from (2, 0, 0) up.
    ModelStackableConverter& MakeBench(int capacity = 4, float seconds = 1.0f, int level = 1) {
        Kind(TireFresh1);
        Kind(WheelFresh1);
        return MakeStation<ModelStackableConverter>(
            "bench", glm::vec3(0), level, [&](ModelStackableConverter& c, engine::Object& o) {
                c.sourceId = TireFresh1;
                c.capacity = capacity;
                c.radius = 1.0f;
                c.unstackStep = 0.4f;
                // There is one record, and it serves node level 1; level 0 is unbuilt and level 2
                // finds no record.
                c.levels = {StackableConverterLevelData{WheelFresh1, seconds}};
                c.unstackAnchor = &MakePoint(o, "Column", glm::vec3(2, 0, 0));
            });
    }

    // The player is filled at (9, 0, 9), beyond the bench's reach, and placed only after the picks
    // have landed, so the bench meets the full load at once and the frame counts in the tests
    // start from there.
    CarryingPlayer& PlayerWith(int tyres, const glm::vec3& at, int capacity = 6) {
        CarryingPlayer& player = MakePlayer(glm::vec3(9, 0, 9), capacity);
        for (int i = 0; i < tyres; ++i)
            EXPECT_TRUE(player.Stack().Pick(Spawn(TireFresh1)));
        StepFrames(kFlightFrames);
        Place(player.Stack(), at);
        return player;
    }
};

// Fed N sources, it makes N targets, one per conversion time, on a column it builds upwards.
TEST_F(ConverterTest, FedNSourcesMakesNTargetsAtItsLevelsTime) {
    ModelStackableConverter& bench = MakeBench(4, 1.0f);
    CarryingPlayer& player = PlayerWith(3, glm::vec3(0.5f, 0, 0));
    StepFrames(3);
    EXPECT_EQ(bench.QueueCount.Value(), 3) << "one a frame";
    EXPECT_TRUE(bench.IsWork.Value());
    EXPECT_EQ(player.Stack().Count(), 0);
    // Away from the bench, so nothing is picked up.
    Place(player.Stack(), glm::vec3(9, 0, 9));
    // Work began while the tyres were being handed over, so about 2.95 s have passed here: two
    // wheels are done and the third is just short. The 0.2 s below takes it past 3 s.
    StepSeconds(2.9);
    EXPECT_EQ(bench.Result().size(), 2u);
    StepSeconds(0.2);
    ASSERT_EQ(bench.Result().size(), 3u);
    EXPECT_EQ(bench.QueueCount.Value(), 0);
    EXPECT_FALSE(bench.IsWork.Value());
    for (size_t i = 0; i < 3; ++i) {
        const game::Stackable& wheel = *bench.Result()[i];
        EXPECT_EQ(wheel.Id, WheelFresh1);
        EXPECT_TRUE(wheel.Ready);
        // With a step of 0.4 the three wheels lie at heights 0, 0.4 and 0.8, in the order they
        // were made.
        EXPECT_NEAR(wheel.GetTransform().Position().y, 0.4f * float(i), 1e-5f);
        EXPECT_NEAR(wheel.GetTransform().Position().x, 2.0f, 1e-5f);
    }
    EXPECT_EQ(Active(TireFresh1), 0) << "the sources went back to their pool";
    EXPECT_TRUE(bench.CanInteract.Value()) << "results are waiting";

    // Back in reach with an empty stack: the wheels come over, top first, one a frame.
    Place(player.Stack(), glm::vec3(0.5f, 0, 0));
    // One wheel leaves in each of three frames, and the last one still needs its whole flight.
    StepFrames(3 + kFlightFrames);
    EXPECT_EQ(player.Stack().CountTyped(WheelFresh1), 3);
    EXPECT_TRUE(bench.IsEmpty());
}

TEST_F(ConverterTest, QueueTakesUpToCapacityAndTheRestAsConversionsFreeRoom) {
    ModelStackableConverter& bench = MakeBench(4, 1.0f);
    CarryingPlayer& player = PlayerWith(6, glm::vec3(0.5f, 0, 0));
    // Ten frames would be enough for all six tyres at one a frame, so the queue stopping at 4 is
    // due to capacity and not to time.
    StepFrames(10);
    EXPECT_EQ(bench.QueueCount.Value(), 4);
    EXPECT_EQ(player.Stack().Count(), 2);
    StepSeconds(1.0);
    EXPECT_EQ(bench.QueueCount.Value(), 4) << "one made, one more taken";
    EXPECT_EQ(player.Stack().Count(), 1);
    // Four queued and one finished make five, above the capacity of 4: finished wheels do not take
    // up places in the queue.
    EXPECT_EQ(bench.Result().size(), 1u) << "a player holding tyres gets no wheels";
    // The second conversion frees the place for the last tyre. Now that the player is empty, both
    // waiting wheels can go over, one a frame.
    StepSeconds(1.0);
    EXPECT_EQ(player.Stack().Count(), 0);
    StepFrames(2 + kFlightFrames);
    EXPECT_EQ(player.Stack().CountTyped(WheelFresh1), 2) << "emptied, it takes the waiting wheels";
}

TEST_F(ConverterTest, ResultsWaitForACarrierThatAcceptsThem) {
    ModelStackableConverter& bench = MakeBench(4, 0.5f);
    CarryingPlayer& feeder = PlayerWith(1, glm::vec3(0.5f, 0, 0));
    StepFrames(2);
    // The feeder leaves before the wheel is ready, or the emptied stack would take it.
    Place(feeder.Stack(), glm::vec3(9, 0, 9));
    StepSeconds(0.6);
    ASSERT_EQ(bench.Result().size(), 1u);
    // A worker carrying paint stands in reach: the wheel stays.
    game::StackComponent& worker = MakeStack(glm::vec3(9, 0, 0));
    // A stack holding paint does not accept a wheel, so being in reach is not enough to receive
    // one.
    ASSERT_TRUE(worker.Pick(Spawn(Paint)));
    StepFrames(kFlightFrames);
    Place(worker, glm::vec3(-0.5f, 0, 0));
    StepFrames(10);
    EXPECT_EQ(bench.Result().size(), 1u);
    EXPECT_EQ(worker.CountTyped(WheelFresh1), 0);
    EXPECT_TRUE(bench.CanInteract.Value()) << "a result is waiting";
}

TEST_F(ConverterTest, CanInteractWhileResultsWaitOrThePlayerCarriesTheSource) {
    ModelStackableConverter& bench = MakeBench(4, 0.5f);
    CarryingPlayer& player = MakePlayer(glm::vec3(9, 0, 9));
    StepFrames(1);
    EXPECT_FALSE(bench.CanInteract.Value());
    ASSERT_TRUE(player.Stack().Pick(Spawn(TireFresh1)));
    // The tyre needs its flight to land, and one more frame lets the bench update the flag.
    StepFrames(kFlightFrames + 1);
    EXPECT_TRUE(bench.CanInteract.Value()) << "anywhere: the highlight calls the player over";
}

// Unbuilt, or built on a level without a target kind, it takes nothing (what it took could never
// come back); a built level without a target is reported once, naming the field.
TEST_F(ConverterTest, WithoutATargetKindItTakesNothingAndABuiltLevelIsReported) {
    engine::testing::LogCapture capture;
    ModelStackableConverter& bench = MakeBench(4, 1.0f, 0);
    CarryingPlayer& player = PlayerWith(2, glm::vec3(0.5f, 0, 0));
    StepFrames(5);
    EXPECT_EQ(bench.QueueCount.Value(), 0);
    EXPECT_EQ(player.Stack().Count(), 2);
    std::vector<std::string> errors = capture.Texts(engine::LogLevel::Error);
    EXPECT_TRUE(errors.empty()) << "not built yet";

    // The record is changed while the bench is still unbuilt, so level 1 is reached with no target
    // from its first frame.
    bench.levels[0].targetId = game::StackableId(0);
    SetLevel(bench, 1);
    StepFrames(5);
    EXPECT_EQ(player.Stack().Count(), 2);
    SetLevel(bench, 2);
    StepFrames(5);
    EXPECT_EQ(player.Stack().Count(), 2);
    errors = capture.Texts(engine::LogLevel::Error);
    // Each bad level ran for five frames, yet there is just one report per level, so the check is
    // not repeated every frame.
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0],
              "ModelStackableConverter on 'bench/Station': levels[0].targetId: 0 is not an item kind; "
              "it converts nothing");
    EXPECT_EQ(errors[1], "ModelStackableConverter on 'bench/Station': levels: no record for node level 2; it "
                         "converts nothing");
}

TEST_F(ConverterTest, ClearAndDestructionReturnEveryProducedItem) {
    ModelStackableConverter& bench = MakeBench(4, 0.2f);
    CarryingPlayer& player = PlayerWith(3, glm::vec3(0.5f, 0, 0));
    StepFrames(3);
    Place(player.Stack(), glm::vec3(9, 0, 9));
    // At 0.2 s a wheel, about 0.55 s makes two and leaves the third tyre partly converted. Clear
    // must therefore drop finished results and unfinished work alike.
    StepSeconds(0.5);
    ASSERT_EQ(bench.Result().size(), 2u);
    bench.Clear();
    EXPECT_EQ(Active(WheelFresh1), 0);
    EXPECT_EQ(bench.QueueCount.Value(), 0);
    EXPECT_FALSE(bench.IsWork.Value());

    Place(player.Stack(), glm::vec3(9, 0, 9));
    // A second feeding shows that the bench works again after Clear, and gives the destruction
    // below two wheels to return.
    CarryingPlayer& second = PlayerWith(2, glm::vec3(0.5f, 0, 0));
    StepFrames(2);
    Place(second.Stack(), glm::vec3(9, 0, 9));
    StepSeconds(0.5);
    ASSERT_EQ(Active(WheelFresh1), 2);
    // The parent is destroyed with the bench beneath it, and the wheels on the column must be back
    // in their pool within one frame.
    world().Destroy(*bench.GetObject().Parent());
    StepFrames(1);
    EXPECT_EQ(Active(WheelFresh1), 0);
}

} // namespace
