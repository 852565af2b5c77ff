#pragma once

#include "engine/joints/qxDistanceJoint.h"
#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"
#include "scenes/common/RestLength.h"
#include "scenes/common/ShapeBodies.h"

// Four boxes held in a square by soft springs to the ground and to each other; bodies and springs can be deleted.
class Web : public Test
{
public:
    static constexpr int k_cornerCount = 4;
    static constexpr int k_springCount = 8;

    Web()
    {
        qxBody* ground = CreateFloorEdge(m_world);

        const qxVec2 cornerPositions[k_cornerCount] = {qxVec2(-5.0f, 5.0f), qxVec2(5.0f, 5.0f), qxVec2(5.0f, 15.0f),
                                                       qxVec2(-5.0f, 15.0f)};
        for (int i = 0; i < k_cornerCount; ++i)
        {
            m_corners[i] = CreateBoxBody(m_world, dynamicBody, cornerPositions[i], 0.5f, 0.5f, 5.0f);
        }

        // Four springs from the ground out to the corners' outer corners, four round the square.
        struct Spring
        {
            qxBody* bodyA;
            qxBody* bodyB;
            qxVec2 localAnchorA;
            qxVec2 localAnchorB;
        };
        const Spring springs[k_springCount] = {
            {ground, m_corners[0], qxVec2(-10.0f, 0.0f), qxVec2(-0.5f, -0.5f)},
            {ground, m_corners[1], qxVec2(10.0f, 0.0f), qxVec2(0.5f, -0.5f)},
            {ground, m_corners[2], qxVec2(10.0f, 20.0f), qxVec2(0.5f, 0.5f)},
            {ground, m_corners[3], qxVec2(-10.0f, 20.0f), qxVec2(-0.5f, 0.5f)},
            {m_corners[0], m_corners[1], qxVec2(0.5f, 0.0f), qxVec2(-0.5f, 0.0f)},
            {m_corners[1], m_corners[2], qxVec2(0.0f, 0.5f), qxVec2(0.0f, -0.5f)},
            {m_corners[2], m_corners[3], qxVec2(-0.5f, 0.0f), qxVec2(0.5f, 0.0f)},
            {m_corners[3], m_corners[0], qxVec2(0.0f, -0.5f), qxVec2(0.0f, 0.5f)},
        };

        qxDistanceJointDef jd;
        jd.frequencyHz = 2.0f;
        jd.dampingRatio = 0.0f;
        for (int k = 0; k < k_springCount; ++k)
        {
            jd.bodyA = springs[k].bodyA;
            jd.bodyB = springs[k].bodyB;
            jd.localAnchorA = springs[k].localAnchorA;
            jd.localAnchorB = springs[k].localAnchorB;
            jd.length = RestLength(jd);
            m_springs[k] = m_world->CreateJoint(&jd);
        }
    }

    static Test* Create() { return new Web; }

    std::vector<SceneKey> Keys() const override { return {{"b", "delete a body"}, {"j", "delete a joint"}}; }

    void Keyboard(unsigned char key) override
    {
        switch (key)
        {
        case 'b':
            // The world destroys the body's springs with it and reports each to JointDestroyed.
            DestroyFirst(m_corners, [this](qxBody* corner) { m_world->DestroyBody(corner); });
            break;
        case 'j':
            DestroyFirst(m_springs, [this](qxJoint* spring) { m_world->DestroyJoint(spring); });
            break;
        default:
            break;
        }
    }

    // Destroys the entry of lowest index still set and clears it; with none left, nothing happens.
    template <typename T, int N, typename Destroy> static void DestroyFirst(T* (&entries)[N], Destroy destroy)
    {
        for (T*& entry : entries)
        {
            if (entry != nullptr)
            {
                destroy(entry);
                entry = nullptr;
                return;
            }
        }
    }

    void JointDestroyed(qxJoint* joint) override
    {
        for (qxJoint*& spring : m_springs)
        {
            if (spring == joint)
            {
                spring = nullptr;
                break;
            }
        }
    }

    void Step(Settings* settings) override
    {
        Test::Step(settings);
        m_renderer.DrawString(5, m_textY, "This demonstrates a soft distance joint.");
        m_textY += k_textLineHeight;
        m_renderer.DrawString(5, m_textY, "Press: (b) to delete a body, (j) to delete a joint");
        m_textY += k_textLineHeight;
    }

    qxBody* m_corners[k_cornerCount];
    qxJoint* m_springs[k_springCount];
};
