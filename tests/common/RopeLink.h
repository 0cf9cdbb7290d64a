#pragma once

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"

namespace engine::testing {

// Makes `link` one link of a rope as the game builds it: hung on `previous` by a spring of
// 100 N/m, damper 10, mass 0.1 kg. Returns the link's body.
inline Rigidbody& MakeRopeLink(Object& link, Rigidbody* previous) {
    auto& joint = link.AddComponent<SpringJoint>();
    joint.SetConnectedBody(previous);
    joint.SetSpring(100);
    joint.SetDamper(10);
    link.AddComponent<SphereCollider>().SetRadius(0.1f);
    auto* body = link.GetComponent<Rigidbody>();
    body->SetMass(0.1f);
    body->SetDrag(0.1f);
    body->SetAngularDrag(0.1f);
    body->SetSolverIterations(16);
    body->SetSolverVelocityIterations(16);
    body->SetCollisionDetection(CollisionDetection::ContinuousDynamic);
    return *body;
}

} // namespace engine::testing
