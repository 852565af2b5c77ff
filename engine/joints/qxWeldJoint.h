#pragma once

#include "engine/joints/qxJoint.h"

/// Glues two bodies together; a frequency above 0 makes the relative angle a damped spring.
struct qxWeldJointDef : public qxJointDef
{
    qxWeldJointDef()
    {
        type = weldJoint;
        localAnchorA.SetZero();
        localAnchorB.SetZero();
        referenceAngle = 0.0f;
        frequencyHz = 0.0f;
        dampingRatio = 0.0f;
    }

    /// Bodies, local anchors from one world anchor, and the present relative angle as the reference.
    void Initialize(qxBody* bodyA, qxBody* bodyB, const qxVec2& anchor);

    /// Anchor on body A, relative to its origin, in metres.
    qxVec2 localAnchorA;
    /// Anchor on body B, relative to its origin, in metres.
    qxVec2 localAnchorB;
    /// Body B angle minus body A angle held by the weld, in radians.
    float referenceAngle;
    /// Spring frequency in hertz; 0 makes the constraint rigid.
    float frequencyHz;
    /// Damping ratio of the spring: 0 none, 1 critical.
    float dampingRatio;
};

/// True when every number of the definition is finite (the bodies are checked by the world).
bool qxIsValid(const qxWeldJointDef& def);

class qxWeldJoint : public qxJoint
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

    /// Spring frequency in hertz; 0 is rigid.
    /// Take effect from the next step; they do not wake the bodies.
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

    explicit qxWeldJoint(const qxWeldJointDef* def);

    void InitVelocityConstraints(const qxSolverData& data) override;
    void SolveVelocityConstraints(const qxSolverData& data) override;
    bool SolvePositionConstraints(const qxSolverData& data) override;

    float m_frequencyHz;
    float m_dampingRatio;
    float m_bias;

    qxVec2 m_localAnchorA;
    qxVec2 m_localAnchorB;
    float m_referenceAngle;
    float m_gamma;
    /// (point x, point y, angle), accumulated and warm-started.
    qxVec3 m_impulse;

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
};
