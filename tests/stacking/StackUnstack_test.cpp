/*
 * Steps a carrier beside unstack points and checks which items leave, in which order, how far a
 * point reaches and how a leaving item flies. The tests fill the stack with Carry first, then make
 * the points, then step. That order matters: Carry itself runs nineteen frames to let the items
 * land, and a point already in reach could take them meanwhile. Hand-overs are read from the kinds
 * left on the stack and from the OnUnstack events gathered in UnstackLog.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Helper.h"
#include "tests/stacking/StackingFixture.h"
#include "tween/EZCurve.h"

namespace {

using game::Stackable;
using game::StackableId;
using game::StackComponent;
using game::UnstackPoint;
using game::testing::StackingTest;
using enum StackableId;

struct UnstackLog {
    std::vector<StackableId> kinds;
    void On(const StackableId& id) { kinds.push_back(id); }
    void Watch(UnstackPoint& point) {
        // The callback holds this log's address, so the log has to stay in place for as long as
        // the point may raise the event.
        point.OnUnstack.Subscribe(game::ObservableEvent<StackableId>::Callback::Bind<&UnstackLog::On>(this));
    }
};

// A point wanting wheels before engines, next to a carrier holding engines and wheels: the
// lowest wheel goes first, one item a frame, then the engines.
TEST_F(StackingTest, AnUnstackPointTakesTheLowestItemOfTheFirstNeededKindOnePerFrame) {
    game::testing::FakeVibration vibration;
    game::Locator::Single<game::IVibration>().Attach(&vibration);
    StackComponent& stack = MakeStack(glm::vec3(0), 4);
    stack.vibrate = true;
    Carry(stack, {EngineUsed, WheelUsed, EngineUsed, WheelUsed});
    ASSERT_EQ(Kinds(stack), (std::vector{EngineUsed, WheelUsed, EngineUsed, WheelUsed}));
    // Both wheels have the same kind, so the pointer is what tells the top one from the lowest
    // one.
    const Stackable* topWheel = stack.Items()[3].Get();
    UnstackPoint& point = MakePoint(glm::vec3(1, 0, 0), {WheelUsed, EngineUsed});
    UnstackLog handed;
    handed.Watch(point);
    game::testing::UpdateLog updates;
    updates.Watch(stack);
    // Reset after Carry, just as `updates` subscribes after it, so that the totals of four below
    // count hand-overs and not pick-ups.
    vibration.light = 0;

    StepFrames(1);
    EXPECT_EQ(handed.kinds, (std::vector{WheelUsed}));
    EXPECT_EQ(Kinds(stack), (std::vector{EngineUsed, EngineUsed, WheelUsed}));
    EXPECT_EQ(stack.Items()[2].Get(), topWheel) << "the lowest wheel left, not the top one";
    StepFrames(1);
    EXPECT_EQ(Kinds(stack), (std::vector{EngineUsed, EngineUsed}));
    StepFrames(2);
    EXPECT_EQ(handed.kinds, (std::vector{WheelUsed, WheelUsed, EngineUsed, EngineUsed}));
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_EQ(updates.raises.size(), 4u);
    EXPECT_EQ(vibration.light, 4);
    // A fifth frame on the empty stack must hand out nothing more.
    StepFrames(1);
    EXPECT_EQ(handed.kinds.size(), 4u);
}

TEST_F(StackingTest, ALeavingItemArcsToThePointSwellingThenShrinksIntoItsPool) {
    StackComponent& stack = MakeStack(glm::vec3(0), 4);
    Carry(stack, {WheelUsed});
    StepFrames(300); // settled on the carrier
    // The reference outlives the item's time on the stack: the item goes back to its pool inactive
    // and is not destroyed.
    Stackable& item = *stack.Items()[0];
    const glm::vec3 from = item.GetTransform().Position();
    const size_t idle = PoolOf(WheelUsed).IdleCount();
    const glm::vec3 at(1.5f, 0, 0);
    MakePoint(at, {WheelUsed});

    StepFrames(1); // handed over; the leaving flight starts this frame
    ASSERT_EQ(stack.Count(), 0);
    // Nine frames of 1/60 s are 0.15 s, half of the 0.3 s flight. BackIn(0.5) is about -0.0877, so
    // the scale is 1 + 0.0438 = 1.0438, above its starting size.
    StepFrames(9); // p = 0.5
    const glm::vec3 mid = game::Helper::LerpParabolic(from, at, 0.25f, 1.0f);
    EXPECT_NEAR(glm::distance(item.GetTransform().Position(), mid), 0.0f, 1e-3f);
    EXPECT_NEAR(item.GetTransform().LocalScale().x, 1.0f - 0.5f * game::EZCurve::BackIn(0.5f), 1e-3f);
    EXPECT_GT(item.GetTransform().LocalScale().x, 1.0f);
    EXPECT_TRUE(item.GetObject().ActiveSelf());
    // Ten more frames complete the nineteen of a flight. BackIn ends at 1, which leaves the scale
    // at 1 - 0.5 = 0.5, and the pooled item keeps that last pose.
    StepFrames(kFlightFrames - 9);
    EXPECT_FALSE(item.GetObject().ActiveSelf());
    EXPECT_EQ(PoolOf(WheelUsed).IdleCount(), idle + 1);
    EXPECT_NEAR(glm::distance(item.GetTransform().Position(), at), 0.0f, 1e-5f);
    EXPECT_NEAR(item.GetTransform().LocalScale().x, 0.5f, 1e-6f);
}

struct ReachCase {
    const char* name;
    // The carrier stands at the origin, so this is also the offset between the two.
    glm::vec3 point;
    bool enabled;
    bool gives;
};

class UnstackReach : public StackingTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(UnstackReach, OnlyEnabledPointsStrictlyWithinTheirRadiusOnTheGroundTakeItems) {
    const ReachCase& c = GetParam();
    StackComponent& stack = MakeStack(glm::vec3(0), 4);
    Carry(stack, {Fuel});
    UnstackPoint& point = MakePoint(c.point, {Fuel}, 2.0f);
    point.SetEnabled(c.enabled);
    StepFrames(1);
    EXPECT_EQ(stack.Count(), c.gives ? 0 : 1);
}

// With a radius of 2, {1, 8, 1} is in reach because its ground distance is about 1.41, although it
// is over 8 away in space. {0, 0, 2} lies at exactly 2 and is refused.
INSTANTIATE_TEST_SUITE_P(Stack, UnstackReach,
                         ::testing::Values(ReachCase{"JustInside", {1.99f, 0, 0}, true, true},
                                           ReachCase{"ExactlyAtTheRadius", {0, 0, 2}, true, false},
                                           ReachCase{"HighAboveIsStillNear", {1, 8, 1}, true, true},
                                           ReachCase{"DisabledPoint", {1, 0, 0}, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StackingTest, EveryPointInReachTakesItsOwnItemEachFrameAndUnwantedKindsStay) {
    StackComponent& stack = MakeStack(glm::vec3(0), 4);
    Carry(stack, {Fuel, Fuel, Fuel, Water});
    UnstackLog first, second, unrelated;
    first.Watch(MakePoint(glm::vec3(1, 0, 0), {Fuel}));
    second.Watch(MakePoint(glm::vec3(-1, 0, 0), {Fuel}));
    unrelated.Watch(MakePoint(glm::vec3(0, 0, 1), {Paint, Foam}));
    StepFrames(1);
    EXPECT_EQ(Kinds(stack), (std::vector{Fuel, Water}));
    // One fuel is left for two points, so the split between them is 2 and 1 either way round; the
    // check below uses the sum and doesn't depend on which point goes first.
    StepFrames(3);
    EXPECT_EQ(Kinds(stack), (std::vector{Water}));
    EXPECT_EQ(first.kinds.size() + second.kinds.size(), 3u);
    EXPECT_TRUE(unrelated.kinds.empty());
}

} // namespace
