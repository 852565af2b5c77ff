// Debug drawing of shapes, joints, boxes, pairs and centres of mass through the user's draw sink.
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
void qxWorld::DrawShape(qxFixture* fixture, const qxTransform& xf, const qxColor& color)
{
    switch (fixture->GetType())
    {
    case qxShape::circle:
    {
        qxCircleShape* circle = static_cast<qxCircleShape*>(fixture->GetShape());

        qxVec2 center = qxMul(xf, circle->m_p);
        float radius = circle->m_radius;
        qxVec2 axis = qxMul(xf.rotation, qxVec2(1.0f, 0.0f));

        m_debugDraw->DrawSolidCircle(center, radius, axis, color);
    }
    break;

    case qxShape::edge:
    {
        qxEdgeShape* edge = static_cast<qxEdgeShape*>(fixture->GetShape());
        qxVec2 v1 = qxMul(xf, edge->m_vertex1);
        qxVec2 v2 = qxMul(xf, edge->m_vertex2);
        m_debugDraw->DrawSegment(v1, v2, color);
    }
    break;

    case qxShape::chain:
    {
        qxChainShape* chain = static_cast<qxChainShape*>(fixture->GetShape());
        int32 count = chain->m_count;
        const qxVec2* vertices = chain->m_vertices;

        // A small circle marks each vertex but the last.
        qxVec2 v1 = qxMul(xf, vertices[0]);
        for (int32 i = 1; i < count; ++i)
        {
            qxVec2 v2 = qxMul(xf, vertices[i]);
            m_debugDraw->DrawSegment(v1, v2, color);
            m_debugDraw->DrawCircle(v1, 0.05f, color);
            v1 = v2;
        }
    }
    break;

    case qxShape::polygon:
    {
        qxPolygonShape* poly = static_cast<qxPolygonShape*>(fixture->GetShape());
        int32 vertexCount = poly->m_count;
        assert(vertexCount <= qx_polygonVertexCapacity);
        qxVec2 vertices[qx_polygonVertexCapacity];

        for (int32 i = 0; i < vertexCount; ++i)
        {
            vertices[i] = qxMul(xf, poly->m_vertices[i]);
        }

        m_debugDraw->DrawSolidPolygon(vertices, vertexCount, color);
    }
    break;

    default:
        break;
    }
}

void qxWorld::DrawJoint(qxJoint* joint)
{
    qxBody* bodyA = joint->GetBodyA();
    qxBody* bodyB = joint->GetBodyB();
    const qxTransform& xf1 = bodyA->GetTransform();
    const qxTransform& xf2 = bodyB->GetTransform();
    qxVec2 x1 = xf1.position;
    qxVec2 x2 = xf2.position;
    qxVec2 p1 = joint->GetAnchorA();
    qxVec2 p2 = joint->GetAnchorB();

    qxColor color(0.5f, 0.8f, 0.8f);

    switch (joint->GetType())
    {
    case distanceJoint:
        m_debugDraw->DrawSegment(p1, p2, color);
        break;

    case pulleyJoint:
    {
        // The rope runs from each anchor up to its pulley, and across between the two pulleys.
        qxPulleyJoint* pulley = static_cast<qxPulleyJoint*>(joint);
        qxVec2 s1 = pulley->GetGroundAnchorA();
        qxVec2 s2 = pulley->GetGroundAnchorB();
        m_debugDraw->DrawSegment(s1, p1, color);
        m_debugDraw->DrawSegment(s2, p2, color);
        m_debugDraw->DrawSegment(s1, s2, color);
    }
    break;

    case mouseJoint:
        // The mouse joint is drawn by its user.
        break;

    default:
        m_debugDraw->DrawSegment(x1, p1, color);
        m_debugDraw->DrawSegment(p1, p2, color);
        m_debugDraw->DrawSegment(x2, p2, color);
    }
}

void qxWorld::DrawDebugData()
{
    if (m_debugDraw == nullptr)
    {
        return;
    }

    uint32 flags = m_debugDraw->GetFlags();

    if (flags & qxDraw::shapesFlag)
    {
        for (qxBody* b = m_bodyList; b; b = b->GetNext())
        {
            const qxTransform& xf = b->GetTransform();
            for (qxFixture* f = b->GetFixtureList(); f; f = f->GetNext())
            {
                if (b->IsActive() == false)
                {
                    DrawShape(f, xf, qxColor(0.5f, 0.5f, 0.3f));
                }
                else if (b->GetType() == staticBody)
                {
                    DrawShape(f, xf, qxColor(0.5f, 0.9f, 0.5f));
                }
                else if (b->GetType() == kinematicBody)
                {
                    DrawShape(f, xf, qxColor(0.5f, 0.5f, 0.9f));
                }
                else if (b->IsAwake() == false)
                {
                    DrawShape(f, xf, qxColor(0.6f, 0.6f, 0.6f));
                }
                else
                {
                    DrawShape(f, xf, qxColor(0.9f, 0.7f, 0.7f));
                }
            }
        }
    }

    if (flags & qxDraw::jointsFlag)
    {
        for (qxJoint* j = m_jointList; j; j = j->GetNext())
        {
            DrawJoint(j);
        }
    }

    // Contact pairs (pairsFlag) have no picture of their own.

    if (flags & qxDraw::aabbsFlag)
    {
        qxColor color(0.9f, 0.3f, 0.9f);
        qxBroadPhase* bp = &m_contactManager.m_broadPhase;

        for (qxBody* b = m_bodyList; b; b = b->GetNext())
        {
            if (b->IsActive() == false)
            {
                continue;
            }

            for (qxFixture* f = b->GetFixtureList(); f; f = f->GetNext())
            {
                for (int32 i = 0; i < f->m_proxyCount; ++i)
                {
                    qxFixtureProxy* proxy = f->m_proxies + i;
                    qxAABB aabb = bp->GetFatAABB(proxy->proxyId);
                    qxVec2 vs[4];
                    vs[0].Set(aabb.lower.x, aabb.lower.y);
                    vs[1].Set(aabb.upper.x, aabb.lower.y);
                    vs[2].Set(aabb.upper.x, aabb.upper.y);
                    vs[3].Set(aabb.lower.x, aabb.upper.y);

                    m_debugDraw->DrawPolygon(vs, 4, color);
                }
            }
        }
    }

    if (flags & qxDraw::centerOfMassFlag)
    {
        for (qxBody* b = m_bodyList; b; b = b->GetNext())
        {
            qxTransform xf = b->GetTransform();
            xf.position = b->GetWorldCenter();
            m_debugDraw->DrawTransform(xf);
        }
    }
}
