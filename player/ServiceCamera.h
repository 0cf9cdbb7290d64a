#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/tasks/Task.h"
#include "player/CameraState.h"
#include "stacking/ICamera.h"

namespace engine {
class Camera;
}

namespace game {

// Moves the one game camera: it glides towards the focused anchor every frame (PostLateUpdate),
// a quest may borrow it for 1.5 s (Look), and it answers whether a point is off screen.
class ServiceCamera : public engine::Component, public ICamera {
public:
    engine::Camera& Camera() override;
    engine::Transform& Transform() override { return GetTransform(); }
    void Look(CameraState& cameraState) override;
    void Focus(CameraState& state) override { _state = &state; }
    void Unfocus(CameraState& cameraState) override;
    bool CantSee(const engine::Transform& point) override;

    // The borrowed anchor while there is one, else the focused one.
    CameraState* State() const { return _tempState ? _tempState.Get() : _state.Get(); }

    static void Describe(engine::TypeBuilder<ServiceCamera>&) {}

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Tick();
    engine::Task<> LookFor(engine::Ref<CameraState> state);

    engine::Ref<engine::Camera> _camera;
    engine::Ref<CameraState> _state;
    engine::Ref<CameraState> _tempState;
    engine::Subscription _tick;
};

} // namespace game
