#include "engine/joints/qxPulleyJoint.h"

#include "engine/foundation/qxInputCheck.h"

#include "engine/joints/internal/qxJointSolverBodies.h"

// Pulley joint: an ideal rope over two fixed pulleys.
// Constraint: C = lengthA + ratio * lengthB - (|pA - gA| + ratio * |pB - gB|) with gA, gB the ground anchors.
// With uA = (pA - gA) / |pA - gA| and uB likewise, Cdot = -dot(uA, vpA) - ratio * dot(uB, vpB), so
// J = [-uA, -cross(rA, uA), -ratio * uB, -ratio * cross(rB, uB)] and the effective mass is
// 1 / (mA + iA * cross(rA, uA)^2 + ratio^2 * (mB + iB * cross(rB, uB)^2)).

void qxPulleyJointDef::Initialize(qxBody* bA, qxBody* bB, const qxVec2& groundA, const qxVec2& groundB,
                                  const qxVec2& anchorA, const qxVec2& anchorB, float r)
{
    // The bodies are stored first because the anchor conversions below go through them, so both
    // pointers must be non-null here.
    bodyA = bA;
    bodyB = bB;
    groundAnchorA = groundA;
    groundAnchorB = groundB;
    localAnchorA = bodyA->GetLocalPoint(anchorA);
    localAnchorB = bodyB->GetLocalPoint(anchorB);
    qxVec2 dA = anchorA - groundA;
    // Measuring the lengths from the same anchors makes the constraint error zero at the pose in
    // which the joint is set up.
    lengthA = dA.Length();
    qxVec2 dB = anchorB - groundB;
    lengthB = dB.Length();
    ratio = r;
}

qxPulleyJointDef::qxPulleyJointDef()
{
    type = qxPulleyJoint::s_kind.type;
    qxSetDefaults<qxPulleyJoint>(*this);
    // The two loads hang side by side and should bump into each other.
    collideConnected = true;
}

bool qxIsValid(const qxPulleyJointDef& def)
{
    return qxIsValid(def.groundAnchorA) && qxIsValid(def.groundAnchorB) && qxIsValid(def.localAnchorA) &&
           qxIsValid(def.localAnchorB) && qxIsValid(def.lengthA) && qxIsValid(def.lengthB) && qxIsInRange(def.ratio);
}

qxPulleyJoint::qxPulleyJoint(const qxPulleyJointDef* def) : qxJoint(def)
{
    m_groundAnchorA = def->groundAnchorA;
    m_groundAnchorB = def->groundAnchorB;
    m_localAnchorA = def->localAnchorA;
    m_localAnchorB = def->localAnchorB;

    m_lengthA = def->lengthA;
    m_lengthB = def->lengthB;

    m_ratio = def->ratio;
    // The total is fixed here and is what the position solver restores. With lengths 3 and 4 and
    // ratio 2 it is 3 + 2 * 4 = 11, so if side B shortens by 1, side A must grow by 2.
    m_constant = def->lengthA + m_ratio * def->lengthB;

    // Starting from zero means the first warm start adds nothing.
    m_impulse = 0.0f;

    ClearSolverBodies(*this);
    m_uA.SetZero();
    m_uB.SetZero();
    m_rA.SetZero();
    m_rB.SetZero();
    m_mass = 0.0f;
}

namespace
{
// Rope directions, lever arms and the inverted effective mass at the given solver positions.
struct qxPulleyGeometry
{
    qxVec2 rA, rB;
    qxVec2 uA, uB;
    // Real distances to the pulleys, kept even when the matching direction has been zeroed, so the
    // position error still counts them.
    float lengthA, lengthB;
    float mass;
};

qxPulleyGeometry qxComputePulleyGeometry(const qxVec2& cA, float aA, const qxVec2& cB, float aB,
                                         const qxVec2& localAnchorA, const qxVec2& localAnchorB,
                                         const qxVec2& localCenterA, const qxVec2& localCenterB,
                                         const qxVec2& groundAnchorA, const qxVec2& groundAnchorB, float mA, float mB,
                                         float iA, float iB, float ratio)
{
    qxRot qA(aA), qB(aB);

    qxPulleyGeometry g;
    // Lever arms run from the centre of mass, not the body origin, because cA and cB are centre
    // positions.
    g.rA = qxMul(qA, localAnchorA - localCenterA);
    g.rB = qxMul(qB, localAnchorB - localCenterB);

    // Until they are divided by their length below, uA and uB hold the full vector from pulley to
    // anchor.
    g.uA = cA + g.rA - groundAnchorA;
    g.uB = cB + g.rB - groundAnchorB;

    g.lengthA = g.uA.Length();
    g.lengthB = g.uB.Length();

    // A side whose anchor sits on its pulley has no direction; it then takes no part.
    if (g.lengthA > 10.0f * qx_linearTolerance)
    {
        g.uA *= 1.0f / g.lengthA;
    }
    else
    {
        g.uA.SetZero();
    }

    if (g.lengthB > 10.0f * qx_linearTolerance)
    {
        // Dividing only above the threshold avoids blowing up a tiny vector into an arbitrary
        // direction, or dividing by zero.
        g.uB *= 1.0f / g.lengthB;
    }
    else
    {
        g.uB.SetZero();
    }

    float ruA = qxCross(g.rA, g.uA);
    float ruB = qxCross(g.rB, g.uB);

    // Inverse mass felt along the rope: a rope line through the centre of mass gives ruA = 0 and
    // leaves just mA, while an offset line adds the ease of turning the body.
    float massA = mA + iA * ruA * ruA;
    float massB = mB + iB * ruB * ruB;

    // The ratio enters squared, once for the speed of side B and once for the impulse sent to it.
    // With inverse masses of 1, no lever and ratio 2 the sum is 5 and the result 0.2. If neither
    // body can move, the sum stays 0 and every impulse becomes 0 instead of dividing by zero.
    g.mass = massA + ratio * ratio * massB;
    if (g.mass > 0.0f)
    {
        g.mass = 1.0f / g.mass;
    }
    return g;
}
} // namespace

void qxPulleyJoint::InitVelocityConstraints(const qxSolverData& data)
{
    CacheSolverBodies(*this);

    auto [cA, aA] = data.positions[indexA];
    auto [vA, wA] = data.velocities[indexA];

    auto [cB, aB] = data.positions[indexB];
    auto [vB, wB] = data.velocities[indexB];

    qxPulleyGeometry g =
        qxComputePulleyGeometry(cA, aA, cB, aB, m_localAnchorA, m_localAnchorB, localCenterA, localCenterB,
                                m_groundAnchorA, m_groundAnchorB, invMassA, invMassB, invIA, invIB, m_ratio);
    m_rA = g.rA;
    m_rB = g.rB;
    m_uA = g.uA;
    m_uB = g.uB;
    m_mass = g.mass;

    if (data.step.warmStarting)
    {
        // Scale the impulse to support a variable time step.
        m_impulse *= data.step.dtRatio;

        // Both impulses carry their own sign from the Jacobian, so both bodies go through the B
        // form of the apply helper. A positive m_impulse pulls each anchor toward its pulley when
        // the ratio is positive.
        qxVec2 PA = -(m_impulse)*m_uA;
        qxVec2 PB = (-m_ratio * m_impulse) * m_uB;

        qxApplyImpulseB(vA, wA, invMassA, invIA, PA, qxCross(m_rA, PA));
        qxApplyImpulseB(vB, wB, invMassB, invIB, PB, qxCross(m_rB, PB));
    }
    else
    {
        m_impulse = 0.0f;
    }

    // The structured bindings above are copies, so the new velocities take effect only through
    // this write.
    data.velocities[indexA] = {vA, wA};
    data.velocities[indexB] = {vB, wB};
}

void qxPulleyJoint::SolveVelocityConstraints(const qxSolverData& data)
{
    auto [vA, wA] = data.velocities[indexA];
    auto [vB, wB] = data.velocities[indexB];

    qxVec2 vpA = vA + qxCross(wA, m_rA);
    qxVec2 vpB = vB + qxCross(wB, m_rB);

    // Not clamped: this rope pushes as well as pulls.
    float Cdot = -qxDot(m_uA, vpA) - m_ratio * qxDot(m_uB, vpB);
    // Example: both ropes hang straight down, u = (0, -1), ratio 1, inverse masses 1, no lever. If
    // A falls at 1 and B rests, Cdot = -1 and m_mass = 0.5, so the impulse is 0.5; A slows to 0.5
    // downward and B rises at 0.5.
    float impulse = -m_mass * Cdot;
    m_impulse += impulse;

    qxVec2 PA = -impulse * m_uA;
    qxVec2 PB = -m_ratio * impulse * m_uB;
    qxApplyImpulseB(vA, wA, invMassA, invIA, PA, qxCross(m_rA, PA));
    qxApplyImpulseB(vB, wB, invMassB, invIB, PB, qxCross(m_rB, PB));

    data.velocities[indexA] = {vA, wA};
    data.velocities[indexB] = {vB, wB};
}

bool qxPulleyJoint::SolvePositionConstraints(const qxSolverData& data)
{
    auto [cA, aA] = data.positions[indexA];
    auto [cB, aB] = data.positions[indexB];

    qxPulleyGeometry g =
        qxComputePulleyGeometry(cA, aA, cB, aB, m_localAnchorA, m_localAnchorB, localCenterA, localCenterB,
                                m_groundAnchorA, m_groundAnchorB, invMassA, invMassB, invIA, invIB, m_ratio);

    // Positive when the rope path is too short, negative when it is too long. A path 0.1 short
    // with m = 0.5 and ratio 1 gives an impulse of -0.05, which moves each anchor 0.05 away from
    // its pulley.
    float C = m_constant - g.lengthA - m_ratio * g.lengthB;
    float linearError = qxAbs(C);

    float impulse = -g.mass * C;

    qxVec2 PA = -impulse * g.uA;
    qxVec2 PB = -m_ratio * impulse * g.uB;

    qxApplyImpulseB(cA, aA, invMassA, invIA, PA, qxCross(g.rA, PA));
    qxApplyImpulseB(cB, aB, invMassB, invIB, PB, qxCross(g.rB, PB));

    data.positions[indexA] = {cA, aA};
    data.positions[indexB] = {cB, aB};

    // The error was measured before this pass moved anything, so a pass that repairs a large error
    // still reports false and a later one confirms it.
    return linearError < qx_linearTolerance;
}

qxVec2 qxPulleyJoint::GetAnchorA() const
{
    return m_bodyA->GetWorldPoint(m_localAnchorA);
}

qxVec2 qxPulleyJoint::GetAnchorB() const
{
    return m_bodyB->GetWorldPoint(m_localAnchorB);
}

qxVec2 qxPulleyJoint::GetReactionForce(float invDt) const
{
    return invDt * m_impulse * m_uB;
}

float qxPulleyJoint::GetReactionTorque(float invDt) const
{
    (void)invDt;
    // The constraint has no angular row of its own; the rope turns body B only through the force
    // at its anchor.
    return 0.0f;
}

float qxPulleyJoint::GetCurrentLengthA() const
{
    // Read from the body transform, so it can differ from the reference m_lengthA as the load
    // moves.
    qxVec2 p = m_bodyA->GetWorldPoint(m_localAnchorA);
    qxVec2 d = p - m_groundAnchorA;
    return d.Length();
}

float qxPulleyJoint::GetCurrentLengthB() const
{
    qxVec2 p = m_bodyB->GetWorldPoint(m_localAnchorB);
    qxVec2 d = p - m_groundAnchorB;
    return d.Length();
}

void qxPulleyJoint::Dump()
{
    DumpDescribed(*this);
}
