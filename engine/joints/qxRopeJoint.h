#pragma once

#include "engine/joints/qxJointFields.h"

/// Keeps the distance between an anchor on body A and one on body B from exceeding a maximum; it can go slack.
struct qxRopeJointDef : public qxJointDef
{
    qxRopeJointDef();

    /// Anchor on body A, relative to its origin, in metres.
    qxVec2 localAnchorA;
    /// Anchor on body B, relative to its origin, in metres.
    qxVec2 localAnchorB;
    /// Largest distance between the anchors, in metres.
    float maxLength;
};

/// True when every number of the definition is finite (the bodies are checked by the world).
bool qxIsValid(const qxRopeJointDef& def);

class qxRopeJoint : public qxJoint
{
public:
    using Def = qxRopeJointDef;
    static constexpr qxJointKindInfo s_kind{ropeJoint, "qxRopeJointDef", "rope", false};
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

    /// Largest distance between the anchors, in metres.
    float GetMaxLength() const { return m_maxLength; }
    /// Whether the rope is slack or taut.
    qxLimitState GetLimitState() const { return m_state; }

    /// Writes the joint's block of the world dump.
    void Dump() override;

protected:
    friend class qxJoint;

    explicit qxRopeJoint(const qxRopeJointDef* def);

    void InitVelocityConstraints(const qxSolverData& data) override;
    void SolveVelocityConstraints(const qxSolverData& data) override;
    bool SolvePositionConstraints(const qxSolverData& data) override;

    qxVec2 m_localAnchorA;
    qxVec2 m_localAnchorB;
    float m_maxLength;
    float m_length;
    float m_impulse;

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
    qxLimitState m_state;
};

template <typename Visitor> void qxRopeJoint::Describe(Visitor& visitor)
{
    using F = qxFieldsOf<qxRopeJoint>;
    using J = qxRopeJoint;
    visitor.Field(F::LocalAnchorA(&J::m_localAnchorA, qxVec2(-1.0f, 0.0f)));
    visitor.Field(F::LocalAnchorB(&J::m_localAnchorB, qxVec2(1.0f, 0.0f)));
    visitor.Field(F::Float("maxLength", &Def::maxLength, &J::m_maxLength, 0.0f, "maxLength", "max_length",
                           "The longest distance allowed (m).")
                      .Metres());
}

template <typename Visitor> void qxRopeJoint::DescribeSolverState(Visitor& visitor)
{
    // The accumulated impulse, the limit state, the length and the direction the reaction reads.
    visitor.Member(&qxRopeJoint::m_impulse);
    visitor.Member(&qxRopeJoint::m_state);
    visitor.Member(&qxRopeJoint::m_length);
    visitor.Member(&qxRopeJoint::m_u);
}
