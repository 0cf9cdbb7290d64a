/*
 * Copies the camera's rotation to the marked objects in two steps per frame. Tick stores the
 * rotation in _job and sets _scheduled; LateTick spreads the writes over the job workers and
 * clears the flag. Without a camera service _scheduled is false, so the objects keep the rotation
 * they have. Rebuild refills _transforms from LookCameraComponent::Filter, at creation and later
 * from LateTick.
 */
#include "player/ServiceLookCameraSystem.h"

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/jobs/JobSystem.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "stacking/ICamera.h"

GS_REGISTER_TYPE(game::ServiceLookCameraSystem)

namespace game {

void ServiceLookCameraSystem::OnCreate() {
    LoopUtil::SubscribePreUpdate(engine::Action::Bind<&ServiceLookCameraSystem::Tick>(this), _tick);
    LoopUtil::SubscribePostLateUpdate(engine::Action::Bind<&ServiceLookCameraSystem::LateTick>(this),
                                      _lateTick);
    Rebuild();
}

void ServiceLookCameraSystem::OnDestroy() {
    _transforms.clear();
}

void ServiceLookCameraSystem::Rebuild() {
    // Starting from an empty list keeps components of an earlier build from being entered twice.
    _transforms.clear();
    for (LookCameraComponent* c : LookCameraComponent::Filter()) _transforms.emplace_back(c);
}

void ServiceLookCameraSystem::Tick() {
    auto* camera = Locator::Resolve<ICamera>();
    _scheduled = camera != nullptr;
    if (camera) _job.Rotation = camera->Transform().Rotation();
}

void ServiceLookCameraSystem::LateTick() {
    if (_scheduled) {
        engine::JobSystem::Get().ParallelFor(_transforms.size(), [this](size_t i) {
            if (LookCameraComponent* c = _transforms[i].Get()) c->GetTransform().SetRotation(_job.Rotation);
        });
        _scheduled = false;
    }
    if (engine::Time::Get().FrameCount() % 16 != 0 && LookCameraComponent::IsDirty) {
        LookCameraComponent::IsDirty = false;
        Rebuild();
    }
}

} // namespace game
