// Rules of the world step that other tests leave open: the warm-start ratio between steps, the order in which
// islands are built, which contacts islands leave out, what DestroyBody reports in which order, the per-contact
// budget of time-of-impact sub-steps, and joint creation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/joints/qxDistanceJoint.h"
#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/WorldFixture.h"

namespace
{
using qxtest::kPositionIterations;
using qxtest::kTimeStep;
using qxtest::kVelocityIterations;

class WorldConformanceTest : public WorldFixture
{
};

// ---------------------------------------------------------------------------------------------------------------
// Warm starting across steps

struct RatioCase
{
    const char* name;
    float firstDt;    // the step before; 0 for none
    bool zeroBetween; // a paused step between the two
    float secondDt;
    bool warmStarting;
};

class WarmStartRatioTest : public WorldConformanceTest, public ::testing::WithParamInterface<RatioCase>
{
};

// With no velocity iterations the impulses stored back are exactly the warm-start impulses, so the stored value
// shows the ratio: the step's dt times the inverse of the last step that had dt > 0.
TEST_P(WarmStartRatioTest, StoredImpulsesAreTheCarriedOnesTimesTheStepRatio)
{
    const RatioCase& rc = GetParam();
    RecordingListener rec;
    World()->SetContactListener(&rec);
    AddGround();
    AddBox(qxVec2(0.0f, 0.5f), 0.5f, 0.5f);
    World()->SetWarmStarting(rc.warmStarting);
    // Only the discrete solve reports and stores here.
    World()->SetContinuousPhysics(false);

    // A paused step creates and collides the contact without touching the ratio.
    World()->Step(0.0f, kVelocityIterations, kPositionIterations);
    if (rc.firstDt > 0.0f)
    {
        World()->Step(rc.firstDt, kVelocityIterations, kPositionIterations);
    }
    if (rc.zeroBetween)
    {
        World()->Step(0.0f, kVelocityIterations, kPositionIterations);
    }
    ASSERT_EQ(1, World()->GetContactCount());
    qxContact* contact = World()->GetContactList();
    ASSERT_TRUE(contact->IsTouching());
    qxManifold* m = contact->GetManifold();
    ASSERT_EQ(2, m->pointCount);
    const float normal[2] = {2.5f, 1.25f};
    const float tangent[2] = {-0.75f, 0.375f};
    for (int i = 0; i < 2; ++i)
    {
        m->points[i].normalImpulse = normal[i];
        m->points[i].tangentImpulse = tangent[i];
    }

    rec.Clear();
    World()->Step(rc.secondDt, 0, 0);

    float ratio = 0.0f;
    if (rc.firstDt > 0.0f)
    {
        const float invDt0 = 1.0f / rc.firstDt;
        ratio = invDt0 * rc.secondDt;
    }
    m = World()->GetContactList()->GetManifold();
    ASSERT_EQ(2, m->pointCount);
    std::vector<RecordingListener::Event> posts = rec.Only({RecordingListener::postSolve});
    ASSERT_EQ(1u, posts.size());
    ASSERT_EQ(2, posts[0].impulseCount);
    for (int i = 0; i < 2; ++i)
    {
        const float n = rc.warmStarting ? ratio * normal[i] : 0.0f;
        const float t = rc.warmStarting ? ratio * tangent[i] : 0.0f;
        EXPECT_EQ(n, m->points[i].normalImpulse) << i;
        EXPECT_EQ(t, m->points[i].tangentImpulse) << i;
        EXPECT_EQ(n, posts[0].normalImpulses[i]) << i;
        EXPECT_EQ(t, posts[0].tangentImpulses[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, WarmStartRatioTest,
                         ::testing::Values(RatioCase{"FirstStep", 0.0f, false, 1.0f / 60.0f, true},
                                           RatioCase{"SameStep", 1.0f / 60.0f, false, 1.0f / 60.0f, true},
                                           RatioCase{"LongerStep", 1.0f / 60.0f, false, 1.0f / 30.0f, true},
                                           RatioCase{"ShorterStep", 1.0f / 30.0f, false, 1.0f / 120.0f, true},
                                           RatioCase{"PauseBetween", 1.0f / 60.0f, true, 1.0f / 30.0f, true},
                                           RatioCase{"OddSteps", 0.013f, true, 0.021f, true},
                                           RatioCase{"ColdStart", 1.0f / 60.0f, false, 1.0f / 60.0f, false}),
                         [](const ::testing::TestParamInfo<RatioCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------------
// Island building

// The contacts of every island of one discrete solve, in the order the depth-first search adds them: seeds in
// world-list order (awake, active, not static, not yet placed), last in first out, a body's contacts then its
// joints in list order, static bodies placed but not followed and free again for the next island.
std::vector<const qxContact*> ExpectedIslandContactOrder(const qxWorld* world)
{
    std::set<const qxBody*> placedBodies;
    std::set<const qxContact*> placedContacts;
    std::set<const qxJoint*> placedJoints;
    std::vector<const qxContact*> order;

    for (const qxBody* seed = world->GetBodyList(); seed; seed = seed->GetNext())
    {
        if (placedBodies.count(seed) || seed->IsAwake() == false || seed->IsActive() == false ||
            seed->GetType() == staticBody)
        {
            continue;
        }

        std::vector<const qxBody*> stack = {seed};
        std::vector<const qxBody*> island;
        placedBodies.insert(seed);
        while (stack.empty() == false)
        {
            const qxBody* b = stack.back();
            stack.pop_back();
            island.push_back(b);
            if (b->GetType() == staticBody)
            {
                continue;
            }

            for (const qxContactLink* link = b->GetContactList(); link; link = link->next)
            {
                const qxContact* c = link->contact;
                if (placedContacts.count(c) || c->IsEnabled() == false || c->IsTouching() == false ||
                    c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor())
                {
                    continue;
                }
                order.push_back(c);
                placedContacts.insert(c);
                if (placedBodies.insert(link->other).second)
                {
                    stack.push_back(link->other);
                }
            }

            for (const qxJointLink* link = b->GetJointList(); link; link = link->next)
            {
                if (placedJoints.count(link->joint) || link->other->IsActive() == false)
                {
                    continue;
                }
                placedJoints.insert(link->joint);
                if (placedBodies.insert(link->other).second)
                {
                    stack.push_back(link->other);
                }
            }
        }

        for (const qxBody* b : island)
        {
            if (b->GetType() == staticBody)
            {
                placedBodies.erase(b);
            }
        }
    }
    return order;
}

// Post-solve events come island by island, each island's contacts in the order they were added. The expected
// order is taken at the first report of a step: the contact graph does not change during the discrete solve.
class IslandOrderListener : public qxContactListener
{
public:
    explicit IslandOrderListener(const qxWorld* world) : m_world(world) {}

    void PostSolve(qxContact* contact, const qxContactImpulse* impulse) override
    {
        (void)impulse;
        if (reported.empty())
        {
            expected = ExpectedIslandContactOrder(m_world);
        }
        reported.push_back(contact);
    }

    std::vector<const qxContact*> expected;
    std::vector<const qxContact*> reported;

private:
    const qxWorld* m_world;
};

TEST_F(WorldConformanceTest, IslandsAddContactsInDepthFirstOrderFromEachSeed)
{
    // Only the discrete solve reports here.
    World()->SetContinuousPhysics(false);
    IslandOrderListener listener(World());
    World()->SetContactListener(&listener);

    AddGround();
    qxtest::AddPyramid(World(), 4);
    // A separate stack, a ball tied to the pyramid's top box by a joint, and a box that starts asleep on the
    // ground with a ball falling onto it.
    qxBody* low = AddBox(qxVec2(10.0f, 0.5f), 0.5f, 0.5f);
    AddBox(qxVec2(10.0f, 1.5f), 0.5f, 0.5f);
    qxBody* top = World()->GetBodyList()->GetNext()->GetNext(); // newest pyramid box
    qxBody* tied = AddCircle(qxVec2(-6.0f, 0.5f), 0.5f);
    qxDistanceJointDef djd;
    djd.Initialize(top, tied, top->GetPosition(), tied->GetPosition());
    ASSERT_NE(nullptr, World()->CreateJoint(&djd));
    qxBody* sleeper = AddBox(qxVec2(-12.0f, 0.5f), 0.5f, 0.5f);
    AddCircle(qxVec2(-12.0f, 3.0f), 0.4f);
    // A sensor overlapping the separate stack.
    qxBody* sensorBody = AddCircle(qxVec2(10.0f, 1.0f), 1.0f, staticBody);
    sensorBody->GetFixtureList()->SetSensor(true);
    (void)low;

    Step(1);
    sleeper->SetAwake(false);

    size_t longest = 0;
    for (int i = 0; i < 90; ++i)
    {
        listener.expected.clear();
        listener.reported.clear();
        Step(1);
        EXPECT_EQ(listener.expected, listener.reported) << "step " << i;
        longest = std::max(longest, listener.reported.size());
    }
    // The pyramid's contacts alone are more than a dozen.
    EXPECT_GT(longest, 12u);
}

TEST_F(WorldConformanceTest, SensorContactsDoNotJoinIslands)
{
    AddGround();
    qxBody* resting = AddBox(qxVec2(0.0f, 0.5f), 0.5f, 0.5f);
    // A restless body whose sensor overlaps the resting box: were the sensor contact part of the island, the
    // restless body would keep the box awake.
    qxBodyDef bd;
    bd.type = dynamicBody;
    bd.position.Set(0.0f, 0.5f);
    bd.gravityScale = 0.0f;
    bd.allowSleep = false;
    qxBody* restless = World()->CreateBody(&bd);
    qxCircleShape circle;
    circle.m_radius = 1.0f;
    qxFixtureDef fd;
    fd.shape = &circle;
    fd.density = 1.0f;
    fd.isSensor = true;
    restless->CreateFixture(&fd);

    Step(120);
    bool sensorTouching = false;
    for (qxContact* c = World()->GetContactList(); c; c = c->GetNext())
    {
        if (c->GetFixtureA()->GetBody() == restless || c->GetFixtureB()->GetBody() == restless)
        {
            sensorTouching = sensorTouching || c->IsTouching();
        }
    }
    EXPECT_TRUE(sensorTouching);
    EXPECT_TRUE(restless->IsAwake());
    EXPECT_FALSE(resting->IsAwake());
    EXPECT_NEAR(0.5f, resting->GetPosition().y, 0.02f);
}

class SolverOrderTest : public WorldConformanceTest, public ::testing::WithParamInterface<int32>
{
};

// Joints are solved before contacts in every velocity iteration, so the contact has the last word: after the
// velocity phase a ball held by a rigid rope pulling it into the ground does not move into the ground, while the
// rope's own velocity constraint is left unmet.
TEST_P(SolverOrderTest, ContactsHaveTheLastWordInEveryVelocityIteration)
{
    World()->SetContinuousPhysics(false);
    AddGround();
    qxBody* ball = AddCircle(qxVec2(0.0f, 0.5f), 0.5f);
    qxBodyDef bd;
    bd.position.Set(3.0f, -1.0f);
    qxBody* anchor = World()->CreateBody(&bd);
    qxDistanceJointDef djd;
    djd.Initialize(anchor, ball, anchor->GetPosition(), ball->GetPosition());
    ASSERT_NE(nullptr, World()->CreateJoint(&djd));

    // No position iterations: the velocities after the step are those the velocity phase left.
    World()->Step(kTimeStep, GetParam(), 0);
    ASSERT_EQ(1, World()->GetContactCount());
    ASSERT_TRUE(World()->GetContactList()->IsTouching());
    const qxVec2 v = ball->GetLinearVelocity();
    EXPECT_NEAR(0.0f, v.y, 1e-5f);
    qxVec2 u = ball->GetPosition() - anchor->GetPosition();
    u.Normalize();
    EXPECT_GT(std::abs(qxDot(u, v)), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Iterations, SolverOrderTest, ::testing::Values(1, 2));

// ---------------------------------------------------------------------------------------------------------------
// Destroying a body

TEST_F(WorldConformanceTest, DestroyBodyReportsJointsThenTouchingContactsThenFixtures)
{
    RecordingListener rec;
    World()->SetContactListener(&rec);
    World()->SetDestructionListener(&rec);
    qxBody* ground = AddGround();
    qxBody* box = AddBox(qxVec2(0.0f, 0.5f), 0.5f, 0.5f);
    qxCircleShape extra;
    extra.m_radius = 0.2f;
    extra.m_p.Set(0.0f, 0.5f);
    box->CreateFixture(&extra, 1.0f);
    // Close enough for the fat boxes to overlap, too far to touch: a contact without an end event.
    AddCircle(qxVec2(1.15f, 0.5f), 0.5f, staticBody);
    qxBody* anchor = AddCircle(qxVec2(-5.0f, 0.5f), 0.5f);
    qxDistanceJointDef djd;
    djd.Initialize(anchor, box, anchor->GetPosition(), box->GetPosition());
    ASSERT_NE(nullptr, World()->CreateJoint(&djd));
    Step(2);
    int touching = 0;
    int ofBox = 0;
    for (qxContact* c = World()->GetContactList(); c; c = c->GetNext())
    {
        if (c->GetFixtureA()->GetBody() == box || c->GetFixtureB()->GetBody() == box)
        {
            ++ofBox;
            touching += c->IsTouching() ? 1 : 0;
        }
    }
    // The box on the ground, and the box beside the circle.
    ASSERT_EQ(2, ofBox);
    ASSERT_EQ(1, touching);

    rec.Clear();
    World()->DestroyBody(box);
    EXPECT_EQ("goodbye-joint end goodbye-fixture goodbye-fixture", rec.Sequence());
    EXPECT_EQ(1, World()->GetContactCount()); // the anchor ball on the ground
    EXPECT_EQ(0, World()->GetJointCount());
    EXPECT_EQ(nullptr, ground->GetContactList()->next);
}

// ---------------------------------------------------------------------------------------------------------------
// Time of impact

TEST_F(WorldConformanceTest, AContactGetsAtMostNineSubStepsPerStep)
{
    // A fast elastic bullet in a narrow slot between two static walls meets them many times within one step.
    AddBox(qxVec2(-0.55f, 0.0f), 0.5f, 5.0f, staticBody);
    AddBox(qxVec2(0.55f, 0.0f), 0.5f, 5.0f, staticBody);
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* bullet = AddCircle(qxVec2(0.0f, 0.0f), 0.02f, dynamicBody, 1.0f, 1.0f);
    bullet->SetBullet(true);
    bullet->SetLinearVelocity(qxVec2(120.0f, 0.0f));

    // Both contacts exist before the first step (new fixtures are paired first).
    Step(1);
    ASSERT_EQ(2, World()->GetContactCount());
    for (qxContact* c = World()->GetContactList(); c; c = c->GetNext())
    {
        EXPECT_EQ(qx_toiSubStepLimit + 1, c->GetToiCount());
    }
    // With both walls' budgets used up the bullet leaves the slot through the next wall it meets.
    EXPECT_GT(std::abs(bullet->GetPosition().x), 0.05f);
}

// Sub-stepping can leave a time-of-impact pass unfinished; the discrete solve waits for that pass to finish. If
// continuous collision is then switched off, nothing finishes the pass and the world would stand still for good.
TEST_F(WorldConformanceTest, SwitchingContinuousCollisionOffMidPassDoesNotFreezeTheWorld)
{
    World()->SetSubStepping(true);
    AddGround();
    qxBody* bullet = AddCircle(qxVec2(0.0f, 1.0f), 0.1f);
    bullet->SetBullet(true);
    bullet->SetLinearVelocity(qxVec2(0.0f, -100.0f));
    qxBody* falling = AddCircle(qxVec2(100.0f, 100.0f), 0.5f);

    int impacts = 0;
    for (int i = 0; i < 10 && impacts == 0; ++i)
    {
        Step(1);
        for (qxContact* c = World()->GetContactList(); c; c = c->GetNext())
        {
            impacts += c->GetToiCount();
        }
    }
    ASSERT_EQ(1, impacts);

    World()->SetContinuousPhysics(false);
    const float y = falling->GetPosition().y;
    Step(60);
    // A second of free fall: about 5 m.
    EXPECT_LT(falling->GetPosition().y, y - 4.0f);
}

// ---------------------------------------------------------------------------------------------------------------
// Joint creation

TEST_F(WorldConformanceTest, CreatingAJointWakesNeitherBody)
{
    qxBody* a = AddCircle(qxVec2(0.0f, 3.0f), 0.5f);
    qxBody* b = AddCircle(qxVec2(3.0f, 3.0f), 0.5f);
    a->SetAwake(false);
    b->SetAwake(false);
    qxDistanceJointDef djd;
    djd.Initialize(a, b, a->GetPosition(), b->GetPosition());
    ASSERT_NE(nullptr, World()->CreateJoint(&djd));
    EXPECT_FALSE(a->IsAwake());
    EXPECT_FALSE(b->IsAwake());
}

// A gear takes its bodies from the joints it couples, so its definition's own bodies may be left unset.
TEST_F(WorldConformanceTest, GearJointWithUnsetDefinitionBodiesIsCreated)
{
    qxBody* ground = AddGround();
    qxBody* wheel1 = AddCircle(qxVec2(-2.0f, 3.0f), 0.5f);
    qxBody* wheel2 = AddCircle(qxVec2(2.0f, 3.0f), 0.5f);
    qxRevoluteJointDef r1;
    r1.Initialize(ground, wheel1, wheel1->GetPosition());
    qxJoint* hinge1 = World()->CreateJoint(&r1);
    qxRevoluteJointDef r2;
    r2.Initialize(ground, wheel2, wheel2->GetPosition());
    qxJoint* hinge2 = World()->CreateJoint(&r2);

    qxGearJointDef gd;
    gd.joint1 = hinge1;
    gd.joint2 = hinge2;
    gd.ratio = 2.0f;
    ASSERT_EQ(nullptr, gd.bodyA);
    ASSERT_EQ(nullptr, gd.bodyB);
    ASSERT_FALSE(gd.collideConnected);
    qxJoint* gear = World()->CreateJoint(&gd);
    ASSERT_NE(nullptr, gear);
    EXPECT_EQ(wheel1, gear->GetBodyA());
    EXPECT_EQ(wheel2, gear->GetBodyB());
    EXPECT_EQ(3, World()->GetJointCount());
    EXPECT_EQ(gear, wheel1->GetJointList()->joint);
    EXPECT_EQ(gear, wheel2->GetJointList()->joint);

    // The coupling works: turning one wheel turns the other at half the rate, the other way.
    wheel1->SetAngularVelocity(2.0f);
    Step(30);
    EXPECT_NEAR(0.0f, wheel1->GetAngle() + 2.0f * wheel2->GetAngle(), 1e-3f);
    EXPECT_GT(std::abs(wheel1->GetAngle()), 0.1f);
}
} // namespace
