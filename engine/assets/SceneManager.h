#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

// Progress of an asynchronous scene load.
struct AsyncOperation {
    bool isDone = false;
    float progress = 0.0f;
    bool failed = false;
    std::string error;
};

// The build list (scene paths by build index, from "BuildList" in the asset folder) and
// single-mode scene loading: the new scene replaces every loaded scene; objects that survive
// loads stay. A load finishes over at least one frame.
class SceneManager {
public:
    static SceneManager& Get();

    void SetBuildList(std::vector<std::string> scenes) { _buildList = std::move(scenes); }
    // Reads "BuildList" ({"scenes": [...]}) from the asset folder.
    void LoadBuildList();
    const std::vector<std::string>& BuildList() const { return _buildList; }
    // -1 when the path is not in the build list.
    int BuildIndexOf(std::string_view path) const;

    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view path);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Loads at once (start-up, tests).
    Scene& LoadScene(std::string_view path);

    int ActiveSceneBuildIndex() const;

private:
    std::vector<std::string> _buildList;
};

} // namespace engine
