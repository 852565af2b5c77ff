#include "scenes/ShapeEditing.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

namespace
{

using ShapeEditingFixture = SceneFixture<ShapeEditing>;

const char* const k_keysLine = "Press: (c) create a shape, (d) destroy a shape.";

} // namespace

TEST_F(ShapeEditingFixture, StartsWithTheBoxAlone)
{
    EXPECT_EQ(scene->m_editBody->GetFixtureCount(), 1);
    EXPECT_EQ(scene->m_editBody->GetFixtureList(), scene->m_boxFixture);
    EXPECT_EQ(scene->m_circleFixture, nullptr);
    EXPECT_FALSE(scene->m_circleIsSensor);
    EXPECT_FLOAT_EQ(scene->m_editBody->GetMass(), 640.0f);
    Step();
    EXPECT_EQ(ScreenLines(), (std::vector<std::string>{k_keysLine, "sensor = 0"}));
    EXPECT_EQ(recorder.lines[1].y, 45);
}

TEST_F(ShapeEditingFixture, CTwiceMakesOneCircle)
{
    Step(120);
    ASSERT_FALSE(scene->m_editBody->IsAwake());
    scene->Keyboard('c');
    EXPECT_TRUE(scene->m_editBody->IsAwake());
    qxFixture* circle = scene->m_circleFixture;
    ASSERT_NE(circle, nullptr);
    scene->Keyboard('c');
    EXPECT_EQ(scene->m_circleFixture, circle);
    EXPECT_EQ(scene->m_editBody->GetFixtureCount(), 2);
    EXPECT_EQ(circle->GetType(), qxShape::circle);
    const qxCircleShape* shape = static_cast<const qxCircleShape*>(circle->GetShape());
    EXPECT_EQ(shape->m_radius, 3.0f);
    EXPECT_EQ(shape->m_p, qxVec2(0.5f, -4.0f));
    EXPECT_FLOAT_EQ(scene->m_editBody->GetMass(), 640.0f + 10.0f * qx_pi * 9.0f);
}

TEST_F(ShapeEditingFixture, SensorFlagFollowsSAndOutlivesTheCircle)
{
    // Without a circle 's' changes nothing.
    scene->Keyboard('s');
    EXPECT_FALSE(scene->m_circleIsSensor);

    scene->Keyboard('c');
    scene->Keyboard('s');
    EXPECT_TRUE(scene->m_circleIsSensor);
    EXPECT_TRUE(scene->m_circleFixture->IsSensor());
    Step();
    EXPECT_EQ(ScreenLines(), (std::vector<std::string>{k_keysLine, "sensor = 1"}));

    scene->Keyboard('d');
    EXPECT_EQ(scene->m_circleFixture, nullptr);
    EXPECT_EQ(scene->m_editBody->GetFixtureCount(), 1);
    Step();
    EXPECT_EQ(ScreenLines(), (std::vector<std::string>{k_keysLine, "sensor = 1"}));

    // A new circle starts solid while the line still says 1.
    scene->Keyboard('c');
    EXPECT_FALSE(scene->m_circleFixture->IsSensor());
    EXPECT_TRUE(scene->m_circleIsSensor);

    // 's' flips the remembered flag and applies it.
    scene->Keyboard('s');
    EXPECT_FALSE(scene->m_circleIsSensor);
    EXPECT_FALSE(scene->m_circleFixture->IsSensor());
}

TEST_F(ShapeEditingFixture, DWithoutACircleDoesNothing)
{
    scene->Keyboard('d');
    EXPECT_EQ(scene->m_editBody->GetFixtureCount(), 1);
    EXPECT_EQ(scene->m_editBody->GetFixtureList(), scene->m_boxFixture);
}

// Made while the box is still in the air, the circle sticks out 3 below it: the body lands on the circle and
// topples off it. Made a sensor at once, it touches nothing and the box lands flat on its bottom face.
TEST_F(ShapeEditingFixture, SolidCircleTipsTheBoxOverASensorCircleDoesNot)
{
    struct Case
    {
        bool sensor;
        bool landsFlat;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}})
    {
        Rebuild();
        scene->Keyboard('c');
        if (c.sensor)
        {
            scene->Keyboard('s');
        }
        Step(300);
        const qxBody* body = scene->m_editBody;
        EXPECT_EQ(qxAbs(body->GetAngle()) < 0.01f, c.landsFlat) << c.sensor;
        if (c.landsFlat)
        {
            EXPECT_NEAR(body->GetPosition().y, 4.0f, 0.05f);
        }
        for (const qxFixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
        {
            if (!f->IsSensor())
            {
                EXPECT_GT(f->GetAABB(0).lower.y, -0.05f) << c.sensor;
            }
        }
    }
}
