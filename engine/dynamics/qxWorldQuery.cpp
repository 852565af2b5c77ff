// Box queries, ray casts and the broad-phase figures, with destruction from a query's callback deferred to its end.
#include "engine/dynamics/qxWorld.h"

#include "engine/collision/qxCollision.h"
#include "engine/collision/qxTimeOfImpact.h"
#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/contacts/internal/qxContactSolver.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxDraw.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/internal/qxIsland.h"
#include "engine/foundation/qxParallelThresholds.h"
#include "engine/foundation/qxTaskSystem.h"
#include "engine/foundation/qxTimer.h"
#include "engine/foundation/qxInputCheck.h"
#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxJoint.h"
#include "engine/joints/qxPulleyJoint.h"

#include <atomic>
#include <new>
namespace
{
struct qxWorldQueryWrapper
{
    bool QueryCallback(int32 proxyId)
    {
        qxFixtureProxy* proxy = static_cast<qxFixtureProxy*>(broadPhase->GetUserData(proxyId));
        return callback->ReportFixture(proxy->fixture);
    }

    const qxBroadPhase* broadPhase;
    qxQueryCallback* callback;
};

struct qxWorldRayCastWrapper
{
    float RayCastCallback(const qxRayCastInput& input, int32 proxyId)
    {
        void* userData = broadPhase->GetUserData(proxyId);
        qxFixtureProxy* proxy = static_cast<qxFixtureProxy*>(userData);
        qxFixture* fixture = proxy->fixture;
        int32 index = proxy->childIndex;
        qxRayCastOutput output;
        bool hit = fixture->RayCast(&output, input, index);

        if (hit)
        {
            float fraction = output.fraction;
            qxVec2 point = (1.0f - fraction) * input.p1 + fraction * input.p2;
            return callback->ReportFixture(fixture, point, output.normal, fraction);
        }

        return input.maxFraction;
    }

    const qxBroadPhase* broadPhase;
    qxRayCastCallback* callback;
};
} // namespace

void qxWorld::QueryAABB(qxQueryCallback* callback, const qxAABB& aabb) const
{
    qxWorldQueryWrapper wrapper;
    wrapper.broadPhase = &m_contactManager.m_broadPhase;
    wrapper.callback = callback;
    ++m_queryDepth;
    m_contactManager.m_broadPhase.Query(&wrapper, aabb);
    EndQuery();
}

void qxWorld::RayCast(qxRayCastCallback* callback, const qxVec2& point1, const qxVec2& point2) const
{
    qxWorldRayCastWrapper wrapper;
    wrapper.broadPhase = &m_contactManager.m_broadPhase;
    wrapper.callback = callback;
    qxRayCastInput input;
    input.maxFraction = 1.0f;
    input.p1 = point1;
    input.p2 = point2;
    ++m_queryDepth;
    m_contactManager.m_broadPhase.RayCast(&wrapper, input);
    EndQuery();
}

void qxWorld::DeferDestruction(qxBody* body) const
{
    // Asked twice (a body reported through several fixtures), it is still destroyed once.
    if (body->m_flags & qxBody::destroyPendingFlag)
    {
        return;
    }
    body->m_flags |= qxBody::destroyPendingFlag;

    if (m_deferredCount == m_deferredCapacity)
    {
        int32 capacity = m_deferredCapacity > 0 ? 2 * m_deferredCapacity : 16;
        qxBody** bodies = static_cast<qxBody**>(qxAlloc(capacity * static_cast<int32>(sizeof(qxBody*))));
        for (int32 i = 0; i < m_deferredCount; ++i)
        {
            bodies[i] = m_deferredBodies[i];
        }
        qxFree(m_deferredBodies);
        m_deferredBodies = bodies;
        m_deferredCapacity = capacity;
    }
    m_deferredBodies[m_deferredCount++] = body;
}

void qxWorld::EndQuery() const
{
    --m_queryDepth;
    if (m_queryDepth > 0 || m_deferredCount == 0)
    {
        return;
    }

    // The bodies go in the order they were asked for. The query that asked is over, so the world itself may change.
    // The list is taken first: a listener told of these destructions may run a query of its own, whose end must
    // not destroy them again.
    qxBody** bodies = m_deferredBodies;
    int32 count = m_deferredCount;
    m_deferredBodies = nullptr;
    m_deferredCount = 0;
    m_deferredCapacity = 0;

    qxWorld* world = const_cast<qxWorld*>(this);
    for (int32 i = 0; i < count; ++i)
    {
        bodies[i]->m_flags &= ~qxBody::destroyPendingFlag;
        world->DestroyBody(bodies[i]);
    }
    qxFree(bodies);
}

int32 qxWorld::GetProxyCount() const
{
    return m_contactManager.m_broadPhase.GetProxyCount();
}

int32 qxWorld::GetTreeHeight() const
{
    return m_contactManager.m_broadPhase.GetTreeHeight();
}

int32 qxWorld::GetTreeBalance() const
{
    return m_contactManager.m_broadPhase.GetTreeBalance();
}

float qxWorld::GetTreeQuality() const
{
    return m_contactManager.m_broadPhase.GetTreeQuality();
}
