#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/runner/Runner.h"
#include "tests/common/GlProfile.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/render/SceneKit.h"

namespace engine::testing {
namespace {

struct Counter : Component {
    Counter() { EnableTicks(Tick::Update); }
    int updates = 0;
    bool sawSpace = false;
    void OnUpdate() override {
        ++updates;
        sawSpace |= Input::GetKeyDown(KeyCode::Space);
    }
};

// Headless there is no window and no sound device, even when sound is asked for.
TEST(Runner, HeadlessOpensNoAudioDevice) {
    ResetGlobals();
    Audio::ResetForTests();
    RunnerOptions options;
    options.headless = true;
    options.audio = true;
    {
        Runner runner(options);
        World world(runner.MakeClock());
        runner.Run(world, RunLimits{3, 0.0});
    }
    EXPECT_FALSE(Audio::DeviceOpen());
    EXPECT_EQ(Audio::DeviceOpenCount(), 0);
}

// Headless nobody draws: the runner's renderer gathers no scene, and no mesh is marked seen,
// while a World's own renderer (tests read its frame) still gathers.
TEST(Runner, HeadlessGathersNoSceneForTheNullRenderer) {
    ResetGlobals();
    RunnerOptions options;
    options.headless = true;
    Runner runner(options);
    {
        World world(runner.MakeClock());
        MakeCamera(world, {0, 5, -8}, {0, 0, 0});
        Object& box = MeshPart(world, nullptr, "Box", MeshKind::Box, {1, 1, 1}, {0, 0, 0}, Color(1, 0, 0, 1));
        runner.Run(world, RunLimits{3, 0.0});
        EXPECT_EQ(world.System<Renderer>().FramesRendered(), 3u);
        EXPECT_FALSE(world.System<Renderer>().LastFrame().hasCamera);
        EXPECT_TRUE(world.System<Renderer>().LastFrame().batches.empty());
        EXPECT_FALSE(box.GetComponent<MeshRenderer>()->IsVisible());
    }

    World tested(std::make_unique<VirtualClock>(1.0 / 60));
    MakeCamera(tested, {0, 5, -8}, {0, 0, 0});
    Object& seen = MeshPart(tested, nullptr, "Box", MeshKind::Box, {1, 1, 1}, {0, 0, 0}, Color(1, 0, 0, 1));
    tested.System<Renderer>();
    tested.Step();
    EXPECT_TRUE(tested.System<Renderer>().LastFrame().hasCamera);
    EXPECT_TRUE(seen.GetComponent<MeshRenderer>()->IsVisible());
    ResetGlobals();
}

// Headless: a virtual clock, the null renderer, input from injection; the limits stop the loop.
TEST(Runner, HeadlessRunsToItsLimits) {
    ResetGlobals();
    RunnerOptions options;
    options.headless = true;
    Runner runner(options);
    ASSERT_TRUE(runner.Headless());
    World world(runner.MakeClock());
    auto& counter = world.CreateObject("Counter").AddComponent<Counter>();
    Input::InjectKeyDown(KeyCode::Space);
    EXPECT_EQ(runner.Run(world, RunLimits{5, 0.0}), 5);
    EXPECT_EQ(counter.updates, 5);
    EXPECT_TRUE(counter.sawSpace);
    EXPECT_EQ(world.System<Renderer>().FramesRendered(), 5u);
    EXPECT_EQ(runner.Run(world, RunLimits{0, 0.5}), 30); // 1/60 s a frame
    runner.RequestQuit();
    EXPECT_EQ(runner.Run(world, RunLimits{5, 0.0}), 0);
    ResetGlobals();
}

// With a window (offscreen where there is no display): frames are drawn and the one asked for
// is written out.
TEST(Runner, WindowedWritesTheScreenshotOfTheFrameAskedFor) {
    ResetGlobals();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::unique_ptr<Runner> runner;
    try {
        RunnerOptions options;
        options.window.hidden = true;
        options.window.profile = TestGlProfile();
        runner = std::make_unique<Runner>(options);
    } catch (const WindowError& e) {
        GTEST_SKIP() << "no OpenGL window here: " << e.what();
    }
    EXPECT_EQ(Screen::Width(), 540);
    EXPECT_EQ(Screen::Height(), 960);
    Screen::SetTargetFrameRate(-1); // no pacing in a test
    {
        World world(std::make_unique<VirtualClock>(1.0 / 60.0));
        world.CreateObject("Camera").AddComponent<Camera>();
        const std::filesystem::path out = std::filesystem::temp_directory_path() / "gs_runner_shot.png";
        std::filesystem::remove(out);
        runner->ScreenshotAtFrame(out.string(), 3);
        EXPECT_EQ(runner->Run(world, RunLimits{2, 0.0}), 2);
        EXPECT_FALSE(std::filesystem::exists(out));
        runner->Run(world, RunLimits{2, 0.0});
        EXPECT_TRUE(std::filesystem::exists(out));
        EXPECT_EQ(world.System<Renderer>().ScreenshotsWritten(), 1);
        std::filesystem::remove(out);
    }
    runner.reset();
    ResetGlobals();
}

} // namespace
} // namespace engine::testing
