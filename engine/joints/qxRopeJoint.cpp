#include "engine/joints/qxRopeJoint.h"

#include "engine/foundation/qxInputCheck.h"

#include "engine/joints/internal/qxJointSolverBodies.h"

// Rope joint: a one-sided distance limit.
// Constraint: C = |pB - pA| - maxLength <= 0, with the unit vector u from pA to pB,
// J = [-u, -cross(rA, u), u, cross(rB, u)] and effective mass 1 / (mA + mB + iA * cross(rA, u)^2 + iB * cross(rB,
// u)^2). The accumulated impulse may only pull (stay <= 0); while slack, the speed bias C / h lets the anchors approach
// the limit without being stopped early.

qxRopeJointDef::qxRopeJointDef()
{
    type = qxRopeJoint::s_kind.type;
    qxSetDefaults<qxRopeJoint>(*this);
}

bool qxIsValid(const qxRopeJointDef& def)
{
    return qxIsValid(def.localAnchorA) && qxIsValid(def.localAnchorB) && qxIsValid(def.maxLength);
}

qxRopeJoint::qxRopeJoint(const qxRopeJointDef* def) : qxJoint(def)
{
    m_localAnchorA = def->localAnchorA;
    m_localAnchorB = def->localAnchorB;

    m_maxLength = def->maxLength;

    m_mass = 0.0f;
    m_impulse = 0.0f;
    m_state = inactiveLimit;
    m_length = 0.0f;

    ClearSolverBodies(*this);
    m_u.SetZero();
    m_rA.SetZero();
    m_rB.SetZero();
}

void qxRopeJoint::InitVelocityConstraints(const qxSolverData& data)
{
    CacheSolverBodies(*this);

    auto [cA, aA] = data.positions[indexA];
    auto [vA, wA] = data.velocities[indexA];

    auto [cB, aB] = data.positions[indexB];
    auto [vB, wB] = data.velocities[indexB];

    qxRot qA(aA), qB(aB);

    m_rA = qxMul(qA, m_localAnchorA - localCenterA);
    m_rB = qxMul(qB, m_localAnchorB - localCenterB);
    m_u = cB + m_rB - cA - m_rA;

    m_length = m_u.Length();

    float C = m_length - m_maxLength;
    if (C > 0.0f)
    {
        m_state = atUpperLimit;
    }
    else
    {
        m_state = inactiveLimit;
    }

    if (m_length > qx_linearTolerance)
    {
        m_u *= 1.0f / m_length;
    }
    else
    {
        // Coincident anchors give no direction: skip the rope for this step.
        m_u.SetZero();
        m_mass = 0.0f;
        m_impulse = 0.0f;
        return;
    }

    float crA = qxCross(m_rA, m_u);
    float crB = qxCross(m_rB, m_u);
    float invMass = invMassA + invIA * crA * crA + invMassB + invIB * crB * crB;

    m_mass = invMass != 0.0f ? 1.0f / invMass : 0.0f;

    if (data.step.warmStarting)
    {
        // Scale the impulse to support a variable time step.
        m_impulse *= data.step.dtRatio;

        qxVec2 P = m_impulse * m_u;
        qxApplyImpulseA(vA, wA, invMassA, invIA, P, qxCross(m_rA, P));
        qxApplyImpulseB(vB, wB, invMassB, invIB, P, qxCross(m_rB, P));
    }
    else
    {
        m_impulse = 0.0f;
    }

    data.velocities[indexA] = {vA, wA};
    data.velocities[indexB] = {vB, wB};
}

void qxRopeJoint::SolveVelocityConstraints(const qxSolverData& data)
{
    auto [vA, wA] = data.velocities[indexA];
    auto [vB, wB] = data.velocities[indexB];

    qxVec2 vpA = vA + qxCross(wA, m_rA);
    qxVec2 vpB = vB + qxCross(wB, m_rB);
    float C = m_length - m_maxLength;
    float Cdot = qxDot(m_u, vpB - vpA);

    // A slack rope lets the anchors close the remaining slack within this step before it acts.
    if (C < 0.0f)
    {
        Cdot += data.step.invDt * C;
    }

    float impulse = -m_mass * Cdot;
    float oldImpulse = m_impulse;
    m_impulse = qxMin(0.0f, m_impulse + impulse);
    impulse = m_impulse - oldImpulse;

    qxVec2 P = impulse * m_u;
    qxApplyImpulseA(vA, wA, invMassA, invIA, P, qxCross(m_rA, P));
    qxApplyImpulseB(vB, wB, invMassB, invIB, P, qxCross(m_rB, P));

    data.velocities[indexA] = {vA, wA};
    data.velocities[indexB] = {vB, wB};
}

bool qxRopeJoint::SolvePositionConstraints(const qxSolverData& data)
{
    auto [cA, aA] = data.positions[indexA];
    auto [cB, aB] = data.positions[indexB];

    qxRot qA(aA), qB(aB);

    qxVec2 rA = qxMul(qA, m_localAnchorA - localCenterA);
    qxVec2 rB = qxMul(qB, m_localAnchorB - localCenterB);
    qxVec2 u = cB + rB - cA - rA;

    float length = u.Normalize();
    float C = length - m_maxLength;

    // Only a stretched rope is corrected.
    C = qxClamp(C, 0.0f, qx_linearCorrectionLimit);

    float impulse = -m_mass * C;
    qxVec2 P = impulse * u;

    qxApplyImpulseA(cA, aA, invMassA, invIA, P, qxCross(rA, P));
    qxApplyImpulseB(cB, aB, invMassB, invIB, P, qxCross(rB, P));

    data.positions[indexA] = {cA, aA};
    data.positions[indexB] = {cB, aB};

    return length - m_maxLength < qx_linearTolerance;
}

qxVec2 qxRopeJoint::GetAnchorA() const
{
    return m_bodyA->GetWorldPoint(m_localAnchorA);
}

qxVec2 qxRopeJoint::GetAnchorB() const
{
    return m_bodyB->GetWorldPoint(m_localAnchorB);
}

qxVec2 qxRopeJoint::GetReactionForce(float invDt) const
{
    return (invDt * m_impulse) * m_u;
}

float qxRopeJoint::GetReactionTorque(float invDt) const
{
    (void)invDt;
    return 0.0f;
}

void qxRopeJoint::Dump()
{
    DumpDescribed(*this);
}
