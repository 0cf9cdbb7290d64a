#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transient.h"

namespace engine {
class Sprite;
class SpriteRenderer;
} // namespace engine

namespace game {

// The sign over a car in service: the service's icon, kept a tenth of the way from startPoint
// towards the main camera, so it stays just in front of the car as the camera sees it.
class ServiceBubble : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> Icon;
    engine::Transient<glm::vec3> startPoint;

    ServiceBubble();

    void SetIcon(const std::shared_ptr<engine::Sprite>& sprite);
    void SetStart(const glm::vec3& position);

    // `from` moved one tenth of the way towards the main camera (unmoved without one).
    static glm::vec3 TowardsCamera(const glm::vec3& from);

    static void Describe(engine::TypeBuilder<ServiceBubble>& t);

protected:
    void OnUpdate() override;
};

} // namespace game
