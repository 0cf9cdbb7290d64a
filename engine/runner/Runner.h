#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Time.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

namespace engine {

class World;

struct RunnerOptions {
    // No window: the null renderer and a virtual clock; input comes only from injection.
    bool headless = false;
    // With a window too, frames advance 1/60 s each, however long they take: a screenshot of
    // frame N shows the same moment on every run and every GL profile.
    bool virtualClock = false;
    WindowOptions window;
    // Open the sound device (engine/audio) beside the window; never headless. Off by default, so
    // tests that open a window stay silent.
    bool audio = false;
};

// When Run stops by itself (0 = no such limit); it always stops when the window is closed or
// RequestQuit is called.
struct RunLimits {
    int64_t frames = 0;
    // Of unscaled World time.
    double seconds = 0.0;
};

// The application's frame loop: a window (or none, headless), OS events into Input, World steps,
// and pacing to Screen::TargetFrameRate while vertical sync is off. In the background (a phone's
// app switcher) it draws nothing and the World's time stands still. Each World it runs gets a
// renderer drawing into the window (or the null one); that World must go before the Runner.
//
//   Runner runner({.headless = false});       // throws WindowError without a display
//   World world(runner.MakeClock());
//   ... create the game ...
//   runner.Run(world);
class Runner {
public:
    explicit Runner(const RunnerOptions& options = {});
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;
    ~Runner();

    bool Headless() const { return !_window; }
    // Null headless.
    Window* GetWindow() const { return _window.get(); }
    // The clock to make the World with: real time for a window, 1/60 s per frame headless or
    // with RunnerOptions::virtualClock.
    std::unique_ptr<IClock> MakeClock() const;

    // Gives `world` Input and, unless it has one, a renderer of the window (done by Run and Frame
    // as needed).
    void Attach(World& world);
    // One frame: events, a World step, pacing. False once quitting was asked for.
    bool Frame(World& world);
    // Frames until a limit or quit; returns how many ran.
    int64_t Run(World& world, const RunLimits& limits = {});
    void RequestQuit() { _quit = true; }
    bool QuitRequested() const { return _quit; }
    // Writes the picture of World frame number `frame` (Time::FrameCount) to a PNG file.
    void ScreenshotAtFrame(std::string path, uint64_t frame);

private:
    void Pace();
    // A phone's life: going to the background commits the preference store at once and stops
    // the game clock; while there, frames are not stepped; coming back resumes the clock.
    void OnAppEvent(AppEvent event);

    World* _running = nullptr; // the World of the current Frame

    std::unique_ptr<Window> _window;
    bool _audio = false; // this runner opened the sound device
    bool _virtualClock = false;
    bool _quit = false;
    std::string _screenshotPath;
    uint64_t _screenshotFrame = 0;
    std::chrono::steady_clock::time_point _nextFrame{};
};

} // namespace engine
