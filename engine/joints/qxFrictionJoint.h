#ifndef QX_FRICTION_JOINT_H
#define QX_FRICTION_JOINT_H

#include "engine/joints/qxJoint.h"

// Resists relative motion of the two anchors with a limited force and a limited torque (top-down friction).
struct qxFrictionJointDef : public qxJointDef
{
    qxFrictionJointDef()
    {
        type = frictionJoint;
        localAnchorA.SetZero();
        localAnchorB.SetZero();
        maxForce = 0.0f;
        maxTorque = 0.0f;
    }

    // Bodies and local anchors from one world anchor.
    void Initialize(qxBody* bodyA, qxBody* bodyB, const qxVec2& anchor);

    qxVec2 localAnchorA;
    qxVec2 localAnchorB;
    // Newtons.
    float maxForce;
    // Newton metres.
    float maxTorque;
};

// True when every number of the definition is finite (the bodies are checked by the world).
bool qxIsValid(const qxFrictionJointDef& def);

class qxFrictionJoint : public qxJoint
{
public:
    qxVec2 GetAnchorA() const override;
    qxVec2 GetAnchorB() const override;
    qxVec2 GetReactionForce(float invDt) const override;
    float GetReactionTorque(float invDt) const override;

    const qxVec2& GetLocalAnchorA() const { return m_localAnchorA; }
    const qxVec2& GetLocalAnchorB() const { return m_localAnchorB; }

    // Take effect from the next velocity iteration; they do not wake the bodies.
    void SetMaxForce(float force);
    float GetMaxForce() const { return m_maxForce; }
    void SetMaxTorque(float torque);
    float GetMaxTorque() const { return m_maxTorque; }

    void Dump() override;

protected:
    friend class qxJoint;

    explicit qxFrictionJoint(const qxFrictionJointDef* def);

    void InitVelocityConstraints(const qxSolverData& data) override;
    void SolveVelocityConstraints(const qxSolverData& data) override;
    bool SolvePositionConstraints(const qxSolverData& data) override;

    qxVec2 m_localAnchorA;
    qxVec2 m_localAnchorB;

    // Accumulated and warm-started.
    qxVec2 m_linearImpulse;
    float m_angularImpulse;
    float m_maxForce;
    float m_maxTorque;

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
    qxMat22 m_linearMass;
    float m_angularMass;
};

#endif
