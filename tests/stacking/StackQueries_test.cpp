/*
 * Covers what a stack answers about its contents, how it paces producers, and how items leave it.
 * Counts and kind queries see landed items only, while weight also includes flights, and the tests
 * keep one item in the air to tell the two apart. TryPeek raises an update and gives the item to
 * the caller. SetRequirements and Clear send items back to their pools without an update.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Time.h"

#include "tests/stacking/StackingFixture.h"

namespace {

using game::Stackable;
using game::StackableId;
using game::StackComponent;
using game::testing::StackingTest;
using game::testing::UpdateLog;
using enum StackableId;

struct QueryCase {
    const char* name;
    std::vector<StackableId> carried;
    std::vector<StackableId> acceptable;
    bool haveAny;
    StackableId kind;
    int countTyped;
    bool onlyThatKind; // CountTyped(kind) == Count: the player's "carries only this kind"
};

class StackQueries : public StackingTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(StackQueries, AnswerFromTheCarriedItemsNotTheOnesInFlight) {
    const QueryCase& c = GetParam();
    StackComponent& stack = MakeStack(glm::vec3(0, 1, 0), 8);
    for (StackableId id : c.carried)
        ASSERT_TRUE(stack.Pick(Spawn(id)));
    StepFrames(kFlightFrames);
    // The flying item repeats a carried kind, because a different one would be refused. With an
    // empty stack it is the kind being asked about, so a flight counted by mistake would show.
    const StackableId flying = c.carried.empty() ? c.kind : c.carried[0];
    ASSERT_TRUE(stack.Pick(Spawn(flying)));

    EXPECT_EQ(stack.Count(), int(c.carried.size()));
    EXPECT_EQ(stack.HaveAny(c.acceptable), c.haveAny);
    EXPECT_EQ(stack.CountTyped(c.kind), c.countTyped);
    EXPECT_EQ(stack.CountTyped(c.kind) == stack.Count(), c.onlyThatKind);
    const glm::vec3 top = stack.TopPoint(0.3f);
    // The height is the carrier's 1, the asked 0.3 and 0.5 for each landed item: three carried
    // items give 1 + 0.3 + 1.5 = 2.8. The flying item adds nothing.
    EXPECT_NEAR(top.y, 1.0f + 0.3f + 0.5f * float(c.carried.size()), 1e-5f);
    EXPECT_EQ(stack.CalculateWeight(), int(c.carried.size()) + 1);
}

// An empty stack passes as carrying only the asked kind, because 0 equals 0. An empty list of
// acceptable kinds matches nothing, even when items are carried.
INSTANTIATE_TEST_SUITE_P(
    Stack, StackQueries,
    ::testing::Values(QueryCase{"Empty", {}, {Paint}, false, Fuel, 0, true},
                      QueryCase{"OneKind", {Fuel, Fuel}, {Water, Fuel}, true, Fuel, 2, true},
                      QueryCase{"Mixed", {Fuel, Water, Fuel}, {Water}, true, Fuel, 2, false},
                      QueryCase{"NoneAcceptable", {Fuel, Water}, {Paint, Foam}, false, Water, 1, false},
                      QueryCase{"EmptyAcceptableList", {Fuel}, {}, false, Paint, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct PacingCase {
    const char* name;
    float cooldown;
    int callsPerFrame;
    float timeScale;
    bool ignoreCooldown;
    // One entry for each call, not for each frame: six answers at two calls a frame cover three
    // frames.
    std::vector<bool> answers;
};

class StackPacing : public StackingTest, public ::testing::WithParamInterface<PacingCase> {};

// Frames of 1/60 s; every call adds the frame's scaled step to the stack's own timer.
TEST_P(StackPacing, ReadyAnswersTrueOnceTheTimerReachesTheCooldown) {
    const PacingCase& c = GetParam();
    StackComponent& stack = MakeStack();
    stack.ignoreCooldown = c.ignoreCooldown;
    engine::Time::Get().SetTimeScale(c.timeScale);
    std::vector<bool> answers;
    for (size_t k = 0; k < c.answers.size(); ++k) {
        // Time advances once before each group of calls, so calls within one frame add the same
        // step again.
        if (k % size_t(c.callsPerFrame) == 0) StepFrames(1);
        answers.push_back(stack.Ready(c.cooldown));
    }
    EXPECT_EQ(answers, c.answers);
}

// A call adds 0.0167 s, so the timer reads 0.0167, 0.0333 and 0.05, and the third call passes
// 0.04. It then restarts from zero: had the extra 0.01 been kept, the fifth call would already
// answer true instead of the sixth. At half time scale the step is 0.0083, and five calls make
// 0.0417.
INSTANTIATE_TEST_SUITE_P(
    Stack, StackPacing,
    ::testing::Values(
        PacingCase{"OneProducer", 0.04f, 1, 1.0f, false, {false, false, true, false, false, true}},
        PacingCase{"TwoProducersAdvanceItTwiceAFrame",
                   0.04f,
                   2,
                   1.0f,
                   false,
                   {false, false, true, false, false, true}},
        PacingCase{"HalfTimeScale", 0.04f, 1, 0.5f, false, {false, false, false, false, true}},
        PacingCase{"NoCooldown", 0.0f, 1, 1.0f, false, {true, true}},
        PacingCase{"IgnoreCooldown", 5.0f, 1, 1.0f, true, {true, true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// A carrier holding Fuel, Water, Fuel (bottom first).
class StackTakeOut : public StackingTest {
protected:
    StackComponent* stack = nullptr;
    UpdateLog log;
    StackTakeOut() {
        stack = &MakeStack(glm::vec3(0), 4);
        Carry(*stack, {Fuel, Water, Fuel});
        log.Watch(*stack);
    }
};

TEST_F(StackTakeOut, TryPeekHandsOutTheLowestOfTheKindAndLeavesItToTheCaller) {
    Stackable* result = nullptr;
    EXPECT_FALSE(stack->TryPeek(Paint, result));
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(Kinds(*stack), (std::vector{Fuel, Water, Fuel}));
    EXPECT_TRUE(log.raises.empty());

    // The expected item is noted before the call, because taking it out shifts the others down the
    // list.
    const Stackable* lowest = stack->Items()[0].Get();
    ASSERT_TRUE(stack->TryPeek(Fuel, result));
    EXPECT_EQ(result, lowest);
    EXPECT_EQ(Kinds(*stack), (std::vector{Water, Fuel}));
    ASSERT_EQ(log.raises.size(), 1u);
    EXPECT_EQ(log.raises[0], (std::vector{Water, Fuel}));
    const glm::vec3 where = result->GetTransform().Position();
    StepFrames(5);
    EXPECT_TRUE(result->GetObject().ActiveSelf()) << "not pooled";
    EXPECT_EQ(result->GetTransform().Position(), where) << "not moved by the column any more";
    EXPECT_FALSE(result->Ready);
}

TEST_F(StackTakeOut, SetRequirementsSendsOtherKindsBackToTheirPoolsSilently) {
    const size_t idleFuel = PoolOf(Fuel).IdleCount(), idleWater = PoolOf(Water).IdleCount();
    stack->SetRequirements(std::vector{Fuel});
    EXPECT_EQ(Kinds(*stack), (std::vector{Fuel, Fuel}));
    EXPECT_EQ(PoolOf(Water).IdleCount(), idleWater + 1);
    EXPECT_FALSE(stack->Pick(Spawn(Water)));

    // An empty list does not lift the limits. It rejects every kind, so both remaining Fuel items
    // leave and later picks fail.
    stack->SetRequirements({});
    EXPECT_EQ(stack->Count(), 0);
    // This has to come before the next Spawn(Fuel), which would take an item out of the pool again
    // and upset the count.
    EXPECT_EQ(PoolOf(Fuel).IdleCount(), idleFuel + 2);
    EXPECT_TRUE(log.raises.empty());
    EXPECT_FALSE(stack->Pick(Spawn(Fuel))) << "no kind is accepted any more";
}

TEST_F(StackTakeOut, ClearPoolsTheCarriedItemsAndCallsOffTheFlightsSilently) {
    Stackable& flying = Spawn(Fuel);
    ASSERT_TRUE(stack->Pick(flying));
    // Both counts are read while the flying item is already out of its pool. Clear then returns
    // the two carried Fuel items, and the flight brings the third one later.
    const size_t idleFuel = PoolOf(Fuel).IdleCount(), idleWater = PoolOf(Water).IdleCount();
    // Three frames are well short of a whole flight, so Clear meets the item in mid-air.
    StepFrames(3);
    stack->Clear();
    EXPECT_EQ(stack->Count(), 0);
    EXPECT_EQ(stack->CalculateWeight(), 0) << "a called-off flight frees its weight at once";
    EXPECT_EQ(PoolOf(Fuel).IdleCount(), idleFuel + 2);
    EXPECT_EQ(PoolOf(Water).IdleCount(), idleWater + 1);
    EXPECT_TRUE(flying.GetObject().ActiveSelf()) << "still on its way";

    // Clear does not stop the movement itself. The item flies to the end and only then goes back
    // to its pool instead of joining the list.
    StepFrames(kFlightFrames);
    EXPECT_EQ(stack->Count(), 0) << "a called-off flight does not land";
    EXPECT_FALSE(flying.GetObject().ActiveSelf());
    EXPECT_EQ(PoolOf(Fuel).IdleCount(), idleFuel + 3);
    EXPECT_TRUE(log.raises.empty());

    // Calling off applies to the flights under way at the time of Clear, so the stack can be used
    // again straight away.
    ASSERT_TRUE(stack->Pick(Spawn(Water)));
    StepFrames(kFlightFrames);
    EXPECT_EQ(Kinds(*stack), (std::vector{Water})) << "a flight started after the clear lands";
}

} // namespace
