#pragma once

#include "engine/joints/qxJoint.h"

/// Keeps body B's anchor on a line fixed in body A, with a spring-damper along the line and a rotational motor.
struct qxWheelJointDef : public qxJointDef
{
    qxWheelJointDef()
    {
        type = wheelJoint;
        localAnchorA.SetZero();
        localAnchorB.SetZero();
        localAxisA.Set(1.0f, 0.0f);
        enableMotor = false;
        maxMotorTorque = 0.0f;
        motorSpeed = 0.0f;
        frequencyHz = 2.0f;
        dampingRatio = 0.7f;
    }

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
