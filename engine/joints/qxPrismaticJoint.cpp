#include "engine/joints/qxPrismaticJoint.h"

#include "engine/foundation/qxInputCheck.h"

#include "engine/joints/internal/qxJointSolverBodies.h"

// Prismatic joint: body B slides along an axis fixed in body A, without relative rotation.
// With d = cB + rB - cA - rA, the axis u (rotated with body A) and its perpendicular p:
//   perpendicular row: C1 = dot(p, d), J1 = [-p, -cross(d + rA, p), p, cross(rB, p)];
//   angular row:       C2 = aB - aA - referenceAngle, J2 = [0, -1, 0, 1];
//   axial row (limit and motor): C3 = dot(u, d), J3 = [-u, -cross(d + rA, u), u, cross(rB, u)].
// The Jacobians carry cross(d + rA, .) on body A because the axis turns with body A. The perpendicular and
// angular rows form a 2 x 2 block (a 3 x 3 one with the axial row while a limit is active); the effective mass
// of a row with J = [-v, -s1, v, s2] is mA + mB + iA * s1^2 + iB * s2^2, and the off-diagonal terms are the
// mixed products. The motor row has the axial effective mass and a force clamp of maxMotorForce * h.

void qxPrismaticJointDef::Initialize(qxBody* bA, qxBody* bB, const qxVec2& anchor, const qxVec2& axis)
{
    // Both bodies must be set, as they are used at once. Taking both anchors from one world point
    // and the reference angle from the current pose makes the new joint start with zero
    // translation and zero angular error. The axis is given in world space and may have any
    // non-zero length, because the constructor normalizes it.
    bodyA = bA;
    bodyB = bB;
    localAnchorA = bodyA->GetLocalPoint(anchor);
    localAnchorB = bodyB->GetLocalPoint(anchor);
    localAxisA = bodyA->GetLocalVector(axis);
    referenceAngle = bodyB->GetAngle() - bodyA->GetAngle();
}

qxPrismaticJointDef::qxPrismaticJointDef()
{
    type = qxPrismaticJoint::s_kind.type;
    qxSetDefaults<qxPrismaticJoint>(*this);
}

bool qxIsValid(const qxPrismaticJointDef& def)
{
    return qxIsValid(def.localAnchorA) && qxIsValid(def.localAnchorB) && qxIsValid(def.localAxisA) &&
           qxIsValid(def.referenceAngle) && qxIsValid(def.lowerTranslation) && qxIsValid(def.upperTranslation) &&
           qxIsInRange(def.maxMotorForce) && qxIsInRange(def.motorSpeed);
}

qxPrismaticJoint::qxPrismaticJoint(const qxPrismaticJointDef* def) : qxJoint(def)
{
    m_localAnchorA = def->localAnchorA;
    m_localAnchorB = def->localAnchorB;
    m_localXAxisA = def->localAxisA;
    // Unit length makes dot products with the axis come out in metres, which the limits and motor
    // speed assume. An axis of (3, 4) becomes (0.6, 0.8), and its perpendicular below is (-0.8,
    // 0.6).
    m_localXAxisA.Normalize();
    m_localYAxisA = qxCross(1.0f, m_localXAxisA);
    m_referenceAngle = def->referenceAngle;

    m_impulse.SetZero();
    m_motorMass = 0.0f;
    m_motorImpulse = 0.0f;

    m_lowerTranslation = def->lowerTranslation;
    m_upperTranslation = def->upperTranslation;
    m_maxMotorForce = def->maxMotorForce;
    m_motorSpeed = def->motorSpeed;
    m_enableLimit = def->enableLimit;
    m_enableMotor = def->enableMotor;
    m_limitState = inactiveLimit;

    m_axis.SetZero();
    m_perp.SetZero();

    // Placeholder values only; InitVelocityConstraints must run before either solve method reads
    // the cache.
    ClearSolverBodies(*this);
    m_s1 = 0.0f;
    m_s2 = 0.0f;
    m_a1 = 0.0f;
    m_a2 = 0.0f;
    m_K.colX.SetZero();
    m_K.colY.SetZero();
    m_K.colZ.SetZero();
}

void qxPrismaticJoint::InitVelocityConstraints(const qxSolverData& data)
{
    // Uses the island indices kept by RecordIslandIndices, so that call has to come first.
    CacheSolverBodies(*this);

    auto [cA, aA] = data.positions[indexA];
    auto [vA, wA] = data.velocities[indexA];

    auto [cB, aB] = data.positions[indexB];
    auto [vB, wB] = data.velocities[indexB];

    qxRot qA(aA), qB(aB);

    qxVec2 rA = qxMul(qA, m_localAnchorA - localCenterA);
    qxVec2 rB = qxMul(qB, m_localAnchorB - localCenterB);
    // Vector from anchor A to anchor B. Adding rA gives the arm from A's centre of mass to anchor
    // B, the one used for body A below.
    qxVec2 d = (cB - cA) + rB - rA;

    float mA = invMassA, mB = invMassB;
    float iA = invIA, iB = invIB;

    // Motor and limit row.
    {
        m_axis = qxMul(qA, m_localXAxisA);
        m_a1 = qxCross(d + rA, m_axis);
        m_a2 = qxCross(rB, m_axis);

        // Inverse of the axial effective mass. With a static body A (mA = iA = 0), mB = 0.5, iB =
        // 0.25 and a2 = 2, the sum is 0.5 + 0.25 * 4 = 1.5 and the mass 0.667. A sum of zero stays
        // zero, which avoids the division and gives a motor impulse of zero.
        m_motorMass = mA + mB + iA * m_a1 * m_a1 + iB * m_a2 * m_a2;
        if (m_motorMass > 0.0f)
        {
            m_motorMass = 1.0f / m_motorMass;
        }
    }

    // Perpendicular and angular rows.
    {
        m_perp = qxMul(qA, m_localYAxisA);

        m_s1 = qxCross(d + rA, m_perp);
        m_s2 = qxCross(rB, m_perp);

        float k11 = mA + mB + iA * m_s1 * m_s1 + iB * m_s2 * m_s2;
        float k12 = iA * m_s1 + iB * m_s2;
        float k13 = iA * m_s1 * m_a1 + iB * m_s2 * m_a2;
        float k22 = iA + iB;
        // With both inverse inertias zero, k12 and k23 are zero as well, so the 1 placed on the
        // diagonal does not disturb the other rows.
        if (k22 == 0.0f)
        {
            // Neither body rotates; keep the angular row solvable.
            k22 = 1.0f;
        }
        float k23 = iA * m_a1 + iB * m_a2;
        float k33 = mA + mB + iA * m_a1 * m_a1 + iB * m_a2 * m_a2;

        // The matrix is symmetric and is filled completely even when the limit is idle; in that
        // case the solver uses only its upper-left 2 x 2 block.
        m_K.colX = qxVec3(k11, k12, k13);
        m_K.colY = qxVec3(k12, k22, k23);
        m_K.colZ = qxVec3(k13, k23, k33);
    }

    if (m_enableLimit)
    {
        float jointTranslation = qxDot(m_axis, d);
        // Limits this close together count as a lock. The row then pushes both ways, so its
        // impulse is neither clamped nor cleared here.
        if (qxAbs(m_upperTranslation - m_lowerTranslation) < 2.0f * qx_linearTolerance)
        {
            m_limitState = equalLimits;
        }
        else if (jointTranslation <= m_lowerTranslation)
        {
            // The impulse is dropped only on arrival at the limit. While the joint rests there it
            // is kept for warm starting; one carried over from the upper limit would have the
            // wrong sign, since the lower limit needs z >= 0 and the upper z <= 0.
            if (m_limitState != atLowerLimit)
            {
                m_limitState = atLowerLimit;
                m_impulse.z = 0.0f;
            }
        }
        else if (jointTranslation >= m_upperTranslation)
        {
            if (m_limitState != atUpperLimit)
            {
                m_limitState = atUpperLimit;
                m_impulse.z = 0.0f;
            }
        }
        else
        {
            // z must be zero while the limit is idle: the two-row solve never touches it, yet warm
            // starting and GetReactionForce still add it in.
            m_limitState = inactiveLimit;
            m_impulse.z = 0.0f;
        }
    }
    else
    {
        m_limitState = inactiveLimit;
        m_impulse.z = 0.0f;
    }

    // Without this, a motor that was just switched off would still push through the warm start.
    if (m_enableMotor == false)
    {
        m_motorImpulse = 0.0f;
    }

    if (data.step.warmStarting)
    {
        // Scale impulses to support a variable time step.
        m_impulse *= data.step.dtRatio;
        m_motorImpulse *= data.step.dtRatio;

        // Limit and motor act along the same axis with the same arms, so their impulses can be
        // added. With m_impulse = (2, 1, 3), a motor impulse of 1, s1 = 0.5 and a1 = 0.25, axial
        // is 4 and LA = 2 * 0.5 + 1 + 4 * 0.25 = 3.
        float axial = m_motorImpulse + m_impulse.z;
        qxVec2 P = m_impulse.x * m_perp + axial * m_axis;
        float LA = m_impulse.x * m_s1 + m_impulse.y + axial * m_a1;
        float LB = m_impulse.x * m_s2 + m_impulse.y + axial * m_a2;

        qxApplyImpulseA(vA, wA, mA, iA, P, LA);
        qxApplyImpulseB(vB, wB, mB, iB, P, LB);
    }
    else
    {
        m_impulse.SetZero();
        m_motorImpulse = 0.0f;
    }

    // The structured bindings above are copies, so the new velocities reach the solver only
    // through this store.
    data.velocities[indexA] = {vA, wA};
    data.velocities[indexB] = {vB, wB};
}

void qxPrismaticJoint::SolveVelocityConstraints(const qxSolverData& data)
{
    auto [vA, wA] = data.velocities[indexA];
    auto [vB, wB] = data.velocities[indexB];

    float mA = invMassA, mB = invMassB;
    float iA = invIA, iB = invIB;

    // The motor goes first so that the slide and limit rows, solved after it, have the last word
    // in the iteration. Locked limits leave no travel to drive, so the motor is skipped.
    if (m_enableMotor && m_limitState != equalLimits)
    {
        float Cdot = qxDot(m_axis, vB - vA) + m_a2 * wB - m_a1 * wA;
        float impulse = m_motorMass * (m_motorSpeed - Cdot);
        float oldImpulse = m_motorImpulse;
        float maxImpulse = data.step.dt * m_maxMotorForce;
        // The clamp applies to the running total, not to this increment. With dt = 0.02 and a
        // maximum force of 100, the total may reach 2: from 1.5, a wanted 1.0 is cut to 0.5, and
        // only that 0.5 is applied below.
        m_motorImpulse = qxClamp(m_motorImpulse + impulse, -maxImpulse, maxImpulse);
        impulse = m_motorImpulse - oldImpulse;

        qxVec2 P = impulse * m_axis;
        float LA = impulse * m_a1;
        float LB = impulse * m_a2;

        qxApplyImpulseA(vA, wA, mA, iA, P, LA);
        qxApplyImpulseB(vB, wB, mB, iB, P, LB);
    }

    qxVec2 Cdot1;
    Cdot1.x = qxDot(m_perp, vB - vA) + m_s2 * wB - m_s1 * wA;
    Cdot1.y = wB - wA;

    if (m_enableLimit && m_limitState != inactiveLimit)
    {
        // Solve all three rows together, then clamp the one-sided limit row and redo the other two.
        float Cdot2 = qxDot(m_axis, vB - vA) + m_a2 * wB - m_a1 * wA;
        qxVec3 Cdot(Cdot1.x, Cdot1.y, Cdot2);

        // The totals before this iteration, needed to find what the clamp really let through.
        qxVec3 f1 = m_impulse;
        qxVec3 df = m_K.Solve33(-Cdot);
        m_impulse += df;

        // A lower limit may only push body B along +axis and an upper limit only along -axis.
        // Equal limits match neither branch and stay two-sided.
        if (m_limitState == atLowerLimit)
        {
            m_impulse.z = qxMax(m_impulse.z, 0.0f);
        }
        else if (m_limitState == atUpperLimit)
        {
            m_impulse.z = qxMin(m_impulse.z, 0.0f);
        }

        // The real change of z, after clamping, moves the first two rows through the matrix's
        // third column, so it is taken out of their right-hand side. If z was 0.5 and df.z is -2,
        // the clamp gives 0, a change of -0.5; with k13 = 0.2 and k23 = 0.1, b is -Cdot1 + (0.1,
        // 0.05).
        qxVec2 b = -Cdot1 - (m_impulse.z - f1.z) * qxVec2(m_K.colZ.x, m_K.colZ.y);
        // Adding the old x and y makes f2r a new total, not an increment.
        qxVec2 f2r = m_K.Solve22(b) + qxVec2(f1.x, f1.y);
        m_impulse.x = f2r.x;
        m_impulse.y = f2r.y;

        // Recomputed because the df from the 3 x 3 solve no longer matches the clamped totals; the
        // bodies must receive just the net change.
        df = m_impulse - f1;

        qxVec2 P = df.x * m_perp + df.z * m_axis;
        float LA = df.x * m_s1 + df.y + df.z * m_a1;
        float LB = df.x * m_s2 + df.y + df.z * m_a2;

        qxApplyImpulseA(vA, wA, mA, iA, P, LA);
        qxApplyImpulseB(vB, wB, mB, iB, P, LB);
    }
    else
    {
        // With no active limit, z stays zero and the slide and angle rows are solved alone.
        qxVec2 df = m_K.Solve22(-Cdot1);
        m_impulse.x += df.x;
        m_impulse.y += df.y;

        qxVec2 P = df.x * m_perp;
        float LA = df.x * m_s1 + df.y;
        float LB = df.x * m_s2 + df.y;

        qxApplyImpulseA(vA, wA, mA, iA, P, LA);
        qxApplyImpulseB(vB, wB, mB, iB, P, LB);
    }

    data.velocities[indexA] = {vA, wA};
    data.velocities[indexB] = {vB, wB};
}

bool qxPrismaticJoint::SolvePositionConstraints(const qxSolverData& data)
{
    auto [cA, aA] = data.positions[indexA];
    auto [cB, aB] = data.positions[indexB];

    qxRot qA(aA), qB(aB);

    float mA = invMassA, mB = invMassB;
    float iA = invIA, iB = invIB;

    qxVec2 rA = qxMul(qA, m_localAnchorA - localCenterA);
    qxVec2 rB = qxMul(qB, m_localAnchorB - localCenterB);
    qxVec2 d = cB + rB - cA - rA;

    qxVec2 axis = qxMul(qA, m_localXAxisA);
    float a1 = qxCross(d + rA, axis);
    float a2 = qxCross(rB, axis);
    qxVec2 perp = qxMul(qA, m_localYAxisA);

    float s1 = qxCross(d + rA, perp);
    float s2 = qxCross(rB, perp);

    qxVec3 impulse;
    qxVec2 C1;
    C1.x = qxDot(perp, d);
    C1.y = aB - aA - m_referenceAngle;

    float linearError = qxAbs(C1.x);
    float angularError = qxAbs(C1.y);

    bool active = false;
    float C2 = 0.0f;
    if (m_enableLimit)
    {
        float translation = qxDot(axis, d);
        if (qxAbs(m_upperTranslation - m_lowerTranslation) < 2.0f * qx_linearTolerance)
        {
            // Locked slide: hold the translation at the (shared) limit, with a bounded step.
            C2 = qxClamp(translation - m_lowerTranslation, -qx_linearCorrectionLimit, qx_linearCorrectionLimit);
            linearError = qxMax(linearError, qxAbs(translation - m_lowerTranslation));
            active = true;
        }
        else if (translation <= m_lowerTranslation)
        {
            C2 = qxClamp(translation - m_lowerTranslation + qx_linearTolerance, -qx_linearCorrectionLimit, 0.0f);
            linearError = qxMax(linearError, m_lowerTranslation - translation);
            active = true;
        }
        else if (translation >= m_upperTranslation)
        {
            C2 = qxClamp(translation - m_upperTranslation - qx_linearTolerance, 0.0f, qx_linearCorrectionLimit);
            linearError = qxMax(linearError, translation - m_upperTranslation);
            active = true;
        }
    }

    if (active)
    {
        float k11 = mA + mB + iA * s1 * s1 + iB * s2 * s2;
        float k12 = iA * s1 + iB * s2;
        float k13 = iA * s1 * a1 + iB * s2 * a2;
        float k22 = iA + iB;
        if (k22 == 0.0f)
        {
            k22 = 1.0f;
        }
        float k23 = iA * a1 + iB * a2;
        float k33 = mA + mB + iA * a1 * a1 + iB * a2 * a2;

        qxMat33 K;
        K.colX = qxVec3(k11, k12, k13);
        K.colY = qxVec3(k12, k22, k23);
        K.colZ = qxVec3(k13, k23, k33);

        qxVec3 C(C1.x, C1.y, C2);
        impulse = K.Solve33(-C);
    }
    else
    {
        float k11 = mA + mB + iA * s1 * s1 + iB * s2 * s2;
        float k12 = iA * s1 + iB * s2;
        float k22 = iA + iB;
        if (k22 == 0.0f)
        {
            k22 = 1.0f;
        }

        qxMat22 K;
        K.colX.Set(k11, k12);
        K.colY.Set(k12, k22);

        qxVec2 impulse1 = K.Solve(-C1);
        impulse.x = impulse1.x;
        impulse.y = impulse1.y;
        impulse.z = 0.0f;
    }

    qxVec2 P = impulse.x * perp + impulse.z * axis;
    float LA = impulse.x * s1 + impulse.y + impulse.z * a1;
    float LB = impulse.x * s2 + impulse.y + impulse.z * a2;
    qxLimitPositionStep(mA, iA, mB, iB, P, LA, LB);

    qxApplyImpulseA(cA, aA, mA, iA, P, LA);
    qxApplyImpulseB(cB, aB, mB, iB, P, LB);

    data.positions[indexA] = {cA, aA};
    data.positions[indexB] = {cB, aB};

    return linearError <= qx_linearTolerance && angularError <= qx_angularTolerance;
}

qxVec2 qxPrismaticJoint::GetAnchorA() const
{
    return m_bodyA->GetWorldPoint(m_localAnchorA);
}

qxVec2 qxPrismaticJoint::GetAnchorB() const
{
    return m_bodyB->GetWorldPoint(m_localAnchorB);
}

qxVec2 qxPrismaticJoint::GetReactionForce(float invDt) const
{
    // Combines the sideways holding force with motor and limit, along the axes of the last
    // velocity setup. An impulse of 0.5 with invDt = 60 reports 30 N.
    return invDt * (m_impulse.x * m_perp + (m_motorImpulse + m_impulse.z) * m_axis);
}

float qxPrismaticJoint::GetReactionTorque(float invDt) const
{
    // Reports the angular row alone; the moment of the sliding force about the body's centre is
    // not included.
    return invDt * m_impulse.y;
}

float qxPrismaticJoint::GetJointTranslation() const
{
    // Works from the bodies' current transforms, not the solver cache, so it needs no prior step.
    qxVec2 pA = m_bodyA->GetWorldPoint(m_localAnchorA);
    qxVec2 pB = m_bodyB->GetWorldPoint(m_localAnchorB);
    qxVec2 d = pB - pA;
    qxVec2 axis = m_bodyA->GetWorldVector(m_localXAxisA);

    return qxDot(d, axis);
}

float qxPrismaticJoint::GetJointSpeed() const
{
    qxBody* bA = m_bodyA;
    qxBody* bB = m_bodyB;

    qxVec2 rA = qxMul(bA->GetTransform().rotation, m_localAnchorA - bA->GetLocalCenter());
    qxVec2 rB = qxMul(bB->GetTransform().rotation, m_localAnchorB - bB->GetLocalCenter());
    qxVec2 p1 = bA->GetWorldCenter() + rA;
    qxVec2 p2 = bB->GetWorldCenter() + rB;
    qxVec2 d = p2 - p1;
    qxVec2 axis = qxMul(bA->GetTransform().rotation, m_localXAxisA);

    qxVec2 vA = bA->GetLinearVelocity();
    qxVec2 vB = bB->GetLinearVelocity();
    float wA = bA->GetAngularVelocity();
    float wB = bB->GetAngularVelocity();

    // The first term accounts for the axis turning with body A. The sum equals the axial Cdot of
    // the velocity solver. If A spins at 2 about its own anchor and B is carried along at d = (3,
    // 0) with velocity (0, 6), the axis (1, 0) gives 0: no sliding.
    return qxDot(d, qxCross(wA, axis)) + qxDot(axis, vB + qxCross(wB, rB) - vA - qxCross(wA, rA));
}

void qxPrismaticJoint::EnableLimit(bool flag)
{
    // Repeating the current setting neither wakes the bodies nor loses the stored limit impulse.
    if (flag != m_enableLimit)
    {
        qxWakeBodies(m_bodyA, m_bodyB);
        m_enableLimit = flag;
        m_impulse.z = 0.0f;
    }
}

void qxPrismaticJoint::SetLimits(float lower, float upper)
{
    // Refused input leaves both limits as they were.
    if (!qxAcceptInput(qxIsValid(lower) && qxIsValid(upper)))
    {
        return;
    }

    if (lower != m_lowerTranslation || upper != m_upperTranslation)
    {
        qxWakeBodies(m_bodyA, m_bodyB);
        m_lowerTranslation = lower;
        m_upperTranslation = upper;
        // The stored impulse was built up against the old limits and would give a false push at
        // the new ones.
        m_impulse.z = 0.0f;
    }
}

void qxPrismaticJoint::EnableMotor(bool flag)
{
    // Wakes the bodies even if the flag does not change. The motor impulse is left for the next
    // InitVelocityConstraints to clear.
    qxWakeBodies(m_bodyA, m_bodyB);
    m_enableMotor = flag;
}

void qxPrismaticJoint::SetMotorSpeed(float speed)
{
    if (!qxAcceptInput(qxIsInRange(speed)))
    {
        return;
    }

    qxWakeBodies(m_bodyA, m_bodyB);
    m_motorSpeed = speed;
}

void qxPrismaticJoint::SetMaxMotorForce(float force)
{
    if (!qxAcceptInput(qxIsInRange(force)))
    {
        return;
    }

    qxWakeBodies(m_bodyA, m_bodyB);
    m_maxMotorForce = force;
}

void qxPrismaticJoint::Dump()
{
    DumpDescribed(*this);
}
