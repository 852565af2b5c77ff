#include "scenes/framework/Test.h"
#include "scenes/EdgeTest.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

class EdgeTestFixture : public SceneFixture<EdgeTest>
{
protected:
    qxBody* Ground() { return FirstStaticBodyWithFixtures(scene->m_world); }

    qxBody* DynamicWith(qxShape::Type type)
    {
        for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
        {
            if (b->GetType() == dynamicBody && b->GetFixtureList()->GetShape()->GetType() == type)
            {
                return b;
            }
        }
        return nullptr;
    }

    // Slides the body from x0 at speed vx along the flat from (-4, 0) to (4, 0), over the junction at the origin,
    // with the other body out of the world; checks that every contact with the ground pushes straight up.
    void SlideOverTheJunction(qxBody* body, qxBody* other, float x0, float vx, float omega)
    {
        other->SetActive(false);
        body->SetTransform(qxVec2(x0, 0.5f), 0.0f);
        body->SetLinearVelocity(qxVec2(vx, 0.0f));
        body->SetAngularVelocity(omega);
        qxBody* ground = Ground();
        float lowest = 1.0f, highest = 0.0f;
        int contactSteps = 0;
        for (int i = 0; i < 120; ++i)
        {
            Step();
            for (const qxContact* c : TouchingContacts(scene->m_world))
            {
                if (!ContactJoins(c, body, ground))
                {
                    continue;
                }
                ++contactSteps;
                qxWorldManifold wm;
                c->GetWorldManifold(&wm);
                ASSERT_NEAR(wm.normal.x, 0.0f, 1e-4f) << "step " << i;
                ASSERT_NEAR(std::fabs(wm.normal.y), 1.0f, 1e-4f) << "step " << i;
            }
            lowest = std::fmin(lowest, body->GetPosition().y);
            highest = std::fmax(highest, body->GetPosition().y);
        }
        EXPECT_GT(contactSteps, 100);
        // Across the origin and no bump there: the height stays within the contact slop.
        EXPECT_LT(x0 * body->GetPosition().x, 0.0f);
        EXPECT_GT(lowest, 0.5f - 0.02f);
        EXPECT_LT(highest, 0.5f + 0.02f);
        EXPECT_LT(std::fabs(body->GetPosition().x), 4.0f);
    }
};

} // namespace

TEST_F(EdgeTestFixture, EveryInnerJunctionKnowsBothNeighbours)
{
    qxBody* ground = Ground();
    ASSERT_NE(ground, nullptr);
    std::vector<const qxEdgeShape*> edges;
    for (const qxFixture* f = ground->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        ASSERT_EQ(f->GetShape()->GetType(), qxShape::edge);
        EXPECT_EQ(f->GetDensity(), 0.0f);
        edges.insert(edges.begin(), static_cast<const qxEdgeShape*>(f->GetShape()));
    }
    ASSERT_EQ(edges.size(), 6u);

    const qxVec2 p[7] = {qxVec2(-10, 0), qxVec2(-7, -2), qxVec2(-4, 0), qxVec2(0, 0),
                         qxVec2(4, 0),   qxVec2(7, 2),   qxVec2(10, 0)};
    struct Case
    {
        int v1, v2;
        int v0, v3; // -1: no neighbour on that side
    };
    const Case cases[6] = {{0, 1, -1, 2}, {1, 2, 0, 3}, {2, 3, 1, 4}, {3, 4, 2, 5}, {4, 5, 3, 6}, {5, 6, 4, -1}};
    for (int i = 0; i < 6; ++i)
    {
        const Case& c = cases[i];
        const qxEdgeShape* e = edges[i];
        EXPECT_EQ(e->m_vertex1.x, p[c.v1].x) << i;
        EXPECT_EQ(e->m_vertex1.y, p[c.v1].y) << i;
        EXPECT_EQ(e->m_vertex2.x, p[c.v2].x) << i;
        EXPECT_EQ(e->m_vertex2.y, p[c.v2].y) << i;
        EXPECT_EQ(e->m_hasVertex0, c.v0 >= 0) << i;
        EXPECT_EQ(e->m_hasVertex3, c.v3 >= 0) << i;
        if (c.v0 >= 0)
        {
            EXPECT_EQ(e->m_vertex0.x, p[c.v0].x) << i;
            EXPECT_EQ(e->m_vertex0.y, p[c.v0].y) << i;
        }
        if (c.v3 >= 0)
        {
            EXPECT_EQ(e->m_vertex3.x, p[c.v3].x) << i;
            EXPECT_EQ(e->m_vertex3.y, p[c.v3].y) << i;
        }
    }
}

TEST_F(EdgeTestFixture, CircleAndBoxNeverSleepAndSettleOnTheFlat)
{
    qxBody* circle = DynamicWith(qxShape::circle);
    qxBody* box = DynamicWith(qxShape::polygon);
    ASSERT_NE(circle, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(circle->GetPosition().x, -0.5f);
    EXPECT_EQ(circle->GetPosition().y, 0.6f);
    EXPECT_EQ(circle->GetFixtureList()->GetShape()->m_radius, 0.5f);
    EXPECT_EQ(box->GetPosition().x, 1.0f);
    EXPECT_EQ(box->GetPosition().y, 0.6f);
    EXPECT_FLOAT_EQ(box->GetMass(), 1.0f);

    Step(300);
    for (qxBody* b : {circle, box})
    {
        EXPECT_FALSE(b->IsSleepingAllowed());
        EXPECT_TRUE(b->IsAwake());
        EXPECT_LT(b->GetLinearVelocity().Length(), 0.01f);
    }
    // Resting on the edges' skin, within the contact slop.
    EXPECT_NEAR(circle->GetPosition().y, 0.5f, 0.02f);
    EXPECT_NEAR(box->GetPosition().y, 0.5f, 0.02f);
    EXPECT_NEAR(box->GetAngle(), 0.0f, 1e-3f);
    // The base step writes nothing of its own.
    EXPECT_TRUE(recorder.lines.empty());
}

TEST_F(EdgeTestFixture, BoxSlidesOverTheJunctionAsOverOneSurface)
{
    struct Case
    {
        float x0, vx;
    };
    for (const Case& c : {Case{-2.0f, 4.0f}, Case{2.0f, -4.0f}})
    {
        Rebuild();
        SlideOverTheJunction(DynamicWith(qxShape::polygon), DynamicWith(qxShape::circle), c.x0, c.vx, 0.0f);
        EXPECT_NEAR(DynamicWith(qxShape::polygon)->GetAngle(), 0.0f, 1e-3f) << c.x0;
    }
}

TEST_F(EdgeTestFixture, CircleRollsOverTheJunctionAsOverOneSurface)
{
    struct Case
    {
        float x0, vx;
    };
    for (const Case& c : {Case{-2.0f, 1.5f}, Case{2.0f, -1.5f}})
    {
        Rebuild();
        // Rolling without slipping: the spin matches the speed over the radius.
        SlideOverTheJunction(DynamicWith(qxShape::circle), DynamicWith(qxShape::polygon), c.x0, c.vx, -c.vx / 0.5f);
    }
}
