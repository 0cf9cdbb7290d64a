#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

// Walkable ground for the navigation build: a box (its upper faces are the ground) or, with
// size.y <= 0, a plane. It follows its object's transform at the moment a build takes its snapshot;
// only active, enabled ones count.
class NavWalkable final : public Component {
public:
    static void Describe(TypeBuilder<NavWalkable>& t);
    glm::vec3 size{10.0f, 0.0f, 10.0f}; // in the object's local frame, metres
    glm::vec3 center{0.0f};             // in the object's local frame

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
