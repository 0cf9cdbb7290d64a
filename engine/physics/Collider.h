#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/physics/Bounds.h"

namespace engine {

class Rigidbody;

namespace detail {
struct ColliderProxy;
// A pointer into the physics world that a copied component must not share: copies start empty.
template <class T>
class PhysicsLink {
public:
    PhysicsLink() = default;
    PhysicsLink(const PhysicsLink&) {}
    PhysicsLink& operator=(const PhysicsLink&) { return *this; }
    T* get() const { return _p; }
    void set(T* p) { _p = p; }

private:
    T* _p = nullptr;
};
} // namespace detail

enum class ColliderKind { Box, Sphere, Capsule };

// A collider's shape placed in world space: the transform's position, rotation and scale
// applied to the collider's own centre and dimensions.
struct WorldShape {
    ColliderKind kind = ColliderKind::Box;
    glm::vec3 center{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Box: half the size along each of the rotated axes.
    glm::vec3 halfExtents{0.0f};
    // Sphere and capsule.
    float radius = 0.0f;
    // Capsule: half the distance between the centres of its two caps, along `axis` (0 x, 1 y, 2 z)
    // of `rotation`.
    float halfHeight = 0.0f;
    int axis = 1;
};

// Base of the box, sphere and capsule colliders. A collider follows its object's transform. While
// it works (object active, component enabled) ray casts see it and bodies collide with it; on an
// object with a Rigidbody it is part of that body's shape (unless it is a trigger), otherwise it
// is static. A trigger takes part in ray casts but never pushes anything.
// Scene fields: "center" [(x, y, z)] local offset, "isTrigger".
class Collider : public Component {
public:
    static void Describe(TypeBuilder<Collider>& t);
public:
    Collider() = default;
    Collider(const Collider&) = default;
    ~Collider() override;

    // Offset of the shape from the object's origin, in the object's local space. Unless set, a
    // shape that fits its object's mesh (a box given no size) takes the mesh's centre.
    glm::vec3 Center() const;
    void SetCenter(const glm::vec3& center);
    // The centre as written (the described field; read without an object).
    const glm::vec3& GivenCenter() const { return _center; }
    bool IsTrigger() const { return _isTrigger; }
    void SetTrigger(bool trigger);

    virtual ColliderKind Kind() const = 0;
    // The shape in world space now, from the transform; also for inactive objects.
    virtual WorldShape GetWorldShape() const = 0;
    // The axis-aligned box around the shape in world space, from the transform (not from the
    // physics world), so it is right for inactive objects and between physics steps.
    Bounds WorldBounds() const;
    // The working Rigidbody on this object that this collider is part of, or null (also for triggers).
    Rigidbody* AttachedRigidbody() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Call when a dimension changed, so the physics world rebuilds the shape.
    void ShapeChanged();
    // Whether the shape takes its object's mesh box (ILocalBounds) for what it was not given.
    virtual bool FitsLocalBounds() const { return false; }

private:
    friend class PhysicsWorld;
    glm::vec3 _center{0.0f};
    bool _centerSet = false;
    bool _isTrigger = false;
    detail::PhysicsLink<detail::ColliderProxy> _proxy;
};

// Scene fields: "size" [(x, y, z)] edge lengths before scaling. Until a size is set, the box is
// its object's mesh box (size, and centre unless set), read whenever the shape is; with no mesh
// it is (1, 1, 1).
class BoxCollider final : public Collider {
public:
    static void Describe(TypeBuilder<BoxCollider>& t);
public:
    glm::vec3 Size() const;
    // [Limits: each >= 0]
    void SetSize(const glm::vec3& size);
    // The size as written (the described field; read without an object).
    const glm::vec3& GivenSize() const { return _size; }

    ColliderKind Kind() const override { return ColliderKind::Box; }
    WorldShape GetWorldShape() const override;

protected:
    bool FitsLocalBounds() const override { return !_sizeSet; }

private:
    glm::vec3 _size{1.0f};
    bool _sizeSet = false;
};

// Scene fields: "radius", default 0.5; scaled by the largest axis of the object's scale.
class SphereCollider final : public Collider {
public:
    static void Describe(TypeBuilder<SphereCollider>& t);
public:
    float Radius() const { return _radius; }
    // [Limits: >= 0]
    void SetRadius(float radius);

    ColliderKind Kind() const override { return ColliderKind::Sphere; }
    WorldShape GetWorldShape() const override;

private:
    float _radius = 0.5f;
};

// Scene fields: "radius" (0.5), "height" (2, from end to end, caps included; never below two
// radii), "direction" (axis of the capsule: 0 x, 1 y, 2 z; default 1).
class CapsuleCollider final : public Collider {
public:
    static void Describe(TypeBuilder<CapsuleCollider>& t);
public:
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Height() const { return _height; }
    void SetHeight(float height);
    int Direction() const { return _direction; }
    // [Limits: 0, 1 or 2]
    void SetDirection(int axis);

    ColliderKind Kind() const override { return ColliderKind::Capsule; }
    WorldShape GetWorldShape() const override;

private:
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

} // namespace engine
