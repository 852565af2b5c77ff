// Callback misuse a careless user commits: destroying bodies from listeners and query callbacks, destroying an
// object again from its own goodbye, stepping from inside a step, joints that would link a body to itself, gears
// left behind by their joints, shapes without area. Each is a small reproduction that read freed memory or poisoned
// the world before; under AddressSanitizer with the pass-through block allocator every stray read is reported.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/WorldFixture.h"

namespace
{
std::set<const qxBody*> BodySet(const qxWorld* world)
{
    std::set<const qxBody*> bodies;
    for (const qxBody* b = world->GetBodyList(); b; b = b->GetNext())
    {
        bodies.insert(b);
    }
    return bodies;
}

// ---------------------------------------------------------------------------------------------------------------
// Joints on one body, joints without bodies

class JointBodiesTest : public WorldFixture
{
};

// A refused joint links nothing, so destroying the body later destroys nothing twice. Builds with assertions stop
// at the CreateJoint call instead.
TEST_F(JointBodiesTest, JointOnOneBodyOrWithoutBodiesIsRefused)
{
    qxBody* box = AddBox(qxVec2(0.0f, 1.0f), 0.5f, 0.5f);
    struct Case
    {
        const char* name;
        qxBody* bodyA;
        qxBody* bodyB;
    };
    const Case cases[] = {{"one body", box, box},
                          {"no body A", nullptr, box},
                          {"no body B", box, nullptr},
                          {"no bodies", nullptr, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qxRevoluteJointDef def;
        def.bodyA = c.bodyA;
        def.bodyB = c.bodyB;
        qxJoint* joint = nullptr;
        EXPECT_DEBUG_DEATH(joint = World()->CreateJoint(&def), "input refused");
        EXPECT_EQ(nullptr, joint);
        EXPECT_EQ(0, World()->GetJointCount());
        EXPECT_EQ(nullptr, box->GetJointList());
    }

    World()->DestroyBody(box);
    EXPECT_EQ(0, World()->GetBodyCount());
}

// A gear needs no bodies in its definition: it takes them from the joints it couples.
TEST_F(JointBodiesTest, GearTakesItsBodiesFromItsJoints)
{
    qxBody* ground = qxtest::AddGround(World());
    qxBody* a = AddCircle(qxVec2(-1.0f, 2.0f), 0.5f);
    qxBody* b = AddCircle(qxVec2(1.0f, 2.0f), 0.5f);
    qxRevoluteJointDef ra;
    ra.Initialize(ground, a, a->GetPosition());
    qxRevoluteJointDef rb;
    rb.Initialize(ground, b, b->GetPosition());
    qxGearJointDef gd;
    gd.joint1 = World()->CreateJoint(&ra);
    gd.joint2 = World()->CreateJoint(&rb);
    qxJoint* gear = World()->CreateJoint(&gd);
    ASSERT_NE(nullptr, gear);
    EXPECT_EQ(a, gear->GetBodyA());
    EXPECT_EQ(b, gear->GetBodyB());
}

// ---------------------------------------------------------------------------------------------------------------
// EndContact outside Step

// Three boxes in a row touch each other; an operation on the middle one ends its contacts. The listener destroys
// the other body of every contact that ends, the common pattern, and tries to create one: it must meet the rule of a
// step, so both are refused.
struct TouchingRow
{
    TouchingRow() : world(qxVec2(0.0f, 0.0f))
    {
        left = qxtest::AddBox(&world, qxVec2(-0.99f, 0.0f), 0.5f, 0.5f);
        middle = qxtest::AddBox(&world, qxVec2(0.0f, 0.0f), 0.5f, 0.5f);
        right = qxtest::AddBox(&world, qxVec2(0.99f, 0.0f), 0.5f, 0.5f);
        world.SetContactListener(&listener);
        qxtest::StepWorld(&world);

        listener.onEnd = [this](qxContact* contact)
        {
            lockedInCallback = lockedInCallback && world.IsLocked();
            qxBody* a = contact->GetFixtureA()->GetBody();
            qxBody* b = contact->GetFixtureB()->GetBody();
            world.DestroyBody(a == middle ? b : a);
            qxBodyDef def;
            createdInCallback = createdInCallback || world.CreateBody(&def) != nullptr;
        };
    }

    qxWorld world;
    RecordingListener listener;
    qxBody* left;
    qxBody* middle;
    qxBody* right;
    bool lockedInCallback = true;
    bool createdInCallback = false;
};

TEST(EndContactOutsideStep, ListenerCannotChangeTheWorldWhileContactsEnd)
{
    struct Case
    {
        const char* name;
        std::function<void(TouchingRow&)> operation;
        int32 bodiesAfter;
    };
    const Case cases[] = {
        {"DestroyBody", [](TouchingRow& r) { r.world.DestroyBody(r.middle); }, 2},
        {"DestroyFixture", [](TouchingRow& r) { r.middle->DestroyFixture(r.middle->GetFixtureList()); }, 3},
        {"SetActive", [](TouchingRow& r) { r.middle->SetActive(false); }, 3},
        {"SetType", [](TouchingRow& r) { r.middle->SetType(staticBody); }, 3},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TouchingRow row;
        ASSERT_EQ(2, row.listener.Count(RecordingListener::begin));

        c.operation(row);
        EXPECT_EQ(2, row.listener.Count(RecordingListener::end));
        EXPECT_TRUE(row.lockedInCallback);
        EXPECT_FALSE(row.createdInCallback);
        EXPECT_FALSE(row.world.IsLocked());
        EXPECT_EQ(c.bodiesAfter, row.world.GetBodyCount());
        EXPECT_EQ(1u, BodySet(&row.world).count(row.left));
        EXPECT_EQ(1u, BodySet(&row.world).count(row.right));

        // The world is whole: it steps, and the outer bodies can be destroyed now.
        row.listener.onEnd = nullptr;
        qxtest::StepWorld(&row.world, 10);
        EXPECT_EQ("", qxtest::FirstNonFinite(&row.world));
        row.world.DestroyBody(row.left);
        row.world.DestroyBody(row.right);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Destruction from query callbacks

// A field of boxes, some with several fixtures; an explosion destroys every body a query reports.
class QueryDestructionTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        World()->SetGravity(qxVec2(0.0f, 0.0f));
        for (int32 i = 0; i < 10; ++i)
        {
            for (int32 j = 0; j < 4; ++j)
            {
                qxBody* b = AddBox(qxVec2(2.0f * float(i), 2.0f * float(j)), 0.4f, 0.4f);
                if ((i + j) % 3 == 0)
                {
                    qxPolygonShape extra;
                    extra.SetAsBox(0.2f, 0.2f, qxVec2(0.3f, 0.3f), 0.0f);
                    b->CreateFixture(&extra, 1.0f);
                }
                field.push_back(b);
            }
        }
        Step();
    }

    std::vector<qxBody*> field;
};

struct Explosion : qxQueryCallback
{
    bool ReportFixture(qxFixture* fixture) override
    {
        ++reports;
        world->DestroyBody(fixture->GetBody());
        return true;
    }
    qxWorld* world;
    int32 reports = 0;
};

TEST_F(QueryDestructionTest, BodiesFoundByAQueryAreDestroyedWhenItEnds)
{
    // Columns 2 to 6 are in the blast; each of their fixtures must be reported once, though its body was asked to
    // go at the first.
    int32 caught = 0;
    int32 fixtures = 0;
    for (qxBody* b : field)
    {
        if (b->GetPosition().x > 3.5f && b->GetPosition().x < 12.5f)
        {
            ++caught;
            fixtures += b->GetFixtureCount();
        }
    }

    Explosion explosion;
    explosion.world = World();
    qxAABB box;
    box.lower.Set(3.5f, -1.0f);
    box.upper.Set(12.5f, 7.0f);
    World()->QueryAABB(&explosion, box);

    EXPECT_EQ(20, caught);
    EXPECT_EQ(fixtures, explosion.reports);
    EXPECT_EQ(40 - caught, World()->GetBodyCount());
    for (const qxBody* b = World()->GetBodyList(); b; b = b->GetNext())
    {
        EXPECT_TRUE(b->GetPosition().x < 3.5f || b->GetPosition().x > 12.5f);
    }
    Step(5);
    EXPECT_EQ("", qxtest::FirstNonFinite(World()));
}

// A ray callback that destroys, at its first hit, every body the ray has not reached yet (and the fixtures of one
// more, which do not wait): nothing freed is visited, and the bodies go when the cast is over.
struct Sweeper : qxRayCastCallback
{
    float ReportFixture(qxFixture* fixture, const qxVec2&, const qxVec2&, float) override
    {
        reported.push_back(fixture);
        if (first)
        {
            first = false;
            stripped = row.back() != fixture->GetBody() ? row.back() : row.front();
            for (qxBody* b : row)
            {
                if (b == fixture->GetBody())
                {
                    continue;
                }
                if (b == stripped)
                {
                    while (b->GetFixtureList())
                    {
                        destroyedFixtures.insert(b->GetFixtureList());
                        b->DestroyFixture(b->GetFixtureList());
                    }
                    continue;
                }
                world->DestroyBody(b);
            }
        }
        return 1.0f;
    }
    qxWorld* world;
    std::vector<qxBody*> row;
    qxBody* stripped = nullptr;
    bool first = true;
    std::vector<qxFixture*> reported;
    std::set<qxFixture*> destroyedFixtures;
};

TEST_F(QueryDestructionTest, RayCallbackDestroyingBodiesAheadReadsNothingFreed)
{
    Sweeper sweeper;
    sweeper.world = World();
    for (qxBody* b : field)
    {
        if (b->GetPosition().y == 2.0f)
        {
            sweeper.row.push_back(b);
        }
    }
    World()->RayCast(&sweeper, qxVec2(-5.0f, 2.0f), qxVec2(25.0f, 2.0f));

    ASSERT_FALSE(sweeper.reported.empty());
    for (qxFixture* f : sweeper.reported)
    {
        EXPECT_EQ(0u, sweeper.destroyedFixtures.count(f));
    }
    // The row is gone but for the stripped body, which only lost its fixtures, and the body hit first.
    EXPECT_EQ(40 - 10 + 2, World()->GetBodyCount());
    EXPECT_EQ(0, sweeper.stripped->GetFixtureCount());
    Step(5);
    EXPECT_EQ("", qxtest::FirstNonFinite(World()));
}

// A query inside a query: the destruction waits for the outer one.
struct NestedExplosion : qxQueryCallback
{
    bool ReportFixture(qxFixture* fixture) override
    {
        world->DestroyBody(fixture->GetBody());
        if (depth == 0)
        {
            ++depth;
            Explosion inner;
            inner.world = world;
            world->QueryAABB(&inner, box);
            innerCountAfter = world->GetBodyCount();
            --depth;
        }
        return true;
    }
    qxWorld* world;
    qxAABB box;
    int32 depth = 0;
    int32 innerCountAfter = -1;
};

TEST_F(QueryDestructionTest, NestedQueriesDestroyWhenTheOutermostEnds)
{
    NestedExplosion outer;
    outer.world = World();
    outer.box.lower.Set(-1.0f, -1.0f);
    outer.box.upper.Set(19.0f, 7.0f);
    World()->QueryAABB(&outer, outer.box);
    EXPECT_EQ(40, outer.innerCountAfter);
    EXPECT_EQ(0, World()->GetBodyCount());
}

// The destruction listener, told about the bodies an explosion destroys once it is over, runs an explosion of its
// own: the world is locked then, so that one destroys nothing, and its end must not destroy the first one's bodies
// again.
TEST_F(QueryDestructionTest, QueryFromAGoodbyeDuringDeferredDestructionDestroysNothingTwice)
{
    RecordingListener listener;
    Explosion inner;
    inner.world = World();
    qxAABB everything;
    everything.lower.Set(-10.0f, -10.0f);
    everything.upper.Set(30.0f, 10.0f);
    listener.onGoodbyeFixture = [&](qxFixture*) { World()->QueryAABB(&inner, everything); };
    World()->SetDestructionListener(&listener);

    Explosion explosion;
    explosion.world = World();
    qxAABB box;
    box.lower.Set(-1.0f, -1.0f);
    box.upper.Set(2.5f, 7.0f);
    World()->QueryAABB(&explosion, box);

    // Column 0 and 1 were caught: 8 bodies, each told once per fixture.
    EXPECT_EQ(32, World()->GetBodyCount());
    EXPECT_EQ(explosion.reports, listener.Count(RecordingListener::goodbyeFixture));
    EXPECT_GT(inner.reports, 0);
    Step(5);
    EXPECT_EQ("", qxtest::FirstNonFinite(World()));
}

// ---------------------------------------------------------------------------------------------------------------
// Gears and the joints they couple

// Two wheels on revolute joints to a hub, coupled by a gear. Whatever removes a coupled joint removes the gear
// first, and the destruction listener hears of the gear before the joint.
class GearLifetimeTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        World()->SetDestructionListener(&listener);
        hub = AddBox(qxVec2(0.0f, 5.0f), 0.2f, 0.2f, staticBody);
        wheel1 = AddCircle(qxVec2(-1.0f, 5.0f), 0.9f);
        wheel2 = AddCircle(qxVec2(1.0f, 5.0f), 0.9f);
        qxRevoluteJointDef r1;
        r1.Initialize(hub, wheel1, wheel1->GetPosition());
        qxRevoluteJointDef r2;
        r2.Initialize(hub, wheel2, wheel2->GetPosition());
        joint1 = World()->CreateJoint(&r1);
        joint2 = World()->CreateJoint(&r2);
        qxGearJointDef gd;
        gd.joint1 = joint1;
        gd.joint2 = joint2;
        gear = World()->CreateJoint(&gd);
        wheel1->ApplyAngularImpulse(5.0f);
        Step(3);
    }

    std::vector<qxJoint*> JointGoodbyes() const
    {
        std::vector<qxJoint*> joints;
        for (const RecordingListener::Event& e : listener.Only({RecordingListener::goodbyeJoint}))
        {
            joints.push_back(e.joint);
        }
        return joints;
    }

    RecordingListener listener;
    qxBody* hub = nullptr;
    qxBody* wheel1 = nullptr;
    qxBody* wheel2 = nullptr;
    qxJoint* joint1 = nullptr;
    qxJoint* joint2 = nullptr;
    qxJoint* gear = nullptr;
};

TEST_F(GearLifetimeTest, DestroyingTheHubDestroysTheGearFirst)
{
    World()->DestroyBody(hub);
    EXPECT_EQ((std::vector<qxJoint*>{gear, joint2, joint1}), JointGoodbyes());
    EXPECT_EQ(0, World()->GetJointCount());
    EXPECT_EQ(nullptr, wheel1->GetJointList());
    EXPECT_EQ(nullptr, wheel2->GetJointList());
    Step(30);
    EXPECT_EQ("", qxtest::FirstNonFinite(World()));
}

TEST_F(GearLifetimeTest, DestroyingAWheelDestroysTheGearFirst)
{
    World()->DestroyBody(wheel2);
    EXPECT_EQ((std::vector<qxJoint*>{gear, joint2}), JointGoodbyes());
    EXPECT_EQ(1, World()->GetJointCount());
    EXPECT_EQ(joint1, World()->GetJointList());
    Step(30);
    EXPECT_EQ("", qxtest::FirstNonFinite(World()));
}

// Destroying a coupled joint directly tells the listener about the gear only: the caller knows its own joint.
TEST_F(GearLifetimeTest, DestroyingACoupledJointDestroysTheGearFirst)
{
    World()->DestroyJoint(joint1);
    EXPECT_EQ((std::vector<qxJoint*>{gear}), JointGoodbyes());
    EXPECT_EQ(1, World()->GetJointCount());
    EXPECT_EQ(joint2, World()->GetJointList());
    World()->DestroyJoint(joint2);
    EXPECT_EQ(0, World()->GetJointCount());
    Step(30);
    EXPECT_EQ("", qxtest::FirstNonFinite(World()));
}

// Destroying the gear itself leaves the joints it coupled.
TEST_F(GearLifetimeTest, DestroyingTheGearLeavesItsJoints)
{
    World()->DestroyJoint(gear);
    EXPECT_TRUE(JointGoodbyes().empty());
    EXPECT_EQ(2, World()->GetJointCount());
    World()->DestroyBody(hub);
    EXPECT_EQ((std::vector<qxJoint*>{joint2, joint1}), JointGoodbyes());
}

// ---------------------------------------------------------------------------------------------------------------
// Goodbye listeners that destroy what they are told about

TEST_F(GearLifetimeTest, DestroyingFromAGoodbyeIsIgnored)
{
    listener.onGoodbyeJoint = [this](qxJoint* joint) { World()->DestroyJoint(joint); };
    listener.onGoodbyeFixture = [](qxFixture* fixture) { fixture->GetBody()->DestroyFixture(fixture); };
    World()->DestroyBody(wheel1);
    EXPECT_EQ((std::vector<qxJoint*>{gear, joint1}), JointGoodbyes());
    EXPECT_EQ(1, listener.Count(RecordingListener::goodbyeFixture));
    EXPECT_EQ(1, World()->GetJointCount());
    EXPECT_EQ(2, World()->GetBodyCount());

    World()->DestroyJoint(joint2);
    EXPECT_EQ(0, World()->GetJointCount());
    Step(10);
    EXPECT_EQ("", qxtest::FirstNonFinite(World()));
}

// ---------------------------------------------------------------------------------------------------------------
// Step from inside a callback

TEST_F(JointBodiesTest, StepFromACallbackReturnsAtOnceAndTheWorldStaysLocked)
{
    AddGround();
    AddBox(qxVec2(0.0f, 0.45f), 0.5f, 0.5f);
    RecordingListener listener;
    bool lockedAfterInnerStep = false;
    qxBody* created = reinterpret_cast<qxBody*>(1);
    listener.onBegin = [&](qxContact*)
    {
        World()->Step(qxtest::kTimeStep, 8, 3);
        lockedAfterInnerStep = World()->IsLocked();
        qxBodyDef def;
        created = World()->CreateBody(&def);
    };
    World()->SetContactListener(&listener);
    Step();

    EXPECT_EQ(1, listener.Count(RecordingListener::begin));
    EXPECT_TRUE(lockedAfterInnerStep);
    EXPECT_EQ(nullptr, created);
    EXPECT_EQ(2, World()->GetBodyCount());
    EXPECT_FALSE(World()->IsLocked());
}

// ---------------------------------------------------------------------------------------------------------------
// Shapes without area

// A box of no width on a dynamic body has no mass and no area; the body falls back to mass 1 with its centre at the
// box's middle, and boxes far away are not touched by it.
TEST_F(JointBodiesTest, ZeroAreaPolygonDoesNotPoisonTheWorld)
{
    AddGround();
    qxBody* sliver = AddBox(qxVec2(0.0f, 3.0f), 0.0f, 1.0f);
    qxBody* far1 = AddBox(qxVec2(100.0f, 0.5f), 0.5f, 0.5f);
    qxBody* far2 = AddBox(qxVec2(-100.0f, 0.5f), 0.5f, 0.5f);
    EXPECT_EQ(1.0f, sliver->GetMass());
    EXPECT_EQ(0.0f, sliver->GetInertia());
    EXPECT_EQ(0.0f, sliver->GetLocalCenter().x);
    EXPECT_EQ(0.0f, sliver->GetLocalCenter().y);

    Step(120);
    EXPECT_EQ("", qxtest::FirstNonFinite(World()));
    // The sliver stands on the ground (its 2 m height, its 0.01 m skin) and nothing far away has moved.
    EXPECT_NEAR(1.0f, sliver->GetPosition().y, 0.05f);
    EXPECT_NEAR(100.0f, far1->GetPosition().x, 1e-4f);
    EXPECT_NEAR(-100.0f, far2->GetPosition().x, 1e-4f);
    for (const qxContact* c = World()->GetContactList(); c; c = c->GetNext())
    {
        const qxBody* a = c->GetFixtureA()->GetBody();
        const qxBody* b = c->GetFixtureB()->GetBody();
        EXPECT_FALSE((a == sliver && (b == far1 || b == far2)) || (b == sliver && (a == far1 || a == far2)));
    }
}

// The same sliver, a circle and a box on a chain whose middle points repeat.
TEST_F(JointBodiesTest, ZeroAreaPolygonOnAChainWithRepeatedPointsStaysFinite)
{
    qxBodyDef gd;
    qxBody* ground = World()->CreateBody(&gd);
    const qxVec2 points[5] = {qxVec2(-10.0f, 0.0f), qxVec2(0.0f, 0.0f), qxVec2(0.0f, 0.0f), qxVec2(0.0f, 0.0f),
                              qxVec2(10.0f, 0.0f)};
    qxChainShape chain;
    chain.CreateChain(points, 5);
    ground->CreateFixture(&chain, 0.0f);

    qxBody* sliver = AddBox(qxVec2(0.0f, 2.0f), 0.0f, 1.0f);
    qxBody* circle = AddCircle(qxVec2(0.05f, 5.0f), 0.5f);
    qxBody* box = AddBox(qxVec2(-0.2f, 8.0f), 0.5f, 0.5f);
    Step(180);
    EXPECT_EQ("", qxtest::FirstNonFinite(World()));
    for (const qxBody* b : {sliver, circle, box})
    {
        EXPECT_GT(b->GetPosition().y, -1.0f);
    }
}
} // namespace

namespace
{
// ---------------------------------------------------------------------------------------------------------------
// Found by the world fuzzer

// Sub-stepping leaves the impact pass unfinished with times cached on the contacts; a fixture made a sensor before
// the next step must not have its cached impact solved (a sensor contact has no manifold points to solve).
TEST_F(JointBodiesTest, SensorWithACachedImpactTimeIsNotSolved)
{
    World()->SetSubStepping(true);
    AddBox(qxVec2(0.0f, -0.5f), 20.0f, 0.5f, staticBody);
    std::vector<qxBody*> bullets;
    for (int32 i = 0; i < 6; ++i)
    {
        qxBody* b = AddCircle(qxVec2(-10.0f + 4.0f * float(i), 4.0f + 0.1f * float(i)), 0.25f);
        b->SetBullet(true);
        b->SetLinearVelocity(qxVec2(0.0f, -400.0f));
        bullets.push_back(b);
    }

    for (int32 step = 0; step < 8; ++step)
    {
        Step();
        for (qxBody* b : bullets)
        {
            b->GetFixtureList()->SetSensor(step % 2 == 0);
        }
    }
    EXPECT_EQ("", qxtest::FirstNonFinite(World()));
}
} // namespace
