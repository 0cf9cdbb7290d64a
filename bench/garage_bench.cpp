// A full garage's frame budget: the first level with every node built at its highest level (a
// store this program prepares), filled up to a full garage where the level has no place for it,
// played headless on the virtual clock by the autoplay's input. Prints game-logic time per frame
// (min, median, max), heap allocations per frame and the shares of the UI and of physics.
//
//     garage_bench [--frames 600] [--warmup 90] [--extra 1]
//
// "--extra 0" plays the level as it is, without the stations, cars and workers added around it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "cars/ICarSpawner.h"
#include "cars/ModelCar.h"
#include "cars/ModelCarCustomer.h"
#include "cars/ModelParkingPointUsed.h"
#include "cars/ModelTowTruck.h"
#include "cars/ServiceCarSpawner.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/PublisherSdk.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/WorldText.h"
#include "engine/runner/Runner.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInputBridge.h"
#include "engine/ui/UiSystem.h"
#include "flow/SGameStates.h"
#include "flow/ServiceGameCore.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "progression/ModelLevelNode.h"
#include "progression/ModelLevelWin.h"
#include "rope/ModelNodedRope.h"
#include "rope/ModelWinch.h"
#include "rope/ModelWorkerWinch.h"
#include "rope/RopeHolderComponent.h"
#include "service_points/ModelWorker.h"
#include "tests/common/AllocCounter.h"

namespace {

// What the garage should hold (the budget is for this much).
constexpr int kCars = 30, kWorkers = 10, kStations = 20, kRopes = 6;

struct Args {
    int frames = 600;
    double warmup = 90.0;
    bool extra = true;
};

Args Parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--frames"))
            a.frames = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--warmup"))
            a.warmup = std::max(0.0, std::atof(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--extra"))
            a.extra = std::atoi(argv[i + 1]) != 0;
    }
    return a;
}

struct NodeRecord {
    std::string id;
    int top = 0;
    bool win = false;
};

// The level's nodes, read from its scene file: id, highest level, whether it wins the level.
std::vector<NodeRecord> LevelNodes(const std::string& scene) {
    std::ifstream in(engine::AssetDatabase::Get().FileOf(scene));
    const nlohmann::json doc = nlohmann::json::parse(in);
    std::vector<NodeRecord> out;
    auto visit = [&](auto&& self, const nlohmann::json& o) -> void {
        if (o.is_object()) {
            const nlohmann::json* node = nullptr;
            bool win = false;
            if (auto ov = o.find("overrides"); ov != o.end() && ov->contains(""))
                if (const auto& root = (*ov)[""];
                    root.contains("components") && root["components"].contains("ModelLevelNode"))
                    node = &root["components"]["ModelLevelNode"];
            if (auto comps = o.find("components"); comps != o.end())
                for (const auto& c : *comps)
                    if (c.is_object() && c.contains("ModelLevelWin")) win = true;
            if (node && node->contains("id"))
                out.push_back({(*node)["id"].get<std::string>(),
                               node->contains("upgrades") ? int((*node)["upgrades"].size()) : 0, win});
            for (const auto& [k, v] : o.items())
                if (k != "overrides") self(self, v);
        } else if (o.is_array()) {
            for (const auto& v : o)
                self(self, v);
        }
    };
    visit(visit, doc);
    return out;
}

// Wall time of the World's frame entries, by name, while measuring.
struct EntryTimes : engine::World::IEntryTimer {
    bool on = false;
    std::map<std::string, double> byName;
    // The timer's own allocations (a name seen for the first time), left out of the game's.
    uint64_t ownAllocs = 0;
    void EntryTimed(engine::Phase, const std::string& name, double seconds) override {
        if (!on) return;
        auto it = byName.find(name);
        if (it == byName.end()) {
            const uint64_t a0 = engine::testing::ThreadAllocations();
            it = byName.emplace(name, 0.0).first;
            ownAllocs += engine::testing::ThreadAllocations() - a0;
        }
        it->second += seconds;
    }
};

template <class T>
std::vector<T*> InScene(engine::World& world) {
    std::vector<T*> out, here;
    std::vector<engine::Scene*> scenes = world.LoadedScenes();
    scenes.push_back(&world.PersistentScene());
    for (engine::Scene* scene : scenes)
        for (engine::Object* root : scene->RootObjects()) {
            here.clear();
            root->GetComponentsInChildren(here, false);
            out.insert(out.end(), here.begin(), here.end());
        }
    return out;
}

bool Playing() {
    auto* core = dynamic_cast<game::ServiceGameCore*>(game::Locator::Resolve<game::IGameCore>());
    return core && core->State() && std::string(core->State()->Name()) == "SGameLevelPlay";
}

struct Census {
    int cars = 0, workers = 0, stations = 0, ropes = 0, customers = 0, trucks = 0, agents = 0, bodies = 0,
        labels = 0, bars = 0;
};

Census Count(engine::World& world) {
    Census c;
    c.cars = int(game::ModelCar::Filter().Items().size());
    c.workers = int(game::ModelWorker::Filter().Items().size());
    for (game::ModelLevelNode* n : InScene<game::ModelLevelNode>(world))
        c.stations += n->NodeLevel().Value() > 0 && !n->GetComponent<game::ModelLevelWin>();
    c.ropes = int(InScene<game::ModelNodedRope>(world).size());
    c.customers = int(InScene<game::ModelCarCustomer>(world).size());
    c.trucks = int(game::ModelTowTruck::Filter().Items().size());
    c.agents = int(InScene<engine::NavAgent>(world).size());
    c.bodies = int(InScene<engine::Rigidbody>(world).size());
    c.labels = int(InScene<engine::WorldText>(world).size() + InScene<engine::Text>(world).size());
    c.bars = int(InScene<engine::Slider>(world).size());
    return c;
}

// Copies of the level's built stations, in rows behind the garage's back wall, until the garage
// has `want` of them: winches first, until there are `ropes` ropes, then the others in turn.
int AddStations(engine::World& world, int have, int want, int ropesHave, int ropesWant) {
    std::vector<game::ModelLevelNode*> winches, others;
    for (game::ModelLevelNode* n : InScene<game::ModelLevelNode>(world)) {
        if (n->NodeLevel().Value() <= 0 || n->GetComponent<game::ModelLevelWin>()) continue;
        (n->GetObject().GetComponentInChildren<game::ModelWinch>(true) ? winches : others).push_back(n);
    }
    int added = 0;
    auto copy = [&](game::ModelLevelNode& original) {
        const glm::vec3 at(-24.0f + 8.0f * float(added % 7), 0.0f, 24.0f + 8.0f * float(added / 7));
        engine::Transform* parent = original.GetTransform().Parent();
        world.Instantiate(original.GetObject(), at, original.GetTransform().Rotation(),
                          parent ? &parent->GetObject() : nullptr);
        ++added;
    };
    auto* levelWinch = game::Locator::Resolve<game::ModelWinch>();
    for (int r = ropesHave; r < ropesWant && !winches.empty() && have + added < want; ++r)
        copy(*winches.front());
    // A copied winch takes over as the level's winch; the player and its hands keep the real one.
    if (levelWinch) game::Locator::Single<game::ModelWinch>().Attach(levelWinch);
    for (size_t i = 0; have + added < want && !others.empty(); ++i)
        copy(*others[i % others.size()]);
    return added;
}

// Cars from the level's own car list, parked in rows beside the added stations.
int AddCars(engine::World& world, int count) {
    auto* spawner = game::Locator::Resolve<game::ICarSpawner>();
    if (!spawner) return 0;
    int added = 0;
    for (int i = 0; i < count; ++i) {
        game::ModelCar* car = spawner->SpawnRandom();
        if (!car) break;
        car->Init();
        car->GetTransform().SetPosition(
            glm::vec3(-24.0f + 4.0f * float(i % 10), 0.0f, -24.0f - 6.0f * float(i / 10)));
        ++added;
    }
    (void)world;
    return added;
}

// A few idle cars of every kind the tow trucks may bring, made now: a pool makes a car when more
// of its kind are out than ever before, which a long game has long done.
void WarmCarPools(engine::World& world, int perKind) {
    auto* spawner = dynamic_cast<game::ServiceCarSpawner*>(game::Locator::Resolve<game::ICarSpawner>());
    if (!spawner) return;
    std::vector<game::ModelCar*> cars;
    for (game::CarId id : spawner->carVariants)
        for (int i = 0; i < perKind; ++i)
            if (game::ModelCar* car = spawner->Spawn(id)) cars.push_back(car);
    world.Step(); // their start steps
    for (game::ModelCar* car : cars)
        car->Remove();
}

// Winch hands from the worker template: one for the level's winch, which brings its cars in,
// the others standing by the copied winches.
int AddWorkers(engine::World& world, int count) {
    if (!engine::AssetDatabase::Get().Exists("templates/workers/WorkerWinch")) return 0;
    auto* levelWinch = game::Locator::Resolve<game::ModelWinch>();
    std::vector<game::ModelWinch*> copies;
    for (game::ModelWinch* w : InScene<game::ModelWinch>(world))
        if (w != levelWinch) copies.push_back(w);
    const std::vector<game::ModelParkingPointUsed*> spots = InScene<game::ModelParkingPointUsed>(world);
    engine::Object& original = engine::AssetDatabase::Get().LoadTemplate("templates/workers/WorkerWinch");
    for (int i = 0; i < count; ++i) {
        game::ModelWinch* winch =
            i == 0 || copies.empty() ? levelWinch : copies[size_t(i - 1) % copies.size()];
        const glm::vec3 at = winch ? winch->GetTransform().Position() + glm::vec3(1.5f, 0.0f, -1.5f)
                                   : glm::vec3(-8.0f + 1.5f * float(i), 0.0f, -4.0f);
        engine::Object& hand = world.Instantiate(original, at, glm::quat(1, 0, 0, 0));
        auto* worker = hand.GetComponent<game::ModelWorkerWinch>();
        if (!worker || !winch) continue;
        worker->Winch = engine::Ref<game::ModelWinch>(winch);
        // The level's hand fetches the cars the trucks leave on the first yard spot.
        if (winch == levelWinch && !spots.empty())
            worker->UsedCarParkingSystem = engine::Ref<game::ModelParkingPointUsed>(spots.front());
    }
    return count;
}

// One line of the census: how many the level has of it, how many this program added, and what
// is still missing of the full garage.
void Report(const char* what, int total, int added, int want) {
    std::printf("  %-9s %3d  (%d from the level, %d added)", what, total, total - added, added);
    if (want > total) std::printf("  %d of %d: %d missing", total, want, want - total);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    const Args args = Parse(argc, argv);
    const std::filesystem::path prefs =
        std::filesystem::temp_directory_path() / ("garage_bench_" + std::to_string(::getpid()) + ".db");

    engine::SceneManager::Get().LoadBuildList();
    const std::string level = engine::SceneManager::Get().BuildList().at(3);
    // The store: the first level, every node but the winning one at its highest level.
    if (!engine::Prefs::Get().Open(prefs.string())) {
        std::fprintf(stderr, "cannot open %s\n", prefs.c_str());
        return 1;
    }
    engine::Prefs::Get().DeleteAll();
    engine::Prefs::Get().SetInt("Level", 0);
    int nodes = 0;
    std::string winNode;
    for (const NodeRecord& n : LevelNodes(level)) {
        if (n.win) {
            winNode = n.id;
            continue;
        }
        engine::Prefs::Get().SetInt(game::ModelLevelNode::PrefKey(n.id), n.top);
        ++nodes;
    }
    std::printf("store: %s, %d nodes at their highest level, %s left unbuilt (building it ends the level)\n",
                level.c_str(), nodes, winNode.c_str());

    engine::RunnerOptions runnerOptions;
    runnerOptions.headless = true;
    engine::Runner runner(runnerOptions);
    int rc = 0;
    {
        engine::World world(runner.MakeClock());
        world.System<engine::UiSystem>();
        world.System<engine::NavSystem>().SetWaitForBuilds(true);
        engine::UiInputBridge uiInput;
        runner.Attach(world);
        game::LoopUtil::Install();
        engine::PublisherSdk::Get().Start();
        engine::SceneManager::Get().LoadScene(engine::SceneManager::Get().BuildList().at(0));

        game::Autoplay autoplay(1, stderr);
        auto frame = [&] {
            runner.Frame(world);
            autoplay.AfterFrame();
        };
        for (int i = 0; i < 60 * 60 && !Playing(); ++i)
            frame();
        if (!Playing()) {
            std::fprintf(stderr, "the level did not start\n");
            return 1;
        }
        Census census = Count(world);
        const int levelRopes = census.ropes;
        int addedStations = 0, addedWorkers = 0, addedCars = 0;
        std::printf("playing from frame %llu (%.1f s)\n",
                    static_cast<unsigned long long>(world.GetTime().FrameCount()),
                    world.GetTime().UnscaledTime());
        if (args.extra) {
            addedStations = AddStations(world, census.stations, kStations, census.ropes, kRopes);
            addedWorkers = AddWorkers(world, std::max(0, kWorkers - census.workers));
        }
        const double warmEnd = world.GetTime().UnscaledTime() + args.warmup;
        while (world.GetTime().UnscaledTime() < warmEnd && Playing())
            frame();
        if (args.extra) {
            census = Count(world);
            addedCars = AddCars(world, std::max(0, kCars - census.cars));
            WarmCarPools(world, 8);
            // Let the added cars settle and pools reach their size.
            for (int i = 0; i < 120; ++i)
                frame();
        }
        census = Count(world);
        std::printf("measuring from frame %llu (%.1f s of game time)\n",
                    static_cast<unsigned long long>(world.GetTime().FrameCount()),
                    world.GetTime().UnscaledTime());

        EntryTimes times;
        world.SetEntryTimer(&times);
        std::vector<double> perFrame;
        perFrame.reserve(size_t(args.frames));
        times.on = true;
        uint64_t allocFrames = 0, growthFrames = 0, growthAllocs = 0;
        bool grewBefore = false;
        const bool tracing = std::getenv("GS_ALLOC_TRACE") != nullptr;
        uint64_t allocs = 0;
        for (int i = 0; i < args.frames && Playing(); ++i) {
            const uint64_t a0 = engine::testing::ThreadAllocations() - times.ownAllocs;
            const size_t objects0 = world.ObjectCount();
            const auto t0 = std::chrono::steady_clock::now();
            {
                // A scope, so GS_ALLOC_TRACE=1 prints where a measured frame allocates.
                if (tracing) std::fprintf(stderr, "garage_bench: frame %d\n", i);
                engine::testing::ScopedAllocCount traced;
                runner.Frame(world);
            }
            const auto t1 = std::chrono::steady_clock::now();
            const uint64_t frameAllocs = engine::testing::ThreadAllocations() - times.ownAllocs - a0;
            allocFrames += frameAllocs != 0;
            allocs += frameAllocs;
            // A pool meeting more cars of a kind at once than ever before makes an instance, whose
            // components start on the next frame.
            const bool grew = world.ObjectCount() > objects0;
            if (frameAllocs && (grew || grewBefore)) {
                ++growthFrames;
                growthAllocs += frameAllocs;
            }
            grewBefore = grew;
            perFrame.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            times.on = false;
            autoplay.AfterFrame();
            times.on = true;
        }
        times.on = false;
        world.SetEntryTimer(nullptr);
        if (perFrame.size() < size_t(args.frames)) {
            std::fprintf(stderr, "the level ended after %zu frames\n", perFrame.size());
            rc = 2;
        }

        std::printf("garage (extra %s):\n", args.extra ? "on" : "off");
        Report("stations", census.stations, addedStations, kStations);
        Report("cars", census.cars, addedCars, kCars);
        Report("workers", census.workers, addedWorkers, kWorkers);
        Report("ropes", census.ropes, census.ropes - levelRopes, kRopes);
        std::printf("  %-9s %3d\n  %-9s %3d\n  %-9s %3d\n  %-9s %3d\n  %-9s %3d\n", "customers",
                    census.customers, "trucks", census.trucks, "agents", census.agents, "bodies",
                    census.bodies, "labels", census.labels + census.bars);

        std::vector<double> sorted = perFrame;
        std::sort(sorted.begin(), sorted.end());
        double total = 0.0;
        for (double t : perFrame)
            total += t;
        const size_t n = sorted.size();
        if (n) {
            std::printf(
                "%zu frames: game logic per frame min %.1f us, median %.1f us, max %.1f us, mean %.1f us\n",
                n, sorted.front(), sorted[n / 2], sorted.back(), total / double(n));
            std::printf("heap allocations: %llu in %zu frames (%.2f per frame, %llu frames allocated)\n",
                        static_cast<unsigned long long>(allocs), n, double(allocs) / double(n),
                        static_cast<unsigned long long>(allocFrames));
            std::printf(
                "  of them making or starting new objects (a pool growing): %llu frames, %llu allocations\n",
                static_cast<unsigned long long>(growthFrames), static_cast<unsigned long long>(growthAllocs));
        }
        double ui = 0.0, physics = 0.0, timed = 0.0;
        std::vector<std::pair<double, std::string>> ranked;
        for (const auto& [name, seconds] : times.byName) {
            const double us = seconds * 1e6;
            timed += us;
            ranked.push_back({us, name});
            if (name.rfind("UI", 0) == 0 || name == "Gui") ui += us;
            if (name.find("Physics") != std::string::npos) physics += us;
        }
        std::sort(ranked.rbegin(), ranked.rend());
        if (total > 0.0) {
            std::printf("UI share %.1f %% (%.1f us per frame), physics share %.1f %% (%.1f us per frame)\n",
                        100.0 * ui / total, ui / double(n), 100.0 * physics / total, physics / double(n));
            std::printf("frame entries, us per frame:\n");
            for (size_t i = 0; i < ranked.size() && i < 14; ++i)
                std::printf("  %8.1f  %s\n", ranked[i].first / double(n), ranked[i].second.c_str());
        }
    }
    engine::Prefs::Get().Close();
    std::filesystem::remove(prefs);
    return rc;
}
