#pragma once

#include "engine/joints/qxDistanceJoint.h"
#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"
#include "scenes/common/PointJoints.h"
#include "scenes/common/RestLength.h"
#include "scenes/common/ShapeBodies.h"

// A chain reaction: falling dominoes, a swinging weight, a lever that rests on its own ground, a bucket with a lid,
// and a pusher tied to the lever's far end.
class Dominos : public Test
{
public:
    static constexpr int k_dominoCount = 10;
    static constexpr int k_ballCount = 4;

    Dominos()
    {
        qxBody* ground = CreateFloorEdge(m_world);

        CreateBoxBody(m_world, staticBody, qxVec2(-1.5f, 10.0f), 6.0f, 0.25f, 0.0f);

        {
            qxPolygonShape domino;
            domino.SetAsBox(0.1f, 1.0f);
            qxFixtureDef fd;
            fd.shape = &domino;
            fd.density = 20.0f;
            fd.friction = 0.1f;
            for (int i = 0; i < k_dominoCount; ++i)
            {
                qxBodyDef bd;
                bd.type = dynamicBody;
                bd.position.Set(-6.0f + static_cast<float>(i), 11.25f);
                m_world->CreateBody(&bd)->CreateFixture(&fd);
            }
        }

        {
            qxPolygonShape ramp;
            ramp.SetAsBox(7.0f, 0.25f, qxVec2(0.0f, 0.0f), 0.3f);
            CreateShapeBody(m_world, staticBody, qxVec2(1.0f, 6.0f), ramp, 0.0f);
        }

        qxBody* post = CreateBoxBody(m_world, staticBody, qxVec2(-7.0f, 4.0f), 0.25f, 1.5f, 0.0f);

        qxBody* lever;
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(-0.9f, 1.0f);
            bd.angle = -0.15f;
            lever = m_world->CreateBody(&bd);
            qxPolygonShape plank;
            plank.SetAsBox(6.0f, 0.125f);
            lever->CreateFixture(&plank, 10.0f);

            // The lever lies on the ground it turns about.
            qxRevoluteJointDef jd;
            jd.Initialize(ground, lever, qxVec2(-2.0f, 1.0f));
            jd.collideConnected = true;
            m_world->CreateJoint(&jd);
        }

        qxBody* weight = CreateBoxBody(m_world, dynamicBody, qxVec2(-10.0f, 15.0f), 0.25f, 0.25f, 10.0f);
        CreateRevoluteAt(m_world, post, weight, qxVec2(-7.0f, 15.0f));

        qxBody* bucket;
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(6.5f, 3.0f);
            bucket = m_world->CreateBody(&bd);

            qxPolygonShape side;
            qxFixtureDef fd;
            fd.shape = &side;
            fd.density = 10.0f;
            fd.friction = 0.1f;
            side.SetAsBox(1.0f, 0.1f, qxVec2(0.0f, -0.9f), 0.0f);
            bucket->CreateFixture(&fd);
            side.SetAsBox(0.1f, 1.0f, qxVec2(-0.9f, 0.0f), 0.0f);
            bucket->CreateFixture(&fd);
            side.SetAsBox(0.1f, 1.0f, qxVec2(0.9f, 0.0f), 0.0f);
            bucket->CreateFixture(&fd);

            CreateRevoluteAt(m_world, ground, bucket, qxVec2(6.0f, 2.0f));
        }

        qxBody* lid = CreateBoxBody(m_world, dynamicBody, qxVec2(6.5f, 4.1f), 1.0f, 0.1f, 30.0f);
        CreateRevoluteAt(m_world, bucket, lid, qxVec2(7.5f, 4.0f));

        qxBody* pusher = CreateBoxBody(m_world, dynamicBody, qxVec2(7.4f, 1.0f), 0.1f, 1.0f, 10.0f);
        {
            // A rigid rod, as long as the two anchors are apart now.
            qxDistanceJointDef jd;
            jd.bodyA = lever;
            jd.bodyB = pusher;
            jd.localAnchorA.Set(6.0f, 0.0f);
            jd.localAnchorB.Set(0.0f, -1.0f);
            jd.length = RestLength(jd);
            jd.frequencyHz = 0.0f;
            jd.dampingRatio = 0.0f;
            m_world->CreateJoint(&jd);
        }

        {
            qxCircleShape ball;
            ball.m_radius = 0.2f;
            for (int i = 0; i < k_ballCount; ++i)
            {
                const float x = 5.9f + 0.4f * static_cast<float>(i);
                CreateShapeBody(m_world, dynamicBody, qxVec2(x, 2.4f), ball, 10.0f);
            }
        }
    }

    static Test* Create() { return new Dominos; }
};
