#include "scenes/AddPair.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

#include <cstdlib>

namespace
{

using AddPairFixture = SceneFixture<AddPair>;

qxBody* Bullet(qxWorld* world)
{
    for (qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->IsBullet())
        {
            return b;
        }
    }
    return nullptr;
}

} // namespace

TEST_F(AddPairFixture, CloudOfTinyCirclesAndAFastBox)
{
    EXPECT_EQ(scene->m_world->GetGravity(), qxVec2(0.0f, 0.0f));
    EXPECT_EQ(CountBodiesOfType(scene->m_world, dynamicBody), 401);
    int circles = 0;
    for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        const qxFixture* f = b->GetFixtureList();
        if (f == nullptr || f->GetType() != qxShape::circle)
        {
            continue;
        }
        ++circles;
        const qxVec2 p = b->GetPosition();
        EXPECT_GE(p.x, -6.0f);
        EXPECT_LE(p.x, 0.0f);
        EXPECT_GE(p.y, 4.0f);
        EXPECT_LE(p.y, 6.0f);
        EXPECT_FLOAT_EQ(f->GetShape()->m_radius, 0.1f);
        EXPECT_FLOAT_EQ(f->GetDensity(), 0.01f);
    }
    EXPECT_EQ(circles, 400);

    qxBody* box = Bullet(scene->m_world);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetPosition(), qxVec2(-40.0f, 5.0f));
    EXPECT_EQ(box->GetLinearVelocity(), qxVec2(150.0f, 0.0f));
    EXPECT_FLOAT_EQ(box->GetMass(), 9.0f);
}

// The height comes first, then x; each circle takes the next two draws of the shared sequence.
TEST(AddPair, DrawsTheHeightBeforeX)
{
    RandomSeed(11);
    const float y = RandomRange(4.0f, 6.0f);
    const float x = RandomRange(-6.0f, 0.0f);
    RandomSeed(11);
    std::unique_ptr<::Test> scene(AddPair::Create());
    // Bodies are listed newest first: the first circle is just before the box, at the end of the list.
    qxBody* first = nullptr;
    for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetType() == dynamicBody && !b->IsBullet())
        {
            first = b;
        }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPosition(), qxVec2(x, y));
}

// The box is some seventy times heavier than the whole cloud: it ploughs through it. The step moves no body more
// than 2 units, so it flies at 120 units per second, not 150, and barely slows in the cloud.
TEST_F(AddPairFixture, BoxPloughsThroughTheCloud)
{
    Step(60);
    qxBody* box = Bullet(scene->m_world);
    EXPECT_GT(box->GetPosition().x, 60.0f);
    EXPECT_GT(box->GetLinearVelocity().x, 110.0f);
    EXPECT_LE(box->GetLinearVelocity().x, 120.0f);
    EXPECT_TRUE(recorder.lines.empty());
    EXPECT_TRUE(AllBodiesFinite(scene->m_world));
}
