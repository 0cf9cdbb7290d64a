#include "player/ServiceCamera.h"

#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"

GS_REGISTER_TYPE(game::ServiceCamera)

namespace game {

void ServiceCamera::OnCreate() {
    Locator::Single<ICamera>().Attach(this);
    LoopUtil::SubscribePostLateUpdate(engine::Action::Bind<&ServiceCamera::Tick>(this), _tick);
}

void ServiceCamera::OnDestroy() {
    Locator::Single<ICamera>().Detach(this);
}

engine::Camera& ServiceCamera::Camera() {
    if (!_camera) _camera = GetComponent<engine::Camera>();
    return *_camera; // no camera on the service's object: DeadObjectError
}

void ServiceCamera::Tick() {
    if (CameraState* state = State()) state->Track(*this);
}

void ServiceCamera::Unfocus(CameraState& cameraState) {
    if (_state.Get() == &cameraState) _state.Reset();
}

void ServiceCamera::Look(CameraState& cameraState) { engine::Spawn(LookFor(&cameraState), this); }

engine::Task<> ServiceCamera::LookFor(engine::Ref<CameraState> state) {
    _tempState = state;
    co_await engine::Delay(1500, engine::Clock::Unscaled);
    // A later Look replaced the borrowed anchor; the first wait's end still clears it.
    _tempState.Reset();
}

bool ServiceCamera::CantSee(const engine::Transform& point) {
    const glm::vec3 v = Camera().WorldToViewportPoint(point.Position());
    // A point behind the camera is never seen, though it projects mirrored into the frame.
    return v.x < 0.0f || v.x > 1.0f || v.y < 0.0f || v.y > 1.0f || v.z < 0.0f;
}

} // namespace game
