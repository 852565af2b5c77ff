#include <gtest/gtest.h>

#include <vector>

#include "engine/dynamics/contacts/internal/qxWideContactSolver.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorldCallbacks.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "tests/support/JointTestWorld.h"
#include "tests/support/WorldFixture.h"

// The wide solver changes the order in which contacts are solved, so the physical checks run in both modes with
// the same bounds.
namespace
{
const char* ModeName(qxSolverMode mode)
{
    return mode == qxSolverMode::wide ? "wide" : "sequential";
}

class BothSolverModes : public ::testing::TestWithParam<qxSolverMode>, public WorldContext
{
protected:
    void SetUp() override { World()->SetSolverMode(GetParam()); }

    float KineticEnergy()
    {
        float energy = 0.0f;
        for (qxBody* b = World()->GetBodyList(); b != nullptr; b = b->GetNext())
        {
            qxVec2 v = b->GetLinearVelocity();
            float w = b->GetAngularVelocity();
            energy += 0.5f * b->GetMass() * qxDot(v, v) + 0.5f * b->GetInertia() * w * w;
        }
        return energy;
    }

    qxBody* Highest()
    {
        qxBody* top = nullptr;
        for (qxBody* b = World()->GetBodyList(); b != nullptr; b = b->GetNext())
        {
            if (b->GetType() == dynamicBody && (top == nullptr || b->GetPosition().y > top->GetPosition().y))
            {
                top = b;
            }
        }
        return top;
    }

    // A column of `count` boxes of half size 0.5 just touching, from the ground up.
    void AddColumn(float x, int32 count)
    {
        for (int32 i = 0; i < count; ++i)
        {
            AddBox(qxVec2(x, 0.5f + 1.0f * i), 0.5f, 0.5f);
        }
    }

    // Planks of 1 m on revolute joints, both ends pinned to the ground body at height y.
    std::vector<qxJoint*> AddBridge(qxBody* ground, int32 planks, float y)
    {
        std::vector<qxJoint*> joints;
        qxBody* prev = ground;
        float x0 = -0.5f * planks;
        for (int32 i = 0; i < planks; ++i)
        {
            qxBody* plank = AddBox(qxVec2(x0 + 0.5f + i, y), 0.5f, 0.125f, dynamicBody, 20.0f, 0.2f);
            qxRevoluteJointDef jd;
            jd.Initialize(prev, plank, qxVec2(x0 + i, y));
            joints.push_back(World()->CreateJoint(&jd));
            prev = plank;
        }
        qxRevoluteJointDef jd;
        jd.Initialize(prev, ground, qxVec2(x0 + planks, y));
        joints.push_back(World()->CreateJoint(&jd));
        return joints;
    }
};

float MaxSeparation(const std::vector<qxJoint*>& joints)
{
    float most = 0.0f;
    for (const qxJoint* j : joints)
    {
        most = qxMax(most, qxtest::AnchorSeparation(j));
    }
    return most;
}
} // namespace

TEST_P(BothSolverModes, PyramidOf210BoxesStandsAndSleeps)
{
    qxtest::AddPyramid(World(), 20);
    int32 settled = -1;
    for (int32 step = 1; step <= 1200 && settled < 0; ++step)
    {
        Step();
        if (qxtest::AwakeBodyCount(World()) == 0)
        {
            settled = step;
        }
    }
    EXPECT_GT(settled, 0) << "still awake after 20 s";

    // The top box rests where 19 boxes put it (each box's skin adds about 1 cm), above the pyramid's axis.
    qxBody* top = Highest();
    EXPECT_NEAR(top->GetPosition().y, 19.7f, 0.1f);
    EXPECT_NEAR(top->GetPosition().x, -7.0f + 19.0f * 0.5625f, 0.1f);
}

TEST_P(BothSolverModes, ColumnOf20BoxesStands)
{
    AddGround();
    AddColumn(0.0f, 20);
    Step(600);
    qxBody* top = Highest();
    EXPECT_NEAR(top->GetPosition().y, 19.7f, 0.1f);
    // Standing: the top box has not slid off a quarter of its width.
    EXPECT_NEAR(top->GetPosition().x, 0.0f, 0.25f);
    EXPECT_NEAR(top->GetAngle(), 0.0f, 0.05f);
}

TEST_P(BothSolverModes, LoadedBridgeHoldsItsJoints)
{
    qxBody* ground = AddGround();
    std::vector<qxJoint*> joints = AddBridge(ground, 30, 5.0f);
    // Load on the bridge: contacts and joints on the same bodies.
    for (int32 i = 0; i < 10; ++i)
    {
        AddBox(qxVec2(-6.0f + 1.2f * i, 6.0f), 0.4f, 0.4f, dynamicBody, 2.0f);
    }
    float most = 0.0f;
    for (int32 step = 0; step < 600; ++step)
    {
        Step();
        most = qxMax(most, MaxSeparation(joints));
    }
    EXPECT_LT(most, 0.1f);
    // The load stays on the bridge.
    for (qxBody* b = World()->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetType() == dynamicBody)
        {
            EXPECT_GT(b->GetPosition().y, 1.0f);
        }
    }
}

TEST_P(BothSolverModes, HangingChainHoldsItsJoints)
{
    qxBody* anchor = qxtest::AddBareGround(World());
    std::vector<qxJoint*> joints;
    qxBody* prev = anchor;
    // Forty links swinging down from the horizontal and hitting a post.
    AddBox(qxVec2(10.0f, -15.0f), 0.5f, 8.0f, staticBody);
    for (int32 i = 0; i < 40; ++i)
    {
        qxBody* link = AddBox(qxVec2(0.5f + i, 0.0f), 0.5f, 0.125f, dynamicBody, 20.0f, 0.2f);
        qxRevoluteJointDef jd;
        jd.Initialize(prev, link, qxVec2(1.0f * i, 0.0f));
        joints.push_back(World()->CreateJoint(&jd));
        prev = link;
    }
    float most = 0.0f;
    for (int32 step = 0; step < 600; ++step)
    {
        Step();
        most = qxMax(most, MaxSeparation(joints));
    }
    // Stretched while it whips against the post, tight once it hangs.
    EXPECT_LT(most, 0.3f);
    Step(600);
    EXPECT_LT(MaxSeparation(joints), 0.02f);
}

// Joints the wide mode leaves out of its lanes (a motor, an active limit) are solved beside those it puts in.
TEST_P(BothSolverModes, MotorAndLimitJointsWorkBesideAChainInLanes)
{
    World()->SetAllowSleeping(false);
    qxBody* ground = qxtest::AddBareGround(World());
    qxBody* prev = ground;
    std::vector<qxJoint*> chain;
    for (int32 i = 0; i < 10; ++i)
    {
        qxBody* link = AddBox(qxVec2(0.5f + i, 20.0f), 0.5f, 0.125f);
        qxRevoluteJointDef jd;
        jd.Initialize(prev, link, qxVec2(1.0f * i, 20.0f));
        chain.push_back(World()->CreateJoint(&jd));
        prev = link;
    }
    // A wheel driven by a motor at the chain's end, and a pendulum held by a limit at the ground.
    qxBody* wheel = AddBox(qxVec2(10.0f, 20.0f), 0.3f, 0.3f);
    qxRevoluteJointDef motorDef;
    motorDef.Initialize(prev, wheel, qxVec2(10.0f, 20.0f));
    motorDef.enableMotor = true;
    motorDef.motorSpeed = 3.0f;
    motorDef.maxMotorTorque = 1000.0f;
    World()->CreateJoint(&motorDef);
    qxBody* bob = AddBox(qxVec2(-2.0f, 20.0f), 1.0f, 0.1f);
    qxRevoluteJointDef limitDef;
    limitDef.Initialize(ground, bob, qxVec2(-1.0f, 20.0f));
    limitDef.enableLimit = true;
    limitDef.lowerAngle = -0.25f;
    limitDef.upperAngle = 0.25f;
    qxRevoluteJoint* limit = static_cast<qxRevoluteJoint*>(World()->CreateJoint(&limitDef));

    for (int32 step = 0; step < 300; ++step)
    {
        Step();
        EXPECT_LE(qxAbs(limit->GetJointAngle()), 0.25f + 0.05f) << "step " << step;
    }
    EXPECT_NEAR(wheel->GetAngularVelocity() - prev->GetAngularVelocity(), 3.0f, 0.1f);
    EXPECT_LT(MaxSeparation(chain), 0.02f);
}

TEST_P(BothSolverModes, SettledStackDoesNotJitter)
{
    World()->SetAllowSleeping(false);
    AddGround();
    AddColumn(0.0f, 10);
    // A plate with more contacts than colours: the overflow carries the rest.
    AddBox(qxVec2(20.0f, 0.25f), 10.0f, 0.25f, dynamicBody, 5.0f);
    for (int32 i = 0; i < 24; ++i)
    {
        AddBox(qxVec2(10.4f + 0.8f * i, 0.8f), 0.3f, 0.3f);
    }
    Step(300);
    float most = 0.0f;
    for (int32 step = 0; step < 300; ++step)
    {
        Step();
        most = qxMax(most, KineticEnergy());
    }
    EXPECT_LT(most, 1e-3f);
}

TEST_P(BothSolverModes, FastBodiesDoNotTunnelThroughThinWalls)
{
    ASSERT_TRUE(World()->GetContinuousPhysics());
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    AddBox(qxVec2(5.0f, 0.0f), 0.05f, 20.0f, staticBody);
    std::vector<qxBody*> bodies;
    for (int32 i = 0; i < 10; ++i)
    {
        qxBody* b = i % 2 == 0 ? AddCircle(qxVec2(0.0f, -9.0f + 2.0f * i), 0.1f)
                               : AddBox(qxVec2(0.0f, -9.0f + 2.0f * i), 0.1f, 0.1f);
        b->SetLinearVelocity(qxVec2(200.0f + 40.0f * i, 0.0f));
        bodies.push_back(b);
    }
    // A pile of touching bodies in the way of one of them, so the island has contacts to solve.
    for (int32 i = 0; i < 4; ++i)
    {
        AddBox(qxVec2(4.6f - 0.3f * i, -9.0f), 0.15f, 0.15f);
    }
    for (int32 step = 0; step < 120; ++step)
    {
        Step();
        for (qxBody* b : bodies)
        {
            ASSERT_LT(b->GetPosition().x, 5.0f) << "step " << step;
        }
    }
}

TEST_P(BothSolverModes, RestitutionOneKeepsBouncing)
{
    qxBody* ground = AddGround();
    ground->GetFixtureList()->SetRestitution(1.0f);
    qxBody* ball = AddCircle(qxVec2(0.0f, 5.5f), 0.5f, dynamicBody, 1.0f, 1.0f);
    // Peaks of the ball's centre between bounces.
    std::vector<float> peaks;
    float prevY = ball->GetPosition().y;
    float prevV = 0.0f;
    for (int32 step = 0; step < 900; ++step)
    {
        Step();
        float v = ball->GetLinearVelocity().y;
        if (prevV > 0.0f && v <= 0.0f)
        {
            peaks.push_back(qxMax(prevY, ball->GetPosition().y));
        }
        prevY = ball->GetPosition().y;
        prevV = v;
    }
    ASSERT_GE(peaks.size(), 4u);
    for (float peak : peaks)
    {
        EXPECT_GT(peak - 0.5f, 0.9f * 5.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(WideContactSolver, BothSolverModes,
                         ::testing::Values(qxSolverMode::sequential, qxSolverMode::wide),
                         [](const ::testing::TestParamInfo<qxSolverMode>& info) { return ModeName(info.param); });

namespace
{
// Contacts, joints, a heavy plate whose contacts overflow the colours, sleep and a bullet.
void BuildMixedWorld(qxWorld* world)
{
    qxtest::AddPyramid(world, 12);
    qxtest::AddBox(world, qxVec2(25.0f, 0.25f), 10.0f, 0.25f, dynamicBody, 5.0f);
    for (int32 i = 0; i < 24; ++i)
    {
        qxtest::AddBox(world, qxVec2(15.4f + 0.8f * i, 0.8f), 0.3f, 0.3f);
        qxtest::AddCircle(world, qxVec2(15.4f + 0.8f * i, 2.0f), 0.3f);
    }
    qxBody* prev = qxtest::AddBox(world, qxVec2(-20.0f, 12.0f), 0.2f, 0.2f, staticBody);
    for (int32 i = 0; i < 12; ++i)
    {
        qxBody* link = qxtest::AddBox(world, qxVec2(-19.5f + i, 12.0f), 0.5f, 0.125f, dynamicBody, 20.0f, 0.2f);
        qxRevoluteJointDef jd;
        jd.Initialize(prev, link, qxVec2(-20.0f + i, 12.0f));
        world->CreateJoint(&jd);
        prev = link;
    }
    qxBody* bullet = qxtest::AddCircle(world, qxVec2(-40.0f, 3.0f), 0.25f, dynamicBody, 5.0f);
    bullet->SetBullet(true);
    bullet->SetLinearVelocity(qxVec2(150.0f, 0.0f));

    // A kinematic lift carrying a pile: shared by many contacts, written by none.
    qxBody* lift = qxtest::AddBox(world, qxVec2(45.0f, 4.0f), 3.0f, 0.25f, kinematicBody);
    lift->SetLinearVelocity(qxVec2(0.5f, 0.5f));
    for (int32 i = 0; i < 20; ++i)
    {
        qxtest::AddBox(world, qxVec2(42.6f + 0.55f * (i % 10), 4.55f + 0.55f * (i / 10)), 0.25f, 0.25f);
    }
}

uint64_t WideHash(qxSolverLanes lanes, int32 steps)
{
    qxSolverLanes previous = qxGetSolverLanes();
    qxSetSolverLanes(lanes);
    qxWorld world(qxVec2(0.0f, -10.0f));
    world.SetSolverMode(qxSolverMode::wide);
    BuildMixedWorld(&world);
    qxtest::StepWorld(&world, steps);
    EXPECT_EQ(qxtest::FirstNonFinite(&world), "");
    qxSetSolverLanes(previous);
    return qxtest::HashWorld(&world);
}
} // namespace

TEST_P(BothSolverModes, BoxesRideAKinematicLift)
{
    qxBody* lift = AddBox(qxVec2(0.0f, 1.0f), 3.0f, 0.25f, kinematicBody);
    lift->SetLinearVelocity(qxVec2(0.0f, 1.0f));
    std::vector<qxBody*> boxes;
    for (int32 i = 0; i < 10; ++i)
    {
        boxes.push_back(AddBox(qxVec2(-2.25f + 0.5f * i, 1.5f), 0.24f, 0.24f));
    }
    Step(120);
    // Two seconds up at 1 m/s: every box still on the lift and moving with it.
    for (qxBody* b : boxes)
    {
        EXPECT_NEAR(b->GetPosition().y - lift->GetPosition().y, 0.5f, 0.03f);
        EXPECT_NEAR(b->GetLinearVelocity().y, 1.0f, 0.05f);
    }
}

namespace
{
// Sums the normal impulses PostSolve reports and checks them against what the manifold keeps for warm starting.
class ImpulseListener : public qxContactListener
{
public:
    void PostSolve(qxContact* contact, const qxContactImpulse* impulse) override
    {
        const qxManifold* manifold = contact->GetManifold();
        for (int32 j = 0; j < impulse->count; ++j)
        {
            total += impulse->normalImpulses[j];
            EXPECT_EQ(impulse->normalImpulses[j], manifold->points[j].normalImpulse);
            EXPECT_EQ(impulse->tangentImpulses[j], manifold->points[j].tangentImpulse);
        }
    }

    float total = 0.0f;
};
} // namespace

TEST_P(BothSolverModes, PostSolveReportsTheImpulsesThatHoldTheStackUp)
{
    ImpulseListener listener;
    World()->SetContactListener(&listener);
    // Awake, and without time-of-impact sub-steps, which report the impulses of a partial step.
    World()->SetAllowSleeping(false);
    World()->SetContinuousPhysics(false);
    AddGround();
    AddColumn(0.0f, 5);
    Step(120);
    listener.total = 0.0f;
    Step();
    // Each contact carries the weight above it: (5 + 4 + 3 + 2 + 1) boxes of 1 kg, for one step.
    EXPECT_NEAR(listener.total, 15.0f * 10.0f * qxtest::kTimeStep, 0.05f);
    World()->SetContactListener(nullptr);
}

TEST(WideContactSolver, TwinWorldsGiveTheSameHash)
{
    EXPECT_EQ(WideHash(qxGetSupportedSolverLanes(), 400), WideHash(qxGetSupportedSolverLanes(), 400));
}

TEST(WideContactSolver, ScalarSse2AndAvx2LanesGiveTheSameHash)
{
    uint64_t scalar = WideHash(qxSolverLanes::scalar, 400);
    for (qxSolverLanes lanes : {qxSolverLanes::sse2, qxSolverLanes::avx2})
    {
        if (static_cast<int>(lanes) > static_cast<int>(qxGetSupportedSolverLanes()))
        {
            continue;
        }
        EXPECT_EQ(WideHash(lanes, 400), scalar) << "lanes " << static_cast<int>(lanes);
    }
}

TEST(WideContactSolver, WideModeSolvesInAnotherOrderThanSequential)
{
    qxWorld world(qxVec2(0.0f, -10.0f));
    BuildMixedWorld(&world);
    qxtest::StepWorld(&world, 100);
    EXPECT_NE(qxtest::HashWorld(&world), WideHash(qxGetSupportedSolverLanes(), 100));
}

TEST(WideContactSolver, LanesAreClampedToWhatTheProcessorRuns)
{
    qxSolverLanes previous = qxGetSolverLanes();
    EXPECT_EQ(qxSetSolverLanes(qxSolverLanes::scalar), qxSolverLanes::scalar);
    EXPECT_EQ(qxGetSolverLanes(), qxSolverLanes::scalar);
    EXPECT_EQ(qxSetSolverLanes(qxSolverLanes::avx2), qxGetSupportedSolverLanes());
    EXPECT_EQ(qxSetSolverLanes(static_cast<qxSolverLanes>(3)), qxGetSupportedSolverLanes());
    qxSetSolverLanes(previous);
}

TEST(WideContactSolver, ModeIsSequentialByDefaultAndSettable)
{
    qxWorld world(qxVec2(0.0f, -10.0f));
    EXPECT_EQ(world.GetSolverMode(), qxSolverMode::sequential);
    world.SetSolverMode(qxSolverMode::wide);
    EXPECT_EQ(world.GetSolverMode(), qxSolverMode::wide);
}
