/*
 * Asks an object's components in order and lets the first that implements ILocalBounds fill in the
 * box, ignoring later ones.
 */
#include "engine/core/ILocalBounds.h"

#include "engine/core/Object.h"

namespace engine {

bool FindLocalBounds(const Object& object, glm::vec3& center, glm::vec3& size) {
    for (const auto& c : object.Components())
        if (const auto* b = dynamic_cast<const ILocalBounds*>(c.get())) {
            b->LocalBounds(center, size);
            return true;
        }
    return false;
}

} // namespace engine
