#include "engine/dynamics/qxBody.h"

#include <cassert>
#include <new>

#include "engine/foundation/qxBlockAllocator.h"
#include "engine/foundation/qxInputCheck.h"
#include "engine/collision/qxBroadPhase.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/joints/qxJoint.h"

// A mass or inertia so small that its inverse is no float (a subnormal density times an area, say) counts as none.
static bool qxHasUsableInverse(float x)
{
    return x > 0.0f && qxIsValid(1.0f / x);
}

bool qxIsValid(const qxBodyDef& def)
{
    bool knownType = def.type == staticBody || def.type == kinematicBody || def.type == dynamicBody;
    return knownType && qxIsValid(def.position) && qxIsValid(def.angle) && qxIsInRange(def.linearVelocity) &&
           qxIsInRange(def.angularVelocity) && qxIsDamping(def.linearDamping) && qxIsDamping(def.angularDamping) &&
           qxIsInRange(def.gravityScale);
}

bool qxIsValid(const qxMassData& data)
{
    return qxIsUsableMass(data.mass) && qxIsValid(data.center) && qxIsValid(data.I);
}

qxBody::qxBody(const qxBodyDef* def, qxWorld* world)
{
    m_flags = 0;

    if (def->bullet)
    {
        m_flags |= bulletFlag;
    }
    if (def->fixedRotation)
    {
        m_flags |= fixedRotationFlag;
    }
    if (def->allowSleep)
    {
        m_flags |= allowSleepFlag;
    }
    if (def->awake)
    {
        m_flags |= awakeFlag;
    }
    if (def->active)
    {
        m_flags |= activeFlag;
    }

    m_world = world;

    m_transform.position = def->position;
    m_transform.rotation.SetAngle(def->angle);

    m_sweep.localCenter.SetZero();
    m_sweep.center0 = m_transform.position;
    m_sweep.center = m_transform.position;
    m_sweep.angle0 = def->angle;
    m_sweep.angle = def->angle;
    m_sweep.alpha0 = 0.0f;
    KeepStartRotation();
    m_syncBoxesHeld = false;

    m_jointList = nullptr;
    m_contactList = nullptr;
    m_prev = nullptr;
    m_next = nullptr;

    // A static body never moves, whatever velocity its definition carries (SetType to static zeroes it too).
    m_linearVelocity = def->type == staticBody ? qxVec2_zero : def->linearVelocity;
    m_angularVelocity = def->type == staticBody ? 0.0f : def->angularVelocity;

    m_linearDamping = def->linearDamping;
    m_angularDamping = def->angularDamping;
    m_gravityScale = def->gravityScale;

    m_force.SetZero();
    m_torque = 0.0f;

    m_sleepTime = 0.0f;

    m_type = def->type;

    if (m_type == dynamicBody)
    {
        m_mass = 1.0f;
        m_invMass = 1.0f;
    }
    else
    {
        m_mass = 0.0f;
        m_invMass = 0.0f;
    }

    m_inertia = 0.0f;
    m_invInertia = 0.0f;

    m_islandIndex = 0;
    m_listIndex = 0;

    m_userData = def->userData;

    m_fixtureList = nullptr;
    m_fixtureCount = 0;
}

void qxBody::SetType(qxBodyType type)
{
    if (m_world->IsLocked())
    {
        return;
    }

    if (m_type == type)
    {
        return;
    }

    if (!qxAcceptInput(type == staticBody || type == kinematicBody || type == dynamicBody))
    {
        return;
    }

    qxWorld::CallbackLock lock(m_world);

    m_type = type;

    ResetMassData();

    if (m_type == staticBody)
    {
        m_linearVelocity.SetZero();
        m_angularVelocity = 0.0f;
        m_sweep.angle0 = m_sweep.angle;
        m_sweep.center0 = m_sweep.center;
        SynchronizeFixtures();
    }

    SetAwake(true);

    m_force.SetZero();
    m_torque = 0.0f;

    // The old contacts were made under the old type's collision rule.
    qxContactLink* link = m_contactList;
    while (link)
    {
        qxContactLink* link0 = link;
        link = link->next;
        m_world->m_contactManager.Destroy(link0->contact);
    }
    m_contactList = nullptr;

    // Look for pairs again at the next contact search.
    qxBroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    for (qxFixture* f = m_fixtureList; f; f = f->m_next)
    {
        int32 proxyCount = f->m_proxyCount;
        for (int32 i = 0; i < proxyCount; ++i)
        {
            broadPhase->TouchProxy(f->m_proxies[i].proxyId);
        }
    }
}

qxFixture* qxBody::CreateFixture(const qxFixtureDef* def)
{
    if (m_world->IsLocked())
    {
        return nullptr;
    }

    if (!qxAcceptInput(qxIsValid(*def)))
    {
        return nullptr;
    }

    qxBlockAllocator* allocator = &m_world->m_blockAllocator;

    void* memory = allocator->Allocate(sizeof(qxFixture));
    qxFixture* fixture = new (memory) qxFixture;
    fixture->Create(allocator, this, def);

    if (m_flags & activeFlag)
    {
        qxBroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
        fixture->CreateProxies(broadPhase, m_transform);
    }

    fixture->m_next = m_fixtureList;
    m_fixtureList = fixture;
    ++m_fixtureCount;

    fixture->m_body = this;

    // A massless fixture leaves the mass as it is.
    if (fixture->m_density > 0.0f)
    {
        ResetMassData();
    }

    // The next step starts with a contact search, so the new fixture's pairs are found.
    m_world->m_flags |= qxWorld::newFixtureFlag;

    return fixture;
}

qxFixture* qxBody::CreateFixture(const qxShape* shape, float density)
{
    qxFixtureDef def;
    def.shape = shape;
    def.density = density;

    return CreateFixture(&def);
}

void qxBody::DestroyFixture(qxFixture* fixture)
{
    if (m_world->IsLocked())
    {
        return;
    }

    assert(fixture->m_body == this);

    // The fixture list is singly linked: find the link that points at this fixture.
    assert(m_fixtureCount > 0);
    qxFixture** node = &m_fixtureList;
    bool found = false;
    while (*node != nullptr)
    {
        if (*node == fixture)
        {
            *node = fixture->m_next;
            found = true;
            break;
        }

        node = &(*node)->m_next;
    }
    assert(found);
    if (!found)
    {
        return;
    }

    // The contacts' EndContact calls run with the world locked.
    qxWorld::CallbackLock lock(m_world);

    qxContactLink* link = m_contactList;
    while (link)
    {
        qxContact* c = link->contact;
        link = link->next;

        qxFixture* fixtureA = c->GetFixtureA();
        qxFixture* fixtureB = c->GetFixtureB();

        if (fixture == fixtureA || fixture == fixtureB)
        {
            // Unlinks c from this body's list, which is why the next link was read first.
            m_world->m_contactManager.Destroy(c);
        }
    }

    qxBlockAllocator* allocator = &m_world->m_blockAllocator;

    if (m_flags & activeFlag)
    {
        qxBroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
        fixture->DestroyProxies(broadPhase);
    }

    fixture->Destroy(allocator);
    fixture->m_body = nullptr;
    fixture->m_next = nullptr;
    fixture->~qxFixture();
    allocator->Free(fixture, sizeof(qxFixture));

    --m_fixtureCount;

    ResetMassData();
}

void qxBody::ResetMassData()
{
    m_mass = 0.0f;
    m_invMass = 0.0f;
    m_inertia = 0.0f;
    m_invInertia = 0.0f;
    m_sweep.localCenter.SetZero();

    // Static and kinematic bodies have infinite mass and rotate about their origin.
    if (m_type == staticBody || m_type == kinematicBody)
    {
        m_sweep.center0 = m_transform.position;
        m_sweep.center = m_transform.position;
        m_sweep.angle0 = m_sweep.angle;
        return;
    }

    assert(m_type == dynamicBody);

    qxVec2 localCenter = qxVec2_zero;
    for (qxFixture* f = m_fixtureList; f; f = f->m_next)
    {
        if (f->m_density == 0.0f)
        {
            continue;
        }

        qxMassData massData;
        f->GetMassData(&massData);
        m_mass += massData.mass;
        localCenter += massData.mass * massData.center;
        m_inertia += massData.I;
    }

    if (qxHasUsableInverse(m_mass))
    {
        m_invMass = 1.0f / m_mass;
        localCenter *= m_invMass;
    }
    else
    {
        // A dynamic body always has some mass, so that forces stay finite.
        m_mass = 1.0f;
        m_invMass = 1.0f;
    }

    if (m_inertia > 0.0f && (m_flags & fixedRotationFlag) == 0)
    {
        // The shapes gave the inertia about the body origin; the solver needs it about the centre of mass.
        m_inertia -= m_mass * qxDot(localCenter, localCenter);
    }
    else
    {
        m_inertia = 0.0f;
    }

    // Far from the origin the subtraction can cancel to zero or below; an infinite or negative inverse would
    // poison the solver, so such a body simply does not rotate.
    if (qxHasUsableInverse(m_inertia))
    {
        m_invInertia = 1.0f / m_inertia;
    }
    else
    {
        m_inertia = 0.0f;
        m_invInertia = 0.0f;
    }

    qxVec2 oldCenter = m_sweep.center;
    m_sweep.localCenter = localCenter;
    m_sweep.center0 = m_sweep.center = qxMul(m_transform, m_sweep.localCenter);

    // Keep the velocity of the body origin as it was.
    m_linearVelocity += qxCross(m_angularVelocity, m_sweep.center - oldCenter);
}

void qxBody::SetMassData(const qxMassData* massData)
{
    if (m_world->IsLocked())
    {
        return;
    }

    if (m_type != dynamicBody)
    {
        return;
    }

    if (!qxAcceptInput(qxIsValid(*massData)))
    {
        return;
    }

    m_invMass = 0.0f;
    m_inertia = 0.0f;
    m_invInertia = 0.0f;

    m_mass = massData->mass;
    if (m_mass <= 0.0f)
    {
        m_mass = 1.0f;
    }

    m_invMass = 1.0f / m_mass;

    if (massData->I > 0.0f && (m_flags & fixedRotationFlag) == 0)
    {
        m_inertia = massData->I - m_mass * qxDot(massData->center, massData->center);

        // An inertia not above m |c|^2 has none left about the centre: no rotation rather than an unusable inverse.
        if (qxHasUsableInverse(m_inertia))
        {
            m_invInertia = 1.0f / m_inertia;
        }
        else
        {
            m_inertia = 0.0f;
        }
    }

    qxVec2 oldCenter = m_sweep.center;
    m_sweep.localCenter = massData->center;
    m_sweep.center0 = m_sweep.center = qxMul(m_transform, m_sweep.localCenter);

    m_linearVelocity += qxCross(m_angularVelocity, m_sweep.center - oldCenter);
}

void qxBody::GetMassData(qxMassData* data) const
{
    data->mass = m_mass;
    data->I = GetInertia();
    data->center = m_sweep.localCenter;
}

bool qxBody::ShouldCollide(const qxBody* other) const
{
    // Only dynamic bodies are moved apart by contacts.
    if (m_type != dynamicBody && other->m_type != dynamicBody)
    {
        return false;
    }

    for (qxJointLink* link = m_jointList; link; link = link->next)
    {
        if (link->other == other)
        {
            if (link->joint->GetCollideConnected() == false)
            {
                return false;
            }
        }
    }

    return true;
}

void qxBody::SetTransform(const qxVec2& position, float angle)
{
    if (m_world->IsLocked())
    {
        return;
    }

    if (!qxAcceptInput(qxIsValid(position) && qxIsValid(angle)))
    {
        return;
    }

    m_transform.rotation.SetAngle(angle);
    m_transform.position = position;

    m_sweep.center = qxMul(m_transform, m_sweep.localCenter);
    m_sweep.angle = angle;

    m_sweep.center0 = m_sweep.center;
    m_sweep.angle0 = angle;
    KeepStartRotation();

    // A teleport sweeps nothing: the box is just the box at the new place.
    qxBroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    for (qxFixture* f = m_fixtureList; f; f = f->m_next)
    {
        f->Synchronize(broadPhase, m_transform, m_transform, false);
    }
    m_syncTransform = m_transform;
    m_syncBoxesHeld = true;

    // The contact filter is asked about the new pairs: user code, so the world is locked meanwhile.
    qxWorld::CallbackLock lock(m_world);
    m_world->m_contactManager.FindNewContacts();
}

qxTransform qxBody::GetStartTransform() const
{
    qxTransform xf1;
    if (qxSameBits(m_sweep.angle0, m_rotation0Angle))
    {
        xf1.rotation = m_rotation0;
    }
    else
    {
        xf1.rotation.SetAngle(m_sweep.angle0);
    }
    xf1.position = m_sweep.center0 - qxMul(xf1.rotation, m_sweep.localCenter);
    return xf1;
}

bool qxBody::HoldSyncBoxes(const qxTransform& xf1, const qxTransform& xf2)
{
    // A body that did not move between two syncs (no time of impact, no teleport) starts where the last one ended.
    const bool held = m_syncBoxesHeld && qxSameBits(xf1.position.x, m_syncTransform.position.x) &&
                      qxSameBits(xf1.position.y, m_syncTransform.position.y) &&
                      qxSameBits(xf1.rotation.sine, m_syncTransform.rotation.sine) &&
                      qxSameBits(xf1.rotation.cosine, m_syncTransform.rotation.cosine);
    m_syncTransform = xf2;
    m_syncBoxesHeld = true;
    return held;
}

bool qxBody::ComputeFixtureBoxes(qxVec2* displacement)
{
    qxTransform xf1 = GetStartTransform();
    *displacement = m_transform.position - xf1.position;
    const bool startHeld = HoldSyncBoxes(xf1, m_transform);

    const qxBroadPhase& broadPhase = m_world->m_contactManager.m_broadPhase;
    bool move = false;
    for (qxFixture* f = m_fixtureList; f; f = f->m_next)
    {
        bool leaves = f->ComputeProxyBoxes(broadPhase, xf1, m_transform, startHeld);
        move = move || leaves;
    }
    return move;
}

void qxBody::MoveFixtureProxies(const qxVec2& displacement)
{
    qxBroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    for (qxFixture* f = m_fixtureList; f; f = f->m_next)
    {
        f->MoveProxies(broadPhase, displacement);
    }
}

void qxBody::SynchronizeFixtures()
{
    qxTransform xf1 = GetStartTransform();
    const bool startHeld = HoldSyncBoxes(xf1, m_transform);

    qxBroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    for (qxFixture* f = m_fixtureList; f; f = f->m_next)
    {
        f->Synchronize(broadPhase, xf1, m_transform, startHeld);
    }
}

void qxBody::SetActive(bool flag)
{
    // Inside a step this would destroy contacts that the step is still using.
    if (m_world->IsLocked())
    {
        return;
    }

    if (flag == IsActive())
    {
        return;
    }

    // The contacts' EndContact calls run with the world locked.
    qxWorld::CallbackLock lock(m_world);

    if (flag)
    {
        m_flags |= activeFlag;

        // Contacts appear at the next contact search.
        qxBroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
        for (qxFixture* f = m_fixtureList; f; f = f->m_next)
        {
            f->CreateProxies(broadPhase, m_transform);
        }
    }
    else
    {
        m_flags &= ~activeFlag;

        qxBroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
        for (qxFixture* f = m_fixtureList; f; f = f->m_next)
        {
            f->DestroyProxies(broadPhase);
        }

        qxContactLink* link = m_contactList;
        while (link)
        {
            qxContactLink* link0 = link;
            link = link->next;
            m_world->m_contactManager.Destroy(link0->contact);
        }
        m_contactList = nullptr;
    }
}

void qxBody::SetLinearVelocity(const qxVec2& v)
{
    if (!qxAcceptInput(qxIsInRange(v)))
    {
        return;
    }

    if (m_type == staticBody)
    {
        return;
    }

    if (qxDot(v, v) > 0.0f)
    {
        SetAwake(true);
    }

    m_linearVelocity = v;
}

void qxBody::SetAngularVelocity(float w)
{
    if (!qxAcceptInput(qxIsInRange(w)))
    {
        return;
    }

    if (m_type == staticBody)
    {
        return;
    }

    if (w * w > 0.0f)
    {
        SetAwake(true);
    }

    m_angularVelocity = w;
}

void qxBody::ApplyForce(const qxVec2& force, const qxVec2& point)
{
    if (!qxAcceptInput(qxIsInRange(force) && qxIsValid(point)))
    {
        return;
    }

    if (m_type != dynamicBody)
    {
        return;
    }

    SetAwake(true);

    m_force += force;
    m_torque += qxCross(point - m_sweep.center, force);
}

void qxBody::ApplyTorque(float torque)
{
    if (!qxAcceptInput(qxIsInRange(torque)))
    {
        return;
    }

    if (m_type != dynamicBody)
    {
        return;
    }

    SetAwake(true);

    m_torque += torque;
}

void qxBody::ApplyLinearImpulse(const qxVec2& impulse, const qxVec2& point)
{
    if (!qxAcceptInput(qxIsInRange(impulse) && qxIsValid(point)))
    {
        return;
    }

    if (m_type != dynamicBody)
    {
        return;
    }

    SetAwake(true);

    m_linearVelocity += m_invMass * impulse;
    m_angularVelocity += m_invInertia * qxCross(point - m_sweep.center, impulse);
}

void qxBody::ApplyAngularImpulse(float impulse)
{
    if (!qxAcceptInput(qxIsInRange(impulse)))
    {
        return;
    }

    if (m_type != dynamicBody)
    {
        return;
    }

    SetAwake(true);

    m_angularVelocity += m_invInertia * impulse;
}

void qxBody::Dump()
{
    int32 bodyIndex = m_islandIndex;

    qxLog("{\n");
    qxLog("  qxBodyDef bd;\n");
    qxLog("  bd.type = qxBodyType(%d);\n", (int)m_type);
    qxLog("  bd.position.Set(%.15lef, %.15lef);\n", m_transform.position.x, m_transform.position.y);
    qxLog("  bd.angle = %.15lef;\n", m_sweep.angle);
    qxLog("  bd.linearVelocity.Set(%.15lef, %.15lef);\n", m_linearVelocity.x, m_linearVelocity.y);
    qxLog("  bd.angularVelocity = %.15lef;\n", m_angularVelocity);
    qxLog("  bd.linearDamping = %.15lef;\n", m_linearDamping);
    qxLog("  bd.angularDamping = %.15lef;\n", m_angularDamping);
    // The raw bit is printed; bool(4) still reads as true when the dump is compiled.
    qxLog("  bd.allowSleep = bool(%d);\n", m_flags & allowSleepFlag);
    qxLog("  bd.awake = bool(%d);\n", m_flags & awakeFlag);
    qxLog("  bd.fixedRotation = bool(%d);\n", m_flags & fixedRotationFlag);
    qxLog("  bd.bullet = bool(%d);\n", m_flags & bulletFlag);
    qxLog("  bd.active = bool(%d);\n", m_flags & activeFlag);
    qxLog("  bd.gravityScale = %.15lef;\n", m_gravityScale);
    qxLog("  bodies[%d] = m_world->CreateBody(&bd);\n", m_islandIndex);
    qxLog("\n");
    for (qxFixture* f = m_fixtureList; f; f = f->m_next)
    {
        qxLog("  {\n");
        f->Dump(bodyIndex);
        qxLog("  }\n");
    }
    qxLog("}\n");
}
