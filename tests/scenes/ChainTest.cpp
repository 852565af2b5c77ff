#include "scenes/Chain.h"

#include "SceneQueries.h"
#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class ChainTest : public SceneFixture<Chain>
{
protected:
    std::vector<qxBody*> Links() { return BodiesInRow(scene->m_world, qxVec2(0.5f, 25.0f), 1.0f, 30); }
};

} // namespace

TEST_F(ChainTest, ThirtyLinksHungFromTheGroundWithAFreeEnd)
{
    qxWorld* world = scene->m_world;
    EXPECT_EQ(world->GetJointCount(), 30);
    EXPECT_EQ(CountJoints(world, revoluteJoint), 30);
    qxBody* ground = FirstStaticBodyWithFixtures(world);
    EXPECT_EQ(CountJointsOf(ground), 1);

    const std::vector<qxBody*> links = Links();
    for (int i = 0; i < Chain::k_linkCount; ++i)
    {
        ASSERT_NE(links[i], nullptr) << i;
        EXPECT_EQ(CountJointsOf(links[i]), i + 1 < Chain::k_linkCount ? 2 : 1) << i;
        EXPECT_FLOAT_EQ(links[i]->GetMass(), 20.0f * 1.2f * 0.25f);
        qxBody* before = i == 0 ? ground : links[i - 1];
        const qxJoint* hinge = JointBetween(links[i], before);
        ASSERT_NE(hinge, nullptr) << i;
        EXPECT_EQ(hinge->GetBodyA(), before);
        EXPECT_EQ(hinge->GetAnchorA().x, static_cast<float>(i));
        EXPECT_EQ(hinge->GetAnchorA().y, 25.0f);
    }
}

TEST_F(ChainTest, FreeEndSwingsDownWhileTheLinksHoldTogether)
{
    const std::vector<qxBody*> links = Links();
    float lowestEnd = 25.0f;
    for (int frame = 0; frame < 300; ++frame)
    {
        Step();
        lowestEnd = qxMin(lowestEnd, links.back()->GetPosition().y);
        for (const qxJoint* j = scene->m_world->GetJointList(); j != nullptr; j = j->GetNext())
        {
            // The swinging stretches the hinges a little; they never come apart.
            EXPECT_LT((j->GetAnchorA() - j->GetAnchorB()).Length(), 0.25f) << frame;
        }
        // Hung by its first link: never further from the hinge than the chain is long.
        EXPECT_LT((links.back()->GetPosition() - qxVec2(0.0f, 25.0f)).Length(), 30.0f) << frame;
    }
    // It falls the full height and sweeps along the floor.
    EXPECT_LT(lowestEnd, 1.0f);
    EXPECT_NEAR((links.front()->GetPosition() - qxVec2(0.0f, 25.0f)).Length(), 0.5f, 0.05f);
}
