/*
 * Turns marked objects to the camera's rotation in two phases: Tick samples the rotation in
 * PreUpdate, and LateTick applies it through the job system in PostLateUpdate. The work runs over
 * a list copied from the filter, and the static IsDirty flag is how a newly enabled marker asks
 * for a fresh copy. VMCameraLayerMask stands apart and switches a camera's culling mask on a bool.
 */
#include "player/LookCamera.h"

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/jobs/JobSystem.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "player/ICamera.h"

GS_REGISTER_TYPE(game::LookCameraComponent)
GS_REGISTER_TYPE(game::ServiceLookCameraSystem)
GS_REGISTER_TYPE(game::VMCameraLayerMask)

namespace game {

::game::Filter<LookCameraComponent>& LookCameraComponent::Filter() {
    static auto& filter = Locator::Filter<LookCameraComponent>();
    return filter;
}

void LookCameraComponent::OnEnable() {
    Filter().Add(this);
    IsDirty = true;
}

void LookCameraComponent::OnDisable() {
    // A disabled marker keeps being turned until the next rebuild.
    Filter().Remove(this);
}

void ServiceLookCameraSystem::OnCreate() {
    LoopUtil::SubscribePreUpdate(engine::Action::Bind<&ServiceLookCameraSystem::Tick>(this), _tick);
    LoopUtil::SubscribePostLateUpdate(engine::Action::Bind<&ServiceLookCameraSystem::LateTick>(this),
                                      _lateTick);
    // Picks up markers that were enabled before this service existed.
    Rebuild();
}

void ServiceLookCameraSystem::OnDestroy() {
    _transforms.clear();
}

// Holds references, not raw pointers, because a marker can be destroyed between two rebuilds.
void ServiceLookCameraSystem::Rebuild() {
    _transforms.clear();
    for (LookCameraComponent* c : LookCameraComponent::Filter()) _transforms.emplace_back(c);
}

void ServiceLookCameraSystem::Tick() {
    auto* camera = Locator::Resolve<ICamera>();
    // Without a camera, LateTick skips the turning and the markers keep their last rotation.
    _scheduled = camera != nullptr;
    if (camera) _job.Rotation = camera->Transform().Rotation();
}

void ServiceLookCameraSystem::LateTick() {
    if (_scheduled) {
        // A local copy lets the jobs capture the rotation by value instead of reading the member.
        const glm::quat rotation = _job.Rotation;
        auto& transforms = _transforms;
        engine::JobSystem::Get().ParallelFor(transforms.size(),
                                             [&transforms, rotation](size_t i) {
                                                 if (LookCameraComponent* c = transforms[i].Get())
                                                     c->GetTransform().SetRotation(rotation);
                                             });
        _scheduled = false;
    }
    if (engine::Time::Get().FrameCount() % 16 != 0 && LookCameraComponent::IsDirty) {
        // Cleared before the rebuild, so a request raised after this point is kept for a later
        // pass.
        LookCameraComponent::IsDirty = false;
        Rebuild();
    }
}

void VMCameraLayerMask::Describe(engine::TypeBuilder<VMCameraLayerMask>& t) {
    t.Base<AViewModel<bool, engine::Camera>>().Field("onTrue", &VMCameraLayerMask::onTrue).Field("onFalse", &VMCameraLayerMask::onFalse);
}

void VMCameraLayerMask::OnValue(const bool& v) {
    if (engine::Camera* cam = ComponentRef()) cam->cullingMask = (v ? onTrue : onFalse).value;
}

} // namespace game
