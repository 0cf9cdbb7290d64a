#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace detail {
struct JointProxy;
}

// A spring of rest length zero between a point on this object's body (`anchor`) and a point on
// the connected body (`connectedAnchor`), or a fixed world point when there is no connected body.
// It pulls along the line between the two points with `spring` newtons per metre of separation
// and resists their relative motion with `damper` newton seconds per metre; the bodies turn
// freely about the points. The joint adds a Rigidbody to its object if there is none. While the
// connected body does not work (inactive, disabled) or is destroyed, the joint holds nothing.
// Scene fields: "connectedBody" (reference), "anchor", "connectedAnchor" [(x, y, z)],
// "autoConfigureConnectedAnchor" (true), "spring" (10), "damper" (0.2), "enableCollision" (false).
class SpringJoint final : public Component {
public:
    static void Describe(TypeBuilder<SpringJoint>& t);
public:
    SpringJoint() = default;
    SpringJoint(const SpringJoint&) = default;
    ~SpringJoint() override;

    Rigidbody* ConnectedBody() const { return _connectedBody.Get(); }
    void SetConnectedBody(Rigidbody* body);
    // In this object's local space.
    const glm::vec3& Anchor() const { return _anchor; }
    void SetAnchor(const glm::vec3& anchor);
    // In the connected body's local space, or world space without one. With
    // autoConfigureConnectedAnchor it is the point where the anchor is when the joint is first
    // enabled, or when its connected body or anchor is set on a working joint (so the spring
    // starts relaxed).
    const glm::vec3& ConnectedAnchor() const { return _connectedAnchor; }
    void SetConnectedAnchor(const glm::vec3& anchor);
    bool AutoConfigureConnectedAnchor() const { return _autoConfigure; }
    void SetAutoConfigureConnectedAnchor(bool on);
    // Newtons per metre [Limits: >= 0].
    float Spring() const { return _spring; }
    void SetSpring(float spring);
    // Newton seconds per metre [Limits: >= 0].
    float Damper() const { return _damper; }
    void SetDamper(float damper);
    // Whether the two bodies collide with each other.
    bool EnableCollision() const { return _enableCollision; }
    void SetEnableCollision(bool on);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const CloneMap& map) override;

private:
    friend class PhysicsWorld;
    void Changed();
    void ConfigureAnchor();
    void Reconfigure();

    Ref<Rigidbody> _connectedBody;
    glm::vec3 _anchor{0.0f};
    glm::vec3 _connectedAnchor{0.0f};
    bool _autoConfigure = true;
    bool _anchorConfigured = false;
    float _spring = 10.0f;
    float _damper = 0.2f;
    bool _enableCollision = false;
    detail::PhysicsLink<detail::JointProxy> _proxy;
};

} // namespace engine
