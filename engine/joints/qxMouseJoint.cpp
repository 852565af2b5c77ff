#include "engine/joints/qxMouseJoint.h"

#include "engine/foundation/qxInputCheck.h"

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/internal/qxSolverImpulse.h"
#include "engine/dynamics/qxTimeStep.h"

// Mouse joint: a soft point constraint pulling body B's anchor toward a world target.
// Constraint: C = cB + rB - target, Cdot = vB + cross(wB, rB), J = [I, skew(rB)] on body B alone.
// Effective mass: K = mB I + iB * skew(rB)^T skew(rB) + gamma I, where with k = mass * omega^2 and
// c = 2 * mass * zeta * omega, gamma = 1 / (h * (c + h * k)); the velocity bias is beta * C with beta = h * k * gamma.
// The accumulated impulse is clamped to maxForce * h. There is no position pass: the spring does all the work.

qxMouseJointDef::qxMouseJointDef()
{
    type = qxMouseJoint::s_kind.type;
    qxSetDefaults<qxMouseJoint>(*this);
}

bool qxIsValid(const qxMouseJointDef& def)
{
    return qxIsValid(def.target) && qxIsInRange(def.maxForce) && qxIsSpringSetting(def.frequencyHz) &&
           qxIsSpringSetting(def.dampingRatio);
}

qxMouseJoint::qxMouseJoint(const qxMouseJointDef* def) : qxJoint(def)
{
    m_target = def->target;
    m_localAnchorB = qxMulT(m_bodyB->GetTransform(), m_target);

    m_maxForce = def->maxForce;
    m_impulse.SetZero();

    m_frequencyHz = def->frequencyHz;
    m_dampingRatio = def->dampingRatio;

    m_beta = 0.0f;
    m_gamma = 0.0f;

    indexA = 0;
    indexB = 0;
    m_rB.SetZero();
    localCenterB.SetZero();
    invMassB = 0.0f;
    invIB = 0.0f;
    m_mass.colX.SetZero();
    m_mass.colY.SetZero();
    m_C.SetZero();
}

void qxMouseJoint::SetTarget(const qxVec2& target)
{
    if (!qxAcceptInput(qxIsValid(target)))
    {
        return;
    }

    if (m_bodyB->IsAwake() == false)
    {
        m_bodyB->SetAwake(true);
    }
    m_target = target;
}

void qxMouseJoint::InitVelocityConstraints(const qxSolverData& data)
{
    indexB = m_islandIndexB;
    localCenterB = m_bodyB->m_sweep.localCenter;
    invMassB = m_bodyB->m_invMass;
    invIB = m_bodyB->m_invInertia;

    auto [cB, aB] = data.positions[indexB];
    auto [vB, wB] = data.velocities[indexB];

    qxRot qB(aB);

    float mass = m_bodyB->GetMass();

    float omega = 2.0f * qx_pi * m_frequencyHz;
    float d = 2.0f * mass * m_dampingRatio * omega;
    float k = mass * (omega * omega);

    // The spring is expressed as a softened constraint: gamma softens the mass, beta feeds back the error.
    float h = data.step.dt;
    m_gamma = h * (d + h * k);
    if (m_gamma != 0.0f)
    {
        m_gamma = 1.0f / m_gamma;
    }
    m_beta = h * k * m_gamma;
    const bool spring = qxKeepSpringRow(&m_gamma, &m_beta);

    m_rB = qxMul(qB, m_localAnchorB - localCenterB);

    qxMat22 K;
    K.colX.x = invMassB + invIB * m_rB.y * m_rB.y + m_gamma;
    K.colX.y = -invIB * m_rB.x * m_rB.y;
    K.colY.x = K.colX.y;
    K.colY.y = invMassB + invIB * m_rB.x * m_rB.x + m_gamma;

    m_mass = K.GetInverse();
    if (!spring)
    {
        m_mass.SetZero();
    }

    m_C = cB + m_rB - m_target;
    m_C *= m_beta;

    // Damp the dragged body's spin a little so it does not whirl around the grab point.
    wB *= 0.98f;

    if (data.step.warmStarting)
    {
        m_impulse *= data.step.dtRatio;
        qxApplyImpulseB(vB, wB, invMassB, invIB, m_impulse, qxCross(m_rB, m_impulse));
    }
    else
    {
        m_impulse.SetZero();
    }

    data.velocities[indexB] = {vB, wB};
}

void qxMouseJoint::SolveVelocityConstraints(const qxSolverData& data)
{
    auto [vB, wB] = data.velocities[indexB];

    qxVec2 Cdot = vB + qxCross(wB, m_rB);
    qxVec2 impulse = qxMul(m_mass, -(Cdot + m_C + m_gamma * m_impulse));

    qxVec2 oldImpulse = m_impulse;
    m_impulse += impulse;
    float maxImpulse = data.step.dt * m_maxForce;
    if (m_impulse.LengthSquared() > maxImpulse * maxImpulse)
    {
        m_impulse *= maxImpulse / m_impulse.Length();
    }
    impulse = m_impulse - oldImpulse;

    qxApplyImpulseB(vB, wB, invMassB, invIB, impulse, qxCross(m_rB, impulse));

    data.velocities[indexB] = {vB, wB};
}

bool qxMouseJoint::SolvePositionConstraints(const qxSolverData& data)
{
    (void)data;
    // The spring already works the position error into the velocity bias.
    return true;
}

qxVec2 qxMouseJoint::GetAnchorA() const
{
    return m_target;
}

qxVec2 qxMouseJoint::GetAnchorB() const
{
    return m_bodyB->GetWorldPoint(m_localAnchorB);
}

qxVec2 qxMouseJoint::GetReactionForce(float invDt) const
{
    return invDt * m_impulse;
}

float qxMouseJoint::GetReactionTorque(float invDt) const
{
    return invDt * 0.0f;
}

void qxMouseJoint::Dump()
{
    qxLog("Mouse joint dumping is not supported.\n");
}
