#pragma once

#include "engine/tasks/Task.h"
#include "reactive/ObservableChannel.h"

namespace game {

// Loads level scenes and announces the unload of the current one.
class ILevelLoader {
public:
    virtual ~ILevelLoader() = default;
    // Raised at the start of every level unload, while the old level's objects still exist.
    virtual ObservableChannel& OnUnload() = 0;
    // Loads the scene of level `level` (from 0); completes one second after it has loaded.
    virtual engine::Task<> LoadLevel(int level) = 0;
};

} // namespace game
