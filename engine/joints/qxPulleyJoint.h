#pragma once

#include "engine/joints/qxJointFields.h"

/// An ideal rope from body A over a fixed pulley at groundAnchorA, then over groundAnchorB down to body B.
struct qxPulleyJointDef : public qxJointDef
{
    qxPulleyJointDef();

    /// Bodies, ground anchors and world anchors; the reference lengths are the current rope lengths.
    void Initialize(qxBody* bodyA, qxBody* bodyB, const qxVec2& groundAnchorA, const qxVec2& groundAnchorB,
                    const qxVec2& anchorA, const qxVec2& anchorB, float ratio);

    /// World point of the pulley on side A, in metres.
    qxVec2 groundAnchorA;
    /// World point of the pulley on side B, in metres.
    qxVec2 groundAnchorB;
    /// Anchor on body A, relative to its origin, in metres.
    qxVec2 localAnchorA;
    /// Anchor on body B, relative to its origin, in metres.
    qxVec2 localAnchorB;
    /// Reference rope length on side A, in metres.
    float lengthA;
    /// Reference rope length on side B, in metres.
    float lengthB;
    /// lengthA + ratio * lengthB stays constant.
    float ratio;
};

/// True when every number of the definition is finite (the bodies are checked by the world).
bool qxIsValid(const qxPulleyJointDef& def);

class qxPulleyJoint : public qxJoint
{
public:
    using Def = qxPulleyJointDef;
    static constexpr qxJointKindInfo s_kind{pulleyJoint, "qxPulleyJointDef", "pulley", false};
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

    /// World point of the pulley on side A, in metres.
    qxVec2 GetGroundAnchorA() const { return m_groundAnchorA; }
    /// World point of the pulley on side B, in metres.
    qxVec2 GetGroundAnchorB() const { return m_groundAnchorB; }
    /// Reference rope length on side A, in metres.
    float GetLengthA() const { return m_lengthA; }
    /// Reference rope length on side B, in metres.
    float GetLengthB() const { return m_lengthB; }
    /// lengthA + ratio * lengthB stays constant.
    float GetRatio() const { return m_ratio; }

    /// Present rope length on side A, from the bodies' transforms, in metres.
    float GetCurrentLengthA() const;
    /// Present rope length on side B, in metres.
    float GetCurrentLengthB() const;

    /// Writes the joint's block of the world dump.
    void Dump() override;

protected:
    friend class qxJoint;

    explicit qxPulleyJoint(const qxPulleyJointDef* def);

    void InitVelocityConstraints(const qxSolverData& data) override;
    void SolveVelocityConstraints(const qxSolverData& data) override;
    bool SolvePositionConstraints(const qxSolverData& data) override;

    qxVec2 m_groundAnchorA;
    qxVec2 m_groundAnchorB;
    float m_lengthA;
    float m_lengthB;
    qxVec2 m_localAnchorA;
    qxVec2 m_localAnchorB;
    float m_constant;
    float m_ratio;
    float m_impulse;

    /// Solver cache.
    int32 indexA;
    int32 indexB;
    qxVec2 m_uA;
    qxVec2 m_uB;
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

template <typename Visitor> void qxPulleyJoint::Describe(Visitor& visitor)
{
    using F = qxFieldsOf<qxPulleyJoint>;
    using J = qxPulleyJoint;
    visitor.Field(F::Vec("groundAnchorA", &Def::groundAnchorA, &J::m_groundAnchorA, qxVec2(-1.0f, 1.0f),
                         "groundAnchorA", "ground_anchor_a", "The pulley of side A, world frame."));
    visitor.Field(F::Vec("groundAnchorB", &Def::groundAnchorB, &J::m_groundAnchorB, qxVec2(1.0f, 1.0f), "groundAnchorB",
                         "ground_anchor_b", "The pulley of side B, world frame."));
    visitor.Field(F::LocalAnchorA(&J::m_localAnchorA, qxVec2(-1.0f, 0.0f)));
    visitor.Field(F::LocalAnchorB(&J::m_localAnchorB, qxVec2(1.0f, 0.0f)));
    // The document keeps the rope lengths the bodies stand at, not those the joint was made with.
    visitor.Field(
        F::Float("lengthA", &Def::lengthA, &J::m_lengthA, 0.0f, "lengthA", "length_a", "The rope length of side A (m).")
            .Metres()
            .WrittenAs([](const J& joint) { return (joint.GetAnchorA() - joint.m_groundAnchorA).Length(); }));
    visitor.Field(
        F::Float("lengthB", &Def::lengthB, &J::m_lengthB, 0.0f, "lengthB", "length_b", "The rope length of side B (m).")
            .Metres()
            .WrittenAs([](const J& joint) { return (joint.GetAnchorB() - joint.m_groundAnchorB).Length(); }));
    visitor.Field(F::Float("ratio", &Def::ratio, &J::m_ratio, 1.0f, "ratio", "ratio",
                           "length_a + ratio * length_b stays constant."));
}

template <typename Visitor> void qxPulleyJoint::DescribeSolverState(Visitor& visitor)
{
    // The rope length fixed at creation, the accumulated impulse and the direction the reaction reads.
    visitor.Member(&qxPulleyJoint::m_constant);
    visitor.Member(&qxPulleyJoint::m_impulse);
    visitor.Member(&qxPulleyJoint::m_uB);
}
