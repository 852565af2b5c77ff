#include "scenes/RopeJoint.h"

#include "SceneQueries.h"
#include "SceneFixture.h"

#include <gtest/gtest.h>

namespace
{

class RopeJointTest : public SceneFixture<RopeJoint>
{
protected:
    const qxBody* Block() const { return scene->m_ropeDef.bodyB; }

    // How far the block's centre is from the rope's ground anchor.
    float Reach() const { return (Block()->GetPosition() - qxVec2(0.0f, 15.0f)).Length(); }
};

} // namespace

TEST_F(RopeJointTest, BuildsNineLinksAHeavyBlockAndTheRope)
{
    qxWorld* world = scene->m_world;
    EXPECT_EQ(CountJoints(world, revoluteJoint), 10);
    EXPECT_EQ(CountJoints(world, ropeJoint), 1);

    const qxRopeJoint* rope = static_cast<const qxRopeJoint*>(scene->m_rope);
    ASSERT_NE(rope, nullptr);
    EXPECT_EQ(rope->GetMaxLength(), 9.0f + 0.01f);
    EXPECT_EQ(rope->GetLocalAnchorA().x, 0.0f);
    EXPECT_EQ(rope->GetLocalAnchorA().y, 15.0f);
    EXPECT_EQ(rope->GetLocalAnchorB().x, 0.0f);
    EXPECT_EQ(rope->GetLocalAnchorB().y, 0.0f);
    EXPECT_EQ(rope->GetBodyA(), FirstStaticBodyWithFixtures(world));
    EXPECT_EQ(rope->GetBodyB(), Block());

    const qxBody* block = Block();
    EXPECT_EQ(block->GetPosition().x, 9.0f);
    EXPECT_EQ(block->GetPosition().y, 15.0f);
    EXPECT_EQ(block->GetAngularDamping(), 0.4f);
    const qxFixture* blockFixture = block->GetFixtureList();
    EXPECT_EQ(blockFixture->GetDensity(), 100.0f);
    EXPECT_EQ(blockFixture->GetFilterData().categoryBits, 0x0002);
    EXPECT_EQ(blockFixture->GetFilterData().maskBits, 0xFFFD);
    EXPECT_FLOAT_EQ(block->GetMass(), 100.0f * 9.0f);

    for (int i = 0; i < 9; ++i)
    {
        const qxBody* link = BodyAt(world, qxVec2(0.5f + static_cast<float>(i), 15.0f));
        ASSERT_NE(link, nullptr) << i;
        const qxFixture* f = link->GetFixtureList();
        EXPECT_EQ(f->GetDensity(), 20.0f);
        EXPECT_EQ(f->GetFilterData().categoryBits, 0x0001);
        EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFD);
        EXPECT_FLOAT_EQ(link->GetMass(), 20.0f * 1.0f * 0.25f);
        EXPECT_EQ(CountJointsOf(link), 2) << i;
    }
}

TEST_F(RopeJointTest, JTogglesTheRopeAndTheLine)
{
    const char* states[] = {"Rope ON", "Rope OFF", "Rope ON", "Rope OFF", "Rope ON"};
    for (int press = 0; press < 5; ++press)
    {
        if (press > 0)
        {
            scene->Keyboard('j');
        }
        scene->Keyboard('k');
        Step();
        ASSERT_EQ(recorder.lines.size(), 2u);
        EXPECT_EQ(recorder.lines[0].text, "Press (j) to toggle the rope joint.");
        EXPECT_EQ(recorder.lines[1].text, states[press]);
        EXPECT_EQ(recorder.lines[1].y, 45);
        const bool on = press % 2 == 0;
        EXPECT_EQ(scene->m_rope != nullptr, on);
        EXPECT_EQ(CountJoints(scene->m_world, ropeJoint), on ? 1 : 0);
        if (on)
        {
            // Made again from the kept definition: the same rope every time.
            const qxRopeJoint* rope = static_cast<const qxRopeJoint*>(scene->m_rope);
            EXPECT_EQ(rope->GetMaxLength(), 9.01f);
            EXPECT_EQ(rope->GetBodyB(), Block());
            EXPECT_EQ(rope->GetLocalAnchorA().y, 15.0f);
        }
    }
}

TEST_F(RopeJointTest, RopeCapsTheBlocksReachAndLettingGoLetsTheChainStretch)
{
    float reach = 0.0f;
    for (int frame = 0; frame < 300; ++frame)
    {
        Step();
        reach = qxMax(reach, Reach());
    }
    EXPECT_LT(reach, 9.01f + 0.02f);
    EXPECT_GT(reach, 8.9f);

    // The light links alone give under the swinging block.
    scene->Keyboard('j');
    reach = 0.0f;
    for (int frame = 0; frame < 300; ++frame)
    {
        Step();
        reach = qxMax(reach, Reach());
    }
    EXPECT_GT(reach, 9.01f + 0.1f);
}
