/*
 * Turns collider settings and the object's transform into world shapes, and keeps the PhysicsWorld
 * told of changes. Enabling registers the collider and disabling removes it; in between, setters
 * store a value and report it through ShapeChanged. A set _proxy is the sign of being registered
 * throughout. WorldBounds works from whatever GetWorldShape returns, so each collider kind only
 * has to describe its own shape.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/ILocalBounds.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Fills what the kinds share; the caller must still set the sizes, scaled to world units.
WorldShape PlacedShape(const Collider& c, ColliderKind kind) {
    const Transform& t = c.GetTransform();
    WorldShape s;
    s.kind = kind;
    s.center = t.TransformPoint(c.Center());
    s.rotation = t.Rotation();
    return s;
}

float MaxComponent(const glm::vec3& v) {
    return std::max({v.x, v.y, v.z});
}

} // namespace

Collider::~Collider() {
    // Normally gone in OnDisable; this covers a collider freed while still registered.
    if (_proxy.get())
        if (PhysicsWorld* pw = PhysicsWorld::Current()) pw->RemoveCollider(*this);
}

glm::vec3 Collider::Center() const {
    glm::vec3 center = _center, size;
    if (!_centerSet && FitsLocalBounds()) FindLocalBounds(GetObject(), center, size);
    return center;
}

void Collider::SetCenter(const glm::vec3& center) {
    _centerSet = true;
    if (center == _center) return;
    _center = center;
    ShapeChanged();
}

void Collider::SetTrigger(bool trigger) {
    if (trigger == _isTrigger) return;
    _isTrigger = trigger;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    // Without a proxy there is no registered shape to refresh, so the new value is merely stored.
    if (_proxy.get()) PhysicsWorld::Current()->ColliderChanged(*this);
}

void Collider::OnEnable() {
    GetWorld().System<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisable() {
    if (_proxy.get()) PhysicsWorld::Current()->RemoveCollider(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
    // A trigger reports no body even when its object has one, and a disabled body counts as none.
    if (_isTrigger) return nullptr;
    Rigidbody* rb = GetComponent<Rigidbody>();
    return rb && rb->IsActiveAndEnabled() ? rb : nullptr;
}

Bounds Collider::WorldBounds() const {
    const WorldShape s = GetWorldShape();
    const glm::mat3 r = glm::mat3_cast(s.rotation);
    glm::vec3 extents;
    switch (s.kind) {
    case ColliderKind::Box: {
        // Each world axis takes the projections of the three rotated half edges.
        const glm::mat3 a(glm::abs(r[0]), glm::abs(r[1]), glm::abs(r[2]));
        // A cube with half extents of 1 turned 45 degrees about y reaches 0.707 + 0.707 = 1.414
        // along x and z.
        extents = a * s.halfExtents;
        break;
    }
    case ColliderKind::Sphere:
        extents = glm::vec3(s.radius);
        break;
    case ColliderKind::Capsule:
        // The inner segment is projected onto the world axes, then the radius is added on every
        // side, as the round ends reach equally far in all directions.
        extents = glm::abs(r[s.axis]) * s.halfHeight + glm::vec3(s.radius);
        break;
    }
    return Bounds::FromCenterExtents(s.center, extents);
}

// ---------------------------------------------------------------------------------------------

glm::vec3 BoxCollider::Size() const {
    glm::vec3 center, size = _size;
    if (!_sizeSet) FindLocalBounds(GetObject(), center, size);
    return glm::max(size, glm::vec3(0.0f));
}

void BoxCollider::SetSize(const glm::vec3& size) {
    _sizeSet = true;
    const glm::vec3 s = glm::max(size, glm::vec3(0.0f));
    if (s == _size) return;
    _size = s;
    ShapeChanged();
}

WorldShape BoxCollider::GetWorldShape() const {
    WorldShape s = PlacedShape(*this, ColliderKind::Box);
    // A mirrored object has negative scale, so the absolute value keeps the half extents from
    // turning negative.
    s.halfExtents = glm::abs(Size() * GetTransform().LossyScale()) * 0.5f;
    return s;
}

void SphereCollider::SetRadius(float radius) {
    radius = std::max(radius, 0.0f);
    if (radius == _radius) return;
    _radius = radius;
    ShapeChanged();
}

WorldShape SphereCollider::GetWorldShape() const {
    WorldShape s = PlacedShape(*this, ColliderKind::Sphere);
    // A sphere can't become an ellipsoid, so the largest scale wins: radius 0.5 under scale (1, 2,
    // 1) gives 1.
    s.radius = _radius * MaxComponent(glm::abs(GetTransform().LossyScale()));
    return s;
}

void CapsuleCollider::SetRadius(float radius) {
    radius = std::max(radius, 0.0f);
    if (radius == _radius) return;
    _radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height = std::max(height, 0.0f);
    if (height == _height) return;
    _height = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    // The axis later indexes the scale vector and the rotation's columns, so a bad value is
    // refused before anything changes.
    if (axis < 0 || axis > 2) throw std::invalid_argument("capsule direction must be 0 (x), 1 (y) or 2 (z)");
    if (axis == _direction) return;
    _direction = axis;
    ShapeChanged();
}

WorldShape CapsuleCollider::GetWorldShape() const {
    WorldShape s = PlacedShape(*this, ColliderKind::Capsule);
    const glm::vec3 scale = glm::abs(GetTransform().LossyScale());
    const int a = _direction;
    s.axis = a;
    // The two axes across the capsule set its radius; for y (1) these are z (2) and x (0).
    s.radius = _radius * std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
    // Height includes both round ends and is held to at least the diameter, so halfHeight can't go
    // negative. At scale 1 and radius 0.5, height 2 gives 0.5, while height 0.4 is raised to 1 and
    // gives 0, a sphere.
    const float height = std::max(_height * scale[a], 2.0f * s.radius);
    s.halfHeight = height * 0.5f - s.radius;
    return s;
}

} // namespace engine
