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
    // The nodes that count; a missing entry still counts in the total.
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
