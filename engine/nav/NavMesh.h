#pragma once

#include <glm/glm.hpp>

namespace engine {

// The answer of a nearest-point query.
struct NavHit {
    glm::vec3 position{0.0f}; // the nearest point on the mesh [(x, y, z)]
    float distance = 0.0f;    // from the queried point, metres
    bool hit = false;
};

// Queries on the current World's navigation mesh (the one its NavSurface built). Main thread only.
class NavMesh {
public:
    // Finds the point of the mesh nearest to `point` within `maxDistance` (a sphere, metres).
    // [out] hit [opt]: the point and its distance; left with hit = false when nothing is found.
    // Returns false when there is no mesh, nothing lies that close, or maxDistance <= 0.
    static bool SamplePosition(const glm::vec3& point, float maxDistance, NavHit* hit);
    // Whether the current World has a mesh with at least one polygon.
    static bool HasData();
    // Polygons in the current mesh (0 without one).
    static int PolygonCount();
    // Whether the current World's navigation surface has a build under way whose mesh is not in
    // place yet (its first one included). False without a surface.
    static bool IsBuilding();
};

} // namespace engine
