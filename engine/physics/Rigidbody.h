#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

namespace engine {

namespace detail {
struct BodyProxy;
}

enum class ForceMode {
    Force,         // newtons, spread over the next fixed step
    Acceleration,  // metres per second squared over the next fixed step, whatever the mass
    Impulse,       // newton seconds, at once
    VelocityChange // metres per second, at once, whatever the mass
};

enum class CollisionDetection { Discrete, Continuous, ContinuousDynamic };

// A physics body on an object; the object's non-trigger colliders make its shape, and its
// centre of mass is the object's origin. Kinematic: the physics step takes the body's pose from
// the transform (moving it smoothly over the step, so it pushes and pulls what it touches).
// Dynamic: gravity, forces, contacts and joints move it, and the pose is written back to the
// transform after each fixed step; setting the transform of a dynamic body teleports it.
// Scene fields: "mass" (1), "drag" (0), "angularDrag" (0.05), "useGravity" (true), "isKinematic"
// (false), "solverIterations" (6), "solverVelocityIterations" (1), "collisionDetection" (Discrete).
class Rigidbody final : public Component {
public:
    static void Describe(TypeBuilder<Rigidbody>& t);
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody&) = default;
    ~Rigidbody() override;

    float Mass() const { return _mass; }
    // Kilograms [Limits: > 0; smaller values are raised to 1e-4].
    void SetMass(float mass);
    // Linear drag per second: without other forces velocity falls by the factor exp(-drag) a second.
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool use);
    bool IsKinematic() const { return _isKinematic; }
    void SetKinematic(bool kinematic);
    // Solver passes for the joints on this body (the larger of a joint's two bodies counts).
    // Our solver has one iteration count, so the larger of the two values below is used.
    int SolverIterations() const { return _solverIterations; }
    void SetSolverIterations(int n);
    int SolverVelocityIterations() const { return _solverVelocityIterations; }
    void SetSolverVelocityIterations(int n);
    CollisionDetection GetCollisionDetection() const { return _collisionDetection; }
    // Continuous detection sweeps a fast single-shape body so it does not pass through thin walls.
    void SetCollisionDetection(CollisionDetection mode);

    // World-space velocity in metres per second; a kinematic body reports how it moved in the
    // last step.
    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    // Radians per second about the world axes.
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(const glm::vec3& velocity);
    // Through the centre of mass; ignored by kinematic bodies.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    void Changed(bool rebuild);

    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    int _solverIterations = 6;
    int _solverVelocityIterations = 1;
    CollisionDetection _collisionDetection = CollisionDetection::Discrete;
    // Held here while the body is not in the physics world.
    glm::vec3 _velocity{0.0f};
    glm::vec3 _angularVelocity{0.0f};
    // Force and acceleration asked for since the last step; applied on every substep of the next.
    glm::vec3 _pendingForce{0.0f};
    glm::vec3 _pendingAcceleration{0.0f};
    detail::PhysicsLink<detail::BodyProxy> _proxy;
};

} // namespace engine
