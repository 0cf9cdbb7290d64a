#pragma once

#include "engine/tasks/Task.h"
#include "reactive/ObservableChannel.h"

namespace game {

class ILevelLoader {
public:
    virtual ~ILevelLoader() = default;
    // Raised at the start of every level unload, while the old level's objects still exist.
    virtual ObservableChannel& OnUnload() = 0;
    // Loads the scene of level `level` (from 0); completes one second after it has loaded.
    virtual engine::Task<> LoadLevel(int level) = 0;
};

class ISplashscreen {
public:
    virtual ~ISplashscreen() = default;
    // Shows the splash with `label`; completes 200 ms later.
    virtual engine::Task<> Show(std::string label) = 0;
    virtual void Hide() = 0;
};

class INavMeshSurface {
public:
    virtual ~INavMeshSurface() = default;
    // Asks for a rebuild of the walkable area on a later frame.
    virtual void SetDirty() = 0;
};

} // namespace game
