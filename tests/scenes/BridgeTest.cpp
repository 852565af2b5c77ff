#include "scenes/Bridge.h"

#include "SceneQueries.h"
#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

class BridgeTest : public SceneFixture<Bridge>
{
protected:
    // Planks from the left end to the right, as the hinges link them.
    std::vector<qxBody*> Planks() { return BodiesInRow(scene->m_world, qxVec2(-14.5f, 5.0f), 1.0f, 30); }
};

} // namespace

TEST_F(BridgeTest, ThirtyPlanksHungByThirtyOneHinges)
{
    qxWorld* world = scene->m_world;
    EXPECT_EQ(world->GetJointCount(), 31);
    EXPECT_EQ(CountJoints(world, revoluteJoint), 31);

    qxBody* ground = FirstStaticBodyWithFixtures(world);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(CountJointsOf(ground), 2);

    const std::vector<qxBody*> planks = Planks();
    for (int i = 0; i < Bridge::k_plankCount; ++i)
    {
        ASSERT_NE(planks[i], nullptr) << i;
        EXPECT_EQ(CountJointsOf(planks[i]), 2) << i;
        EXPECT_FLOAT_EQ(planks[i]->GetMass(), 20.0f * 1.0f * 0.25f);
        qxBody* left = i == 0 ? ground : planks[i - 1];
        const qxRevoluteJoint* hinge = static_cast<const qxRevoluteJoint*>(JointBetween(planks[i], left));
        ASSERT_NE(hinge, nullptr) << i;
        EXPECT_EQ(hinge->GetBodyA(), left);
        EXPECT_EQ(hinge->GetBodyB(), planks[i]);
        EXPECT_EQ(hinge->GetAnchorA().x, -15.0f + static_cast<float>(i)) << i;
        EXPECT_EQ(hinge->GetAnchorA().y, 5.0f);
        EXPECT_FALSE(hinge->IsLimitEnabled());
        EXPECT_FALSE(hinge->IsMotorEnabled());
        EXPECT_FALSE(hinge->GetCollideConnected());
    }
    const qxJoint* last = JointBetween(planks.back(), ground);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetBodyA(), planks.back());
    EXPECT_EQ(last->GetAnchorA().x, 15.0f);

    // Two triangles and three balls wait above it.
    int triangles = 0, balls = 0;
    for (const qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetType() == dynamicBody && CountJointsOf(b) == 0)
        {
            const qxShape* shape = b->GetFixtureList()->GetShape();
            triangles += shape->GetType() == qxShape::polygon ? 1 : 0;
            balls += shape->GetType() == qxShape::circle && shape->m_radius == 0.5f ? 1 : 0;
            EXPECT_EQ(b->GetFixtureList()->GetDensity(), 1.0f);
            EXPECT_GE(b->GetPosition().y, 10.0f);
        }
    }
    EXPECT_EQ(triangles, 2);
    EXPECT_EQ(balls, 3);
}

TEST_F(BridgeTest, BridgeSagsButHoldsAndItsSwingingDiesDown)
{
    const std::vector<qxBody*> planks = Planks();
    float lowest = 5.0f;
    float earlySpeed = 0.0f, lateSpeed = 0.0f;
    for (int frame = 0; frame < 1800; ++frame)
    {
        Step();
        for (const qxBody* plank : planks)
        {
            lowest = qxMin(lowest, plank->GetPosition().y);
            // Never dropped on the floor, never thrown up past its ends.
            EXPECT_GT(plank->GetPosition().y, 0.5f) << frame;
            EXPECT_LT(plank->GetPosition().y, 5.2f) << frame;
            const float speed = plank->GetLinearVelocity().Length();
            if (frame < 300)
            {
                earlySpeed = qxMax(earlySpeed, speed);
            }
            else if (frame >= 1500)
            {
                lateSpeed = qxMax(lateSpeed, speed);
            }
        }
        // The hinges keep the planks together.
        for (const qxJoint* j = scene->m_world->GetJointList(); j != nullptr; j = j->GetNext())
        {
            EXPECT_LT((j->GetAnchorA() - j->GetAnchorB()).Length(), 0.1f) << frame;
        }
    }
    EXPECT_LT(lowest, 4.0f);
    EXPECT_LT(lateSpeed, 0.5f * earlySpeed);

    // Sagging: the middle hangs lower than the planks next to the ends.
    EXPECT_LT(planks[15]->GetPosition().y, planks[0]->GetPosition().y - 0.5f);
    EXPECT_LT(planks[15]->GetPosition().y, planks[29]->GetPosition().y - 0.5f);
}
