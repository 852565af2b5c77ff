#include "scenes/Confined.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

#include <cstdlib>

namespace
{

using ConfinedFixture = SceneFixture<Confined>;

} // namespace

TEST_F(ConfinedFixture, ClosedBoxWithoutGravityOrBodies)
{
    EXPECT_EQ(scene->m_world->GetGravity(), qxVec2(0.0f, 0.0f));
    EXPECT_EQ(CountBodiesOfType(scene->m_world, dynamicBody), 0);
    qxBody* box = FirstStaticBodyWithFixtures(scene->m_world);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetFixtureCount(), 4);
}

TEST_F(ConfinedFixture, WritesItsKeyLineAfterTheHarness)
{
    Step();
    ASSERT_EQ(recorder.lines.size(), 1u);
    EXPECT_EQ(recorder.lines[0].text, "Press 'c' to create a circle.");
    EXPECT_EQ(recorder.lines[0].y, 30);
}

// The height is drawn first, then x, from the shared sequence.
TEST_F(ConfinedFixture, CircleStartsWithinOneOfTheBoxsLowerMiddle)
{
    for (int i = 0; i < 20; ++i)
    {
        scene->Keyboard('c');
        qxBody* circle = scene->m_world->GetBodyList();
        const qxVec2 p = circle->GetPosition();
        EXPECT_GE(p.x, -1.0f);
        EXPECT_LE(p.x, 1.0f);
        EXPECT_GE(p.y, 2.0f);
        EXPECT_LE(p.y, 4.0f);
    }
    EXPECT_EQ(CountBodiesOfType(scene->m_world, dynamicBody), 20);

    // The same two draws, replayed from the same point of the sequence.
    RandomSeed(7);
    const float y = 3.0f + RandomSigned();
    const float x = RandomSigned();
    RandomSeed(7);
    scene->Keyboard('c');
    qxBody* circle = scene->m_world->GetBodyList();
    EXPECT_EQ(circle->GetPosition(), qxVec2(x, y));
    const qxFixture* f = circle->GetFixtureList();
    EXPECT_EQ(f->GetType(), qxShape::circle);
    EXPECT_EQ(f->GetShape()->m_radius, 2.0f);
    EXPECT_EQ(f->GetFriction(), 0.0f);
    EXPECT_EQ(f->GetDensity(), 1.0f);
}

TEST_F(ConfinedFixture, OtherKeysAddNothing)
{
    scene->Keyboard('C');
    scene->Keyboard('x');
    EXPECT_EQ(CountBodiesOfType(scene->m_world, dynamicBody), 0);
}

// Without gravity a lone circle stays where it was made.
TEST_F(ConfinedFixture, LoneCircleStaysPut)
{
    scene->Keyboard('c');
    qxBody* circle = scene->m_world->GetBodyList();
    const qxVec2 start = circle->GetPosition();
    Step(120);
    EXPECT_EQ(circle->GetPosition(), start);
}

// Circles made on top of each other push apart but stay inside the box.
TEST_F(ConfinedFixture, CrowdedCirclesStayInsideTheBox)
{
    for (int i = 0; i < 10; ++i)
    {
        scene->Keyboard('c');
    }
    Step(600);
    for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetType() != dynamicBody)
        {
            continue;
        }
        const qxVec2 p = b->GetPosition();
        EXPECT_GT(p.x, -10.0f);
        EXPECT_LT(p.x, 10.0f);
        EXPECT_GT(p.y, 0.0f);
        EXPECT_LT(p.y, 20.0f);
    }
}
