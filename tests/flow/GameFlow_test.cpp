/*
 * Drives the game from boot through loading, play, winning and a failed load, and tests the level
 * loader, splash screen and navigation service on their own. Flow tests step a virtual clock until
 * the core reports a named state, then read the active scene, splash, preferences and mesh.
 * Preferences, assets, scenes and the service locator are reached through static access, so
 * GameFlowTest clears stored values before it loads the start scene. Fakes record the calls they
 * get, and mesh builds can be held back to stretch the moment between a loaded scene and a
 * finished mesh.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneManager.h"
#include "engine/nav/NavBuilder.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSystem.h"
#include "engine/platform/PublisherSdk.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/Prefs.h"
#include "flow/ModelUISplashscreen.h"
#include "flow/SGameStates.h"
#include "flow/ServiceGameCore.h"
#include "flow/ServiceLevelLoader.h"
#include "foundation/Locator.h"
#include "loot/LootableDefinition.h"
#include "player/ITouchInput.h"
#include "progression/INavMeshSurface.h"
#include "stacking/IPlayer.h"
#include "tests/common/FakeServices.h"
#include "tests/common/TestWorld.h"

namespace {

using namespace game;

TEST(GameResolution, KeepsTheAspectRatioAt720Wide) {
    struct Case {
        // Device size, then expected game size. The height follows the width's factor: 2340 * 720
        // / 1080 = 1560. Narrow screens are scaled up (960 * 720 / 540 = 1280), and an odd height
        // such as 1281 is kept when the width is already 720.
        int w, h, ew, eh;
    } cases[] = {{1080, 2340, 720, 1560}, {1440, 2560, 720, 1280}, {540, 960, 720, 1280}, {720, 1281, 720, 1281}};
    for (const auto& c : cases) {
        const Resolution r = GameResolution(c.w, c.h);
        EXPECT_EQ(r.width, c.ew);
        EXPECT_EQ(r.height, c.eh) << c.w << "x" << c.h;
    }
}

// A joystick source with room for one listener. It throws on a second registration or on a release
// by someone else, so a flow that does not pair the two calls fails here, and it logs both calls
// for the tests to compare.
struct FakeTouch : engine::Component, ITouchInput {
    std::vector<std::string> calls;
    JoystickListener listener;
    void Register(JoystickListener l) override {
        if (listener) throw std::logic_error("A listener already exists");
        listener = l;
        calls.push_back("register");
    }
    void Release(JoystickListener l) override {
        if (!listener || !(l == listener)) throw std::logic_error("Another joystick listener is registered");
        // Emptying the slot lets the next level register again on this same object, which outlives
        // the scenes.
        listener = {};
        calls.push_back("release");
    }
    // Leaves no entry in the log, so the expected call lists cover only releases that name a
    // listener.
    void Release() override {}
};

using game::testing::FakePlayer;

// Boots the real start scene and global services from the asset folder.
class GameFlowTest : public engine::testing::TestWorld {
protected:
    std::vector<std::string> states;
    // Stored preferences go first, so a level saved by an earlier test cannot decide where this
    // one boots. A test that wants a stored level sets it after this constructor and before its
    // first step.
    GameFlowTest() {
        engine::Prefs::Get().DeleteAll();
        engine::AssetDatabase::Get().ForgetTemplates();
        engine::SceneManager::Get().LoadBuildList();
        engine::PublisherSdk::Get().Start();
        engine::SceneManager::Get().LoadScene("Scenes/Start");
    }
    // Dereferences the resolved service unchecked, so call it once the core is registered, as it
    // is after the first step.
    ServiceGameCore& Core() { return *static_cast<ServiceGameCore*>(Locator::Resolve<IGameCore>()); }
    void WatchStates() {
        struct Watch {
            std::vector<std::string>* out;
            void On(const std::string& s) { out->push_back(s); }
        };
        // The delegate keeps this object's address after the function returns, hence static. Each
        // call points it at the current fixture's list, because the static outlives any one test.
        static Watch watch;
        watch.out = &states;
        // Subscribing also delivers the current state at once, which is why the boot test sees
        // SGameInit although it subscribes after entering it.
        Core().StateName.Subscribe(engine::Delegate<void(const std::string&)>::Bind<&Watch::On>(&watch));
    }
    // Gives an empty string while the core has no state, so comparisons with a state name simply
    // fail.
    std::string StateNow() { return Core().State() ? Core().State()->Name() : ""; }
    // The limit is in virtual seconds, so a long wait costs steps, not real time. If the state
    // already holds it returns true without stepping; to wait for the next visit to a state, the
    // flow must have left it first.
    bool StepUntil(const char* state, double maxSeconds = 10) {
        const double end = clock().Now() + maxSeconds;
        while (StateNow() != state && clock().Now() < end) world().Step();
        return StateNow() == state;
    }
};

TEST_F(GameFlowTest, AnEmptyStoreBootsIntoPlayOfLevelZero) {
    world().Step(); // the SDK reports initialised at the end of the first frame
    ASSERT_TRUE(Locator::Resolve<IGameCore>());
    WatchStates();
    EXPECT_EQ(StateNow(), "SGameInit");
    EXPECT_EQ(engine::Screen::Width(), 720);
    ASSERT_TRUE(StepUntil("SGameLevelPlay"));
    EXPECT_EQ(states, (std::vector<std::string>{"SGameInit", "SGameLevelLoad", "SGameLevelStart", "SGameLevelPlay"}));
    // Levels count from zero while the scenes count from one, so level 0 plays the scene Level1.
    EXPECT_EQ(Core().Level.Value(), 0);
    EXPECT_EQ(world().ActiveScene().Path(), "Scenes/-BUILD-/Level1");
    auto* splash = static_cast<ModelUISplashscreen*>(Locator::Resolve<ISplashscreen>());
    EXPECT_FALSE(splash->Visible.Value());
}

TEST_F(GameFlowTest, FinishLevelOnlyCountsDuringPlayAndLoadsTheNextLevelBehindTheSplash) {
    world().Step();
    FakeTouch& touch = Make("touch").AddComponent<FakeTouch>();
    engine::Object& playerObject = Make("player");
    playerObject.SetActive(false); // takes the player's slot when activated
    FakePlayer& player = playerObject.AddComponent<FakePlayer>();
    // Both fakes are created in the start scene and would be destroyed with it when the level's
    // scene replaces it.
    world().DontDestroyOnLoad(touch.GetObject());
    world().DontDestroyOnLoad(playerObject);
    ASSERT_TRUE(StepUntil("SGameLevelLoad"));
    Core().FinishLevel(); // ignored while loading
    EXPECT_EQ(StateNow(), "SGameLevelLoad");
    // The level brings its own player and the HUD its own joystick; the fakes take their slots
    // once the level is in, before the loader's wait ends.
    for (int i = 0; i < 600 && world().ActiveScene().Path() != "Scenes/-BUILD-/Level1"; ++i) world().Step();
    // Confirms that the scene is in while the loader is still waiting. The fakes have to be
    // swapped in during this gap, before play starts and calls them.
    ASSERT_EQ(StateNow(), "SGameLevelLoad");
    Locator::Single<ITouchInput>().Attach(&touch);
    playerObject.SetActive(true);
    ASSERT_TRUE(StepUntil("SGameLevelPlay"));
    EXPECT_EQ(player.calls, (std::vector<std::string>{"start", "focus"}));
    EXPECT_EQ(touch.calls, (std::vector<std::string>{"register"}));

    // A value other than zero, so the check after the win can tell that it was really reset.
    engine::Prefs::Get().SetInt("StartAmount", 25);
    WatchStates();
    // Drops the state delivered on subscribing, leaving just the transitions caused by the win.
    states.clear();
    Core().FinishLevel();
    // No step lies between the call and this check: the win state is entered and left within
    // FinishLevel itself.
    EXPECT_EQ(states, (std::vector<std::string>{"SGameLevelWin", "SGameLevelLoad"}));
    EXPECT_EQ(touch.calls, (std::vector<std::string>{"register", "release"}));
    ASSERT_EQ(player.states.size(), 1u);
    // The player gets one release with a zero vector, so no joystick input is carried over from
    // the finished level.
    EXPECT_EQ(player.states[0].action, JoystickEvent::Release);
    EXPECT_EQ(player.states[0].value, glm::vec2(0));
    EXPECT_EQ(engine::Prefs::Get().GetInt("Level"), 1);
    // The default of -1 separates a stored 0 from a key that was never written.
    EXPECT_EQ(engine::Prefs::Get().GetInt("StartAmount", -1), 0);
    EXPECT_EQ(player.calls.back(), "clear");
    auto* splash = static_cast<ModelUISplashscreen*>(Locator::Resolve<ISplashscreen>());
    world().Step();
    EXPECT_TRUE(splash->Visible.Value());
    ASSERT_TRUE(StepUntil("SGameLevelPlay"));
    EXPECT_EQ(world().ActiveScene().Path(), "Scenes/-BUILD-/Level2");
    Core().FinishLevel();
    EXPECT_EQ(StateNow(), "SGameLevelLoad");
    Core().FinishLevel(); // a second call while leaving the win state is ignored
    ASSERT_TRUE(StepUntil("SGameLevelPlay"));
    // Two calls moved the level by one, from 1 to 2. With two level scenes the list wraps around,
    // so level 2 plays Level1 again.
    EXPECT_EQ(Core().Level.Value(), 2);
    EXPECT_EQ(world().ActiveScene().Path(), "Scenes/-BUILD-/Level1");
}

// The level's first navigation mesh is built away from the main thread, and however long that
// takes, the splash covers the level until the mesh is in.
TEST_F(GameFlowTest, TheSplashStaysUpUntilTheLevelsNavigationMeshIsIn) {
    // The counter belongs to the thread and may already hold tiles from earlier tests in this
    // process, so the end value is compared with this one and not with zero.
    const uint64_t mainThreadTiles = engine::NavTilesBuiltOnThisThread();
    auto& nav = world().System<engine::NavSystem>();
    // Held before the first step, so the level's first mesh cannot finish before the test allows
    // it.
    nav.SetHoldBuilds(true);
    world().Step();
    auto* splash = static_cast<ModelUISplashscreen*>(Locator::Resolve<ISplashscreen>());
    // Expected to time out: the full ten virtual seconds pass with the mesh held back.
    EXPECT_FALSE(StepUntil("SGameLevelPlay", 10)) << "no mesh, no play";
    EXPECT_EQ(StateNow(), "SGameLevelLoad");
    EXPECT_EQ(world().ActiveScene().Path(), "Scenes/-BUILD-/Level1");
    EXPECT_TRUE(splash->Visible.Value());
    EXPECT_TRUE(engine::NavMesh::IsBuilding());
    EXPECT_FALSE(engine::NavMesh::HasData());

    nav.SetHoldBuilds(false);
    bool hiddenWithoutMesh = false;
    for (int i = 0; i < 600 && StateNow() != "SGameLevelPlay"; ++i) {
        world().Step();
        // Checked after every step and accumulated, because a splash that vanished one frame too
        // early would go unnoticed in the final state.
        hiddenWithoutMesh |= !splash->Visible.Value() && !engine::NavMesh::HasData();
    }
    EXPECT_EQ(StateNow(), "SGameLevelPlay");
    EXPECT_FALSE(splash->Visible.Value());
    EXPECT_FALSE(hiddenWithoutMesh);
    EXPECT_GT(engine::NavMesh::PolygonCount(), 0);
    EXPECT_EQ(engine::NavTilesBuiltOnThisThread(), mainThreadTiles) << "nothing was built on the main thread";
}

// A rebuild is still under way when the level is won: the next level never gets the old level's
// mesh, and its own first mesh lifts the splash.
TEST_F(GameFlowTest, ALevelLeftWhileItsMeshIsBuildingLeavesTheNextLevelItsOwnMesh) {
    world().Step();
    ASSERT_TRUE(StepUntil("SGameLevelPlay"));
    // In the first level's yard; the second level's ground ends more than 3 m from it.
    const glm::vec3 yard(0, 0, -12.5f);
    // Shows that the yard is on the first level's mesh, without which the later search for
    // leftovers would prove nothing.
    ASSERT_TRUE(engine::NavMesh::SamplePosition(yard, 0.5f, nullptr));

    auto& nav = world().System<engine::NavSystem>();
    nav.SetHoldBuilds(true);
    Locator::Resolve<INavMeshSurface>()->SetDirty();
    // Rebuilds start at most once per second, so 1.1 seconds is enough for the requested one to
    // begin and then stay held.
    StepSeconds(1.1);
    ASSERT_TRUE(engine::NavMesh::IsBuilding());
    Core().FinishLevel();
    EXPECT_FALSE(StepUntil("SGameLevelPlay", 10));
    EXPECT_EQ(world().ActiveScene().Path(), "Scenes/-BUILD-/Level2");
    EXPECT_FALSE(engine::NavMesh::HasData()) << "the first level's mesh went with it";
    auto* splash = static_cast<ModelUISplashscreen*>(Locator::Resolve<ISplashscreen>());
    EXPECT_TRUE(splash->Visible.Value());

    nav.SetHoldBuilds(false);
    bool oldMeshSeen = false;
    for (int i = 0; i < 600 && StateNow() != "SGameLevelPlay"; ++i) {
        world().Step();
        // The search reaches 2 m, less than the 3 m gap to the second level's ground, so a hit
        // could come from nothing but the first level's mesh.
        oldMeshSeen |= engine::NavMesh::SamplePosition(yard, 2.0f, nullptr);
    }
    ASSERT_EQ(StateNow(), "SGameLevelPlay");
    EXPECT_FALSE(oldMeshSeen) << "nothing of the first level, not even for a frame";
    // The counterpart to the check above: the second level's own mesh is there, so the yard was
    // not missed merely because no mesh existed.
    EXPECT_TRUE(engine::NavMesh::SamplePosition({5, 0, 1}, 2.2f, nullptr));
}

TEST_F(GameFlowTest, TheStoredLevelIsWhereTheNextRunStarts) {
    // Written before the first step, as the core reads the stored level while it boots.
    engine::Prefs::Get().SetInt("Level", 1);
    world().Step();
    ASSERT_TRUE(StepUntil("SGameLevelPlay"));
    EXPECT_EQ(Core().Level.Value(), 1);
    EXPECT_EQ(world().ActiveScene().Path(), "Scenes/-BUILD-/Level2");
}

// A copy of the game's asset folder whose first level cannot be read.
struct BrokenLevelAssets {
    // The process id keeps test processes that run side by side out of each other's folders.
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("gs_broken_" + std::to_string(::getpid()));
    // Read while the members are initialised, before the constructor body changes the root, so the
    // destructor can put it back.
    std::filesystem::path oldRoot = engine::AssetDatabase::Get().Root();
    BrokenLevelAssets() {
        // A leftover folder from an earlier process with the same id would make the copy fail on
        // files that already exist.
        std::filesystem::remove_all(root);
        std::filesystem::copy(oldRoot, root, std::filesystem::copy_options::recursive);
        // Overwrites the copied level with valid JSON whose amount of -1000 is out of range. The
        // stream is a temporary, so the file is flushed and closed at the end of this statement,
        // before the database is pointed at it.
        std::ofstream(root / "Scenes/-BUILD-/Level1.json")
            << R"({"objects": [{"name": "Garage", "components": [{"ModelLevelNode": {"id": "l1_broken",
                 "upgrades": [{"cost": [{"type": "Definitions/Money", "amount": -1000}]}]}}]}]})";
        engine::AssetDatabase::Get().SetRoot(root);
    }
    ~BrokenLevelAssets() {
        // The root is switched back first, so the database does not point at a deleted folder.
        engine::AssetDatabase::Get().SetRoot(oldRoot);
        std::filesystem::remove_all(root);
    }
};

// The order of the bases matters. The broken copy is set up before GameFlowTest's constructor
// loads the start scene, and on the way out the world is destroyed before the root is restored and
// the copy deleted.
class LevelLoadFailureTest : public BrokenLevelAssets, public GameFlowTest {};

TEST_F(LevelLoadFailureTest, TheSplashSaysWhatFailedAndTheGameKeepsRunning) {
    world().Step();
    ASSERT_TRUE(StepUntil("SGameLevelLoadFailed", 30));
    auto* splash = static_cast<ModelUISplashscreen*>(Locator::Resolve<ISplashscreen>());
    const std::string failure = Core().LoadFailure.Value();
    EXPECT_NE(failure.find("Level1.json"), std::string::npos) << failure;
    EXPECT_NE(failure.find("object 'Garage'"), std::string::npos) << failure;
    EXPECT_NE(failure.find("field 'amount': -1000 is out of range"), std::string::npos) << failure;
    // The frames go on (a window can still be closed); the splash stays with the reason.
    StepSeconds(10);
    EXPECT_EQ(StateNow(), "SGameLevelLoadFailed");
    EXPECT_TRUE(splash->Visible.Value());
    const std::string shown = splash->Message.Value();
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(shown.rfind("THE LEVEL COULD NOT BE LOADED\n", 0), 0u) << shown;
    EXPECT_NE(shown.find("Scenes/-BUILD-/Level1.json: object 'Garage'"), std::string::npos) << shown;
    EXPECT_EQ(shown.find(root.string()), std::string::npos)
        << "the asset folder's path is left out: " << shown;
    EXPECT_EQ(Core().Level.Value(), 0);
}

class LevelLoaderTest : public engine::testing::TestWorld {
protected:
    ServiceLevelLoader& loader = Make("loader").AddComponent<ServiceLevelLoader>();
    std::vector<std::string> log;
    LevelLoaderTest() {
        engine::SceneManager::Get().LoadBuildList();
        // The loader runs across scene changes and would otherwise be destroyed with the scene it
        // is replacing.
        world().DontDestroyOnLoad(loader.GetObject());
        engine::SceneManager::Get().LoadScene("Scenes/Start");
    }
    // Loads a level, logs the scene changes seen between steps and returns the time from the last
    // change to the end of LoadLevel. This is the loader's wait after the level is in, not the
    // whole loading time.
    double LoadAndTime(int level) {
        bool done = false;
        // Everything arrives as a parameter, which a coroutine copies into its own frame; captures
        // would stay in the lambda object.
        auto run = [](ServiceLevelLoader* l, int lv, bool* d) -> engine::Task<> {
            co_await l->LoadLevel(lv);
            *d = true;
        };
        engine::Spawn(run(&loader, level, &done));
        double loadedAt = -1;
        std::string last = world().ActiveScene().Path();
        for (int i = 0; i < 600 && !done; ++i) {
            world().Step();
            if (world().ActiveScene().Path() != last) {
                last = world().ActiveScene().Path();
                log.push_back(last);
                // Overwritten on each change, so after a pass through the clearing scene it holds
                // the time of the level's own scene.
                loadedAt = clock().Now();
            }
        }
        EXPECT_TRUE(done);
        return clock().Now() - loadedAt;
    }
};

TEST_F(LevelLoaderTest, FirstLoadRaisesNoUnloadAndLaterLoadsGoThroughTheClearingScene) {
    struct Counter {
        // Shares the log with the scene changes, so one list shows that the unload event comes
        // before the clearing scene.
        std::vector<std::string>* log;
        void On() { log->push_back("unload"); }
    } counter{&log};
    loader.OnUnload().Subscribe(engine::Action::Bind<&Counter::On>(&counter));
    EXPECT_GE(LoadAndTime(0), 1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"Scenes/-BUILD-/Level1"}));
    log.clear();
    EXPECT_GE(LoadAndTime(5), 1.0);
    // Level 5 is odd and so maps to the second of the two scenes, as level 4 below maps to the
    // first.
    EXPECT_EQ(log, (std::vector<std::string>{"unload", "Scenes/Clear", "Scenes/-BUILD-/Level2"}));
    EXPECT_EQ(loader.ScenePath(4), "Scenes/-BUILD-/Level1");
    // The counter is a local variable, while the loader lives until the fixture is torn down, so
    // the binding must go before this function returns.
    loader.OnUnload().Unsubscribe(engine::Action::Bind<&Counter::On>(&counter));
}

class SplashTest : public engine::testing::TestWorld {};

TEST_F(SplashTest, ShowStartsTheBarOnceAndEachCallCompletesAfter200ms) {
    auto& splash = Make("splash").AddComponent<ModelUISplashscreen>();
    // Both stay at -1 if Show never completes, which the checks near 0.2 would then reject.
    double first = -1, second = -1;
    auto show = [](ModelUISplashscreen* s, double* at, engine::VirtualClock* c) -> engine::Task<> {
        co_await s->Show("PLEASE WAIT");
        *at = c->Now();
    };
    const double start = clock().Now();
    engine::Spawn(show(&splash, &first, &clock()));
    StepSeconds(1.0);
    const float progressAfterOne = splash.Progress.Value();
    EXPECT_GT(progressAfterOne, 0.3f); // QuadOut: 1 - 0.8^2 = 0.36 after one of five seconds
    const double secondStart = clock().Now();
    engine::Spawn(show(&splash, &second, &clock()));
    world().Step();
    EXPECT_GE(splash.Progress.Value(), progressAfterOne) << "the bar goes on, it does not restart";
    StepSeconds(0.5);
    EXPECT_NEAR(first - start, 0.2, 0.05);
    EXPECT_NEAR(second - secondStart, 0.2, 0.05);
    splash.Hide();
    // With the 1.5 seconds and one frame already stepped, this takes the bar past its five
    // seconds, so it must have reached the end.
    StepSeconds(4.0);
    EXPECT_FLOAT_EQ(splash.Progress.Value(), 1.0f) << "hiding does not stop the bar";
    EXPECT_FALSE(splash.Visible.Value());
}

} // namespace

#include "engine/nav/NavWalkable.h"
#include "flow/ServiceNavMeshSurface.h"

namespace {

class NavServiceTest : public engine::testing::TestWorld {};

TEST_F(NavServiceTest, TheFirstMeshIsBuiltInTheBackgroundOnceTheServiceIsCreated) {
    // A baseline for this thread's counter; an unchanged value at the end means the tiles were
    // built on another thread.
    const uint64_t mainThreadTiles = engine::NavTilesBuiltOnThisThread();
    Make("floor").AddComponent<engine::NavWalkable>().size = {20, 0, 20};
    engine::Object& o = Make("nav");
    auto& service = o.AddComponent<game::ServiceNavMeshSurface>(); // brings its own surface
    auto* surface = o.GetComponent<engine::NavSurface>();
    ASSERT_NE(surface, nullptr);
    // True before any step: adding the service is enough to start the build.
    EXPECT_TRUE(surface->IsBuilding());
    EXPECT_FALSE(engine::NavMesh::HasData());
    world().Step();
    EXPECT_EQ(surface->BuildCount(), 1u);
    EXPECT_TRUE(engine::NavMesh::SamplePosition({0, 0, 0}, 0.1f, nullptr));
    EXPECT_EQ(service.UpdatesStarted(), 0) << "the first build is no update";
    EXPECT_EQ(engine::NavTilesBuiltOnThisThread(), mainThreadTiles);
}

TEST_F(NavServiceTest, RebuildsStartAtMostOncePerSecond) {
    engine::Object& o = Make("nav");
    o.AddComponent<engine::NavSurface>();
    auto& service = o.AddComponent<game::ServiceNavMeshSurface>();
    // Creating the service also registers it with the locator, where the game finds it by its
    // interface.
    EXPECT_EQ(game::Locator::Resolve<game::INavMeshSurface>(), &service);
    StepSeconds(60.0); // a quiet minute
    EXPECT_EQ(service.UpdatesStarted(), 0);
    service.SetDirty();
    world().Step();
    EXPECT_EQ(service.UpdatesStarted(), 1) << "a request after a quiet time is served on the next frame";
    StepSeconds(0.3);
    service.SetDirty();
    // Only 0.9 seconds have passed since the first update, so the second request is still waiting.
    // The next 0.15 bring it to 1.05 and past the one-second limit.
    StepSeconds(0.6);
    EXPECT_EQ(service.UpdatesStarted(), 1);
    StepSeconds(0.15);
    EXPECT_EQ(service.UpdatesStarted(), 2) << "served when the one-second wait ends";
    // The wait follows scaled game time. At scale 0 the three seconds below add nothing to it, so
    // the new request stays pending.
    world().GetTime().SetTimeScale(0);
    service.SetDirty();
    StepSeconds(3.0);
    EXPECT_EQ(service.UpdatesStarted(), 2) << "a paused game does not run the wait down";
}

} // namespace
