#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Enum.h"
#include "engine/core/ILocalBounds.h"
#include "engine/core/Resources.h"

namespace engine {

// The procedural shapes. Each fills the box `size` around `center` (local units):
//   Box       a cuboid
//   Cylinder  upright (axis y): diameter size.x by size.z, height size.y; its caps are part 1
//   Sphere    an ellipsoid with diameters size
//   Plane     flat at the centre's height, size.x by size.z, facing up (size.y unused)
//   Capsule   upright: diameter size.x by size.z, height size.y (round ends)
//   Cone      upright, base at the bottom, apex at the top; its base is part 1
// Parts pick the renderer's materials: part i is drawn with material i (the last material when
// there are fewer).
enum class MeshKind { Box, Cylinder, Sphere, Plane, Capsule, Cone, Count };

// A shared mesh asset: a shape and its dimensions.
class Mesh : public Asset {
public:
    MeshKind kind = MeshKind::Box;
    glm::vec3 size{1.0f};
    glm::vec3 center{0.0f};

    static void Describe(TypeBuilder<Mesh>& t);
};

// Which shape an object's MeshRenderer draws. Its box is the one a collider or navigation
// obstacle on the same object takes when given no size.
class MeshFilter : public Component, public ILocalBounds {
public:
    MeshKind kind = MeshKind::Box;
    glm::vec3 size{1.0f};
    glm::vec3 center{0.0f};

    // Takes the shape of `mesh` (null: keeps the current shape) and remembers the asset.
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) {
        if (mesh) {
            kind = mesh->kind;
            size = mesh->size;
            center = mesh->center;
        }
        _shared = std::move(mesh);
    }
    const std::shared_ptr<Mesh>& SharedMesh() const { return _shared; }

    void LocalBounds(glm::vec3& c, glm::vec3& s) const override {
        c = center;
        s = size;
    }

    // In data, "mesh" takes an asset's shape; the shape fields after it adjust it.
    static void Describe(TypeBuilder<MeshFilter>& t);

private:
    std::shared_ptr<Mesh> _shared;
};

} // namespace engine

GS_ENUM_TRAITS(engine::MeshKind, Box, Cylinder, Sphere, Plane, Capsule, Cone);
