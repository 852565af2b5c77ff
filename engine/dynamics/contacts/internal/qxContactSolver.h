#pragma once

#include "engine/foundation/qxMath.h"
#include "engine/collision/qxCollision.h"
#include "engine/dynamics/qxTimeStep.h"

struct qxContactVelocityPoint
{
    qxVec2 rA;
    qxVec2 rB;
    float normalImpulse;
    float tangentImpulse;
    float normalMass;
    float tangentMass;
    float velocityBias;
};

struct qxContactVelocityConstraint
{
    qxContactVelocityPoint points[qx_manifoldPointCapacity];
    qxVec2 normal;
    qxMat22 normalMass;
    qxMat22 K;
    int32 indexA;
    int32 indexB;
    float invMassA, invMassB;
    float invIA, invIB;
    float friction;
    float restitution;
    float tangentSpeed;
    // Lowered to 1 when the two points are too close to solve as a block.
    int32 pointCount;
    int32 contactIndex;
};

struct qxContactPositionConstraint
{
    qxVec2 localPoints[qx_manifoldPointCapacity];
    qxVec2 localNormal;
    qxVec2 localPoint;
    int32 indexA;
    int32 indexB;
    float invMassA, invMassB;
    qxVec2 localCenterA, localCenterB;
    float invIA, invIB;
    qxManifold::Type type;
    float radiusA, radiusB;
    int32 pointCount;
};

// The rotation of one body's angle, kept for as long as the angle keeps its bits: a body met by several contacts
// in a row whose angle none of them changed needs no new sine and cosine.
struct qxCachedRotation
{
    uint32 angleBits;
    qxRot rotation;
};

// Sequential impulses over the touching contacts of one island.
class qxContactSolver
{
public:
    explicit qxContactSolver(qxContactSolverDef* def);
    ~qxContactSolver();

    qxContactSolver(const qxContactSolver&) = delete;
    qxContactSolver& operator=(const qxContactSolver&) = delete;

    void InitializeVelocityConstraints();

    void WarmStart();
    void SolveVelocityConstraints();
    // Writes the accumulated impulses back into the manifolds for the next step's warm start.
    void StoreImpulses();

    // True when the deepest remaining overlap is small enough.
    bool SolvePositionConstraints();
    // Moves only the two bodies of the impact.
    bool SolveTOIPositionConstraints(int32 toiIndexA, int32 toiIndexB);

    qxTimeStep m_step;
    qxSolverPosition* m_positions;
    qxSolverVelocity* m_velocities;
    qxStackAllocator* m_allocator;
    qxContactPositionConstraint* m_positionConstraints;
    qxContactVelocityConstraint* m_velocityConstraints;
    qxContact** m_contacts;
    int32 m_count;

    // One per island body the contacts reach, by island index.
    qxCachedRotation* m_rotations;
    int32 m_rotationCount;
};
