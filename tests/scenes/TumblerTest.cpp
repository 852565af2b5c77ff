#include "scenes/Tumbler.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

namespace
{

using TumblerFixture = SceneFixture<Tumbler>;

// The harness's ground, the hinge's static body and the drum.
constexpr int k_startBodies = 3;

} // namespace

TEST_F(TumblerFixture, BuildsADrumOnAMotorisedHinge)
{
    EXPECT_EQ(scene->m_world->GetBodyCount(), k_startBodies);
    EXPECT_EQ(scene->m_debrisCount, 0);
    ASSERT_NE(scene->m_drumJoint, nullptr);
    qxBody* drum = scene->m_drumJoint->GetBodyB();
    EXPECT_EQ(drum->GetType(), dynamicBody);
    EXPECT_FALSE(drum->IsSleepingAllowed());
    EXPECT_EQ(drum->GetFixtureCount(), 4);
    EXPECT_EQ(drum->GetPosition(), qxVec2(0.0f, 10.0f));
    EXPECT_FLOAT_EQ(scene->m_drumJoint->GetMotorSpeed(), 0.05f * qx_pi);
    EXPECT_FLOAT_EQ(scene->m_drumJoint->GetMaxMotorTorque(), 1.0e8f);
    EXPECT_TRUE(scene->m_drumJoint->IsMotorEnabled());
    EXPECT_FALSE(scene->m_drumJoint->IsLimitEnabled());

    // A square frame 21 across on the outside, 19 on the inside.
    qxAABB box = drum->GetFixtureList()->GetAABB(0);
    for (qxFixture* f = drum->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        box.Combine(f->GetAABB(0));
    }
    EXPECT_NEAR(box.lower.x, -10.5f, 0.02f);
    EXPECT_NEAR(box.upper.x, 10.5f, 0.02f);
    EXPECT_NEAR(box.lower.y, -0.5f, 0.02f);
    EXPECT_NEAR(box.upper.y, 20.5f, 0.02f);
    EXPECT_TRUE(recorder.lines.empty());
}

TEST_F(TumblerFixture, AddsOneSmallBoxPerFrameUntilEightHundred)
{
    Step();
    ASSERT_EQ(scene->m_debrisCount, 1);
    qxBody* newest = scene->m_world->GetBodyList();
    EXPECT_EQ(newest->GetPosition(), qxVec2(0.0f, 10.0f));
    EXPECT_FLOAT_EQ(newest->GetMass(), 0.0625f);

    Step(798);
    EXPECT_EQ(scene->m_debrisCount, 799);
    Step();
    EXPECT_EQ(scene->m_debrisCount, 800);
    EXPECT_EQ(scene->m_world->GetBodyCount(), k_startBodies + 800);
    Step(10);
    EXPECT_EQ(scene->m_debrisCount, 800);
    EXPECT_EQ(scene->m_world->GetBodyCount(), k_startBodies + 800);
    EXPECT_TRUE(AllBodiesFinite(scene->m_world));
}

// Paused frames still add boxes, and the count stops at 800 there too. (Paused from the start, all 800 would
// pile up overlapping at one point, and every frame would collide each pair of them.)
TEST_F(TumblerFixture, KeepsAddingWhilePausedAndStopsAtEightHundredThereToo)
{
    settings.paused = 1;
    Step(5);
    EXPECT_EQ(scene->m_debrisCount, 5);
    EXPECT_EQ(ScreenLines(), std::vector<std::string>{"****PAUSED****"});

    settings.paused = 0;
    Step(790);
    EXPECT_EQ(scene->m_debrisCount, 795);

    settings.paused = 1;
    Step(10);
    EXPECT_EQ(scene->m_debrisCount, 800);
    EXPECT_EQ(scene->m_world->GetBodyCount(), k_startBodies + 800);
    EXPECT_EQ(scene->m_stepIndex, 790);
}

// The motor holds its speed against the load: a quarter turn takes 10 seconds.
TEST_F(TumblerFixture, DrumTurnsAtTheMotorSpeed)
{
    Step(120);
    qxBody* drum = scene->m_drumJoint->GetBodyB();
    EXPECT_NEAR(drum->GetAngularVelocity(), 0.05f * qx_pi, 1.0e-3f);
    EXPECT_NEAR(drum->GetAngle(), 2.0f * 0.05f * qx_pi, 0.01f);
}
