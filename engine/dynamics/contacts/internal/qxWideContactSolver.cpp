#include "engine/dynamics/contacts/internal/qxWideContactSolver.h"

#include "engine/dynamics/contacts/internal/qxContactSolver.h"
#include "engine/dynamics/contacts/internal/qxSolverLanes.h"
#include "engine/dynamics/internal/qxConstraintColoring.h"
#include "engine/foundation/qxStackAllocator.h"

#include <atomic>
#include <cassert>

namespace qxWideScalar
{
using Lane = qxLane1;
using Mask = qxMask1;
#define QX_KERNEL
#include "engine/dynamics/contacts/internal/qxWideContactKernel.inl"
#undef QX_KERNEL
} // namespace qxWideScalar

#if defined(__SSE2__)
namespace qxWideSse2
{
using Lane = qxLane4;
using Mask = qxMask4;
#define QX_KERNEL
#include "engine/dynamics/contacts/internal/qxWideContactKernel.inl"
#undef QX_KERNEL
} // namespace qxWideSse2
#endif

#if defined(QX_HAVE_AVX2_LANES)
namespace qxWideAvx2
{
using Lane = qxLane8;
using Mask = qxMask8;
#define QX_KERNEL QX_AVX2
#include "engine/dynamics/contacts/internal/qxWideContactKernel.inl"
#undef QX_KERNEL
} // namespace qxWideAvx2
#endif

namespace
{
using qxBatchKernel = void (*)(const qxWideBatchSet&, qxSolverVelocity*, int32, int32);
using qxPositionKernel = bool (*)(const qxWideBatchSet&, qxSolverPosition*, int32, int32);

struct qxWideKernels
{
    qxBatchKernel warmStart;
    qxBatchKernel solve;
    qxPositionKernel solvePositions;
};

qxWideKernels qxKernelsFor(qxSolverLanes lanes)
{
    switch (lanes)
    {
#if defined(QX_HAVE_AVX2_LANES)
    case qxSolverLanes::avx2:
        return {qxWideAvx2::WarmStartBatches, qxWideAvx2::SolveBatches, qxWideAvx2::SolvePositionBatches};
#endif
#if defined(__SSE2__)
    case qxSolverLanes::sse2:
        return {qxWideSse2::WarmStartBatches, qxWideSse2::SolveBatches, qxWideSse2::SolvePositionBatches};
#endif
    default:
        return {qxWideScalar::WarmStartBatches, qxWideScalar::SolveBatches, qxWideScalar::SolvePositionBatches};
    }
}

qxSolverLanes qxDetectLanes()
{
#if defined(QX_HAVE_AVX2_LANES)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
    {
        return qxSolverLanes::avx2;
    }
#endif
#if defined(__SSE2__)
    return qxSolverLanes::sse2;
#else
    return qxSolverLanes::scalar;
#endif
}

std::atomic<int32>& qxChosenLanes()
{
    static std::atomic<int32> lanes{static_cast<int32>(qxGetSupportedSolverLanes())};
    return lanes;
}

// A body the constraint cannot move never conflicts with another constraint.
int32 qxSharedBody(int32 index, float invMass, float invI)
{
    return invMass == 0.0f && invI == 0.0f ? -1 : index;
}

template <typename T> T* qxAllocateArray(qxStackAllocator* allocator, int32 count)
{
    // The stack allocator refuses zero bytes no better than any other size; keep one element at least.
    int32 n = count > 0 ? count : 1;
    return static_cast<T*>(allocator->Allocate(n * static_cast<int32>(sizeof(T))));
}

void qxAllocateBatches(qxWideBatchSet& set, int32 width, int32 count, qxStackAllocator* allocator)
{
    set.width = width;
    set.count = count;
    set.floats = qxAllocateArray<float>(allocator, count * qx_wideFieldCount * width);
    set.lanes = qxAllocateArray<int32>(allocator, count * qx_wideLaneFieldCount * width);
    set.positionFloats = qxAllocateArray<float>(allocator, count * qx_widePositionFieldCount * width);
    set.pointCounts = qxAllocateArray<int32>(allocator, count);
    set.positionPointCounts = qxAllocateArray<int32>(allocator, count);
}

// An empty lane: zeros that keep its arithmetic finite, body 0 to read, nothing to write.
void qxClearLane(qxWideBatchSet& set, int32 batch, int32 lane)
{
    const int32 w = set.width;
    float* f = set.Floats(batch);
    for (int32 field = 0; field < qx_wideFieldCount; ++field)
    {
        f[field * w + lane] = 0.0f;
    }
    int32* lanes = set.Lanes(batch);
    for (int32 field = 0; field < qx_wideLaneFieldCount; ++field)
    {
        lanes[field * w + lane] = field == qx_wideConstraint ? -1 : 0;
    }
    float* p = set.PositionFloats(batch);
    for (int32 field = 0; field < qx_widePositionFieldCount; ++field)
    {
        p[field * w + lane] = 0.0f;
    }
}

void qxFreeBatches(qxWideBatchSet& set, qxStackAllocator* allocator)
{
    allocator->Free(set.positionPointCounts);
    allocator->Free(set.pointCounts);
    allocator->Free(set.positionFloats);
    allocator->Free(set.lanes);
    allocator->Free(set.floats);
}

// Copies constraint `index` into lane `lane` of batch `batch`.
void qxFillLane(qxWideBatchSet& set, int32 batch, int32 lane, const qxContactVelocityConstraint& vc,
                const qxContactPositionConstraint& pc, int32 index)
{
    const int32 w = set.width;
    float* f = set.Floats(batch);
    auto put = [&](int32 field, float value) { f[field * w + lane] = value; };

    put(qx_wideInvMassA, vc.invMassA);
    put(qx_wideInvIA, vc.invIA);
    put(qx_wideInvMassB, vc.invMassB);
    put(qx_wideInvIB, vc.invIB);
    put(qx_wideNormalX, vc.normal.x);
    put(qx_wideNormalY, vc.normal.y);
    put(qx_wideFriction, vc.friction);
    put(qx_wideTangentSpeed, vc.tangentSpeed);
    put(qx_wideKXX, vc.K.colX.x);
    put(qx_wideKXY, vc.K.colX.y);
    put(qx_wideKYX, vc.K.colY.x);
    put(qx_wideKYY, vc.K.colY.y);
    put(qx_wideMassXX, vc.normalMass.colX.x);
    put(qx_wideMassXY, vc.normalMass.colX.y);
    put(qx_wideMassYX, vc.normalMass.colY.x);
    put(qx_wideMassYY, vc.normalMass.colY.y);
    for (int32 j = vc.pointCount; j < 2; ++j)
    {
        for (int32 field = 0; field < qx_widePointFieldCount; ++field)
        {
            put(qx_widePoint0 + j * qx_widePointFieldCount + field, 0.0f);
        }
    }
    for (int32 j = 0; j < vc.pointCount; ++j)
    {
        const qxContactVelocityPoint& p = vc.points[j];
        int32 base = qx_widePoint0 + j * qx_widePointFieldCount;
        put(base + qx_wideRAX, p.rA.x);
        put(base + qx_wideRAY, p.rA.y);
        put(base + qx_wideRBX, p.rB.x);
        put(base + qx_wideRBY, p.rB.y);
        put(base + qx_wideNormalImpulse, p.normalImpulse);
        put(base + qx_wideTangentImpulse, p.tangentImpulse);
        put(base + qx_wideNormalMass, p.normalMass);
        put(base + qx_wideTangentMass, p.tangentMass);
        put(base + qx_wideVelocityBias, p.velocityBias);
    }

    int32* lanes = set.Lanes(batch);
    lanes[qx_wideIndexA * w + lane] = vc.indexA;
    lanes[qx_wideIndexB * w + lane] = vc.indexB;
    lanes[qx_wideWritesA * w + lane] = qxSharedBody(vc.indexA, vc.invMassA, vc.invIA) >= 0 ? 1 : 0;
    lanes[qx_wideWritesB * w + lane] = qxSharedBody(vc.indexB, vc.invMassB, vc.invIB) >= 0 ? 1 : 0;
    lanes[qx_wideConstraint * w + lane] = index;
    set.pointCounts[batch] = vc.pointCount;

    float* p = set.PositionFloats(batch);
    auto putPosition = [&](int32 field, float value) { p[field * w + lane] = value; };
    putPosition(qx_widePosLocalCenterAX, pc.localCenterA.x);
    putPosition(qx_widePosLocalCenterAY, pc.localCenterA.y);
    putPosition(qx_widePosLocalCenterBX, pc.localCenterB.x);
    putPosition(qx_widePosLocalCenterBY, pc.localCenterB.y);
    putPosition(qx_widePosLocalNormalX, pc.localNormal.x);
    putPosition(qx_widePosLocalNormalY, pc.localNormal.y);
    putPosition(qx_widePosLocalPointX, pc.localPoint.x);
    putPosition(qx_widePosLocalPointY, pc.localPoint.y);
    for (int32 j = 0; j < 2; ++j)
    {
        qxVec2 point = j < pc.pointCount ? pc.localPoints[j] : qxVec2(0.0f, 0.0f);
        putPosition(qx_widePosLocalPoint0X + 2 * j, point.x);
        putPosition(qx_widePosLocalPoint0Y + 2 * j, point.y);
    }
    putPosition(qx_widePosRadiusA, pc.radiusA);
    putPosition(qx_widePosRadiusB, pc.radiusB);
    putPosition(qx_widePosType, pc.type == qxManifold::circles ? 0.0f : pc.type == qxManifold::faceB ? 2.0f : 1.0f);
    putPosition(qx_widePosPointCount, static_cast<float>(pc.pointCount));
    // Lanes are filled from the first.
    if (lane == 0 || pc.pointCount > set.positionPointCounts[batch])
    {
        set.positionPointCounts[batch] = pc.pointCount;
    }
}

void qxStoreImpulses(const qxWideBatchSet& set, qxContactVelocityConstraint* constraints)
{
    const int32 w = set.width;
    for (int32 b = 0; b < set.count; ++b)
    {
        const float* f = set.Floats(b);
        const int32* lanes = set.Lanes(b);
        for (int32 l = 0; l < w; ++l)
        {
            int32 index = lanes[qx_wideConstraint * w + l];
            if (index < 0)
            {
                continue;
            }
            qxContactVelocityConstraint& vc = constraints[index];
            for (int32 j = 0; j < vc.pointCount; ++j)
            {
                int32 base = qx_widePoint0 + j * qx_widePointFieldCount;
                vc.points[j].normalImpulse = f[(base + qx_wideNormalImpulse) * w + l];
                vc.points[j].tangentImpulse = f[(base + qx_wideTangentImpulse) * w + l];
            }
        }
    }
}
} // namespace

qxSolverLanes qxGetSupportedSolverLanes()
{
    static const qxSolverLanes supported = qxDetectLanes();
    return supported;
}

qxSolverLanes qxGetSolverLanes()
{
    return static_cast<qxSolverLanes>(qxChosenLanes().load(std::memory_order_relaxed));
}

qxSolverLanes qxSetSolverLanes(qxSolverLanes lanes)
{
    int32 chosen = static_cast<int32>(lanes);
    int32 supported = static_cast<int32>(qxGetSupportedSolverLanes());
    if (chosen != 1 && chosen != 4 && chosen != 8)
    {
        chosen = supported;
    }
    chosen = chosen < supported ? chosen : supported;
    qxChosenLanes().store(chosen, std::memory_order_relaxed);
    return static_cast<qxSolverLanes>(chosen);
}

qxWideContactSolver::qxWideContactSolver(qxContactSolver* solver)
{
    m_solver = solver;
    m_lanes = qxGetSolverLanes();
    Build();
}

qxWideContactSolver::~qxWideContactSolver()
{
    qxStackAllocator* allocator = m_solver->m_allocator;
    qxFreeBatches(m_overflow, allocator);
    qxFreeBatches(m_batches, allocator);
    allocator->Free(m_colors);
    allocator->Free(m_bodyMasks);
    allocator->Free(m_sharedBodies);
}

void qxWideContactSolver::Build()
{
    const int32 count = m_solver->m_count;
    const qxContactVelocityConstraint* constraints = m_solver->m_velocityConstraints;
    const qxContactPositionConstraint* positionConstraints = m_solver->m_positionConstraints;
    qxStackAllocator* allocator = m_solver->m_allocator;
    const int32 width = static_cast<int32>(m_lanes);

    int32 bodyCount = 0;
    for (int32 i = 0; i < count; ++i)
    {
        bodyCount = qxMax(bodyCount, qxMax(constraints[i].indexA, constraints[i].indexB) + 1);
    }

    m_sharedBodies = qxAllocateArray<int32>(allocator, 2 * count);
    m_bodyMasks = qxAllocateArray<uint32>(allocator, bodyCount);
    m_colors = qxAllocateArray<int32>(allocator, count);

    int32* bodyA = m_sharedBodies;
    int32* bodyB = m_sharedBodies + count;
    for (int32 i = 0; i < count; ++i)
    {
        const qxContactVelocityConstraint& vc = constraints[i];
        bodyA[i] = qxSharedBody(vc.indexA, vc.invMassA, vc.invIA);
        bodyB[i] = qxSharedBody(vc.indexB, vc.invMassB, vc.invIB);
    }
    const int32* colors = m_colors;
    m_colorCount = qxColorConstraints(bodyA, bodyB, count, bodyCount, qx_wideColorLimit, m_bodyMasks, m_colors);

    // One bucket per colour and point count: two-point constraints first, so batches never mix the kinds.
    int32 bucketSize[2 * qx_wideColorLimit] = {};
    int32 overflowCount = 0;
    for (int32 i = 0; i < count; ++i)
    {
        if (colors[i] == qx_overflowColor)
        {
            ++overflowCount;
            continue;
        }
        ++bucketSize[2 * colors[i] + (constraints[i].pointCount == 2 ? 0 : 1)];
    }

    int32 bucketBatch[2 * qx_wideColorLimit];
    int32 batchCount = 0;
    for (int32 k = 0; k < 2 * m_colorCount; ++k)
    {
        bucketBatch[k] = batchCount;
        batchCount += (bucketSize[k] + width - 1) / width;
    }

    qxAllocateBatches(m_batches, width, batchCount, allocator);
    qxAllocateBatches(m_overflow, 1, overflowCount, allocator);

    int32 bucketFill[2 * qx_wideColorLimit] = {};
    int32 overflowFill = 0;
    for (int32 i = 0; i < count; ++i)
    {
        const qxContactVelocityConstraint& vc = constraints[i];
        if (colors[i] == qx_overflowColor)
        {
            qxFillLane(m_overflow, overflowFill++, 0, vc, positionConstraints[i], i);
            continue;
        }
        int32 k = 2 * colors[i] + (vc.pointCount == 2 ? 0 : 1);
        int32 slot = bucketFill[k]++;
        qxFillLane(m_batches, bucketBatch[k] + slot / width, slot % width, vc, positionConstraints[i], i);
    }

    // The lanes left over in each bucket's last batch.
    for (int32 k = 0; k < 2 * m_colorCount; ++k)
    {
        for (int32 slot = bucketSize[k]; slot % width != 0; ++slot)
        {
            qxClearLane(m_batches, bucketBatch[k] + slot / width, slot % width);
        }
    }
}

void qxWideContactSolver::WarmStart()
{
    qxSolverVelocity* velocities = m_solver->m_velocities;
    qxKernelsFor(m_lanes).warmStart(m_batches, velocities, 0, m_batches.count);
    qxKernelsFor(qxSolverLanes::scalar).warmStart(m_overflow, velocities, 0, m_overflow.count);
}

void qxWideContactSolver::SolveVelocityConstraints()
{
    qxSolverVelocity* velocities = m_solver->m_velocities;
    qxKernelsFor(m_lanes).solve(m_batches, velocities, 0, m_batches.count);
    qxKernelsFor(qxSolverLanes::scalar).solve(m_overflow, velocities, 0, m_overflow.count);
}

void qxWideContactSolver::StoreImpulses()
{
    qxStoreImpulses(m_batches, m_solver->m_velocityConstraints);
    qxStoreImpulses(m_overflow, m_solver->m_velocityConstraints);
}

bool qxWideContactSolver::SolvePositionConstraints()
{
    qxSolverPosition* positions = m_solver->m_positions;
    bool colorsOkay = qxKernelsFor(m_lanes).solvePositions(m_batches, positions, 0, m_batches.count);
    bool overflowOkay = qxKernelsFor(qxSolverLanes::scalar).solvePositions(m_overflow, positions, 0, m_overflow.count);
    return colorsOkay && overflowOkay;
}
