/*
 * Keeps a body's settings and velocity and passes changes on to PhysicsWorld while `_proxy` is
 * set, which is the mark of being in that world. Setters store the value first and then call
 * Changed, so they also work on a body that is out of the world. Velocities have two sources:
 * PhysicsWorld while linked, the stored fields otherwise.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Unlike OnDisable, this allows for there being no current physics world any more.
Rigidbody::~Rigidbody() {
    if (_proxy.get())
        if (PhysicsWorld* pw = PhysicsWorld::Current()) pw->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    GetWorld().System<PhysicsWorld>().AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (_proxy.get()) PhysicsWorld::Current()->RemoveBody(*this);
}

// Mass, the kinematic flag and both iteration counts ask for a rebuild; drag, gravity and
// collision detection do not.
void Rigidbody::Changed(bool rebuild) {
    if (_proxy.get()) PhysicsWorld::Current()->BodyChanged(*this, rebuild);
}

void Rigidbody::SetMass(float mass) {
    // Clamped before the comparison, so a second SetMass(0) finds 1e-4 already stored and causes
    // no rebuild. The floor also keeps the division by mass in AddForce away from zero.
    mass = std::max(mass, 1e-4f);
    if (mass == _mass) return;
    _mass = mass;
    Changed(true);
}

void Rigidbody::SetDrag(float drag) {
    _drag = std::max(drag, 0.0f);
    Changed(false);
}

void Rigidbody::SetAngularDrag(float drag) {
    _angularDrag = std::max(drag, 0.0f);
    Changed(false);
}

void Rigidbody::SetUseGravity(bool use) {
    if (use == _useGravity) return;
    _useGravity = use;
    Changed(false);
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (kinematic == _isKinematic) return;
    _isKinematic = kinematic;
    Changed(true);
}

void Rigidbody::SetSolverIterations(int n) {
    _solverIterations = std::max(n, 1);
    Changed(true);
}

void Rigidbody::SetSolverVelocityIterations(int n) {
    _solverVelocityIterations = std::max(n, 1);
    Changed(true);
}

void Rigidbody::SetCollisionDetection(CollisionDetection mode) {
    _collisionDetection = mode;
    Changed(false);
}

glm::vec3 Rigidbody::Velocity() const {
    if (!_proxy.get()) return _velocity;
    glm::vec3 linear, angular;
    PhysicsWorld::Current()->ReadBodyVelocity(*this, linear, angular);
    return linear;
}

glm::vec3 Rigidbody::AngularVelocity() const {
    if (!_proxy.get()) return _angularVelocity;
    glm::vec3 linear, angular;
    PhysicsWorld::Current()->ReadBodyVelocity(*this, linear, angular);
    return angular;
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    _velocity = velocity;
    if (_proxy.get()) PhysicsWorld::Current()->SetBodyVelocity(*this, &velocity, nullptr);
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
    _angularVelocity = velocity;
    if (_proxy.get()) PhysicsWorld::Current()->SetBodyVelocity(*this, nullptr, &velocity);
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    // Dropped rather than kept, so nothing is waiting if the body later becomes dynamic.
    if (_isKinematic) return;
    switch (mode) {
    case ForceMode::Force:
        // Calls add up: two of 3 N leave 6 N pending.
        _pendingForce += force;
        break;
    case ForceMode::Acceleration:
        _pendingAcceleration += force;
        break;
    case ForceMode::Impulse:
        // Starts from the current velocity, so repeated impulses accumulate; 4 N s on 2 kg adds 2
        // m/s.
        SetVelocity(Velocity() + force / _mass);
        break;
    case ForceMode::VelocityChange:
        SetVelocity(Velocity() + force);
        break;
    }
}

} // namespace engine
