/*
 * Replaces the loaded scenes with one read through AssetDatabase, either at once or in a coroutine
 * spread over frames. Both routes end in BuildAndSwap, so a failed load leaves the previous scenes
 * in place. The build list maps paths to indices: asynchronous loads refuse a path that isn't in
 * it, while the immediate load accepts one with index -1. Asynchronous callers follow the load
 * through a shared AsyncOperation.
 */
#include "engine/assets/SceneManager.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Storage.h"
#include "engine/tasks/Task.h"

namespace engine {

namespace {

// Takes the part after the last slash, so "Scenes/-BUILD-/Level1" gives "Level1"; a path without a
// slash is used whole.
std::string SceneName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Builds the scene aside, then swaps it in: the old scenes go only once the new one is ready.
Scene& BuildAndSwap(const std::string& path, int buildIndex) {
    World& world = World::Current();
    // Copied before the new scene is created, so the list doesn't include it and isn't disturbed
    // by the unloading below.
    std::vector<Scene*> old = world.LoadedScenes();
    Scene& scene = world.CreateScene(SceneName(path), path, buildIndex);
    try {
        AssetDatabase::Get().LoadSceneInto(path, scene);
    } catch (...) {
        world.UnloadScene(scene);
        throw;
    }
    for (Scene* s : old) world.UnloadScene(*s);
    world.SetActiveScene(scene);
    return scene;
}

// Takes its arguments by value because they must live in the coroutine's frame after the caller
// has returned.
Task<> LoadRoutine(std::string path, int buildIndex, std::shared_ptr<AsyncOperation> op) {
    op->progress = 0.1f;
    co_await NextFrame();
    try {
        BuildAndSwap(path, buildIndex);
        op->progress = 0.9f;
    } catch (const std::exception& e) {
        // Only recorded here: the routine still runs to its end, so a failed load also reaches
        // progress 1 and isDone, and callers must check `failed`.
        op->failed = true;
        op->error = e.what();
        LogError("scene '" + path + "' could not be loaded: " + e.what());
    }
    co_await NextFrame();
    op->progress = 1.0f;
    op->isDone = true;
}

} // namespace

SceneManager& SceneManager::Get() {
    static SceneManager manager;
    return manager;
}

void SceneManager::LoadBuildList() {
    auto& db = AssetDatabase::Get();
    const std::string file = db.FileOf("BuildList").string();
    std::string why;
    const std::optional<std::string> text = Storage::ReadFile(file, &why);
    if (!text) throw LoadError(file + ": no such file, or it cannot be read (" + why + ")");
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::exception& e) {
        throw LoadError(file + ": malformed JSON: " + e.what());
    }
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        throw LoadError(file + ": expected {\"scenes\": [paths...]}");
    std::vector<std::string> list;
    for (const auto& s : j["scenes"]) {
        if (!s.is_string()) throw LoadError(file + ": scenes must be paths");
        list.push_back(s.get<std::string>());
    }
    // Assigned only after the whole file has been checked, so an error leaves the previous list
    // intact.
    _buildList = std::move(list);
}

// A path listed twice gives its first index.
int SceneManager::BuildIndexOf(std::string_view path) const {
    for (size_t i = 0; i < _buildList.size(); ++i)
        if (_buildList[i] == path) return int(i);
    return -1;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view path) {
    auto op = std::make_shared<AsyncOperation>();
    const int index = BuildIndexOf(path);
    if (index < 0) {
        op->failed = true;
        // Already finished when returned, with progress still 0, so code waiting on isDone doesn't
        // hang.
        op->isDone = true;
        op->error = "scene '" + std::string(path) + "' is not in the build list";
        LogError(op->error);
        return op;
    }
    Spawn(LoadRoutine(std::string(path), index, op));
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || size_t(buildIndex) >= _buildList.size()) {
        auto op = std::make_shared<AsyncOperation>();
        op->failed = true;
        op->isDone = true;
        op->error = "no scene with build index " + std::to_string(buildIndex);
        LogError(op->error);
        return op;
    }
    return LoadSceneAsync(_buildList[size_t(buildIndex)]);
}

// Errors reach the caller as exceptions here, not through an AsyncOperation.
Scene& SceneManager::LoadScene(std::string_view path) { return BuildAndSwap(std::string(path), BuildIndexOf(path)); }

int SceneManager::ActiveSceneBuildIndex() const { return World::Current().ActiveScene().BuildIndex(); }

} // namespace engine
