/*
 * Moves the game from start-up through loading, starting, playing and winning a level, then back
 * to loading. Each state picks its successor itself; a failed load leads to a state that has none.
 * Start and win pass on within their own Enter, while init and load first await something in a
 * spawned task. Such a task can resume after its state was replaced, so it checks IsCurrent before
 * it changes state. The level number and the failure text travel between states in the game core.
 */
#include "flow/SGameStates.h"

#include <algorithm>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/Prefs.h"
#include "progression/INavMeshSurface.h"
#include "flow/ISplashscreen.h"
#include "flow/ServiceGameCore.h"
#include "foundation/Locator.h"
#include "loot/LootableDefinition.h"
#include "player/ITouchInput.h"
#include "quests/IQuestQueue.h"
#include "stacking/ILevelLoader.h"
#include "stacking/IPlayer.h"

namespace game {

namespace {
constexpr const char* kWaitLabel = "PLEASE WAIT";

bool NavMeshReady() { return !engine::NavMesh::IsBuilding(); }
} // namespace

void SGameAbstract::Run(engine::Task<> step) { engine::Spawn(std::move(step), Context()); }

bool SGameAbstract::IsCurrent() const { return _fsm && _fsm->State() == this; }

void SGameInit::Enter() {
    // Not awaited, so the screen setup below goes on at once.
    if (auto* splash = Locator::Resolve<ISplashscreen>()) engine::Spawn(splash->Show(kWaitLabel), Context());
    const Resolution r = GameResolution(engine::Screen::Width(), engine::Screen::Height());
    engine::Screen::SetResolution(r.width, r.height, true, 60);
    engine::Screen::SetVSyncCount(0);
    engine::Screen::SetTargetFrameRate(60);
    engine::Screen::SetBackgroundLoadingPriority(engine::ThreadPriority::Low);
    Run(Wait());
}

engine::Task<> SGameInit::Wait() {
    co_await engine::Delay(50, engine::Clock::Scaled);
    if (IsCurrent()) ChangeState<SGameLevelLoad>();
}

void SGameLevelLoad::Enter() { Run(Load()); }

engine::Task<> SGameLevelLoad::Load() {
    // The splash and the loader are global services the flow cannot do without.
    auto* splash = Locator::Resolve<ISplashscreen>();
    if (!splash) throw std::runtime_error("the level cannot load: no splash screen service");
    // Awaited so that the splash has its short delay before loading begins.
    co_await splash->Show(kWaitLabel);
    auto* loader = Locator::Resolve<ILevelLoader>();
    if (!loader) throw std::runtime_error("the level cannot load: no level loader service");
    std::string failure;
    try {
        co_await loader->LoadLevel(Context()->Level.Value());
    } catch (const std::exception& e) {
        failure = e.what();
        // An empty string stands for success below, so an exception without a message needs a text
        // of its own.
        if (failure.empty()) failure = "unknown error";
    }
    // A replaced state stays alive for a while, and a ChangeState from it would push the machine
    // out of whatever state it is in now.
    if (!IsCurrent()) co_return;
    if (!failure.empty()) {
        Context()->LoadFailure.SetValue(failure);
        ChangeState<SGameLevelLoadFailed>();
        co_return;
    }
    // The level's first navigation mesh is built in the background; the player and every agent
    // stand on it, so the splash stays up until it is in.
    co_await engine::WaitUntil(&NavMeshReady);
    if (!IsCurrent()) co_return;
    // Looked up again, since the pointer from before the load may be out of date after the long
    // wait.
    if (auto* s = Locator::Resolve<ISplashscreen>()) s->Hide();
    if (auto* nav = Locator::Resolve<INavMeshSurface>()) nav->SetDirty();
    ChangeState<SGameLevelStart>();
}

void SGameLevelLoadFailed::Enter() {
    // The scene manager has logged the error already.
    const std::string& failure = Context()->LoadFailure.Value();
    // On screen without the asset folder's own path, which says nothing to a player.
    std::string shown = failure;
    const std::string root = engine::AssetDatabase::Get().Root().string() + "/";
    // The search goes on from the place of the cut, so a root that moves up into it is found too.
    // The root ends in a slash and is never empty, so each pass shortens the text and the loop
    // ends.
    for (size_t at = shown.find(root); at != std::string::npos; at = shown.find(root, at))
        shown.erase(at, root.size());
    if (auto* splash = Locator::Resolve<ISplashscreen>())
        Run(splash->Show("THE LEVEL COULD NOT BE LOADED\n" + shown));
}

void SGameLevelStart::Enter() {
    if (auto* player = Locator::Resolve<IPlayer>()) player->StartAnimation();
    ChangeState<SGameLevelPlay>();
}

void SGameLevelPlay::Enter() {
    if (auto* player = Locator::Resolve<IPlayer>()) player->FocusCamera();
    if (auto* input = Locator::Resolve<ITouchInput>())
        input->Register(JoystickListener::Bind<&SGameLevelPlay::OnJoystick>(this));
}

void SGameLevelPlay::OnJoystick(JoystickState state) {
    if (auto* player = Locator::Resolve<IPlayer>()) player->OnJoystick(state);
}

void SGameLevelPlay::FinishLevel() { ChangeState<SGameLevelWin>(); }

void SGameLevelPlay::Exit() {
    // Binds the same method and object as in Enter, so the release matches that registration.
    if (auto* input = Locator::Resolve<ITouchInput>())
        input->Release(JoystickListener::Bind<&SGameLevelPlay::OnJoystick>(this));
    // Sends a neutral stick, as this state no longer forwards the real release and the player
    // would be left with the last direction.
    if (auto* player = Locator::Resolve<IPlayer>()) player->OnJoystick({glm::vec2(0.0f), JoystickEvent::Release});
}

void SGameLevelWin::Enter() {
    ServiceGameCore& core = *Context();
    // Subtracting before adding keeps the limit: level 4 becomes 5, and 1,000,000 becomes 999,999
    // and then 1,000,000 again.
    core.Level.SetValue(std::min(core.Level.Value(), ServiceGameCore::MaxLevel - 1) + 1);
    if (auto* player = Locator::Resolve<IPlayer>())
        if (auto type = player->GetLootType()) player->ClearBalance(*type);
    engine::Prefs::Get().SetInt("StartAmount", 0);
    if (auto* quests = Locator::Resolve<IQuestQueue>()) quests->ResetQuestProgress();
    engine::Prefs::Get().Save();
    // Comes last, because the load state reads the new level as soon as it runs.
    ChangeState<SGameLevelLoad>();
}

} // namespace game
