/*
 * Turns the world's callbacks into a list of events that tests can count, filter or read as text.
 * Each callback appends its event before running its hook, if it has one, so a hook already finds
 * its own event in the list, and callbacks it triggers are recorded after it. The queries only
 * read the list, which grows until it is cleared.
 */
#include "tests/support/RecordingListener.h"

#include "engine/collision/qxCollision.h"
#include "engine/dynamics/contacts/qxContact.h"

namespace
{
// Copies the counts and flags at the moment of the call, since the contact may change or be
// destroyed later; after that the stored pointers serve only to tell objects apart.
RecordingListener::Event ContactEvent(RecordingListener::Kind kind, qxContact* contact)
{
    // Zeroing first leaves null or 0 in the fields that the kind does not use.
    RecordingListener::Event e = {};
    e.kind = kind;
    e.contact = contact;
    e.fixtureA = contact->GetFixtureA();
    e.fixtureB = contact->GetFixtureB();
    e.pointCount = contact->GetManifold()->pointCount;
    e.touching = contact->IsTouching();
    return e;
}
} // namespace

void RecordingListener::BeginContact(qxContact* contact)
{
    events.push_back(ContactEvent(begin, contact));
    if (onBegin)
    {
        onBegin(contact);
    }
}

void RecordingListener::EndContact(qxContact* contact)
{
    events.push_back(ContactEvent(end, contact));
    if (onEnd)
    {
        onEnd(contact);
    }
}

void RecordingListener::PreSolve(qxContact* contact, const qxManifold* oldManifold)
{
    Event e = ContactEvent(preSolve, contact);
    e.oldPointCount = oldManifold->pointCount;
    events.push_back(e);
    if (onPreSolve)
    {
        onPreSolve(contact, oldManifold);
    }
}

void RecordingListener::PostSolve(qxContact* contact, const qxContactImpulse* impulse)
{
    Event e = ContactEvent(postSolve, contact);
    e.impulseCount = impulse->count;
    // The event has room for two points. With a count of 1, index 1 keeps its 0, so impulseCount
    // tells which entries were filled.
    for (int32 i = 0; i < impulse->count && i < 2; ++i)
    {
        e.normalImpulses[i] = impulse->normalImpulses[i];
        e.tangentImpulses[i] = impulse->tangentImpulses[i];
    }
    events.push_back(e);
}

void RecordingListener::SayGoodbye(qxJoint* joint)
{
    Event e = {};
    e.kind = goodbyeJoint;
    e.joint = joint;
    events.push_back(e);
    if (onGoodbyeJoint)
    {
        onGoodbyeJoint(joint);
    }
}

void RecordingListener::SayGoodbye(qxFixture* fixture)
{
    Event e = {};
    e.kind = goodbyeFixture;
    e.fixture = fixture;
    events.push_back(e);
    if (onGoodbyeFixture)
    {
        onGoodbyeFixture(fixture);
    }
}

int RecordingListener::Count(Kind kind) const
{
    int n = 0;
    for (const Event& e : events)
    {
        if (e.kind == kind)
        {
            ++n;
        }
    }
    return n;
}

std::vector<RecordingListener::Event> RecordingListener::Only(std::initializer_list<Kind> kinds) const
{
    std::vector<Event> out;
    for (const Event& e : events)
    {
        bool wanted = kinds.size() == 0;
        for (Kind k : kinds)
        {
            wanted = wanted || e.kind == k;
        }
        if (wanted)
        {
            out.push_back(e);
        }
    }
    return out;
}

std::string RecordingListener::Sequence(bool withPostSolve) const
{
    std::string text;
    for (const Event& e : events)
    {
        // Skipped before the separator is added, so begin, postSolve, end gives "begin end" with a
        // single space.
        if (e.kind == postSolve && withPostSolve == false)
        {
            continue;
        }
        if (text.empty() == false)
        {
            text += ' ';
        }
        text += KindName(e.kind);
    }
    return text;
}

const char* RecordingListener::KindName(Kind kind)
{
    switch (kind)
    {
    case begin:
        return "begin";
    case end:
        return "end";
    case preSolve:
        return "presolve";
    case postSolve:
        return "postsolve";
    case goodbyeJoint:
        return "goodbye-joint";
    case goodbyeFixture:
        return "goodbye-fixture";
    }
    // Reached only by a value outside the enum; without a default label, compilers can warn about
    // a kind that has no case.
    return "?";
}
