#include "engine/joints/qxWeldJoint.h"

#include "engine/foundation/qxInputCheck.h"

#include "engine/joints/internal/qxJointSolverBodies.h"

// Weld joint: holds two bodies at a fixed relative pose.
// Point rows: C = cB + rB - cA - rA, J = [-I, -skew(rA), I, skew(rB)]; angular row: C = aB - aA - referenceAngle,
// J = [0, -1, 0, 1]. Together a 3 x 3 effective mass K (the point block of the revolute joint bordered by the
// angular row). With frequencyHz > 0 the angular row becomes a spring-damper: with k = mass * omega^2 and
// c = 2 * mass * zeta * omega, gamma = 1 / (h * (c + h * k)) softens its mass and bias = C * h * k * gamma.

void qxWeldJointDef::Initialize(qxBody* bA, qxBody* bB, const qxVec2& anchor)
{
    bodyA = bA;
    bodyB = bB;
    // Both anchors and the angle come from the current poses, so place the bodies before calling
    // this. With A at 0.5 rad and B at 1.25 rad, the weld holds 0.75 rad.
    localAnchorA = bodyA->GetLocalPoint(anchor);
    localAnchorB = bodyB->GetLocalPoint(anchor);
    referenceAngle = bodyB->GetAngle() - bodyA->GetAngle();
}

qxWeldJointDef::qxWeldJointDef()
{
    type = qxWeldJoint::s_kind.type;
    qxSetDefaults<qxWeldJoint>(*this);
}

bool qxIsValid(const qxWeldJointDef& def)
{
    return qxIsValid(def.localAnchorA) && qxIsValid(def.localAnchorB) && qxIsValid(def.referenceAngle) &&
           qxIsSpringSetting(def.frequencyHz) && qxIsSpringSetting(def.dampingRatio);
}

qxWeldJoint::qxWeldJoint(const qxWeldJointDef* def) : qxJoint(def)
{
    m_localAnchorA = def->localAnchorA;
    m_localAnchorB = def->localAnchorB;
    m_referenceAngle = def->referenceAngle;
    m_frequencyHz = def->frequencyHz;
    m_dampingRatio = def->dampingRatio;

    m_impulse.SetZero();

    m_bias = 0.0f;
    m_gamma = 0.0f;
    ClearSolverBodies(*this);
    m_rA.SetZero();
    m_rB.SetZero();
    m_mass.SetZero();
}

void qxWeldJoint::InitVelocityConstraints(const qxSolverData& data)
{
    CacheSolverBodies(*this);

    float aA = data.positions[indexA].angle;
    auto [vA, wA] = data.velocities[indexA];

    float aB = data.positions[indexB].angle;
    auto [vB, wB] = data.velocities[indexB];

    qxRot qA(aA), qB(aB);

    m_rA = qxMul(qA, m_localAnchorA - localCenterA);
    m_rB = qxMul(qB, m_localAnchorB - localCenterB);

    float mA = invMassA, mB = invMassB;
    float iA = invIA, iB = invIB;

    qxMat33 K = PointAngleMass(m_rA, m_rB, mA, mB, iA, iB);

    if (m_frequencyHz > 0.0f)
    {
        // The point stays rigid; only the angle row becomes a spring.
        K.GetInverse22(&m_mass);

        float invM = iA + iB;
        float m = invM > 0.0f ? 1.0f / invM : 0.0f;

        float C = aB - aA - m_referenceAngle;

        float omega = 2.0f * qx_pi * m_frequencyHz;
        float d = 2.0f * m * m_dampingRatio * omega;
        float k = m * omega * omega;

        float h = data.step.dt;
        m_gamma = h * (d + h * k);
        m_gamma = m_gamma != 0.0f ? 1.0f / m_gamma : 0.0f;
        m_bias = C * h * k * m_gamma;

        if (qxKeepSpringRow(&m_gamma, &m_bias))
        {
            invM += m_gamma;
            m_mass.colZ.z = invM != 0.0f ? 1.0f / invM : 0.0f;
        }
        else
        {
            m_mass.colZ.z = 0.0f;
        }
    }
    else
    {
        K.GetSymInverse33(&m_mass);
        m_gamma = 0.0f;
        m_bias = 0.0f;
    }

    if (data.step.warmStarting)
    {
        // Scale impulses to support a variable time step.
        m_impulse *= data.step.dtRatio;

        qxVec2 P(m_impulse.x, m_impulse.y);

        qxApplyImpulseA(vA, wA, mA, iA, P, qxCross(m_rA, P) + m_impulse.z);
        qxApplyImpulseB(vB, wB, mB, iB, P, qxCross(m_rB, P) + m_impulse.z);
    }
    else
    {
        m_impulse.SetZero();
    }

    data.velocities[indexA] = {vA, wA};
    data.velocities[indexB] = {vB, wB};
}

void qxWeldJoint::SolveVelocityConstraints(const qxSolverData& data)
{
    auto [vA, wA] = data.velocities[indexA];
    auto [vB, wB] = data.velocities[indexB];

    float mA = invMassA, mB = invMassB;
    float iA = invIA, iB = invIB;

    if (m_frequencyHz > 0.0f)
    {
        float Cdot2 = wB - wA;

        // The gamma term uses the whole accumulated impulse, including the warm-started part, not
        // just this iteration's share.
        float impulse2 = -m_mass.colZ.z * (Cdot2 + m_bias + m_gamma * m_impulse.z);
        m_impulse.z += impulse2;

        qxApplyAngularImpulse(wA, iA, wB, iB, impulse2);

        // Computed after the spring has changed wA and wB, so the rigid point row corrects the
        // motion the spring just caused.
        qxVec2 Cdot1 = vB + qxCross(wB, m_rB) - vA - qxCross(wA, m_rA);

        qxVec2 impulse1 = -qxMul22(m_mass, Cdot1);
        m_impulse.x += impulse1.x;
        m_impulse.y += impulse1.y;

        qxVec2 P = impulse1;

        qxApplyImpulseA(vA, wA, mA, iA, P, qxCross(m_rA, P));
        qxApplyImpulseB(vB, wB, mB, iB, P, qxCross(m_rB, P));
    }
    else
    {
        qxVec2 Cdot1 = vB + qxCross(wB, m_rB) - vA - qxCross(wA, m_rA);
        float Cdot2 = wB - wA;
        qxVec3 Cdot(Cdot1.x, Cdot1.y, Cdot2);

        // All three rows are solved together, as turning a body also moves its anchor. The total
        // is not clamped, because a weld may push or pull either way.
        qxVec3 impulse = -qxMul(m_mass, Cdot);
        m_impulse += impulse;

        qxVec2 P(impulse.x, impulse.y);

        qxApplyImpulseA(vA, wA, mA, iA, P, qxCross(m_rA, P) + impulse.z);
        qxApplyImpulseB(vB, wB, mB, iB, P, qxCross(m_rB, P) + impulse.z);
    }

    data.velocities[indexA] = {vA, wA};
    data.velocities[indexB] = {vB, wB};
}

bool qxWeldJoint::SolvePositionConstraints(const qxSolverData& data)
{
    auto [cA, aA] = data.positions[indexA];
    auto [cB, aB] = data.positions[indexB];

    qxRot qA(aA), qB(aB);

    float mA = invMassA, mB = invMassB;
    float iA = invIA, iB = invIB;

    qxVec2 rA = qxMul(qA, m_localAnchorA - localCenterA);
    qxVec2 rB = qxMul(qB, m_localAnchorB - localCenterB);

    float positionError, angularError;

    qxMat33 K = PointAngleMass(rA, rB, mA, mB, iA, iB);

    if (m_frequencyHz > 0.0f)
    {
        qxVec2 C1 = cB + rB - cA - rA;

        positionError = C1.Length();
        // The angle is the spring's business.
        angularError = 0.0f;

        qxVec2 P = -K.Solve22(C1);
        float LA = qxCross(rA, P);
        float LB = qxCross(rB, P);
        qxLimitPositionStep(mA, iA, mB, iB, P, LA, LB);

        qxApplyImpulseA(cA, aA, mA, iA, P, LA);
        qxApplyImpulseB(cB, aB, mB, iB, P, LB);
    }
    else
    {
        qxVec2 C1 = cB + rB - cA - rA;
        float C2 = aB - aA - m_referenceAngle;

        positionError = C1.Length();
        angularError = qxAbs(C2);

        qxVec3 C(C1.x, C1.y, C2);

        qxVec3 impulse = -K.Solve33(C);
        qxVec2 P(impulse.x, impulse.y);
        float LA = qxCross(rA, P) + impulse.z;
        float LB = qxCross(rB, P) + impulse.z;
        qxLimitPositionStep(mA, iA, mB, iB, P, LA, LB);

        qxApplyImpulseA(cA, aA, mA, iA, P, LA);
        qxApplyImpulseB(cB, aB, mB, iB, P, LB);
    }

    data.positions[indexA] = {cA, aA};
    data.positions[indexB] = {cB, aB};

    return positionError <= qx_linearTolerance && angularError <= qx_angularTolerance;
}

qxVec2 qxWeldJoint::GetAnchorA() const
{
    return m_bodyA->GetWorldPoint(m_localAnchorA);
}

qxVec2 qxWeldJoint::GetAnchorB() const
{
    return m_bodyB->GetWorldPoint(m_localAnchorB);
}

qxVec2 qxWeldJoint::GetReactionForce(float invDt) const
{
    qxVec2 P(m_impulse.x, m_impulse.y);
    // Impulse over time gives force: 0.5 N·s at invDt = 60 is 30 N.
    return invDt * P;
}

float qxWeldJoint::GetReactionTorque(float invDt) const
{
    return invDt * m_impulse.z;
}

void qxWeldJoint::Dump()
{
    DumpDescribed(*this);
}
