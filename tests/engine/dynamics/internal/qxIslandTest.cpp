#include <gtest/gtest.h>

#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/internal/qxIsland.h"
#include "engine/foundation/qxStackAllocator.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/WorldFixture.h"

namespace
{
using qxtest::kTimeStep;

class IslandTest : public WorldFixture
{
};

TEST(IslandArrays, ComeFromOneStackBlockAndGoBack)
{
    qxStackAllocator stack;
    {
        qxIsland island(10, 20, 5, &stack, nullptr);
        EXPECT_EQ(1, stack.GetEntryCount());
        EXPECT_EQ(0, island.m_bodyCount);
        EXPECT_EQ(0, island.m_contactCount);
        EXPECT_EQ(0, island.m_jointCount);
        // Bodies, contacts, joints, velocities, positions: each array follows the previous one.
        const char* bodies = reinterpret_cast<const char*>(island.m_bodies);
        EXPECT_LT(bodies, reinterpret_cast<const char*>(island.m_contacts));
        EXPECT_LT(reinterpret_cast<const char*>(island.m_contacts), reinterpret_cast<const char*>(island.m_joints));
        EXPECT_LT(reinterpret_cast<const char*>(island.m_joints), reinterpret_cast<const char*>(island.m_velocities));
        EXPECT_LT(reinterpret_cast<const char*>(island.m_velocities),
                  reinterpret_cast<const char*>(island.m_positions));
        // Each array is aligned and none overlaps the next.
        const char* arrays[] = {bodies, reinterpret_cast<const char*>(island.m_contacts),
                                reinterpret_cast<const char*>(island.m_joints),
                                reinterpret_cast<const char*>(island.m_velocities),
                                reinterpret_cast<const char*>(island.m_positions)};
        const size_t bytes[] = {10 * sizeof(qxBody*), 20 * sizeof(qxContact*), 5 * sizeof(qxJoint*),
                                10 * sizeof(qxSolverVelocity)};
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(arrays[i]) % qx_stackAlignment) << i;
        }
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_GE(size_t(arrays[i + 1] - arrays[i]), bytes[i]) << i;
        }
        EXPECT_GE(stack.GetAllocation(), int32(bytes[0] + bytes[1] + bytes[2] + bytes[3] + 10 * sizeof(qxSolverPosition)));
    }
    EXPECT_EQ(0, stack.GetEntryCount());
    EXPECT_EQ(0, stack.GetAllocation());
}

TEST_F(IslandTest, AddGivesBodiesTheirIslandIndex)
{
    qxStackAllocator stack;
    qxBody* a = AddCircle(qxVec2(0.0f, 0.0f), 0.5f);
    qxBody* b = AddCircle(qxVec2(3.0f, 0.0f), 0.5f);
    qxIsland island(2, 0, 0, &stack, nullptr);
    island.Add(b);
    island.Add(a);
    EXPECT_EQ(2, island.m_bodyCount);
    EXPECT_EQ(b, island.m_bodies[0]);
    EXPECT_EQ(a, island.m_bodies[1]);
    island.Clear();
    EXPECT_EQ(0, island.m_bodyCount);
}

TEST_F(IslandTest, GravityAndForceIntegrateBeforeMotion)
{
    World()->SetGravity(qxVec2(0.0f, -10.0f));
    qxBody* ball = AddCircle(qxVec2(0.0f, 0.0f), 0.5f);
    const float invMass = 1.0f / ball->GetMass();
    ball->ApplyForce(qxVec2(6.0f, 0.0f), ball->GetWorldCenter());
    Step();
    const float h = kTimeStep;
    EXPECT_EQ(h * (invMass * 6.0f), ball->GetLinearVelocity().x);
    EXPECT_EQ(h * (1.0f * -10.0f + invMass * 0.0f), ball->GetLinearVelocity().y);
    // Symplectic Euler: the new velocity moves the body.
    EXPECT_EQ(h * ball->GetLinearVelocity().y, ball->GetPosition().y);
}

TEST_F(IslandTest, DampingFactorIsClampedToZero)
{
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    struct Case
    {
        float damping;
        float expectedFactor;
    };
    // h * d >= 1 stops the body instead of reversing it.
    const Case cases[] = {{0.0f, 1.0f}, {30.0f, 1.0f - kTimeStep * 30.0f}, {60.0f, 0.0f}, {600.0f, 0.0f}};
    for (const Case& c : cases)
    {
        qxBody* ball = AddCircle(qxVec2(0.0f, 0.0f), 0.5f);
        ball->SetLinearDamping(c.damping);
        ball->SetAngularDamping(c.damping);
        ball->SetLinearVelocity(qxVec2(3.0f, 0.0f));
        ball->SetAngularVelocity(2.0f);
        Step();
        EXPECT_EQ(3.0f * qxClamp(c.expectedFactor, 0.0f, 1.0f), ball->GetLinearVelocity().x) << c.damping;
        EXPECT_EQ(2.0f * qxClamp(c.expectedFactor, 0.0f, 1.0f), ball->GetAngularVelocity()) << c.damping;
        World()->DestroyBody(ball);
    }
}

TEST_F(IslandTest, TranslationPerStepIsLimitedToTwoMetres)
{
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    World()->SetContinuousPhysics(false);
    qxBody* ball = AddCircle(qxVec2(0.0f, 0.0f), 0.5f);
    ball->SetLinearVelocity(qxVec2(150.0f, 0.0f));
    Step();
    EXPECT_NEAR(2.0f, ball->GetPosition().x, 1e-5f);
    EXPECT_NEAR(120.0f, ball->GetLinearVelocity().x, 1e-3f);

    // Below the limit nothing is clamped.
    qxBody* slow = AddCircle(qxVec2(0.0f, 10.0f), 0.5f);
    slow->SetLinearVelocity(qxVec2(110.0f, 0.0f));
    Step();
    EXPECT_EQ(110.0f, slow->GetLinearVelocity().x);
}

TEST_F(IslandTest, RotationPerStepIsLimitedToAQuarterTurn)
{
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* ball = AddCircle(qxVec2(0.0f, 0.0f), 0.5f);
    ball->SetAngularVelocity(180.0f);
    Step();
    EXPECT_NEAR(0.5f * qx_pi, ball->GetAngle(), 1e-5f);
    EXPECT_NEAR(0.5f * qx_pi * 60.0f, ball->GetAngularVelocity(), 1e-3f);
}

TEST_F(IslandTest, KinematicBodiesKeepTheirVelocityAndAreLimitedToo)
{
    World()->SetGravity(qxVec2(0.0f, -10.0f));
    qxBody* k = AddBox(qxVec2(0.0f, 0.0f), 0.5f, 0.5f, kinematicBody);
    k->SetLinearVelocity(qxVec2(1.0f, 0.0f));
    Step();
    EXPECT_EQ(1.0f, k->GetLinearVelocity().x);
    EXPECT_EQ(0.0f, k->GetLinearVelocity().y);
    k->SetLinearVelocity(qxVec2(0.0f, 300.0f));
    Step();
    EXPECT_NEAR(120.0f, k->GetLinearVelocity().y, 1e-3f);
}

TEST_F(IslandTest, BodyThatMayNotSleepKeepsItsWholeIslandAwake)
{
    AddGround();
    qxBody* bottom = AddBox(qxVec2(0.0f, 0.5f), 0.5f, 0.5f);
    qxBody* top = AddBox(qxVec2(0.0f, 1.5f), 0.5f, 0.5f);
    Step(240);
    ASSERT_FALSE(bottom->IsAwake());

    bottom->SetSleepingAllowed(false);
    Step(240);
    EXPECT_TRUE(bottom->IsAwake());
    EXPECT_TRUE(top->IsAwake());
}

TEST_F(IslandTest, MovingKinematicBodyKeepsItsIslandAwake)
{
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* platform = AddBox(qxVec2(0.0f, 0.0f), 5.0f, 0.5f, kinematicBody);
    platform->SetLinearVelocity(qxVec2(0.5f, 0.0f));
    Step(120);
    EXPECT_TRUE(platform->IsAwake());

    platform->SetLinearVelocity(qxVec2(0.0f, 0.0f));
    Step(40);
    EXPECT_FALSE(platform->IsAwake());
}

TEST_F(IslandTest, IslandSleepsAfterTheDelayAndZeroesEveryBody)
{
    AddGround();
    qxBody* box = AddBox(qxVec2(0.0f, 0.5f + qx_polygonSkin), 0.5f, 0.5f);
    int awakeSteps = 0;
    while (box->IsAwake() && awakeSteps < 200)
    {
        Step();
        ++awakeSteps;
    }
    // A box placed at rest sleeps after 0.5 s: 30 steps of 1/60 s (with float rounding of the sum, 31).
    EXPECT_GE(awakeSteps, 30);
    EXPECT_LE(awakeSteps, 32);
    EXPECT_EQ(0.0f, box->GetLinearVelocity().y);
    EXPECT_EQ(0.0f, box->GetAngularVelocity());
}

TEST_F(IslandTest, ZeroPositionIterationsNeverSleep)
{
    AddGround();
    qxBody* box = AddBox(qxVec2(0.0f, 0.5f + qx_polygonSkin), 0.5f, 0.5f);
    for (int i = 0; i < 240; ++i)
    {
        World()->Step(kTimeStep, 8, 0);
    }
    EXPECT_TRUE(box->IsAwake());
}

// Islands without a contact are solved without a contact solver; their position pass still counts as converged
// when the joints are, so they fall asleep as any other island does, and never with no position iterations.
TEST(IslandWithoutContacts, SleepsAfterTheDelayOnlyWithPositionIterations)
{
    enum class Shape
    {
        loneBody,
        jointedPair,
        anchoredPendulumAtRest
    };
    for (Shape shape : {Shape::loneBody, Shape::jointedPair, Shape::anchoredPendulumAtRest})
    {
        for (int32 positionIterations : {3, 0})
        {
            qxWorld world(qxVec2(0.0f, shape == Shape::anchoredPendulumAtRest ? -10.0f : 0.0f));
            qxBody* a = qxtest::AddBox(&world, qxVec2(0.0f, 5.0f), 0.5f, 0.5f);
            if (shape == Shape::jointedPair)
            {
                qxBody* b = qxtest::AddBox(&world, qxVec2(1.0f, 5.0f), 0.5f, 0.5f);
                qxRevoluteJointDef def;
                def.Initialize(a, b, qxVec2(0.5f, 5.0f));
                world.CreateJoint(&def);
            }
            else if (shape == Shape::anchoredPendulumAtRest)
            {
                // Hanging straight down from a static pivot: joined to the static body by the joint alone.
                qxBodyDef pivotDef;
                qxBody* pivot = world.CreateBody(&pivotDef);
                qxRevoluteJointDef def;
                def.Initialize(pivot, a, qxVec2(0.0f, 6.0f));
                world.CreateJoint(&def);
            }
            ASSERT_EQ(0, world.GetContactCount());
            int32 awakeSteps = 0;
            while (a->IsAwake() && awakeSteps < 120)
            {
                world.Step(kTimeStep, 8, positionIterations);
                ++awakeSteps;
            }
            const int caseIndex = static_cast<int>(shape);
            if (positionIterations == 0)
            {
                EXPECT_TRUE(a->IsAwake()) << caseIndex;
            }
            else
            {
                EXPECT_GE(awakeSteps, 30) << caseIndex;
                EXPECT_LE(awakeSteps, 32) << caseIndex;
            }
        }
    }
}

TEST_F(IslandTest, PostSolveReportsEveryContactOfTheIsland)
{
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    RecordingListener rec;
    World()->SetContactListener(&rec);
    // Two boxes just touching with no relative motion: the impulses are all zero, yet both are reported.
    qxBody* a = AddBox(qxVec2(0.0f, 0.0f), 0.5f, 0.5f);
    AddBox(qxVec2(1.0f, 0.0f), 0.5f, 0.5f);
    AddBox(qxVec2(-1.0f, 0.0f), 0.5f, 0.5f);
    (void)a;
    Step();
    rec.Clear();
    Step();
    std::vector<RecordingListener::Event> posts = rec.Only({RecordingListener::postSolve});
    ASSERT_EQ(2u, posts.size());
    for (const RecordingListener::Event& e : posts)
    {
        EXPECT_EQ(2, e.impulseCount);
        EXPECT_EQ(0.0f, e.normalImpulses[0]);
        EXPECT_EQ(0.0f, e.normalImpulses[1]);
    }
}

TEST_F(IslandTest, ContactDisabledInPreSolveIsNotReported)
{
    RecordingListener rec;
    World()->SetContactListener(&rec);
    AddGround();
    qxBody* box = AddBox(qxVec2(0.0f, 0.5f), 0.5f, 0.5f);
    rec.onPreSolve = [](qxContact* c, const qxManifold*) { c->SetEnabled(false); };
    Step(10);
    EXPECT_GT(rec.Count(RecordingListener::preSolve), 0);
    EXPECT_EQ(0, rec.Count(RecordingListener::postSolve));
    // Disabled contacts do not hold the box up.
    EXPECT_LT(box->GetPosition().y, 0.45f);
}

TEST_F(IslandTest, ReportCarriesTheSolvedImpulses)
{
    RecordingListener rec;
    World()->SetContactListener(&rec);
    AddGround();
    qxBody* box = AddBox(qxVec2(0.0f, 0.5f + qx_polygonSkin), 0.5f, 0.5f);
    Step(20);
    rec.Clear();
    Step();
    std::vector<RecordingListener::Event> posts = rec.Only({RecordingListener::postSolve});
    ASSERT_EQ(1u, posts.size());
    ASSERT_EQ(2, posts[0].impulseCount);
    // At rest the two normal impulses carry the weight for one step.
    const float weightImpulse = box->GetMass() * 10.0f * kTimeStep;
    EXPECT_NEAR(weightImpulse, posts[0].normalImpulses[0] + posts[0].normalImpulses[1], 0.02f * weightImpulse);
    // And they were stored back into the manifold for the next step.
    const qxManifold* m = World()->GetContactList()->GetManifold();
    EXPECT_EQ(posts[0].normalImpulses[0], m->points[0].normalImpulse);
    EXPECT_EQ(posts[0].normalImpulses[1], m->points[1].normalImpulse);
}
TEST_F(IslandTest, TimeOfImpactSubStepLeavesStoredImpulsesAlone)
{
    RecordingListener rec;
    qxBody* ground = AddGround();
    qxBody* box = AddBox(qxVec2(0.0f, 0.5f + 2.0f * qx_polygonSkin - 0.01f), 0.5f, 0.5f);
    box->SetLinearVelocity(qxVec2(0.0f, -3.0f));
    Step(3);
    ASSERT_EQ(1, World()->GetContactCount());
    qxContact* contact = World()->GetContactList();
    ASSERT_TRUE(contact->IsTouching());
    qxManifold* m = contact->GetManifold();
    m->points[0].normalImpulse = 0.25f;
    m->points[0].tangentImpulse = -0.125f;
    box->SetLinearVelocity(qxVec2(0.0f, -3.0f));

    qxStackAllocator stack;
    qxIsland island(2, 1, 0, &stack, &rec);
    island.Add(ground);
    island.Add(box);
    island.Add(contact);
    qxTimeStep sub;
    sub.dt = 0.5f * kTimeStep;
    sub.invDt = 1.0f / sub.dt;
    sub.dtRatio = 1.0f;
    sub.velocityIterations = 8;
    sub.positionIterations = 20;
    sub.warmStarting = false;
    island.SolveTOI(sub, 0, 1);

    EXPECT_EQ(0.25f, m->points[0].normalImpulse);
    EXPECT_EQ(-0.125f, m->points[0].tangentImpulse);
    // The approach was stopped, the start of the sweep moved to the corrected position, and PostSolve told.
    EXPECT_GT(box->GetLinearVelocity().y, -0.01f);
    EXPECT_EQ(1, rec.Count(RecordingListener::postSolve));
    EXPECT_GE(box->GetSweep().center0.y, 0.5f);
    // The solver's arrays are gone again; the island's block remains.
    EXPECT_EQ(1, stack.GetEntryCount());
}
} // namespace
