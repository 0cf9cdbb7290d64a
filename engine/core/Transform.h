#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class Object;
class Transform;

// Hears when a watched transform's world pose may have changed: its own move, a parent's, or a
// new parent. The physics scene keeps one per collider and body, to resync only what moved.
// Called on the thread that moved the transform.
class TransformObserver {
public:
    TransformObserver() = default;
    // Copies watch nothing.
    TransformObserver(const TransformObserver&) {}
    TransformObserver& operator=(const TransformObserver&) { return *this; }

    // Hears `t` from now on, and nothing else (null: nothing).
    void Watch(Transform* t);
    Transform* Watched() const { return _watched; }
    virtual void TransformChanged() = 0;

protected:
    ~TransformObserver() { Watch(nullptr); }

private:
    friend class Transform;
    Transform* _watched = nullptr;
    TransformObserver* _next = nullptr;
};

// Position, rotation and scale of an object relative to its parent, and the hierarchy.
// Conventions: y is up, forward is +z, right is +x; angles in degrees where they are Euler angles.
class Transform {
public:
    explicit Transform(Object& owner) : _object(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    ~Transform();

    Object& GetObject() const { return *_object; }

    // Local (relative to the parent).
    const glm::vec3& LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const glm::vec3& p);
    const glm::quat& LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const glm::quat& q);
    const glm::vec3& LocalScale() const { return _localScale; }
    void SetLocalScale(const glm::vec3& s);
    // Euler angles in degrees, applied z, then x, then y.
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World space.
    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& q);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 LossyScale() const;
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
    void SetForward(const glm::vec3& forward);
    // Turns forward towards the world point, keeping `up` as close to up as possible.
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& up = {0, 1, 0});

    const glm::mat4& LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const { return Rotation() * d; }
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(Rotation()) * d; }

    // Hierarchy.
    Transform* Parent() const { return _parent; }
    // Moves this transform under `parent` (null: to the scene root). With worldPositionStays the
    // world pose is kept, otherwise the local values are.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t ChildCount() const { return _children.size(); }
    Transform* GetChild(size_t i) const { return _children.at(i); }
    const std::vector<Transform*>& Children() const { return _children; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(-1); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Transform& ancestor) const;
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    Transform& Root();

    // Counts pose and hierarchy changes of all transforms. A cache of world poses (the physics
    // scene) compares it with the value it last saw to skip a resync when nothing moved.
    static uint64_t ChangeCount() { return s_changeCount.load(std::memory_order_relaxed); }

private:
    friend class Object;
    friend class World;
    friend class TransformObserver;
    void MarkDirty();
    glm::quat ParentRotation() const;

    Object* _object;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
    mutable glm::mat4 _world{1.0f};
    mutable bool _dirty = true;
    TransformObserver* _observers = nullptr;

    static inline std::atomic<uint64_t> s_changeCount{0};
};

// Euler angles in degrees (z, then x, then y) to a rotation, and back.
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);
// A rotation whose forward (+z) points along `forward`, with `up` kept as near up as possible.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});

} // namespace engine
