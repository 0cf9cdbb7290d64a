// Scene fields of the physics components.
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/reflect/Reflect.h"

// Ties each scene field name to a getter and setter pair, so a described value goes through the
// component's own methods and not straight into its members. The concrete colliders pick up the
// shared fields by naming Collider as their base.
GS_ENUM_TRAITS(engine::CollisionDetection, Discrete, Continuous, ContinuousDynamic);

// Collider is abstract, so it has no entry here.
GS_REGISTER_TYPE(engine::BoxCollider)
GS_REGISTER_TYPE(engine::SphereCollider)
GS_REGISTER_TYPE(engine::CapsuleCollider)
GS_REGISTER_TYPE(engine::Rigidbody)
GS_REGISTER_TYPE(engine::SpringJoint)

namespace engine {

void Collider::Describe(TypeBuilder<Collider>& t) {
    // GivenCenter, not Center: the latter may answer with the mesh's centre, which needs an
    // object.
    t.Field<&Collider::GivenCenter, &Collider::SetCenter>("center")
        .Field<&Collider::IsTrigger, &Collider::SetTrigger>("isTrigger");
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    // GivenSize stays (1, 1, 1) until a size is set, even while the shape follows the mesh box.
    t.Base<Collider>().Field<&BoxCollider::GivenSize, &BoxCollider::SetSize>("size");
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    // A radius of 0 is accepted; MakeShape raises it to 1e-4.
    t.Base<Collider>().Field<&SphereCollider::Radius, &SphereCollider::SetRadius>("radius").AtLeast(0);
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    // Height counts the caps: at unit scale the defaults, 2 and 0.5, put the cap centres 1 apart,
    // a halfHeight of 0.5.
    t.Base<Collider>()
        .Field<&CapsuleCollider::Radius, &CapsuleCollider::SetRadius>("radius")
        .AtLeast(0)
        .Field<&CapsuleCollider::Height, &CapsuleCollider::SetHeight>("height")
        .AtLeast(0)
        .Field<&CapsuleCollider::Direction, &CapsuleCollider::SetDirection>("direction");
}

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
    // A mass of 0 does not make the body static: BuildBody raises it to 1e-4 unless it is
    // kinematic. Drag is a rate, so 1 loses about 63% of the velocity per second.
    t.Field<&Rigidbody::Mass, &Rigidbody::SetMass>("mass")
        .AtLeast(0)
        .Field<&Rigidbody::Drag, &Rigidbody::SetDrag>("drag")
        .Field<&Rigidbody::AngularDrag, &Rigidbody::SetAngularDrag>("angularDrag")
        .Field<&Rigidbody::UseGravity, &Rigidbody::SetUseGravity>("useGravity")
        .Field<&Rigidbody::IsKinematic, &Rigidbody::SetKinematic>("isKinematic")
        .Field<&Rigidbody::SolverIterations, &Rigidbody::SetSolverIterations>("solverIterations")
        .Field<&Rigidbody::SolverVelocityIterations, &Rigidbody::SetSolverVelocityIterations>("solverVelocityIterations")
        .Field<&Rigidbody::GetCollisionDetection, &Rigidbody::SetCollisionDetection>("collisionDetection");
}

// With autoConfigureConnectedAnchor on, the first BuildJoint to get past its body checks
// overwrites connectedAnchor. Spring and damper also set the substeps: spring 400 on mass 1 with a
// damper below 40 allows 0.0125 s, so a 0.02 s step takes two.
void SpringJoint::Describe(TypeBuilder<SpringJoint>& t) {
    // The connected body is set by the code that builds the chain.
    t.Field<&SpringJoint::Anchor, &SpringJoint::SetAnchor>("anchor")
        .Field<&SpringJoint::ConnectedAnchor, &SpringJoint::SetConnectedAnchor>("connectedAnchor")
        .Field<&SpringJoint::AutoConfigureConnectedAnchor, &SpringJoint::SetAutoConfigureConnectedAnchor>(
            "autoConfigureConnectedAnchor")
        .Field<&SpringJoint::Spring, &SpringJoint::SetSpring>("spring")
        .Field<&SpringJoint::Damper, &SpringJoint::SetDamper>("damper")
        .Field<&SpringJoint::EnableCollision, &SpringJoint::SetEnableCollision>("enableCollision");
}

} // namespace engine
