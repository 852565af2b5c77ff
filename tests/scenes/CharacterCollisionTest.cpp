#include "scenes/framework/Test.h"
#include "scenes/CharacterCollision.h"

#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using CharacterFixture = SceneFixture<CharacterCollision>;

// Bodies in creation order (the world lists its newest first), leaving out the harness's own ground.
std::vector<qxBody*> SceneBodies(qxWorld* world, const qxBody* harnessGround)
{
    std::vector<qxBody*> bodies;
    for (qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b != harnessGround)
        {
            bodies.insert(bodies.begin(), b);
        }
    }
    return bodies;
}

const qxChainShape* ChainOf(const qxBody* body)
{
    EXPECT_EQ(body->GetFixtureCount(), 1);
    EXPECT_EQ(body->GetFixtureList()->GetShape()->GetType(), qxShape::chain);
    return static_cast<const qxChainShape*>(body->GetFixtureList()->GetShape());
}

} // namespace

TEST_F(CharacterFixture, BuildsTheGroundPieces)
{
    std::vector<qxBody*> bodies = SceneBodies(scene->m_world, scene->m_ground);
    ASSERT_EQ(bodies.size(), 6u + 5u);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(bodies[i]->GetType(), staticBody) << i;
        for (const qxFixture* f = bodies[i]->GetFixtureList(); f != nullptr; f = f->GetNext())
        {
            EXPECT_EQ(f->GetDensity(), 0.0f) << i;
        }
    }

    // The floor, then three collinear edges that know nothing of each other.
    EXPECT_EQ(bodies[0]->GetFixtureCount(), 1);
    ASSERT_EQ(bodies[1]->GetFixtureCount(), 3);
    float x = -2.0f;
    for (const qxFixture* f = bodies[1]->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        const qxEdgeShape* e = static_cast<const qxEdgeShape*>(f->GetShape());
        EXPECT_EQ(e->m_vertex2.x, x);
        EXPECT_EQ(e->m_vertex1.x, x - 2.0f);
        EXPECT_EQ(e->m_vertex1.y, 1.0f);
        EXPECT_FALSE(e->m_hasVertex0);
        EXPECT_FALSE(e->m_hasVertex3);
        x -= 2.0f;
    }

    // An open chain on a body turned an eighth of a turn.
    EXPECT_EQ(bodies[2]->GetAngle(), 0.7853982f);
    const qxChainShape* chain = ChainOf(bodies[2]);
    ASSERT_EQ(chain->m_count, 4);
    EXPECT_FALSE(chain->m_hasPrevVertex);
    EXPECT_FALSE(chain->m_hasNextVertex);
    EXPECT_EQ(chain->m_vertices[0].x, 5.0f);
    EXPECT_EQ(chain->m_vertices[3].x, 8.0f);
    EXPECT_EQ(chain->m_vertices[3].y, 7.0f);

    // Three square tiles in a row.
    ASSERT_EQ(bodies[3]->GetFixtureCount(), 3);
    float cx = 8.0f;
    for (const qxFixture* f = bodies[3]->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        const qxPolygonShape* tile = static_cast<const qxPolygonShape*>(f->GetShape());
        EXPECT_EQ(tile->m_centroid.x, cx);
        EXPECT_EQ(tile->m_centroid.y, 3.0f);
        EXPECT_EQ(tile->m_vertices[2].x - tile->m_vertices[0].x, 2.0f);
        cx -= 2.0f;
    }

    // Two closed loops; a loop repeats its first vertex at the end.
    const qxChainShape* square = ChainOf(bodies[4]);
    EXPECT_EQ(square->m_count, 4 + 1);
    EXPECT_EQ(square->m_vertices[2].x, 1.0f);
    EXPECT_EQ(square->m_vertices[2].y, 5.0f);
    EXPECT_EQ(bodies[5]->GetPosition().x, -10.0f);
    EXPECT_EQ(bodies[5]->GetPosition().y, 4.0f);
    const qxChainShape* bumpy = ChainOf(bodies[5]);
    EXPECT_EQ(bumpy->m_count, 10 + 1);
    EXPECT_EQ(bumpy->m_vertices[7].x, -4.0f);
    EXPECT_EQ(bumpy->m_vertices[7].y, 3.0f);
    EXPECT_TRUE(bumpy->m_hasPrevVertex);
    EXPECT_TRUE(bumpy->m_hasNextVertex);
}

TEST_F(CharacterFixture, BuildsTheCharacters)
{
    std::vector<qxBody*> bodies = SceneBodies(scene->m_world, scene->m_ground);
    ASSERT_EQ(bodies.size(), 11u);
    struct Case
    {
        qxVec2 position;
        bool fixedRotation;
        qxShape::Type type;
        int vertexCount;
        float radius;
        float friction;
    };
    const Case cases[5] = {
        {qxVec2(-3.0f, 8.0f), true, qxShape::polygon, 4, qx_polygonSkin, 0.2f},
        {qxVec2(-5.0f, 5.0f), true, qxShape::polygon, 4, qx_polygonSkin, 0.2f},
        {qxVec2(-5.0f, 8.0f), true, qxShape::polygon, 6, qx_polygonSkin, 0.2f},
        {qxVec2(3.0f, 5.0f), true, qxShape::circle, 0, 0.5f, 0.2f},
        {qxVec2(-7.0f, 6.0f), false, qxShape::circle, 0, 0.25f, 1.0f},
    };
    for (int i = 0; i < 5; ++i)
    {
        const Case& c = cases[i];
        const qxBody* b = bodies[6 + i];
        EXPECT_EQ(b->GetType(), dynamicBody) << i;
        EXPECT_EQ(b->GetPosition().x, c.position.x) << i;
        EXPECT_EQ(b->GetPosition().y, c.position.y) << i;
        EXPECT_EQ(b->IsFixedRotation(), c.fixedRotation) << i;
        EXPECT_FALSE(b->IsSleepingAllowed()) << i;
        ASSERT_EQ(b->GetFixtureCount(), 1) << i;
        const qxFixture* f = b->GetFixtureList();
        EXPECT_EQ(f->GetDensity(), 20.0f) << i;
        EXPECT_EQ(f->GetFriction(), c.friction) << i;
        ASSERT_EQ(f->GetShape()->GetType(), c.type) << i;
        EXPECT_EQ(f->GetShape()->m_radius, c.radius) << i;
        if (c.type == qxShape::polygon)
        {
            EXPECT_EQ(static_cast<const qxPolygonShape*>(f->GetShape())->m_count, c.vertexCount) << i;
        }
    }
    EXPECT_EQ(scene->m_character, bodies[10]);
    EXPECT_FLOAT_EQ(bodies[0 + 6]->GetMass(), 20.0f);
    EXPECT_FLOAT_EQ(bodies[1 + 6]->GetMass(), 5.0f);

    // The hexagon's corners come from an angle grown by repeated addition.
    const qxPolygonShape* hexagon = static_cast<const qxPolygonShape*>(bodies[8]->GetFixtureList()->GetShape());
    float angle = 0.0f;
    for (int i = 0; i < 6; ++i)
    {
        const qxVec2 v(0.5f * qxCos(angle), 0.5f * qxSin(angle));
        bool found = false;
        for (int k = 0; k < hexagon->m_count; ++k)
        {
            found = found || (hexagon->m_vertices[k].x == v.x && hexagon->m_vertices[k].y == v.y);
        }
        EXPECT_TRUE(found) << i;
        angle += qx_pi / 3.0f;
    }
}

TEST_F(CharacterFixture, DrivenCircleStartsEveryStepAtMinusFive)
{
    // Paused, the world does not change velocities, so what the step leaves is what the scene set.
    settings.paused = 1;
    struct Case
    {
        qxVec2 velocity;
    };
    for (const Case& c : {Case{qxVec2(3.0f, 2.0f)}, Case{qxVec2(0.0f, 0.0f)}, Case{qxVec2(-20.0f, -7.5f)}})
    {
        scene->m_character->SetLinearVelocity(c.velocity);
        Step();
        EXPECT_EQ(scene->m_character->GetLinearVelocity().x, -5.0f);
        EXPECT_EQ(scene->m_character->GetLinearVelocity().y, c.velocity.y);
    }

    // Asleep (which stops it), the drive wakes it.
    scene->m_character->SetAwake(false);
    ASSERT_EQ(scene->m_character->GetLinearVelocity().x, 0.0f);
    Step();
    EXPECT_TRUE(scene->m_character->IsAwake());
    EXPECT_EQ(scene->m_character->GetLinearVelocity().x, -5.0f);
    EXPECT_EQ(scene->m_character->GetLinearVelocity().y, 0.0f);
}

TEST_F(CharacterFixture, DrivenCircleRollsLeftOverTheBumpyLoopWithoutCatching)
{
    // It lands on the bumpy loop's top and runs along it to the loop's left end at x = -16.
    float previousX = scene->m_character->GetPosition().x;
    float slowest = -qx_maxFloat;
    int steps = 0;
    while (scene->m_character->GetPosition().x > -15.5f && steps < 600)
    {
        Step();
        ++steps;
        const float x = scene->m_character->GetPosition().x;
        EXPECT_LT(x, previousX) << steps;
        previousX = x;
        slowest = std::fmax(slowest, scene->m_character->GetLinearVelocity().x);
        // Above the loop's top (lowest under its path at 5.5), never inside it.
        EXPECT_GT(scene->m_character->GetPosition().y, 5.5f + 0.25f - 0.05f) << steps;
    }
    // 8.5 m at 5 m/s, give or take the fall onto the loop.
    EXPECT_LT(steps, 130);
    // Meeting a steeper piece takes part of the speed for a step, but it never stops or turns back.
    EXPECT_LT(slowest, -2.0f);
}

TEST_F(CharacterFixture, OverlayLinesFollowTheHarnessLines)
{
    settings.paused = 1;
    Step();
    ExpectOverlay({"****PAUSED****", "This tests various character collision shapes.",
                   "Limitation: square and hexagon can snag on aligned boxes.",
                   "Feature: edge chains have smooth collision inside and out."});
}
