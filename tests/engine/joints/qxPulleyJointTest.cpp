#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/collision/qxCollision.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxDraw.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxPulleyJoint.h"
#include "tests/support/JointTestWorld.h"

namespace
{
const float kDt = 1.0f / 60.0f;

// Bodies without fixtures: nothing collides, so only the rope and gravity act.
class PulleyJointTest : public WorldFixture
{
protected:
    PulleyJointTest() : world(*World()) {}

    qxBody* MakeLoad(const qxVec2& position, float mass)
    {
        return qxtest::AddMassBody(&world, position, mass, mass * 0.1f, 0.0f, false);
    }

    // Two loads hanging 5 m under pulleys at (-4, 10) and (4, 10), ropes fixed at their centres.
    qxPulleyJoint* MakePulley(float massA, float massB, float ratio)
    {
        loadA = MakeLoad(qxVec2(-4.0f, 5.0f), massA);
        loadB = MakeLoad(qxVec2(4.0f, 5.0f), massB);
        qxPulleyJointDef pd;
        pd.Initialize(loadA, loadB, qxVec2(-4.0f, 10.0f), qxVec2(4.0f, 10.0f), loadA->GetPosition(),
                      loadB->GetPosition(), ratio);
        return static_cast<qxPulleyJoint*>(world.CreateJoint(&pd));
    }

    // The fixture's world.
    qxWorld& world;
    qxBody* loadA = nullptr;
    qxBody* loadB = nullptr;
};

TEST_F(PulleyJointTest, DefinitionDefaultsLetTheLoadsCollide)
{
    qxPulleyJointDef pd;
    EXPECT_EQ(pd.type, pulleyJoint);
    EXPECT_TRUE(pd.collideConnected);
    EXPECT_EQ(pd.groundAnchorA.x, -1.0f);
    EXPECT_EQ(pd.groundAnchorA.y, 1.0f);
    EXPECT_EQ(pd.groundAnchorB.x, 1.0f);
    EXPECT_EQ(pd.groundAnchorB.y, 1.0f);
    EXPECT_EQ(pd.localAnchorA.x, -1.0f);
    EXPECT_EQ(pd.localAnchorA.y, 0.0f);
    EXPECT_EQ(pd.localAnchorB.x, 1.0f);
    EXPECT_EQ(pd.localAnchorB.y, 0.0f);
    EXPECT_EQ(pd.lengthA, 0.0f);
    EXPECT_EQ(pd.lengthB, 0.0f);
    EXPECT_EQ(pd.ratio, 1.0f);
    EXPECT_EQ(pd.bodyA, nullptr);
    EXPECT_EQ(pd.bodyB, nullptr);
    EXPECT_EQ(pd.userData, nullptr);
}

TEST_F(PulleyJointTest, InitializeMeasuresTheRopeAndMakesLocalAnchors)
{
    qxBody* a = MakeLoad(qxVec2(1.0f, 2.0f), 1.0f);
    a->SetTransform(qxVec2(1.0f, 2.0f), 0.5f);
    qxBody* b = MakeLoad(qxVec2(6.0f, -1.0f), 1.0f);

    qxPulleyJointDef pd;
    pd.Initialize(a, b, qxVec2(1.0f, 6.0f), qxVec2(9.0f, 3.0f), qxVec2(1.0f, 3.0f), qxVec2(6.0f, -1.0f), 1.5f);

    EXPECT_EQ(pd.bodyA, a);
    EXPECT_EQ(pd.bodyB, b);
    EXPECT_EQ(pd.lengthA, 3.0f);
    EXPECT_EQ(pd.lengthB, 5.0f);
    EXPECT_EQ(pd.ratio, 1.5f);
    qxVec2 back = a->GetWorldPoint(pd.localAnchorA);
    EXPECT_NEAR(back.x, 1.0f, 1e-6f);
    EXPECT_NEAR(back.y, 3.0f, 1e-6f);
    EXPECT_EQ(pd.localAnchorB.x, 0.0f);
    EXPECT_EQ(pd.localAnchorB.y, 0.0f);

    qxPulleyJoint* joint = static_cast<qxPulleyJoint*>(world.CreateJoint(&pd));
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetType(), pulleyJoint);
    EXPECT_TRUE(joint->GetCollideConnected());
    EXPECT_EQ(joint->GetLengthA(), 3.0f);
    EXPECT_EQ(joint->GetLengthB(), 5.0f);
    EXPECT_EQ(joint->GetRatio(), 1.5f);
    EXPECT_EQ(joint->GetGroundAnchorA().y, 6.0f);
    EXPECT_EQ(joint->GetGroundAnchorB().x, 9.0f);
    EXPECT_NEAR(joint->GetCurrentLengthA(), 3.0f, 1e-6f);
    EXPECT_NEAR(joint->GetCurrentLengthB(), 5.0f, 1e-6f);
    EXPECT_NEAR(joint->GetAnchorA().y, 3.0f, 1e-6f);
    EXPECT_EQ(joint->GetAnchorB().x, 6.0f);
    EXPECT_EQ(joint->GetReactionTorque(60.0f), 0.0f);
}

// Side A goes down twice as far as side B goes up, and the rope keeps lengthA + 2 lengthB.
TEST_F(PulleyJointTest, RatioTwoMovesSideBByHalfOfSideA)
{
    qxPulleyJoint* joint = MakePulley(1.0f, 1.0f, 2.0f);
    ASSERT_NE(joint, nullptr);
    float constant = joint->GetLengthA() + 2.0f * joint->GetLengthB();

    Step(60);

    float dropA = 5.0f - loadA->GetPosition().y;
    float riseB = loadB->GetPosition().y - 5.0f;
    EXPECT_GT(dropA, 1.5f);
    EXPECT_NEAR(riseB, 0.5f * dropA, 0.01f);
    EXPECT_NEAR(joint->GetCurrentLengthA() + 2.0f * joint->GetCurrentLengthB(), constant, 2.0f * qx_linearTolerance);
    // The loads move straight up and down under their pulleys.
    EXPECT_NEAR(loadA->GetPosition().x, -4.0f, 1e-3f);
    EXPECT_NEAR(loadB->GetPosition().x, 4.0f, 1e-3f);

    // From rest, sA'' = g (mA - mB / r) / (mA + mB / r^2) = 10 * 0.5 / 1.25 = 4 m/s^2; one second of
    // semi-implicit Euler covers 4 * (61 / 120) m.
    EXPECT_NEAR(dropA, 4.0f * 61.0f / 120.0f, 0.05f);
}

// With mB = r mA the rope holds both loads still; the reported force is the tension along side B's rope.
TEST_F(PulleyJointTest, BalancedLoadsStayAtRestAndReportTheTension)
{
    qxPulleyJoint* joint = MakePulley(1.0f, 2.0f, 2.0f);
    ASSERT_NE(joint, nullptr);

    Step(120);

    EXPECT_NEAR(loadA->GetPosition().y, 5.0f, 1e-3f);
    EXPECT_NEAR(loadB->GetPosition().y, 5.0f, 1e-3f);
    EXPECT_NEAR(loadA->GetLinearVelocity().y, 0.0f, 1e-3f);

    // Side A carries mA g = 10 N; the force is that tension along side B's direction (pointing down).
    qxVec2 force = joint->GetReactionForce(1.0f / kDt);
    EXPECT_NEAR(force.x, 0.0f, 1e-3f);
    EXPECT_NEAR(force.y, -10.0f, 0.05f);
}

// The rope pushes as well as pulls: an upward shove on load A shows up as a fall of load B.
TEST_F(PulleyJointTest, ImpulseIsNotClamped)
{
    qxPulleyJoint* joint = MakePulley(1.0f, 1.0f, 1.0f);
    ASSERT_NE(joint, nullptr);
    world.SetGravity(qxVec2(0.0f, 0.0f));
    loadA->SetLinearVelocity(qxVec2(0.0f, 2.0f));

    Step(30);

    EXPECT_NEAR(loadA->GetPosition().y - 5.0f, 0.5f, 0.01f);
    EXPECT_NEAR(5.0f - loadB->GetPosition().y, 0.5f, 0.01f);
    EXPECT_NEAR(loadA->GetLinearVelocity().y, 1.0f, 1e-3f);
    EXPECT_NEAR(loadB->GetLinearVelocity().y, -1.0f, 1e-3f);
}

// A side whose anchor is closer to its pulley than 10 linear tolerances has no rope direction: that load
// falls freely while the rope still acts on the other side. Its inverse mass still counts in the effective
// mass (1 + 1 here), so each velocity iteration removes only half of load B's remaining speed.
TEST_F(PulleyJointTest, AnchorOnItsPulleyGivesThatSideNoDirection)
{
    loadA = MakeLoad(qxVec2(-4.0f, 9.97f), 1.0f);
    loadB = MakeLoad(qxVec2(4.0f, 5.0f), 1.0f);
    qxPulleyJointDef pd;
    pd.Initialize(loadA, loadB, qxVec2(-4.0f, 10.0f), qxVec2(4.0f, 10.0f), loadA->GetPosition(), loadB->GetPosition(),
                  1.0f);
    ASSERT_LT(pd.lengthA, 10.0f * qx_linearTolerance);
    ASSERT_NE(world.CreateJoint(&pd), nullptr);

    // No position iterations, so the velocities show the velocity solve alone.
    world.Step(kDt, 8, 0);

    EXPECT_FLOAT_EQ(loadA->GetLinearVelocity().y, -10.0f * kDt);
    EXPECT_EQ(loadA->GetLinearVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(loadB->GetLinearVelocity().y, -10.0f * kDt / 256.0f);
    EXPECT_EQ(loadB->GetLinearVelocity().x, 0.0f);
}

TEST_F(PulleyJointTest, JointWithoutWarmStartingStillHolds)
{
    world.SetWarmStarting(false);
    qxPulleyJoint* joint = MakePulley(1.0f, 2.0f, 2.0f);
    ASSERT_NE(joint, nullptr);
    Step(60);
    EXPECT_NEAR(loadA->GetPosition().y, 5.0f, 0.01f);
    EXPECT_NEAR(loadB->GetPosition().y, 5.0f, 0.01f);
}
// Keeps the segments it is asked to draw.
class SegmentRecorder : public qxDraw
{
public:
    struct Segment
    {
        qxVec2 p1, p2;
        float r, g, b;
    };

    void DrawPolygon(const qxVec2*, int32, const qxColor&) override {}
    void DrawSolidPolygon(const qxVec2*, int32, const qxColor&) override {}
    void DrawCircle(const qxVec2&, float, const qxColor&) override {}
    void DrawSolidCircle(const qxVec2&, float, const qxVec2&, const qxColor&) override {}
    void DrawSegment(const qxVec2& p1, const qxVec2& p2, const qxColor& color) override
    {
        segments.push_back(Segment{p1, p2, color.r, color.g, color.b});
    }
    void DrawTransform(const qxTransform&) override {}

    std::vector<Segment> segments;
};

// The rope is drawn from each anchor up to its pulley and across between the pulleys.
TEST_F(PulleyJointTest, DrawsTheRopeThroughItsGroundAnchors)
{
    qxPulleyJoint* joint = MakePulley(1.0f, 1.0f, 1.0f);
    ASSERT_NE(joint, nullptr);
    SegmentRecorder recorder;
    recorder.SetFlags(qxDraw::jointsFlag);
    world.SetDebugDraw(&recorder);
    world.DrawDebugData();
    world.SetDebugDraw(nullptr);

    ASSERT_EQ(recorder.segments.size(), 3u);
    const qxVec2 expected[3][2] = {{qxVec2(-4.0f, 10.0f), qxVec2(-4.0f, 5.0f)},
                                   {qxVec2(4.0f, 10.0f), qxVec2(4.0f, 5.0f)},
                                   {qxVec2(-4.0f, 10.0f), qxVec2(4.0f, 10.0f)}};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const SegmentRecorder::Segment& s = recorder.segments[i];
        EXPECT_EQ(s.p1.x, expected[i][0].x);
        EXPECT_EQ(s.p1.y, expected[i][0].y);
        EXPECT_EQ(s.p2.x, expected[i][1].x);
        EXPECT_EQ(s.p2.y, expected[i][1].y);
        EXPECT_EQ(s.r, 0.5f);
        EXPECT_EQ(s.g, 0.8f);
        EXPECT_EQ(s.b, 0.8f);
    }
}

// A side has a rope direction only when longer than the single-precision product 10 x the linear tolerance,
// 0.049999997 (one unit below the float nearest 0.05): at that length load A falls freely, at the next float
// the rope balances the two equal loads.
TEST_F(PulleyJointTest, SideNeedsMoreThanTenLinearTolerancesForADirection)
{
    const float threshold = 10.0f * qx_linearTolerance;
    uint32_t bits = 0;
    std::memcpy(&bits, &threshold, sizeof(bits));
    ASSERT_EQ(bits, 0x3D4CCCCCu);

    struct SideCase
    {
        float lengthA;
        bool acts;
    };
    const SideCase cases[] = {
        {threshold, false},
        {std::nextafter(threshold, 1.0f), true},
    };

    for (const SideCase& c : cases)
    {
        SCOPED_TRACE(c.lengthA);
        qxWorld pulleyWorld(qxVec2(0.0f, -10.0f));
        qxBody* a = qxtest::AddMassBody(&pulleyWorld, qxVec2(-4.0f, -c.lengthA), 1.0f, 0.1f);
        qxBody* b = qxtest::AddMassBody(&pulleyWorld, qxVec2(4.0f, -5.0f), 1.0f, 0.1f);

        qxPulleyJointDef pd;
        pd.Initialize(a, b, qxVec2(-4.0f, 0.0f), qxVec2(4.0f, 0.0f), a->GetPosition(), b->GetPosition(), 1.0f);
        ASSERT_EQ(pd.lengthA, c.lengthA);
        ASSERT_NE(pulleyWorld.CreateJoint(&pd), nullptr);

        pulleyWorld.Step(kDt, 8, 0);

        if (c.acts)
        {
            EXPECT_NEAR(a->GetLinearVelocity().y, 0.0f, 1e-6f);
            EXPECT_NEAR(b->GetLinearVelocity().y, 0.0f, 1e-6f);
        }
        else
        {
            EXPECT_FLOAT_EQ(a->GetLinearVelocity().y, -10.0f * kDt);
        }
        EXPECT_EQ(a->GetLinearVelocity().x, 0.0f);
    }
}

} // namespace
