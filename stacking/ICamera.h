#pragma once

namespace engine {
class Camera;
class Transform;
} // namespace engine

namespace game {

class CameraState;

// The game camera: glides between camera states, looks at targets, tells what is on screen.
class ICamera {
public:
    virtual ~ICamera() = default;
    // The engine camera (screen-to-world rays).
    virtual engine::Camera& Camera() = 0;
    virtual engine::Transform& Transform() = 0;
    // Shows `cameraState` for 1.5 seconds, then returns to the focused anchor.
    virtual void Look(CameraState& cameraState) = 0;
    virtual void Focus(CameraState& state) = 0;
    // Clears the focused anchor if it is `cameraState`.
    virtual void Unfocus(CameraState& cameraState) = 0;
    // True when the point's viewport position has x or y outside [0, 1]; depth is ignored.
    virtual bool CantSee(const engine::Transform& point) = 0;
};

} // namespace game
