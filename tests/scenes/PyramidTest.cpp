#include "scenes/Pyramid.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

namespace
{

using PyramidFixture = SceneFixture<Pyramid>;

} // namespace

TEST_F(PyramidFixture, BuildsTwoHundredTenBoxesOnTheGround)
{
    EXPECT_EQ(CountBodiesOfType(scene->m_world, dynamicBody), 210);
    // The harness's ground and the scene's own.
    EXPECT_EQ(scene->m_world->GetBodyCount(), 212);
    EXPECT_EQ(CountFixtures(scene->m_world), 211);

    qxBody* top = HighestDynamicBody(scene->m_world);
    ASSERT_NE(top, nullptr);
    EXPECT_FLOAT_EQ(top->GetPosition().x, -7.0f + 19.0f * 0.5625f);
    EXPECT_FLOAT_EQ(top->GetPosition().y, 0.75f + 19.0f * 1.25f);
}

TEST_F(PyramidFixture, WritesNoTextOfItsOwn)
{
    Step();
    EXPECT_TRUE(recorder.lines.empty());
}

// The rows drop onto each other and settle: the top box ends about 19.5 up (20 rows of unit boxes) and stays
// above the middle of the bottom row, instead of the pile spreading out.
TEST_F(PyramidFixture, SettlesIntoAStandingPyramid)
{
    Step(600);
    qxBody* top = HighestDynamicBody(scene->m_world);
    ASSERT_NE(top, nullptr);
    EXPECT_NEAR(top->GetPosition().y, 19.5f, 0.25f);
    EXPECT_NEAR(top->GetPosition().x, -7.0f + 19.0f * 0.5625f, 0.25f);
    for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetType() == dynamicBody)
        {
            EXPECT_GT(b->GetPosition().y, 0.45f);
            EXPECT_LT(qxAbs(b->GetLinearVelocity().y), 0.1f);
        }
    }
}
