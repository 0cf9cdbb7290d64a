#include <cmath>

#include <gtest/gtest.h>

#include "engine/render/Geometry.h"

namespace engine {
namespace {

struct ShapeCase {
    MeshKind kind;
    int variant;
    const char* name;
};

class GeometryShapes : public ::testing::TestWithParam<ShapeCase> {};

// Every stored shape fills the unit box, has unit outward normals, and winds its triangles
// counter-clockwise seen from outside (what lighting and the front-face rule rely on).
TEST_P(GeometryShapes, UnitSizedOutwardAndCounterClockwise) {
    const Geometry g = BuildGeometry(GetParam().kind, GetParam().variant);
    ASSERT_FALSE(g.indices.empty());
    ASSERT_EQ(g.indices.size() % 3, 0u);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const GeometryVertex& v : g.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    }
    EXPECT_LT(glm::length(lo - glm::vec3(-0.5f, GetParam().kind == MeshKind::Plane ? 0.0f : -0.5f, -0.5f)),
              1e-4f);
    EXPECT_LT(glm::length(hi - glm::vec3(0.5f, GetParam().kind == MeshKind::Plane ? 0.0f : 0.5f, 0.5f)),
              1e-4f);
    int faces = 0;
    for (size_t i = 0; i < g.indices.size(); i += 3) {
        const GeometryVertex& a = g.vertices.at(g.indices[i]);
        const GeometryVertex& b = g.vertices.at(g.indices[i + 1]);
        const GeometryVertex& c = g.vertices.at(g.indices[i + 2]);
        const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::length(n) < 1e-7f) continue; // a pole's sliver
        ++faces;
        EXPECT_GT(glm::dot(glm::normalize(n), glm::normalize(a.normal + b.normal + c.normal)), 0.2f)
            << "triangle " << i / 3;
    }
    EXPECT_GT(faces, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, GeometryShapes,
    ::testing::Values(ShapeCase{MeshKind::Box, 0, "Box"}, ShapeCase{MeshKind::Plane, 0, "Plane"},
                      ShapeCase{MeshKind::Cylinder, 0, "Cylinder"}, ShapeCase{MeshKind::Cone, 0, "Cone"},
                      ShapeCase{MeshKind::Sphere, 0, "Sphere"},
                      ShapeCase{MeshKind::Capsule, 0, "CapsuleRound"},
                      ShapeCase{MeshKind::Capsule, 20, "CapsuleTall"},
                      ShapeCase{MeshKind::Capsule, kCapsuleVariants - 1, "CapsuleTallest"}),
    [](const auto& info) { return std::string(info.param.name); });

// A capsule drawn at any proportions keeps round ends: scaled to its size, every end point is
// half the diameter from the end's centre.
TEST(Geometry, CapsuleEndsStayRound) {
    for (glm::vec3 size : {glm::vec3(0.5f, 1.8f, 0.5f), glm::vec3(0.3f, 2.1f, 0.3f), glm::vec3(1, 1.2f, 1)}) {
        const int variant = GeometryVariant(MeshKind::Capsule, size);
        const Geometry g = BuildGeometry(MeshKind::Capsule, variant);
        const float q = 1.0f + 0.1f * float(variant);
        const glm::vec3 drawn(size.x, size.x * q, size.z); // what the stored proportion draws
        const float r = 0.5f * size.x;
        const glm::vec3 top(0, 0.5f * drawn.y - r, 0);
        for (const GeometryVertex& v : g.vertices) {
            const glm::vec3 p = v.position * drawn;
            if (p.y > top.y + 1e-4f) {
                EXPECT_NEAR(glm::length(p - top), r, 1e-3f) << size.y;
            }
        }
        // The stored proportion is within a step of the asked one.
        EXPECT_NEAR(q, size.y / size.x, 0.051f);
    }
    EXPECT_EQ(GeometryVariant(MeshKind::Box, {1, 9, 1}), 0);
}

} // namespace
} // namespace engine
