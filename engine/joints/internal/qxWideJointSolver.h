#pragma once

#include "engine/dynamics/qxTimeStep.h"

class qxJoint;
class qxRevoluteJoint;
class qxStackAllocator;

/// The joints of one island in qxSolverMode::wide. Revolute joints that only pin a point (no motor, no active
/// limit, a trusted point mass) are graph-coloured in island order like the contacts and solved colour by colour
/// in lanes, with the joint's own per-joint arithmetic; the other joints, and revolute joints that find no colour,
/// are solved one by one after them in island order. Takes over after every joint's InitVelocityConstraints.
///
/// Determinism: the colours and batches depend only on the island's joints and their order, and the joints of a
/// colour share no body they move, so a joint gets the same bits in every lane and at every width.
class qxWideJointSolver
{
public:
    qxWideJointSolver(qxJoint** joints, int32 count, int32 bodyCount, qxStackAllocator* allocator);
    ~qxWideJointSolver();

    qxWideJointSolver(const qxWideJointSolver&) = delete;
    qxWideJointSolver& operator=(const qxWideJointSolver&) = delete;

    void SolveVelocityConstraints(const qxSolverData& data);
    /// Copies the accumulated impulses of the joints in lanes back into the joints.
    void StoreImpulses();
    /// True when every joint is within tolerance.
    bool SolvePositionConstraints(const qxSolverData& data);

    /// Joints solved in lanes.
    int32 GetLaneJointCount() const { return m_laneCount; }

    /// Per-batch storage: floats field-major within a batch, `width` per field.
    struct Batches
    {
        int32 width;
        int32 count;
        float* floats;
        int32* lanes;
    };

private:
    static bool SolvesInLanes(const qxRevoluteJoint& joint);

    qxJoint** m_joints;
    int32 m_count;
    qxStackAllocator* m_allocator;
    int32 m_lanes;
    int32 m_laneCount;
    Batches m_batches;
    // Island order, the joints solved one by one.
    int32* m_rest;
    int32 m_restCount;
    // Scratch of the colouring, kept to free in stack order.
    int32* m_scratch;
};
