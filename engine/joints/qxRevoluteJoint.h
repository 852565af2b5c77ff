#pragma once

#include "engine/joints/qxJointFields.h"

/// Pins a point of body A to a point of body B, leaving relative rotation free.
struct qxRevoluteJointDef : public qxJointDef
{
    qxRevoluteJointDef();

    /// Bodies, local anchors from one world anchor, and the reference angle that makes the current angle 0.
    void Initialize(qxBody* bodyA, qxBody* bodyB, const qxVec2& anchor);

    /// Anchor on body A, relative to its origin, in metres.
    qxVec2 localAnchorA;
    /// Anchor on body B, relative to its origin, in metres.
    qxVec2 localAnchorB;
    /// Body B angle minus body A angle, in radians, at which the joint angle is 0.
    float referenceAngle;
    /// Whether the joint coordinate is kept between the lower and upper limits.
    bool enableLimit;
    /// Lower angle limit in radians.
    float lowerAngle;
    /// Upper angle limit in radians.
    float upperAngle;
    /// Whether the motor drives the joint toward its speed.
    bool enableMotor;
    /// Target speed of the motor, in rad/s.
    float motorSpeed;
    /// Largest torque the motor may apply, in N·m.
    float maxMotorTorque;
};

/// True when every number of the definition is finite (the bodies are checked by the world).
bool qxIsValid(const qxRevoluteJointDef& def);

class qxRevoluteJoint : public qxJoint
{
public:
    using Def = qxRevoluteJointDef;
    static constexpr qxJointKindInfo s_kind{revoluteJoint, "qxRevoluteJointDef", "revolute", false};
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

    /// Body B angle minus body A angle minus the reference angle, in radians.
    float GetJointAngle() const;
    /// Relative angular speed, in rad/s.
    float GetJointSpeed() const;

    /// Whether the limits are enforced.
    bool IsLimitEnabled() const { return m_enableLimit; }
    /// Turns the limits on or off; wakes both bodies.
    void EnableLimit(bool flag);
    /// Lower angle limit in radians.
    float GetLowerLimit() const { return m_lowerAngle; }
    /// Upper angle limit in radians.
    float GetUpperLimit() const { return m_upperAngle; }
    /// Sets both limits (lower ≤ upper); wakes both bodies.
    void SetLimits(float lower, float upper);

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

    /// Writes the joint's block of the world dump.
    void Dump() override;

protected:
    friend class qxJoint;
    friend class qxGearJoint;
    friend class qxWideJointSolver;

    explicit qxRevoluteJoint(const qxRevoluteJointDef* def);

    /// The reference angle as the bodies' angle difference less the joint angle.
    float ReferenceAngleFromBodies() const;

    void InitVelocityConstraints(const qxSolverData& data) override;
    void SolveVelocityConstraints(const qxSolverData& data) override;
    bool SolvePositionConstraints(const qxSolverData& data) override;

    qxVec2 m_localAnchorA;
    qxVec2 m_localAnchorB;
    /// (point x, point y, limit), accumulated and warm-started.
    qxVec3 m_impulse;
    float m_motorImpulse;

    bool m_enableMotor;
    float m_maxMotorTorque;
    float m_motorSpeed;

    bool m_enableLimit;
    float m_referenceAngle;
    float m_lowerAngle;
    float m_upperAngle;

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
    float m_motorMass;
    qxLimitState m_limitState;
};

template <typename Visitor> void qxRevoluteJoint::Describe(Visitor& visitor)
{
    using F = qxFieldsOf<qxRevoluteJoint>;
    using J = qxRevoluteJoint;
    visitor.Field(F::LocalAnchorA(&J::m_localAnchorA));
    visitor.Field(F::LocalAnchorB(&J::m_localAnchorB));
    // The document keeps the angle difference of the bodies less the joint angle.
    visitor.Field(F::Float("referenceAngle", &Def::referenceAngle, &J::m_referenceAngle, 0.0f, "refAngle",
                           "reference_angle", "Angle B - A at joint angle 0 (rad).")
                      .WrittenAs([](const J& joint) { return joint.ReferenceAngleFromBodies(); }));
    visitor.Field(F::Bool("enableLimit", &Def::enableLimit, &J::m_enableLimit, "enableLimit", "enable_limit",
                          "Whether the angle is limited.")
                      .Settable<&J::EnableLimit>());
    visitor.Field(
        F::Float("lowerAngle", &Def::lowerAngle, &J::m_lowerAngle, 0.0f, "lowerLimit", "lower_angle",
                 "The lower angle limit (rad).")
            .SettableBy([](J& joint, float lower) { joint.SetLimits(lower, joint.GetUpperLimit()); }, qxIsValid));
    visitor.Field(
        F::Float("upperAngle", &Def::upperAngle, &J::m_upperAngle, 0.0f, "upperLimit", "upper_angle",
                 "The upper angle limit (rad).")
            .SettableBy([](J& joint, float upper) { joint.SetLimits(joint.GetLowerLimit(), upper); }, qxIsValid));
    visitor.Field(F::Bool("enableMotor", &Def::enableMotor, &J::m_enableMotor, "enableMotor", "enable_motor",
                          "Whether the motor is on.")
                      .Settable<&J::EnableMotor>());
    visitor.Field(F::Float("motorSpeed", &Def::motorSpeed, &J::m_motorSpeed, 0.0f, "motorSpeed", "motor_speed",
                           "The motor's target speed (rad/s).")
                      .Settable<&J::SetMotorSpeed>(qxIsInRange));
    visitor.Field(F::Float("maxMotorTorque", &Def::maxMotorTorque, &J::m_maxMotorTorque, 0.0f, "maxMotorTorque",
                           "max_motor_torque", "The motor's torque limit (N m).")
                      .Settable<&J::SetMaxMotorTorque>(qxIsInRange));
    // Written for readers of the document; a new joint starts from the bodies' own velocities.
    visitor.State(qxJointState<J, float>{"jointSpeed", [](const J& joint) { return joint.GetJointSpeed(); }, nullptr});
}

template <typename Visitor> void qxRevoluteJoint::DescribeSolverState(Visitor& visitor)
{
    // The accumulated impulses and the limit state the next step warm-starts from.
    visitor.Member(&qxRevoluteJoint::m_impulse);
    visitor.Member(&qxRevoluteJoint::m_motorImpulse);
    visitor.Member(&qxRevoluteJoint::m_limitState);
}
