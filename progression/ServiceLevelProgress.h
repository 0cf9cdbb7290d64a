#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "reactive/ModelBehaviour.h"

namespace game {

class ModelLevelNode;

// Counts the level's listed nodes that are built and feeds the level-progress bar each frame
// (PreUpdate).
class ServiceLevelProgress : public ModelBehaviour {
public:
    // The nodes that count; a missing entry still counts in the total. Left empty in the scene, it
    // is every level node of the service's scene, in scene order, so the list cannot fall out of
    // step with the level.
    std::vector<engine::Ref<ModelLevelNode>> modelLevelNodes;

    static void Describe(engine::TypeBuilder<ServiceLevelProgress>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Tick();
    engine::Subscription _tick;
};

} // namespace game
