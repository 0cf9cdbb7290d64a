#include "engine/physics/SpringConstraint.h"

namespace engine::detail {

namespace {

// Bullet's solver adds a row's mixing to the full correction at every iteration instead of
// dividing by it, which converges only while the mixing (relative to the row's mass) stays below
// 1, and slowly near it: rows are solved with at most this much.
constexpr btScalar kMaxSolvedMixing = 0.5f;

} // namespace

SpringConstraint::SpringConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotInA,
                                   const btVector3& pivotInB, btScalar stiffness, btScalar damping)
    : btPoint2PointConstraint(a, b, pivotInA, pivotInB), _stiffness(stiffness), _damping(damping) {}

void SpringConstraint::getInfo1(btConstraintInfo1* info) {
    // Neither stiffness nor damper: the spring holds nothing.
    if (_stiffness <= 0 && _damping <= 0) {
        info->m_numConstraintRows = 0;
        info->nub = 0;
        return;
    }
    btPoint2PointConstraint::getInfo1(info);
}

void SpringConstraint::getInfo2(btConstraintInfo2* info) {
    // The point-to-point rows give the Jacobian, one row per world axis.
    btPoint2PointConstraint::getInfo2(info);
    // Implicit Euler for f = -k x - c v over the step h: a constraint whose error is reduced by
    // h k / (h k + c) per step, softened by a force mixing of 1 / (h k + c).
    const btScalar h = btScalar(1) / info->fps;
    const btScalar soft = h * _stiffness + _damping; // > 0, see getInfo1
    const btRigidBody& a = getRigidBodyA();
    const btRigidBody& b = getRigidBodyB();
    const btVector3 gap =
        b.getCenterOfMassTransform()(getPivotInB()) - a.getCenterOfMassTransform()(getPivotInA());
    for (int row = 0; row < 3; ++row) {
        const int at = row * info->rowskip;
        const btVector3 angularA(info->m_J1angularAxis[at], info->m_J1angularAxis[at + 1],
                                 info->m_J1angularAxis[at + 2]);
        const btVector3 angularB(info->m_J2angularAxis[at], info->m_J2angularAxis[at + 1],
                                 info->m_J2angularAxis[at + 2]);
        // The row's effective inverse mass, as the solver computes it.
        const btScalar inverseMass = a.getInvMass() + b.getInvMass() +
                                     angularA.dot(a.getInvInertiaTensorWorld() * angularA) +
                                     angularB.dot(b.getInvInertiaTensorWorld() * angularB);
        if (inverseMass <= SIMD_EPSILON) continue;
        // The force mixing relative to the row's mass.
        const btScalar mixing = info->fps / (soft * inverseMass);
        if (mixing <= 1) {
            // Mixing above the limit is held at it: the spring keeps its stiffness and rest point
            // but damps a little more (at most twice as much).
            const btScalar solved = btMin(mixing, kMaxSolvedMixing);
            info->m_constraintError[at] = _stiffness * h * inverseMass * solved * gap[row];
            info->cfm[at] = solved;
            continue;
        }
        // A spring soft against its bodies' masses: explicit, an impulse fixed before the solve
        // (the solver clamps to it). Stable here, since h^2 k / m and h c / m are both below 1.
        const btScalar relative = a.getLinearVelocity()[row] + angularA.dot(a.getAngularVelocity()) -
                                  b.getLinearVelocity()[row] + angularB.dot(b.getAngularVelocity());
        const btScalar impulse = h * (_stiffness * gap[row] - _damping * relative);
        info->m_constraintError[at] = 0;
        info->cfm[at] = 0;
        info->m_lowerLimit[at] = impulse;
        info->m_upperLimit[at] = impulse;
    }
}

} // namespace engine::detail
