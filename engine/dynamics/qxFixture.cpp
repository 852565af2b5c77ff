#include "engine/dynamics/qxFixture.h"

#include <new>

#include "engine/foundation/qxBlockAllocator.h"
#include "engine/foundation/qxInputCheck.h"
#include "engine/collision/qxBroadPhase.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/collision/shapes/qxChainShape.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/dynamics/contacts/qxContact.h"

qxFixture::qxFixture()
{
    m_density = 0.0f;
    m_next = nullptr;
    m_body = nullptr;
    m_shape = nullptr;
    m_friction = 0.0f;
    m_restitution = 0.0f;
    m_proxies = nullptr;
    m_proxyCount = 0;
    m_isSensor = false;
    m_userData = nullptr;
}

bool qxIsValid(const qxFixtureDef& def)
{
    if (def.shape == nullptr || !qxIsValid(*def.shape))
    {
        return false;
    }

    // Friction is mixed by a square root: below zero it would be NaN.
    if (!qxIsValid(def.friction) || def.friction < 0.0f || !qxIsValid(def.restitution) || !qxIsValid(def.density))
    {
        return false;
    }

    // Finite shapes can still be too large for their mass to be a float.
    if (def.density != 0.0f)
    {
        qxMassData massData;
        def.shape->ComputeMass(&massData, def.density);
        return qxIsValid(massData.mass) && qxIsValid(massData.center) && qxIsValid(massData.I);
    }
    return true;
}

void qxFixture::Create(qxBlockAllocator* allocator, qxBody* body, const qxFixtureDef* def)
{
    assert(def->shape != nullptr);

    m_userData = def->userData;
    m_friction = def->friction;
    m_restitution = def->restitution;
    m_filter = def->filter;
    m_isSensor = def->isSensor;
    m_density = def->density;

    m_body = body;
    m_next = nullptr;

    m_shape = def->shape->Clone(allocator);

    int32 childCount = m_shape->GetChildCount();
    assert(childCount >= 0);
    m_proxies = (qxFixtureProxy*)allocator->Allocate(childCount * (int32)sizeof(qxFixtureProxy));
    for (int32 i = 0; i < childCount; ++i)
    {
        m_proxies[i].fixture = nullptr;
        m_proxies[i].proxyId = qx_nullNode;
    }
    m_proxyCount = 0;
}

void qxFixture::Destroy(qxBlockAllocator* allocator)
{
    // The proxies must already be gone from the broad-phase.
    assert(m_proxyCount == 0);

    int32 childCount = m_shape->GetChildCount();
    allocator->Free(m_proxies, childCount * (int32)sizeof(qxFixtureProxy));
    m_proxies = nullptr;

    switch (m_shape->m_type)
    {
    case qxShape::circle:
    {
        qxCircleShape* s = (qxCircleShape*)m_shape;
        s->~qxCircleShape();
        allocator->Free(s, sizeof(qxCircleShape));
    }
    break;

    case qxShape::edge:
    {
        qxEdgeShape* s = (qxEdgeShape*)m_shape;
        s->~qxEdgeShape();
        allocator->Free(s, sizeof(qxEdgeShape));
    }
    break;

    case qxShape::polygon:
    {
        qxPolygonShape* s = (qxPolygonShape*)m_shape;
        s->~qxPolygonShape();
        allocator->Free(s, sizeof(qxPolygonShape));
    }
    break;

    case qxShape::chain:
    {
        qxChainShape* s = (qxChainShape*)m_shape;
        s->~qxChainShape();
        allocator->Free(s, sizeof(qxChainShape));
    }
    break;

    default:
        assert(false);
        break;
    }

    m_shape = nullptr;
}

void qxFixture::CreateProxies(qxBroadPhase* broadPhase, const qxTransform& xf)
{
    assert(m_proxyCount == 0);

    m_proxyCount = m_shape->GetChildCount();
    // xf need not be the transform the body's last sync ended at.
    m_body->m_syncBoxesHeld = false;

    for (int32 i = 0; i < m_proxyCount; ++i)
    {
        qxFixtureProxy* proxy = m_proxies + i;
        m_shape->ComputeAABB(&proxy->aabb, xf, i);
        proxy->endBox = proxy->aabb;
        proxy->proxyId = broadPhase->CreateProxy(proxy->aabb, proxy);
        proxy->fixture = this;
        proxy->childIndex = i;
    }
}

void qxFixture::DestroyProxies(qxBroadPhase* broadPhase)
{
    for (int32 i = 0; i < m_proxyCount; ++i)
    {
        qxFixtureProxy* proxy = m_proxies + i;
        broadPhase->DestroyProxy(proxy->proxyId);
        proxy->proxyId = qx_nullNode;
    }

    m_proxyCount = 0;
}

void qxFixture::Synchronize(qxBroadPhase* broadPhase, const qxTransform& xf1, const qxTransform& xf2,
                            bool startHeld)
{
    if (m_proxyCount == 0)
    {
        return;
    }

    for (int32 i = 0; i < m_proxyCount; ++i)
    {
        qxFixtureProxy* proxy = m_proxies + i;

        ComputeProxyBox(proxy, xf1, xf2, startHeld);

        qxVec2 displacement = xf2.position - xf1.position;

        broadPhase->MoveProxy(proxy->proxyId, proxy->aabb, displacement);
    }
}

void qxFixture::ComputeProxyBox(qxFixtureProxy* proxy, const qxTransform& xf1, const qxTransform& xf2,
                                bool startHeld) const
{
    // The box covers the whole motion of the step, so that time of impact finds every candidate pair.
    qxAABB aabb1, aabb2;
    if (startHeld)
    {
        aabb1 = proxy->endBox;
    }
    else
    {
        m_shape->ComputeAABB(&aabb1, xf1, proxy->childIndex);
    }
    m_shape->ComputeAABB(&aabb2, xf2, proxy->childIndex);
    proxy->endBox = aabb2;

    proxy->aabb.Combine(aabb1, aabb2);
}

bool qxFixture::ComputeProxyBoxes(const qxBroadPhase& broadPhase, const qxTransform& xf1, const qxTransform& xf2,
                                  bool startHeld)
{
    bool leaves = false;
    for (int32 i = 0; i < m_proxyCount; ++i)
    {
        qxFixtureProxy* proxy = m_proxies + i;
        ComputeProxyBox(proxy, xf1, xf2, startHeld);
        leaves = leaves || broadPhase.GetFatAABB(proxy->proxyId).Contains(proxy->aabb) == false;
    }
    return leaves;
}

void qxFixture::MoveProxies(qxBroadPhase* broadPhase, const qxVec2& displacement)
{
    // MoveProxy itself passes over the boxes still inside their fat box.
    for (int32 i = 0; i < m_proxyCount; ++i)
    {
        broadPhase->MoveProxy(m_proxies[i].proxyId, m_proxies[i].aabb, displacement);
    }
}

void qxFixture::SetFilterData(const qxFilter& filter)
{
    m_filter = filter;

    Refilter();
}

void qxFixture::Refilter()
{
    if (m_body == nullptr)
    {
        return;
    }

    // Existing contacts are judged again at the next collision pass.
    qxContactLink* link = m_body->GetContactList();
    while (link)
    {
        qxContact* contact = link->contact;
        qxFixture* fixtureA = contact->GetFixtureA();
        qxFixture* fixtureB = contact->GetFixtureB();
        if (fixtureA == this || fixtureB == this)
        {
            contact->FlagForFiltering();
        }

        link = link->next;
    }

    qxWorld* world = m_body->GetWorld();

    if (world == nullptr)
    {
        return;
    }

    // Pairs the old filter refused are looked for again at the next contact search.
    qxBroadPhase* broadPhase = &world->m_contactManager.m_broadPhase;
    for (int32 i = 0; i < m_proxyCount; ++i)
    {
        broadPhase->TouchProxy(m_proxies[i].proxyId);
    }
}

void qxFixture::SetSensor(bool sensor)
{
    if (sensor != m_isSensor)
    {
        m_body->SetAwake(true);
        m_isSensor = sensor;
    }
}

void qxFixture::Dump(int32 bodyIndex)
{
    qxLog("    qxFixtureDef fd;\n");
    qxLog("    fd.friction = %.15lef;\n", m_friction);
    qxLog("    fd.restitution = %.15lef;\n", m_restitution);
    qxLog("    fd.density = %.15lef;\n", m_density);
    qxLog("    fd.isSensor = bool(%d);\n", m_isSensor);
    qxLog("    fd.filter.categoryBits = uint16(%d);\n", m_filter.categoryBits);
    qxLog("    fd.filter.maskBits = uint16(%d);\n", m_filter.maskBits);
    qxLog("    fd.filter.groupIndex = int16(%d);\n", m_filter.groupIndex);

    switch (m_shape->m_type)
    {
    case qxShape::circle:
    {
        qxCircleShape* s = (qxCircleShape*)m_shape;
        qxLog("    qxCircleShape shape;\n");
        qxLog("    shape.m_radius = %.15lef;\n", s->m_radius);
        qxLog("    shape.m_p.Set(%.15lef, %.15lef);\n", s->m_p.x, s->m_p.y);
    }
    break;

    case qxShape::edge:
    {
        qxEdgeShape* s = (qxEdgeShape*)m_shape;
        qxLog("    qxEdgeShape shape;\n");
        qxLog("    shape.m_radius = %.15lef;\n", s->m_radius);
        qxLog("    shape.m_vertex0.Set(%.15lef, %.15lef);\n", s->m_vertex0.x, s->m_vertex0.y);
        qxLog("    shape.m_vertex1.Set(%.15lef, %.15lef);\n", s->m_vertex1.x, s->m_vertex1.y);
        qxLog("    shape.m_vertex2.Set(%.15lef, %.15lef);\n", s->m_vertex2.x, s->m_vertex2.y);
        qxLog("    shape.m_vertex3.Set(%.15lef, %.15lef);\n", s->m_vertex3.x, s->m_vertex3.y);
        qxLog("    shape.m_hasVertex0 = bool(%d);\n", s->m_hasVertex0);
        qxLog("    shape.m_hasVertex3 = bool(%d);\n", s->m_hasVertex3);
    }
    break;

    case qxShape::polygon:
    {
        qxPolygonShape* s = (qxPolygonShape*)m_shape;
        qxLog("    qxPolygonShape shape;\n");
        qxLog("    qxVec2 vs[%d];\n", qx_polygonVertexCapacity);
        for (int32 i = 0; i < s->m_count; ++i)
        {
            qxLog("    vs[%d].Set(%.15lef, %.15lef);\n", i, s->m_vertices[i].x, s->m_vertices[i].y);
        }
        qxLog("    shape.Set(vs, %d);\n", s->m_count);
    }
    break;

    case qxShape::chain:
    {
        qxChainShape* s = (qxChainShape*)m_shape;
        qxLog("    qxChainShape shape;\n");
        qxLog("    qxVec2 vs[%d];\n", s->m_count);
        for (int32 i = 0; i < s->m_count; ++i)
        {
            qxLog("    vs[%d].Set(%.15lef, %.15lef);\n", i, s->m_vertices[i].x, s->m_vertices[i].y);
        }
        qxLog("    shape.CreateChain(vs, %d);\n", s->m_count);
        qxLog("    shape.m_prevVertex.Set(%.15lef, %.15lef);\n", s->m_prevVertex.x, s->m_prevVertex.y);
        qxLog("    shape.m_nextVertex.Set(%.15lef, %.15lef);\n", s->m_nextVertex.x, s->m_nextVertex.y);
        qxLog("    shape.m_hasPrevVertex = bool(%d);\n", s->m_hasPrevVertex);
        qxLog("    shape.m_hasNextVertex = bool(%d);\n", s->m_hasNextVertex);
    }
    break;

    default:
        return;
    }

    qxLog("\n");
    qxLog("    fd.shape = &shape;\n");
    qxLog("\n");
    qxLog("    bodies[%d]->CreateFixture(&fd);\n", bodyIndex);
}
