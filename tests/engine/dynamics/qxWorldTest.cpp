#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/joints/qxDistanceJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/WorldFixture.h"

namespace
{
using qxtest::kTimeStep;

// Gives the tests a name of their own. GoogleTest constructs a new fixture object for every test,
// so bodies and settings do not carry over from one test to the next.
class WorldTest : public WorldFixture
{
};

TEST_F(WorldTest, NewWorldDefaults)
{
    qxWorld* w = World();
    EXPECT_EQ(0, w->GetBodyCount());
    EXPECT_EQ(0, w->GetJointCount());
    EXPECT_EQ(0, w->GetContactCount());
    EXPECT_EQ(0, w->GetProxyCount());
    EXPECT_TRUE(w->GetAllowSleeping());
    EXPECT_TRUE(w->GetWarmStarting());
    EXPECT_TRUE(w->GetContinuousPhysics());
    EXPECT_FALSE(w->GetSubStepping());
    EXPECT_TRUE(w->GetAutoClearForces());
    EXPECT_FALSE(w->IsLocked());
    EXPECT_EQ(nullptr, w->GetBodyList());
    EXPECT_EQ(nullptr, w->GetJointList());
    EXPECT_EQ(0.0f, w->GetGravity().x);
    EXPECT_EQ(-10.0f, w->GetGravity().y);
    // No step has run yet, so the timings must still be exactly zero.
    const qxProfile& p = w->GetProfile();
    EXPECT_EQ(0.0f, p.step);
    EXPECT_EQ(0.0f, p.collide);
    EXPECT_EQ(0.0f, p.solve);
    EXPECT_EQ(0.0f, p.solveTOI);
}

TEST_F(WorldTest, BodyListIsNewestFirstAndDestroyUnlinksAnywhere)
{
    qxBody* a = AddCircle(qxVec2(0.0f, 0.0f), 0.5f);
    qxBody* b = AddCircle(qxVec2(3.0f, 0.0f), 0.5f);
    qxBody* c = AddCircle(qxVec2(6.0f, 0.0f), 0.5f);
    ASSERT_EQ(3, World()->GetBodyCount());
    EXPECT_EQ(c, World()->GetBodyList());
    EXPECT_EQ(b, c->GetNext());
    EXPECT_EQ(a, b->GetNext());
    EXPECT_EQ(3, World()->GetProxyCount());

    // The removal order covers three positions: b from the middle of c, b, a, then c from the
    // head, then a as the last body left.
    World()->DestroyBody(b);
    EXPECT_EQ(2, World()->GetBodyCount());
    EXPECT_EQ(a, c->GetNext());
    World()->DestroyBody(c);
    EXPECT_EQ(a, World()->GetBodyList());
    World()->DestroyBody(a);
    EXPECT_EQ(nullptr, World()->GetBodyList());
    EXPECT_EQ(0, World()->GetProxyCount());
}

TEST_F(WorldTest, DroppedBoxComesToRestAndSleepsAfterTheDelay)
{
    AddGround();
    qxBody* box = AddBox(qxVec2(0.0f, 4.0f), 0.5f, 0.5f);

    int restStep = -1;
    int sleepStep = -1;
    // Ends at the first sleeping step; 600 steps, ten seconds of simulated time, bound the wait if
    // the box stays awake.
    for (int i = 0; i < 600 && sleepStep < 0; ++i)
    {
        Step();
        const float speedSq = box->GetLinearVelocity().LengthSquared();
        // Records only the first step at rest. The height limit keeps a slow moment high in the
        // air from counting, and the squared limit of 0.0001 means slower than 0.01 m/s.
        if (restStep < 0 && box->GetPosition().y < 0.6f && speedSq < 0.0001f)
        {
            restStep = i;
        }
        if (!box->IsAwake())
        {
            sleepStep = i;
        }
    }

    // Both start at -1, so a negative value here means the event did not happen, and the
    // difference below would be meaningless.
    ASSERT_GE(restStep, 0);
    ASSERT_GE(sleepStep, 0);
    // At least the sleep delay (30 steps at 60 Hz) passes between coming to rest and falling asleep.
    EXPECT_GE(sleepStep - restStep, 29);
    // Resting on the edge's skin: half height plus at most the polygon and edge skins.
    EXPECT_NEAR(0.5f + qx_polygonSkin, box->GetPosition().y, 2.0f * qx_polygonSkin);
    EXPECT_NEAR(0.0f, box->GetAngle(), 1e-3f);
    // Compared exactly: a body that has gone to sleep must have zero velocity, not merely a small
    // one.
    EXPECT_EQ(0.0f, box->GetLinearVelocity().x);
    EXPECT_EQ(0.0f, box->GetLinearVelocity().y);

    // A sleeping island stays where it is.
    const qxVec2 p = box->GetPosition();
    Step(60);
    EXPECT_FALSE(box->IsAwake());
    EXPECT_EQ(p.x, box->GetPosition().x);
    EXPECT_EQ(p.y, box->GetPosition().y);
}

TEST_F(WorldTest, PyramidOf210BoxesStandsAndFallsAsleep)
{
    // Twenty rows hold 20 + 19 + ... + 1 = 210 boxes. The helper adds one more body, which gives
    // the 211 below, so this test adds no ground itself.
    qxtest::AddPyramid(World(), 20);
    ASSERT_EQ(211, World()->GetBodyCount());

    // The topmost box is the newest body.
    qxBody* top = World()->GetBodyList();
    const qxVec2 top0 = top->GetPosition();

    Step(600);

    EXPECT_EQ(0, qxtest::AwakeBodyCount(World()));
    // Rows start 0.25 m apart and settle onto each other: 19 rows of 1 m under the top box, minus a little
    // overlap; a collapse would bring it far lower.
    EXPECT_NEAR(top0.x, top->GetPosition().x, 0.05f);
    // The ideal height of the top centre is 19 rows of 1 m plus a half height of 0.5 m. The upper
    // limit allows two polygon skins of gap for each of the 19 rows.
    EXPECT_GT(top->GetPosition().y, 19.5f);
    EXPECT_LT(top->GetPosition().y, 19.5f + 19.0f * 2.0f * qx_polygonSkin);
    for (qxBody* b = World()->GetBodyList(); b; b = b->GetNext())
    {
        // Leaves out the non-dynamic body, which is not part of the stack. A bottom box has its
        // centre near 0.5, so the limit of 0.45 tolerates a little sinking but not a box pushed
        // into the ground.
        if (b->GetType() == dynamicBody)
        {
            EXPECT_GT(b->GetPosition().y, 0.45f);
            EXPECT_NEAR(0.0f, b->GetAngle(), 0.05f);
        }
    }
}

TEST_F(WorldTest, ElasticBallBouncesBackNearlyToItsDropHeight)
{
    // Keeps sleep out of the measurement, so the ball goes on moving for the whole loop.
    World()->SetAllowSleeping(false);
    AddGround();
    qxBody* ball = AddCircle(qxVec2(0.0f, 5.0f), 0.5f, dynamicBody, 1.0f, 1.0f);

    bool bounced = false;
    float apex = 0.0f;
    // The centre falls 4.5 m, from 5 to 0.5, which takes about 0.95 s at 10 m/s². The return takes
    // about as long, so the four simulated seconds include the first apex.
    for (int i = 0; i < 240; ++i)
    {
        Step();
        if (ball->GetLinearVelocity().y > 0.0f)
        {
            bounced = true;
        }
        // Heights count only after the ball has moved upwards. Otherwise the starting height of 5
        // would be taken as the apex and the lower limit would pass without a bounce.
        if (bounced)
        {
            apex = std::max(apex, ball->GetPosition().y);
        }
    }

    ASSERT_TRUE(bounced);
    EXPECT_GT(apex, 4.75f);
    EXPECT_LT(apex, 5.05f);
}

TEST_F(WorldTest, FastBodyDoesNotTunnelThroughStaticGround)
{
    AddGround();
    qxBody* body = AddBox(qxVec2(0.0f, 10.0f), 0.1f, 0.1f);
    // At 60 Hz this speed asks for about 16.7 m in one step, more than the 10 m down to the
    // ground.
    body->SetLinearVelocity(qxVec2(0.0f, -1000.0f));

    for (int i = 0; i < 60; ++i)
    {
        Step();
        // Checked after every step and not just at the end, so the failure names the first step in
        // which the body got through.
        ASSERT_GT(body->GetPosition().y, 0.0f) << "step " << i;
    }
}

// Each plate type gets a world of its own, so the two plates cannot affect each other's run. The
// plate is 0.1 m thick while the body asks for over 3 m per step, so a check of end positions
// alone could miss it. Height 0 is the plate's centre.
TEST_F(WorldTest, FastBodyDoesNotTunnelThroughThinStaticOrKinematicPlates)
{
    for (qxBodyType plateType : {staticBody, kinematicBody})
    {
        qxWorld world(qxVec2(0.0f, -10.0f));
        qxtest::AddBox(&world, qxVec2(0.0f, 0.0f), 3.0f, 0.05f, plateType);
        qxBody* body = qxtest::AddBox(&world, qxVec2(0.0f, 8.0f), 0.1f, 0.1f);
        body->SetLinearVelocity(qxVec2(0.0f, -200.0f));
        for (int i = 0; i < 30; ++i)
        {
            qxtest::StepWorld(&world);
            ASSERT_GT(body->GetPosition().y, 0.0f) << "plate type " << plateType << " step " << i;
        }
    }
}

TEST_F(WorldTest, ContinuousPhysicsOffLetsTheFastBodyThrough)
{
    World()->SetContinuousPhysics(false);
    AddGround();
    qxBody* body = AddBox(qxVec2(0.0f, 1.0f), 0.1f, 0.1f);
    // At 119 m/s a step covers about 1.98 m. From a height of 1 m the first step therefore ends
    // near -0.98, clear of the ground, and the discrete collision check finds no overlap to push
    // back.
    body->SetLinearVelocity(qxVec2(0.0f, -119.0f));

    Step(2);
    EXPECT_LT(body->GetPosition().y, 0.0f);
}

// A thin dynamic plate held up by a static shelf, and a fast projectile aimed at it from above.
struct PlateScene
{
    // The shelf's top is at 0.5 and the plate spans 0.5 to 0.6, so the plate starts out resting on
    // it. The projectile moves about 1.67 m per step, far more than the plate's 0.1 m thickness.
    // It is left an ordinary body; a test that wants a bullet sets the flag before stepping.
    explicit PlateScene(qxWorld* world)
    {
        qxtest::AddBox(world, qxVec2(0.0f, 0.0f), 5.0f, 0.5f, staticBody);
        plate = qxtest::AddBox(world, qxVec2(0.0f, 0.55f), 2.0f, 0.05f, dynamicBody, 1.0f);
        projectile = qxtest::AddCircle(world, qxVec2(0.0f, 5.0f), 0.05f, dynamicBody, 1.0f);
        projectile->SetLinearVelocity(qxVec2(0.0f, -100.0f));
    }

    // Both bodies belong to the world passed to the constructor, so these pointers are valid only
    // while that world lives and keeps them.
    qxBody* plate;
    qxBody* projectile;
};

TEST_F(WorldTest, BulletDoesNotTunnelThroughThinDynamicBody)
{
    PlateScene scene(World());
    scene.projectile->SetBullet(true);
    for (int i = 0; i < 30; ++i)
    {
        Step();
    }
    // Compared with the plate's present height and not a fixed one, because the plate is dynamic
    // and the hit can move it.
    EXPECT_GT(scene.projectile->GetPosition().y, scene.plate->GetPosition().y);
}

TEST_F(WorldTest, NonBulletPassesThroughThinDynamicBody)
{
    // Two ordinary dynamic bodies get no time of impact.
    PlateScene scene(World());
    for (int i = 0; i < 30; ++i)
    {
        Step();
    }
    EXPECT_LT(scene.projectile->GetPosition().y, scene.plate->GetPosition().y);
}

TEST_F(WorldTest, FirstStepScalesCarriedImpulsesToZero)
{
    // Two identical worlds; one has absurd impulses planted in its manifolds before the first real step.
    qxWorld other(qxVec2(0.0f, -10.0f));
    qxWorld* worlds[2] = {World(), &other};
    for (qxWorld* w : worlds)
    {
        qxtest::AddGround(w);
        qxtest::AddBox(w, qxVec2(0.0f, 0.5f), 0.5f, 0.5f);
        // A zero step finds and collides the contact but keeps the first step's ratio at 0.
        w->Step(0.0f, 8, 3);
        ASSERT_EQ(1, w->GetContactCount());
        ASSERT_TRUE(w->GetContactList()->IsTouching());
    }
    // Only the second world is tampered with; the fixture's world is the reference.
    qxManifold* m = other.GetContactList()->GetManifold();
    for (int i = 0; i < m->pointCount; ++i)
    {
        m->points[i].normalImpulse = 1000.0f;
        m->points[i].tangentImpulse = 1000.0f;
    }

    qxtest::StepWorld(World());
    qxtest::StepWorld(&other);
    // Equal hashes mean the planted impulses had no effect at all on the first real step.
    EXPECT_EQ(qxtest::HashWorld(World()), qxtest::HashWorld(&other));

    // From the second step on, carried impulses do count.
    m = other.GetContactList()->GetManifold();
    for (int i = 0; i < m->pointCount; ++i)
    {
        m->points[i].normalImpulse = 1000.0f;
    }
    qxtest::StepWorld(World());
    qxtest::StepWorld(&other);
    // The counterpart to the equality above: it shows that planted impulses can change the hash,
    // so the earlier match was not just a hash that misses them.
    EXPECT_NE(qxtest::HashWorld(World()), qxtest::HashWorld(&other));
}

TEST_F(WorldTest, ZeroStepCollidesButMovesNothing)
{
    RecordingListener rec;
    World()->SetContactListener(&rec);
    AddGround();
    // With its centre at 0.45 and a half height of 0.5 the box reaches 0.05 into the ground, so
    // the contact touches without any movement.
    qxBody* box = AddBox(qxVec2(0.0f, 0.45f), 0.5f, 0.5f);
    box->SetLinearVelocity(qxVec2(1.0f, 2.0f));
    box->ApplyForce(qxVec2(0.0f, 100.0f), box->GetWorldCenter());

    // Collision runs, which gives the begin and preSolve events, but the solver does not, so there
    // is no postSolve and neither the velocity nor the force moves the box. The comparisons are
    // exact because nothing may be integrated.
    World()->Step(0.0f, 8, 3);
    EXPECT_EQ(1, rec.Count(RecordingListener::begin));
    EXPECT_EQ(1, rec.Count(RecordingListener::preSolve));
    EXPECT_EQ(0, rec.Count(RecordingListener::postSolve));
    EXPECT_EQ(0.0f, box->GetPosition().x);
    EXPECT_EQ(0.45f, box->GetPosition().y);
    EXPECT_EQ(1.0f, box->GetLinearVelocity().x);
    EXPECT_EQ(2.0f, box->GetLinearVelocity().y);
    // Forces are still cleared at the end of every step.
    EXPECT_EQ(0.0f, box->GetForce().y);

    // Lifts the box out of contact by hand; the next zero step must notice the separation and
    // report the end.
    box->SetTransform(qxVec2(0.0f, 5.0f), 0.0f);
    rec.Clear();
    World()->Step(0.0f, 8, 3);
    EXPECT_EQ(1, rec.Count(RecordingListener::end));
}

TEST_F(WorldTest, ZeroStepKeepsThePreviousInverseStep)
{
    // A zero step between two steps must not change what the second step does.
    qxWorld other(qxVec2(0.0f, -10.0f));
    qxWorld* worlds[2] = {World(), &other};
    for (qxWorld* w : worlds)
    {
        qxtest::AddPyramid(w, 4);
        w->Step(1.0f / 60.0f, 8, 3);
    }
    // The next steps are twice as long as the first, so impulses are carried over with a ratio of
    // (1/30) / (1/60) = 2. If the zero step overwrote the remembered inverse step, the ratio would
    // differ and the hashes would part.
    other.Step(0.0f, 8, 3);
    for (qxWorld* w : worlds)
    {
        for (int i = 0; i < 20; ++i)
        {
            w->Step(1.0f / 30.0f, 8, 3);
        }
    }
    EXPECT_EQ(qxtest::HashWorld(World()), qxtest::HashWorld(&other));
}

TEST_F(WorldTest, ProfileKeepsTimingsOfStagesThatDidNotRun)
{
    qxtest::AddPyramid(World(), 6);
    Step(3);
    // Must be a copy. GetProfile is bound to a reference further down, and two references to the
    // same live profile would compare equal whatever the step did.
    qxProfile before = World()->GetProfile();
    World()->Step(0.0f, 8, 3);
    const qxProfile& after = World()->GetProfile();
    EXPECT_EQ(before.solve, after.solve);
    EXPECT_EQ(before.solveInit, after.solveInit);
    EXPECT_EQ(before.solveVelocity, after.solveVelocity);
    EXPECT_EQ(before.solvePosition, after.solvePosition);
    EXPECT_EQ(before.broadphase, after.broadphase);
    EXPECT_EQ(before.solveTOI, after.solveTOI);
    EXPECT_GE(after.step, after.collide);
    EXPECT_GE(after.collide, 0.0f);
}

TEST_F(WorldTest, UnprofiledStepsMoveTheSameAndLeaveTheProfileAlone)
{
    EXPECT_TRUE(World()->GetProfiling());
    qxWorld other(qxVec2(0.0f, -10.0f));
    other.SetProfiling(false);
    qxWorld* worlds[2] = {World(), &other};
    for (qxWorld* w : worlds)
    {
        qxtest::AddPyramid(w, 6);
        for (int i = 0; i < 30; ++i)
        {
            w->Step(1.0f / 60.0f, 8, 3);
        }
    }
    EXPECT_EQ(qxtest::HashWorld(World()), qxtest::HashWorld(&other));
    const qxProfile& off = other.GetProfile();
    for (float timing : {off.step, off.collide, off.solve, off.solveInit, off.solveVelocity, off.solvePosition,
                         off.broadphase, off.solveTOI})
    {
        EXPECT_EQ(0.0f, timing);
    }
    EXPECT_GT(World()->GetProfile().step, 0.0f);

    // Switched off later, the profile keeps the last profiled step's timings.
    const qxProfile before = World()->GetProfile();
    World()->SetProfiling(false);
    World()->Step(1.0f / 60.0f, 8, 3);
    EXPECT_EQ(before.step, World()->GetProfile().step);
    EXPECT_EQ(before.solvePosition, World()->GetProfile().solvePosition);
}

TEST_F(WorldTest, StaticBodiesJoinIslandsButDoNotConnectThem)
{
    AddGround();
    qxBody* resting = AddBox(qxVec2(-5.0f, 0.5f), 0.5f, 0.5f);
    qxBody* restless = AddBox(qxVec2(5.0f, 0.5f), 0.5f, 0.5f);
    // Both boxes touch the same ground. If that linked them into one island, this box would keep
    // the other awake as well.
    restless->SetSleepingAllowed(false);

    // Three simulated seconds, well beyond the half second of rest that sleep needs.
    Step(180);
    EXPECT_FALSE(resting->IsAwake());
    EXPECT_TRUE(restless->IsAwake());
}

TEST_F(WorldTest, TouchingBodiesShareAnIslandAndItsSleep)
{
    AddGround();
    qxBody* bottom = AddBox(qxVec2(0.0f, 0.5f), 0.5f, 0.5f);
    qxBody* top = AddBox(qxVec2(0.0f, 1.5f), 0.5f, 0.5f);
    // The top box may not sleep, and as the boxes touch, it must keep the whole island awake,
    // including the bottom box that is allowed to sleep.
    top->SetSleepingAllowed(false);

    Step(180);
    EXPECT_TRUE(bottom->IsAwake());
    EXPECT_TRUE(top->IsAwake());
}

TEST_F(WorldTest, OnlyStaticAwakeBodySolvesNoIsland)
{
    RecordingListener rec;
    World()->SetContactListener(&rec);
    qxBody* ground = AddGround();
    qxBody* sleeper = AddBox(qxVec2(0.0f, 0.5f), 0.5f, 0.5f);
    Step(1);
    sleeper->SetAwake(false);
    ASSERT_TRUE(ground->IsAwake());
    // Drops the events of the first step, in which the box was still awake, so that the count
    // covers only the steps with the sleeper.
    rec.Clear();
    Step(5);
    EXPECT_EQ(0, rec.Count(RecordingListener::postSolve));
    EXPECT_FALSE(sleeper->IsAwake());
}

TEST_F(WorldTest, SubSteppingHandlesOneImpactPerStepAndSkipsTheNextDiscreteSolve)
{
    World()->SetSubStepping(true);
    AddGround();
    // Two bullets that reach the ground in the same step, and a far-away free-falling witness.
    qxBody* bulletA = AddCircle(qxVec2(-5.0f, 1.0f), 0.1f);
    qxBody* bulletB = AddCircle(qxVec2(5.0f, 1.0f), 0.1f);
    for (qxBody* b : {bulletA, bulletB})
    {
        b->SetBullet(true);
        b->SetLinearVelocity(qxVec2(0.0f, -100.0f));
    }
    qxBody* witness = AddCircle(qxVec2(100.0f, 100.0f), 0.5f);

    // Adds up the impacts counted by the contacts that exist now; a contact that has been
    // destroyed no longer contributes.
    auto toiTotal = [this]()
    {
        int total = 0;
        for (qxContact* c = World()->GetContactList(); c; c = c->GetNext())
        {
            total += c->GetToiCount();
        }
        return total;
    };

    // The contacts appear at the first step, the impacts happen by the second.
    int firstImpactStep = -1;
    // Stops right after the first step with an impact, because the checks below depend on looking
    // at the world between the first impact and the second.
    for (int i = 0; i < 10 && firstImpactStep < 0; ++i)
    {
        Step();
        if (toiTotal() > 0)
        {
            firstImpactStep = i;
        }
    }
    ASSERT_GE(firstImpactStep, 0);
    // Both bullets are due in the same step, yet only one impact may have been handled.
    EXPECT_EQ(1, toiTotal());

    // The next step resumes the unfinished pass instead of solving: the witness does not move.
    const qxVec2 p = witness->GetPosition();
    const qxVec2 v = witness->GetLinearVelocity();
    // Handles the second bullet's impact. A normal solve would have let gravity change the
    // witness's velocity and position, so exact equality shows that none took place.
    Step();
    EXPECT_EQ(2, toiTotal());
    EXPECT_EQ(p.y, witness->GetPosition().y);
    EXPECT_EQ(v.y, witness->GetLinearVelocity().y);

    // Both bullets end up stopped above the ground.
    Step(30);
    EXPECT_GT(bulletA->GetPosition().y, 0.0f);
    EXPECT_GT(bulletB->GetPosition().y, 0.0f);
    EXPECT_LT(witness->GetPosition().y, p.y);
}

TEST_F(WorldTest, WithoutSubSteppingEveryImpactIsHandledInOneStep)
{
    AddGround();
    qxBody* bulletA = AddCircle(qxVec2(-5.0f, 1.0f), 0.1f);
    qxBody* bulletB = AddCircle(qxVec2(5.0f, 1.0f), 0.1f);
    for (qxBody* b : {bulletA, bulletB})
    {
        b->SetBullet(true);
        b->SetLinearVelocity(qxVec2(0.0f, -100.0f));
    }
    // Keeps the highest total seen, since the sum covers only current contacts and can fall again.
    // A total of 2 means both impacts showed up in one reading.
    int maxTotal = 0;
    for (int i = 0; i < 5; ++i)
    {
        Step();
        int total = 0;
        for (qxContact* c = World()->GetContactList(); c; c = c->GetNext())
        {
            total += c->GetToiCount();
        }
        maxTotal = std::max(maxTotal, total);
    }
    EXPECT_GE(maxTotal, 2);
    EXPECT_GT(bulletA->GetPosition().y, 0.0f);
    EXPECT_GT(bulletB->GetPosition().y, 0.0f);
}

class CountingListener : public qxDestructionListener
{
public:
    void SayGoodbye(qxJoint* joint) override { order.push_back(joint ? 'j' : '?'); }
    void SayGoodbye(qxFixture* fixture) override { order.push_back(fixture ? 'f' : '?'); }
    std::string order;
};

TEST_F(WorldTest, DestroyBodySaysGoodbyeToEachJointBeforeAnyFixture)
{
    RecordingListener rec;
    World()->SetDestructionListener(&rec);
    qxBody* ground = AddGround();
    qxBody* body = AddBox(qxVec2(0.0f, 3.0f), 0.5f, 0.5f);
    qxCircleShape extra;
    extra.m_radius = 0.25f;
    extra.m_p.Set(0.0f, 1.0f);
    // A second fixture on the body, so that its destruction has two joints and two fixtures to
    // announce.
    body->CreateFixture(&extra, 1.0f);
    qxBody* other = AddCircle(qxVec2(3.0f, 3.0f), 0.5f);

    qxRevoluteJointDef rjd;
    rjd.Initialize(ground, body, qxVec2(0.0f, 3.0f));
    qxJoint* j1 = World()->CreateJoint(&rjd);
    qxDistanceJointDef djd;
    djd.Initialize(body, other, body->GetPosition(), other->GetPosition());
    qxJoint* j2 = World()->CreateJoint(&djd);
    ASSERT_NE(nullptr, j1);
    ASSERT_NE(nullptr, j2);
    ASSERT_EQ(2, World()->GetJointCount());
    Step(2);

    // The recorder is registered only as destruction listener, so the steps above add no contact
    // events and exactly four goodbyes are expected. j2 was created after j1 and therefore comes
    // first.
    World()->DestroyBody(body);
    ASSERT_EQ(4u, rec.events.size());
    EXPECT_EQ(RecordingListener::goodbyeJoint, rec.events[0].kind);
    EXPECT_EQ(RecordingListener::goodbyeJoint, rec.events[1].kind);
    EXPECT_EQ(RecordingListener::goodbyeFixture, rec.events[2].kind);
    EXPECT_EQ(RecordingListener::goodbyeFixture, rec.events[3].kind);
    // Newest first in each list.
    EXPECT_EQ(j2, rec.events[0].joint);
    EXPECT_EQ(j1, rec.events[1].joint);
    EXPECT_EQ(0, World()->GetJointCount());
    EXPECT_EQ(nullptr, ground->GetJointList());
    EXPECT_EQ(nullptr, other->GetJointList());
    EXPECT_EQ(2, World()->GetBodyCount());
    // The world must still step once the body, its joints and its contacts are gone.
    Step(2);
}

TEST_F(WorldTest, DestroyJointTellsNoListenerAndWakesBothBodies)
{
    RecordingListener rec;
    World()->SetDestructionListener(&rec);
    qxBody* a = AddCircle(qxVec2(0.0f, 3.0f), 0.5f);
    qxBody* b = AddCircle(qxVec2(3.0f, 3.0f), 0.5f);
    qxDistanceJointDef djd;
    djd.Initialize(a, b, a->GetPosition(), b->GetPosition());
    qxJoint* j = World()->CreateJoint(&djd);
    // Put to sleep only after the joint exists, so that being awake later can be credited to
    // DestroyJoint and not to creating the joint.
    a->SetAwake(false);
    b->SetAwake(false);

    World()->DestroyJoint(j);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_TRUE(a->IsAwake());
    EXPECT_TRUE(b->IsAwake());
    EXPECT_EQ(nullptr, a->GetJointList());
    EXPECT_EQ(nullptr, b->GetJointList());
    EXPECT_EQ(nullptr, World()->GetJointList());
}

TEST_F(WorldTest, StructuralCallsInsideListenersAreRefused)
{
    RecordingListener rec;
    World()->SetContactListener(&rec);
    qxBody* ground = AddGround();
    qxBody* box = AddBox(qxVec2(0.0f, 0.5f), 0.5f, 0.5f);
    qxBody* third = AddCircle(qxVec2(10.0f, 5.0f), 0.5f);
    qxDistanceJointDef djd;
    djd.Initialize(box, third, box->GetPosition(), third->GetPosition());
    qxJoint* joint = World()->CreateJoint(&djd);

    bool called = false;
    // Runs inside Step while the world is locked. Creation must return null, and the two destroy
    // calls must do nothing; since they return no result, the counts after the step are what
    // proves it.
    rec.onBegin = [&](qxContact*)
    {
        called = true;
        EXPECT_TRUE(World()->IsLocked());
        qxBodyDef bd;
        EXPECT_EQ(nullptr, World()->CreateBody(&bd));
        qxRevoluteJointDef rjd;
        rjd.Initialize(ground, box, qxVec2(0.0f, 0.0f));
        EXPECT_EQ(nullptr, World()->CreateJoint(&rjd));
        World()->DestroyBody(third);
        World()->DestroyJoint(joint);
    };
    Step();
    // Without this check the test could pass with the callback, and all expectations in it, not
    // run.
    ASSERT_TRUE(called);
    EXPECT_FALSE(World()->IsLocked());
    EXPECT_EQ(3, World()->GetBodyCount());
    EXPECT_EQ(1, World()->GetJointCount());
    EXPECT_EQ(joint, World()->GetJointList());
}

TEST_F(WorldTest, ForbiddingSleepWakesEveryBody)
{
    AddGround();
    qxBody* box = AddBox(qxVec2(0.0f, 0.5f), 0.5f, 0.5f);
    box->SetAwake(false);
    // Allowing sleep when it is already allowed must not wake a sleeping body.
    World()->SetAllowSleeping(true);
    EXPECT_FALSE(box->IsAwake());
    World()->SetAllowSleeping(false);
    EXPECT_TRUE(box->IsAwake());
    // Two simulated seconds are enough for a resting box to fall asleep if it still could.
    Step(120);
    EXPECT_TRUE(box->IsAwake());
}

TEST_F(WorldTest, ForcesAreClearedAfterEachStep)
{
    qxBody* ball = AddCircle(qxVec2(0.0f, 0.0f), 0.5f);
    ball->ApplyForce(qxVec2(10.0f, 0.0f), ball->GetWorldCenter());
    ball->ApplyTorque(3.0f);
    Step();
    EXPECT_EQ(0.0f, ball->GetForce().x);
    EXPECT_EQ(0.0f, ball->GetTorque());
    // The force is cleared only after it has been integrated, so its effect stays in the velocity.
    EXPECT_GT(ball->GetLinearVelocity().x, 0.0f);

    ball->ApplyForce(qxVec2(10.0f, 0.0f), ball->GetWorldCenter());
    World()->ClearForces();
    EXPECT_EQ(0.0f, ball->GetForce().x);
}

TEST_F(WorldTest, WithoutAutoClearForcesAForceKeepsPushingEveryStep)
{
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    World()->SetAutoClearForces(false);
    EXPECT_FALSE(World()->GetAutoClearForces());
    qxBody* ball = AddCircle(qxVec2(0.0f, 0.0f), 0.5f);
    const float mass = ball->GetMass();
    // A force equal to the mass accelerates the ball by 1 m/s². Had it been cleared after the
    // first step, the velocity would stop at 1/60, about 0.017 m/s.
    ball->ApplyForce(qxVec2(mass, 0.0f), ball->GetWorldCenter());
    ball->ApplyTorque(2.0f);
    Step(60);
    // One newton per kilogram for one second: the velocity is 1 m/s, the force is still there.
    EXPECT_NEAR(1.0f, ball->GetLinearVelocity().x, 1e-4f);
    EXPECT_EQ(mass, ball->GetForce().x);
    EXPECT_EQ(2.0f, ball->GetTorque());

    World()->SetAutoClearForces(true);
    EXPECT_TRUE(World()->GetAutoClearForces());
    // Switching clearing back on takes effect at the end of the next step, which still applies the
    // old force once.
    Step();
    EXPECT_EQ(0.0f, ball->GetForce().x);
    EXPECT_EQ(0.0f, ball->GetTorque());
}

// ---- Queries ----

class CollectQuery : public qxQueryCallback
{
public:
    explicit CollectQuery(int stopAfter) : m_stopAfter(stopAfter) {}
    bool ReportFixture(qxFixture* fixture) override
    {
        fixtures.push_back(fixture);
        // The fixture is stored before the answer is given, so a limit of 1 records one fixture
        // and then stops. A limit of 1000 is far above what these scenes hold and lets the query
        // run to its end.
        return static_cast<int>(fixtures.size()) < m_stopAfter;
    }
    std::vector<qxFixture*> fixtures;

private:
    int m_stopAfter;
};

TEST_F(WorldTest, QueryAABBReportsOverlapsAndStopsWhenTold)
{
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    for (int i = 0; i < 5; ++i)
    {
        // Centres at x = 0, 2, 4, 6 and 8 all lie in the query box, which runs from -1 to 9. The
        // circle at y = 50 lies outside and must not be reported.
        AddCircle(qxVec2(2.0f * i, 0.0f), 0.5f);
    }
    AddCircle(qxVec2(0.0f, 50.0f), 0.5f);

    qxAABB box;
    box.lower.Set(-1.0f, -1.0f);
    box.upper.Set(9.0f, 1.0f);

    CollectQuery all(1000);
    World()->QueryAABB(&all, box);
    EXPECT_EQ(5u, all.fixtures.size());

    CollectQuery first(1);
    World()->QueryAABB(&first, box);
    EXPECT_EQ(1u, first.fixtures.size());

    // Each child of a chain has its own proxy and is reported on its own.
    qxBodyDef bd;
    bd.position.Set(0.0f, 20.0f);
    qxBody* holder = World()->CreateBody(&bd);
    qxChainShape chain;
    // Four vertices make three edges, hence the three reports below, all naming the same fixture.
    // The body sits at y = 20, out of reach of the first query box.
    const qxVec2 vs[4] = {qxVec2(0.0f, 0.0f), qxVec2(1.0f, 0.0f), qxVec2(2.0f, 0.0f), qxVec2(3.0f, 0.0f)};
    chain.CreateChain(vs, 4);
    qxFixture* chainFixture = holder->CreateFixture(&chain, 0.0f);
    CollectQuery children(1000);
    qxAABB around;
    around.lower.Set(-1.0f, 19.0f);
    around.upper.Set(4.0f, 21.0f);
    World()->QueryAABB(&children, around);
    ASSERT_EQ(3u, children.fixtures.size());
    for (qxFixture* f : children.fixtures)
    {
        EXPECT_EQ(chainFixture, f);
    }

    CollectQuery none(1000);
    qxAABB empty;
    empty.lower.Set(100.0f, 100.0f);
    empty.upper.Set(101.0f, 101.0f);
    World()->QueryAABB(&none, empty);
    EXPECT_TRUE(none.fixtures.empty());
}

class RayCollector : public qxRayCastCallback
{
public:
    // The four kinds of answer a callback can give: skip this fixture, end the cast, shorten the
    // ray to this hit, or go on with the full length.
    enum Mode
    {
        ignore,
        stop,
        clip,
        unclipped
    };
    explicit RayCollector(Mode mode) : m_mode(mode) {}
    float ReportFixture(qxFixture* fixture, const qxVec2& point, const qxVec2& normal, float fraction) override
    {
        Hit h = {fixture, point, normal, fraction};
        // Stored before the answer is chosen, so hits that are then ignored or end the cast are
        // recorded as well.
        hits.push_back(h);
        switch (m_mode)
        {
        case ignore:
            return -1.0f;
        case stop:
            return 0.0f;
        case clip:
            return fraction;
        default:
            return 1.0f;
        }
    }
    struct Hit
    {
        qxFixture* fixture;
        qxVec2 point;
        qxVec2 normal;
        float fraction;
    };
    std::vector<Hit> hits;

private:
    Mode m_mode;
};

TEST_F(WorldTest, RayCastHonoursEachCallbackAnswer)
{
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* nearest = AddCircle(qxVec2(2.0f, 0.0f), 0.5f);
    AddCircle(qxVec2(4.0f, 0.0f), 0.5f);
    AddCircle(qxVec2(6.0f, 0.0f), 0.5f);
    AddCircle(qxVec2(6.0f, 5.0f), 0.5f); // off the ray

    const qxVec2 p1(0.0f, 0.0f);
    const qxVec2 p2(10.0f, 0.0f);

    struct Case
    {
        RayCollector::Mode mode;
        size_t expectedHits;
    };
    // Three circles lie on the ray. Ignoring and not clipping both visit all three, while stopping
    // ends after the first one reported, which need not be the nearest.
    const Case cases[] = {{RayCollector::ignore, 3u}, {RayCollector::unclipped, 3u}, {RayCollector::stop, 1u}};
    for (const Case& c : cases)
    {
        RayCollector rc(c.mode);
        World()->RayCast(&rc, p1, p2);
        EXPECT_EQ(c.expectedHits, rc.hits.size()) << "mode " << c.mode;
    }

    // Clipping to each hit's fraction ends with the closest hit.
    RayCollector closest(RayCollector::clip);
    World()->RayCast(&closest, p1, p2);
    // How many hits arrive depends on the order in which the fixtures are visited, so only the
    // last hit and the falling fractions are fixed.
    ASSERT_FALSE(closest.hits.empty());
    const RayCollector::Hit& last = closest.hits.back();
    EXPECT_EQ(nearest->GetFixtureList(), last.fixture);
    // The nearest circle's surface is at 2 - 0.5 = 1.5 on a ray of length 10, which gives 0.15.
    // The normal points back towards the start of the ray.
    EXPECT_NEAR(0.15f, last.fraction, 1e-6f);
    EXPECT_NEAR(1.5f, last.point.x, 1e-5f);
    EXPECT_NEAR(0.0f, last.point.y, 1e-6f);
    EXPECT_NEAR(-1.0f, last.normal.x, 1e-6f);
    for (size_t i = 1; i < closest.hits.size(); ++i)
    {
        EXPECT_LT(closest.hits[i].fraction, closest.hits[i - 1].fraction);
    }

    // The reported point is (1 - t) p1 + t p2.
    RayCollector all(RayCollector::ignore);
    // Starts away from the origin so that the p1 term matters: a hit at x = 1.5 has t = 0.05, and
    // 0.95 * 1 + 0.05 * 11 = 1.5. The comparison is exact, so the expected value has to be
    // computed in this same form.
    World()->RayCast(&all, qxVec2(1.0f, 0.0f), qxVec2(11.0f, 0.0f));
    for (const RayCollector::Hit& h : all.hits)
    {
        EXPECT_EQ((1.0f - h.fraction) * 1.0f + h.fraction * 11.0f, h.point.x);
    }
}

TEST_F(WorldTest, TreeStatisticsFollowTheBroadPhase)
{
    EXPECT_EQ(0, World()->GetTreeHeight());
    for (int i = 0; i < 16; ++i)
    {
        AddCircle(qxVec2(2.0f * i, 0.0f), 0.5f);
    }
    EXPECT_EQ(16, World()->GetProxyCount());
    // A binary tree with 16 leaves cannot be lower than 4 levels, as 2 to the power of 4 is 16.
    EXPECT_GE(World()->GetTreeHeight(), 4);
    EXPECT_GE(World()->GetTreeBalance(), 0);
    EXPECT_GE(World()->GetTreeQuality(), 1.0f);
}

TEST_F(WorldTest, JointWithoutCollideConnectedRemovesTheirContactUntilDestroyed)
{
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* a = AddBox(qxVec2(0.0f, 0.0f), 0.5f, 0.5f);
    // The centres are 0.9 apart with half widths of 0.5, so the boxes overlap by 0.1 and have a
    // contact from the first step.
    qxBody* b = AddBox(qxVec2(0.9f, 0.0f), 0.5f, 0.5f);
    Step();
    ASSERT_EQ(1, World()->GetContactCount());

    qxRevoluteJointDef jd;
    jd.Initialize(a, b, qxVec2(0.45f, 0.0f));
    qxJoint* j = World()->CreateJoint(&jd);
    ASSERT_NE(nullptr, j);
    // Creating the joint does not remove the contact at once; that happens in the next step.
    EXPECT_EQ(1, World()->GetContactCount());
    Step();
    EXPECT_EQ(0, World()->GetContactCount());

    // The pair returns at the next contact search that looks at one of the proxies again.
    World()->DestroyJoint(j);
    b->GetFixtureList()->Refilter();
    Step();
    EXPECT_EQ(1, World()->GetContactCount());
}
} // namespace
