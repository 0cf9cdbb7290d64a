#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Layers.h"
#include "engine/core/ScopedHook.h"
#include "engine/physics/Physics.h"

namespace engine {

class World;
class Collider;
class Rigidbody;
class SpringJoint;

// The physics scene of one World, on Bullet: a World system (world.System<PhysicsWorld>()), made
// on first use (the first collider, body or query) and gone with the World, after every object.
// Its "Physics" entry steps it in the FixedUpdate phase, right after FixedComponents.
//
// Each fixed step (0.02 s of scaled time) is simulated in equal substeps (see MinSubsteps), island
// by island: dynamic bodies joined through joints make an island (a kinematic body ends one), and
// only an island with a stiff spring takes more substeps than the rest. Before the step,
// kinematic bodies and static colliders take their poses from their transforms (kinematic bodies
// move along a straight line over the substeps); after it, dynamic bodies write theirs back.
// Queries see the transforms as they are at the moment of the query; they resync only the
// colliders and bodies whose transforms changed since the last one.
//
// Layers: bodies and colliders collide unless their layers were set apart with
// IgnoreLayerCollision; ray casts test the layers in their mask. A ray that starts inside a
// collider does not hit that collider. Colliders that are not working (inactive object or
// disabled component) take no part in anything.
//
// From the first physics world on, Bullet takes its memory from RecycledBlocks: once play has
// warmed up, objects leaving play and coming back, and boxes moving between the broadphase's
// trees, allocate nothing.
class PhysicsWorld {
public:
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    ~PhysicsWorld();

    // See Physics::Raycast.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit = nullptr,
                 float maxDistance = Physics::Infinity, LayerMask mask = LayerMask::DefaultRaycastLayers(),
                 QueryTriggers triggers = QueryTriggers::Collide);

    // Metres per second squared; (0, -9.81, 0) by default.
    glm::vec3 Gravity() const;
    void SetGravity(const glm::vec3& gravity);
    // Each island runs the fixed step in equal substeps: at least MinSubsteps() [Limits: 1..32;
    // default 1], and as many as its stiffest spring joint needs to swing true. Springs are
    // stable at any step; an overdamped one (damper c at least 2 sqrt(k m), as the rope's
    // 100 N/m, 10 Ns/m on 0.1 kg links) needs no substeps, a lighter damped one of k N/m on
    // bodies of m kg substeps no longer than 0.25 sqrt(m / k), at most 32. Bodies on no such
    // island take MinSubsteps().
    int MinSubsteps() const { return _minSubsteps; }
    void SetMinSubsteps(int substeps);
    // The most substeps any island took in the latest step.
    int LastSubsteps() const;
    // Bodies and colliders on layers a and b (0..31) pass through each other while ignored.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // Simulates `dt` seconds now, as the fixed step does [Limits: dt >= 0].
    void Simulate(float dt);
    // Brings the physics scene up to date with the transforms (done before every step and query).
    void SyncTransforms();

    // What is in the physics scene now (after SyncTransforms).
    size_t StaticColliderCount() const;
    size_t BodyCount() const;
    size_t JointCount() const;

private:
    friend class Collider;
    friend class Rigidbody;
    friend class SpringJoint;
    struct Impl;

    friend class World;
    explicit PhysicsWorld(World& world);
    // The current World's, or null.
    static PhysicsWorld* Current();

    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void ColliderChanged(Collider& c);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void BodyChanged(Rigidbody& rb, bool rebuild);
    void SetBodyVelocity(Rigidbody& rb, const glm::vec3* linear, const glm::vec3* angular);
    void ReadBodyVelocity(const Rigidbody& rb, glm::vec3& linear, glm::vec3& angular) const;
    void AddJoint(SpringJoint& j);
    void RemoveJoint(SpringJoint& j);
    void JointChanged(SpringJoint& j);

    World* _world;
    int _minSubsteps = 1;
    std::unique_ptr<Impl> _impl;
    ScopedHook _step;
};

} // namespace engine
