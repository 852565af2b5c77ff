#pragma once

#include "engine/foundation/qxMath.h"
#include "engine/dynamics/qxSolverMode.h"

class qxContact;
class qxStackAllocator;

// Timings of the last step, in milliseconds.
struct qxProfile
{
    float step;
    float collide;
    float solve;
    float solveInit;
    float solveVelocity;
    float solvePosition;
    float broadphase;
    float solveTOI;
};

// Parameters of one step or of one time-of-impact sub-step.
struct qxTimeStep
{
    float dt;
    // 0 when dt is 0.
    float invDt;
    // dt times the previous non-zero step's invDt; scales warm-start impulses.
    float dtRatio;
    int32 velocityIterations;
    int32 positionIterations;
    bool warmStarting;
    // How the island solves its contacts; time-of-impact sub-steps always solve them in sequence.
    qxSolverMode solverMode = qxSolverMode::sequential;
};

// The island's copy of a body's position, indexed by the body's island index.
struct qxSolverPosition
{
    qxVec2 center;
    float angle;
};

// The island's copy of a body's velocity.
struct qxSolverVelocity
{
    qxVec2 linear;
    float angular;
};

// What every joint solver operation receives.
struct qxSolverData
{
    qxTimeStep step;
    qxSolverPosition* positions;
    qxSolverVelocity* velocities;
};

// A joint's spring row has gamma = 1 / (h (c + h k)) and bias = C h k gamma. A spring so weak that gamma is no
// float pulls with no force a float can hold, and one so stiff that h k or its bias is no float holds as a rigid
// row: in range they are the same numbers as ever, out of it the row is dropped (false: the caller zeroes its
// mass) or loses its bias, rather than filling the solver with infinities and NaN. The frequency cannot be bounded
// instead, since how weak or stiff a spring is depends on the masses it joins and the time step.
inline bool qxKeepSpringRow(float* gamma, float* bias)
{
    if (!qxIsValid(*gamma))
    {
        *gamma = 0.0f;
        *bias = 0.0f;
        return false;
    }
    if (!qxIsValid(*bias))
    {
        *bias = 0.0f;
    }
    return true;
}

// What the contact solver is built from.
struct qxContactSolverDef
{
    qxTimeStep step;
    qxContact** contacts;
    int32 count;
    qxSolverPosition* positions;
    qxSolverVelocity* velocities;
    qxStackAllocator* allocator;
};
