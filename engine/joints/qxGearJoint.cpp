#include "engine/joints/qxGearJoint.h"

#include "engine/foundation/qxInputCheck.h"

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxTimeStep.h"
#include "engine/joints/qxPrismaticJoint.h"
#include "engine/joints/qxRevoluteJoint.h"

#include <cassert>

// Gear joint: couples the coordinates of two revolute or prismatic joints.
// Constraint: C = coordinate1 + ratio * coordinate2 - constant, where a revolute coordinate is the angle
// B - A (minus the reference) and a prismatic one the translation dot(axis, pB - pA) along its axis.
// Each coordinate's Jacobian is [0, -1, 0, 1] in the angles (revolute), or for a prismatic joint with axis u
// [-u, -cross(rA, u), u, cross(rB, u)] with rA measured from its ground body's centre to its anchor. The gear's
// J is J1 + ratio * J2, acting on four bodies (each coupled joint's ground and moving body), and its effective
// mass is 1 / (J M^-1 J^T), summed term by term over the four bodies.

qxGearJointDef::qxGearJointDef()
{
    type = qxGearJoint::s_kind.type;
    qxSetDefaults<qxGearJoint>(*this);
}

bool qxIsValid(const qxGearJointDef& def)
{
    const qxJoint* joint1 = def.joint1;
    const qxJoint* joint2 = def.joint2;
    if (joint1 == nullptr || joint2 == nullptr)
    {
        return false;
    }

    bool kind1 = joint1->GetType() == revoluteJoint || joint1->GetType() == prismaticJoint;
    bool kind2 = joint2->GetType() == revoluteJoint || joint2->GetType() == prismaticJoint;

    // The gear joins the two moving bodies; one body on both ends would be linked to itself.
    return kind1 && kind2 && joint1->GetBodyB() != joint2->GetBodyB() && qxIsInRange(def.ratio);
}

// The bodies come from the coupled joints, not from the definition's own body fields. Anchors,
// axes and reference angles are copied once, so later changes to them in the coupled joints do not
// reach the gear.
qxGearJoint::qxGearJoint(const qxGearJointDef* def) : qxJoint(def)
{
    assert(def->joint1 != nullptr && def->joint2 != nullptr);
    m_joint1 = def->joint1;
    m_joint2 = def->joint2;
    m_islandIndexC = 0;
    m_islandIndexD = 0;

    m_typeA = m_joint1->GetType();
    m_typeB = m_joint2->GetType();

    // Asserts vanish in builds with NDEBUG, so qxIsValid has to have accepted the definition
    // beforehand.
    assert(m_typeA == revoluteJoint || m_typeA == prismaticJoint);
    assert(m_typeB == revoluteJoint || m_typeB == prismaticJoint);

    // The gear acts between the moving bodies of the two joints.
    m_bodyC = m_joint1->GetBodyA();
    m_bodyA = m_joint1->GetBodyB();
    float coordinateA =
        CoupleJoint(m_joint1, m_bodyC, m_bodyA, &m_localAnchorC, &m_localAnchorA, &m_referenceAngleA, &m_localAxisC);

    m_bodyD = m_joint2->GetBodyA();
    m_bodyB = m_joint2->GetBodyB();
    float coordinateB =
        CoupleJoint(m_joint2, m_bodyD, m_bodyB, &m_localAnchorD, &m_localAnchorB, &m_referenceAngleB, &m_localAxisD);

    m_ratio = def->ratio;

    // The pose at creation becomes the target. With ratio 2, a first coordinate of 0.5 and a
    // second of 0.25, the constant is 0.5 + 2 * 0.25 = 1.0, and the gear starts with no error.
    m_constant = coordinateA + m_ratio * coordinateB;

    m_impulse = 0.0f;

    indexA = indexB = indexC = indexD = 0;
    lcA.SetZero();
    lcB.SetZero();
    lcC.SetZero();
    lcD.SetZero();
    mA = mB = mC = mD = 0.0f;
    iA = iB = iC = iD = 0.0f;
    m_JvAC.SetZero();
    m_JvBD.SetZero();
    m_JwA = m_JwB = m_JwC = m_JwD = 0.0f;
    m_mass = 0.0f;
}

// Copies one joint's geometry into the gear and returns that joint's current coordinate, in
// radians for a revolute joint and as a length for a prismatic one. The fixed body must be the
// joint's body A and the moving one its body B, since the anchors are copied in that order.
float qxGearJoint::CoupleJoint(const qxJoint* joint, const qxBody* fixed, const qxBody* moving,
                               qxVec2* localAnchorFixed, qxVec2* localAnchorMoving, float* referenceAngle,
                               qxVec2* localAxis)
{
    qxTransform xfMoving = moving->m_transform;
    // Taken from the sweep because a rotation's sine and cosine cannot tell whole turns apart,
    // while the coordinate has to count them.
    float aMoving = moving->m_sweep.angle;
    qxTransform xfFixed = fixed->m_transform;
    float aFixed = fixed->m_sweep.angle;

    if (joint->GetType() == revoluteJoint)
    {
        const qxRevoluteJoint* revolute = static_cast<const qxRevoluteJoint*>(joint);
        *localAnchorFixed = revolute->m_localAnchorA;
        *localAnchorMoving = revolute->m_localAnchorB;
        *referenceAngle = revolute->m_referenceAngle;
        // Only the prismatic branches read the axis; zero merely leaves the field defined.
        localAxis->SetZero();

        return aMoving - aFixed - *referenceAngle;
    }

    const qxPrismaticJoint* prismatic = static_cast<const qxPrismaticJoint*>(joint);
    *localAnchorFixed = prismatic->m_localAnchorA;
    *localAnchorMoving = prismatic->m_localAnchorB;
    *referenceAngle = prismatic->m_referenceAngle;
    *localAxis = prismatic->m_localXAxisA;

    qxVec2 pFixed = *localAnchorFixed;
    // The moving anchor expressed in the fixed body's frame, where the axis is constant, so the
    // dot product gives the translation however the pair is turned.
    qxVec2 pMoving =
        qxMulT(xfFixed.rotation, qxMul(xfMoving.rotation, *localAnchorMoving) + (xfMoving.position - xfFixed.position));
    return qxDot(pMoving - pFixed, *localAxis);
}

// Has to run once the bodies have their island indices and before InitVelocityConstraints, which
// uses these values to address the solver arrays.
void qxGearJoint::RecordIslandIndices()
{
    qxJoint::RecordIslandIndices();
    m_islandIndexC = m_bodyC->m_islandIndex;
    m_islandIndexD = m_bodyD->m_islandIndex;
}

void qxGearJoint::InitVelocityConstraints(const qxSolverData& data)
{
    indexA = m_islandIndexA;
    indexB = m_islandIndexB;
    indexC = m_islandIndexC;
    indexD = m_islandIndexD;
    lcA = m_bodyA->m_sweep.localCenter;
    lcB = m_bodyB->m_sweep.localCenter;
    lcC = m_bodyC->m_sweep.localCenter;
    lcD = m_bodyD->m_sweep.localCenter;
    mA = m_bodyA->m_invMass;
    mB = m_bodyB->m_invMass;
    mC = m_bodyC->m_invMass;
    mD = m_bodyD->m_invMass;
    iA = m_bodyA->m_invInertia;
    iB = m_bodyB->m_invInertia;
    iC = m_bodyC->m_invInertia;
    iD = m_bodyD->m_invInertia;

    float aA = data.positions[indexA].angle;
    auto [vA, wA] = data.velocities[indexA];

    float aB = data.positions[indexB].angle;
    auto [vB, wB] = data.velocities[indexB];

    float aC = data.positions[indexC].angle;
    auto [vC, wC] = data.velocities[indexC];

    float aD = data.positions[indexD].angle;
    auto [vD, wD] = data.velocities[indexD];

    qxRot qA(aA), qB(aB), qC(aC), qD(aD);

    // Collects the inverse effective mass J M^-1 J^T and is inverted only after both joints have
    // added their share.
    float mass = 0.0f;

    if (m_typeA == revoluteJoint)
    {
        // A revolute coordinate depends on angles alone, so the zero linear part makes every
        // linear term for A and C drop out later.
        m_JvAC.SetZero();
        m_JwA = 1.0f;
        m_JwC = 1.0f;
        mass += iA + iC;
    }
    else
    {
        // The axis is fixed in C, so it turns with C's current angle.
        qxVec2 u = qxMul(qC, m_localAxisC);
        qxVec2 rC = qxMul(qC, m_localAnchorC - lcC);
        qxVec2 rA = qxMul(qA, m_localAnchorA - lcA);
        m_JvAC = u;
        m_JwC = qxCross(rC, u);
        m_JwA = qxCross(rA, u);
        mass += mC + mA + iC * m_JwC * m_JwC + iA * m_JwA * m_JwA;
    }

    if (m_typeB == revoluteJoint)
    {
        m_JvBD.SetZero();
        m_JwB = m_ratio;
        m_JwD = m_ratio;
        mass += m_ratio * m_ratio * (iB + iD);
    }
    else
    {
        qxVec2 u = qxMul(qD, m_localAxisD);
        qxVec2 rD = qxMul(qD, m_localAnchorD - lcD);
        qxVec2 rB = qxMul(qB, m_localAnchorB - lcB);
        // The ratio is folded into the stored Jacobian, so the solver never multiplies by it
        // again. For the same reason the angular mass terms below square JwD and JwB as they are,
        // while the linear part needs an explicit ratio squared because u has unit length.
        m_JvBD = m_ratio * u;
        m_JwD = m_ratio * qxCross(rD, u);
        m_JwB = m_ratio * qxCross(rB, u);
        mass += m_ratio * m_ratio * (mD + mB) + iD * m_JwD * m_JwD + iB * m_JwB * m_JwB;
    }

    // Zero when none of the bodies can respond, which turns the velocity impulse into zero instead
    // of dividing by zero.
    m_mass = mass > 0.0f ? 1.0f / mass : 0.0f;

    if (data.step.warmStarting)
    {
        // Applied as accumulated: this joint does not rescale by the step ratio.
        vA += (mA * m_impulse) * m_JvAC;
        wA += iA * m_impulse * m_JwA;
        vB += (mB * m_impulse) * m_JvBD;
        wB += iB * m_impulse * m_JwB;
        // The Jacobians are stored with the moving bodies' sign, so the ground bodies take the
        // same impulse subtracted.
        vC -= (mC * m_impulse) * m_JvAC;
        wC -= iC * m_impulse * m_JwC;
        vD -= (mD * m_impulse) * m_JvBD;
        wD -= iD * m_impulse * m_JwD;
    }
    else
    {
        m_impulse = 0.0f;
    }

    data.velocities[indexA] = {vA, wA};
    data.velocities[indexB] = {vB, wB};
    data.velocities[indexC] = {vC, wC};
    data.velocities[indexD] = {vD, wD};
}

// Drives the combined coordinate's rate to zero. The impulse is not clamped, since the gear is an
// equality that pushes both ways.
void qxGearJoint::SolveVelocityConstraints(const qxSolverData& data)
{
    auto [vA, wA] = data.velocities[indexA];
    auto [vB, wB] = data.velocities[indexB];
    auto [vC, wC] = data.velocities[indexC];
    auto [vD, wD] = data.velocities[indexD];

    float Cdot =
        qxDot(m_JvAC, vA - vC) + qxDot(m_JvBD, vB - vD) + (m_JwA * wA - m_JwC * wC) + (m_JwB * wB - m_JwD * wD);

    // With two revolute joints, ratio 2, iA = iB = 1 and fixed grounds, the mass is 1 / (1 + 4) =
    // 0.2. If wA = 1 and wB = 0, Cdot is 1 and the impulse -0.2, giving wA = 0.8 and wB = -0.4, so
    // 0.8 + 2 * -0.4 = 0.
    float impulse = -m_mass * Cdot;
    m_impulse += impulse;

    vA += (mA * impulse) * m_JvAC;
    wA += iA * impulse * m_JwA;
    vB += (mB * impulse) * m_JvBD;
    wB += iB * impulse * m_JwB;
    vC -= (mC * impulse) * m_JvAC;
    wC -= iC * impulse * m_JwC;
    vD -= (mD * impulse) * m_JvBD;
    wD -= iD * impulse * m_JwD;

    data.velocities[indexA] = {vA, wA};
    data.velocities[indexB] = {vB, wB};
    data.velocities[indexC] = {vC, wC};
    data.velocities[indexD] = {vD, wD};
}

// Removes drift with one linearised correction per call. Jacobians and mass are recomputed because
// earlier corrections have moved the bodies since the velocity phase.
bool qxGearJoint::SolvePositionConstraints(const qxSolverData& data)
{
    auto [cA, aA] = data.positions[indexA];
    auto [cB, aB] = data.positions[indexB];
    auto [cC, aC] = data.positions[indexC];
    auto [cD, aD] = data.positions[indexD];

    qxRot qA(aA), qB(aB), qC(aC), qD(aD);

    float coordinateA, coordinateB;

    // Local Jacobians: the ones cached for the velocity phase (and the reaction) stay untouched.
    qxVec2 JvAC, JvBD;
    float JwA, JwB, JwC, JwD;
    float mass = 0.0f;

    if (m_typeA == revoluteJoint)
    {
        JvAC.SetZero();
        JwA = 1.0f;
        JwC = 1.0f;
        mass += iA + iC;

        // Uses the raw solver angles, so full turns keep counting as in CoupleJoint.
        coordinateA = aA - aC - m_referenceAngleA;
    }
    else
    {
        qxVec2 u = qxMul(qC, m_localAxisC);
        qxVec2 rC = qxMul(qC, m_localAnchorC - lcC);
        qxVec2 rA = qxMul(qA, m_localAnchorA - lcA);
        JvAC = u;
        JwC = qxCross(rC, u);
        JwA = qxCross(rA, u);
        mass += mC + mA + iC * JwC * JwC + iA * JwA * JwA;

        // Both points are measured from C's centre of mass here, while CoupleJoint measures from
        // its origin. The shift cancels in the difference, so the coordinate stays comparable with
        // m_constant.
        qxVec2 pC = m_localAnchorC - lcC;
        qxVec2 pA = qxMulT(qC, rA + (cA - cC));
        coordinateA = qxDot(pA - pC, m_localAxisC);
    }

    if (m_typeB == revoluteJoint)
    {
        JvBD.SetZero();
        JwB = m_ratio;
        JwD = m_ratio;
        mass += m_ratio * m_ratio * (iB + iD);

        coordinateB = aB - aD - m_referenceAngleB;
    }
    else
    {
        qxVec2 u = qxMul(qD, m_localAxisD);
        qxVec2 rD = qxMul(qD, m_localAnchorD - lcD);
        qxVec2 rB = qxMul(qB, m_localAnchorB - lcB);
        JvBD = m_ratio * u;
        JwD = m_ratio * qxCross(rD, u);
        JwB = m_ratio * qxCross(rB, u);
        mass += m_ratio * m_ratio * (mD + mB) + iD * JwD * JwD + iB * JwB * JwB;

        qxVec2 pD = m_localAnchorD - lcD;
        qxVec2 pB = qxMulT(qD, rB + (cB - cD));
        coordinateB = qxDot(pB - pD, m_localAxisD);
    }

    float C = (coordinateA + m_ratio * coordinateB) - m_constant;

    float impulse = 0.0f;
    if (mass > 0.0f)
    {
        // Continuing the example with constant 1.0: if the first angle reaches 0.7 and the second
        // is 0.25, C = 0.2 and the impulse is -0.2 / 5 = -0.04. The angles become 0.66 and 0.17,
        // and 0.66 + 2 * 0.17 = 1.0 again.
        impulse = -C / mass;
    }

    cA += mA * impulse * JvAC;
    aA += iA * impulse * JwA;
    cB += mB * impulse * JvBD;
    aB += iB * impulse * JwB;
    cC -= mC * impulse * JvAC;
    aC -= iC * impulse * JwC;
    cD -= mD * impulse * JvBD;
    aD -= iD * impulse * JwD;

    data.positions[indexA] = {cA, aA};
    data.positions[indexB] = {cB, aB};
    data.positions[indexC] = {cC, aC};
    data.positions[indexD] = {cD, aD};

    // The coupled joints hold their own errors; the gear never keeps the iterations going.
    return true;
}

qxVec2 qxGearJoint::GetAnchorA() const
{
    return m_bodyA->GetWorldPoint(m_localAnchorA);
}

qxVec2 qxGearJoint::GetAnchorB() const
{
    return m_bodyB->GetWorldPoint(m_localAnchorB);
}

qxVec2 qxGearJoint::GetReactionForce(float invDt) const
{
    // Force on body A, the first joint's moving body. It is zero when that joint is revolute,
    // because m_JvAC is then zero.
    return invDt * m_impulse * m_JvAC;
}

float qxGearJoint::GetReactionTorque(float invDt) const
{
    return invDt * m_impulse * m_JwA;
}

void qxGearJoint::SetRatio(float ratio)
{
    if (!qxAcceptInput(qxIsInRange(ratio)))
    {
        return;
    }

    m_ratio = ratio;
}

void qxGearJoint::Dump()
{
    DumpDescribed(*this);
}
