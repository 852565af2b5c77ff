#include "engine/joints/qxRevoluteJoint.h"

#include "engine/foundation/qxInputCheck.h"

#include "engine/joints/internal/qxJointSolverBodies.h"

// Revolute joint: pins an anchor of body A to an anchor of body B.
// Point rows: C = cB + rB - cA - rA, Cdot = vB + cross(wB, rB) - vA - cross(wA, rA), J = [-I, -skew(rA), I, skew(rB)]
// (m and i are the inverse masses and inertias).
// Angular row (limit and motor): C = aB - aA - referenceAngle, J = [0, -1, 0, 1], effective mass 1 / (iA + iB).
// The point block's effective mass is K^-1 with K = (mA + mB) I + iA * skew(rA)^T skew(rA) + iB * skew(rB)^T skew(rB),
// that is
//   K11 = mA + mB + rA.y^2 iA + rB.y^2 iB,  K12 = -rA.y rA.x iA - rB.y rB.x iB,  K22 = mA + mB + rA.x^2 iA + rB.x^2 iB,
// bordered by the angular row (K13 = -rA.y iA - rB.y iB, K23 = rA.x iA + rB.x iB, K33 = iA + iB) while a limit is
// active. The motor impulse is clamped to maxMotorTorque * h.

void qxRevoluteJointDef::Initialize(qxBody* bA, qxBody* bB, const qxVec2& anchor)
{
    // Both pointers are dereferenced right below, so they must be non-null.
    bodyA = bA;
    bodyB = bB;
    localAnchorA = bodyA->GetLocalPoint(anchor);
    localAnchorB = bodyB->GetLocalPoint(anchor);
    // Makes the present pose the zero of the joint angle: with B at 0.5 and A at 0.2 the reference
    // is 0.3, and limits are then counted from here.
    referenceAngle = bodyB->GetAngle() - bodyA->GetAngle();
}

qxRevoluteJointDef::qxRevoluteJointDef()
{
    type = qxRevoluteJoint::s_kind.type;
    qxSetDefaults<qxRevoluteJoint>(*this);
}

bool qxIsValid(const qxRevoluteJointDef& def)
{
    return qxIsValid(def.localAnchorA) && qxIsValid(def.localAnchorB) && qxIsValid(def.referenceAngle) &&
           qxIsValid(def.lowerAngle) && qxIsValid(def.upperAngle) && qxIsInRange(def.motorSpeed) &&
           qxIsInRange(def.maxMotorTorque);
}

qxRevoluteJoint::qxRevoluteJoint(const qxRevoluteJointDef* def) : qxJoint(def)
{
    m_localAnchorA = def->localAnchorA;
    m_localAnchorB = def->localAnchorB;
    m_referenceAngle = def->referenceAngle;

    // Zero impulses and an inactive limit give the first step nothing to warm start from.
    m_impulse.SetZero();
    m_motorImpulse = 0.0f;

    m_lowerAngle = def->lowerAngle;
    m_upperAngle = def->upperAngle;
    m_maxMotorTorque = def->maxMotorTorque;
    m_motorSpeed = def->motorSpeed;
    m_enableLimit = def->enableLimit;
    m_enableMotor = def->enableMotor;
    m_limitState = inactiveLimit;

    ClearSolverBodies(*this);
    m_rA.SetZero();
    m_rB.SetZero();
    m_mass.colX.SetZero();
    m_mass.colY.SetZero();
    m_mass.colZ.SetZero();
    m_motorMass = 0.0f;
}

void qxRevoluteJoint::InitVelocityConstraints(const qxSolverData& data)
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

    // With no inverse inertia on either side no torque can change the relative angle. Motor and
    // limit are then skipped, which also keeps Solve33 away from a matrix whose angular diagonal
    // iA + iB is zero.
    bool fixedRotation = (iA + iB == 0.0f);

    // One matrix serves both cases: Solve33 uses all of it when a limit is active, Solve22 just
    // the point block.
    m_mass = PointAngleMass(m_rA, m_rB, mA, mB, iA, iB);

    // Inverse inertia of the relative rotation; the position solver reuses it for its limit
    // correction.
    m_motorMass = iA + iB;
    if (m_motorMass > 0.0f)
    {
        m_motorMass = 1.0f / m_motorMass;
    }

    if (m_enableMotor == false || fixedRotation)
    {
        // Otherwise the warm start below would replay torque from a motor that no longer runs.
        m_motorImpulse = 0.0f;
    }

    if (m_enableLimit && fixedRotation == false)
    {
        float jointAngle = aB - aA - m_referenceAngle;
        // Limits this close together act as a locked angle, which may be pushed in both
        // directions, so the sign rule for a single limit does not apply.
        if (qxAbs(m_upperAngle - m_lowerAngle) < 2.0f * qx_angularTolerance)
        {
            m_limitState = equalLimits;
        }
        else if (jointAngle <= m_lowerAngle)
        {
            if (m_limitState != atLowerLimit)
            {
                // The stored impulse is kept only while the joint rests on the same limit. Coming
                // from the other one it would have the wrong sign, as the lower limit pushes with
                // z >= 0 and the upper with z <= 0.
                m_impulse.z = 0.0f;
            }
            m_limitState = atLowerLimit;
        }
        else if (jointAngle >= m_upperAngle)
        {
            if (m_limitState != atUpperLimit)
            {
                m_impulse.z = 0.0f;
            }
            m_limitState = atUpperLimit;
        }
        else
        {
            m_limitState = inactiveLimit;
            // Between the limits nothing may push, so a leftover impulse must not reach the warm
            // start.
            m_impulse.z = 0.0f;
        }
    }
    else
    {
        m_limitState = inactiveLimit;
    }

    if (data.step.warmStarting)
    {
        // Scale impulses to support a variable time step.
        m_impulse *= data.step.dtRatio;
        m_motorImpulse *= data.step.dtRatio;

        qxVec2 P(m_impulse.x, m_impulse.y);

        // Motor and limit impulses are pure angular ones, so they join the torque term and leave P
        // alone. Body A receives the opposite of what B receives.
        qxApplyImpulseA(vA, wA, mA, iA, P, qxCross(m_rA, P) + m_motorImpulse + m_impulse.z);
        qxApplyImpulseB(vB, wB, mB, iB, P, qxCross(m_rB, P) + m_motorImpulse + m_impulse.z);
    }
    else
    {
        m_impulse.SetZero();
        m_motorImpulse = 0.0f;
    }

    // vA, wA, vB and wB are local copies; without this write the warm start would be lost.
    data.velocities[indexA] = {vA, wA};
    data.velocities[indexB] = {vB, wB};
}

void qxRevoluteJoint::SolveVelocityConstraints(const qxSolverData& data)
{
    auto [vA, wA] = data.velocities[indexA];
    auto [vB, wB] = data.velocities[indexB];

    float mA = invMassA, mB = invMassB;
    float iA = invIA, iB = invIB;

    bool fixedRotation = (iA + iB == 0.0f);

    // The motor goes first: the point constraint has the last word, so the hinge stays together.
    if (m_enableMotor && m_limitState != equalLimits && fixedRotation == false)
    {
        // Speed error of the motor: positive when B turns faster relative to A than asked, which
        // gives a braking impulse.
        float Cdot = wB - wA - m_motorSpeed;
        float impulse = -m_motorMass * Cdot;
        float oldImpulse = m_motorImpulse;
        float maxImpulse = data.step.dt * m_maxMotorTorque;
        // The running total is clamped, not the increment, so a later iteration can take back what
        // an earlier one gave. With a torque limit of 60 and dt = 1/60 the bound is 1: a total of
        // 0.8 plus a request of 0.5 stops at 1, and just 0.2 is applied.
        m_motorImpulse = qxClamp(m_motorImpulse + impulse, -maxImpulse, maxImpulse);
        impulse = m_motorImpulse - oldImpulse;

        qxApplyAngularImpulse(wA, iA, wB, iB, impulse);
    }

    if (m_enableLimit && m_limitState != inactiveLimit && fixedRotation == false)
    {
        qxVec2 Cdot1 = vB + qxCross(wB, m_rB) - vA - qxCross(wA, m_rA);
        float Cdot2 = wB - wA;
        qxVec3 Cdot(Cdot1.x, Cdot1.y, Cdot2);

        // Points and angle are solved together because a push at the anchors also turns the
        // bodies, and a torque also moves the anchors.
        qxVec3 impulse = -m_mass.Solve33(Cdot);

        if (m_limitState == equalLimits)
        {
            // A locked angle needs no sign check, since its impulse may go either way.
            m_impulse += impulse;
        }
        else
        {
            // At one limit, which may only push away from it.
            float newImpulse = m_impulse.z + impulse.z;
            // The test is on the total, so a negative increment is fine while the sum keeps its
            // sign. At the lower limit, 0.3 plus -0.5 gives -0.2, which would hold the joint
            // against the limit.
            bool pulls = m_limitState == atLowerLimit ? newImpulse < 0.0f : newImpulse > 0.0f;
            if (pulls)
            {
                // Drop the limit's impulse and solve the point part alone.
                qxVec2 rhs = -Cdot1 + m_impulse.z * qxVec2(m_mass.colZ.x, m_mass.colZ.y);
                // Taking back the limit's total changes the anchor velocity by -m_impulse.z times
                // the upper part of colZ; the extra term in rhs makes the point impulse cancel
                // that as well.
                qxVec2 reduced = m_mass.Solve22(rhs);
                impulse.x = reduced.x;
                impulse.y = reduced.y;
                // Removes exactly what had been applied so far, matching the total set to zero
                // below. In the example above this is -0.3, not -0.5.
                impulse.z = -m_impulse.z;
                m_impulse.x += reduced.x;
                m_impulse.y += reduced.y;
                m_impulse.z = 0.0f;
            }
            else
            {
                m_impulse += impulse;
            }
        }

        qxVec2 P(impulse.x, impulse.y);

        // Only this iteration's increment is applied; the accumulated part is already in the
        // velocities.
        qxApplyImpulseA(vA, wA, mA, iA, P, qxCross(m_rA, P) + impulse.z);
        qxApplyImpulseB(vB, wB, mB, iB, P, qxCross(m_rB, P) + impulse.z);
    }
    else
    {
        // Reached with the limit off or inactive, or with fixed rotation: only the anchors'
        // relative velocity is removed and z stays as it is.
        qxVec2 Cdot = vB + qxCross(wB, m_rB) - vA - qxCross(wA, m_rA);
        qxVec2 impulse = m_mass.Solve22(-Cdot);

        m_impulse.x += impulse.x;
        m_impulse.y += impulse.y;

        qxApplyImpulseA(vA, wA, mA, iA, impulse, qxCross(m_rA, impulse));
        qxApplyImpulseB(vB, wB, mB, iB, impulse, qxCross(m_rB, impulse));
    }

    data.velocities[indexA] = {vA, wA};
    data.velocities[indexB] = {vB, wB};
}

bool qxRevoluteJoint::SolvePositionConstraints(const qxSolverData& data)
{
    auto [cA, aA] = data.positions[indexA];
    auto [cB, aB] = data.positions[indexB];

    float angularError = 0.0f;
    float positionError = 0.0f;

    bool fixedRotation = (invIA + invIB == 0.0f);

    // Angle limit first, so the point correction below sees the corrected angles.
    if (m_enableLimit && m_limitState != inactiveLimit && fixedRotation == false)
    {
        float jointAngle = aB - aA - m_referenceAngle;
        float limitImpulse = 0.0f;

        if (m_limitState == equalLimits)
        {
            float C = qxClamp(jointAngle - m_lowerAngle, -qx_angularCorrectionLimit, qx_angularCorrectionLimit);
            limitImpulse = -m_motorMass * C;
            angularError = qxAbs(C);
        }
        else if (m_limitState == atLowerLimit)
        {
            float C = jointAngle - m_lowerAngle;
            angularError = -C;

            // A little slop keeps the limit from chattering.
            C = qxClamp(C + qx_angularTolerance, -qx_angularCorrectionLimit, 0.0f);
            limitImpulse = -m_motorMass * C;
        }
        else if (m_limitState == atUpperLimit)
        {
            float C = jointAngle - m_upperAngle;
            angularError = C;

            C = qxClamp(C - qx_angularTolerance, 0.0f, qx_angularCorrectionLimit);
            limitImpulse = -m_motorMass * C;
        }

        qxApplyAngularImpulse(aA, invIA, aB, invIB, limitImpulse);
    }

    {
        qxRot qA(aA), qB(aB);
        qxVec2 rA = qxMul(qA, m_localAnchorA - localCenterA);
        qxVec2 rB = qxMul(qB, m_localAnchorB - localCenterB);

        qxVec2 C = cB + rB - cA - rA;
        positionError = C.Length();

        float mA = invMassA, mB = invMassB;
        float iA = invIA, iB = invIB;

        qxMat22 K;
        K.colX.x = mA + mB + iA * rA.y * rA.y + iB * rB.y * rB.y;
        K.colX.y = -iA * rA.x * rA.y - iB * rB.x * rB.y;
        K.colY.x = K.colX.y;
        K.colY.y = mA + mB + iA * rA.x * rA.x + iB * rB.x * rB.x;

        qxVec2 impulse = -K.Solve(C);
        float LA = qxCross(rA, impulse);
        float LB = qxCross(rB, impulse);
        qxLimitPositionStep(mA, iA, mB, iB, impulse, LA, LB);

        qxApplyImpulseA(cA, aA, mA, iA, impulse, LA);
        qxApplyImpulseB(cB, aB, mB, iB, impulse, LB);
    }

    data.positions[indexA] = {cA, aA};
    data.positions[indexB] = {cB, aB};

    return positionError <= qx_linearTolerance && angularError <= qx_angularTolerance;
}

qxVec2 qxRevoluteJoint::GetAnchorA() const
{
    return m_bodyA->GetWorldPoint(m_localAnchorA);
}

qxVec2 qxRevoluteJoint::GetAnchorB() const
{
    return m_bodyB->GetWorldPoint(m_localAnchorB);
}

qxVec2 qxRevoluteJoint::GetReactionForce(float invDt) const
{
    qxVec2 P(m_impulse.x, m_impulse.y);
    return invDt * P;
}

float qxRevoluteJoint::GetReactionTorque(float invDt) const
{
    // Covers the limit impulse alone; the motor's share is held in m_motorImpulse.
    return invDt * m_impulse.z;
}

float qxRevoluteJoint::GetJointAngle() const
{
    // Same formula as the limit test, but read from the bodies instead of the solver's positions.
    // The difference is not wrapped to one turn here.
    return m_bodyB->GetAngle() - m_bodyA->GetAngle() - m_referenceAngle;
}

float qxRevoluteJoint::GetJointSpeed() const
{
    return m_bodyB->GetAngularVelocity() - m_bodyA->GetAngularVelocity();
}

void qxRevoluteJoint::EnableMotor(bool flag)
{
    // A sleeping pair would not respond to the new setting, so the bodies are woken even if the
    // flag is unchanged.
    qxWakeBodies(m_bodyA, m_bodyB);
    m_enableMotor = flag;
}

void qxRevoluteJoint::SetMotorSpeed(float speed)
{
    if (!qxAcceptInput(qxIsInRange(speed)))
    {
        return;
    }

    qxWakeBodies(m_bodyA, m_bodyB);
    m_motorSpeed = speed;
}

void qxRevoluteJoint::SetMaxMotorTorque(float torque)
{
    if (!qxAcceptInput(qxIsInRange(torque)))
    {
        return;
    }

    qxWakeBodies(m_bodyA, m_bodyB);
    m_maxMotorTorque = torque;
}

void qxRevoluteJoint::EnableLimit(bool flag)
{
    // Repeating the current setting neither wakes the bodies nor discards the warm-start impulse.
    if (flag != m_enableLimit)
    {
        qxWakeBodies(m_bodyA, m_bodyB);
        m_enableLimit = flag;
        m_impulse.z = 0.0f;
    }
}

void qxRevoluteJoint::SetLimits(float lower, float upper)
{
    if (!qxAcceptInput(qxIsValid(lower) && qxIsValid(upper)))
    {
        return;
    }

    if (lower != m_lowerAngle || upper != m_upperAngle)
    {
        qxWakeBodies(m_bodyA, m_bodyB);
        // The old impulse belongs to the old angles; the limit state itself is chosen again in the
        // next InitVelocityConstraints.
        m_impulse.z = 0.0f;
        m_lowerAngle = lower;
        m_upperAngle = upper;
    }
}

float qxRevoluteJoint::ReferenceAngleFromBodies() const
{
    return m_bodyB->GetAngle() - m_bodyA->GetAngle() - GetJointAngle();
}

void qxRevoluteJoint::Dump()
{
    DumpDescribed(*this);
}
