#include <cmath>

#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/render/SceneKit.h"

namespace engine::testing {
namespace {

class CameraTest : public TestWorld {};

float DistanceToRay(const Camera::Ray& r, glm::vec3 p) {
    const glm::vec3 d = p - r.origin;
    return glm::length(d - r.direction * glm::dot(d, r.direction));
}

// Points seen from a tilted camera: world -> viewport -> world and world -> screen -> ray come
// back to the point, on the default window and on the game's 720-wide logical screen.
TEST_F(CameraTest, ViewportAndScreenRoundTrips) {
    for (int logicalWidth : {0, 720}) {
        if (logicalWidth) Screen::SetResolution(720, 1280, true);
        Camera& cam = MakeCamera(world(), {3.0f, 12.0f, -10.0f}, {0.0f, 0.0f, 2.0f}, 50.0f);
        for (glm::vec3 p :
             {glm::vec3(0, 0, 2), glm::vec3(-4, 0, 6), glm::vec3(2.5f, 1.5f, -1), glm::vec3(1, 7, 0)}) {
            SCOPED_TRACE(::testing::Message()
                         << "width " << logicalWidth << " point " << p.x << "," << p.y << "," << p.z);
            const glm::vec3 v = cam.WorldToViewportPoint(p);
            const glm::vec3 back = cam.ViewportToWorldPoint(v);
            EXPECT_LT(glm::length(back - p), 1e-3f);
            const glm::vec3 s = cam.WorldToScreenPoint(p);
            EXPECT_NEAR(s.x, v.x * float(Screen::Width()), 1e-2f);
            EXPECT_NEAR(s.y, (1.0f - v.y) * float(Screen::Height()), 1e-2f);
            const Camera::Ray ray = cam.ScreenPointToRay(glm::vec2(s));
            EXPECT_LT(DistanceToRay(ray, p), 1e-3f);
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
            // The ray starts on the near plane.
            EXPECT_NEAR(glm::dot(ray.origin - cam.GetTransform().Position(), cam.GetTransform().Forward()),
                        cam.nearClipPlane, 1e-4f);
            EXPECT_LT(glm::length(cam.ScreenToWorldPoint(s) - p), 1e-3f);
        }
        world().Destroy(cam.GetObject());
        StepFrames(1);
    }
}

// The picture's axes: the camera's right is on the right of the screen and its up at the top;
// screen y grows downwards from the top left.
TEST_F(CameraTest, ScreenAxesFollowTheCamera) {
    Camera& cam = MakeCamera(world(), {0, 0, -10}, {0, 0, 0});
    const glm::vec3 centre = cam.WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, Screen::Width() / 2.0f, 1e-3f);
    EXPECT_NEAR(centre.y, Screen::Height() / 2.0f, 1e-3f);
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    const glm::vec3 right = cam.WorldToScreenPoint(cam.GetTransform().Right());
    const glm::vec3 up = cam.WorldToScreenPoint(cam.GetTransform().Up());
    EXPECT_GT(right.x, centre.x);
    EXPECT_LT(up.y, centre.y);
    const glm::vec2 topLeft = cam.ScreenToViewport({0, 0});
    EXPECT_EQ(topLeft, glm::vec2(0, 1));
}

// A point behind the camera mirrors through the centre: it may land inside [0, 1] (it counts as
// on screen for callers that ignore depth) and its z tells it apart.
TEST_F(CameraTest, PointBehindTheCameraMirrorsWithNegativeDepth) {
    Camera& cam = MakeCamera(world(), {0, 0, 0}, {0, 0, 1});
    const glm::vec3 ahead = cam.WorldToViewportPoint({1, 0.5f, 10});
    const glm::vec3 behind = cam.WorldToViewportPoint({1, 0.5f, -10});
    EXPECT_GT(ahead.z, 0.0f);
    EXPECT_LT(behind.z, 0.0f);
    EXPECT_NEAR(behind.x, 1.0f - ahead.x, 1e-4f);
    EXPECT_NEAR(behind.y, 1.0f - ahead.y, 1e-4f);
    EXPECT_TRUE(behind.x >= 0 && behind.x <= 1 && behind.y >= 0 && behind.y <= 1);
    // Level with the camera: no division by zero.
    const glm::vec3 side = cam.WorldToViewportPoint({1, 0, 0});
    EXPECT_TRUE(std::isfinite(side.x) && std::isfinite(side.y));
}

// The main camera is the enabled one with the lowest depth; the aspect follows the screen.
TEST_F(CameraTest, MainIsTheLowestDepthEnabledCamera) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& a = MakeCamera(world(), {0, 0, 0}, {0, 0, 1});
    Camera& b = MakeCamera(world(), {0, 0, 0}, {0, 0, 1});
    b.depth = -1.0f;
    EXPECT_EQ(Camera::Main(), &b);
    b.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &a);
    EXPECT_NEAR(a.Aspect(), 540.0f / 960.0f, 1e-6f);
    Screen::SetWindowSize(1080, 2340, 1080, 2340);
    Screen::SetResolution(720, 1560, true);
    EXPECT_EQ(Screen::Width(), 720);
    EXPECT_EQ(Screen::Height(), 1560);
    EXPECT_NEAR(a.Aspect(), 1080.0f / 2340.0f, 1e-3f);
    // A resized window keeps the logical width and follows the new aspect.
    Screen::SetWindowSize(600, 900, 600, 900);
    EXPECT_EQ(Screen::Width(), 720);
    EXPECT_EQ(Screen::Height(), 1080);
}

} // namespace
} // namespace engine::testing
