#include "engine/dynamics/contacts/internal/qxContactSolver.h"
#include "engine/dynamics/internal/qxSolverImpulse.h"

#include "engine/collision/shapes/qxShape.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/foundation/qxStackAllocator.h"

#include <cassert>
#include <cstring>
#include <limits>

namespace
{
uint32 qxAngleBits(float angle)
{
    uint32 bits;
    std::memcpy(&bits, &angle, sizeof bits);
    return bits;
}

// The rotation of the angle, from the cache when the angle is the one it was computed for.
const qxRot& qxRotationOf(qxCachedRotation* cache, int32 index, float angle)
{
    qxCachedRotation& entry = cache[index];
    const uint32 bits = qxAngleBits(angle);
    if (entry.angleBits != bits)
    {
        entry.angleBits = bits;
        entry.rotation.SetAngle(angle);
    }
    return entry.rotation;
}
} // namespace

// Largest condition number accepted for the two-point block.
static const float qx_maxConditionNumber = 1000.0f;

qxContactSolver::qxContactSolver(qxContactSolverDef* def)
{
    m_step = def->step;
    m_allocator = def->allocator;
    m_count = def->count;
    m_positionConstraints = static_cast<qxContactPositionConstraint*>(
        m_allocator->Allocate(m_count * static_cast<int32>(sizeof(qxContactPositionConstraint))));
    m_velocityConstraints = static_cast<qxContactVelocityConstraint*>(
        m_allocator->Allocate(m_count * static_cast<int32>(sizeof(qxContactVelocityConstraint))));
    m_positions = def->positions;
    m_velocities = def->velocities;
    m_contacts = def->contacts;

    m_rotationCount = 0;
    for (int32 i = 0; i < m_count; ++i)
    {
        m_rotationCount =
            qxMax(m_rotationCount, qxMax(m_contacts[i]->m_islandIndexA, m_contacts[i]->m_islandIndexB) + 1);
    }
    m_rotations = static_cast<qxCachedRotation*>(
        m_allocator->Allocate(m_rotationCount * static_cast<int32>(sizeof(qxCachedRotation))));
    // The rotation of a quiet NaN is quiet NaNs, so the entries start out true.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int32 i = 0; i < m_rotationCount; ++i)
    {
        m_rotations[i].angleBits = qxAngleBits(nan);
        m_rotations[i].rotation.sine = nan;
        m_rotations[i].rotation.cosine = nan;
    }

    for (int32 i = 0; i < m_count; ++i)
    {
        qxContact* contact = m_contacts[i];

        qxFixture* fixtureA = contact->m_fixtureA;
        qxFixture* fixtureB = contact->m_fixtureB;
        qxShape* shapeA = fixtureA->GetShape();
        qxShape* shapeB = fixtureB->GetShape();
        float radiusA = shapeA->m_radius;
        float radiusB = shapeB->m_radius;
        qxBody* bodyA = fixtureA->GetBody();
        qxBody* bodyB = fixtureB->GetBody();
        qxManifold* manifold = contact->GetManifold();

        int32 pointCount = manifold->pointCount;
        assert(pointCount > 0);

        qxContactVelocityConstraint* vc = m_velocityConstraints + i;
        vc->friction = contact->m_friction;
        vc->restitution = contact->m_restitution;
        vc->tangentSpeed = contact->m_tangentSpeed;
        vc->indexA = contact->m_islandIndexA;
        vc->indexB = contact->m_islandIndexB;
        vc->invMassA = bodyA->m_invMass;
        vc->invMassB = bodyB->m_invMass;
        vc->invIA = bodyA->m_invInertia;
        vc->invIB = bodyB->m_invInertia;
        vc->contactIndex = i;
        vc->pointCount = pointCount;
        vc->K.SetZero();
        vc->normalMass.SetZero();

        qxContactPositionConstraint* pc = m_positionConstraints + i;
        pc->indexA = contact->m_islandIndexA;
        pc->indexB = contact->m_islandIndexB;
        pc->invMassA = bodyA->m_invMass;
        pc->invMassB = bodyB->m_invMass;
        pc->localCenterA = bodyA->m_sweep.localCenter;
        pc->localCenterB = bodyB->m_sweep.localCenter;
        pc->invIA = bodyA->m_invInertia;
        pc->invIB = bodyB->m_invInertia;
        pc->localNormal = manifold->localNormal;
        pc->localPoint = manifold->localPoint;
        pc->pointCount = pointCount;
        pc->radiusA = radiusA;
        pc->radiusB = radiusB;
        pc->type = manifold->type;

        for (int32 j = 0; j < pointCount; ++j)
        {
            qxManifoldPoint* cp = manifold->points + j;
            qxContactVelocityPoint* vcp = vc->points + j;

            if (m_step.warmStarting)
            {
                vcp->normalImpulse = m_step.dtRatio * cp->normalImpulse;
                vcp->tangentImpulse = m_step.dtRatio * cp->tangentImpulse;
            }
            else
            {
                vcp->normalImpulse = 0.0f;
                vcp->tangentImpulse = 0.0f;
            }

            vcp->rA.SetZero();
            vcp->rB.SetZero();
            vcp->normalMass = 0.0f;
            vcp->tangentMass = 0.0f;
            vcp->velocityBias = 0.0f;

            pc->localPoints[j] = cp->localPoint;
        }
    }
}

qxContactSolver::~qxContactSolver()
{
    m_allocator->Free(m_rotations);
    m_allocator->Free(m_velocityConstraints);
    m_allocator->Free(m_positionConstraints);
}

void qxContactSolver::InitializeVelocityConstraints()
{
    for (int32 i = 0; i < m_count; ++i)
    {
        qxContactVelocityConstraint* vc = m_velocityConstraints + i;
        qxContactPositionConstraint* pc = m_positionConstraints + i;

        float radiusA = pc->radiusA;
        float radiusB = pc->radiusB;
        qxManifold* manifold = m_contacts[vc->contactIndex]->GetManifold();

        int32 indexA = vc->indexA;
        int32 indexB = vc->indexB;

        float mA = vc->invMassA;
        float mB = vc->invMassB;
        float iA = vc->invIA;
        float iB = vc->invIB;
        qxVec2 localCenterA = pc->localCenterA;
        qxVec2 localCenterB = pc->localCenterB;

        qxVec2 cA = m_positions[indexA].center;
        float aA = m_positions[indexA].angle;
        qxVec2 vA = m_velocities[indexA].linear;
        float wA = m_velocities[indexA].angular;

        qxVec2 cB = m_positions[indexB].center;
        float aB = m_positions[indexB].angle;
        qxVec2 vB = m_velocities[indexB].linear;
        float wB = m_velocities[indexB].angular;

        assert(manifold->pointCount > 0);

        qxTransform xfA, xfB;
        xfA.rotation = qxRotationOf(m_rotations, indexA, aA);
        xfB.rotation = qxRotationOf(m_rotations, indexB, aB);
        xfA.position = cA - qxMul(xfA.rotation, localCenterA);
        xfB.position = cB - qxMul(xfB.rotation, localCenterB);

        qxWorldManifold worldManifold;
        worldManifold.Initialize(manifold, xfA, radiusA, xfB, radiusB);

        vc->normal = worldManifold.normal;

        int32 pointCount = vc->pointCount;
        for (int32 j = 0; j < pointCount; ++j)
        {
            qxContactVelocityPoint* vcp = vc->points + j;

            vcp->rA = worldManifold.points[j] - cA;
            vcp->rB = worldManifold.points[j] - cB;

            float rnA = qxCross(vcp->rA, vc->normal);
            float rnB = qxCross(vcp->rB, vc->normal);

            float kNormal = mA + mB + iA * rnA * rnA + iB * rnB * rnB;

            vcp->normalMass = kNormal > 0.0f ? 1.0f / kNormal : 0.0f;

            qxVec2 tangent = qxCross(vc->normal, 1.0f);

            float rtA = qxCross(vcp->rA, tangent);
            float rtB = qxCross(vcp->rB, tangent);

            float kTangent = mA + mB + iA * rtA * rtA + iB * rtB * rtB;

            vcp->tangentMass = kTangent > 0.0f ? 1.0f / kTangent : 0.0f;

            // Bounce only above the threshold speed, so resting contacts do not jitter.
            vcp->velocityBias = 0.0f;
            float vRel = qxDot(vc->normal, vB + qxCross(wB, vcp->rB) - vA - qxCross(wA, vcp->rA));
            if (vRel < -qx_restitutionVelocityThreshold)
            {
                vcp->velocityBias = -vc->restitution * vRel;
            }
        }

        if (vc->pointCount == 2)
        {
            qxContactVelocityPoint* vcp1 = vc->points + 0;
            qxContactVelocityPoint* vcp2 = vc->points + 1;

            float rn1A = qxCross(vcp1->rA, vc->normal);
            float rn1B = qxCross(vcp1->rB, vc->normal);
            float rn2A = qxCross(vcp2->rA, vc->normal);
            float rn2B = qxCross(vcp2->rB, vc->normal);

            float k11 = mA + mB + iA * rn1A * rn1A + iB * rn1B * rn1B;
            float k22 = mA + mB + iA * rn2A * rn2A + iB * rn2B * rn2B;
            float k12 = mA + mB + iA * rn1A * rn2A + iB * rn1B * rn2B;

            if (k11 * k11 < qx_maxConditionNumber * (k11 * k22 - k12 * k12))
            {
                vc->K.colX.Set(k11, k12);
                vc->K.colY.Set(k12, k22);
                vc->normalMass = vc->K.GetInverse();
            }
            else
            {
                // The points are redundant: solve the first one only.
                vc->pointCount = 1;
            }
        }
    }
}

void qxContactSolver::WarmStart()
{
    for (int32 i = 0; i < m_count; ++i)
    {
        qxContactVelocityConstraint* vc = m_velocityConstraints + i;

        float mA = vc->invMassA, iA = vc->invIA;
        float mB = vc->invMassB, iB = vc->invIB;
        int32 pointCount = vc->pointCount;

        qxVec2 vA = m_velocities[vc->indexA].linear;
        float wA = m_velocities[vc->indexA].angular;
        qxVec2 vB = m_velocities[vc->indexB].linear;
        float wB = m_velocities[vc->indexB].angular;

        qxVec2 normal = vc->normal;
        qxVec2 tangent = qxCross(normal, 1.0f);

        for (int32 j = 0; j < pointCount; ++j)
        {
            qxContactVelocityPoint* vcp = vc->points + j;
            qxVec2 P = vcp->normalImpulse * normal + vcp->tangentImpulse * tangent;
            qxApplyImpulseA(vA, wA, mA, iA, P, qxCross(vcp->rA, P));
            qxApplyImpulseB(vB, wB, mB, iB, P, qxCross(vcp->rB, P));
        }

        m_velocities[vc->indexA] = {vA, wA};
        m_velocities[vc->indexB] = {vB, wB};
    }
}

void qxContactSolver::SolveVelocityConstraints()
{
    for (int32 i = 0; i < m_count; ++i)
    {
        qxContactVelocityConstraint* vc = m_velocityConstraints + i;

        float mA = vc->invMassA, iA = vc->invIA;
        float mB = vc->invMassB, iB = vc->invIB;
        int32 pointCount = vc->pointCount;

        qxVec2 vA = m_velocities[vc->indexA].linear;
        float wA = m_velocities[vc->indexA].angular;
        qxVec2 vB = m_velocities[vc->indexB].linear;
        float wB = m_velocities[vc->indexB].angular;

        qxVec2 normal = vc->normal;
        qxVec2 tangent = qxCross(normal, 1.0f);
        float friction = vc->friction;

        assert(pointCount == 1 || pointCount == 2);

        // Friction first: non-penetration matters more, so it gets the last word.
        for (int32 j = 0; j < pointCount; ++j)
        {
            qxContactVelocityPoint* vcp = vc->points + j;

            qxVec2 dv = vB + qxCross(wB, vcp->rB) - vA - qxCross(wA, vcp->rA);

            float vt = qxDot(dv, tangent) - vc->tangentSpeed;
            float lambda = vcp->tangentMass * (-vt);

            float maxFriction = friction * vcp->normalImpulse;
            float newImpulse = qxClamp(vcp->tangentImpulse + lambda, -maxFriction, maxFriction);
            lambda = newImpulse - vcp->tangentImpulse;
            vcp->tangentImpulse = newImpulse;

            qxVec2 P = lambda * tangent;

            qxApplyImpulseA(vA, wA, mA, iA, P, qxCross(vcp->rA, P));
            qxApplyImpulseB(vB, wB, mB, iB, P, qxCross(vcp->rB, P));
        }

        if (pointCount == 1)
        {
            qxContactVelocityPoint* vcp = vc->points + 0;

            qxVec2 dv = vB + qxCross(wB, vcp->rB) - vA - qxCross(wA, vcp->rA);

            float vn = qxDot(dv, normal);
            float lambda = -vcp->normalMass * (vn - vcp->velocityBias);

            float newImpulse = qxMax(vcp->normalImpulse + lambda, 0.0f);
            lambda = newImpulse - vcp->normalImpulse;
            vcp->normalImpulse = newImpulse;

            qxVec2 P = lambda * normal;
            qxApplyImpulseA(vA, wA, mA, iA, P, qxCross(vcp->rA, P));
            qxApplyImpulseB(vB, wB, mB, iB, P, qxCross(vcp->rB, P));
        }
        else
        {
            // Two points as one small complementarity problem, solved by trying each active set in turn.
            qxContactVelocityPoint* cp1 = vc->points + 0;
            qxContactVelocityPoint* cp2 = vc->points + 1;

            qxVec2 a(cp1->normalImpulse, cp2->normalImpulse);
            assert(a.x >= 0.0f && a.y >= 0.0f);

            qxVec2 dv1 = vB + qxCross(wB, cp1->rB) - vA - qxCross(wA, cp1->rA);
            qxVec2 dv2 = vB + qxCross(wB, cp2->rB) - vA - qxCross(wA, cp2->rA);

            float vn1 = qxDot(dv1, normal);
            float vn2 = qxDot(dv2, normal);

            qxVec2 b;
            b.x = vn1 - cp1->velocityBias;
            b.y = vn2 - cp2->velocityBias;

            b -= qxMul(vc->K, a);

            // Moves the bodies by the step from the old impulses a to the new impulses x, and keeps x.
            auto apply = [&](const qxVec2& x)
            {
                qxVec2 d = x - a;

                qxVec2 P1 = d.x * normal;
                qxVec2 P2 = d.y * normal;
                qxApplyImpulseA(vA, wA, mA, iA, P1 + P2, qxCross(cp1->rA, P1) + qxCross(cp2->rA, P2));
                qxApplyImpulseB(vB, wB, mB, iB, P1 + P2, qxCross(cp1->rB, P1) + qxCross(cp2->rB, P2));

                cp1->normalImpulse = x.x;
                cp2->normalImpulse = x.y;
            };

            for (;;)
            {
                // Both points active.
                qxVec2 x = -qxMul(vc->normalMass, b);

                if (x.x >= 0.0f && x.y >= 0.0f)
                {
                    apply(x);
                    break;
                }

                // Only the first point active.
                x.x = -cp1->normalMass * b.x;
                x.y = 0.0f;
                vn1 = 0.0f;
                vn2 = vc->K.colX.y * x.x + b.y;

                if (x.x >= 0.0f && vn2 >= 0.0f)
                {
                    apply(x);
                    break;
                }

                // Only the second point active.
                x.x = 0.0f;
                x.y = -cp2->normalMass * b.y;
                vn1 = vc->K.colY.x * x.y + b.x;
                vn2 = 0.0f;

                if (x.y >= 0.0f && vn1 >= 0.0f)
                {
                    apply(x);
                    break;
                }

                // Neither point active.
                x.x = 0.0f;
                x.y = 0.0f;
                vn1 = b.x;
                vn2 = b.y;

                if (vn1 >= 0.0f && vn2 >= 0.0f)
                {
                    apply(x);
                    break;
                }

                // No case holds: leave the impulses as they are.
                break;
            }
        }

        m_velocities[vc->indexA] = {vA, wA};
        m_velocities[vc->indexB] = {vB, wB};
    }
}

void qxContactSolver::StoreImpulses()
{
    for (int32 i = 0; i < m_count; ++i)
    {
        qxContactVelocityConstraint* vc = m_velocityConstraints + i;
        qxManifold* manifold = m_contacts[vc->contactIndex]->GetManifold();

        for (int32 j = 0; j < vc->pointCount; ++j)
        {
            manifold->points[j].normalImpulse = vc->points[j].normalImpulse;
            manifold->points[j].tangentImpulse = vc->points[j].tangentImpulse;
        }
    }
}

namespace
{
// Normal, point and separation of one manifold point at the current positions.
struct qxPositionSolverManifold
{
    void Initialize(const qxContactPositionConstraint* pc, const qxTransform& xfA, const qxTransform& xfB, int32 index)
    {
        assert(pc->pointCount > 0);

        switch (pc->type)
        {
        case qxManifold::circles:
        {
            qxVec2 pointA = qxMul(xfA, pc->localPoint);
            qxVec2 pointB = qxMul(xfB, pc->localPoints[0]);
            normal = pointB - pointA;
            normal.Normalize();
            point = 0.5f * (pointA + pointB);
            separation = qxDot(pointB - pointA, normal) - pc->radiusA - pc->radiusB;
        }
        break;

        case qxManifold::faceA:
        {
            normal = qxMul(xfA.rotation, pc->localNormal);
            qxVec2 planePoint = qxMul(xfA, pc->localPoint);

            qxVec2 clipPoint = qxMul(xfB, pc->localPoints[index]);
            separation = qxDot(clipPoint - planePoint, normal) - pc->radiusA - pc->radiusB;
            point = clipPoint;
        }
        break;

        case qxManifold::faceB:
        {
            normal = qxMul(xfB.rotation, pc->localNormal);
            qxVec2 planePoint = qxMul(xfB, pc->localPoint);

            qxVec2 clipPoint = qxMul(xfA, pc->localPoints[index]);
            separation = qxDot(clipPoint - planePoint, normal) - pc->radiusA - pc->radiusB;
            point = clipPoint;

            // Point the normal from A to B.
            normal = -normal;
        }
        break;

        default:
            // Not a manifold type: no correction.
            normal.SetZero();
            point.SetZero();
            separation = 0.0f;
            break;
        }
    }

    qxVec2 normal;
    qxVec2 point;
    float separation;
};
} // namespace

namespace
{
// Pushes one constraint's two bodies apart, point by point, with the given masses (zero for a body that must
// stay put) and correction rate; returns the smallest separation seen, starting from minSeparation.
float qxSolvePositionConstraint(const qxContactPositionConstraint* pc, qxSolverPosition* positions,
                                qxCachedRotation* rotations, float mA, float iA, float mB, float iB,
                                float correctionRate, float minSeparation)
{
    int32 indexA = pc->indexA;
    int32 indexB = pc->indexB;
    qxVec2 localCenterA = pc->localCenterA;
    qxVec2 localCenterB = pc->localCenterB;
    int32 pointCount = pc->pointCount;

    qxVec2 cA = positions[indexA].center;
    float aA = positions[indexA].angle;

    qxVec2 cB = positions[indexB].center;
    float aB = positions[indexB].angle;

    // Each point sees the bodies as moved by the previous one.
    for (int32 j = 0; j < pointCount; ++j)
    {
        qxTransform xfA, xfB;
        xfA.rotation = qxRotationOf(rotations, indexA, aA);
        xfB.rotation = qxRotationOf(rotations, indexB, aB);
        xfA.position = cA - qxMul(xfA.rotation, localCenterA);
        xfB.position = cB - qxMul(xfB.rotation, localCenterB);

        qxPositionSolverManifold psm;
        psm.Initialize(pc, xfA, xfB, j);
        qxVec2 normal = psm.normal;

        qxVec2 point = psm.point;
        float separation = psm.separation;

        qxVec2 rA = point - cA;
        qxVec2 rB = point - cB;

        minSeparation = qxMin(minSeparation, separation);

        // Allow a little overlap (the slop) and correct at most a bounded amount at a time.
        float C = qxClamp(correctionRate * (separation + qx_linearTolerance), -qx_linearCorrectionLimit, 0.0f);

        float rnA = qxCross(rA, normal);
        float rnB = qxCross(rB, normal);
        float K = mA + mB + iA * rnA * rnA + iB * rnB * rnB;

        float impulse = K > 0.0f ? -C / K : 0.0f;

        qxVec2 P = impulse * normal;

        qxApplyImpulseA(cA, aA, mA, iA, P, qxCross(rA, P));
        qxApplyImpulseB(cB, aB, mB, iB, P, qxCross(rB, P));
    }

    positions[indexA].center = cA;
    positions[indexA].angle = aA;

    positions[indexB].center = cB;
    positions[indexB].angle = aB;

    return minSeparation;
}
} // namespace

bool qxContactSolver::SolvePositionConstraints()
{
    float minSeparation = 0.0f;

    for (int32 i = 0; i < m_count; ++i)
    {
        const qxContactPositionConstraint* pc = m_positionConstraints + i;
        minSeparation = qxSolvePositionConstraint(pc, m_positions, m_rotations, pc->invMassA, pc->invIA, pc->invMassB,
                                                  pc->invIB, qx_positionCorrectionRate, minSeparation);
    }

    return minSeparation >= -3.0f * qx_linearTolerance;
}

bool qxContactSolver::SolveTOIPositionConstraints(int32 toiIndexA, int32 toiIndexB)
{
    float minSeparation = 0.0f;

    for (int32 i = 0; i < m_count; ++i)
    {
        const qxContactPositionConstraint* pc = m_positionConstraints + i;

        // Only the two bodies of the impact move.
        float mA = 0.0f;
        float iA = 0.0f;
        if (pc->indexA == toiIndexA || pc->indexA == toiIndexB)
        {
            mA = pc->invMassA;
            iA = pc->invIA;
        }

        float mB = 0.0f;
        float iB = 0.0f;
        if (pc->indexB == toiIndexA || pc->indexB == toiIndexB)
        {
            mB = pc->invMassB;
            iB = pc->invIB;
        }

        minSeparation = qxSolvePositionConstraint(pc, m_positions, m_rotations, mA, iA, mB, iB,
                                                  qx_toiPositionCorrectionRate, minSeparation);
    }

    return minSeparation >= -1.5f * qx_linearTolerance;
}
