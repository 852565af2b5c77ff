#pragma once

#include "engine/joints/qxJointFields.h"

/// Resists relative motion of the two anchors with a limited force and a limited torque (top-down friction).
struct qxFrictionJointDef : public qxJointDef
{
    qxFrictionJointDef();

    /// Bodies and local anchors from one world anchor.
    void Initialize(qxBody* bodyA, qxBody* bodyB, const qxVec2& anchor);

    /// Anchor on body A, relative to its origin, in metres.
    qxVec2 localAnchorA;
    /// Anchor on body B, relative to its origin, in metres.
    qxVec2 localAnchorB;
    /// Largest force, in newtons.
    float maxForce;
    /// Largest torque, in N·m.
    float maxTorque;
};

/// True when every number of the definition is finite (the bodies are checked by the world).
bool qxIsValid(const qxFrictionJointDef& def);

class qxFrictionJoint : public qxJoint
{
public:
    using Def = qxFrictionJointDef;
    static constexpr qxJointKindInfo s_kind{frictionJoint, "qxFrictionJointDef", "friction", false};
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

    /// Largest force in newtons.
    /// Take effect from the next velocity iteration; they do not wake the bodies.
    void SetMaxForce(float force);
    /// Largest force in newtons.
    float GetMaxForce() const { return m_maxForce; }
    /// Largest torque in N·m.
    void SetMaxTorque(float torque);
    /// Largest torque in N·m.
    float GetMaxTorque() const { return m_maxTorque; }

    /// Writes the joint's block of the world dump.
    void Dump() override;

protected:
    friend class qxJoint;

    explicit qxFrictionJoint(const qxFrictionJointDef* def);

    void InitVelocityConstraints(const qxSolverData& data) override;
    void SolveVelocityConstraints(const qxSolverData& data) override;
    bool SolvePositionConstraints(const qxSolverData& data) override;

    qxVec2 m_localAnchorA;
    qxVec2 m_localAnchorB;

    /// Accumulated and warm-started.
    qxVec2 m_linearImpulse;
    float m_angularImpulse;
    float m_maxForce;
    float m_maxTorque;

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
    qxMat22 m_linearMass;
    float m_angularMass;
};

template <typename Visitor> void qxFrictionJoint::Describe(Visitor& visitor)
{
    using F = qxFieldsOf<qxFrictionJoint>;
    using J = qxFrictionJoint;
    visitor.Field(F::LocalAnchorA(&J::m_localAnchorA));
    visitor.Field(F::LocalAnchorB(&J::m_localAnchorB));
    visitor.Field(F::Float("maxForce", &Def::maxForce, &J::m_maxForce, 0.0f, "maxForce", "max_force",
                           "The largest friction force (N).")
                      .Settable<&J::SetMaxForce>(qxIsInRange));
    visitor.Field(F::Float("maxTorque", &Def::maxTorque, &J::m_maxTorque, 0.0f, "maxTorque", "max_torque",
                           "The largest friction torque (N m).")
                      .Settable<&J::SetMaxTorque>(qxIsInRange));
}

template <typename Visitor> void qxFrictionJoint::DescribeSolverState(Visitor& visitor)
{
    // The accumulated impulses the next step warm-starts from.
    visitor.Member(&qxFrictionJoint::m_linearImpulse);
    visitor.Member(&qxFrictionJoint::m_angularImpulse);
}
