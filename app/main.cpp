// gearstack: the game. A window where there is a display; --headless runs on a virtual clock.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/PublisherSdk.h"
#include "engine/prefs/Prefs.h"
#include "flow/ServiceGameCore.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"

namespace {

struct Options {
    bool headless = false;
    std::optional<long> frames;
    std::optional<double> seconds;
    std::string prefs;
    std::optional<uint32_t> seed;
    std::string assets;
};

// Prints each game-flow state as it is entered.
struct StatePrinter {
    void On(const std::string& state) {
        const auto& time = engine::Time::Get();
        std::printf("[%8.2fs] %s\n", time.UnscaledTime(), state.c_str());
        std::fflush(stdout);
    }
};

int Run(const Options& options) {
    if (options.seed) {
        engine::Random::Seed(*options.seed);
        game::Helper::SeedRnd(*options.seed);
    }
    if (!options.assets.empty()) engine::AssetDatabase::Get().SetRoot(options.assets);
    const std::string prefsPath = options.prefs.empty() ? engine::Prefs::DefaultPath() : options.prefs;
    engine::PublisherSdk::Get().SetLogPath(
        (std::filesystem::path(prefsPath).parent_path() / "analytics.log").string());
    if (!engine::Prefs::Get().Open(prefsPath))
        engine::LogWarning("the preference store '" + prefsPath + "' could not be opened; progress will not be kept");

    std::unique_ptr<engine::IClock> clock;
    if (options.headless) clock = std::make_unique<engine::VirtualClock>(1.0 / 60.0);
    else clock = std::make_unique<engine::RealClock>();
    engine::World world(std::move(clock));

    game::LoopUtil::Install();
    engine::SceneManager::Get().LoadBuildList();
    engine::PublisherSdk::Get().Start();
    engine::SceneManager::Get().LoadScene(engine::SceneManager::Get().BuildList().at(0));

    StatePrinter printer;
    bool watching = false;
    const long maxFrames = options.frames ? *options.frames : -1;
    const double maxSeconds = options.seconds ? *options.seconds : (options.frames ? -1.0 : 60.0);
    for (long frame = 0;; ++frame) {
        if (maxFrames >= 0 && frame >= maxFrames) break;
        if (maxSeconds >= 0 && world.GetTime().UnscaledTime() >= maxSeconds) break;
        world.Step();
        if (!watching) {
            if (auto* core = dynamic_cast<game::ServiceGameCore*>(game::Locator::Resolve<game::IGameCore>())) {
                core->StateName.Subscribe(engine::Delegate<void(const std::string&)>::Bind<&StatePrinter::On>(&printer));
                watching = true;
            }
        }
    }
    if (auto* core = dynamic_cast<game::ServiceGameCore*>(game::Locator::Resolve<game::IGameCore>()))
        core->StateName.Unsubscribe(engine::Delegate<void(const std::string&)>::Bind<&StatePrinter::On>(&printer));
    engine::Prefs::Get().Close(); // commits what is still pending
    std::printf("ran %llu frames, %.2f s of game time\n", static_cast<unsigned long long>(world.GetTime().FrameCount()),
                world.GetTime().ScaledTime());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Gearstack: an idle-arcade garage game"};
    Options options;
    app.add_flag("--headless", options.headless, "run without a window, on a virtual clock (1/60 s per frame)");
    app.add_option("--frames", options.frames, "stop after N frames")->check(CLI::PositiveNumber);
    app.add_option("--seconds", options.seconds, "stop after S seconds of game time (headless default: 60)")
        ->check(CLI::PositiveNumber);
    app.add_option("--prefs", options.prefs, "preference store file (default: $GEARSTACK_PREFS, else "
                                             "$XDG_DATA_HOME/gearstack/prefs.db)");
    app.add_option("--seed", options.seed, "seed the random sources, for repeatable runs");
    app.add_option("--assets", options.assets, "asset folder (default: the one the game was built with)");
    CLI11_PARSE(app, argc, argv);
    try {
        return Run(options);
    } catch (const std::exception& e) {
        engine::LogError(e.what());
        return 1;
    }
}
