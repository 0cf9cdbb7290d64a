/*
 * Places the sign anew each frame from a fixed start point and the camera's current position, so
 * it follows a moving camera.
 */
#include "service_points/ServiceBubble.h"

#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

GS_REGISTER_TYPE(game::ServiceBubble)

namespace game {

ServiceBubble::ServiceBubble() {
    EnableTicks(engine::Tick::Update);
}

void ServiceBubble::Describe(engine::TypeBuilder<ServiceBubble>& t) {
    t.Field("Icon", &ServiceBubble::Icon);
}

void ServiceBubble::SetIcon(const std::shared_ptr<engine::Sprite>& sprite) {
    if (engine::SpriteRenderer* icon = Icon.Get()) icon->sprite = sprite;
}

void ServiceBubble::SetStart(const glm::vec3& position) {
    startPoint = position;
}

glm::vec3 ServiceBubble::TowardsCamera(const glm::vec3& from) {
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) return from;
    const glm::vec3 eye = camera->GetTransform().Position();
    // From (0, 0, 0) with the camera at (0, 10, -10), the result is (0, 1, -1).
    return from + (eye - from) * 0.1f;
}

void ServiceBubble::OnUpdate() {
    // Starts from startPoint, not the current position, which would creep a further tenth towards
    // the camera every frame.
    GetTransform().SetPosition(TowardsCamera(startPoint));
}

} // namespace game
