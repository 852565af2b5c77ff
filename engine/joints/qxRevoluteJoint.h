#pragma once

#include "engine/joints/qxJoint.h"

/// Pins a point of body A to a point of body B, leaving relative rotation free.
struct qxRevoluteJointDef : public qxJointDef
{
    qxRevoluteJointDef()
    {
        type = revoluteJoint;
        localAnchorA.Set(0.0f, 0.0f);
        localAnchorB.Set(0.0f, 0.0f);
        referenceAngle = 0.0f;
        enableLimit = false;
        lowerAngle = 0.0f;
        upperAngle = 0.0f;
        enableMotor = false;
        motorSpeed = 0.0f;
        maxMotorTorque = 0.0f;
    }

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

    explicit qxRevoluteJoint(const qxRevoluteJointDef* def);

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
