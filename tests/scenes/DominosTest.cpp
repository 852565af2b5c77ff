#include "scenes/Dominos.h"

#include "SceneQueries.h"
#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

class DominosTest : public SceneFixture<Dominos>
{
protected:
    void SetUp() override
    {
        SceneFixture<Dominos>::SetUp();
        ground = GroundEdgeBody(scene->m_world);
        lever = BodyAt(scene->m_world, qxVec2(-0.9f, 1.0f));
        bucket = BodyAt(scene->m_world, qxVec2(6.5f, 3.0f));
    }

    int FallenDominoes(qxBody* const* dominoes)
    {
        int fallen = 0;
        for (int i = 0; i < Dominos::k_dominoCount; ++i)
        {
            fallen += std::fabs(dominoes[i]->GetAngle()) > 1.0f ? 1 : 0;
        }
        return fallen;
    }

    qxBody* ground = nullptr;
    qxBody* lever = nullptr;
    qxBody* bucket = nullptr;
};

} // namespace

TEST_F(DominosTest, OnlyTheLeverCollidesWithWhatItIsHingedTo)
{
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(lever, nullptr);
    ASSERT_NE(bucket, nullptr);
    EXPECT_EQ(CountJoints(scene->m_world, revoluteJoint), 4);
    EXPECT_EQ(CountJoints(scene->m_world, distanceJoint), 1);

    const qxJoint* leverHinge = JointBetween(lever, ground);
    ASSERT_NE(leverHinge, nullptr);
    EXPECT_EQ(leverHinge->GetType(), revoluteJoint);
    EXPECT_TRUE(leverHinge->GetCollideConnected());
    EXPECT_EQ(leverHinge->GetAnchorA().x, -2.0f);
    for (const qxJoint* j = scene->m_world->GetJointList(); j != nullptr; j = j->GetNext())
    {
        if (j != leverHinge)
        {
            EXPECT_FALSE(j->GetCollideConnected()) << j->GetType();
        }
    }
    EXPECT_FLOAT_EQ(lever->GetAngle(), -0.15f);

    // The lever lies on its ground from the first step on.
    Step();
    EXPECT_NE(TouchingContact(scene->m_world, lever, ground), nullptr);
}

TEST_F(DominosTest, BuildsShelfRampPostBucketLidPusherAndBalls)
{
    // Static parts: the ground edge, the shelf, the ramp turned by 0.3 and the post.
    int statics = 0;
    for (const qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        statics += b->GetType() == staticBody && b->GetFixtureCount() > 0 ? 1 : 0;
    }
    EXPECT_EQ(statics, 4);
    const qxBody* ramp = BodyAt(scene->m_world, qxVec2(1.0f, 6.0f));
    ASSERT_NE(ramp, nullptr);
    const qxPolygonShape* rampShape = static_cast<const qxPolygonShape*>(ramp->GetFixtureList()->GetShape());
    EXPECT_NEAR(rampShape->m_normals[2].x, -qxSin(0.3f), 1e-6f);
    EXPECT_NEAR(rampShape->m_normals[2].y, qxCos(0.3f), 1e-6f);

    EXPECT_EQ(bucket->GetFixtureCount(), 3);
    for (const qxFixture* f = bucket->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        EXPECT_EQ(f->GetDensity(), 10.0f);
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.1f);
    }
    const qxBody* lid = BodyAt(scene->m_world, qxVec2(6.5f, 4.1f));
    ASSERT_NE(lid, nullptr);
    EXPECT_NE(JointBetween(bucket, lid), nullptr);
    EXPECT_NE(JointBetween(bucket, ground), nullptr);

    qxBody* pusher = BodyAt(scene->m_world, qxVec2(7.4f, 1.0f));
    ASSERT_NE(pusher, nullptr);
    const qxDistanceJoint* rod = static_cast<const qxDistanceJoint*>(JointBetween(lever, pusher));
    ASSERT_NE(rod, nullptr);
    EXPECT_EQ(rod->GetBodyA(), lever);
    EXPECT_EQ(rod->GetLocalAnchorA().x, 6.0f);
    EXPECT_EQ(rod->GetLocalAnchorB().y, -1.0f);
    EXPECT_EQ(rod->GetFrequency(), 0.0f);
    EXPECT_EQ(rod->GetLength(), (rod->GetAnchorB() - rod->GetAnchorA()).Length());

    for (int i = 0; i < Dominos::k_ballCount; ++i)
    {
        const qxBody* ball = BodyAt(scene->m_world, qxVec2(5.9f + 0.4f * static_cast<float>(i), 2.4f));
        ASSERT_NE(ball, nullptr) << i;
        EXPECT_EQ(ball->GetFixtureList()->GetShape()->m_radius, 0.2f);
        EXPECT_EQ(ball->GetFixtureList()->GetDensity(), 10.0f);
    }
}

TEST_F(DominosTest, DominoesFallAndTheChainReactionEmptiesTheBucket)
{
    qxBody* dominoes[Dominos::k_dominoCount];
    for (int i = 0; i < Dominos::k_dominoCount; ++i)
    {
        dominoes[i] = BodyAt(scene->m_world, qxVec2(-6.0f + static_cast<float>(i), 11.25f));
        ASSERT_NE(dominoes[i], nullptr) << i;
        EXPECT_FLOAT_EQ(dominoes[i]->GetFixtureList()->GetFriction(), 0.1f);
    }
    qxBody* balls[Dominos::k_ballCount];
    for (int i = 0; i < Dominos::k_ballCount; ++i)
    {
        balls[i] = BodyAt(scene->m_world, qxVec2(5.9f + 0.4f * static_cast<float>(i), 2.4f));
    }

    Step(60);
    EXPECT_EQ(FallenDominoes(dominoes), 0);
    Step(180);
    EXPECT_EQ(FallenDominoes(dominoes), Dominos::k_dominoCount);

    // Something lands on the lever's far end, the pusher tips the bucket and a ball rolls out.
    float farthest = 0.0f;
    for (int frame = 0; frame < 600; ++frame)
    {
        Step();
        for (const qxBody* ball : balls)
        {
            farthest = qxMax(farthest, ball->GetPosition().x);
        }
    }
    EXPECT_GT(farthest, 9.0f);
}
