#include "scenes/Cantilever.h"

#include "SceneQueries.h"
#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A beam's boxes from its left end, by their starting places.
struct Beam
{
    float firstX, y, pitch;
    int count;
    float frequencyHz;
    bool held;
};

const Beam k_beams[4] = {
    {-14.5f, 5.0f, 1.0f, 8, 0.0f, true},
    {-14.0f, 15.0f, 2.0f, 3, 5.0f, true},
    {-4.5f, 5.0f, 1.0f, 8, 0.0f, false},
    {5.5f, 10.0f, 1.0f, 8, 8.0f, false},
};

class CantileverTest : public SceneFixture<Cantilever>
{
protected:
    std::vector<qxBody*> Boxes(const Beam& beam)
    {
        return BodiesInRow(scene->m_world, qxVec2(beam.firstX, beam.y), beam.pitch, beam.count);
    }
};

} // namespace

TEST_F(CantileverTest, FourBeamsOfWeldedBoxesTwoHeldByTheGround)
{
    qxWorld* world = scene->m_world;
    EXPECT_EQ(CountJoints(world, weldJoint), 8 + 3 + 7 + 7);
    EXPECT_EQ(world->GetJointCount(), 25);
    qxBody* ground = FirstStaticBodyWithFixtures(world);
    EXPECT_EQ(CountJointsOf(ground), 2);

    for (const Beam& beam : k_beams)
    {
        const std::vector<qxBody*> boxes = Boxes(beam);
        for (int i = 0; i < beam.count; ++i)
        {
            ASSERT_NE(boxes[i], nullptr) << beam.y << " " << i;
            EXPECT_FLOAT_EQ(boxes[i]->GetMass(), 20.0f * beam.pitch * 0.25f);
            qxBody* before = i > 0 ? boxes[i - 1] : (beam.held ? ground : nullptr);
            const qxJoint* joint = before != nullptr ? JointBetween(boxes[i], before) : nullptr;
            if (before == nullptr)
            {
                EXPECT_EQ(JointBetween(boxes[i], ground), nullptr) << beam.y;
                continue;
            }
            ASSERT_NE(joint, nullptr) << beam.y << " " << i;
            const qxWeldJoint* weld = static_cast<const qxWeldJoint*>(joint);
            EXPECT_EQ(weld->GetBodyA(), before);
            EXPECT_EQ(weld->GetAnchorA().x, beam.firstX - 0.5f * beam.pitch + beam.pitch * static_cast<float>(i));
            EXPECT_EQ(weld->GetAnchorA().y, beam.y);
            EXPECT_EQ(weld->GetFrequency(), beam.frequencyHz);
            EXPECT_EQ(weld->GetDampingRatio(), beam.frequencyHz > 0.0f ? 0.7f : 0.0f);
        }
    }
}

TEST_F(CantileverTest, LooseBeamsFallAndHeldBeamsStayUp)
{
    std::vector<qxBody*> beams[4];
    for (int b = 0; b < 4; ++b)
    {
        beams[b] = Boxes(k_beams[b]);
    }
    Step(240);
    for (int b = 0; b < 4; ++b)
    {
        const Beam& beam = k_beams[b];
        const std::vector<qxBody*>& boxes = beams[b];
        if (beam.held)
        {
            // The root stays welded to the ground; the rest bends under its load but stays up.
            const qxJoint* root = JointBetween(boxes.front(), FirstStaticBodyWithFixtures(scene->m_world));
            EXPECT_LT((root->GetAnchorA() - root->GetAnchorB()).Length(), 0.05f) << beam.y;
            EXPECT_GT(boxes.back()->GetPosition().y, beam.y - 3.0f) << beam.y;
        }
        else
        {
            // Down on the floor, lying flat and still in one piece.
            for (size_t i = 0; i < boxes.size(); ++i)
            {
                EXPECT_LT(boxes[i]->GetPosition().y, 0.2f) << beam.y << " " << i;
                EXPECT_NEAR(boxes[i]->GetPosition().x, beam.firstX + static_cast<float>(i), 0.1f) << beam.y;
            }
        }
    }
}
