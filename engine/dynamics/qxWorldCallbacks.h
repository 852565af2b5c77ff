#pragma once

#include "engine/foundation/qxSettings.h"
#include "engine/foundation/qxMath.h"

class qxFixture;
class qxJoint;
class qxContact;
struct qxManifold;

// Told about joints and fixtures that go away implicitly because their body is destroyed.
class qxDestructionListener
{
public:
    virtual ~qxDestructionListener() {}

    virtual void SayGoodbye(qxJoint* joint) = 0;
    virtual void SayGoodbye(qxFixture* fixture) = 0;
};

// Decides whether two fixtures may get a contact. The default rule works on the fixtures' filters.
class qxContactFilter
{
public:
    virtual ~qxContactFilter() {}

    virtual bool ShouldCollide(qxFixture* fixtureA, qxFixture* fixtureB);
};

// The impulses the solver applied to a contact, indexed like the manifold points.
struct qxContactImpulse
{
    float normalImpulses[qx_manifoldPointCapacity];
    float tangentImpulses[qx_manifoldPointCapacity];
    int32 count;
};

// Contact events. Called while the world is locked: record, do not restructure the world.
class qxContactListener
{
public:
    virtual ~qxContactListener() {}

    virtual void BeginContact(qxContact* contact) { (void)contact; }
    virtual void EndContact(qxContact* contact) { (void)contact; }
    virtual void PreSolve(qxContact* contact, const qxManifold* oldManifold)
    {
        (void)contact;
        (void)oldManifold;
    }
    // On a world with a task system (qxWorld::SetTaskSystem) every island is solved before the first PostSolve;
    // the calls then come island by island in the usual order, each island's right before its sleep check, so a
    // listener that changes the bodies of the contact's own island leaves the same world as without. What cannot
    // hold there: a PostSolve that changes the bodies, contacts or joints of another island (a later island is
    // already solved from their old state), or that reads the motion or the awake state of another island's
    // bodies (a later island's are already solved). The other callbacks and the contact filter see no difference.
    virtual void PostSolve(qxContact* contact, const qxContactImpulse* impulse)
    {
        (void)contact;
        (void)impulse;
    }
};

// Box query: return false to end the query.
class qxQueryCallback
{
public:
    virtual ~qxQueryCallback() {}

    virtual bool ReportFixture(qxFixture* fixture) = 0;
};

// Ray cast: return -1 to ignore the fixture, 0 to stop, a fraction to clip the ray, 1 to go on unclipped.
class qxRayCastCallback
{
public:
    virtual ~qxRayCastCallback() {}

    virtual float ReportFixture(qxFixture* fixture, const qxVec2& point, const qxVec2& normal, float fraction) = 0;
};
