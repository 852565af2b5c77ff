#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/contacts/internal/qxContactSolver.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/internal/qxIsland.h"
#include "engine/foundation/qxStackAllocator.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/WorldFixture.h"

namespace
{
using qxtest::kTimeStep;

// Edge and polygon skins: a box of half height 0.5 over the ground edge touches with its centre at this height.
const float kRestHeight = 0.5f + 2.0f * qx_polygonSkin;

class ContactSolverTest : public WorldFixture
{
protected:
    // An island over the given bodies and every touching contact between them, with solver arrays filled from
    // the bodies, ready to build a contact solver on.
    struct Harness
    {
        Harness(qxWorld* world, std::initializer_list<qxBody*> bodies, const qxTimeStep& stepIn)
            : island(static_cast<int32>(bodies.size()), world->GetContactCount(), 0, &stack, nullptr)
        {
            step = stepIn;
            for (qxBody* b : bodies)
            {
                island.Add(b);
            }
            for (qxContact* c = world->GetContactList(); c; c = c->GetNext())
            {
                if (c->IsTouching())
                {
                    island.Add(c);
                }
            }
            // The solver reads the bodies' island indices from the contacts.
            island.RecordIslandIndices();
            for (int32 i = 0; i < island.m_bodyCount; ++i)
            {
                const qxBody* b = island.m_bodies[i];
                island.m_positions[i].center = b->GetWorldCenter();
                island.m_positions[i].angle = b->GetAngle();
                island.m_velocities[i].linear = b->GetLinearVelocity();
                island.m_velocities[i].angular = b->GetAngularVelocity();
            }
            def.step = step;
            def.contacts = island.m_contacts;
            def.count = island.m_contactCount;
            def.positions = island.m_positions;
            def.velocities = island.m_velocities;
            def.allocator = &stack;
        }

        qxStackAllocator stack;
        qxIsland island;
        qxTimeStep step;
        qxContactSolverDef def;
    };

    static qxTimeStep MakeStep()
    {
        qxTimeStep step;
        step.dt = kTimeStep;
        step.invDt = 60.0f;
        step.dtRatio = 1.0f;
        step.velocityIterations = 8;
        step.positionIterations = 3;
        step.warmStarting = true;
        return step;
    }
};

TEST_F(ContactSolverTest, RestitutionOnlyAboveTheThresholdSpeed)
{
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* ground = AddGround();
    struct Case
    {
        float approach;
        float expectedBias;
    };
    const Case cases[] = {{0.9f, 0.0f}, {1.0f, 0.0f}, {1.1f, 1.1f}, {3.0f, 3.0f}};
    for (const Case& c : cases)
    {
        qxBody* ball = AddCircle(qxVec2(0.0f, 0.5f + qx_polygonSkin), 0.5f, dynamicBody, 1.0f, 1.0f);
        ball->SetLinearVelocity(qxVec2(0.0f, -c.approach));
        World()->Step(0.0f, 8, 3);
        ASSERT_EQ(1, World()->GetContactCount());

        Harness h(World(), {ground, ball}, MakeStep());
        qxContactSolver solver(&h.def);
        solver.InitializeVelocityConstraints();
        EXPECT_FLOAT_EQ(c.expectedBias, solver.m_velocityConstraints[0].points[0].velocityBias) << c.approach;
        for (int i = 0; i < 8; ++i)
        {
            solver.SolveVelocityConstraints();
        }
        // The normal velocity ends at the bias: a bounce at the approach speed, or a dead stop.
        EXPECT_NEAR(c.expectedBias, h.island.m_velocities[1].linear.y, 1e-5f) << c.approach;
        World()->DestroyBody(ball);
    }
}

TEST_F(ContactSolverTest, RestingBoxUsesTheBlockWithTwoPositiveImpulses)
{
    RecordingListener rec;
    World()->SetContactListener(&rec);
    AddGround();
    AddBox(qxVec2(0.0f, kRestHeight), 0.5f, 0.5f);
    Step(10);
    rec.Clear();
    Step();
    std::vector<RecordingListener::Event> posts = rec.Only({RecordingListener::postSolve});
    ASSERT_EQ(1u, posts.size());
    ASSERT_EQ(2, posts[0].impulseCount);
    EXPECT_GT(posts[0].normalImpulses[0], 0.0f);
    EXPECT_GT(posts[0].normalImpulses[1], 0.0f);
    // A symmetric box rests evenly on both points.
    EXPECT_NEAR(posts[0].normalImpulses[0], posts[0].normalImpulses[1], 1e-3f * posts[0].normalImpulses[0]);
}

TEST_F(ContactSolverTest, NearlyCoincidentPointsAreSolvedAsOne)
{
    RecordingListener rec;
    World()->SetContactListener(&rec);
    AddGround();
    // A needle standing on its end: two manifold points 0.2 mm apart.
    qxBody* needle = AddBox(qxVec2(0.0f, kRestHeight), 0.0001f, 0.5f);
    needle->SetAngularDamping(100.0f);
    Step();
    rec.Clear();
    Step();
    ASSERT_EQ(1, World()->GetContactCount());
    const qxManifold* m = World()->GetContactList()->GetManifold();
    ASSERT_EQ(2, m->pointCount);
    std::vector<RecordingListener::Event> posts = rec.Only({RecordingListener::postSolve});
    ASSERT_EQ(1u, posts.size());
    EXPECT_EQ(1, posts[0].impulseCount);
    EXPECT_GT(posts[0].normalImpulses[0], 0.0f);
    // Only the first point's impulse is stored back.
    EXPECT_EQ(posts[0].normalImpulses[0], m->points[0].normalImpulse);
    EXPECT_EQ(0.0f, m->points[1].normalImpulse);
}

TEST_F(ContactSolverTest, FrictionNeverExceedsTheCoulombBound)
{
    qxBody* ground = AddGround();
    qxBody* box = AddBox(qxVec2(0.0f, kRestHeight), 0.5f, 0.5f, dynamicBody, 1.0f, 0.3f);
    box->SetLinearVelocity(qxVec2(6.0f, 0.0f));
    Step(5);
    // Edge friction 0.2 (the fixture default) mixed with 0.3.
    const float friction = sqrtf(0.2f * 0.3f);
    ASSERT_FLOAT_EQ(friction, World()->GetContactList()->GetFriction());

    // Each iteration clamps the friction impulse by the normal impulse accumulated before it.
    Harness h(World(), {ground, box}, MakeStep());
    // Gravity for this step, as the island would integrate it first.
    h.island.m_velocities[1].linear.y += kTimeStep * -10.0f;
    qxContactSolver solver(&h.def);
    solver.InitializeVelocityConstraints();
    solver.WarmStart();
    const qxContactVelocityConstraint& vc = solver.m_velocityConstraints[0];
    ASSERT_EQ(2, vc.pointCount);
    for (int i = 0; i < 8; ++i)
    {
        const float normalBefore[2] = {vc.points[0].normalImpulse, vc.points[1].normalImpulse};
        solver.SolveVelocityConstraints();
        for (int j = 0; j < 2; ++j)
        {
            EXPECT_LE(std::fabs(vc.points[j].tangentImpulse), friction * normalBefore[j]) << i << " " << j;
        }
    }
    // The box slides, so friction is saturated.
    EXPECT_GT(std::fabs(vc.points[0].tangentImpulse), 0.0f);
}

TEST_F(ContactSolverTest, SlidingBoxStopsAfterTheCoulombDistance)
{
    AddGround();
    qxBody* box = AddBox(qxVec2(0.0f, kRestHeight), 0.5f, 0.5f, dynamicBody, 1.0f, 0.3f);
    box->SetLinearVelocity(qxVec2(6.0f, 0.0f));
    // It takes v / (mu g) = 2.45 s to stop.
    Step(180);
    const float friction = sqrtf(0.2f * 0.3f);
    EXPECT_NEAR(0.0f, box->GetLinearVelocity().x, 1e-3f);
    const float stopDistance = 6.0f * 6.0f / (2.0f * friction * 10.0f);
    EXPECT_NEAR(stopDistance, box->GetPosition().x, 0.05f * stopDistance);
}

TEST_F(ContactSolverTest, NoNormalImpulseMeansNoFriction)
{
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    RecordingListener rec;
    World()->SetContactListener(&rec);
    AddGround();
    qxBody* box = AddBox(qxVec2(0.0f, kRestHeight), 0.5f, 0.5f, dynamicBody, 1.0f, 1.0f);
    box->SetLinearVelocity(qxVec2(2.0f, 0.0f));
    Step(10);
    EXPECT_EQ(2.0f, box->GetLinearVelocity().x);
    for (const RecordingListener::Event& e : rec.Only({RecordingListener::postSolve}))
    {
        EXPECT_EQ(0.0f, e.tangentImpulses[0]);
    }
}

TEST_F(ContactSolverTest, TangentSpeedDrivesTheSurfaceLikeAConveyor)
{
    RecordingListener rec;
    World()->SetContactListener(&rec);
    AddGround();
    qxBody* box = AddBox(qxVec2(0.0f, kRestHeight), 0.5f, 0.5f, dynamicBody, 1.0f, 0.8f);
    rec.onPreSolve = [](qxContact* c, const qxManifold*) { c->SetTangentSpeed(5.0f); };
    Step(180);
    // The ground edge is fixture A; its tangent points along +x.
    EXPECT_NEAR(5.0f, box->GetLinearVelocity().x, 0.01f);
}

TEST_F(ContactSolverTest, SmallOverlapIsLeftAlone)
{
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    AddGround();
    // 4 mm of overlap is within the 5 mm slop: neither velocity nor position correction moves the box.
    const float y = kRestHeight - 0.004f;
    qxBody* box = AddBox(qxVec2(0.0f, y), 0.5f, 0.5f);
    Step(5);
    EXPECT_EQ(y, box->GetPosition().y);

    // A deep overlap is pushed out, by at most 0.2 m per iteration.
    qxBody* deep = AddBox(qxVec2(5.0f, kRestHeight - 0.4f), 0.5f, 0.5f);
    Step();
    const float moved = deep->GetPosition().y - (kRestHeight - 0.4f);
    EXPECT_GT(moved, 0.0f);
    EXPECT_LE(moved, 3.0f * 0.2f * 1.001f);
    Step(60);
    EXPECT_NEAR(kRestHeight - 0.005f, deep->GetPosition().y, 0.003f);
}

TEST_F(ContactSolverTest, PositionSolverReportsSuccessWithinTolerance)
{
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* ground = AddGround();
    struct Case
    {
        float overlap;
        bool regular;
        bool toi;
    };
    // Regular success at up to 15 mm of overlap, time-of-impact success at up to 7.5 mm.
    const Case cases[] = {
        {0.0f, true, true}, {0.007f, true, true}, {0.008f, true, false}, {0.014f, true, false}, {0.016f, false, false}};
    for (const Case& c : cases)
    {
        qxBody* box = AddBox(qxVec2(0.0f, kRestHeight - c.overlap), 0.5f, 0.5f);
        World()->Step(0.0f, 8, 3);
        ASSERT_EQ(1, World()->GetContactCount());
        {
            Harness h(World(), {ground, box}, MakeStep());
            qxContactSolver solver(&h.def);
            EXPECT_EQ(c.regular, solver.SolvePositionConstraints()) << c.overlap;
        }
        {
            Harness h(World(), {ground, box}, MakeStep());
            qxContactSolver solver(&h.def);
            EXPECT_EQ(c.toi, solver.SolveTOIPositionConstraints(0, 1)) << c.overlap;
        }
        World()->DestroyBody(box);
    }
}

TEST_F(ContactSolverTest, TimeOfImpactCorrectionMovesOnlyTheImpactBodies)
{
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* ground = AddGround();
    // Two overlapping dynamic boxes; the lower one also overlaps the ground.
    qxBody* lower = AddBox(qxVec2(0.0f, kRestHeight - 0.1f), 0.5f, 0.5f);
    qxBody* upper = AddBox(qxVec2(0.0f, kRestHeight - 0.1f + 0.9f), 0.5f, 0.5f);
    World()->Step(0.0f, 8, 3);
    ASSERT_EQ(2, World()->GetContactCount());

    // The impact pair is (ground, lower): upper must stay put even though it overlaps lower.
    struct Order
    {
        qxBody* first;
        qxBody* second;
        qxBody* third;
    };
    const Order orders[] = {{ground, lower, upper}, {lower, ground, upper}, {upper, ground, lower}};
    for (const Order& o : orders)
    {
        Harness h(World(), {o.first, o.second, o.third}, MakeStep());
        qxContactSolver solver(&h.def);
        const int32 upperIndex = upper->GetType() == dynamicBody && o.first == upper ? 0 : 2;
        const int32 a = upperIndex == 0 ? 1 : 0;
        const int32 b = upperIndex == 0 ? 2 : 1;
        const qxVec2 before = h.island.m_positions[upperIndex].center;
        const float angleBefore = h.island.m_positions[upperIndex].angle;
        for (int i = 0; i < 20; ++i)
        {
            solver.SolveTOIPositionConstraints(a, b);
        }
        EXPECT_EQ(before.x, h.island.m_positions[upperIndex].center.x);
        EXPECT_EQ(before.y, h.island.m_positions[upperIndex].center.y);
        EXPECT_EQ(angleBefore, h.island.m_positions[upperIndex].angle);
        const int32 lowerIndex = h.island.m_bodies[a] == lower ? a : b;
        EXPECT_GT(h.island.m_positions[lowerIndex].center.y, kRestHeight - 0.1f);
    }
}

TEST_F(ContactSolverTest, WarmStartAppliesScaledImpulsesAndColdStartClearsThem)
{
    AddGround();
    qxBody* box = AddBox(qxVec2(0.0f, kRestHeight), 0.5f, 0.5f);
    Step(10);
    qxBody* ground = box->GetNext();
    ASSERT_EQ(1, World()->GetContactCount());
    const qxManifold* m = World()->GetContactList()->GetManifold();
    const float stored0 = m->points[0].normalImpulse;
    ASSERT_GT(stored0, 0.0f);

    qxTimeStep step = MakeStep();
    step.dtRatio = 0.5f;
    {
        Harness h(World(), {ground, box}, step);
        qxContactSolver solver(&h.def);
        EXPECT_EQ(0.5f * stored0, solver.m_velocityConstraints[0].points[0].normalImpulse);
        solver.InitializeVelocityConstraints();
        const float vy0 = h.island.m_velocities[1].linear.y;
        solver.WarmStart();
        const float impulse = 0.5f * m->points[0].normalImpulse + 0.5f * m->points[1].normalImpulse;
        EXPECT_NEAR(vy0 + impulse / box->GetMass(), h.island.m_velocities[1].linear.y, 1e-5f);
    }
    step.warmStarting = false;
    {
        Harness h(World(), {ground, box}, step);
        qxContactSolver solver(&h.def);
        EXPECT_EQ(0.0f, solver.m_velocityConstraints[0].points[0].normalImpulse);
        EXPECT_EQ(0.0f, solver.m_velocityConstraints[0].points[1].tangentImpulse);
    }
}
} // namespace
