#include "scenes/VaryingFriction.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

namespace
{

using VaryingFrictionFixture = SceneFixture<VaryingFriction>;

} // namespace

TEST_F(VaryingFrictionFixture, FiveBoxesOfFallingFrictionAboveFiveRampsAndStops)
{
    // The harness's ground, the ground edge and the five ramps and stops.
    EXPECT_EQ(CountBodiesOfType(scene->m_world, staticBody), 7);
    const std::vector<qxBody*> boxes = DynamicBodiesInCreationOrder(scene->m_world);
    ASSERT_EQ(boxes.size(), 5u);
    const float friction[5] = {0.75f, 0.5f, 0.35f, 0.1f, 0.0f};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(boxes[i]->GetPosition(), qxVec2(-15.0f + 4.0f * static_cast<float>(i), 28.0f));
        EXPECT_FLOAT_EQ(boxes[i]->GetFixtureList()->GetFriction(), friction[i]);
        EXPECT_FLOAT_EQ(boxes[i]->GetMass(), 25.0f);
    }
    Step();
    EXPECT_TRUE(recorder.lines.empty());
}

// On the top ramp (slope 0.25, tan 0.255) the box with friction 0.75 sticks where it lands while the frictionless
// one slides all the way down the zig-zag to the ground.
TEST_F(VaryingFrictionFixture, TheLowerTheFrictionTheFurtherDown)
{
    Step(900);
    const std::vector<qxBody*> boxes = DynamicBodiesInCreationOrder(scene->m_world);
    EXPECT_GT(boxes[0]->GetPosition().y, 20.0f);
    EXPECT_LT(boxes[4]->GetPosition().y, 5.0f);
    EXPECT_GE(boxes[0]->GetPosition().y, boxes[4]->GetPosition().y);
    // A sticking box does not creep.
    const qxVec2 stuck = boxes[0]->GetPosition();
    Step(60);
    EXPECT_NEAR(boxes[0]->GetPosition().x, stuck.x, 1.0e-3f);
}
