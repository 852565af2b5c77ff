#pragma once

#include "engine/joints/qxJointFields.h"

/// Lets body B slide relative to body A along an axis fixed in body A, without relative rotation.
struct qxPrismaticJointDef : public qxJointDef
{
    qxPrismaticJointDef();

    /// Bodies, local anchors from one world anchor, the world axis in body A's frame, and the reference angle.
    void Initialize(qxBody* bodyA, qxBody* bodyB, const qxVec2& anchor, const qxVec2& axis);

    /// Anchor on body A, relative to its origin, in metres.
    qxVec2 localAnchorA;
    /// Anchor on body B, relative to its origin, in metres.
    qxVec2 localAnchorB;
    /// The axis in body A's frame.
    /// Slide axis in body A coordinates; the joint keeps it normalized.
    qxVec2 localAxisA;
    /// Body B angle minus body A angle, in radians, at which the joint angle is 0.
    float referenceAngle;
    /// Whether the joint coordinate is kept between the lower and upper limits.
    bool enableLimit;
    /// Lower translation limit in metres.
    float lowerTranslation;
    /// Upper translation limit in metres.
    float upperTranslation;
    /// Whether the motor drives the joint toward its speed.
    bool enableMotor;
    /// Largest force the motor may apply, in newtons.
    float maxMotorForce;
    /// Target speed of the motor, in m/s.
    float motorSpeed;
};

/// True when every number of the definition is finite (the bodies are checked by the world).
bool qxIsValid(const qxPrismaticJointDef& def);

class qxPrismaticJoint : public qxJoint
{
public:
    using Def = qxPrismaticJointDef;
    static constexpr qxJointKindInfo s_kind{prismaticJoint, "qxPrismaticJointDef", "prismatic", false};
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
    /// The axis in body A's frame.
    const qxVec2& GetLocalAxisA() const { return m_localXAxisA; }
    /// The relative angle at which the joint angle is 0, in radians.
    float GetReferenceAngle() const { return m_referenceAngle; }

    /// Translation of body B's anchor along the axis, in metres.
    float GetJointTranslation() const;
    /// Speed along the axis, in m/s.
    float GetJointSpeed() const;

    /// Whether the limits are enforced.
    bool IsLimitEnabled() const { return m_enableLimit; }
    /// Turns the limits on or off; wakes both bodies.
    void EnableLimit(bool flag);
    /// Lower translation limit in metres.
    float GetLowerLimit() const { return m_lowerTranslation; }
    /// Upper translation limit in metres.
    float GetUpperLimit() const { return m_upperTranslation; }
    /// Sets both limits (lower ≤ upper); wakes both bodies.
    void SetLimits(float lower, float upper);

    /// Whether the motor runs.
    bool IsMotorEnabled() const { return m_enableMotor; }
    /// Turns the motor on or off; wakes both bodies.
    void EnableMotor(bool flag);
    /// Target speed of the motor in m/s; wakes both bodies.
    void SetMotorSpeed(float speed);
    /// Target speed of the motor, in m/s.
    float GetMotorSpeed() const { return m_motorSpeed; }
    /// Largest motor force in newtons; wakes both bodies.
    void SetMaxMotorForce(float force);
    /// Largest motor force in newtons.
    float GetMaxMotorForce() const { return m_maxMotorForce; }
    /// Force the motor applied over the last step, in newtons; invDt is 1/step.
    float GetMotorForce(float invDt) const { return invDt * m_motorImpulse; }

    /// Writes the joint's block of the world dump.
    void Dump() override;

protected:
    friend class qxJoint;
    friend class qxGearJoint;

    explicit qxPrismaticJoint(const qxPrismaticJointDef* def);

    void InitVelocityConstraints(const qxSolverData& data) override;
    void SolveVelocityConstraints(const qxSolverData& data) override;
    bool SolvePositionConstraints(const qxSolverData& data) override;

    qxVec2 m_localAnchorA;
    qxVec2 m_localAnchorB;
    qxVec2 m_localXAxisA;
    qxVec2 m_localYAxisA;
    float m_referenceAngle;
    /// (perpendicular, angular, axial limit), accumulated and warm-started.
    qxVec3 m_impulse;
    float m_motorImpulse;
    float m_lowerTranslation;
    float m_upperTranslation;
    float m_maxMotorForce;
    float m_motorSpeed;
    bool m_enableLimit;
    bool m_enableMotor;
    qxLimitState m_limitState;

    /// Solver cache.
    int32 indexA;
    int32 indexB;
    qxVec2 localCenterA;
    qxVec2 localCenterB;
    float invMassA;
    float invMassB;
    float invIA;
    float invIB;
    qxVec2 m_axis, m_perp;
    float m_s1, m_s2;
    float m_a1, m_a2;
    qxMat33 m_K;
    float m_motorMass;
};

template <typename Visitor> void qxPrismaticJoint::Describe(Visitor& visitor)
{
    using F = qxFieldsOf<qxPrismaticJoint>;
    using J = qxPrismaticJoint;
    visitor.Field(F::LocalAnchorA(&J::m_localAnchorA));
    visitor.Field(F::LocalAnchorB(&J::m_localAnchorB));
    visitor.Field(F::Vec("localAxisA", &Def::localAxisA, &J::m_localXAxisA, qxVec2(1.0f, 0.0f), "localAxisA",
                         "local_axis_a", "The slide axis in body A's frame.")
                      .OlderKey("localAxis1"));
    visitor.Field(F::Float("referenceAngle", &Def::referenceAngle, &J::m_referenceAngle, 0.0f, "refAngle",
                           "reference_angle", "Angle B - A held (rad)."));
    visitor.Field(F::Bool("enableLimit", &Def::enableLimit, &J::m_enableLimit, "enableLimit", "enable_limit",
                          "Whether the translation is limited.")
                      .Settable<&J::EnableLimit>());
    visitor.Field(
        F::Float("lowerTranslation", &Def::lowerTranslation, &J::m_lowerTranslation, 0.0f, "lowerLimit",
                 "lower_translation", "The lower limit (m).")
            .Metres()
            .SettableBy([](J& joint, float lower) { joint.SetLimits(lower, joint.GetUpperLimit()); }, qxIsValid));
    visitor.Field(
        F::Float("upperTranslation", &Def::upperTranslation, &J::m_upperTranslation, 0.0f, "upperLimit",
                 "upper_translation", "The upper limit (m).")
            .Metres()
            .SettableBy([](J& joint, float upper) { joint.SetLimits(joint.GetLowerLimit(), upper); }, qxIsValid));
    visitor.Field(F::Bool("enableMotor", &Def::enableMotor, &J::m_enableMotor, "enableMotor", "enable_motor",
                          "Whether the motor is on.")
                      .Settable<&J::EnableMotor>());
    visitor.Field(F::Float("motorSpeed", &Def::motorSpeed, &J::m_motorSpeed, 0.0f, "motorSpeed", "motor_speed",
                           "The motor's target speed (m/s).")
                      .Settable<&J::SetMotorSpeed>(qxIsInRange));
    visitor.Field(F::Float("maxMotorForce", &Def::maxMotorForce, &J::m_maxMotorForce, 0.0f, "maxMotorForce",
                           "max_motor_force", "The motor's force limit (N).")
                      .Settable<&J::SetMaxMotorForce>(qxIsInRange));
}

template <typename Visitor> void qxPrismaticJoint::DescribeSolverState(Visitor& visitor)
{
    // The accumulated impulses, the limit state, the axis made at creation and the axes the reaction reads.
    visitor.Member(&qxPrismaticJoint::m_localYAxisA);
    visitor.Member(&qxPrismaticJoint::m_impulse);
    visitor.Member(&qxPrismaticJoint::m_motorImpulse);
    visitor.Member(&qxPrismaticJoint::m_limitState);
    visitor.Member(&qxPrismaticJoint::m_axis);
    visitor.Member(&qxPrismaticJoint::m_perp);
}
