/*
 * Holds a box as two corners, with overlap tests and growth; the tests expect min to be no greater
 * than max on each axis.
 */
#pragma once

#include <glm/glm.hpp>

namespace engine {

// An axis-aligned box in world space, by its corners.
struct Bounds {
    // The default is a point at the origin, not an empty box: encapsulating into it keeps the
    // origin inside, so start from a first point or box.
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    static Bounds FromCenterExtents(const glm::vec3& center, const glm::vec3& extents) {
        return {center - extents, center + extents};
    }

    glm::vec3 Center() const { return (min + max) * 0.5f; }
    glm::vec3 Size() const { return max - min; }
    // Half the size.
    glm::vec3 Extents() const { return (max - min) * 0.5f; }

    // Faces count as inside.
    bool Contains(const glm::vec3& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    // Boxes that only touch count as overlapping, such as 0 to 1 and 1 to 2 along x.
    bool Intersects(const Bounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    void Encapsulate(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void Encapsulate(const Bounds& b) {
        min = glm::min(min, b.min);
        max = glm::max(max, b.max);
    }
};

} // namespace engine
