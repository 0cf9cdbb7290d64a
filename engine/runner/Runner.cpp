/*
 * Drives a World frame by frame: window events first, then the UI's screen size, a World step and
 * a wait for the next frame's time. Run repeats Frame until a limit is reached or the quit flag is
 * set. Background events arrive while the window pumps its events, and they pause the World's
 * clock and commit preferences.
 */
#include "engine/runner/Runner.h"

#include <thread>

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/ui/UiTypes.h"

namespace engine {

Runner::Runner(const RunnerOptions& options) : _virtualClock(options.virtualClock) {
    if (!options.headless) {
        _window = std::make_unique<Window>(options.window);
        // The handler is bound to this address, which is one reason a Runner cannot be copied.
        _window->SetAppEventHandler(AppEventHandler::Bind<&Runner::OnAppEvent>(this));
    }
    if (_window && options.audio) _audio = Audio::OpenDevice();
}

Runner::~Runner() {
    // This body runs before the members are destroyed, so the sound device closes while the window
    // still exists.
    if (_audio) Audio::CloseDevice();
}

std::unique_ptr<IClock> Runner::MakeClock() const {
    if (Headless() || _virtualClock) return std::make_unique<VirtualClock>(1.0 / 60.0);
    return std::make_unique<RealClock>();
}

void Runner::Attach(World& world) {
    Input::Attach(world);
    // A World that already has a Renderer keeps it, which also makes repeated calls harmless.
    if (world.FindSystem<Renderer>()) return;
    if (_window)
        world.AddSystem<Renderer>(std::make_unique<GlRenderBackend>(*_window));
    else
        world.AddSystem<Renderer>().SetGatherHeadless(false);
}

bool Runner::Frame(World& world) {
    Attach(world);
    // Set only around PumpEvents, so that OnAppEvent can reach the clock of the World being run.
    _running = &world;
    const bool pumped = !_window || _window->PumpEvents();
    _running = nullptr;
    if (!pumped) _quit = true;
    if (_quit) return false;
    // In the background the World is not stepped, but the result is still true so that Run keeps
    // looping.
    if (_window && _window->InBackground()) {
        _window->WaitForEvents(100);
        return true;
    }
    // The UI lays out in the game's logical pixels (the resolution it asked for) and draws into
    // the window's drawable, which may be smaller or larger.
    const float logicalW = float(Screen::Width()), logicalH = float(Screen::Height());
    UiScreen::Set({logicalW, logicalH}, logicalW > 0.0f ? float(Screen::DrawableWidth()) / logicalW : 1.0f);
    // Asked for before the step that brings the count to the wanted frame. Clearing the path makes
    // it happen once.
    if (!_screenshotPath.empty() && world.GetTime().FrameCount() + 1 == _screenshotFrame) {
        world.System<Renderer>().RequestScreenshot(_screenshotPath);
        _screenshotPath.clear();
    }
    world.Step();
    Pace();
    return !_quit;
}

int64_t Runner::Run(World& world, const RunLimits& limits) {
    Attach(world);
    const double start = world.GetTime().UnscaledTime();
    int64_t frames = 0;
    while (!_quit) {
        if (limits.frames > 0 && frames >= limits.frames) break;
        // The small tolerance absorbs rounding: sixty steps of 1/60 s may sum to just under 1.
        if (limits.seconds > 0.0 && world.GetTime().UnscaledTime() - start >= limits.seconds - 1e-9) break;
        if (!Frame(world)) break;
        ++frames;
    }
    return frames;
}

void Runner::ScreenshotAtFrame(std::string path, uint64_t frame) {
    _screenshotPath = std::move(path);
    _screenshotFrame = frame;
}

void Runner::OnAppEvent(AppEvent event) {
    switch (event) {
    case AppEvent::WillEnterBackground:
    case AppEvent::DidEnterBackground:
        if (_running) _running->GetTime().Pause();
        // Outside the frame: what was saved, or set and not yet committed, reaches disk now.
        Prefs::Get().CommitNow();
        break;
    case AppEvent::DidEnterForeground:
        if (_running) _running->GetTime().Resume();
        // Forgets the old schedule, so pacing starts afresh from the current time.
        _nextFrame = {};
        break;
    case AppEvent::Terminating:
        Prefs::Get().CommitNow();
        break;
    case AppEvent::WillEnterForeground:
        break;
    }
}

void Runner::Pace() {
    using clock = std::chrono::steady_clock;
    const int fps = Screen::TargetFrameRate();
    if (!_window || Screen::VSyncCount() > 0 || fps <= 0) return;
    const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
    const auto now = clock::now();
    if (_nextFrame == clock::time_point{}) _nextFrame = now;
    // Advancing from the planned time, not from now, keeps small sleep errors from adding up. At
    // 50 fps the plan moves 20 ms a frame; a frame up to 20 ms late keeps the plan, a later one
    // restarts it.
    _nextFrame += period;
    if (_nextFrame > now)
        std::this_thread::sleep_until(_nextFrame);
    else if (now - _nextFrame > period)
        _nextFrame = now; // fell behind: no rush to catch up
}

} // namespace engine
