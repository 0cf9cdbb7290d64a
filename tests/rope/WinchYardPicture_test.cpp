// The winch yard drawn by the OpenGL renderer into an offscreen window, seen as the game's camera
// follows the player: the player halfway to the parked car with the rope out. Written to
// winch_yard.png in the test folder for people to look at (docs/winch_yard.png is a copy).

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>

#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/ImGuiBridge.h"
#include "engine/render/Light.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"
#include "tests/rope/WinchYardFixture.h"

// Mesa's software rasteriser keeps a few allocations it never frees; they are the driver's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:*_dri.so\nleak:libLLVM*\nleak:libEGL_mesa*\nleak:libgallium*\nleak:libglapi*\n";
}

namespace game::testing {

namespace {

struct PictureWindow {
    PictureWindow(engine::World&, const engine::WindowOptions& options) : window(options) {}
    engine::Window window;
};

class WinchYardPicture : public WinchYardTest {
protected:
    engine::Renderer* renderer = nullptr;

    void SetUp() override {
        engine::Screen::ResetForTests();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::Window* window = nullptr;
        try {
            engine::WindowOptions options;
            options.hidden = true;
            window = &world().AddSystem<PictureWindow>(options).window;
        } catch (const engine::WindowError& e) {
            GTEST_SKIP() << "no OpenGL window here, so the yard is not drawn: " << e.what();
        }
        renderer = &world().AddSystem<engine::Renderer>(std::make_unique<engine::GlRenderBackend>(*window));
        Load();
    }
    void TearDown() override {
        if (ImGui::GetCurrentContext()) {
            engine::ImGuiBridge::ContextDestroying();
            ImGui::DestroyContext();
        }
    }
};

TEST_F(WinchYardPicture, PlayerWalkingTheRopeToTheCar) {
    MakePlayer({1.2f, 0, 1.0f});
    ModelCar& car = ParkCar();
    Make("Sun").GetTransform().SetEulerAngles({60.0f, -30.0f, 0.0f});
    world().FindObject("Sun")->AddComponent<engine::Light>();
    engine::Object& eye = Make("Camera");
    auto& camera = eye.AddComponent<engine::Camera>();
    camera.fieldOfView = 40.0f;
    StepFrames(2);
    ASSERT_TRUE(rope->IsAttached());
    // The game's camera angle (looking into the garage, tilted down 50 degrees), drawn back to 17
    // units so the car, the player and the winch are all in view.
    auto follow = [&] {
        const glm::vec3 p = player->GetTransform().Position();
        const glm::vec3 look = glm::normalize(glm::vec3(0, -std::sin(glm::radians(50.0f)), std::cos(glm::radians(50.0f))));
        const glm::vec3 target = (p + car.GetTransform().Position()) * 0.5f + glm::vec3(0, 0.5f, 1.0f);
        eye.GetTransform().SetPosition(target - look * 17.0f);
        eye.GetTransform().LookAt(target);
    };
    // Half way down the yard, towards the car.
    ASSERT_TRUE(WalkUntil(spot->GetTransform().Position(), 10, [&] {
        follow();
        return player->GetTransform().Position().z < -6.0f;
    }));
    EXPECT_EQ(winch->Car(), nullptr);
    follow();
    const char* dir = std::getenv("GS_TEST_BINARY_DIR");
    const std::string path =
        (std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) / "winch_yard.png").string();
    renderer->RequestScreenshot(path);
    Stick(spot->GetTransform().Position());
    engine::PixelImage image;
    ASSERT_TRUE(engine::ReadPng(path, image)) << path;
    // The rope's dark line crosses the grey yard between the player's hand and the winch.
    const glm::vec3 mid = (rope->Tail()->GetTransform().Position() + rope->GetTransform().Position()) * 0.5f;
    const glm::vec3 s = camera.WorldToScreenPoint(mid);
    const int cx = int(s.x * float(image.width) / float(engine::Screen::Width()));
    const int cy = int(s.y * float(image.height) / float(engine::Screen::Height()));
    int dark = 0;
    for (int y = cy - 40; y <= cy + 40; ++y)
        for (int x = cx - 40; x <= cx + 40; ++x) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            const glm::u8vec4 p = image.At(x, y);
            dark += int(p.r) + int(p.g) + int(p.b) < 150;
        }
    EXPECT_GT(dark, 10) << "no rope drawn near (" << cx << ", " << cy << ")";
}

} // namespace

} // namespace game::testing
