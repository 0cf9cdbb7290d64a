#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

// A box carved out of the navigation mesh (plus the agents' radius around it). It follows its
// object's transform, rotation included, at the moment a build takes its snapshot; only active,
// enabled ones count. Ground below it is blocked where an agent's height would reach into it.
class NavObstacle final : public Component {
public:
    static void Describe(TypeBuilder<NavObstacle>& t);
    glm::vec3 size{1.0f}; // in the object's local frame, metres
    glm::vec3 center{0.0f};

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
