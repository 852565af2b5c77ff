#pragma once

#include "engine/joints/qxRopeJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"

// A hinged chain ending in a heavy block; a rope joint, switched on and off, caps how far the block can swing.
class RopeJoint : public Test
{
public:
    static constexpr int k_linkCount = 10;
    static constexpr float k_height = 15.0f;

    RopeJoint()
    {
        qxBody* ground = CreateFloorEdge(m_world);

        qxPolygonShape link;
        link.SetAsBox(0.5f, 0.125f);
        qxFixtureDef fd;
        fd.shape = &link;
        fd.density = 20.0f;
        fd.friction = 0.2f;
        fd.filter.categoryBits = 0x0001;
        // The links pass through the block.
        fd.filter.maskBits = static_cast<uint16>(0xFFFF & ~0x0002);
        fd.filter.groupIndex = 0;

        qxRevoluteJointDef jd;
        jd.collideConnected = false;

        const float y = k_height;
        m_ropeDef.localAnchorA.Set(0.0f, y);

        qxBody* prev = ground;
        qxPolygonShape block;
        for (int i = 0; i < k_linkCount; ++i)
        {
            const float x = static_cast<float>(i);
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(0.5f + x, y);
            if (i == k_linkCount - 1)
            {
                block.SetAsBox(1.5f, 1.5f);
                fd.shape = &block;
                fd.density = 100.0f;
                fd.filter.categoryBits = 0x0002;
                bd.position.Set(x, y);
                bd.angularDamping = 0.4f;
            }

            qxBody* body = m_world->CreateBody(&bd);
            body->CreateFixture(&fd);
            jd.Initialize(prev, body, qxVec2(x, y));
            m_world->CreateJoint(&jd);
            prev = body;
        }

        m_ropeDef.localAnchorB.SetZero();
        m_ropeDef.maxLength = static_cast<float>(k_linkCount) - 1.0f + 0.01f;
        m_ropeDef.bodyB = prev;
        m_ropeDef.bodyA = ground;
        m_rope = m_world->CreateJoint(&m_ropeDef);
    }

    static Test* Create() { return new RopeJoint; }

    std::vector<SceneKey> Keys() const override { return {{"j", "rope joint on/off"}}; }

    void Keyboard(unsigned char key) override
    {
        if (key != 'j')
        {
            return;
        }
        if (m_rope != nullptr)
        {
            m_world->DestroyJoint(m_rope);
            m_rope = nullptr;
        }
        else
        {
            m_rope = m_world->CreateJoint(&m_ropeDef);
        }
    }

    void Step(Settings* settings) override
    {
        Test::Step(settings);
        m_renderer.DrawString(5, m_textY, "Press (j) to toggle the rope joint.");
        m_textY += k_textLineHeight;
        m_renderer.DrawString(5, m_textY, m_rope != nullptr ? "Rope ON" : "Rope OFF");
        m_textY += k_textLineHeight;
    }

    qxRopeJointDef m_ropeDef;
    qxJoint* m_rope;
};
