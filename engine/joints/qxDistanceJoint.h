#ifndef QX_DISTANCE_JOINT_H
#define QX_DISTANCE_JOINT_H

#include "engine/joints/qxJoint.h"

// Holds an anchor on body A and one on body B at a fixed distance, rigidly or as a spring-damper.
struct qxDistanceJointDef : public qxJointDef
{
    qxDistanceJointDef()
    {
        type = distanceJoint;
        localAnchorA.Set(0.0f, 0.0f);
        localAnchorB.Set(0.0f, 0.0f);
        length = 1.0f;
        frequencyHz = 0.0f;
        dampingRatio = 0.0f;
    }

    // Bodies, local anchors from two world anchors, and their current distance as the length.
    void Initialize(qxBody* bodyA, qxBody* bodyB, const qxVec2& anchorA, const qxVec2& anchorB);

    qxVec2 localAnchorA;
    qxVec2 localAnchorB;
    // Metres.
    float length;
    // 0 makes the joint rigid.
    float frequencyHz;
    float dampingRatio;
};

// True when every number of the definition is finite (the bodies are checked by the world).
bool qxIsValid(const qxDistanceJointDef& def);

class qxDistanceJoint : public qxJoint
{
public:
    qxVec2 GetAnchorA() const override;
    qxVec2 GetAnchorB() const override;
    qxVec2 GetReactionForce(float invDt) const override;
    float GetReactionTorque(float invDt) const override;

    const qxVec2& GetLocalAnchorA() const { return m_localAnchorA; }
    const qxVec2& GetLocalAnchorB() const { return m_localAnchorB; }

    void SetLength(float length) { qxAssignValid(m_length, length); }
    float GetLength() const { return m_length; }

    void SetFrequency(float hz) { qxAssignNormal(m_frequencyHz, hz); }
    float GetFrequency() const { return m_frequencyHz; }

    void SetDampingRatio(float ratio) { qxAssignNormal(m_dampingRatio, ratio); }
    float GetDampingRatio() const { return m_dampingRatio; }

    void Dump() override;

protected:
    friend class qxJoint;

    explicit qxDistanceJoint(const qxDistanceJointDef* def);

    void InitVelocityConstraints(const qxSolverData& data) override;
    void SolveVelocityConstraints(const qxSolverData& data) override;
    bool SolvePositionConstraints(const qxSolverData& data) override;

    float m_frequencyHz;
    float m_dampingRatio;
    float m_bias;

    qxVec2 m_localAnchorA;
    qxVec2 m_localAnchorB;
    float m_gamma;
    float m_impulse;
    float m_length;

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
};

#endif
