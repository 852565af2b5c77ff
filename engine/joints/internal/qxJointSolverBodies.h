#pragma once

#include <cmath>

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxTimeStep.h"
#include "engine/dynamics/internal/qxSolverImpulse.h"
#include "engine/joints/qxJoint.h"

// Every two-body kind keeps the same solver cache under the same names, each at its own place among its members:
// indexA, indexB, localCenterA, localCenterB, invMassA, invMassB, invIA, invIB.

template <typename Joint> void qxJoint::CacheSolverBodies(Joint& joint)
{
    joint.indexA = joint.m_islandIndexA;
    joint.indexB = joint.m_islandIndexB;
    joint.localCenterA = joint.m_bodyA->m_sweep.localCenter;
    joint.localCenterB = joint.m_bodyB->m_sweep.localCenter;
    joint.invMassA = joint.m_bodyA->m_invMass;
    joint.invMassB = joint.m_bodyB->m_invMass;
    joint.invIA = joint.m_bodyA->m_invInertia;
    joint.invIB = joint.m_bodyB->m_invInertia;
}

template <typename Joint> void qxJoint::ClearSolverBodies(Joint& joint)
{
    joint.indexA = 0;
    joint.indexB = 0;
    joint.localCenterA.SetZero();
    joint.localCenterB.SetZero();
    joint.invMassA = 0.0f;
    joint.invMassB = 0.0f;
    joint.invIA = 0.0f;
    joint.invIB = 0.0f;
}

/// How much of a position correction to apply. A position iteration takes a Newton step on a linearisation that
/// holds for small motions only; far from it (anchors on long lever arms, joints that fight each other) the whole
/// step can throw a body further than the error it corrects, and the next step from there further still. The step
/// shrinks to the largest one that moves neither body more than qx_linearCorrectionLimit nor turns either more
/// than qx_angularCorrectionLimit; a correction within both is applied whole (fraction 1, its bits untouched).
inline float qxPositionStepFraction(float mA, float iA, float mB, float iB, const qxVec2& P, float LA, float LB)
{
    float fraction = 1.0f;
    float linear = qxMax(mA, mB);
    float moveSquared = linear * linear * qxDot(P, P);
    if (moveSquared > qx_linearCorrectionLimit * qx_linearCorrectionLimit)
    {
        fraction = qx_linearCorrectionLimit / std::sqrt(moveSquared);
    }
    float turn = qxMax(iA * qxAbs(LA), iB * qxAbs(LB));
    if (turn > qx_angularCorrectionLimit)
    {
        fraction = qxMin(fraction, qx_angularCorrectionLimit / turn);
    }
    return fraction;
}

/// Scales a position correction (P, LA, LB) by qxPositionStepFraction.
inline void qxLimitPositionStep(float mA, float iA, float mB, float iB, qxVec2& P, float& LA, float& LB)
{
    float fraction = qxPositionStepFraction(mA, iA, mB, iB, P, LA, LB);
    if (fraction < 1.0f)
    {
        P *= fraction;
        LA *= fraction;
        LB *= fraction;
    }
}
