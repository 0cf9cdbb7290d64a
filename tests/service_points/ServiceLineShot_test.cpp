// A picture of the service line with three cars of different templates on the conveyor, drawn by
// the OpenGL renderer into an offscreen window (skipped where none can be made). Written to
// service_line.png in the test folder for people to look at.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "cars/ModelConveyor.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Scene.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"
#include "tests/common/CarLine.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/render/SceneKit.h"

// LeakSanitizer looks this hook up by its exact name, hence extern "C". Each "leak:" line drops
// reports whose stack matches the pattern, so allocations kept by the graphics driver libraries
// don't fail the run.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:*_dri.so\nleak:libLLVM*\nleak:libEGL_mesa*\nleak:libgallium*\nleak:libglapi*\n";
}

namespace game::testing {
namespace {

// AddSystem passes the world as the first constructor argument. This wrapper accepts and ignores
// it, so a window that needs only its options can still live in the world as a system.
struct ShotWindow {
    ShotWindow(engine::World&, const engine::WindowOptions& options) : window(options) {}
    engine::Window window;
};

std::string Beside(const char* name) {
    // The path comes from __FILE__, so the scene is found from any working directory as long as
    // the source tree is in place. A file that can't be opened gives an empty string, not an
    // error.
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ServiceLineShot : public engine::testing::TestWorld {};

TEST_F(ServiceLineShot, ThreeCarsOnTheConveyor) {
    engine::Screen::ResetForTests();
    // The last argument 0 keeps a driver already set in the environment. It has to be set before
    // the window is made, because SDL reads it when its video part starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Window* window = nullptr;
    try {
        engine::WindowOptions options;
        options.hidden = true;
        options.width = 960;
        options.height = 640;
        window = &world().AddSystem<ShotWindow>(options).window;
    } catch (const engine::WindowError& e) {
        GTEST_SKIP() << "no OpenGL window here: " << e.what();
    }
    auto& renderer = world().AddSystem<engine::Renderer>(std::make_unique<engine::GlRenderBackend>(*window));
    engine::Prefs::Get().DeleteAll();
    CarLine::MakeServices(world());
    engine::Scene& scene = world().CreateScene("ServiceLine", "Scenes/ServiceLine", 3);
    engine::AssetDatabase::Get().LoadSceneText("ServiceLine.json", Beside("ServiceLine.json"), scene);
    ModelConveyor* conveyor = nullptr;
    // The loop has no break, so the last root named "Conveyor" would win. With none, the pointer
    // stays null and the assertion below ends the test.
    for (engine::Object* root : scene.RootObjects())
        if (root->Name() == "Conveyor") conveyor = root->GetComponent<ModelConveyor>();
    ASSERT_NE(conveyor, nullptr);
    conveyor->moveSpeed = 0.0f; // held still for the picture
    // The three offsets are eight apart, and the camera's x of -4 below matches the middle one.
    CarLine::PutOnLine(*conveyor, CarId::PickupRustyGreen, -12.0f);
    CarLine::PutOnLine(*conveyor, CarId::SportcarPurple, -4.0f).FinishService(ServiceType::Paint, 0);
    CarLine::PutOnLine(*conveyor, CarId::JeepYellow, 4.0f).SetHood(true);
    engine::testing::MakeCamera(world(), glm::vec3(-4, 12, -15), glm::vec3(-4, 0.5f, 1.0f), 50.0f);
    engine::testing::MakeLight(world());
    StepFrames(3);
    const char* dir = std::getenv("GS_TEST_BINARY_DIR");
    const std::string path =
        ((dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path()) / "service_line.png")
            .string();
    // The request only queues the picture. The next frame draws and writes it, so the file can be
    // read only after that step.
    renderer.RequestScreenshot(path);
    StepFrames(1);
    engine::PixelImage image;
    ASSERT_TRUE(engine::ReadPng(path, image)) << path;
    EXPECT_EQ(renderer.ScreenshotsWritten(), 1);
}

} // namespace
} // namespace game::testing
