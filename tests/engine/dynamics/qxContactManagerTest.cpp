#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/collision/internal/qxPairSet.h"
#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxContactManager.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/SeededRandom.h"
#include "tests/support/WorldFixture.h"

namespace
{
class ContactManagerTest : public WorldFixture
{
protected:
    ContactManagerTest()
    {
        // With no gravity the bodies stay where a test puts them; a test that wants a fall sets
        // gravity itself.
        World()->SetGravity(qxVec2(0.0f, 0.0f));
        World()->SetContactListener(&rec);
    }

    qxBody* MakeBody(qxBodyType type, const qxVec2& position)
    {
        qxBodyDef bd;
        bd.type = type;
        bd.position = position;
        return World()->CreateBody(&bd);
    }

    // h is half the side, so two such boxes overlap along an axis when their centres are nearer
    // than the sum of their h values. With 1.0 and 0.5 the limit is 1.5: centres 1.4 apart touch,
    // 1.6 apart do not.
    qxFixture* AddBoxFixture(qxBody* body, float h, const qxFilter& filter = qxFilter())
    {
        qxPolygonShape box;
        box.SetAsBox(h, h);
        qxFixtureDef fd;
        fd.shape = &box;
        fd.density = 1.0f;
        fd.filter = filter;
        return body->CreateFixture(&fd);
    }

    qxFixture* AddCircleFixture(qxBody* body, float radius)
    {
        qxCircleShape circle;
        circle.m_radius = radius;
        return body->CreateFixture(&circle, 1.0f);
    }

    qxFixture* AddEdge(qxBody* body, const qxVec2& a, const qxVec2& b)
    {
        qxEdgeShape edge;
        edge.Set(a, b);
        return body->CreateFixture(&edge, 0.0f);
    }

    // Collides without moving anything.
    void Collide() { World()->Step(0.0f, 8, 3); }

    // Collects events until Clear is called. Some tests also hook it to a world of their own, so
    // it may hold events from more than one world.
    RecordingListener rec;
};

// A manager built on its own, outside a world, already points at the shared default filter and
// listener, while its allocator is still null.
TEST_F(ContactManagerTest, NewManagerUsesTheDefaults)
{
    qxContactManager manager;
    EXPECT_EQ(manager.m_contactList, nullptr);
    EXPECT_EQ(manager.m_contactCount, 0);
    EXPECT_EQ(manager.m_contactFilter, &qx_defaultFilter);
    EXPECT_EQ(manager.m_contactListener, &qx_defaultListener);
    EXPECT_EQ(manager.m_allocator, nullptr);
}

TEST_F(ContactManagerTest, PolygonAndCircleGivePolygonFirstInEitherOrder)
{
    // The broad-phase reports the smaller proxy id first: creating the circle first hands AddPair (circle, polygon).
    for (bool circleFirst : {true, false})
    {
        // A new world on each pass lets the order of creation alone decide which fixture has the
        // smaller proxy id.
        qxWorld w(qxVec2(0.0f, 0.0f));
        qxBodyDef bd;
        bd.type = dynamicBody;
        qxPolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        qxCircleShape circle;
        circle.m_radius = 0.5f;

        qxFixture* circleFixture = nullptr;
        qxFixture* boxFixture = nullptr;
        if (circleFirst)
        {
            circleFixture = w.CreateBody(&bd)->CreateFixture(&circle, 1.0f);
            // Half-width 0.5 and radius 0.5 reach 1.0 together, so at 0.8 the shapes overlap by
            // 0.2 whichever one sits at the origin.
            bd.position.Set(0.8f, 0.0f);
            boxFixture = w.CreateBody(&bd)->CreateFixture(&box, 1.0f);
        }
        else
        {
            boxFixture = w.CreateBody(&bd)->CreateFixture(&box, 1.0f);
            bd.position.Set(0.8f, 0.0f);
            circleFixture = w.CreateBody(&bd)->CreateFixture(&circle, 1.0f);
        }
        w.Step(0.0f, 8, 3);

        // Must stop the test on failure, because the lines below dereference the head of the
        // contact list.
        ASSERT_EQ(w.GetContactCount(), 1) << circleFirst;
        qxContact* c = w.GetContactList();
        // The polygon has to be fixture A on both passes, so on the circle-first pass the pair
        // must have been swapped on its way to the contact.
        EXPECT_EQ(c->GetFixtureA(), boxFixture) << circleFirst;
        EXPECT_EQ(c->GetFixtureB(), circleFixture) << circleFirst;
        EXPECT_TRUE(c->IsTouching());
        EXPECT_EQ(c->GetManifold()->pointCount, 1);
        // Each body lists the contact once, naming the other body.
        ASSERT_NE(boxFixture->GetBody()->GetContactList(), nullptr);
        EXPECT_EQ(boxFixture->GetBody()->GetContactList()->contact, c);
        EXPECT_EQ(boxFixture->GetBody()->GetContactList()->other, circleFixture->GetBody());
        EXPECT_EQ(circleFixture->GetBody()->GetContactList()->other, boxFixture->GetBody());
    }
}

TEST_F(ContactManagerTest, EdgesAndChainsNeverCollideWithEachOther)
{
    // The stick's edge crosses the ground's edge at the origin and its chain lies exactly on the
    // ground's chain. Only the rule about shape types can therefore keep the count at zero, not
    // distance.
    qxBody* ground = MakeBody(staticBody, qxVec2(0.0f, 0.0f));
    AddEdge(ground, qxVec2(-5.0f, 0.0f), qxVec2(5.0f, 0.0f));
    qxChainShape chain;
    const qxVec2 vs[3] = {qxVec2(-5.0f, 0.5f), qxVec2(0.0f, 0.0f), qxVec2(5.0f, 0.5f)};
    chain.CreateChain(vs, 3);
    ground->CreateFixture(&chain, 0.0f);

    qxBody* stick = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    AddEdge(stick, qxVec2(-1.0f, -1.0f), qxVec2(1.0f, 1.0f));
    stick->CreateFixture(&chain, 0.0f);
    Collide();
    EXPECT_EQ(World()->GetContactCount(), 0);

    // A polygon on the same body does meet them: one contact with the edge, one per chain child it reaches.
    qxFixture* box = AddBoxFixture(stick, 0.25f);
    Collide();
    EXPECT_EQ(World()->GetContactCount(), 3);

    // Reporting the same pairs again finds the existing contacts, child by child.
    box->Refilter();
    // The position does not change; the call is there because SetTransform looks for new pairs at
    // once. The count is read without a step, so a duplicate could not be tidied away first.
    stick->SetTransform(stick->GetPosition(), 0.0f);
    EXPECT_EQ(World()->GetContactCount(), 3);
}

TEST_F(ContactManagerTest, WorksWithoutFilterOrListener)
{
    // Null is a legal value for both: pairs are then accepted without asking, and events go
    // nowhere. The recorder installed by the constructor must stay empty for that reason.
    World()->SetContactFilter(nullptr);
    World()->SetContactListener(nullptr);
    qxBody* a = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    AddBoxFixture(a, 0.5f);
    qxBody* b = MakeBody(dynamicBody, qxVec2(0.9f, 0.0f));
    AddBoxFixture(b, 0.5f);
    Collide();
    ASSERT_EQ(World()->GetContactCount(), 1);
    EXPECT_TRUE(World()->GetContactList()->IsTouching());
    // The contact has to end while there is no listener, so the path that would report the end is
    // run as well as the one for the beginning.
    b->SetTransform(qxVec2(10.0f, 0.0f), 0.0f);
    Collide();
    EXPECT_EQ(World()->GetContactCount(), 0);
    EXPECT_EQ(rec.Sequence(), "");
}

// The three shapes share one centre and overlap fully, so a count of zero can come only from their
// having the same body.
TEST_F(ContactManagerTest, FixturesOfOneBodyNeverCollide)
{
    qxBody* body = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    AddBoxFixture(body, 1.0f);
    AddBoxFixture(body, 0.5f);
    AddCircleFixture(body, 0.75f);
    Collide();
    EXPECT_EQ(World()->GetContactCount(), 0);
}

// An equal, non-zero group settles the matter by its sign. Otherwise the bits decide, and both
// masks must accept the other's category: in the seventh row A's mask 0x0004 meets B's category
// 0x0004 and B's mask 0x0002 meets A's category 0x0002, so the pair collides.
TEST_F(ContactManagerTest, DefaultFilterRules)
{
    struct Case
    {
        uint16 categoryA, maskA;
        int16 groupA;
        uint16 categoryB, maskB;
        int16 groupB;
        bool collide;
    };
    const Case cases[] = {
        {0x0001, 0xFFFF, 0, 0x0001, 0xFFFF, 0, true},    // defaults
        {0x0001, 0xFFFF, -3, 0x0001, 0xFFFF, -3, false}, // same negative group beats matching bits
        {0x0001, 0x0000, 5, 0x0002, 0x0000, 5, true},    // same positive group beats refusing bits
        {0x0001, 0xFFFF, 2, 0x0001, 0xFFFF, -2, true},   // different groups: the bits decide
        {0x0001, 0x0002, 2, 0x0001, 0xFFFF, 3, false},   // A's mask does not take B's category
        {0x0002, 0xFFFF, 0, 0x0001, 0x0001, 0, false},   // B's mask does not take A's category
        {0x0002, 0x0004, 0, 0x0004, 0x0002, 0, true},    // both ways accepted
        {0x0001, 0xFFFF, -1, 0x0001, 0xFFFF, 0, true},   // a group against no group: the bits decide
    };
    // Fixtures from earlier rows stay on these two bodies. That does no harm, since the filter is
    // called directly on the newest pair and the world is never stepped.
    qxBody* a = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    qxBody* b = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    for (const Case& c : cases)
    {
        qxFilter fa;
        fa.categoryBits = c.categoryA;
        fa.maskBits = c.maskA;
        fa.groupIndex = c.groupA;
        qxFilter fb;
        fb.categoryBits = c.categoryB;
        fb.maskBits = c.maskB;
        fb.groupIndex = c.groupB;
        qxFixture* fixtureA = AddBoxFixture(a, 1.0f, fa);
        qxFixture* fixtureB = AddBoxFixture(b, 1.0f, fb);
        // The subtraction gives the row number for the failure message, which works only because c
        // is a reference into the array and not a copy.
        EXPECT_EQ(qx_defaultFilter.ShouldCollide(fixtureA, fixtureB), c.collide) << &c - cases;
        // Asked again with the arguments swapped, since the answer must not depend on which
        // fixture comes first.
        EXPECT_EQ(qx_defaultFilter.ShouldCollide(fixtureB, fixtureA), c.collide) << &c - cases;
    }
}

TEST_F(ContactManagerTest, GroupsDecideContactsInTheWorld)
{
    struct Case
    {
        int16 group;
        uint16 mask;
        int contacts;
    };
    // Both boxes get the same filter. Group -3 refuses despite a full mask, group 5 accepts
    // despite an empty one, and with group 0 the mask alone gives no contact or one.
    const Case cases[] = {{-3, 0xFFFF, 0}, {5, 0x0000, 1}, {0, 0x0000, 0}, {0, 0xFFFF, 1}};
    for (const Case& c : cases)
    {
        qxWorld w(qxVec2(0.0f, 0.0f));
        qxBodyDef bd;
        bd.type = dynamicBody;
        qxPolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        qxFixtureDef fd;
        fd.shape = &box;
        fd.filter.groupIndex = c.group;
        fd.filter.maskBits = c.mask;
        w.CreateBody(&bd)->CreateFixture(&fd);
        // Centres 0.5 apart with half-size 0.5 overlap by half a box, so a missing contact is the
        // filter's doing.
        bd.position.Set(0.5f, 0.0f);
        w.CreateBody(&bd)->CreateFixture(&fd);
        w.Step(0.0f, 8, 3);
        EXPECT_EQ(w.GetContactCount(), c.contacts) << c.group << " " << c.mask;
    }
}

// Turns down a pair if either fixture is a circle, so the result does not hang on the order of the
// arguments.
class RefuseCircles : public qxContactFilter
{
public:
    bool ShouldCollide(qxFixture* fixtureA, qxFixture* fixtureB) override
    {
        // Counted before the decision, so refused pairs are included in the total.
        ++calls;
        return fixtureA->GetType() != qxShape::circle && fixtureB->GetType() != qxShape::circle;
    }
    int calls = 0;
};

TEST_F(ContactManagerTest, CustomFilterIsAskedForEveryNewPair)
{
    RefuseCircles filter;
    World()->SetContactFilter(&filter);
    qxBody* ground = MakeBody(staticBody, qxVec2(0.0f, 0.0f));
    AddBoxFixture(ground, 2.0f);
    // The circle and the small box overlap opposite sides of the ground box and are 4 apart from
    // each other. Only two pairs ever reach the filter, and one of them contains the circle.
    AddCircleFixture(MakeBody(dynamicBody, qxVec2(2.0f, 0.0f)), 0.5f);
    AddBoxFixture(MakeBody(dynamicBody, qxVec2(-2.0f, 0.0f)), 0.5f);
    Collide();
    EXPECT_EQ(filter.calls, 2);
    EXPECT_EQ(World()->GetContactCount(), 1);
    ASSERT_NE(World()->GetContactList(), nullptr);
    // Shows that the surviving contact is the box's and not the circle's.
    EXPECT_EQ(World()->GetContactList()->GetFixtureB()->GetType(), qxShape::polygon);
}

TEST_F(ContactManagerTest, JointWithoutCollideConnectedSuppressesContacts)
{
    for (bool collideConnected : {false, true})
    {
        rec.Clear();
        qxWorld w(qxVec2(0.0f, 0.0f));
        // The fixture's recorder listens to this local world, which is why it is cleared at the
        // start of each pass.
        w.SetContactListener(&rec);
        qxBodyDef bd;
        bd.type = dynamicBody;
        qxPolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        qxBody* a = w.CreateBody(&bd);
        a->CreateFixture(&box, 1.0f);
        bd.position.Set(0.9f, 0.0f);
        qxBody* b = w.CreateBody(&bd);
        b->CreateFixture(&box, 1.0f);
        // The contact must exist before the joint does, so that the joint is shown to remove a
        // contact and not merely to prevent one.
        w.Step(0.0f, 8, 3);
        ASSERT_EQ(w.GetContactCount(), 1);

        qxRevoluteJointDef jd;
        jd.Initialize(a, b, qxVec2(0.45f, 0.0f));
        jd.collideConnected = collideConnected;
        ASSERT_NE(w.CreateJoint(&jd), nullptr);
        // Drops the begin and presolve of the step above, leaving only what the joint causes.
        rec.Clear();
        w.Step(0.0f, 8, 3);

        EXPECT_EQ(w.GetContactCount(), collideConnected ? 1 : 0) << collideConnected;
        // Without collideConnected the touching contact is destroyed in the next step and reports
        // its end. With it the contact lives on and has only its usual presolve.
        EXPECT_EQ(rec.Sequence(), collideConnected ? "presolve" : "end") << collideConnected;

        // Looking for the pair again does not bring the contact back while the joint holds.
        a->GetFixtureList()->Refilter();
        qxtest::StepWorld(&w, 2);
        EXPECT_EQ(w.GetContactCount(), collideConnected ? 1 : 0) << collideConnected;
    }
}

// The half-sizes add up to 1.5, so the heights used below mean: 1.4 overlaps by 0.1, 1.6 leaves a
// gap of 0.1, 1.45 overlaps by 0.05, and 10 is far out of reach. Begin and end mark a change of
// touching; presolve comes with each update while touching.
TEST_F(ContactManagerTest, ExactEventSequenceAsABoxIsMovedAround)
{
    qxBody* ground = MakeBody(staticBody, qxVec2(0.0f, 0.0f));
    AddBoxFixture(ground, 1.0f);
    qxBody* box = MakeBody(dynamicBody, qxVec2(0.0f, 1.4f));
    AddBoxFixture(box, 0.5f);

    Collide();
    EXPECT_EQ(rec.Sequence(), "begin presolve");
    rec.Clear();
    Collide();
    EXPECT_EQ(rec.Sequence(), "presolve");
    rec.Clear();

    // Apart, but the fat boxes still overlap: the contact stays and reports its end.
    box->SetTransform(qxVec2(0.0f, 1.6f), 0.0f);
    Collide();
    EXPECT_EQ(rec.Sequence(), "end");
    EXPECT_EQ(World()->GetContactCount(), 1);
    EXPECT_FALSE(World()->GetContactList()->IsTouching());
    rec.Clear();
    Collide();
    EXPECT_EQ(rec.Sequence(), "");
    rec.Clear();

    // Touching again on the same surviving contact must give a new begin, just as a new contact
    // would.
    box->SetTransform(qxVec2(0.0f, 1.45f), 0.0f);
    Collide();
    EXPECT_EQ(rec.Sequence(), "begin presolve");
    rec.Clear();

    // Far away: the broad-phase boxes part and the contact is destroyed, reporting its end once.
    box->SetTransform(qxVec2(0.0f, 10.0f), 0.0f);
    Collide();
    EXPECT_EQ(rec.Sequence(), "end");
    EXPECT_EQ(World()->GetContactCount(), 0);
    EXPECT_EQ(box->GetContactList(), nullptr);
    EXPECT_EQ(ground->GetContactList(), nullptr);
    rec.Clear();
    // A further step must stay silent, as the end has already been reported.
    Collide();
    EXPECT_EQ(rec.Sequence(), "");
}

TEST_F(ContactManagerTest, NewContactsGoToTheHeadOfEveryListAndAreUpdatedInThatOrder)
{
    qxBody* ground = MakeBody(staticBody, qxVec2(0.0f, 0.0f));
    AddBoxFixture(ground, 2.0f);
    qxBody* a = MakeBody(dynamicBody, qxVec2(-10.0f, 0.0f));
    AddBoxFixture(a, 0.5f);
    qxBody* b = MakeBody(dynamicBody, qxVec2(10.0f, 0.0f));
    AddBoxFixture(b, 0.5f);
    // Both small boxes start 10 away from the ground box, so their pairs can appear only through
    // the moves below.
    Collide();
    ASSERT_EQ(World()->GetContactCount(), 0);

    // One pair at a time: moving a body finds its pair at once.
    a->SetTransform(qxVec2(-1.0f, 2.4f), 0.0f);
    ASSERT_EQ(World()->GetContactCount(), 1);
    qxContact* first = World()->GetContactList();
    // The two small boxes end up 2 apart with half-size 0.5, so they form no pair with each other
    // and the count rises by exactly one. Each overlaps the ground box by 0.1 in height.
    b->SetTransform(qxVec2(1.0f, 2.4f), 0.0f);
    ASSERT_EQ(World()->GetContactCount(), 2);
    qxContact* second = World()->GetContactList();

    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetNext(), first);
    EXPECT_EQ(first->GetNext(), nullptr);

    // The ground takes part in both contacts, so its own list shows the order: the newest link at
    // the head, with prev and next agreeing in both directions.
    qxContactLink* head = ground->GetContactList();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->contact, second);
    EXPECT_EQ(head->other, b);
    EXPECT_EQ(head->prev, nullptr);
    ASSERT_NE(head->next, nullptr);
    EXPECT_EQ(head->next->contact, first);
    EXPECT_EQ(head->next->other, a);
    EXPECT_EQ(head->next->prev, head);
    EXPECT_EQ(head->next->next, nullptr);
    EXPECT_EQ(a->GetContactList()->other, ground);
    EXPECT_EQ(b->GetContactList()->other, ground);

    // The narrow phase walks the manager's list: the newer contact reports first.
    Collide();
    // Nothing was reported while the contacts were being created; both begins come from the step
    // just above.
    std::vector<RecordingListener::Event> begins = rec.Only({RecordingListener::begin});
    ASSERT_EQ(begins.size(), 2u);
    EXPECT_EQ(begins[0].contact, second);
    EXPECT_EQ(begins[1].contact, first);

    // Removing the head fixes the heads of the lists it was in.
    b->SetTransform(qxVec2(10.0f, 0.0f), 0.0f);
    Collide();
    EXPECT_EQ(World()->GetContactList(), first);
    EXPECT_EQ(ground->GetContactList()->contact, first);
    EXPECT_EQ(ground->GetContactList()->prev, nullptr);
    EXPECT_EQ(b->GetContactList(), nullptr);
}

TEST_F(ContactManagerTest, ContactsBetweenSleepingBodiesAreNotUpdated)
{
    qxBody* ground = MakeBody(staticBody, qxVec2(0.0f, 0.0f));
    AddBoxFixture(ground, 1.0f);
    qxBody* box = MakeBody(dynamicBody, qxVec2(0.0f, 1.4f));
    AddBoxFixture(box, 0.5f);
    Collide();
    rec.Clear();

    // The ground is static, so putting the box to sleep leaves no awake dynamic body in the
    // contact. Updates stop, yet the touching state is kept and no end is reported.
    box->SetAwake(false);
    Collide();
    Collide();
    EXPECT_EQ(rec.Sequence(), "");
    EXPECT_TRUE(World()->GetContactList()->IsTouching());
    EXPECT_FALSE(box->IsAwake());

    box->SetAwake(true);
    Collide();
    // Presolve without begin: the contact went on touching during the sleep, so waking is not a
    // change.
    EXPECT_EQ(rec.Sequence(), "presolve");
}

TEST_F(ContactManagerTest, DestroyingATouchingContactWakesBothBodies)
{
    qxBody* a = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    AddBoxFixture(a, 0.5f);
    qxBody* b = MakeBody(dynamicBody, qxVec2(0.9f, 0.0f));
    AddBoxFixture(b, 0.5f);
    Collide();
    // The manifold must hold points here, since that is what makes destroying the contact wake the
    // bodies. The next test covers the same removal with no points.
    ASSERT_GT(World()->GetContactList()->GetManifold()->pointCount, 0);
    rec.Clear();

    a->SetAwake(false);
    b->SetAwake(false);
    // A control body without contacts. It must stay asleep, which shows that the waking is limited
    // to the two bodies of the destroyed contact.
    qxBody* c = MakeBody(dynamicBody, qxVec2(5.0f, 0.0f));
    c->SetAwake(false);
    // Deactivating a body destroys its contacts at once, so the end is recorded without a step.
    a->SetActive(false);
    EXPECT_EQ(rec.Sequence(), "end");
    EXPECT_TRUE(a->IsAwake());
    EXPECT_TRUE(b->IsAwake());
    EXPECT_FALSE(c->IsAwake());
}

TEST_F(ContactManagerTest, DestroyingAContactWithoutPointsLeavesBodiesAsleep)
{
    qxBody* a = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    AddBoxFixture(a, 0.5f);
    // A gap of 0.1 between the boxes: near enough for a contact to exist, too far for it to have
    // manifold points.
    qxBody* b = MakeBody(dynamicBody, qxVec2(1.1f, 0.0f));
    AddBoxFixture(b, 0.5f);
    Collide();
    ASSERT_EQ(World()->GetContactCount(), 1);
    ASSERT_FALSE(World()->GetContactList()->IsTouching());
    rec.Clear();

    a->SetAwake(false);
    b->SetAwake(false);
    a->SetActive(false);
    EXPECT_EQ(World()->GetContactCount(), 0);
    EXPECT_EQ(rec.Sequence(), "");
    // b lost a contact but was not resting on anything through it, so there is no reason to wake
    // it.
    EXPECT_FALSE(b->IsAwake());
}

TEST_F(ContactManagerTest, NewContactWakesBothBodies)
{
    qxBody* a = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    AddBoxFixture(a, 0.5f);
    qxBody* b = MakeBody(dynamicBody, qxVec2(5.0f, 0.0f));
    AddBoxFixture(b, 0.5f);
    Collide();
    ASSERT_EQ(World()->GetContactCount(), 0);
    a->SetAwake(false);
    b->SetAwake(false);
    // Close enough for the fat boxes to overlap, not for the shapes to touch.
    b->SetTransform(qxVec2(1.15f, 0.0f), 0.0f);
    ASSERT_EQ(World()->GetContactCount(), 1);
    // a was not moved, so its waking comes from the new contact alone.
    EXPECT_TRUE(a->IsAwake());
    EXPECT_TRUE(b->IsAwake());
    // No event until an update finds them touching.
    EXPECT_EQ(rec.Sequence(), "");
}

TEST_F(ContactManagerTest, TouchingChangeWakesBodiesUnlessASensorIsInvolved)
{
    for (bool sensor : {false, true})
    {
        rec.Clear();
        qxWorld w(qxVec2(0.0f, 0.0f));
        w.SetContactListener(&rec);
        qxBodyDef bd;
        bd.type = dynamicBody;
        qxPolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        qxFixtureDef fd;
        fd.shape = &box;
        fd.density = 1.0f;
        qxBody* sleeper = w.CreateBody(&bd);
        sleeper->CreateFixture(&fd);
        bd.position.Set(1.1f, 0.0f);
        qxBody* mover = w.CreateBody(&bd);
        // Set after the sleeper's fixture was created, so on the second pass only the mover is a
        // sensor. One sensor in the pair is enough to change the behaviour.
        fd.isSensor = sensor;
        mover->CreateFixture(&fd);
        // The contact exists before the touch, so its creation does not wake anyone later.
        w.Step(0.0f, 8, 3);
        ASSERT_EQ(w.GetContactCount(), 1);

        // Only one body sleeps. The mover stays awake, so the contact is still updated and the
        // change in touching can be noticed.
        sleeper->SetAwake(false);
        mover->SetTransform(qxVec2(0.9f, 0.0f), 0.0f);
        w.Step(0.0f, 8, 3);
        EXPECT_EQ(rec.Sequence(), sensor ? "begin" : "begin presolve") << sensor;
        EXPECT_EQ(sleeper->IsAwake(), !sensor) << sensor;
        // Two boxes meeting face to face give two points. A sensor contact knows that it touches
        // but keeps no points, and for that reason gets no presolve either.
        EXPECT_EQ(w.GetContactList()->GetManifold()->pointCount, sensor ? 0 : 2) << sensor;
        rec.Clear();

        // Put to sleep again because the solid pass woke it. The end of touching is a change too
        // and must follow the same rule about sensors.
        sleeper->SetAwake(false);
        mover->SetTransform(qxVec2(1.1f, 0.0f), 0.0f);
        w.Step(0.0f, 8, 3);
        EXPECT_EQ(rec.Sequence(), "end") << sensor;
        EXPECT_EQ(sleeper->IsAwake(), !sensor) << sensor;
    }
}

TEST_F(ContactManagerTest, BallFallsThroughASensorUnhindered)
{
    World()->SetGravity(qxVec2(0.0f, -10.0f));
    qxBody* ground = MakeBody(staticBody, qxVec2(0.0f, 0.0f));
    qxPolygonShape slab;
    slab.SetAsBox(5.0f, 0.5f);
    qxFixtureDef fd;
    fd.shape = &slab;
    fd.isSensor = true;
    ground->CreateFixture(&fd);
    qxBody* ball = MakeBody(dynamicBody, qxVec2(0.0f, 2.0f));
    AddCircleFixture(ball, 0.25f);

    // The steps must be real ones here, because the test is about motion and not only about
    // events.
    Step(60);
    // Free fall for one second from y = 2, through the slab.
    // Semi-implicit Euler: y = y0 - g dt^2 (1 + 2 + ... + 60).
    EXPECT_NEAR(ball->GetPosition().y, 2.0f - 10.0f * qxtest::kTimeStep * qxtest::kTimeStep * 1830.0f, 1e-3f);
    EXPECT_NEAR(ball->GetLinearVelocity().y, -10.0f, 1e-3f);
    EXPECT_EQ(rec.Sequence(), "begin end");
}

// The manager's pair set holds exactly the proxy pairs of the contacts in its list, one contact per pair.
void ExpectPairSetMatchesContacts(qxWorld* world)
{
    const qxContactManager& manager = world->GetContactManager();
    std::set<uint64_t> keys;
    for (qxContact* c = world->GetContactList(); c; c = c->GetNext())
    {
        const int32 proxyA = c->GetFixtureA()->GetProxies()[c->GetChildIndexA()].proxyId;
        const int32 proxyB = c->GetFixtureB()->GetProxies()[c->GetChildIndexB()].proxyId;
        ASSERT_GE(proxyA, 0);
        ASSERT_GE(proxyB, 0);
        const uint64_t key = qxPairSet::Key(proxyA, proxyB);
        ASSERT_TRUE(keys.insert(key).second) << "two contacts for proxies " << proxyA << ", " << proxyB;
        ASSERT_TRUE(manager.m_pairSet->Contains(key)) << proxyA << ", " << proxyB;
    }
    ASSERT_EQ(manager.m_pairSet->GetCount(), world->GetContactCount());
    ASSERT_EQ(static_cast<int32>(keys.size()), world->GetContactCount());
}

bool IsEdgeLike(const qxFixture* f)
{
    return f->GetType() == qxShape::edge || f->GetType() == qxShape::chain;
}

// After a step, every pair of fixture children that the broad-phase sees overlapping and that may collide has its
// contact: no pair was wrongly taken for an existing one.
void ExpectEveryCollidingPairHasAContact(qxWorld* world)
{
    const qxBroadPhase& broadPhase = world->GetContactManager().m_broadPhase;
    // Keys are gathered first so that the nested loops below need only a lookup for each pair.
    std::set<uint64_t> keys;
    for (qxContact* c = world->GetContactList(); c; c = c->GetNext())
    {
        keys.insert(qxPairSet::Key(c->GetFixtureA()->GetProxies()[c->GetChildIndexA()].proxyId,
                                   c->GetFixtureB()->GetProxies()[c->GetChildIndexB()].proxyId));
    }
    for (qxBody* a = world->GetBodyList(); a; a = a->GetNext())
    {
        // Starting after a visits each pair of bodies once and never pairs a body with itself.
        for (qxBody* b = a->GetNext(); b; b = b->GetNext())
        {
            if (!a->IsActive() || !b->IsActive() || !b->ShouldCollide(a))
            {
                continue;
            }
            for (qxFixture* fa = a->GetFixtureList(); fa; fa = fa->GetNext())
            {
                for (qxFixture* fb = b->GetFixtureList(); fb; fb = fb->GetNext())
                {
                    // The default filter stands in for the world's own, so this check suits only
                    // worlds without a custom filter.
                    if ((IsEdgeLike(fa) && IsEdgeLike(fb)) || !qx_defaultFilter.ShouldCollide(fa, fb))
                    {
                        continue;
                    }
                    for (int32 i = 0; i < fa->GetProxyCount(); ++i)
                    {
                        for (int32 j = 0; j < fb->GetProxyCount(); ++j)
                        {
                            const int32 idA = fa->GetProxies()[i].proxyId;
                            const int32 idB = fb->GetProxies()[j].proxyId;
                            if (broadPhase.TestOverlap(idA, idB))
                            {
                                // The fixtures may come in the opposite order from the contact's A
                                // and B, so the lookup depends on Key giving the same value for
                                // both orders.
                                ASSERT_EQ(keys.count(qxPairSet::Key(idA, idB)), 1u) << idA << ", " << idB;
                            }
                        }
                    }
                }
            }
        }
    }
}

// A static ground with a box and a three-link chain, and two dynamic boxes on it that overlap each other.
struct PairWorld
{
    qxWorld world{qxVec2(0.0f, -10.0f)};
    qxBody* ground;
    qxFixture* groundChain;
    qxBody* left;
    qxBody* right;

    PairWorld()
    {
        ground = qxtest::AddBox(&world, qxVec2(0.0f, -0.5f), 4.0f, 0.5f, staticBody);
        qxChainShape chain;
        // Along the ground box's top face, in the ground's frame.
        const qxVec2 vs[4] = {qxVec2(-3.0f, 0.5f), qxVec2(-1.0f, 0.5f), qxVec2(1.0f, 0.5f), qxVec2(3.0f, 0.5f)};
        chain.CreateChain(vs, 4);
        groundChain = ground->CreateFixture(&chain, 0.0f);
        // Left spans x from -1.1 to -0.1 and right from -0.3 to 0.7. They overlap by 0.2, and only
        // left crosses the chain's joint at x = -1, so it meets two links while right meets one.
        left = qxtest::AddBox(&world, qxVec2(-0.6f, 0.5f), 0.5f, 0.5f);
        right = qxtest::AddBox(&world, qxVec2(0.2f, 0.5f), 0.5f, 0.5f);
    }
};

// Of the six contacts, right takes part in three, the chain in three, and the ground box and chain
// together in five. That gives the numbers left in the table: 3 when right or the chain goes, 1
// when the ground goes.
TEST(ContactManagerPairs, EveryWayOfEndingContactsForgetsTheirPairs)
{
    struct Case
    {
        const char* name;
        void (*act)(PairWorld& w);
        int32 contactsLeft;
    };
    const Case cases[] = {
        {"destroy a body", [](PairWorld& w) { w.world.DestroyBody(w.right); }, 3},
        {"destroy a box fixture", [](PairWorld& w) { w.right->DestroyFixture(w.right->GetFixtureList()); }, 3},
        {"destroy the chain", [](PairWorld& w) { w.ground->DestroyFixture(w.groundChain); }, 3},
        {"destroy the ground", [](PairWorld& w) { w.world.DestroyBody(w.ground); }, 1},
        // Proxies go before contacts here: the pairs are forgotten by the keys the contacts kept.
        {"deactivate a body", [](PairWorld& w) { w.right->SetActive(false); }, 3},
        {"deactivate the ground", [](PairWorld& w) { w.ground->SetActive(false); }, 1},
        {"make a box static", [](PairWorld& w) { w.right->SetType(staticBody); }, 3},
        {"filter a box out",
         [](PairWorld& w)
         {
             qxFilter filter;
             filter.maskBits = 0;
             w.right->GetFixtureList()->SetFilterData(filter);
             // Unlike the other actions, a changed filter removes contacts only in the next step,
             // so the step belongs to the action.
             w.world.Step(0.0f, 8, 3);
         },
         3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PairWorld w;
        w.world.Step(0.0f, 8, 3);
        // Each box with the ground box, the left one with two chain links and the right one with one, and the two
        // boxes with each other.
        ASSERT_EQ(w.world.GetContactCount(), 6);
        ExpectPairSetMatchesContacts(&w.world);

        c.act(w);
        EXPECT_EQ(w.world.GetContactCount(), c.contactsLeft);
        // Checked before any further step, so a key left behind by the action cannot be hidden by
        // later work.
        ExpectPairSetMatchesContacts(&w.world);

        // New proxies take the freed ids: their pairs must be found, not taken for the old contacts.
        qxtest::AddBox(&w.world, qxVec2(0.0f, 0.5f), 0.5f, 0.5f);
        qxtest::AddBox(&w.world, qxVec2(-0.2f, 0.5f), 0.5f, 0.5f);
        w.world.Step(0.0f, 8, 3);
        ExpectPairSetMatchesContacts(&w.world);
        ExpectEveryCollidingPairHasAContact(&w.world);
    }
}

TEST(ContactManagerPairs, RandomChurnKeepsOneContactPerCollidingPair)
{
    // No gravity, so that the bodies stay in the crowd; a third of the operations add a body, up to 40.
    qxWorld world(qxVec2(0.0f, 0.0f));
    // The fixed seed makes each run repeat the same operations, so a reported round can be
    // reproduced.
    qxtest::Random random(19);
    std::vector<qxBody*> bodies;
    int32 mostContacts = 0;
    for (int round = 0; round < 600; ++round)
    {
        const int32 draw = random.Index(9);
        // Draws 0 to 2 add a body while there are fewer than 40; at the limit they become
        // operation 1 and destroy one instead. Draws 3 to 8 map to operations 1 to 6, so 5 gives
        // 3, and 6 falls to the default case. An empty world always adds.
        const int32 op = bodies.empty() || (draw < 3 && bodies.size() < 40) ? 0 : qxMax(draw - 2, 1);
        // Null only when there are no bodies, and then the operation is 0, which does not use it.
        qxBody* body = bodies.empty() ? nullptr : bodies[random.Index(static_cast<int32>(bodies.size()))];
        switch (op)
        {
        case 0:
        {
            // Bodies crowd a small area so that most of them overlap.
            const qxVec2 at = random.Vec(-3.0f, 3.0f);
            if (random.Chance(0.2f))
            {
                qxBodyDef bd;
                bd.position = at;
                qxBody* b = world.CreateBody(&bd);
                qxChainShape chain;
                const qxVec2 vs[4] = {qxVec2(-2.0f, 0.0f), qxVec2(-0.5f, 0.3f), qxVec2(0.5f, -0.3f),
                                      qxVec2(2.0f, 0.0f)};
                chain.CreateChain(vs, 4);
                b->CreateFixture(&chain, 0.0f);
                bodies.push_back(b);
            }
            else if (random.Chance(0.5f))
            {
                bodies.push_back(qxtest::AddCircle(&world, at, random.Range(0.2f, 1.0f)));
            }
            else
            {
                bodies.push_back(qxtest::AddBox(&world, at, random.Range(0.2f, 1.0f), random.Range(0.2f, 1.0f)));
            }
            break;
        }
        case 1:
            world.DestroyBody(body);
            // The pointer is only compared, not followed, after the body is destroyed. It must
            // leave the list so that no later round picks it.
            bodies.erase(std::find(bodies.begin(), bodies.end(), body));
            break;
        case 2:
            // Bodies are made with a single fixture, so one that has been through this operation
            // stays in the list with none.
            if (body->GetFixtureList() != nullptr)
            {
                body->DestroyFixture(body->GetFixtureList());
            }
            break;
        case 3:
            body->SetActive(!body->IsActive());
            break;
        case 4:
            body->SetType(static_cast<qxBodyType>(random.Index(3)));
            break;
        case 5:
            if (body->GetFixtureList() != nullptr)
            {
                qxFilter filter;
                // Gives -1, 0 or 1, so groups that refuse, decide nothing and accept all occur. A
                // mask of 1 refuses category 2, which adds refusals by bits.
                filter.groupIndex = static_cast<int16>(random.Index(3) - 1);
                filter.categoryBits = static_cast<uint16>(1 + random.Index(2));
                filter.maskBits = static_cast<uint16>(random.Chance(0.3f) ? 1 : 0xFFFF);
                body->GetFixtureList()->SetFilterData(filter);
            }
            break;
        default:
            body->SetTransform(random.Vec(-3.0f, 3.0f), random.Range(-3.0f, 3.0f));
            break;
        }
        // The set must match right after the operation as well as after the step. Whether pairs
        // are complete is asked only after the step, which has looked for new ones.
        ExpectPairSetMatchesContacts(&world);
        world.Step(qxtest::kTimeStep, 8, 3);
        ExpectPairSetMatchesContacts(&world);
        ExpectEveryCollidingPairHasAContact(&world);
        // A failed ASSERT in a helper returns only from that helper, so the loop has to stop
        // itself; here it also names the round and operation.
        if (HasFatalFailure())
        {
            FAIL() << "round " << round << ", operation " << op;
        }
        mostContacts = qxMax(mostContacts, world.GetContactCount());
    }
    // The crowd did crowd.
    EXPECT_GE(mostContacts, 80);
}

} // namespace
