#include "scenes/PolyCollision.h"

#include "PoseKeyChecks.h"
#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

using PolyCollisionFixture = SceneFixture<PolyCollision>;

} // namespace

TEST_F(PolyCollisionFixture, StartsApartWithNoPoints)
{
    EXPECT_EQ(scene->m_transformA.position.x, 0.0f);
    EXPECT_EQ(scene->m_transformA.rotation.sine, 0.0f);
    EXPECT_EQ(scene->m_transformA.rotation.cosine, 1.0f);
    EXPECT_EQ(scene->m_polygonA.m_vertices[2].x, 0.2f);
    EXPECT_EQ(scene->m_polygonA.m_vertices[2].y, 0.4f);
    EXPECT_EQ(scene->m_polygonB.m_vertices[2].x, 0.5f);
    EXPECT_EQ(scene->m_positionB.x, 19.345284f);
    EXPECT_EQ(scene->m_angleB, 1.9160721f);

    Step();
    ASSERT_EQ(recorder.lines.size(), 1u);
    EXPECT_EQ(recorder.lines[0].text, "point count = 0");
    EXPECT_EQ(recorder.lines[0].x, 5);
    EXPECT_EQ(recorder.lines[0].y, 30);
}

TEST_F(PolyCollisionFixture, NeverStepsItsWorldNorWritesTheHarnessText)
{
    // A body in the scene's world would fall if the world were stepped.
    qxBodyDef bd;
    bd.type = dynamicBody;
    bd.position.Set(0.0f, 10.0f);
    qxBody* body = scene->m_world->CreateBody(&bd);
    qxCircleShape circle;
    circle.m_radius = 0.5f;
    body->CreateFixture(&circle, 1.0f);

    settings.showStatistics = 1;
    settings.showProfile = 1;
    Step(60);
    settings.paused = 1;
    settings.singleStep = 1;
    Step();

    EXPECT_EQ(scene->m_stepIndex, 0);
    EXPECT_EQ(body->GetPosition().y, 10.0f);
    EXPECT_EQ(body->GetLinearVelocity().y, 0.0f);
    // Not even the pause notice, and the single-step request stays for whoever reads it next.
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"point count = 0"});
    EXPECT_EQ(settings.singleStep, 1);
}

TEST_F(PolyCollisionFixture, KeysMoveAndTurnTheSecondBoxAndEveryKeyRebuildsItsTransform)
{
    ExpectPoseKeysSteerB<PolyCollision>();
}

TEST_F(PolyCollisionFixture, OverlappingBoxesShowTheirContactPoints)
{
    struct Case
    {
        qxVec2 position;
        float angle;
        int points;
    };
    // The small box is 0.4 wide and 0.8 tall at the origin; the unit box B comes down on top of it.
    const Case cases[] = {
        {qxVec2(0.0f, 0.85f), 0.0f, 2},        // face on face, overlapping by 0.05
        {qxVec2(0.0f, 0.915f), 0.0f, 2},       // apart by 0.015, within the two skins of 0.01 each
        {qxVec2(0.0f, 0.93f), 0.0f, 0},        // apart by 0.03, beyond the skins
        {qxVec2(0.0f, 0.98f), 0.78539819f, 1}, // a corner of B dug into the top face, its edges rising away
        {qxVec2(0.0f, 0.85f), 0.0f, 2},        // the first case again: the scene keeps no state
        {qxVec2(0.0f, 1.2f), 0.0f, 0},         // apart
        {qxVec2(19.345284f, 1.5632932f), 1.9160721f, 0},
    };
    for (const Case& c : cases)
    {
        scene->m_positionB = c.position;
        scene->m_angleB = c.angle;
        scene->Keyboard(0);
        Step();
        char text[32];
        snprintf(text, sizeof(text), "point count = %d", c.points);
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{text}) << c.position.y << " " << c.angle;
    }
}

TEST_F(PolyCollisionFixture, PressingDownBringsTheBoxesIntoContact)
{
    scene->m_positionB.Set(0.0f, 2.0f);
    scene->m_angleB = 0.0f;
    scene->Keyboard(0);
    // 's' lowers B by 0.1 a press; its bottom face reaches A's top (plus the skins) after ten or so presses.
    int presses = 0;
    for (; presses < 20; ++presses)
    {
        Step();
        if (recorder.lines[0].text != "point count = 0")
        {
            break;
        }
        scene->Keyboard('s');
    }
    EXPECT_EQ(recorder.lines[0].text, "point count = 2");
    // B's bottom at 2 - 0.5 - 0.1n meets A's top at 0.4 within the 0.02 of both skins.
    const float bottom = scene->m_positionB.y - 0.5f;
    EXPECT_LE(bottom, 0.4f + 0.02f);
    EXPECT_GT(bottom, 0.4f + 0.02f - 0.1f - 1e-5f);
}
