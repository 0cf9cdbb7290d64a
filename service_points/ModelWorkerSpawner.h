#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/core/Transient.h"
#include "progression/ALevelNodeContent.h"
#include "progression/LevelDataRecords.h"

namespace game {

class ModelWorker;

// Hires workers as its node goes up: at every level it makes new workers from `prefab` until it
// has the level's `amount`, next to itself. It never lets one go (a lower amount does nothing),
// and destroys its workers when it goes itself.
class ModelWorkerSpawner : public ALevelNodeContent<WorkerSpawnerLevelData> {
public:
    // The kind of worker hired (a template).
    engine::Ref<ModelWorker> prefab;

    const std::vector<engine::Ref<ModelWorker>>& Workers() const { return _workers; }

    static void Describe(engine::TypeBuilder<ModelWorkerSpawner>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnLevel(const int& level);

    engine::Transient<std::vector<engine::Ref<ModelWorker>>> _workers;
    engine::Subscription _level;
    engine::Transient<bool> _reported;
};

} // namespace game
