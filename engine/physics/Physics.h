#pragma once

#include <glm/glm.hpp>

#include "engine/core/Layers.h"

namespace engine {

class Collider;
class Object;
class Rigidbody;

// A half line: where it starts and where it goes. `direction` need not be normalised.
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    // The point `distance` along the normalised direction.
    glm::vec3 GetPoint(float distance) const { return origin + glm::normalize(direction) * distance; }
};

// Whether ray casts report trigger colliders.
enum class QueryTriggers { Collide, Ignore };

// The nearest hit of a ray cast. The pointers stay valid while the hit collider lives; do not
// keep them across frames (take a Ref).
struct RaycastHit {
    Collider* collider = nullptr;
    Object* object = nullptr;
    // The body the collider belongs to, if any.
    Rigidbody* rigidbody = nullptr;
    // Where the ray met the collider's surface, and the surface's outward unit normal there.
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    // From the ray's origin to `point`, in metres.
    float distance = 0.0f;
};

// Ray casts against the current World's physics world (see PhysicsWorld for the rules).
class Physics {
public:
    static constexpr float Infinity = 1e30f;

    // [in] origin     where the ray starts [(x, y, z)]
    // [in] direction  where it goes; any length above zero [(x, y, z)]
    // [out] hit       [opt] the nearest hit, written only when something is hit
    // [in] maxDistance metres along the ray [Limits: > 0; Infinity = unlimited]
    // [in] mask       the layers to test; by default all but "Ignore Raycast"
    // Returns whether anything was hit.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit = nullptr,
                        float maxDistance = Infinity, LayerMask mask = LayerMask::DefaultRaycastLayers(),
                        QueryTriggers triggers = QueryTriggers::Collide);
    static bool Raycast(const Ray& ray, RaycastHit* hit = nullptr, float maxDistance = Infinity,
                        LayerMask mask = LayerMask::DefaultRaycastLayers(),
                        QueryTriggers triggers = QueryTriggers::Collide) {
        return Raycast(ray.origin, ray.direction, hit, maxDistance, mask, triggers);
    }
};

} // namespace engine
