#ifndef QX_FIXTURE_H
#define QX_FIXTURE_H

#include <cassert>

#include "engine/dynamics/qxBody.h"
#include "engine/foundation/qxInputCheck.h"
#include "engine/collision/qxCollision.h"
#include "engine/collision/shapes/qxShape.h"

class qxBlockAllocator;
class qxBroadPhase;
class qxFixture;

// Collision filtering data. Equal non-zero groups decide alone: positive always collide, negative never.
struct qxFilter
{
    qxFilter()
    {
        categoryBits = 0x0001;
        maskBits = 0xFFFF;
        groupIndex = 0;
    }

    uint16 categoryBits;
    uint16 maskBits;
    int16 groupIndex;
};

struct qxFixtureDef
{
    qxFixtureDef()
    {
        shape = nullptr;
        userData = nullptr;
        friction = 0.2f;
        restitution = 0.0f;
        density = 0.0f;
        isSensor = false;
    }

    // Cloned by the fixture; the caller keeps ownership of this one.
    const qxShape* shape;
    void* userData;
    float friction;
    float restitution;
    float density;
    bool isSensor;
    qxFilter filter;
};

// True when the definition has a valid shape (qxIsValid on shapes), finite material numbers with a friction not
// below zero, and, with a density, finite mass properties.
bool qxIsValid(const qxFixtureDef& def);

// One broad-phase proxy per shape child; its address is the proxy's user data.
struct qxFixtureProxy
{
    qxAABB aabb;
    qxFixture* fixture;
    int32 childIndex;
    int32 proxyId;
};

class qxFixture
{
public:
    qxShape::Type GetType() const { return m_shape->GetType(); }
    qxShape* GetShape() { return m_shape; }
    const qxShape* GetShape() const { return m_shape; }

    // Wakes the body when the switch changes; existing contacts read it anew at their next update.
    void SetSensor(bool sensor);
    bool IsSensor() const { return m_isSensor; }

    // Existing contacts of this fixture are filtered again at the next collision pass.
    void SetFilterData(const qxFilter& filter);
    const qxFilter& GetFilterData() const { return m_filter; }
    void Refilter();

    qxBody* GetBody() { return m_body; }
    const qxBody* GetBody() const { return m_body; }
    qxFixture* GetNext() { return m_next; }
    const qxFixture* GetNext() const { return m_next; }

    void* GetUserData() const { return m_userData; }
    void SetUserData(void* data) { m_userData = data; }

    bool TestPoint(const qxVec2& p) const { return m_shape->TestPoint(m_body->GetTransform(), p); }
    bool RayCast(qxRayCastOutput* output, const qxRayCastInput& input, int32 childIndex) const
    {
        return m_shape->RayCast(output, input, m_body->GetTransform(), childIndex);
    }
    void GetMassData(qxMassData* massData) const { m_shape->ComputeMass(massData, m_density); }

    // Changing the density does not recompute the body's mass: call ResetMassData for that. The three material
    // setters ignore a number that is not finite.
    void SetDensity(float density) { qxAssignValid(m_density, density); }
    float GetDensity() const { return m_density; }
    float GetFriction() const { return m_friction; }
    // Ignored below zero too: friction is mixed by a square root.
    void SetFriction(float friction)
    {
        if (qxAcceptInput(qxIsValid(friction) && friction >= 0.0f))
        {
            m_friction = friction;
        }
    }
    float GetRestitution() const { return m_restitution; }
    void SetRestitution(float restitution) { qxAssignValid(m_restitution, restitution); }

    // The fat box the broad-phase holds for a child, as last synchronised.
    const qxAABB& GetAABB(int32 childIndex) const
    {
        assert(0 <= childIndex && childIndex < m_proxyCount);
        return m_proxies[childIndex].aabb;
    }
    int32 GetProxyCount() const { return m_proxyCount; }
    const qxFixtureProxy* GetProxies() const { return m_proxies; }

    // Writes the fixture block of the world dump.
    void Dump(int32 bodyIndex);

private:
    friend class qxBody;
    friend class qxWorld;
    friend class qxContact;
    friend class qxContactManager;

    qxFixture();

    void Create(qxBlockAllocator* allocator, qxBody* body, const qxFixtureDef* def);
    void Destroy(qxBlockAllocator* allocator);

    void CreateProxies(qxBroadPhase* broadPhase, const qxTransform& xf);
    void DestroyProxies(qxBroadPhase* broadPhase);

    void Synchronize(qxBroadPhase* broadPhase, const qxTransform& xf1, const qxTransform& xf2);

    float m_density;

    qxFixture* m_next;
    qxBody* m_body;

    qxShape* m_shape;

    float m_friction;
    float m_restitution;

    qxFixtureProxy* m_proxies;
    int32 m_proxyCount;

    qxFilter m_filter;

    bool m_isSensor;

    void* m_userData;
};

#endif
