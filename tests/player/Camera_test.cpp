/*
 * Checks how the camera follows an anchor, borrows another one for a while, judges whether a point
 * is visible and adapts to the screen's shape. Each test places CameraState anchors, hands one to
 * the camera through Warp or Look, and then steps the world to watch the camera move. Further
 * tests turn marked objects the way the camera faces. Each test has its own camera object, set up
 * by the fixture.
 */
#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "player/LookCameraComponent.h"
#include "player/ServiceCamera.h"
#include "player/ServiceLookCameraSystem.h"
#include "tests/common/TestWorld.h"

namespace {

using namespace game;

class CameraTest : public engine::testing::TestWorld {
protected:
    engine::Object& camObject = Make("Camera");
    ServiceCamera* service = nullptr;
    CameraTest() {
        LoopUtil::Install();
        camObject.AddComponent<engine::Camera>();
        service = &camObject.AddComponent<ServiceCamera>();
    }
    CameraState& Anchor(const char* name, glm::vec3 at) {
        engine::Object& o = Make(name);
        o.GetTransform().SetPosition(at);
        o.GetTransform().SetLocalEulerAngles({45, 0, 0}); // looking down and forward
        return o.AddComponent<CameraState>();
    }
    glm::vec3 CamPos() { return camObject.GetTransform().Position(); }
};

TEST_F(CameraTest, WarpPlacesTheCameraAtTheBaseDistanceThenTrackingGlidesToTheTrackingDistance) {
    CameraState& anchor = Anchor("player", {0, 0, 0});
    anchor.Zoom = 0.5f;
    anchor.Warp();
    const glm::vec3 back = -anchor.GetTransform().Forward();
    EXPECT_NEAR(glm::length(CamPos() - back * anchor.distance), 0.0f, 1e-3f);
    // One frame covers the fraction Delta × speed of the remaining way.
    const glm::vec3 before = CamPos();
    // The anchor stands at the origin, so this is the camera's final position. The field
    // `distance` is the base length used by Warp, while Distance() multiplies it by the aspect
    // ratio and Zoom.
    const glm::vec3 target = back * anchor.Distance();
    world().Step();
    const float fraction = glm::length(CamPos() - before) / glm::length(target - before);
    // With speed 3 and a frame of 1/60 s the camera covers 0.05 of the remaining way.
    EXPECT_NEAR(fraction, 3.0f / 60.0f, 2e-3f);
    // Each frame leaves 0.95 of the gap, so after 300 frames practically nothing of it remains.
    StepSeconds(5.0);
    EXPECT_NEAR(glm::length(CamPos() - target), 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(anchor.Distance(), anchor.distance * anchor.AspectRatio() * 0.5f);
}

TEST_F(CameraTest, LookBorrowsTheCameraForOneAndAHalfSecondsEvenIfTheAnchorGoesEarly) {
    CameraState& home = Anchor("home", {0, 0, 0});
    home.Warp();
    CameraState& goal = Anchor("goal", {50, 0, 0});
    service->Look(goal);
    EXPECT_EQ(service->State(), &goal);
    StepSeconds(0.5);
    world().Destroy(goal.GetObject());
    world().Step();
    EXPECT_EQ(service->State(), &home) << "a destroyed anchor is no longer shown";
    // This takes the time past the 1.5 s of the first look, so its end has to pass quietly
    // although its anchor is gone.
    StepSeconds(1.2);
    EXPECT_EQ(service->State(), &home);
    CameraState& goal2 = Anchor("goal2", {-50, 0, 0});
    world().GetTime().SetTimeScale(0); // the wait runs in unscaled time
    service->Look(goal2);
    // 1.4 s is still within the look and the next 0.2 s bring it to 1.6 s, so the return at 1.5 s
    // is checked from both sides.
    StepSeconds(1.4);
    EXPECT_EQ(service->State(), &goal2);
    StepSeconds(0.2);
    EXPECT_EQ(service->State(), &home);
}

TEST_F(CameraTest, CantSeeAnswersForPointsOffScreenAndBehind) {
    camObject.GetTransform().SetPosition({0, 0, -10});
    engine::Object& p = Make("p");
    struct Case {
        glm::vec3 at;
        // The camera stands at z = -10 and looks along +z. The last point lies straight behind it
        // and would project onto the middle of the screen, so depth has to be tested as well.
        bool cantSee;
    } cases[] = {{{0, 0, 0}, false}, {{100, 0, 0}, true}, {{0, 100, 0}, true}, {{0, 0, -20}, true}};
    for (const auto& c : cases) {
        p.GetTransform().SetPosition(c.at);
        EXPECT_EQ(service->CantSee(p.GetTransform()), c.cantSee) << c.at.x << "," << c.at.y << "," << c.at.z;
    }
}

TEST_F(CameraTest, TallerScreensPutTheCameraFurtherBack) {
    engine::Screen::SetWindowSize(1080, 2340, 1080, 2340);
    CameraState& tall = Anchor("tall", {0, 0, 0});
    engine::Screen::SetWindowSize(1440, 2560, 1440, 2560);
    CameraState& less = Anchor("less", {0, 0, 0});
    // The window has changed since this anchor was made, yet it still reports 2340 / 1080, about
    // 2.17: an anchor keeps the ratio of the screen it was created on.
    EXPECT_NEAR(tall.AspectRatio(), 2340.0f / 1080.0f, 1e-4f);
    EXPECT_NEAR(less.AspectRatio(), 2560.0f / 1440.0f, 1e-4f);
    EXPECT_GT(tall.Distance(), less.Distance());
}

TEST_F(CameraTest, MarkedObjectsFaceTheWayTheCameraFaces) {
    camObject.GetTransform().SetLocalEulerAngles({30, 20, 0});
    Make("looks").AddComponent<ServiceLookCameraSystem>();
    std::vector<engine::Object*> labels;
    for (int i = 0; i < 200; ++i) {
        engine::Object& o = Make("label");
        o.AddComponent<LookCameraComponent>();
        labels.push_back(&o);
    }
    StepFrames(3);
    // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1
    // and its absolute value is compared.
    for (engine::Object* o : labels)
        EXPECT_NEAR(std::abs(glm::dot(o->GetTransform().Rotation(), camObject.GetTransform().Rotation())), 1.0f, 1e-4f);
    world().Destroy(*labels[0]); // a destroyed marker is skipped until the list is rebuilt
    StepFrames(2);
}

} // namespace
