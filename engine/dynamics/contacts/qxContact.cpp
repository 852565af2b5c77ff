#include "engine/dynamics/contacts/qxContact.h"

#include <cassert>

#include "engine/foundation/qxBlockAllocator.h"
#include "engine/collision/qxDistance.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorldCallbacks.h"
#include "engine/dynamics/contacts/internal/qxCircleContact.h"
#include "engine/dynamics/contacts/internal/qxPolygonAndCircleContact.h"
#include "engine/dynamics/contacts/internal/qxPolygonContact.h"
#include "engine/dynamics/contacts/internal/qxEdgeAndCircleContact.h"
#include "engine/dynamics/contacts/internal/qxEdgeAndPolygonContact.h"
#include "engine/dynamics/contacts/internal/qxChainAndCircleContact.h"
#include "engine/dynamics/contacts/internal/qxChainAndPolygonContact.h"

// Static storage starts zeroed, so pairs that are not registered, such as edge with edge or chain
// with chain, keep a null create function.
qxContactKindEntry qxContact::s_registers[qxShape::typeCount][qxShape::typeCount];
bool qxContact::s_initialized = false;

void qxContact::InitializeRegisters()
{
    AddType(qxCircleContact::Create, qxCircleContact::Destroy, qxShape::circle, qxShape::circle);
    AddType(qxPolygonAndCircleContact::Create, qxPolygonAndCircleContact::Destroy, qxShape::polygon, qxShape::circle);
    AddType(qxPolygonContact::Create, qxPolygonContact::Destroy, qxShape::polygon, qxShape::polygon);
    AddType(qxEdgeAndCircleContact::Create, qxEdgeAndCircleContact::Destroy, qxShape::edge, qxShape::circle);
    AddType(qxEdgeAndPolygonContact::Create, qxEdgeAndPolygonContact::Destroy, qxShape::edge, qxShape::polygon);
    AddType(qxChainAndCircleContact::Create, qxChainAndCircleContact::Destroy, qxShape::chain, qxShape::circle);
    AddType(qxChainAndPolygonContact::Create, qxChainAndPolygonContact::Destroy, qxShape::chain, qxShape::polygon);
}

// Fills the slot for the given order and, for differing types, its mirror. Only the first is
// primary, meaning that the fixtures already stand in the order the kind expects.
void qxContact::AddType(qxContactCreateFcn* createFcn, qxContactDestroyFcn* destroyFcn, qxShape::Type typeA,
                        qxShape::Type typeB)
{
    assert(0 <= typeA && typeA < qxShape::typeCount);
    assert(0 <= typeB && typeB < qxShape::typeCount);

    s_registers[typeA][typeB].create = createFcn;
    s_registers[typeA][typeB].destroy = destroyFcn;
    s_registers[typeA][typeB].primary = true;

    if (typeA != typeB)
    {
        s_registers[typeB][typeA].create = createFcn;
        s_registers[typeB][typeA].destroy = destroyFcn;
        s_registers[typeB][typeA].primary = false;
    }
}

qxContact* qxContact::Create(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB,
                             qxBlockAllocator* allocator)
{
    // Filled once, and safely when worlds on several threads create their first contacts at the same time.
    static const bool registered = []
    {
        InitializeRegisters();
        s_initialized = true;
        return true;
    }();
    (void)registered;

    qxShape::Type type1 = fixtureA->GetType();
    qxShape::Type type2 = fixtureB->GetType();

    assert(0 <= type1 && type1 < qxShape::typeCount);
    assert(0 <= type2 && type2 < qxShape::typeCount);

    qxContactCreateFcn* createFcn = s_registers[type1][type2].create;
    if (createFcn == nullptr)
    {
        return nullptr;
    }

    // Swap so that fixture A carries the shape the kind expects first.
    if (s_registers[type1][type2].primary)
    {
        return createFcn(fixtureA, indexA, fixtureB, indexB, allocator);
    }
    return createFcn(fixtureB, indexB, fixtureA, indexA, allocator);
}

void qxContact::Destroy(qxContact* contact, qxBlockAllocator* allocator)
{
    assert(s_initialized);

    qxFixture* fixtureA = contact->m_fixtureA;
    qxFixture* fixtureB = contact->m_fixtureB;

    // Bodies resting on this contact lose their support.
    if (contact->m_manifold.pointCount > 0)
    {
        // Has to run before destroyFcn, which ends the contact's life. Sensors hold no points and
        // so wake nobody here.
        qxWakeBodies(fixtureA->GetBody(), fixtureB->GetBody());
    }

    qxShape::Type typeA = fixtureA->GetType();
    qxShape::Type typeB = fixtureB->GetType();

    assert(0 <= typeA && typeA < qxShape::typeCount);
    assert(0 <= typeB && typeB < qxShape::typeCount);

    // The mirrored slots hold the same function, so the order of the types does not matter.
    qxContactDestroyFcn* destroyFcn = s_registers[typeA][typeB].destroy;
    destroyFcn(contact, allocator);
}

qxContact::qxContact(qxFixture* fA, int32 indexA, qxFixture* fB, int32 indexB)
{
    // Enabled but not touching, so the first Update that finds a touch reports BeginContact.
    m_flags = enabledFlag;

    m_fixtureA = fA;
    m_fixtureB = fB;

    m_indexA = indexA;
    m_indexB = indexB;
    m_islandIndexA = 0;
    m_islandIndexB = 0;

    m_pairKey = 0;

    m_manifold.pointCount = 0;

    m_prev = nullptr;
    m_next = nullptr;

    m_linkA.contact = nullptr;
    m_linkA.prev = nullptr;
    m_linkA.next = nullptr;
    m_linkA.other = nullptr;

    m_linkB.contact = nullptr;
    m_linkB.prev = nullptr;
    m_linkB.next = nullptr;
    m_linkB.other = nullptr;

    m_toiCount = 0;
    m_toi = 0.0f;

    // Mixed once at creation; Update does not refresh these values.
    m_friction = qxMixFriction(m_fixtureA->m_friction, m_fixtureB->m_friction);
    m_restitution = qxMixRestitution(m_fixtureA->m_restitution, m_fixtureB->m_restitution);

    m_tangentSpeed = 0.0f;
}

void qxContact::GetWorldManifold(qxWorldManifold* worldManifold) const
{
    const qxBody* bodyA = m_fixtureA->GetBody();
    const qxBody* bodyB = m_fixtureB->GetBody();
    const qxShape* shapeA = m_fixtureA->GetShape();
    const qxShape* shapeB = m_fixtureB->GetShape();

    // Uses the bodies' current transforms, so the result follows any movement since the manifold
    // was stored.
    worldManifold->Initialize(&m_manifold, bodyA->GetTransform(), shapeA->m_radius, bodyB->GetTransform(),
                              shapeB->m_radius);
}

// Impulses of points that persist, matched by their feature key, for warm starting.
static void qxCarryImpulses(qxManifold* manifold, const qxManifold& oldManifold)
{
    for (int32 i = 0; i < manifold->pointCount; ++i)
    {
        qxManifoldPoint* mp2 = manifold->points + i;
        // Points with no match start from zero. With old keys 5 and 9 holding impulses 2 and 3,
        // new keys 9 and 12 receive 3 and 0.
        mp2->normalImpulse = 0.0f;
        mp2->tangentImpulse = 0.0f;
        qxContactID id2 = mp2->id;

        for (int32 j = 0; j < oldManifold.pointCount; ++j)
        {
            const qxManifoldPoint* mp1 = oldManifold.points + j;

            if (mp1->id.key == id2.key)
            {
                mp2->normalImpulse = mp1->normalImpulse;
                mp2->tangentImpulse = mp1->tangentImpulse;
                break;
            }
        }
    }
}

void qxContact::ComputeManifold(qxManifold* manifold)
{
    *manifold = m_manifold;
    // Evaluate works on a copy that starts from the stored manifold, just as Update evaluates over
    // it in place. m_manifold stays intact and serves as the source of the old impulses.
    Evaluate(manifold, m_fixtureA->GetBody()->GetTransform(), m_fixtureB->GetBody()->GetTransform());
    qxCarryImpulses(manifold, m_manifold);
}

// Stores a computed manifold without calling a listener or waking bodies. It accepts the result
// only if the touching state stays the same.
bool qxContact::ApplyQuietly(const qxManifold& computed)
{
    bool wasTouching = (m_flags & touchingFlag) == touchingFlag;
    if ((computed.pointCount > 0) != wasTouching)
    {
        // Nothing has been changed yet, so the caller can still pass the same manifold to Update,
        // which handles the begin or end of a touch.
        return false;
    }

    m_flags |= enabledFlag;
    m_manifold = computed;
    return true;
}

// Brings the contact up to date and reports changes. A manifold from ComputeManifold saves
// evaluating again and already carries its impulses; for sensors it is ignored.
void qxContact::Update(qxContactListener* listener, const qxManifold* computed)
{
    // Kept because m_manifold is overwritten below, while the impulse matching and PreSolve still
    // need the old points.
    qxManifold oldManifold = m_manifold;

    // A contact disabled in the last PreSolve is solved again unless the listener disables it anew.
    m_flags |= enabledFlag;

    bool touching = false;
    // Read before the flag is rewritten; the begin and end events depend on this difference.
    bool wasTouching = (m_flags & touchingFlag) == touchingFlag;

    bool sensorA = m_fixtureA->IsSensor();
    bool sensorB = m_fixtureB->IsSensor();
    bool sensor = sensorA || sensorB;

    qxBody* bodyA = m_fixtureA->GetBody();
    qxBody* bodyB = m_fixtureB->GetBody();
    const qxTransform& xfA = bodyA->GetTransform();
    const qxTransform& xfB = bodyB->GetTransform();

    if (sensor)
    {
        const qxShape* shapeA = m_fixtureA->GetShape();
        const qxShape* shapeB = m_fixtureB->GetShape();
        // Sensors need just a yes or no, so the shapes are tested for overlap directly.
        touching = qxTestOverlap(shapeA, m_indexA, shapeB, m_indexB, xfA, xfB);

        // Sensors produce no manifold points and do not wake bodies.
        m_manifold.pointCount = 0;
    }
    else
    {
        if (computed != nullptr)
        {
            m_manifold = *computed;
        }
        else
        {
            Evaluate(&m_manifold, xfA, xfB);
            qxCarryImpulses(&m_manifold, oldManifold);
        }
        touching = m_manifold.pointCount > 0;

        // Waking happens both when a touch begins and when it ends; a steady touch leaves sleeping
        // bodies alone.
        if (touching != wasTouching)
        {
            qxWakeBodies(bodyA, bodyB);
        }
    }

    // The flag is set before the callbacks, so a listener that looks at the contact sees the new
    // state.
    if (touching)
    {
        m_flags |= touchingFlag;
    }
    else
    {
        m_flags &= ~touchingFlag;
    }

    if (wasTouching == false && touching == true && listener)
    {
        listener->BeginContact(this);
    }

    if (wasTouching == true && touching == false && listener)
    {
        listener->EndContact(this);
    }

    // Comes last and runs on each update while touching, including the one that reported
    // BeginContact. Since the enabled flag was set earlier, a listener that clears it here is not
    // overruled by this update.
    if (sensor == false && touching && listener)
    {
        listener->PreSolve(this, &oldManifold);
    }
}
