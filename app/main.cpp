// gearstack: the game. A window where there is a display; --headless runs on a virtual clock.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "app/Autoplay.h"
#include "app/InputRecord.h"
#include "app/MoneyAudit.h"
#include "app/OfferBonusDemo.h"
#include "engine/audio/Audio.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Subscription.h"
#include "engine/core/World.h"
#include "engine/nav/NavSystem.h"
#include "engine/platform/PublisherSdk.h"
#include "engine/prefs/Prefs.h"
#include "engine/runner/Runner.h"
#include "engine/ui/UiInputBridge.h"
#include "engine/ui/UiSystem.h"
#include "flow/ServiceGameCore.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"

namespace {

// The command line as parsed. An empty string or optional means the option was not given, which
// Run needs to tell apart from a value: its default limits depend on which options are absent.
struct Options {
    bool headless = false;
    bool gles = false;
    bool autoplay = false;
    int levels = 1;
    bool auditMoney = false;
    bool offerBonus = false;
    std::string record;
    std::string replay;
    std::string screenshot;
    std::optional<uint64_t> atFrame;
    std::optional<long> frames;
    std::optional<double> seconds;
    std::string prefs;
    std::optional<uint32_t> seed;
    std::string assets;
    std::string window;   // "WxH", window units
    std::string resizeTo; // "WxH", once frame resizeAt has run
    std::optional<uint64_t> resizeAt;
};

// "540x960" -> {540, 960}; nothing for anything else.
std::optional<std::pair<int, int>> ParseSize(const std::string& text) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    // Exactly three conversions must succeed, and the fourth catches trailing text: "540x960"
    // gives 3, "540x" gives 2 and "540x960p" gives 4, so only the first passes. Even a trailing
    // space is refused.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') || w <= 0 ||
        h <= 0)
        return std::nullopt;
    return std::pair{w, h};
}

// Prints each game-flow state as it is entered.
struct StatePrinter {
    void On(const std::string& state) {
        const auto& time = engine::Time::Get();
        std::printf("[%8.2fs] %s\n", time.UnscaledTime(), state.c_str());
        // Flushed per line, so a reader at the other end of a pipe sees each state at once and a
        // killed run keeps what was printed.
        std::fflush(stdout);
    }
};

// Sets the game up, runs the frame loop until a limit, a quit or one of the helpers ends it, and
// turns the outcome into the exit code: 0 for a normal end, 2 when autoplay did not finish, 3 when
// the level failed to load. Exceptions pass through to main, which returns 1.
int Run(Options options) {
    // Replays run on the virtual clock: a real one would give the events at other moments.
    if ((!options.record.empty() || !options.replay.empty()) && !options.headless)
        throw std::runtime_error("--record and --replay need --headless");
    if (!options.replay.empty() && options.autoplay)
        throw std::runtime_error("--replay plays instead of --autoplay");
    std::unique_ptr<game::InputReplay> replay;
    if (!options.replay.empty()) {
        replay = std::make_unique<game::InputReplay>(options.replay);
        // The recorded seed is used unless --seed was given, which then wins.
        if (!options.seed) options.seed = replay->Seed();
    }
    // There are two random sources and a repeatable run needs both seeded. It happens before the
    // world and the first scene exist, so what they draw while loading is covered too.
    if (options.seed) {
        engine::Random::Seed(*options.seed);
        game::Helper::SeedRnd(*options.seed);
    }
    if (!options.assets.empty()) engine::AssetDatabase::Get().SetRoot(options.assets);
    const std::string prefsPath = options.prefs.empty() ? engine::Prefs::DefaultPath() : options.prefs;
    // The log goes into the folder of the preference store, so a run with its own --prefs folder
    // also keeps its own log. The path is set before Start is called on the SDK further down.
    engine::PublisherSdk::Get().SetLogPath(
        (std::filesystem::path(prefsPath).parent_path() / "analytics.log").string());
    if (!engine::Prefs::Get().Open(prefsPath))
        engine::LogWarning("the preference store '" + prefsPath + "' could not be opened; progress will not be kept");

    // Without a display the game still runs, headless.
    engine::RunnerOptions runnerOptions;
    runnerOptions.headless = options.headless;
    // Sound comes with a window; headless runs open no audio device.
    runnerOptions.audio = true;
    if (options.gles) runnerOptions.window.profile = engine::GlProfile::Es;
    // A screenshot is of a moment of game time, the same on every run.
    runnerOptions.virtualClock = !options.screenshot.empty();
    // Without --window the size is empty, ParseSize yields nothing and the runner's default size
    // stays.
    if (const auto size = ParseSize(options.window)) {
        runnerOptions.window.width = size->first;
        runnerOptions.window.height = size->second;
    }
    std::unique_ptr<engine::Runner> runner;
    // A failed window falls back to headless. When headless was asked for there is nothing left to
    // fall back to, so the error goes on to main, as does a failure of the second attempt.
    try {
        runner = std::make_unique<engine::Runner>(runnerOptions);
    } catch (const std::exception& e) {
        if (options.headless) throw;
        engine::LogWarning(std::string("no window (") + e.what() + "); running headless");
        runnerOptions.headless = true;
        runner = std::make_unique<engine::Runner>(runnerOptions);
    }
    // Asked of the runner, because after the fallback options.headless is still false. The rest of
    // Run goes by this value.
    const bool headless = runner->Headless();
    // Declared after the runner, so it is destroyed before it.
    engine::World world(runner->MakeClock());
    world.System<engine::UiSystem>();
    // On the virtual clock every run repeats frame for frame, also its navigation builds.
    if (headless || runnerOptions.virtualClock) world.System<engine::NavSystem>().SetWaitForBuilds(true);
    engine::UiInputBridge uiInput;
    runner->Attach(world);
    if (!options.screenshot.empty()) runner->ScreenshotAtFrame(options.screenshot, options.atFrame.value_or(1));

    game::LoopUtil::Install();
    engine::SceneManager::Get().LoadBuildList();
    engine::PublisherSdk::Get().Start();
    // The first scene of the build list starts the game. With an empty list, at(0) throws and the
    // run ends with exit code 1.
    engine::SceneManager::Get().LoadScene(engine::SceneManager::Get().BuildList().at(0));

    StatePrinter printer;
    // A limit of zero or less counts as none in the loop below. When both are set, the one reached
    // first ends the run.
    engine::RunLimits limits;
    if (options.frames) limits.frames = *options.frames;
    // The 60 second default is for headless runs with no limit of their own. A replay is left out
    // because it ends at its recorded last frame.
    if (options.seconds) limits.seconds = *options.seconds;
    else if (headless && !options.frames && !replay)
        limits.seconds = 60.0;
    // One frame more than the captured one: --at-frame 10 sets the limit to 11, so the loop does
    // not stop before frame 10 has been drawn. An explicit --frames is kept as given.
    if (!options.screenshot.empty() && !options.frames) limits.frames = int64_t(options.atFrame.value_or(1)) + 1;
    engine::Subscription watching;
    std::string loadFailure;
    std::unique_ptr<game::Autoplay> autoplay;
    // Comes after the defaults so that it replaces the headless 60 seconds: --levels 3 gives 10800
    // seconds.
    if (options.autoplay) {
        autoplay = std::make_unique<game::Autoplay>(options.levels);
        // Until it wins; a generous bound (an hour a level) in case it cannot.
        if (!options.seconds && !options.frames) limits.seconds = 3600.0 * options.levels;
    }
    std::unique_ptr<game::InputRecorder> recorder;
    // options.seed may have been filled in from a replay by now, so recording while replaying
    // passes on the same seed.
    if (!options.record.empty())
        recorder = std::make_unique<game::InputRecorder>(options.record, options.seed);
    std::unique_ptr<game::OfferBonusDemo> offer;
    if (options.offerBonus) offer = std::make_unique<game::OfferBonusDemo>(50);
    std::unique_ptr<game::MoneyAudit> audit;
    if (options.auditMoney) audit = std::make_unique<game::MoneyAudit>();
    // The limits are tested before a frame and the helpers run after it, so a limit already
    // reached costs no further frame, and the helpers see the state the frame has left.
    while (!runner->QuitRequested()) {
        // Repeated each frame because the balance service may be attached, or replaced, while the
        // game runs. Until there is one, the call does nothing.
        if (audit) audit->Install();
        if (limits.frames > 0 && int64_t(world.GetTime().FrameCount()) >= limits.frames) break;
        if (limits.seconds > 0 && world.GetTime().UnscaledTime() >= limits.seconds) break;
        if (!runner->Frame(world)) break;
        // The test is for equality, so the resize happens once, after the chosen frame. A headless
        // run has no window and skips it.
        if (!options.resizeTo.empty() && world.GetTime().FrameCount() == options.resizeAt.value_or(1) &&
            runner->GetWindow())
            if (const auto size = ParseSize(options.resizeTo))
                runner->GetWindow()->Resize(size->first, size->second);
        if (offer) offer->AfterFrame();
        if (autoplay) {
            autoplay->AfterFrame();
            // Finished and stuck both end the loop; the exit code below tells them apart by asking
            // Finished again.
            if (autoplay->Finished() || autoplay->Stuck()) break;
        }
        if (replay) {
            replay->AfterFrame(world.GetTime().FrameCount());
            if (world.GetTime().FrameCount() >= replay->EndFrame()) break;
        }
        // Resolved anew each frame, since the core may not be attached during the first ones. The
        // message is copied because it is needed after the loop.
        if (auto* core = dynamic_cast<game::ServiceGameCore*>(game::Locator::Resolve<game::IGameCore>());
            core && !core->LoadFailure.Value().empty()) {
            loadFailure = core->LoadFailure.Value();
            // Headless there is nobody to read the splash; a window shows it until closed.
            if (headless) break;
        }
        // Tried each frame until a core exists to subscribe to, then skipped while the
        // subscription is connected. States entered before that moment are not reported by this
        // subscription.
        if (!watching.Connected() && headless) {
            if (auto* core = dynamic_cast<game::ServiceGameCore*>(game::Locator::Resolve<game::IGameCore>()))
                core->StateName.Subscribe(
                    engine::Delegate<void(const std::string&)>::Bind<&StatePrinter::On>(&printer), watching);
        }
    }
    // The delegate holds a bare pointer to printer, so the subscription is dropped while printer
    // is still alive.
    watching.Reset();
    // The final frame count closes the recording; a replay of it stops there.
    if (recorder) recorder->End(world.GetTime().FrameCount());
    engine::Prefs::Get().Close(); // commits what is still pending
    if (headless) std::printf("sound: %s\n", engine::Audio::DeviceOpenCount() > 0 ? "audio device" : "no audio device");
    std::printf("ran %llu frames, %.2f s of game time\n",
                static_cast<unsigned long long>(world.GetTime().FrameCount()), world.GetTime().ScaledTime());
    std::fflush(stdout);
    // Tested before autoplay, because a level that failed to load also leaves autoplay unfinished,
    // and 3 names the cause.
    if (!loadFailure.empty()) {
        std::fprintf(stderr, "the level could not be loaded: %s\n", loadFailure.c_str());
        return 3;
    }
    // A limit reached, a closed window and a stuck autoplay all end up here, whatever number of
    // levels was won before.
    if (autoplay && !autoplay->Finished()) {
        std::printf("autoplay did not win the level (%d of %d won)\n", autoplay->LevelsWon(), options.levels);
        return 2;
    }
    return 0;
}

} // namespace

// Declares the options, lets CLI11 check them and hands the result to Run. Rules that involve
// several options at once, such as --record needing --headless, are checked in Run.
int main(int argc, char** argv) {
    CLI::App app{"Gearstack: an idle-arcade garage game"};
    Options options;
    app.add_flag("--headless", options.headless, "run without a window, on a virtual clock (1/60 s per frame)");
    app.add_option("--frames", options.frames, "stop after N frames")->check(CLI::PositiveNumber);
    app.add_option("--seconds", options.seconds, "stop after S seconds of game time (headless default: 60)")
        ->check(CLI::PositiveNumber);
    app.add_option("--prefs", options.prefs,
                   "preference store file (default: $GEARSTACK_PREFS, else $XDG_DATA_HOME/gearstack/prefs.db, "
                   "else prefs.db in SDL's preference folder, ~/.local/share/gearstack/ on Linux)");
    app.add_option("--seed", options.seed, "seed the random sources, for repeatable runs");
    app.add_flag("--autoplay", options.autoplay, "play by itself through the input events a person makes, until the "
                                                  "first level is won and the next one starts");
    app.add_option("--levels", options.levels,
                   "with --autoplay: how many levels to win in this one run (default 1)")
        ->check(CLI::Range(1, 1000000));
    app.add_flag("--audit-money", options.auditMoney,
                 "count the money that enters and leaves the balance in the store beside it (kill campaign)");
    app.add_flag("--offer-bonus", options.offerBonus,
                 "developer: show the bonus offer dialog once the level is being played (accepting gives 50 money)");
    app.add_option("--record", options.record, "with --headless: write the input events, by frame, to FILE");
    app.add_option(
        "--replay", options.replay,
        "with --headless: play the input events of a --record FILE back, on the virtual clock, and "
        "stop where the recorded run stopped");
    app.add_option("--screenshot", options.screenshot, "write a PNG of frame --at-frame (default 1) and exit");
    app.add_option("--at-frame", options.atFrame, "the frame --screenshot captures")->check(CLI::PositiveNumber);
    // A CLI11 check returns an empty string to accept a value and the error text to refuse it.
    // Both size options share this one, so sizes are known to parse before Run sees them.
    auto isSize = [](const std::string& s) {
        return ParseSize(s) ? std::string() : "expected WxH, e.g. 540x960";
    };
    app.add_option("--window", options.window, "window size WxH in window units (default 540x960)")
        ->check(isSize);
    app.add_option("--resize", options.resizeTo, "resize the window to WxH once frame --resize-at has run")
        ->check(isSize);
    app.add_option("--resize-at", options.resizeAt, "the frame after which --resize applies (default 1)")
        ->check(CLI::PositiveNumber);
    app.add_flag("--gles", options.gles,
                 "draw with OpenGL ES 3.0, as on a phone, instead of OpenGL 3.3 core");
    app.add_option("--assets", options.assets, "asset folder (default: the one the game was built with)");
    // This macro returns from main by itself for --help or a bad option, so Run starts only after
    // a successful parse.
    CLI11_PARSE(app, argc, argv);
    try {
        return Run(options);
    } catch (const std::exception& e) {
        engine::LogError(e.what());
        return 1;
    }
}
