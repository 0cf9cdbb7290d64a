#pragma once

#include <string>

#include "engine/core/Component.h"
#include "stacking/ILevelLoader.h"

namespace game {

// Maps level numbers onto the level scenes (used in turn) and replaces the loaded level through
// the clearing scene.
class ServiceLevelLoader : public engine::Component, public ILevelLoader {
public:
    int gameLevelSceneIndex = 3;
    int clearSceneIndex = 2;
    std::string sceneFolder = "Scenes/-BUILD-/Level";

    ObservableChannel& OnUnload() override { return _onUnload; }
    engine::Task<> LoadLevel(int level) override;
    // The scene path of a level number.
    std::string ScenePath(int level) const;

    static void Describe(engine::TypeBuilder<ServiceLevelLoader>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Task<> Unload();

    ObservableChannel _onUnload;
    int _levelCount = 2;
};

} // namespace game
