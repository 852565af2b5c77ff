#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/dynamics/qxWorldCallbacks.h"

class qxContact;
class qxFixture;
class qxJoint;
struct qxManifold;

// Records every contact and destruction callback in order, for exact-sequence assertions.
// Install it with both world->SetContactListener(&rec) and world->SetDestructionListener(&rec) as needed.
class RecordingListener : public qxContactListener, public qxDestructionListener
{
public:
    enum Kind
    {
        begin,
        end,
        preSolve,
        postSolve,
        goodbyeJoint,
        goodbyeFixture
    };

    struct Event
    {
        Kind kind;
        qxContact* contact;  // contact events only
        qxFixture* fixtureA; // contact events: the contact's fixtures at the time of the call
        qxFixture* fixtureB;
        qxJoint* joint;           // goodbyeJoint only
        qxFixture* fixture;       // goodbyeFixture only
        int32 pointCount;         // contact events: points of the current manifold
        int32 oldPointCount;      // preSolve: points of the old manifold
        bool touching;            // contact events: the contact's touching state during the call
        float normalImpulses[2];  // postSolve only
        float tangentImpulses[2]; // postSolve only
        int32 impulseCount;       // postSolve only
    };

    void BeginContact(qxContact* contact) override;
    void EndContact(qxContact* contact) override;
    void PreSolve(qxContact* contact, const qxManifold* oldManifold) override;
    void PostSolve(qxContact* contact, const qxContactImpulse* impulse) override;
    void SayGoodbye(qxJoint* joint) override;
    void SayGoodbye(qxFixture* fixture) override;

    void Clear() { events.clear(); }

    // Number of recorded events of one kind.
    int Count(Kind kind) const;

    // Events of the given kinds only (all kinds when the list is empty).
    std::vector<Event> Only(std::initializer_list<Kind> kinds) const;

    // The recorded kinds as a compact text such as "begin presolve end", optionally without post-solve events,
    // which are many and depend on the solver.
    std::string Sequence(bool withPostSolve = false) const;

    static const char* KindName(Kind kind);

    std::vector<Event> events;

    // Called from PreSolve after recording, e.g. to disable the contact or change its friction.
    std::function<void(qxContact*, const qxManifold*)> onPreSolve;
    // Called from BeginContact after recording.
    std::function<void(qxContact*)> onBegin;
    // Called from EndContact after recording.
    std::function<void(qxContact*)> onEnd;
    // Called from the two SayGoodbye calls after recording.
    std::function<void(qxJoint*)> onGoodbyeJoint;
    std::function<void(qxFixture*)> onGoodbyeFixture;
};
