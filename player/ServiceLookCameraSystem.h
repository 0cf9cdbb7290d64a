#pragma once

#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "player/LookCameraComponent.h"

namespace game {

// What the parallel job is handed.
struct LookCameraJob {
    glm::quat Rotation{1, 0, 0, 0};
};

// Turns every marked object to the camera's rotation once a frame, on the job workers. The
// rotation is read in PreUpdate; the objects are turned and the job completed in PostLateUpdate,
// so nothing else moves them while the workers write. Marked objects must not be nested.
class ServiceLookCameraSystem : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ServiceLookCameraSystem>&) {}
    size_t MarkedCount() const { return _transforms.size(); }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Tick();
    void LateTick();
    void Rebuild();

    // Weak: a marked object destroyed before the next rebuild is skipped, never touched.
    std::vector<engine::Ref<LookCameraComponent>> _transforms;
    LookCameraJob _job;
    bool _scheduled = false;
    engine::Subscription _tick, _lateTick;
};

} // namespace game
