#include "engine/joints/qxWheelJoint.h"

#include "engine/foundation/qxInputCheck.h"

#include "engine/joints/internal/qxJointSolverBodies.h"

// Wheel joint: body B's anchor stays on a line through body A's anchor, along the axis u fixed in body A.
// With d = cB + rB - cA - rA and p the axis's perpendicular:
//   point-to-line row: C = dot(p, d), J = [-p, -cross(d + rA, p), p, cross(rB, p)];
//   suspension row:    C = dot(u, d), J = [-u, -cross(d + rA, u), u, cross(rB, u)], a spring-damper with
//                      gamma = 1 / (h * (c + h * k)) and bias = C * h * k * gamma (k, c from frequencyHz,
//                      dampingRatio);
//   motor row:         Cdot = wB - wA, J = [0, -1, 0, 1], effective mass 1 / (iA + iB), clamped to maxMotorTorque * h.
// Each linear row with J = [-v, -s1, v, s2] has effective mass 1 / (mA + mB + iA * s1^2 + iB * s2^2).

void qxWheelJointDef::Initialize(qxBody* bA, qxBody* bB, const qxVec2& anchor, const qxVec2& axis)
{
    bodyA = bA;
    bodyB = bB;
    localAnchorA = bodyA->GetLocalPoint(anchor);
    localAnchorB = bodyB->GetLocalPoint(anchor);
    localAxisA = bodyA->GetLocalVector(axis);
}

qxWheelJointDef::qxWheelJointDef()
{
    type = qxWheelJoint::s_kind.type;
    qxSetDefaults<qxWheelJoint>(*this);
}

bool qxIsValid(const qxWheelJointDef& def)
{
    return qxIsValid(def.localAnchorA) && qxIsValid(def.localAnchorB) && qxIsValid(def.localAxisA) &&
           qxIsInRange(def.maxMotorTorque) && qxIsInRange(def.motorSpeed) && qxIsSpringSetting(def.frequencyHz) &&
           qxIsSpringSetting(def.dampingRatio);
}

qxWheelJoint::qxWheelJoint(const qxWheelJointDef* def) : qxJoint(def)
{
    m_localAnchorA = def->localAnchorA;
    m_localAnchorB = def->localAnchorB;
    // Kept as given: the suspension geometry scales with the axis length.
    m_localXAxisA = def->localAxisA;
    m_localYAxisA = qxCross(1.0f, m_localXAxisA);

    m_mass = 0.0f;
    m_impulse = 0.0f;
    m_motorMass = 0.0f;
    m_motorImpulse = 0.0f;
    m_springMass = 0.0f;
    m_springImpulse = 0.0f;

    m_maxMotorTorque = def->maxMotorTorque;
    m_motorSpeed = def->motorSpeed;
    m_enableMotor = def->enableMotor;

    m_frequencyHz = def->frequencyHz;
    m_dampingRatio = def->dampingRatio;

    m_bias = 0.0f;
    m_gamma = 0.0f;

    m_ax.SetZero();
    m_ay.SetZero();

    // The spring row reads these even while the spring is off, so they must start as numbers.
    m_sAx = 0.0f;
    m_sBx = 0.0f;
    m_sAy = 0.0f;
    m_sBy = 0.0f;

    ClearSolverBodies(*this);
}

void qxWheelJoint::InitVelocityConstraints(const qxSolverData& data)
{
    CacheSolverBodies(*this);

    float mA = invMassA, mB = invMassB;
    float iA = invIA, iB = invIB;

    auto [cA, aA] = data.positions[indexA];
    auto [vA, wA] = data.velocities[indexA];

    auto [cB, aB] = data.positions[indexB];
    auto [vB, wB] = data.velocities[indexB];

    qxRot qA(aA), qB(aB);

    qxVec2 rA = qxMul(qA, m_localAnchorA - localCenterA);
    qxVec2 rB = qxMul(qB, m_localAnchorB - localCenterB);
    qxVec2 d = cB + rB - cA - rA;

    // The axis is used as given, so its length scales both rows' Jacobians: the linear part of each effective
    // mass carries its square, as the angular part does through the levers. (Without it every correction
    // overshoots by that square, and from 2 on the bodies fly apart.) A unit axis multiplies by exactly 1.
    const float axisLengthSquared = qxDot(m_localXAxisA, m_localXAxisA);

    // Point to line.
    {
        m_ay = qxMul(qA, m_localYAxisA);
        m_sAy = qxCross(d + rA, m_ay);
        m_sBy = qxCross(rB, m_ay);

        m_mass = (mA + mB) * axisLengthSquared + iA * m_sAy * m_sAy + iB * m_sBy * m_sBy;
        // An axis so short that the row's mass has no float inverse leaves the row out.
        m_mass = m_mass > 0.0f && qxIsValid(1.0f / m_mass) ? 1.0f / m_mass : 0.0f;
    }

    // Suspension spring.
    m_springMass = 0.0f;
    m_bias = 0.0f;
    m_gamma = 0.0f;
    if (m_frequencyHz > 0.0f)
    {
        m_ax = qxMul(qA, m_localXAxisA);
        m_sAx = qxCross(d + rA, m_ax);
        m_sBx = qxCross(rB, m_ax);

        float invMass = (mA + mB) * axisLengthSquared + iA * m_sAx * m_sAx + iB * m_sBx * m_sBx;
        if (invMass > 0.0f && qxIsValid(1.0f / invMass))
        {
            m_springMass = 1.0f / invMass;

            float C = qxDot(d, m_ax);

            float omega = 2.0f * qx_pi * m_frequencyHz;
            float damping = 2.0f * m_springMass * m_dampingRatio * omega;
            float k = m_springMass * omega * omega;

            float h = data.step.dt;
            m_gamma = h * (damping + h * k);
            if (m_gamma > 0.0f)
            {
                m_gamma = 1.0f / m_gamma;
            }

            m_bias = C * h * k * m_gamma;

            if (qxKeepSpringRow(&m_gamma, &m_bias))
            {
                m_springMass = invMass + m_gamma;
                if (m_springMass > 0.0f)
                {
                    m_springMass = 1.0f / m_springMass;
                }
            }
            else
            {
                m_springMass = 0.0f;
            }
        }
    }
    else
    {
        m_springImpulse = 0.0f;
    }

    // Rotational motor.
    if (m_enableMotor)
    {
        m_motorMass = iA + iB;
        if (m_motorMass > 0.0f)
        {
            m_motorMass = 1.0f / m_motorMass;
        }
    }
    else
    {
        m_motorMass = 0.0f;
        m_motorImpulse = 0.0f;
    }

    if (data.step.warmStarting)
    {
        // Scale impulses to support a variable time step.
        m_impulse *= data.step.dtRatio;
        m_springImpulse *= data.step.dtRatio;
        m_motorImpulse *= data.step.dtRatio;

        qxVec2 P = m_impulse * m_ay + m_springImpulse * m_ax;
        float LA = m_impulse * m_sAy + m_springImpulse * m_sAx + m_motorImpulse;
        float LB = m_impulse * m_sBy + m_springImpulse * m_sBx + m_motorImpulse;

        qxApplyImpulseA(vA, wA, invMassA, invIA, P, LA);
        qxApplyImpulseB(vB, wB, invMassB, invIB, P, LB);
    }
    else
    {
        m_impulse = 0.0f;
        m_springImpulse = 0.0f;
        m_motorImpulse = 0.0f;
    }

    data.velocities[indexA] = {vA, wA};
    data.velocities[indexB] = {vB, wB};
}

void qxWheelJoint::SolveVelocityConstraints(const qxSolverData& data)
{
    float mA = invMassA, mB = invMassB;
    float iA = invIA, iB = invIB;

    auto [vA, wA] = data.velocities[indexA];
    auto [vB, wB] = data.velocities[indexB];

    // Spring (its mass is 0 while the spring is off).
    {
        float Cdot = qxDot(m_ax, vB - vA) + m_sBx * wB - m_sAx * wA;
        float impulse = -m_springMass * (Cdot + m_bias + m_gamma * m_springImpulse);
        m_springImpulse += impulse;

        qxVec2 P = impulse * m_ax;
        float LA = impulse * m_sAx;
        float LB = impulse * m_sBx;

        qxApplyImpulseA(vA, wA, mA, iA, P, LA);
        qxApplyImpulseB(vB, wB, mB, iB, P, LB);
    }

    // Motor (its mass is 0 while the motor is off).
    {
        float Cdot = wB - wA - m_motorSpeed;
        float impulse = -m_motorMass * Cdot;

        float oldImpulse = m_motorImpulse;
        float maxImpulse = data.step.dt * m_maxMotorTorque;
        m_motorImpulse = qxClamp(m_motorImpulse + impulse, -maxImpulse, maxImpulse);
        impulse = m_motorImpulse - oldImpulse;

        qxApplyAngularImpulse(wA, iA, wB, iB, impulse);
    }

    // Point to line last, so the wheel stays on its line.
    {
        float Cdot = qxDot(m_ay, vB - vA) + m_sBy * wB - m_sAy * wA;
        float impulse = -m_mass * Cdot;
        m_impulse += impulse;

        qxVec2 P = impulse * m_ay;
        float LA = impulse * m_sAy;
        float LB = impulse * m_sBy;

        qxApplyImpulseA(vA, wA, mA, iA, P, LA);
        qxApplyImpulseB(vB, wB, mB, iB, P, LB);
    }

    data.velocities[indexA] = {vA, wA};
    data.velocities[indexB] = {vB, wB};
}

bool qxWheelJoint::SolvePositionConstraints(const qxSolverData& data)
{
    auto [cA, aA] = data.positions[indexA];
    auto [cB, aB] = data.positions[indexB];

    qxRot qA(aA), qB(aB);

    qxVec2 rA = qxMul(qA, m_localAnchorA - localCenterA);
    qxVec2 rB = qxMul(qB, m_localAnchorB - localCenterB);
    qxVec2 d = cB + rB - cA - rA;

    qxVec2 ay = qxMul(qA, m_localYAxisA);

    float sAy = qxCross(d + rA, ay);
    float sBy = qxCross(rB, ay);

    float C = qxDot(d, ay);

    // The effective mass keeps the levers of the velocity phase; the correction uses the fresh ones.
    const float axisLengthSquared = qxDot(m_localXAxisA, m_localXAxisA);
    float k = (invMassA + invMassB) * axisLengthSquared + invIA * m_sAy * m_sAy + invIB * m_sBy * m_sBy;

    float impulse;
    if (k != 0.0f && qxIsValid(C / k))
    {
        impulse = -C / k;
    }
    else
    {
        impulse = 0.0f;
    }

    qxVec2 P = impulse * ay;

    cA -= invMassA * P;
    aA -= invIA * impulse * sAy;
    cB += invMassB * P;
    aB += invIB * impulse * sBy;

    data.positions[indexA] = {cA, aA};
    data.positions[indexB] = {cB, aB};

    return qxAbs(C) <= qx_linearTolerance;
}

qxVec2 qxWheelJoint::GetAnchorA() const
{
    return m_bodyA->GetWorldPoint(m_localAnchorA);
}

qxVec2 qxWheelJoint::GetAnchorB() const
{
    return m_bodyB->GetWorldPoint(m_localAnchorB);
}

qxVec2 qxWheelJoint::GetReactionForce(float invDt) const
{
    return invDt * (m_impulse * m_ay + m_springImpulse * m_ax);
}

float qxWheelJoint::GetReactionTorque(float invDt) const
{
    return invDt * m_motorImpulse;
}

float qxWheelJoint::GetJointTranslation() const
{
    qxVec2 pA = m_bodyA->GetWorldPoint(m_localAnchorA);
    qxVec2 pB = m_bodyB->GetWorldPoint(m_localAnchorB);
    qxVec2 d = pB - pA;
    qxVec2 axis = m_bodyA->GetWorldVector(m_localXAxisA);
    return qxDot(d, axis);
}

float qxWheelJoint::GetJointSpeed() const
{
    return m_bodyB->m_angularVelocity - m_bodyA->m_angularVelocity;
}

void qxWheelJoint::EnableMotor(bool flag)
{
    qxWakeBodies(m_bodyA, m_bodyB);
    m_enableMotor = flag;
}

void qxWheelJoint::SetMotorSpeed(float speed)
{
    if (!qxAcceptInput(qxIsInRange(speed)))
    {
        return;
    }

    qxWakeBodies(m_bodyA, m_bodyB);
    m_motorSpeed = speed;
}

void qxWheelJoint::SetMaxMotorTorque(float torque)
{
    if (!qxAcceptInput(qxIsInRange(torque)))
    {
        return;
    }

    qxWakeBodies(m_bodyA, m_bodyB);
    m_maxMotorTorque = torque;
}

void qxWheelJoint::Dump()
{
    DumpDescribed(*this);
}
