#pragma once

#include "engine/joints/qxJointFields.h"

/// Keeps body B's anchor on a line fixed in body A, with a spring-damper along the line and a rotational motor.
struct qxWheelJointDef : public qxJointDef
{
    qxWheelJointDef();

    /// Bodies, local anchors from one world anchor, and the world axis in body A's frame.
    void Initialize(qxBody* bodyA, qxBody* bodyB, const qxVec2& anchor, const qxVec2& axis);

    /// Anchor on body A, relative to its origin, in metres.
    qxVec2 localAnchorA;
    /// Anchor on body B, relative to its origin, in metres.
    qxVec2 localAnchorB;
    /// The axis in body A's frame.
    /// Suspension axis in body A coordinates; used as given, so its length scales the suspension.
    qxVec2 localAxisA;
    /// Whether the motor drives the joint toward its speed.
    bool enableMotor;
    /// Largest torque the motor may apply, in N·m.
    float maxMotorTorque;
    /// Target speed of the motor, in rad/s.
    float motorSpeed;
    /// Suspension frequency; 0 turns the spring off.
    float frequencyHz;
    /// Damping ratio of the spring: 0 none, 1 critical.
    float dampingRatio;
};

/// True when every number of the definition is finite (the bodies are checked by the world).
bool qxIsValid(const qxWheelJointDef& def);

class qxWheelJoint : public qxJoint
{
public:
    using Def = qxWheelJointDef;
    static constexpr qxJointKindInfo s_kind{wheelJoint, "qxWheelJointDef", "wheel", false};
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

    /// Along the axis, between the two world anchors.
    float GetJointTranslation() const;
    /// Relative angular speed of body B.
    float GetJointSpeed() const;

    /// Whether the motor runs.
    bool IsMotorEnabled() const { return m_enableMotor; }
    /// Turns the motor on or off; wakes both bodies.
    void EnableMotor(bool flag);
    /// Target speed of the motor in rad/s; wakes both bodies.
    void SetMotorSpeed(float speed);
    /// Target speed of the motor, in rad/s.
    float GetMotorSpeed() const { return m_motorSpeed; }
    /// Largest motor torque in N·m; wakes both bodies.
    void SetMaxMotorTorque(float torque);
    /// Largest motor torque in N·m.
    float GetMaxMotorTorque() const { return m_maxMotorTorque; }
    /// Torque the motor applied over the last step, in N·m; invDt is 1/step.
    float GetMotorTorque(float invDt) const { return invDt * m_motorImpulse; }

    /// Suspension frequency in hertz; 0 turns the spring off.
    /// Take effect from the next step; they do not wake the bodies.
    void SetSpringFrequencyHz(float hz) { qxAssignNormal(m_frequencyHz, hz); }
    /// Suspension frequency in hertz.
    float GetSpringFrequencyHz() const { return m_frequencyHz; }
    /// Suspension damping ratio: 0 none, 1 critical.
    void SetSpringDampingRatio(float ratio) { qxAssignNormal(m_dampingRatio, ratio); }
    /// Suspension damping ratio.
    float GetSpringDampingRatio() const { return m_dampingRatio; }

    /// Writes the joint's block of the world dump.
    void Dump() override;

protected:
    friend class qxJoint;

    explicit qxWheelJoint(const qxWheelJointDef* def);

    void InitVelocityConstraints(const qxSolverData& data) override;
    void SolveVelocityConstraints(const qxSolverData& data) override;
    bool SolvePositionConstraints(const qxSolverData& data) override;

    float m_frequencyHz;
    float m_dampingRatio;

    qxVec2 m_localAnchorA;
    qxVec2 m_localAnchorB;
    qxVec2 m_localXAxisA;
    qxVec2 m_localYAxisA;

    float m_impulse;
    float m_motorImpulse;
    float m_springImpulse;

    float m_maxMotorTorque;
    float m_motorSpeed;
    bool m_enableMotor;

    /// Solver cache.
    int32 indexA;
    int32 indexB;
    qxVec2 localCenterA;
    qxVec2 localCenterB;
    float invMassA;
    float invMassB;
    float invIA;
    float invIB;

    qxVec2 m_ax, m_ay;
    float m_sAx, m_sBx;
    float m_sAy, m_sBy;

    float m_mass;
    float m_motorMass;
    float m_springMass;

    float m_bias;
    float m_gamma;
};

template <typename Visitor> void qxWheelJoint::Describe(Visitor& visitor)
{
    using F = qxFieldsOf<qxWheelJoint>;
    using J = qxWheelJoint;
    visitor.Field(F::LocalAnchorA(&J::m_localAnchorA));
    visitor.Field(F::LocalAnchorB(&J::m_localAnchorB));
    // The solver uses the axis as given and assumes a length near 1: from a squared length of 2 on, each correction
    // overshoots more than it corrects and the bodies fly apart into NaN. A document with such an axis is refused.
    visitor.Field(F::Vec("localAxisA", &Def::localAxisA, &J::m_localXAxisA, qxVec2(1.0f, 0.0f), "localAxisA",
                         "local_axis_a", "The suspension axis in body A's frame.")
                      .Accepts([](const qxVec2& axis) { return axis.LengthSquared() < 2.0f; }));
    visitor.Field(F::Bool("enableMotor", &Def::enableMotor, &J::m_enableMotor, "enableMotor", "enable_motor",
                          "Whether the motor is on.")
                      .Settable<&J::EnableMotor>());
    visitor.Field(F::Float("motorSpeed", &Def::motorSpeed, &J::m_motorSpeed, 0.0f, "motorSpeed", "motor_speed",
                           "The motor's target speed (rad/s).")
                      .Settable<&J::SetMotorSpeed>(qxIsInRange));
    visitor.Field(F::Float("maxMotorTorque", &Def::maxMotorTorque, &J::m_maxMotorTorque, 0.0f, "maxMotorTorque",
                           "max_motor_torque", "The motor's torque limit (N m).")
                      .Settable<&J::SetMaxMotorTorque>(qxIsInRange));
    visitor.Field(F::Float("frequencyHz", &Def::frequencyHz, &J::m_frequencyHz, 2.0f, "springFrequency", "frequency_hz",
                           "Suspension frequency; 0 turns the spring off.")
                      .Settable<&J::SetSpringFrequencyHz>(qxIsSpringSetting));
    visitor.Field(F::Float("dampingRatio", &Def::dampingRatio, &J::m_dampingRatio, 0.7f, "springDampingRatio",
                           "damping_ratio", "Suspension damping ratio.")
                      .Settable<&J::SetSpringDampingRatio>(qxIsSpringSetting));
}

template <typename Visitor> void qxWheelJoint::DescribeSolverState(Visitor& visitor)
{
    // The axis made at creation, the accumulated impulses and the axes the reaction reads.
    visitor.Member(&qxWheelJoint::m_localYAxisA);
    visitor.Member(&qxWheelJoint::m_impulse);
    visitor.Member(&qxWheelJoint::m_motorImpulse);
    visitor.Member(&qxWheelJoint::m_springImpulse);
    visitor.Member(&qxWheelJoint::m_ax);
    visitor.Member(&qxWheelJoint::m_ay);
}
