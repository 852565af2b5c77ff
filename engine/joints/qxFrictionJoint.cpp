#include "engine/joints/qxFrictionJoint.h"

#include "engine/foundation/qxInputCheck.h"

#include "engine/joints/internal/qxJointSolverBodies.h"

// Friction joint: top-down friction between two bodies, driven toward zero relative motion.
// Point row: Cdot = vB + cross(wB, rB) - vA - cross(wA, rA), J = [-I, -skew(rA), I, skew(rB)], and the 2 x 2
// effective mass K = (mA + mB) I + iA * skew(rA)^T skew(rA) + iB * skew(rB)^T skew(rB).
// Angular row: Cdot = wB - wA, J = [0, -1, 0, 1], effective mass 1 / (iA + iB).
// There is no position error: the accumulated impulses are clamped to maxForce * h and maxTorque * h, so
// the joint acts as a force-limited brake and never as a spring.

void qxFrictionJointDef::Initialize(qxBody* bA, qxBody* bB, const qxVec2& anchor)
{
    bodyA = bA;
    bodyB = bB;
    localAnchorA = bodyA->GetLocalPoint(anchor);
    localAnchorB = bodyB->GetLocalPoint(anchor);
}

qxFrictionJointDef::qxFrictionJointDef()
{
    type = qxFrictionJoint::s_kind.type;
    qxSetDefaults<qxFrictionJoint>(*this);
}

bool qxIsValid(const qxFrictionJointDef& def)
{
    return qxIsValid(def.localAnchorA) && qxIsValid(def.localAnchorB) && qxIsInRange(def.maxForce) &&
           qxIsInRange(def.maxTorque);
}

qxFrictionJoint::qxFrictionJoint(const qxFrictionJointDef* def) : qxJoint(def)
{
    m_localAnchorA = def->localAnchorA;
    m_localAnchorB = def->localAnchorB;

    m_linearImpulse.SetZero();
    m_angularImpulse = 0.0f;

    m_maxForce = def->maxForce;
    m_maxTorque = def->maxTorque;

    ClearSolverBodies(*this);
    m_rA.SetZero();
    m_rB.SetZero();
    m_linearMass.SetZero();
    m_angularMass = 0.0f;
}

void qxFrictionJoint::InitVelocityConstraints(const qxSolverData& data)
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

    qxMat22 K;
    K.colX.x = mA + mB + iA * m_rA.y * m_rA.y + iB * m_rB.y * m_rB.y;
    K.colX.y = -iA * m_rA.x * m_rA.y - iB * m_rB.x * m_rB.y;
    K.colY.x = K.colX.y;
    K.colY.y = mA + mB + iA * m_rA.x * m_rA.x + iB * m_rB.x * m_rB.x;

    m_linearMass = K.GetInverse();

    m_angularMass = iA + iB;
    if (m_angularMass > 0.0f)
    {
        m_angularMass = 1.0f / m_angularMass;
    }

    if (data.step.warmStarting)
    {
        // Scale impulses to support a variable time step.
        m_linearImpulse *= data.step.dtRatio;
        m_angularImpulse *= data.step.dtRatio;

        qxVec2 P(m_linearImpulse.x, m_linearImpulse.y);
        qxApplyImpulseA(vA, wA, mA, iA, P, qxCross(m_rA, P) + m_angularImpulse);
        qxApplyImpulseB(vB, wB, mB, iB, P, qxCross(m_rB, P) + m_angularImpulse);
    }
    else
    {
        m_linearImpulse.SetZero();
        m_angularImpulse = 0.0f;
    }

    data.velocities[indexA] = {vA, wA};
    data.velocities[indexB] = {vB, wB};
}

void qxFrictionJoint::SolveVelocityConstraints(const qxSolverData& data)
{
    auto [vA, wA] = data.velocities[indexA];
    auto [vB, wB] = data.velocities[indexB];

    float mA = invMassA, mB = invMassB;
    float iA = invIA, iB = invIB;

    float h = data.step.dt;

    // Angular friction.
    {
        float Cdot = wB - wA;
        float impulse = -m_angularMass * Cdot;

        float oldImpulse = m_angularImpulse;
        float maxImpulse = h * m_maxTorque;
        m_angularImpulse = qxClamp(m_angularImpulse + impulse, -maxImpulse, maxImpulse);
        impulse = m_angularImpulse - oldImpulse;

        qxApplyAngularImpulse(wA, iA, wB, iB, impulse);
    }

    // Linear friction: the accumulated impulse is held inside a disc of radius h * maxForce.
    {
        qxVec2 Cdot = vB + qxCross(wB, m_rB) - vA - qxCross(wA, m_rA);

        qxVec2 impulse = -qxMul(m_linearMass, Cdot);
        qxVec2 oldImpulse = m_linearImpulse;
        m_linearImpulse += impulse;

        float maxImpulse = h * m_maxForce;

        if (m_linearImpulse.LengthSquared() > maxImpulse * maxImpulse)
        {
            m_linearImpulse.Normalize();
            m_linearImpulse *= maxImpulse;
        }

        impulse = m_linearImpulse - oldImpulse;

        qxApplyImpulseA(vA, wA, mA, iA, impulse, qxCross(m_rA, impulse));
        qxApplyImpulseB(vB, wB, mB, iB, impulse, qxCross(m_rB, impulse));
    }

    data.velocities[indexA] = {vA, wA};
    data.velocities[indexB] = {vB, wB};
}

bool qxFrictionJoint::SolvePositionConstraints(const qxSolverData& data)
{
    // Friction only resists motion; it never restores positions.
    (void)data;
    return true;
}

qxVec2 qxFrictionJoint::GetAnchorA() const
{
    return m_bodyA->GetWorldPoint(m_localAnchorA);
}

qxVec2 qxFrictionJoint::GetAnchorB() const
{
    return m_bodyB->GetWorldPoint(m_localAnchorB);
}

qxVec2 qxFrictionJoint::GetReactionForce(float invDt) const
{
    return invDt * m_linearImpulse;
}

float qxFrictionJoint::GetReactionTorque(float invDt) const
{
    return invDt * m_angularImpulse;
}

void qxFrictionJoint::SetMaxForce(float force)
{
    if (!qxAcceptInput(qxIsInRange(force)))
    {
        return;
    }

    m_maxForce = force;
}

void qxFrictionJoint::SetMaxTorque(float torque)
{
    if (!qxAcceptInput(qxIsInRange(torque)))
    {
        return;
    }

    m_maxTorque = torque;
}

void qxFrictionJoint::Dump()
{
    DumpDescribed(*this);
}
