/*
 * Checks how a carrier's column of items moves: each landed item sits in a slot that chases its
 * place above the carrier, and higher slots follow more slowly. The fixture settles three items
 * first, so later movement comes from what a test does. Slots keep positions of their own, which
 * matters when an item leaves and the others move down. The last suite checks how rarely a column
 * moves while the camera cannot see it.
 */
#include <cmath>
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
using enum StackableId;

// A carrier with three settled items of height 0.5.
class StackColumn : public StackingTest {
protected:
    StackComponent* stack = nullptr;
    StackColumn() {
        stack = &MakeStack(glm::vec3(0), 4);
        Carry(*stack, {Fuel, Fuel, Fuel});
        // Ten seconds at 1/60 s a frame, long enough for the smoothing to close the gap to within
        // the tolerances used below.
        StepFrames(600);
    }
    glm::vec3 At(int i) const { return stack->Items()[size_t(i)]->GetTransform().Position(); }
};

TEST_F(StackColumn, SettlesIntoAStraightTowerAlongTheCarriersUpWithItsRotation) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(glm::distance(At(i), glm::vec3(0, 0.5f * i, 0)), 0.0f, 1e-5f) << i;
    // Tipped over onto its side: the tower follows the carrier's up direction.
    const glm::quat tipped = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    // A quarter turn about z sends up, (0, 1, 0), to (-1, 0, 0), so the slots belong at x = 2, 1.5
    // and 1.
    stack->GetTransform().SetPositionAndRotation(glm::vec3(2, 0, 0), tipped);
    StepFrames(600);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(glm::distance(At(i), glm::vec3(2.0f - 0.5f * i, 0, 0)), 0.0f, 1e-4f) << i;
        const glm::quat r = stack->Items()[size_t(i)]->GetTransform().Rotation();
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // ignored.
        EXPECT_NEAR(std::abs(glm::dot(r, tipped)), 1.0f, 1e-5f) << i;
    }
}

// One frame (dt = 1/60) after the carrier stepped 1 to the side, slot i has moved
// dt * 30 / (e + height + 1) of the way: 1/3, 1/4 and 1/5 for the bottom, middle and top.
TEST_F(StackColumn, HigherItemsFollowMoreSlowlySoTheTowerLeansBehindAMovingCarrier) {
    stack->GetTransform().SetPosition(glm::vec3(1, 0, 0));
    StepFrames(1);
    // Here dt * 30 = 0.5 and e is 0, 0.5 and 1 from the bottom up. That gives 0.5 / 1.5, 0.5 / 2
    // and 0.5 / 2.5.
    const float expected[] = {1.0f / 3.0f, 1.0f / 4.0f, 1.0f / 5.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(At(i).x, expected[i], 1e-3f) << i;
        EXPECT_NEAR(At(i).y, 0.5f * i, 1e-5f) << i;
        EXPECT_EQ(At(i), stack->SlotPosition(i));
    }
    StepFrames(600);
    EXPECT_NEAR(At(2).x, 1.0f, 1e-4f) << "straightens when the carrier stops";
}

TEST_F(StackColumn, WhenAnItemLeavesTheOnesAboveTakeOverTheSlotsBelowAtOnce) {
    Stackable* taken = nullptr;
    ASSERT_TRUE(stack->TryPeek(Fuel, taken)); // the bottom one
    // The bottom item has already left the list, so index 1 is the item that was third. Its
    // transform stays at 1.0 until the next frame runs.
    Stackable& formerTop = *stack->Items()[1];
    EXPECT_NEAR(formerTop.GetTransform().Position().y, 1.0f, 1e-5f);
    StepFrames(1);
    // Slot 1 was already at 0.5, where the former top now belongs: no smoothing from 1.0.
    EXPECT_NEAR(formerTop.GetTransform().Position().y, 0.5f, 1e-5f);
    EXPECT_NEAR(stack->Items()[0]->GetTransform().Position().y, 0.0f, 1e-5f);
}

struct ViewCase {
    const char* name;
    bool camera;
    bool hidden;
    int movingFrames; // of 16
};

class ColumnOffScreen : public StackColumn, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ColumnOffScreen, AColumnTheCameraCannotSeeMovesOnlyOnEveryEighthFrame) {
    const ViewCase& c = GetParam();
    if (c.camera) Make("Camera").AddComponent<game::testing::FakeCamera>().hidden = c.hidden;
    std::vector<uint64_t> moved;
    for (int frame = 0; frame < 16; ++frame) {
        stack->GetTransform().SetPosition(glm::vec3(float(frame + 1), 0, 0)); // always walking
        const glm::vec3 before = At(0);
        StepFrames(1);
        // The engine's own frame number is stored, not the loop index, because the fixture has
        // already run many frames and the two need not agree modulo 8.
        if (At(0) != before) moved.push_back(engine::Time::Get().FrameCount());
    }
    // Any 16 frames in a row hold exactly two multiples of 8, so the off-screen case expects 2
    // wherever the count starts.
    EXPECT_EQ(int(moved.size()), c.movingFrames);
    if (c.hidden) {
        for (uint64_t f : moved)
            EXPECT_EQ(f % 8, 0u) << f;
    }
}

// Without a camera service the column is treated as visible and moves on every frame.
INSTANTIATE_TEST_SUITE_P(Stack, ColumnOffScreen,
                         ::testing::Values(ViewCase{"NoCameraService", false, false, 16},
                                           ViewCase{"OnScreen", true, false, 16},
                                           ViewCase{"OffScreen", true, true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
