#ifndef QX_PRISMATIC_JOINT_H
#define QX_PRISMATIC_JOINT_H

#include "engine/joints/qxJoint.h"

// Lets body B slide relative to body A along an axis fixed in body A, without relative rotation.
struct qxPrismaticJointDef : public qxJointDef
{
    qxPrismaticJointDef()
    {
        type = prismaticJoint;
        localAnchorA.SetZero();
        localAnchorB.SetZero();
        localAxisA.Set(1.0f, 0.0f);
        referenceAngle = 0.0f;
        enableLimit = false;
        lowerTranslation = 0.0f;
        upperTranslation = 0.0f;
        enableMotor = false;
        maxMotorForce = 0.0f;
        motorSpeed = 0.0f;
    }

    // Bodies, local anchors from one world anchor, the world axis in body A's frame, and the reference angle.
    void Initialize(qxBody* bodyA, qxBody* bodyB, const qxVec2& anchor, const qxVec2& axis);

    qxVec2 localAnchorA;
    qxVec2 localAnchorB;
    // Slide axis in body A coordinates; the joint keeps it normalized.
    qxVec2 localAxisA;
    float referenceAngle;
    bool enableLimit;
    float lowerTranslation;
    float upperTranslation;
    bool enableMotor;
    // Newtons.
    float maxMotorForce;
    // Metres per second.
    float motorSpeed;
};

// True when every number of the definition is finite (the bodies are checked by the world).
bool qxIsValid(const qxPrismaticJointDef& def);

class qxPrismaticJoint : public qxJoint
{
public:
    qxVec2 GetAnchorA() const override;
    qxVec2 GetAnchorB() const override;
    qxVec2 GetReactionForce(float invDt) const override;
    float GetReactionTorque(float invDt) const override;

    const qxVec2& GetLocalAnchorA() const { return m_localAnchorA; }
    const qxVec2& GetLocalAnchorB() const { return m_localAnchorB; }
    const qxVec2& GetLocalAxisA() const { return m_localXAxisA; }
    float GetReferenceAngle() const { return m_referenceAngle; }

    float GetJointTranslation() const;
    float GetJointSpeed() const;

    bool IsLimitEnabled() const { return m_enableLimit; }
    void EnableLimit(bool flag);
    float GetLowerLimit() const { return m_lowerTranslation; }
    float GetUpperLimit() const { return m_upperTranslation; }
    void SetLimits(float lower, float upper);

    bool IsMotorEnabled() const { return m_enableMotor; }
    void EnableMotor(bool flag);
    void SetMotorSpeed(float speed);
    float GetMotorSpeed() const { return m_motorSpeed; }
    void SetMaxMotorForce(float force);
    float GetMaxMotorForce() const { return m_maxMotorForce; }
    float GetMotorForce(float invDt) const { return invDt * m_motorImpulse; }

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
    // (perpendicular, angular, axial limit), accumulated and warm-started.
    qxVec3 m_impulse;
    float m_motorImpulse;
    float m_lowerTranslation;
    float m_upperTranslation;
    float m_maxMotorForce;
    float m_motorSpeed;
    bool m_enableLimit;
    bool m_enableMotor;
    qxLimitState m_limitState;

    // Solver cache.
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

#endif
