#include "scenes/Web.h"

#include "SceneQueries.h"
#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using WebTest = SceneFixture<Web>;

int EmptySprings(const Web& web)
{
    int empty = 0;
    for (const qxJoint* spring : web.m_springs)
    {
        empty += spring == nullptr ? 1 : 0;
    }
    return empty;
}

} // namespace

TEST_F(WebTest, EightSoftSpringsStartAtRest)
{
    const qxVec2 positions[4] = {qxVec2(-5.0f, 5.0f), qxVec2(5.0f, 5.0f), qxVec2(5.0f, 15.0f), qxVec2(-5.0f, 15.0f)};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(scene->m_corners[i]->GetPosition().x, positions[i].x);
        EXPECT_EQ(scene->m_corners[i]->GetPosition().y, positions[i].y);
        EXPECT_FLOAT_EQ(scene->m_corners[i]->GetMass(), 5.0f);
    }

    const qxBody* ground = FirstStaticBodyWithFixtures(scene->m_world);
    struct Spring
    {
        const qxBody* bodyA;
        const qxBody* bodyB;
        qxVec2 anchorA, anchorB;
    };
    const Spring springs[8] = {
        {ground, scene->m_corners[0], qxVec2(-10.0f, 0.0f), qxVec2(-0.5f, -0.5f)},
        {ground, scene->m_corners[1], qxVec2(10.0f, 0.0f), qxVec2(0.5f, -0.5f)},
        {ground, scene->m_corners[2], qxVec2(10.0f, 20.0f), qxVec2(0.5f, 0.5f)},
        {ground, scene->m_corners[3], qxVec2(-10.0f, 20.0f), qxVec2(-0.5f, 0.5f)},
        {scene->m_corners[0], scene->m_corners[1], qxVec2(0.5f, 0.0f), qxVec2(-0.5f, 0.0f)},
        {scene->m_corners[1], scene->m_corners[2], qxVec2(0.0f, 0.5f), qxVec2(0.0f, -0.5f)},
        {scene->m_corners[2], scene->m_corners[3], qxVec2(-0.5f, 0.0f), qxVec2(0.5f, 0.0f)},
        {scene->m_corners[3], scene->m_corners[0], qxVec2(0.0f, -0.5f), qxVec2(0.0f, 0.5f)},
    };
    EXPECT_EQ(scene->m_world->GetJointCount(), 8);
    for (int k = 0; k < 8; ++k)
    {
        const qxDistanceJoint* joint = static_cast<const qxDistanceJoint*>(scene->m_springs[k]);
        ASSERT_NE(joint, nullptr) << k;
        EXPECT_EQ(joint->GetType(), distanceJoint);
        EXPECT_EQ(joint->GetBodyA(), springs[k].bodyA) << k;
        EXPECT_EQ(joint->GetBodyB(), springs[k].bodyB) << k;
        EXPECT_EQ(joint->GetLocalAnchorA().x, springs[k].anchorA.x) << k;
        EXPECT_EQ(joint->GetLocalAnchorA().y, springs[k].anchorA.y) << k;
        EXPECT_EQ(joint->GetLocalAnchorB().x, springs[k].anchorB.x) << k;
        EXPECT_EQ(joint->GetLocalAnchorB().y, springs[k].anchorB.y) << k;
        EXPECT_EQ(joint->GetFrequency(), 2.0f);
        EXPECT_EQ(joint->GetDampingRatio(), 0.0f);
        EXPECT_EQ(joint->GetLength(), (joint->GetAnchorB() - joint->GetAnchorA()).Length()) << k;
    }
    // The ground springs reach 5 and 5 from the outer corners; the square's sides are 9 between the boxes.
    EXPECT_FLOAT_EQ(static_cast<const qxDistanceJoint*>(scene->m_springs[0])->GetLength(), sqrtf(4.5f * 4.5f * 2.0f));
    EXPECT_FLOAT_EQ(static_cast<const qxDistanceJoint*>(scene->m_springs[4])->GetLength(), 9.0f);
}

TEST_F(WebTest, DeletingABodyClearsItsSpringsThroughTheListener)
{
    // Corner k carries springs k, 4 + k and 4 + (k + 3) % 4.
    struct Press
    {
        unsigned char key;
        int corners, joints;
        const char* springs; // 1 where the entry still holds a spring
    };
    const Press presses[] = {
        {'j', 4, 7, "01111111"}, {'b', 3, 5, "01110110"}, {'j', 3, 4, "00110110"},
        {'b', 2, 3, "00110010"}, {'b', 1, 1, "00010000"}, {'j', 1, 0, "00000000"},
        {'b', 0, 0, "00000000"}, {'b', 0, 0, "00000000"}, {'j', 0, 0, "00000000"},
    };
    for (const Press& p : presses)
    {
        scene->Keyboard(p.key);
        int corners = 0;
        for (const qxBody* corner : scene->m_corners)
        {
            corners += corner != nullptr ? 1 : 0;
        }
        EXPECT_EQ(corners, p.corners) << p.key << " " << p.springs;
        EXPECT_EQ(scene->m_world->GetJointCount(), p.joints) << p.springs;
        for (int k = 0; k < 8; ++k)
        {
            EXPECT_EQ(scene->m_springs[k] != nullptr, p.springs[k] == '1') << p.springs << " spring " << k;
        }
        Step();
    }
    EXPECT_EQ(scene->m_world->GetBodyCount(), 2);
}

TEST_F(WebTest, FourBodyDeletionsEmptyEverySpringAndThenJDoesNothing)
{
    for (int i = 0; i < 4; ++i)
    {
        scene->Keyboard('b');
    }
    EXPECT_EQ(EmptySprings(*scene), 8);
    EXPECT_EQ(scene->m_world->GetJointCount(), 0);
    scene->Keyboard('j');
    scene->Keyboard('b');
    EXPECT_EQ(scene->m_world->GetJointCount(), 0);
    EXPECT_EQ(scene->m_world->GetBodyCount(), 2);
    Step();
}

TEST_F(WebTest, JointDestroyedClearsOnlyTheMatchingEntry)
{
    // A joint the scene does not keep.
    qxDistanceJointDef jd;
    jd.bodyA = scene->m_corners[0];
    jd.bodyB = scene->m_corners[2];
    jd.length = 1.0f;
    qxJoint* other = scene->m_world->CreateJoint(&jd);
    scene->JointDestroyed(other);
    qxJoint* third = scene->m_springs[3];
    EXPECT_EQ(EmptySprings(*scene), 0);
    scene->JointDestroyed(third);
    EXPECT_EQ(EmptySprings(*scene), 1);
    EXPECT_EQ(scene->m_springs[3], nullptr);
    // The world still holds the joint: only the scene's record of it went.
    EXPECT_EQ(scene->m_world->GetJointCount(), 9);
}

TEST_F(WebTest, LinesFollowTheHarnessAndTheWebSwingsAboutItsRestShape)
{
    for (int frame = 0; frame < 600; ++frame)
    {
        Step();
        ASSERT_EQ(recorder.lines.size(), 2u);
        EXPECT_EQ(recorder.lines[0].text, "This demonstrates a soft distance joint.");
        EXPECT_EQ(recorder.lines[1].text, "Press: (b) to delete a body, (j) to delete a joint");
        EXPECT_EQ(recorder.lines[0].y, 30);
        EXPECT_EQ(recorder.lines[1].y, 45);
        for (const qxBody* corner : scene->m_corners)
        {
            // Held by the springs: sagging under its weight, never reaching the floor.
            EXPECT_LT(std::fabs(corner->GetPosition().x), 8.0f) << frame;
            EXPECT_GT(corner->GetPosition().y, 1.0f) << frame;
            EXPECT_LT(corner->GetPosition().y, 16.0f) << frame;
        }
    }

    // With every spring gone the boxes drop to the floor.
    for (int i = 0; i < 8; ++i)
    {
        scene->Keyboard('j');
    }
    Step(180);
    for (const qxBody* corner : scene->m_corners)
    {
        EXPECT_NEAR(corner->GetPosition().y, 0.5f, 0.02f);
    }
}
