#pragma once

#include <btBulletDynamicsCommon.h>

namespace engine::detail {

// A spring of rest length zero between a point on each body, three rows (one per world axis)
// where a general joint has six. Where the spring is stiff against its bodies' masses it is
// solved implicitly: each substep the solver finds the force the spring and damper have at the
// substep's end (a constraint softened by a force mixing taken from the stiffness, the damper and
// the step), which stays stable at any step, so a stiff, heavily damped rope of light links needs
// no substeps. Where it is soft against them it is an explicit force, exact and stable there.
// The bodies turn freely about the points.
class SpringConstraint final : public btPoint2PointConstraint {
public:
    SpringConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotInA, const btVector3& pivotInB,
                     btScalar stiffness, btScalar damping);

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;

private:
    btScalar _stiffness;
    btScalar _damping;
};

} // namespace engine::detail
