#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Mesh.h"

namespace engine {

struct GeometryVertex {
    glm::vec3 position;
    glm::vec3 normal; // outward, unit length
    float part;       // material number
};

// Triangles wind counter-clockwise seen from outside.
struct Geometry {
    std::vector<GeometryVertex> vertices;
    std::vector<uint32_t> indices;
};

// Which stored variant of a shape draws `size`: capsules need round ends whatever their
// proportions, so they come in height-to-diameter steps of 0.1 (1 to 8); other shapes have one.
int GeometryVariant(MeshKind kind, const glm::vec3& size);
constexpr int kCapsuleVariants = 71;

// The unit shape of a kind, filling [-0.5, 0.5] on each axis (a plane lies at y = 0), to be
// scaled by the mesh size.
Geometry BuildGeometry(MeshKind kind, int variant = 0);

} // namespace engine
