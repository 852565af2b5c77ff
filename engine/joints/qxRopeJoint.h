#ifndef QX_ROPE_JOINT_H
#define QX_ROPE_JOINT_H

#include "engine/joints/qxJoint.h"

// Keeps the distance between an anchor on body A and one on body B from exceeding a maximum; it can go slack.
struct qxRopeJointDef : public qxJointDef
{
    qxRopeJointDef()
    {
        type = ropeJoint;
        localAnchorA.Set(-1.0f, 0.0f);
        localAnchorB.Set(1.0f, 0.0f);
        maxLength = 0.0f;
    }

    qxVec2 localAnchorA;
    qxVec2 localAnchorB;
    // Metres.
    float maxLength;
};

// True when every number of the definition is finite (the bodies are checked by the world).
bool qxIsValid(const qxRopeJointDef& def);

class qxRopeJoint : public qxJoint
{
public:
    qxVec2 GetAnchorA() const override;
    qxVec2 GetAnchorB() const override;
    qxVec2 GetReactionForce(float invDt) const override;
    float GetReactionTorque(float invDt) const override;

    const qxVec2& GetLocalAnchorA() const { return m_localAnchorA; }
    const qxVec2& GetLocalAnchorB() const { return m_localAnchorB; }

    float GetMaxLength() const { return m_maxLength; }
    qxLimitState GetLimitState() const { return m_state; }

    void Dump() override;

protected:
    friend class qxJoint;

    explicit qxRopeJoint(const qxRopeJointDef* def);

    void InitVelocityConstraints(const qxSolverData& data) override;
    void SolveVelocityConstraints(const qxSolverData& data) override;
    bool SolvePositionConstraints(const qxSolverData& data) override;

    qxVec2 m_localAnchorA;
    qxVec2 m_localAnchorB;
    float m_maxLength;
    float m_length;
    float m_impulse;

    // Solver cache.
    int32 indexA;
    int32 indexB;
    qxVec2 m_u;
    qxVec2 m_rA;
    qxVec2 m_rB;
    qxVec2 localCenterA;
    qxVec2 localCenterB;
    float invMassA;
    float invMassB;
    float invIA;
    float invIB;
    float m_mass;
    qxLimitState m_state;
};

#endif
