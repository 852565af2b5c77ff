#ifndef QX_REVOLUTE_JOINT_H
#define QX_REVOLUTE_JOINT_H

#include "engine/joints/qxJoint.h"

// Pins a point of body A to a point of body B, leaving relative rotation free.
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

    // Bodies, local anchors from one world anchor, and the reference angle that makes the current angle 0.
    void Initialize(qxBody* bodyA, qxBody* bodyB, const qxVec2& anchor);

    qxVec2 localAnchorA;
    qxVec2 localAnchorB;
    // Body B angle minus body A angle at which the joint angle is 0.
    float referenceAngle;
    bool enableLimit;
    float lowerAngle;
    float upperAngle;
    bool enableMotor;
    // Radians per second.
    float motorSpeed;
    // Newton metres.
    float maxMotorTorque;
};

// True when every number of the definition is finite (the bodies are checked by the world).
bool qxIsValid(const qxRevoluteJointDef& def);

class qxRevoluteJoint : public qxJoint
{
public:
    qxVec2 GetAnchorA() const override;
    qxVec2 GetAnchorB() const override;
    qxVec2 GetReactionForce(float invDt) const override;
    float GetReactionTorque(float invDt) const override;

    const qxVec2& GetLocalAnchorA() const { return m_localAnchorA; }
    const qxVec2& GetLocalAnchorB() const { return m_localAnchorB; }
    float GetReferenceAngle() const { return m_referenceAngle; }

    float GetJointAngle() const;
    float GetJointSpeed() const;

    bool IsLimitEnabled() const { return m_enableLimit; }
    void EnableLimit(bool flag);
    float GetLowerLimit() const { return m_lowerAngle; }
    float GetUpperLimit() const { return m_upperAngle; }
    void SetLimits(float lower, float upper);

    bool IsMotorEnabled() const { return m_enableMotor; }
    void EnableMotor(bool flag);
    void SetMotorSpeed(float speed);
    float GetMotorSpeed() const { return m_motorSpeed; }
    void SetMaxMotorTorque(float torque);
    float GetMaxMotorTorque() const { return m_maxMotorTorque; }
    float GetMotorTorque(float invDt) const { return invDt * m_motorImpulse; }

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
    // (point x, point y, limit), accumulated and warm-started.
    qxVec3 m_impulse;
    float m_motorImpulse;

    bool m_enableMotor;
    float m_maxMotorTorque;
    float m_motorSpeed;

    bool m_enableLimit;
    float m_referenceAngle;
    float m_lowerAngle;
    float m_upperAngle;

    // Solver cache.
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

#endif
