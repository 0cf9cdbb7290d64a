// A phone's life: the OS sends the app to the background (home button, a call) and brings it
// back. Going away commits the preference store at once, while the process may still be killed,
// and stops game time; coming back takes time up where it stopped.

#include <cstdlib>
#include <memory>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/runner/Runner.h"
#include "tests/common/GlProfile.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/prefs/PrefsTestUtil.h"

namespace engine::testing {
namespace {

void Send(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

struct PressCounter : IPointerListener {
    int down = 0, up = 0;
    bool OnPointer(const PointerEvent& e) override {
        down += e.phase == PointerPhase::Down;
        up += e.phase == PointerPhase::Up;
        return false;
    }
};

TEST(AppLifecycle, TheBackgroundCommitsTheStoreAndStopsTheClockAndTheForegroundResumesWithoutAJump) {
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
    Screen::SetTargetFrameRate(-1);
    prefs_test::TempDir dir;
    const std::string file = dir.File("prefs.db");
    ASSERT_TRUE(Prefs::Get().Open(file));
    {
        auto owned = std::make_unique<VirtualClock>(1.0 / 60.0);
        VirtualClock& clock = *owned;
        World world(std::move(owned));
        world.CreateObject("Camera").AddComponent<Camera>();
        PressCounter presses;
        Input::AddPointerListener(presses, 0);
        ASSERT_EQ(runner->Run(world, RunLimits{10, 0.0}), 10);

        // Set between frames and not saved: only the background makes it reach disk.
        Prefs::Get().SetInt("Level", 4);
        ASSERT_TRUE(Prefs::Get().HasUncommittedChanges());
        auto onDisk = [&] {
            prefs_test::RawDb raw(file);
            const auto v = raw.Column("SELECT value FROM prefs WHERE key = 'Level'");
            return v.empty() ? std::string("(none)") : v[0];
        };
        EXPECT_EQ(onDisk(), "(none)");
        // A finger is down when the app goes away; its release never comes.
        SDL_Event finger{};
        finger.type = SDL_FINGERDOWN;
        finger.tfinger.touchId = 1;
        finger.tfinger.fingerId = 7;
        finger.tfinger.x = finger.tfinger.y = 0.5f;
        SDL_PushEvent(&finger);
        ASSERT_TRUE(runner->Frame(world));
        ASSERT_EQ(presses.down, 1);

        const uint64_t frames = world.GetTime().FrameCount();
        const double real = world.GetTime().UnscaledTime(), scaled = world.GetTime().ScaledTime();
        const uint64_t commits = Prefs::Get().CommitCount();
        Send(SDL_APP_WILLENTERBACKGROUND);
        Send(SDL_APP_DIDENTERBACKGROUND);
        ASSERT_TRUE(runner->Frame(world));
        EXPECT_EQ(onDisk(), "4") << "committed at once";
        EXPECT_EQ(Prefs::Get().CommitCount(), commits + 1);
        EXPECT_FALSE(Prefs::Get().HasUncommittedChanges());
        EXPECT_TRUE(world.GetTime().Paused());

        // Two minutes in the app switcher; the loop keeps running but steps nothing.
        clock.Advance(120.0);
        ASSERT_TRUE(runner->Frame(world));
        EXPECT_EQ(world.GetTime().FrameCount(), frames);

        Send(SDL_APP_WILLENTERFOREGROUND);
        Send(SDL_APP_DIDENTERFOREGROUND);
        ASSERT_TRUE(runner->Frame(world));
        EXPECT_FALSE(world.GetTime().Paused());
        EXPECT_EQ(world.GetTime().FrameCount(), frames + 1);
        // One frame's step later, in real and in scaled time: no jump over the time away.
        EXPECT_NEAR(world.GetTime().UnscaledTime() - real, 1.0 / 60.0, 1e-9);
        EXPECT_NEAR(world.GetTime().ScaledTime() - scaled, 1.0 / 60.0, 1e-6);
        EXPECT_NEAR(world.GetTime().UnscaledDeltaTime(), 1.0 / 60.0, 1e-6);
        EXPECT_EQ(presses.up, 1) << "the finger held when the app went away is let go";
        ASSERT_EQ(runner->Run(world, RunLimits{5, 0.0}), 5);
        EXPECT_NEAR(world.GetTime().UnscaledTime() - real, 6.0 / 60.0, 1e-9);
        Input::RemovePointerListener(presses);
    }
    Prefs::Get().Close();
    runner.reset();
    ResetGlobals();
}

} // namespace
} // namespace engine::testing
