#pragma once

#include "engine/core/Component.h"

namespace game {

class ServiceCamera;

// A view anchor: the camera looks at its position along its forward direction.
class CameraState : public engine::Component {
public:
    float speed = 3.0f;     // glide rate towards this view, per second
    float distance = 20.0f; // base distance of the camera behind the anchor
    float Zoom = 1.0f;      // multiplies the distance (the opening animation drives it)

    // Screen height / width, measured when the anchor is created.
    float AspectRatio() const { return _aspectRatio; }
    // The distance used while tracking: distance × aspect ratio × zoom.
    float Distance() const { return distance * _aspectRatio * Zoom; }

    void Focus();
    // Focuses this anchor and puts the camera on it at once (at the base distance).
    void Warp();
    // One glide step of the camera towards this view.
    void Track(ServiceCamera& cam);

    static void Describe(engine::TypeBuilder<CameraState>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    float _aspectRatio = 1.0f;
};

} // namespace game
