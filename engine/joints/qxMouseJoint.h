#pragma once

#include "engine/joints/qxJointFields.h"

/// Pulls a point of body B toward a world target with a force-limited spring-damper. Body A takes no part.
struct qxMouseJointDef : public qxJointDef
{
    qxMouseJointDef();

    /// Initial world target; body B is grabbed at this point.
    qxVec2 target;
    /// Largest force the joint may apply, in newtons.
    float maxForce;
    /// Spring frequency in hertz; 0 makes the constraint rigid.
    float frequencyHz;
    /// Damping ratio of the spring: 0 none, 1 critical.
    float dampingRatio;
};

/// True when every number of the definition is finite (the bodies are checked by the world).
bool qxIsValid(const qxMouseJointDef& def);

class qxMouseJoint : public qxJoint
{
public:
    using Def = qxMouseJointDef;
    static constexpr qxJointKindInfo s_kind{mouseJoint, "qxMouseJointDef", "mouse", false};
    /// Lists the kind's fields for the dump, the JSON document and Python; see qxJointField.
    template <typename Visitor> static void Describe(Visitor& visitor);
    /// Lists the state between steps that is no definition field, for world snapshots.
    template <typename Visitor> static void DescribeSolverState(Visitor& visitor);

    /// The target itself.
    qxVec2 GetAnchorA() const override;
    /// World position of the anchor on body B, in metres.
    qxVec2 GetAnchorB() const override;
    /// Force (N) the joint applied to body B over the last step; invDt is 1/step.
    qxVec2 GetReactionForce(float invDt) const override;
    /// Torque (N·m) the joint applied to body B over the last step; invDt is 1/step.
    float GetReactionTorque(float invDt) const override;

    /// Moves the world target (m); wakes body B.
    void SetTarget(const qxVec2& target);
    /// The world target, in metres.
    const qxVec2& GetTarget() const { return m_target; }

    /// Largest force in newtons.
    void SetMaxForce(float force) { qxAssignInRange(m_maxForce, force); }
    /// Largest force in newtons.
    float GetMaxForce() const { return m_maxForce; }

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

    explicit qxMouseJoint(const qxMouseJointDef* def);

    void InitVelocityConstraints(const qxSolverData& data) override;
    void SolveVelocityConstraints(const qxSolverData& data) override;
    bool SolvePositionConstraints(const qxSolverData& data) override;

    qxVec2 m_localAnchorB;
    qxVec2 m_target;
    float m_frequencyHz;
    float m_dampingRatio;
    float m_beta;

    /// Accumulated over the step's iterations and warm-started into the next step.
    qxVec2 m_impulse;
    float m_maxForce;
    float m_gamma;

    /// Solver cache.
    int32 indexA;
    int32 indexB;
    qxVec2 m_rB;
    qxVec2 localCenterB;
    float invMassB;
    float invIB;
    qxMat22 m_mass;
    qxVec2 m_C;
};

template <typename Visitor> void qxMouseJoint::Describe(Visitor& visitor)
{
    using F = qxFieldsOf<qxMouseJoint>;
    using J = qxMouseJoint;
    // The document stores the grab point (the world anchor on body B) as "anchorB" and reads it as the target the
    // joint is made at, so that body B's local anchor lands on it; the target itself follows as state.
    visitor.Field(F::Vec("target", &Def::target, &J::m_target, qxVec2(0.0f, 0.0f), "anchorB", "target",
                         "The world target; body B is grabbed there.")
                      .Settable<&J::SetTarget>(qxIsValid)
                      .WrittenAs([](const J& joint) { return joint.GetAnchorB(); }));
    visitor.Field(
        F::Float("maxForce", &Def::maxForce, &J::m_maxForce, 0.0f, "maxForce", "max_force", "The largest pull (N).")
            .Settable<&J::SetMaxForce>(qxIsInRange));
    visitor.Field(F::Float("frequencyHz", &Def::frequencyHz, &J::m_frequencyHz, 5.0f, "frequency", "frequency_hz",
                           "Spring frequency.")
                      .Settable<&J::SetFrequency>(qxIsSpringSetting));
    visitor.Field(F::Float("dampingRatio", &Def::dampingRatio, &J::m_dampingRatio, 0.7f, "dampingRatio",
                           "damping_ratio", "Spring damping ratio.")
                      .Settable<&J::SetDampingRatio>(qxIsSpringSetting));
    visitor.State(qxJointState<J, qxVec2>{"target", [](const J& joint) { return joint.GetTarget(); },
                                          [](J& joint, const qxVec2& target) { joint.SetTarget(target); }});
}

template <typename Visitor> void qxMouseJoint::DescribeSolverState(Visitor& visitor)
{
    // The anchor fixed at creation and the accumulated impulse.
    visitor.Member(&qxMouseJoint::m_localAnchorB);
    visitor.Member(&qxMouseJoint::m_impulse);
}
