#include "engine/joints/qxDistanceJoint.h"

#include "engine/foundation/qxInputCheck.h"

#include "engine/joints/internal/qxJointSolverBodies.h"

// Distance joint.
// Constraint: C = |pB - pA| - length, with pA = cA + rA and pB = cB + rB the world anchors.
// With u = (pB - pA) / |pB - pA|, Cdot = dot(u, vB + cross(wB, rB) - vA - cross(wA, rA)), so
// J = [-u, -cross(rA, u), u, cross(rB, u)] and the effective mass is 1 / K with
// K = mA + mB + iA * cross(rA, u)^2 + iB * cross(rB, u)^2 (m and i the inverse masses and inertias).
// A soft joint (frequencyHz > 0) replaces the rigid row with a spring-damper: with k = mass * omega^2 and
// c = 2 * mass * zeta * omega, gamma = 1 / (h * (c + h * k)) softens the mass to 1 / (K + gamma) and
// bias = C * h * k * gamma pulls toward the rest length; the position pass then leaves the spring alone.

void qxDistanceJointDef::Initialize(qxBody* bA, qxBody* bB, const qxVec2& anchorA, const qxVec2& anchorB)
{
    bodyA = bA;
    bodyB = bB;
    localAnchorA = bodyA->GetLocalPoint(anchorA);
    localAnchorB = bodyB->GetLocalPoint(anchorB);
    qxVec2 d = anchorB - anchorA;
    length = d.Length();
}

qxDistanceJointDef::qxDistanceJointDef()
{
    type = qxDistanceJoint::s_kind.type;
    qxSetDefaults<qxDistanceJoint>(*this);
}

bool qxIsValid(const qxDistanceJointDef& def)
{
    return qxIsValid(def.localAnchorA) && qxIsValid(def.localAnchorB) && qxIsValid(def.length) &&
           qxIsSpringSetting(def.frequencyHz) && qxIsSpringSetting(def.dampingRatio);
}

qxDistanceJoint::qxDistanceJoint(const qxDistanceJointDef* def) : qxJoint(def)
{
    m_localAnchorA = def->localAnchorA;
    m_localAnchorB = def->localAnchorB;
    m_length = def->length;
    m_frequencyHz = def->frequencyHz;
    m_dampingRatio = def->dampingRatio;
    m_impulse = 0.0f;
    m_gamma = 0.0f;
    m_bias = 0.0f;

    ClearSolverBodies(*this);
    m_u.SetZero();
    m_rA.SetZero();
    m_rB.SetZero();
    m_mass = 0.0f;
}

void qxDistanceJoint::InitVelocityConstraints(const qxSolverData& data)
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

    // Anchors too close together give no usable direction: the row then does nothing.
    float length = m_u.Length();
    if (length > qx_linearTolerance)
    {
        m_u *= 1.0f / length;
    }
    else
    {
        m_u.Set(0.0f, 0.0f);
    }

    float crAu = qxCross(m_rA, m_u);
    float crBu = qxCross(m_rB, m_u);
    float invMass = invMassA + invIA * crAu * crAu + invMassB + invIB * crBu * crBu;

    m_mass = invMass != 0.0f ? 1.0f / invMass : 0.0f;

    if (m_frequencyHz > 0.0f)
    {
        float C = length - m_length;

        float omega = 2.0f * qx_pi * m_frequencyHz;
        float d = 2.0f * m_mass * m_dampingRatio * omega;
        float k = m_mass * omega * omega;

        float h = data.step.dt;
        m_gamma = h * (d + h * k);
        m_gamma = m_gamma != 0.0f ? 1.0f / m_gamma : 0.0f;
        m_bias = C * h * k * m_gamma;

        if (qxKeepSpringRow(&m_gamma, &m_bias))
        {
            invMass += m_gamma;
            m_mass = invMass != 0.0f ? 1.0f / invMass : 0.0f;
        }
        else
        {
            m_mass = 0.0f;
        }
    }
    else
    {
        m_gamma = 0.0f;
        m_bias = 0.0f;
    }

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

void qxDistanceJoint::SolveVelocityConstraints(const qxSolverData& data)
{
    auto [vA, wA] = data.velocities[indexA];
    auto [vB, wB] = data.velocities[indexB];

    qxVec2 vpA = vA + qxCross(wA, m_rA);
    qxVec2 vpB = vB + qxCross(wB, m_rB);
    float Cdot = qxDot(m_u, vpB - vpA);

    float impulse = -m_mass * (Cdot + m_bias + m_gamma * m_impulse);
    m_impulse += impulse;

    qxVec2 P = impulse * m_u;
    qxApplyImpulseA(vA, wA, invMassA, invIA, P, qxCross(m_rA, P));
    qxApplyImpulseB(vB, wB, invMassB, invIB, P, qxCross(m_rB, P));

    data.velocities[indexA] = {vA, wA};
    data.velocities[indexB] = {vB, wB};
}

bool qxDistanceJoint::SolvePositionConstraints(const qxSolverData& data)
{
    if (m_frequencyHz > 0.0f)
    {
        // A spring has no position error to remove.
        return true;
    }

    auto [cA, aA] = data.positions[indexA];
    auto [cB, aB] = data.positions[indexB];

    qxRot qA(aA), qB(aB);

    qxVec2 rA = qxMul(qA, m_localAnchorA - localCenterA);
    qxVec2 rB = qxMul(qB, m_localAnchorB - localCenterB);
    qxVec2 u = cB + rB - cA - rA;

    float length = u.Normalize();
    float C = length - m_length;
    C = qxClamp(C, -qx_linearCorrectionLimit, qx_linearCorrectionLimit);

    float impulse = -m_mass * C;
    qxVec2 P = impulse * u;

    qxApplyImpulseA(cA, aA, invMassA, invIA, P, qxCross(rA, P));
    qxApplyImpulseB(cB, aB, invMassB, invIB, P, qxCross(rB, P));

    data.positions[indexA] = {cA, aA};
    data.positions[indexB] = {cB, aB};

    return qxAbs(C) < qx_linearTolerance;
}

qxVec2 qxDistanceJoint::GetAnchorA() const
{
    return m_bodyA->GetWorldPoint(m_localAnchorA);
}

qxVec2 qxDistanceJoint::GetAnchorB() const
{
    return m_bodyB->GetWorldPoint(m_localAnchorB);
}

qxVec2 qxDistanceJoint::GetReactionForce(float invDt) const
{
    return (invDt * m_impulse) * m_u;
}

float qxDistanceJoint::GetReactionTorque(float invDt) const
{
    (void)invDt;
    return 0.0f;
}

void qxDistanceJoint::Dump()
{
    DumpDescribed(*this);
}
