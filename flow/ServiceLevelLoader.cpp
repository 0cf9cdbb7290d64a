/*
 * Loads the scene for a level number and reports failure by exception. When a level is already
 * active, LoadLevel first announces the unload and goes through the clearing scene, then loads the
 * new one.
 */
#include "flow/ServiceLevelLoader.h"

#include <stdexcept>

#include "engine/assets/SceneManager.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"

GS_REGISTER_TYPE(game::ServiceLevelLoader)

namespace game {

void ServiceLevelLoader::Describe(engine::TypeBuilder<ServiceLevelLoader>& t) {
    t.Field("gameLevelSceneIndex", &ServiceLevelLoader::gameLevelSceneIndex)
        .AtLeast(0)
        .Field("clearSceneIndex", &ServiceLevelLoader::clearSceneIndex)
        .AtLeast(0)
        .Field("sceneFolder", &ServiceLevelLoader::sceneFolder);
}

void ServiceLevelLoader::OnCreate() {
    _levelCount = 2;
    Locator::Single<ILevelLoader>().Attach(this);
}

void ServiceLevelLoader::OnDestroy() { Locator::Single<ILevelLoader>().Detach(this); }

std::string ServiceLevelLoader::ScenePath(int level) const {
    // The second addition handles negative numbers, whose remainder is negative in C++. With two
    // levels, 3 gives 1 and so "Level2"; -1 gives -1, then 1, and the same scene.
    const int wrapped = ((level % _levelCount) + _levelCount) % _levelCount;
    return sceneFolder + std::to_string(wrapped + 1);
}

namespace {
// Holds its own shared pointer, so the operation lives across the waits.
engine::Task<> AwaitLoad(std::shared_ptr<engine::AsyncOperation> op) {
    while (!op->isDone) co_await engine::Delay(100, engine::Clock::Unscaled);
    if (op->failed) throw std::runtime_error(op->error);
}
} // namespace

engine::Task<> ServiceLevelLoader::LoadLevel(int level) {
    auto& scenes = engine::SceneManager::Get();
    // Scenes below this index are not levels, so the first load skips the unload.
    if (scenes.ActiveSceneBuildIndex() >= gameLevelSceneIndex) co_await Unload();
    co_await AwaitLoad(scenes.LoadSceneAsync(ScenePath(level)));
    co_await engine::Delay(1000, engine::Clock::Unscaled);
}

engine::Task<> ServiceLevelLoader::Unload() {
    _onUnload.Invoke();
    co_await AwaitLoad(engine::SceneManager::Get().LoadSceneAsync(clearSceneIndex));
}

} // namespace game
