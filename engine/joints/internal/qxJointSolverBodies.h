#pragma once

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
