/*
 * Holds a spring's settings and derives the connected anchor from the object's own anchor when
 * auto-configuration is on. `_anchorConfigured` records that this was done, so disabling and
 * enabling again keeps the point. Setters reach PhysicsWorld through Changed, which does nothing
 * while `_proxy` is unset.
 */
#include "engine/physics/SpringJoint.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

SpringJoint::~SpringJoint() {
    if (_proxy.get())
        if (PhysicsWorld* pw = PhysicsWorld::Current()) pw->RemoveJoint(*this);
}

void SpringJoint::OnCreate() {
    if (!GetComponent<Rigidbody>()) GetObject().AddComponent<Rigidbody>();
}

void SpringJoint::OnEnable() {
    // Must come before AddJoint, so that the joint enters the world with its connected anchor
    // already in place.
    if (_autoConfigure && !_anchorConfigured) ConfigureAnchor();
    GetWorld().System<PhysicsWorld>().AddJoint(*this);
}

void SpringJoint::ConfigureAnchor() {
    // Goes through world space: with unrotated, unscaled objects, anchor (0, 1, 0) on an object at
    // (5, 0, 0) is world (5, 1, 0), which a connected body at (5, 3, 0) stores as (0, -2, 0).
    const glm::vec3 worldAnchor = GetTransform().TransformPoint(_anchor);
    const Rigidbody* other = ConnectedBody();
    _connectedAnchor = other ? other->GetTransform().InverseTransformPoint(worldAnchor) : worldAnchor;
    _anchorConfigured = true;
}

void SpringJoint::Reconfigure() {
    _anchorConfigured = false;
    // Off a live object it happens when the joint is first enabled.
    if (_autoConfigure && IsActiveAndEnabled()) ConfigureAnchor();
    Changed();
}

void SpringJoint::OnDisable() {
    if (_proxy.get()) PhysicsWorld::Current()->RemoveJoint(*this);
}

void SpringJoint::OnCloned(const CloneMap& map) {
    _connectedBody = map.Map(_connectedBody);
}

void SpringJoint::Changed() {
    if (_proxy.get()) PhysicsWorld::Current()->JointChanged(*this);
}

void SpringJoint::SetConnectedBody(Rigidbody* body) {
    _connectedBody = Ref<Rigidbody>(body);
    Reconfigure();
}

void SpringJoint::SetAnchor(const glm::vec3& anchor) {
    _anchor = anchor;
    // Moving the anchor invalidates a derived connected anchor, but leaves an explicitly set one
    // alone.
    if (_autoConfigure)
        Reconfigure();
    else
        Changed();
}

void SpringJoint::SetConnectedAnchor(const glm::vec3& anchor) {
    _connectedAnchor = anchor;
    // Without this, the next Reconfigure or first enable would overwrite the point given here.
    _autoConfigure = false;
    Changed();
}

void SpringJoint::SetAutoConfigureConnectedAnchor(bool on) {
    // Switching off keeps the connected anchor last in use; switching on derives it afresh.
    _autoConfigure = on;
    Reconfigure();
}

void SpringJoint::SetSpring(float spring) {
    _spring = std::max(spring, 0.0f);
    Changed();
}

void SpringJoint::SetDamper(float damper) {
    _damper = std::max(damper, 0.0f);
    Changed();
}

void SpringJoint::SetEnableCollision(bool on) {
    _enableCollision = on;
    Changed();
}

} // namespace engine
