/*
 * Places the camera behind an anchor, either at once through Warp or step by step through Track,
 * which the camera service is handed to. Both put it on the line running back from the anchor's
 * forward direction, but Warp uses the plain distance and Track the one scaled by aspect ratio and
 * zoom.
 */
#include "player/CameraState.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/platform/Screen.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "player/ServiceCamera.h"

GS_REGISTER_TYPE(game::CameraState)

namespace game {

void CameraState::Describe(engine::TypeBuilder<CameraState>& t) {
    t.Field("speed", &CameraState::speed).Field("distance", &CameraState::distance).Field("Zoom", &CameraState::Zoom);
}

void CameraState::OnCreate() {
    // Falls back to the window size while the drawable size is not positive; a zero width gives
    // ratio 1 instead of a division by zero.
    const int w = engine::Screen::DrawableWidth() > 0 ? engine::Screen::DrawableWidth() : engine::Screen::Width();
    const int h = engine::Screen::DrawableHeight() > 0 ? engine::Screen::DrawableHeight() : engine::Screen::Height();
    _aspectRatio = w > 0 ? float(h) / float(w) : 1.0f;
}

void CameraState::OnDestroy() {
    if (auto* camera = Locator::Resolve<ICamera>()) camera->Unfocus(*this);
}

void CameraState::Focus() {
    if (auto* camera = Locator::Resolve<ICamera>()) camera->Focus(*this);
}

void CameraState::Warp() {
    auto* camera = Locator::Resolve<ICamera>();
    if (!camera) return;
    camera->Focus(*this);
    const engine::Transform& anchor = GetTransform();
    camera->Transform().SetPosition(anchor.Position() - anchor.Forward() * distance);
    camera->Transform().SetRotation(anchor.Rotation());
}

void CameraState::Track(ServiceCamera& cam) {
    // With speed 3 and a frame of 0.02 s this is 0.06, so the camera covers 6% of the remaining
    // gap.
    const float t = LoopUtil::Delta() * speed;
    const float a = std::clamp(t, 0.0f, 1.0f);
    const engine::Transform& anchor = GetTransform();
    engine::Transform& camera = cam.GetTransform();
    const glm::vec3 target = anchor.Position() - anchor.Forward() * Distance();
    camera.SetPosition(camera.Position() + (target - camera.Position()) * a);
    // Unclamped normalised linear interpolation of the rotations.
    glm::quat from = camera.Rotation();
    glm::quat to = anchor.Rotation();
    // A quaternion and its negative are the same rotation; flipping the sign makes the blend take
    // the shorter way round.
    if (glm::dot(from, to) < 0.0f) to = -to;
    camera.SetRotation(glm::normalize(from + (to - from) * t));
}

} // namespace game
