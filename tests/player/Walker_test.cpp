/*
 * Checks that joystick input walks an agent across a navigation surface and turns its body. The
 * fixture makes a floor, a surface and an avatar with a child body, then steps twice so that the
 * agent is placed. Each test sends a stick direction, lets simulated time pass and compares the
 * displacement, the facing and the reported speed.
 */
#include <gtest/gtest.h>

#include "engine/nav/NavSurface.h"
#include "engine/nav/NavWalkable.h"
#include "foundation/LoopUtil.h"
#include "player/WalkerComponent.h"
#include "tests/common/TestWorld.h"

namespace {

using namespace game;

class WalkerTest : public engine::testing::TestWorld {
protected:
    engine::Object& avatar = Make("player");
    engine::Object& body = Make("body", &avatar);
    WalkerComponent* walker = nullptr;
    engine::NavAgent* agent = nullptr;
    WalkerTest() {
        LoopUtil::Install();
        Make("floor").AddComponent<engine::NavWalkable>().size = {40, 0, 40};
        Make("nav").AddComponent<engine::NavSurface>();
        agent = &avatar.AddComponent<engine::NavAgent>();
        walker = &avatar.AddComponent<WalkerComponent>();
        StepFrames(2);
    }
    // The stick is sent once and holds for the whole second. The result is the displacement, so it
    // equals the distance walked only on a straight path.
    glm::vec3 WalkOneSecond(glm::vec2 stick) {
        const glm::vec3 start = avatar.GetTransform().Position();
        walker->OnJoystick({stick, JoystickEvent::Move});
        StepSeconds(1.0);
        return avatar.GetTransform().Position() - start;
    }
};

TEST_F(WalkerTest, StrengthDoesNotChangeTheSpeedOnlyTheDirectionCounts) {
    ASSERT_TRUE(agent->IsOnNavMesh());
    const glm::vec3 full = WalkOneSecond({1, 0});
    walker->OnJoystick({{}, JoystickEvent::Release});
    // Half a push still covers about 5 units. Stick y maps to world z, so -0.5 walks towards
    // negative z.
    const glm::vec3 half = WalkOneSecond({0, -0.5f});
    EXPECT_NEAR(glm::length(full), 5.0f, 0.3f);
    EXPECT_NEAR(glm::length(half), glm::length(full), 0.2f);
    EXPECT_GT(full.x, 4.5f);
    EXPECT_LT(half.z, -4.5f);
    // A dot product of 1 means that the body faces the walking direction.
    EXPECT_NEAR(glm::dot(body.GetTransform().Forward(), glm::vec3(0, 0, -1)), 1.0f, 1e-3f);
    walker->OnJoystick({{}, JoystickEvent::Release});
    EXPECT_EQ(walker->MoveSpeed.Value(), 0.0f);
    const glm::vec3 at = avatar.GetTransform().Position();
    StepSeconds(0.5);
    EXPECT_LT(glm::length(avatar.GetTransform().Position() - at), 0.01f) << "stops at once";
}

TEST_F(WalkerTest, AZeroMoveStandsAndStoppedTimeOnlyTurnsTheBody) {
    const glm::vec3 zero = WalkOneSecond({0, 0});
    // MoveSpeed doesn't measure the distance covered: it is 1 here although the avatar stands
    // still.
    EXPECT_EQ(walker->MoveSpeed.Value(), 1.0f);
    EXPECT_LT(glm::length(zero), 0.01f);
    world().GetTime().SetTimeScale(0);
    const glm::vec3 paused = WalkOneSecond({-1, 0});
    EXPECT_LT(glm::length(paused), 0.01f);
    EXPECT_NEAR(glm::dot(body.GetTransform().Forward(), glm::vec3(-1, 0, 0)), 1.0f, 1e-3f);
}

} // namespace
