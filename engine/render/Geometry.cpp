#include "engine/render/Geometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 20; // around the y axis
constexpr int kRings = 6;     // per quarter circle of a sphere or capsule end

void AddQuad(Geometry& g, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n, float part) {
    // a b c d counter-clockwise seen from the side n points to.
    const auto base = uint32_t(g.vertices.size());
    for (const glm::vec3& p : {a, b, c, d})
        g.vertices.push_back({p, n, part});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        g.indices.push_back(base + i);
}

void Box(Geometry& g) {
    const float h = 0.5f;
    // +x, -x, +y, -y, +z, -z
    AddQuad(g, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0}, 0);
    AddQuad(g, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0}, 0);
    AddQuad(g, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0}, 0);
    AddQuad(g, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0}, 0);
    AddQuad(g, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1}, 0);
    AddQuad(g, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1}, 0);
}

void Plane(Geometry& g) {
    const float h = 0.5f;
    AddQuad(g, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}, {0, 1, 0}, 0);
}

glm::vec2 Around(int i) {
    const float a = 2.0f * kPi * float(i % kSegments) / float(kSegments);
    return {std::cos(a), std::sin(a)};
}

// A flat disc facing up (or down) at height y.
void Disc(Geometry& g, float y, bool up, float part) {
    const glm::vec3 n(0, up ? 1.0f : -1.0f, 0);
    const auto centre = uint32_t(g.vertices.size());
    g.vertices.push_back({{0, y, 0}, n, part});
    for (int i = 0; i < kSegments; ++i) {
        const glm::vec2 c = Around(i) * 0.5f;
        g.vertices.push_back({{c.x, y, c.y}, n, part});
    }
    for (int i = 0; i < kSegments; ++i) {
        const uint32_t a = centre + 1 + uint32_t(i), b = centre + 1 + uint32_t((i + 1) % kSegments);
        // Around() turns from +x towards +z: clockwise seen from above.
        if (up)
            g.indices.insert(g.indices.end(), {centre, b, a});
        else
            g.indices.insert(g.indices.end(), {centre, a, b});
    }
}

// Rings of vertices around y, joined into a band; ring r has radius radii[r] at height ys[r]
// with normals normals[r] (the xz part scaled by the ring direction). Rings go bottom to top.
void Band(Geometry& g, const std::vector<float>& ys, const std::vector<float>& radii,
          const std::vector<glm::vec2>& normalsRY, float part) {
    const auto base = uint32_t(g.vertices.size());
    for (size_t r = 0; r < ys.size(); ++r)
        for (int i = 0; i < kSegments; ++i) {
            const glm::vec2 c = Around(i);
            const glm::vec3 n =
                glm::normalize(glm::vec3(c.x * normalsRY[r].x, normalsRY[r].y, c.y * normalsRY[r].x));
            g.vertices.push_back({{c.x * radii[r], ys[r], c.y * radii[r]}, n, part});
        }
    for (size_t r = 0; r + 1 < ys.size(); ++r)
        for (int i = 0; i < kSegments; ++i) {
            const uint32_t a = base + uint32_t(r * kSegments + i);
            const uint32_t b = base + uint32_t(r * kSegments + (i + 1) % kSegments);
            const uint32_t c = a + kSegments, d = b + kSegments;
            // Around() turns clockwise seen from above, so (a, c, d) is counter-clockwise outside.
            g.indices.insert(g.indices.end(), {a, c, d, a, d, b});
        }
}

void Cylinder(Geometry& g) {
    Band(g, {-0.5f, 0.5f}, {0.5f, 0.5f}, {{1, 0}, {1, 0}}, 0);
    Disc(g, 0.5f, true, 1);
    Disc(g, -0.5f, false, 1);
}

void Cone(Geometry& g) {
    // Side normal of a cone of radius 0.5 and height 1: (1, 0.5) in (radial, up), normalised.
    // The apex is a ring of radius 0 so each segment keeps its own normal.
    Band(g, {-0.5f, 0.5f}, {0.5f, 0.0f}, {{1, 0.5f}, {1, 0.5f}}, 0);
    Disc(g, -0.5f, false, 1);
}

// An ellipsoidal end (or a whole sphere) and straight middle: radius 0.5 around y, ends of
// vertical radius ry centred at ±c.
void Capsule(Geometry& g, float c, float ry) {
    std::vector<float> ys, radii;
    std::vector<glm::vec2> normals;
    auto ring = [&](float lat, float centre) {
        // lat in [-pi/2, pi/2]; on the ellipse (0.5 cos, ry sin), normal ~ (cos / 0.5, sin / ry).
        const float cl = std::cos(lat), sl = std::sin(lat);
        ys.push_back(centre + ry * sl);
        radii.push_back(std::max(0.0f, 0.5f * cl));
        normals.push_back({cl / 0.5f, sl / ry});
    };
    for (int r = 0; r <= kRings; ++r)
        ring(-kPi / 2 + kPi / 2 * float(r) / kRings, -c);
    for (int r = 0; r <= kRings; ++r)
        ring(kPi / 2 * float(r) / kRings, c);
    Band(g, ys, radii, normals, 0);
}

} // namespace

int GeometryVariant(MeshKind kind, const glm::vec3& size) {
    if (kind != MeshKind::Capsule) return 0;
    const float d = std::max(std::fabs(size.x), std::fabs(size.z));
    if (d <= 0.0f) return 0;
    const float q = std::clamp(std::fabs(size.y) / d, 1.0f, 8.0f);
    return std::clamp(int(std::lround((q - 1.0f) * 10.0f)), 0, kCapsuleVariants - 1);
}

Geometry BuildGeometry(MeshKind kind, int variant) {
    Geometry g;
    switch (kind) {
    case MeshKind::Box:
        Box(g);
        break;
    case MeshKind::Plane:
        Plane(g);
        break;
    case MeshKind::Cylinder:
        Cylinder(g);
        break;
    case MeshKind::Cone:
        Cone(g);
        break;
    case MeshKind::Sphere:
        Capsule(g, 0.0f, 0.5f);
        break;
    case MeshKind::Capsule: {
        // Height / diameter q; in unit space the ends are 0.5 / q tall so that scaling y by q
        // times the diameter makes them round.
        const float q = 1.0f + 0.1f * float(std::clamp(variant, 0, kCapsuleVariants - 1));
        const float ry = 0.5f / q;
        Capsule(g, 0.5f - ry, ry);
        break;
    }
    default:
        break;
    }
    return g;
}

} // namespace engine
