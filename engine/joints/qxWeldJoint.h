#pragma once

#include "engine/joints/qxJointFields.h"

/// Glues two bodies together; a frequency above 0 makes the relative angle a damped spring.
struct qxWeldJointDef : public qxJointDef
{
    qxWeldJointDef();

    /// Bodies, local anchors from one world anchor, and the present relative angle as the reference.
    void Initialize(qxBody* bodyA, qxBody* bodyB, const qxVec2& anchor);

    /// Anchor on body A, relative to its origin, in metres.
    qxVec2 localAnchorA;
    /// Anchor on body B, relative to its origin, in metres.
    qxVec2 localAnchorB;
    /// Body B angle minus body A angle held by the weld, in radians.
    float referenceAngle;
    /// Spring frequency in hertz; 0 makes the constraint rigid.
    float frequencyHz;
    /// Damping ratio of the spring: 0 none, 1 critical.
    float dampingRatio;
};

/// True when every number of the definition is finite (the bodies are checked by the world).
bool qxIsValid(const qxWeldJointDef& def);

class qxWeldJoint : public qxJoint
{
public:
    using Def = qxWeldJointDef;
    static constexpr qxJointKindInfo s_kind{weldJoint, "qxWeldJointDef", "weld", false};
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
    /// The relative angle at which the joint angle is 0, in radians.
    float GetReferenceAngle() const { return m_referenceAngle; }

    /// Spring frequency in hertz; 0 is rigid.
    /// Take effect from the next step; they do not wake the bodies.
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

    explicit qxWeldJoint(const qxWeldJointDef* def);

    void InitVelocityConstraints(const qxSolverData& data) override;
    void SolveVelocityConstraints(const qxSolverData& data) override;
    bool SolvePositionConstraints(const qxSolverData& data) override;

    float m_frequencyHz;
    float m_dampingRatio;
    float m_bias;

    qxVec2 m_localAnchorA;
    qxVec2 m_localAnchorB;
    float m_referenceAngle;
    float m_gamma;
    /// (point x, point y, angle), accumulated and warm-started.
    qxVec3 m_impulse;

    /// Solver cache.
    int32 indexA;
    int32 indexB;
    qxVec2 m_rA;
    qxVec2 m_rB;
    qxVec2 localCenterA;
    qxVec2 localCenterB;
    float invMassA;
    float invMassB;
    float invIA;
    float invIB;
    qxMat33 m_mass;
};

template <typename Visitor> void qxWeldJoint::Describe(Visitor& visitor)
{
    using F = qxFieldsOf<qxWeldJoint>;
    using J = qxWeldJoint;
    visitor.Field(F::LocalAnchorA(&J::m_localAnchorA));
    visitor.Field(F::LocalAnchorB(&J::m_localAnchorB));
    // The document writes the reference angle but reads a weld back at 0, and carries no spring.
    visitor.Field(F::Float("referenceAngle", &Def::referenceAngle, &J::m_referenceAngle, 0.0f, "refAngle",
                           "reference_angle", "Angle B - A held (rad).")
                      .NotReadBack());
    visitor.Field(F::Float("frequencyHz", &Def::frequencyHz, &J::m_frequencyHz, 0.0f, nullptr, "frequency_hz",
                           "Angular spring frequency; 0 makes it rigid.")
                      .Settable<&J::SetFrequency>(qxIsSpringSetting));
    visitor.Field(F::Float("dampingRatio", &Def::dampingRatio, &J::m_dampingRatio, 0.0f, nullptr, "damping_ratio",
                           "Angular spring damping ratio.")
                      .Settable<&J::SetDampingRatio>(qxIsSpringSetting));
}

template <typename Visitor> void qxWeldJoint::DescribeSolverState(Visitor& visitor)
{
    // The accumulated impulse the next step warm-starts from.
    visitor.Member(&qxWeldJoint::m_impulse);
}
