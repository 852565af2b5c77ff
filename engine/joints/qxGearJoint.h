#pragma once

#include "engine/joints/qxJointFields.h"

/// Couples two revolute or prismatic joints: coordinate1 + ratio * coordinate2 stays constant.
struct qxGearJointDef : public qxJointDef
{
    qxGearJointDef();

    /// A revolute or prismatic joint; must outlive the gear.
    qxJoint* joint1;
    /// A revolute or prismatic joint; must outlive the gear.
    qxJoint* joint2;
    /// coordinate1 + ratio * coordinate2 stays constant.
    float ratio;
};

/// True when both joints are given, each a revolute or prismatic joint, they move two different bodies and the
/// ratio is finite.
bool qxIsValid(const qxGearJointDef& def);

/// Its body A is joint1's body B and its body B is joint2's body B, whatever the definition says.
class qxGearJoint : public qxJoint
{
public:
    using Def = qxGearJointDef;
    static constexpr qxJointKindInfo s_kind{gearJoint, "qxGearJointDef", "gear", true};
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

    /// The first coupled joint.
    qxJoint* GetJoint1() { return m_joint1; }
    /// The first coupled joint.
    const qxJoint* GetJoint1() const { return m_joint1; }
    /// The second coupled joint.
    qxJoint* GetJoint2() { return m_joint2; }
    /// The second coupled joint.
    const qxJoint* GetJoint2() const { return m_joint2; }

    /// The gear ratio.
    /// Keeps the constant, so the bodies are pulled toward the new relation from where they stand.
    void SetRatio(float ratio);
    /// The ratio.
    float GetRatio() const { return m_ratio; }

    /// Writes the joint's block of the world dump.
    void Dump() override;

protected:
    friend class qxJoint;

    explicit qxGearJoint(const qxGearJointDef* def);

    void RecordIslandIndices() override;
    void InitVelocityConstraints(const qxSolverData& data) override;
    void SolveVelocityConstraints(const qxSolverData& data) override;
    bool SolvePositionConstraints(const qxSolverData& data) override;

    /// Takes from one coupled joint the anchors on its fixed and its moving body, its reference angle and its axis
    /// (zero for a revolute joint); returns its coordinate now: the joint angle, or the translation along the axis.
    static float CoupleJoint(const qxJoint* joint, const qxBody* fixed, const qxBody* moving, qxVec2* localAnchorFixed,
                             qxVec2* localAnchorMoving, float* referenceAngle, qxVec2* localAxis);

    qxJoint* m_joint1;
    qxJoint* m_joint2;

    qxJointType m_typeA;
    qxJointType m_typeB;

    /// Body A connects to body C through joint1; body B connects to body D through joint2.
    qxBody* m_bodyC;
    qxBody* m_bodyD;
    int32 m_islandIndexC;
    int32 m_islandIndexD;

    qxVec2 m_localAnchorA;
    qxVec2 m_localAnchorB;
    qxVec2 m_localAnchorC;
    qxVec2 m_localAnchorD;

    qxVec2 m_localAxisC;
    qxVec2 m_localAxisD;

    float m_referenceAngleA;
    float m_referenceAngleB;

    float m_constant;
    float m_ratio;

    float m_impulse;

    /// Solver cache.
    int32 indexA, indexB, indexC, indexD;
    qxVec2 lcA, lcB, lcC, lcD;
    float mA, mB, mC, mD;
    float iA, iB, iC, iD;
    qxVec2 m_JvAC, m_JvBD;
    float m_JwA, m_JwB, m_JwC, m_JwD;
    float m_mass;
};

template <typename Visitor> void qxGearJoint::Describe(Visitor& visitor)
{
    using F = qxFieldsOf<qxGearJoint>;
    using J = qxGearJoint;
    visitor.Field(F::template Field<qxJoint*>{"joint1", &Def::joint1, &J::m_joint1, nullptr, "joint1", "joint1",
                                              "The first coupled joint."});
    visitor.Field(F::template Field<qxJoint*>{"joint2", &Def::joint2, &J::m_joint2, nullptr, "joint2", "joint2",
                                              "The second coupled joint."});
    visitor.Field(F::Float("ratio", &Def::ratio, &J::m_ratio, 1.0f, "ratio", "ratio",
                           "coordinate1 + ratio * coordinate2 stays constant.")
                      .AlwaysReal()
                      .Settable<&J::SetRatio>(qxIsInRange));
}

template <typename Visitor> void qxGearJoint::DescribeSolverState(Visitor& visitor)
{
    // What creation took from the coupled joints and bodies, the accumulated impulse and the Jacobian the reaction
    // reads.
    visitor.Member(&qxGearJoint::m_localAnchorA);
    visitor.Member(&qxGearJoint::m_localAnchorB);
    visitor.Member(&qxGearJoint::m_localAnchorC);
    visitor.Member(&qxGearJoint::m_localAnchorD);
    visitor.Member(&qxGearJoint::m_localAxisC);
    visitor.Member(&qxGearJoint::m_localAxisD);
    visitor.Member(&qxGearJoint::m_referenceAngleA);
    visitor.Member(&qxGearJoint::m_referenceAngleB);
    visitor.Member(&qxGearJoint::m_constant);
    visitor.Member(&qxGearJoint::m_impulse);
    visitor.Member(&qxGearJoint::m_JvAC);
    visitor.Member(&qxGearJoint::m_JwA);
}
