#pragma once

#include <glm/glm.hpp>

namespace engine {

class Object;

// A component whose shape fills a box in its object's local frame (a mesh). A collider or a
// navigation obstacle written without a size of its own takes the box of its object's shape, so
// a wall or a barrel states its size once.
class ILocalBounds {
public:
    virtual ~ILocalBounds() = default;
    // [out] center, size: the box in the object's local frame, metres, before the object's scale.
    virtual void LocalBounds(glm::vec3& center, glm::vec3& size) const = 0;
};

// The box of the first component of `object` that has one; false (outputs untouched) when none has.
bool FindLocalBounds(const Object& object, glm::vec3& center, glm::vec3& size);

} // namespace engine
