#include "engine/dynamics/qxFixture.h"

#include <new>

#include "engine/foundation/qxBlockAllocator.h"
#include "engine/foundation/qxInputCheck.h"
#include "engine/collision/qxBroadPhase.h"
#include "engine/collision/shapes/qxShapeKinds.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/dynamics/contacts/qxContact.h"

// Leaves the fixture without body, shape or proxies; the real setup needs an allocator and a
// definition, so it happens in Create.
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
    if (!qxIsInRange(def.friction) || def.friction < 0.0f || !qxIsInRange(def.restitution))
    {
        return false;
    }
    return qxIsUsableDensity(*def.shape, def.density);
}

// A density the world can hold: not below zero, in range, and giving the shape no mass or a usable one (finite
// shapes can still be too large for their mass to be a float, or so small that it is no usable mass).
bool qxIsUsableDensity(const qxShape& shape, float density)
{
    if (!qxIsInRange(density) || density < 0.0f)
    {
        return false;
    }
    if (density != 0.0f)
    {
        qxMassData massData;
        shape.ComputeMass(&massData, density);
        return qxIsUsableMass(massData.mass) && qxIsValid(massData.center) && qxIsValid(massData.I);
    }
    return true;
}

void qxFixture::SetDensity(float density)
{
    if (qxAcceptInput(qxIsUsableDensity(*m_shape, density)))
    {
        m_density = density;
    }
}

// The definition is expected to have passed qxIsValid: apart from the assertion on the shape, the
// numbers are copied unchecked.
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
    // Sized by the clone's child count, which Destroy reads again to compute the size it frees.
    // The count must therefore not change during the fixture's life.
    m_proxies = (qxFixtureProxy*)allocator->Allocate(childCount * (int32)sizeof(qxFixtureProxy));
    for (int32 i = 0; i < childCount; ++i)
    {
        m_proxies[i].fixture = nullptr;
        m_proxies[i].proxyId = qx_nullNode;
    }
    // Counts the registered proxies, not the array's capacity, so it stays zero until
    // CreateProxies runs.
    m_proxyCount = 0;
}

void qxFixture::Destroy(qxBlockAllocator* allocator)
{
    // The proxies must already be gone from the broad-phase.
    assert(m_proxyCount == 0);

    int32 childCount = m_shape->GetChildCount();
    allocator->Free(m_proxies, childCount * (int32)sizeof(qxFixtureProxy));
    m_proxies = nullptr;

    const bool known = qxShapeKinds::WithType(m_shape->m_type,
                                              [&](auto* kind)
                                              {
                                                  using Shape = std::remove_pointer_t<decltype(kind)>;
                                                  Shape* shape = static_cast<Shape*>(m_shape);
                                                  shape->~Shape();
                                                  allocator->Free(shape, sizeof(Shape));
                                              });
    assert(known);
    static_cast<void>(known);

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

    // The zero lets Destroy pass its assertion and allows CreateProxies to register the same array
    // again.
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

// Uses the boxes ComputeProxyBoxes left in the proxies, so it must follow that call for the same
// motion.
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

// Works in two halves: contacts that exist are flagged because the rule may now refuse them, and
// proxies are touched because it may now admit pairs that have no contact yet.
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
        // The body's list also holds contacts of its other fixtures; those keep their state.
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
        // Only a real change wakes the body; setting the same value again leaves a sleeping one
        // asleep.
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

    const bool known = qxShapeKinds::WithType(m_shape->m_type,
                                              [this](auto* kind)
                                              {
                                                  using Shape = std::remove_pointer_t<decltype(kind)>;
                                                  qxDumpShape(*static_cast<const Shape*>(m_shape));
                                              });
    if (!known)
    {
        return;
    }

    qxLog("\n");
    qxLog("    fd.shape = &shape;\n");
    qxLog("\n");
    qxLog("    bodies[%d]->CreateFixture(&fd);\n", bodyIndex);
}
