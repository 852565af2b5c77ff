#include "engine/joints/internal/qxWideJointSolver.h"

#include "engine/dynamics/contacts/internal/qxSolverLanes.h"
#include "engine/dynamics/contacts/internal/qxWideContactSolver.h"
#include "engine/dynamics/internal/qxConstraintColoring.h"
#include "engine/foundation/qxStackAllocator.h"
#include "engine/joints/qxRevoluteJoint.h"

#include <cmath>

namespace
{
// Fields of a revolute joint in a batch, `width` floats each.
enum qxWideJointField
{
    qx_wideJointInvMassA,
    qx_wideJointInvIA,
    qx_wideJointInvMassB,
    qx_wideJointInvIB,
    // The arms at the start of the velocity pass.
    qx_wideJointRAX,
    qx_wideJointRAY,
    qx_wideJointRBX,
    qx_wideJointRBY,
    // The point block of the joint's mass and the inverse of its determinant (its own zero when singular).
    qx_wideJointK11,
    qx_wideJointK12,
    qx_wideJointK21,
    qx_wideJointK22,
    qx_wideJointInverseDet,
    qx_wideJointImpulseX,
    qx_wideJointImpulseY,
    // The anchors from the centres of mass, in body coordinates, for the position pass.
    qx_wideJointArmAX,
    qx_wideJointArmAY,
    qx_wideJointArmBX,
    qx_wideJointArmBY,
    qx_wideJointFieldCount
};

// Integer fields: island indices, whether the lane may write each body, the joint's index (-1 for an empty lane).
enum qxWideJointLaneField
{
    qx_wideJointIndexA,
    qx_wideJointIndexB,
    qx_wideJointWritesA,
    qx_wideJointWritesB,
    qx_wideJointIndex,
    qx_wideJointLaneFieldCount
};
} // namespace

namespace qxWideJointScalar
{
using Lane = qxLane1;
using Mask = qxMask1;
#define QX_KERNEL
#include "engine/joints/internal/qxWideRevoluteKernel.inl"
#undef QX_KERNEL
} // namespace qxWideJointScalar

#if defined(__SSE2__)
namespace qxWideJointSse2
{
using Lane = qxLane4;
using Mask = qxMask4;
#define QX_KERNEL
#include "engine/joints/internal/qxWideRevoluteKernel.inl"
#undef QX_KERNEL
} // namespace qxWideJointSse2
#endif

#if defined(QX_HAVE_AVX2_LANES)
namespace qxWideJointAvx2
{
using Lane = qxLane8;
using Mask = qxMask8;
#define QX_KERNEL QX_AVX2
#include "engine/joints/internal/qxWideRevoluteKernel.inl"
#undef QX_KERNEL
} // namespace qxWideJointAvx2
#endif

namespace
{
using qxVelocityKernel = void (*)(const qxWideJointSolver::Batches&, qxSolverVelocity*);
using qxPositionKernel = bool (*)(const qxWideJointSolver::Batches&, qxSolverPosition*);

struct qxJointKernels
{
    qxVelocityKernel velocities;
    qxPositionKernel positions;
};

qxJointKernels qxJointKernelsFor(int32 lanes)
{
    switch (lanes)
    {
#if defined(QX_HAVE_AVX2_LANES)
    case 8:
        return {qxWideJointAvx2::SolveRevoluteVelocities, qxWideJointAvx2::SolveRevolutePositions};
#endif
#if defined(__SSE2__)
    case 4:
        return {qxWideJointSse2::SolveRevoluteVelocities, qxWideJointSse2::SolveRevolutePositions};
#endif
    default:
        return {qxWideJointScalar::SolveRevoluteVelocities, qxWideJointScalar::SolveRevolutePositions};
    }
}

// A body the joint cannot move never conflicts with another joint.
int32 qxMovedBody(int32 index, float invMass, float invI)
{
    return invMass == 0.0f && invI == 0.0f ? -1 : index;
}

template <typename T> T* qxAllocateArray(qxStackAllocator* allocator, int32 count)
{
    int32 n = count > 0 ? count : 1;
    return static_cast<T*>(allocator->Allocate(n * static_cast<int32>(sizeof(T))));
}
} // namespace

// A revolute joint whose rows this step are its point rows alone, with a point mass the cofactors may invert.
bool qxWideJointSolver::SolvesInLanes(const qxRevoluteJoint& j)
{
    const bool fixedRotation = j.invIA + j.invIB == 0.0f;
    const bool motor = j.m_enableMotor && j.m_limitState != equalLimits && fixedRotation == false;
    const bool limit = j.m_enableLimit && j.m_limitState != inactiveLimit && fixedRotation == false;
    if (motor || limit)
    {
        return false;
    }
    const float a11 = j.m_mass.colX.x, a12 = j.m_mass.colY.x, a21 = j.m_mass.colX.y, a22 = j.m_mass.colY.y;
    return qxIsTrustedDeterminant(a11 * a22 - a12 * a21, a11 * a22, a12 * a21);
}

qxWideJointSolver::qxWideJointSolver(qxJoint** joints, int32 count, int32 bodyCount, qxStackAllocator* allocator)
{
    m_joints = joints;
    m_count = count;
    m_allocator = allocator;
    m_lanes = static_cast<int32>(qxGetSolverLanes());
    const int32 width = m_lanes;

    // bodyA, bodyB, the colours and the body masks.
    m_scratch = qxAllocateArray<int32>(allocator, 3 * count + bodyCount);
    int32* bodyA = m_scratch;
    int32* bodyB = bodyA + count;
    int32* colors = bodyB + count;
    uint32* masks = reinterpret_cast<uint32*>(colors + count);
    m_rest = qxAllocateArray<int32>(allocator, count);
    m_restCount = 0;

    // Only joints in lanes take part in the colouring; the others are left out as bodies no joint shares.
    for (int32 i = 0; i < count; ++i)
    {
        bodyA[i] = -1;
        bodyB[i] = -1;
        if (joints[i]->GetType() == revoluteJoint)
        {
            const qxRevoluteJoint& j = *static_cast<const qxRevoluteJoint*>(joints[i]);
            if (SolvesInLanes(j))
            {
                bodyA[i] = qxMovedBody(j.indexA, j.invMassA, j.invIA);
                bodyB[i] = qxMovedBody(j.indexB, j.invMassB, j.invIB);
            }
        }
    }
    // Joints out of lanes share no body in the colouring, so they take no colour from the others.
    qxColorConstraints(bodyA, bodyB, count, bodyCount, qx_wideColorLimit, masks, colors);

    int32 bucketSize[qx_wideColorLimit] = {};
    for (int32 i = 0; i < count; ++i)
    {
        bool inLanes = bodyA[i] >= 0 || bodyB[i] >= 0;
        if (inLanes == false || colors[i] == qx_overflowColor)
        {
            colors[i] = qx_overflowColor;
            m_rest[m_restCount++] = i;
            continue;
        }
        ++bucketSize[colors[i]];
    }

    int32 bucketBatch[qx_wideColorLimit];
    int32 batchCount = 0;
    for (int32 k = 0; k < qx_wideColorLimit; ++k)
    {
        bucketBatch[k] = batchCount;
        batchCount += (bucketSize[k] + width - 1) / width;
    }

    m_batches.width = width;
    m_batches.count = batchCount;
    m_batches.floats = qxAllocateArray<float>(allocator, batchCount * qx_wideJointFieldCount * width);
    m_batches.lanes = qxAllocateArray<int32>(allocator, batchCount * qx_wideJointLaneFieldCount * width);
    for (int32 n = 0; n < batchCount * qx_wideJointFieldCount * width; ++n)
    {
        m_batches.floats[n] = 0.0f;
    }
    for (int32 b = 0; b < batchCount; ++b)
    {
        int32* lanes = m_batches.lanes + b * qx_wideJointLaneFieldCount * width;
        for (int32 field = 0; field < qx_wideJointLaneFieldCount; ++field)
        {
            for (int32 l = 0; l < width; ++l)
            {
                lanes[field * width + l] = field == qx_wideJointIndex ? -1 : 0;
            }
        }
    }

    m_laneCount = 0;
    int32 bucketFill[qx_wideColorLimit] = {};
    for (int32 i = 0; i < count; ++i)
    {
        if (colors[i] == qx_overflowColor)
        {
            continue;
        }
        const qxRevoluteJoint& j = *static_cast<const qxRevoluteJoint*>(joints[i]);
        int32 slot = bucketFill[colors[i]]++;
        int32 batch = bucketBatch[colors[i]] + slot / width;
        int32 lane = slot % width;
        float* f = m_batches.floats + batch * qx_wideJointFieldCount * width;
        auto put = [&](int32 field, float value) { f[field * width + lane] = value; };
        put(qx_wideJointInvMassA, j.invMassA);
        put(qx_wideJointInvIA, j.invIA);
        put(qx_wideJointInvMassB, j.invMassB);
        put(qx_wideJointInvIB, j.invIB);
        put(qx_wideJointRAX, j.m_rA.x);
        put(qx_wideJointRAY, j.m_rA.y);
        put(qx_wideJointRBX, j.m_rB.x);
        put(qx_wideJointRBY, j.m_rB.y);
        const float a11 = j.m_mass.colX.x, a12 = j.m_mass.colY.x, a21 = j.m_mass.colX.y, a22 = j.m_mass.colY.y;
        float det = a11 * a22 - a12 * a21;
        if (det != 0.0f)
        {
            det = 1.0f / det;
        }
        put(qx_wideJointK11, a11);
        put(qx_wideJointK12, a12);
        put(qx_wideJointK21, a21);
        put(qx_wideJointK22, a22);
        put(qx_wideJointInverseDet, det);
        put(qx_wideJointImpulseX, j.m_impulse.x);
        put(qx_wideJointImpulseY, j.m_impulse.y);
        qxVec2 armA = j.m_localAnchorA - j.localCenterA;
        qxVec2 armB = j.m_localAnchorB - j.localCenterB;
        put(qx_wideJointArmAX, armA.x);
        put(qx_wideJointArmAY, armA.y);
        put(qx_wideJointArmBX, armB.x);
        put(qx_wideJointArmBY, armB.y);

        int32* lanes = m_batches.lanes + batch * qx_wideJointLaneFieldCount * width;
        lanes[qx_wideJointIndexA * width + lane] = j.indexA;
        lanes[qx_wideJointIndexB * width + lane] = j.indexB;
        lanes[qx_wideJointWritesA * width + lane] = bodyA[i] >= 0 ? 1 : 0;
        lanes[qx_wideJointWritesB * width + lane] = bodyB[i] >= 0 ? 1 : 0;
        lanes[qx_wideJointIndex * width + lane] = i;
        ++m_laneCount;
    }
}

qxWideJointSolver::~qxWideJointSolver()
{
    m_allocator->Free(m_batches.lanes);
    m_allocator->Free(m_batches.floats);
    m_allocator->Free(m_rest);
    m_allocator->Free(m_scratch);
}

void qxWideJointSolver::SolveVelocityConstraints(const qxSolverData& data)
{
    qxJointKernelsFor(m_lanes).velocities(m_batches, data.velocities);
    for (int32 k = 0; k < m_restCount; ++k)
    {
        m_joints[m_rest[k]]->SolveVelocityConstraints(data);
    }
}

void qxWideJointSolver::StoreImpulses()
{
    const int32 width = m_batches.width;
    for (int32 b = 0; b < m_batches.count; ++b)
    {
        const float* f = m_batches.floats + b * qx_wideJointFieldCount * width;
        const int32* lanes = m_batches.lanes + b * qx_wideJointLaneFieldCount * width;
        for (int32 l = 0; l < width; ++l)
        {
            int32 index = lanes[qx_wideJointIndex * width + l];
            if (index < 0)
            {
                continue;
            }
            qxRevoluteJoint& j = *static_cast<qxRevoluteJoint*>(m_joints[index]);
            j.m_impulse.x = f[qx_wideJointImpulseX * width + l];
            j.m_impulse.y = f[qx_wideJointImpulseY * width + l];
        }
    }
}

bool qxWideJointSolver::SolvePositionConstraints(const qxSolverData& data)
{
    bool okay = qxJointKernelsFor(m_lanes).positions(m_batches, data.positions);
    for (int32 k = 0; k < m_restCount; ++k)
    {
        bool jointOkay = m_joints[m_rest[k]]->SolvePositionConstraints(data);
        okay = okay && jointOkay;
    }
    return okay;
}
