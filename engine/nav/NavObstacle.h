#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

// A box carved out of the navigation mesh (plus the agents' radius around it). It follows its
// object's transform, rotation included, at the moment a build takes its snapshot; only active,
// enabled ones count. Ground below it is blocked where an agent's height would reach into it.
// Until a size is set, the box is its object's mesh box (size, and centre unless set); with no
// mesh it is (1, 1, 1) around the origin.
class NavObstacle final : public Component {
public:
    static void Describe(TypeBuilder<NavObstacle>& t);

    // In the object's local frame, metres.
    glm::vec3 Size() const;
    void SetSize(const glm::vec3& size);
    glm::vec3 Center() const;
    void SetCenter(const glm::vec3& center);
    // As written (the described fields; read without an object).
    const glm::vec3& GivenSize() const { return _size; }
    const glm::vec3& GivenCenter() const { return _center; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    glm::vec3 _size{1.0f};
    glm::vec3 _center{0.0f};
    bool _sizeSet = false;
    bool _centerSet = false;
};

} // namespace engine
