#include "scenes/CompoundShapes.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

#include <cstdlib>

namespace
{

using CompoundShapesFixture = SceneFixture<CompoundShapes>;

} // namespace

TEST_F(CompoundShapesFixture, TenOfEachKindAndAnOpenBox)
{
    const std::vector<qxBody*> bodies = DynamicBodiesInCreationOrder(scene->m_world);
    ASSERT_EQ(bodies.size(), 31u);
    for (int i = 0; i < 10; ++i)
    {
        const float y = 1.05f + 2.5f * static_cast<float>(i);
        EXPECT_EQ(bodies[i]->GetFixtureCount(), 2);
        EXPECT_NEAR(bodies[i]->GetPosition().x, 5.0f, 0.1f);
        EXPECT_EQ(bodies[i]->GetPosition().y, y);
        EXPECT_EQ(bodies[i]->GetFixtureList()->GetType(), qxShape::circle);

        EXPECT_EQ(bodies[10 + i]->GetFixtureCount(), 2);
        EXPECT_NEAR(bodies[10 + i]->GetPosition().x, -5.0f, 0.1f);
        EXPECT_EQ(bodies[10 + i]->GetPosition().y, y);

        EXPECT_EQ(bodies[20 + i]->GetFixtureCount(), 2);
        EXPECT_NEAR(bodies[20 + i]->GetPosition().x, 0.0f, 0.1f);
        EXPECT_EQ(bodies[20 + i]->GetPosition().y, 2.05f + 2.5f * static_cast<float>(i));
        EXPECT_EQ(bodies[20 + i]->GetAngle(), 0.0f);
    }
    // Only circle A carries mass (density 2 on a circle of radius 0.5).
    EXPECT_FLOAT_EQ(bodies[0]->GetMass(), 2.0f * qx_pi * 0.25f);
    EXPECT_FLOAT_EQ(bodies[10]->GetMass(), 2.0f * 2.0f * 0.5f);
    EXPECT_EQ(bodies[30]->GetFixtureCount(), 3);
    EXPECT_EQ(bodies[30]->GetPosition(), qxVec2(0.0f, 2.0f));
    Step();
    EXPECT_TRUE(recorder.lines.empty());
}

// Circle pairs and box pairs take two draws each (x, then the angle), the triangle pairs one (x).
TEST(CompoundShapes, RandomDrawsInTheirOrder)
{
    RandomSeed(5);
    float expected[50];
    for (float& value : expected)
    {
        value = static_cast<float>(RandomNext() & 0x7FFF) / 32767.0f;
    }
    RandomSeed(5);
    std::unique_ptr<::Test> scene(CompoundShapes::Create());
    const std::vector<qxBody*> bodies = DynamicBodiesInCreationOrder(scene->m_world);
    auto range = [](float r, float lo, float hi) { return (hi - lo) * r + lo; };
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(bodies[i]->GetPosition().x, range(expected[2 * i], -0.1f, 0.1f) + 5.0f) << i;
        EXPECT_EQ(bodies[i]->GetAngle(), range(expected[2 * i + 1], -qx_pi, qx_pi)) << i;
        EXPECT_EQ(bodies[10 + i]->GetPosition().x, range(expected[20 + 2 * i], -0.1f, 0.1f) - 5.0f) << i;
        EXPECT_EQ(bodies[10 + i]->GetAngle(), range(expected[21 + 2 * i], -qx_pi, qx_pi)) << i;
        EXPECT_EQ(bodies[20 + i]->GetPosition().x, range(expected[40 + i], -0.1f, 0.1f)) << i;
    }
}

// The three piles and the open box fall and settle; nothing sinks into the ground.
TEST_F(CompoundShapesFixture, EverythingSettlesAboveTheGround)
{
    Step(900);
    for (qxBody* body : DynamicBodiesInCreationOrder(scene->m_world))
    {
        for (qxFixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
        {
            EXPECT_GT(f->GetAABB(0).lower.y, -0.05f);
        }
        EXPECT_LT(body->GetLinearVelocity().Length(), 0.5f);
    }
}
