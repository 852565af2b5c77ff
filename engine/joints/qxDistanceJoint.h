#pragma once

#include "engine/joints/qxJointFields.h"

/// Holds an anchor on body A and one on body B at a fixed distance, rigidly or as a spring-damper.
struct qxDistanceJointDef : public qxJointDef
{
    qxDistanceJointDef();

    /// Bodies, local anchors from two world anchors, and their current distance as the length.
    void Initialize(qxBody* bodyA, qxBody* bodyB, const qxVec2& anchorA, const qxVec2& anchorB);

    /// Anchor on body A, relative to its origin, in metres.
    qxVec2 localAnchorA;
    /// Anchor on body B, relative to its origin, in metres.
    qxVec2 localAnchorB;
    /// Rest length in metres.
    float length;
    /// Spring frequency in hertz; 0 makes the constraint rigid.
    float frequencyHz;
    /// Damping ratio of the spring: 0 none, 1 critical.
    float dampingRatio;
};

/// True when every number of the definition is finite (the bodies are checked by the world).
bool qxIsValid(const qxDistanceJointDef& def);

class qxDistanceJoint : public qxJoint
{
public:
    using Def = qxDistanceJointDef;
    static constexpr qxJointKindInfo s_kind{distanceJoint, "qxDistanceJointDef", "distance", false};
    /// Lists the kind's fields for the dump, the JSON document and Python; see qxJointField.
    template <typename Visitor> static void Describe(Visitor& visitor);
    /// Lists the state between steps that is no definition field, for world snapshots.
    template <typename Visitor> static void DescribeSolverState(Visitor& visitor);

    /// World position of the anchor on body A, in metres.
    qxVec2 GetAnchorA() const override;
    /// World position of the anchor on body B, in metres.
    qxVec2 GetAnchorB() const override;
    /// Force (N) the joint applied to body B over the last step; invDt is 1/step.
    qxVec2 GetReactionForce(float invDt) const override;
    /// Torque (N·m) the joint applied to body B over the last step; invDt is 1/step.
    float GetReactionTorque(float invDt) const override;

    /// Anchor on body A, relative to its origin.
    const qxVec2& GetLocalAnchorA() const { return m_localAnchorA; }
    /// Anchor on body B, relative to its origin.
    const qxVec2& GetLocalAnchorB() const { return m_localAnchorB; }

    /// Rest length in metres.
    void SetLength(float length) { qxAssignValid(m_length, length); }
    /// Rest length in metres.
    float GetLength() const { return m_length; }

    /// Spring frequency in hertz; 0 is rigid.
    void SetFrequency(float hz) { qxAssignNormal(m_frequencyHz, hz); }
    /// Spring frequency in hertz.
    float GetFrequency() const { return m_frequencyHz; }

    /// Damping ratio: 0 none, 1 critical.
    void SetDampingRatio(float ratio) { qxAssignNormal(m_dampingRatio, ratio); }
    /// Damping ratio.
    float GetDampingRatio() const { return m_dampingRatio; }

    /// Writes the joint's block of the world dump.
    void Dump() override;

protected:
    friend class qxJoint;

    explicit qxDistanceJoint(const qxDistanceJointDef* def);

    void InitVelocityConstraints(const qxSolverData& data) override;
    void SolveVelocityConstraints(const qxSolverData& data) override;
    bool SolvePositionConstraints(const qxSolverData& data) override;

    float m_frequencyHz;
    float m_dampingRatio;
    float m_bias;

    qxVec2 m_localAnchorA;
    qxVec2 m_localAnchorB;
    float m_gamma;
    float m_impulse;
    float m_length;

    /// Solver cache.
    int32 indexA;
    int32 indexB;
    qxVec2 m_u;
    qxVec2 m_rA;
    qxVec2 m_rB;
    qxVec2 localCenterA;
    qxVec2 localCenterB;
    float invMassA;
    float invMassB;
    float invIA;
    float invIB;
    float m_mass;
};

template <typename Visitor> void qxDistanceJoint::Describe(Visitor& visitor)
{
    using F = qxFieldsOf<qxDistanceJoint>;
    using J = qxDistanceJoint;
    visitor.Field(F::LocalAnchorA(&J::m_localAnchorA));
    visitor.Field(F::LocalAnchorB(&J::m_localAnchorB));
    visitor.Field(F::Float("length", &Def::length, &J::m_length, 1.0f, "length", "length", "The distance held (m).")
                      .Metres()
                      .Settable<&J::SetLength>(qxIsValid));
    visitor.Field(F::Float("frequencyHz", &Def::frequencyHz, &J::m_frequencyHz, 0.0f, "frequency", "frequency_hz",
                           "Spring frequency; 0 makes it rigid.")
                      .Settable<&J::SetFrequency>(qxIsSpringSetting));
    visitor.Field(F::Float("dampingRatio", &Def::dampingRatio, &J::m_dampingRatio, 0.0f, "dampingRatio",
                           "damping_ratio", "Spring damping ratio.")
                      .Settable<&J::SetDampingRatio>(qxIsSpringSetting));
}

template <typename Visitor> void qxDistanceJoint::DescribeSolverState(Visitor& visitor)
{
    // The accumulated impulse and the direction the reaction reads.
    visitor.Member(&qxDistanceJoint::m_impulse);
    visitor.Member(&qxDistanceJoint::m_u);
}
