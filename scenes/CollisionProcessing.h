#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"
#include "scenes/common/ShapeBodies.h"
#include "scenes/common/Triangle.h"

#include <functional>

// Bodies destroyed after the step from the contact points it recorded: of two touching dynamic bodies
// the lighter one goes. The world cannot change inside its callbacks, hence the list.
class CollisionProcessing : public Test
{
public:
    static constexpr int k_destroyCapacity = 6;

    CollisionProcessing()
    {
        CreateGroundEdge(m_world, qxVec2(-50.0f, 0.0f), qxVec2(50.0f, 0.0f));

        const float xLo = -5.0f, xHi = 5.0f;
        const float yLo = 2.0f, yHi = 35.0f;

        qxPolygonShape polygon;
        SetBaseTriangle(&polygon, 1.0f);
        CreateAtRandom(&polygon, xLo, xHi, yLo, yHi);

        SetBaseTriangle(&polygon, 2.0f);
        CreateAtRandom(&polygon, xLo, xHi, yLo, yHi);

        polygon.SetAsBox(1.0f, 0.5f);
        CreateAtRandom(&polygon, xLo, xHi, yLo, yHi);

        polygon.SetAsBox(2.0f, 1.0f);
        CreateAtRandom(&polygon, xLo, xHi, yLo, yHi);

        qxCircleShape circle;
        circle.m_radius = 1.0f;
        CreateAtRandom(&circle, xLo, xHi, yLo, yHi);

        circle.m_radius *= 2.0f;
        CreateAtRandom(&circle, xLo, xHi, yLo, yHi);
    }

    static Test* Create() { return new CollisionProcessing; }

    void Step(Settings* settings) override
    {
        Test::Step(settings);

        const int32 pointCount = m_contactPointCount;
        if (pointCount == 0)
        {
            return;
        }

        qxBody* nuke[k_destroyCapacity];
        int32 nukeCount = 0;

        for (int32 i = 0; i < pointCount; ++i)
        {
            RecordedContact* point = m_contactPoints + i;

            qxBody* body1 = point->fixtureA->GetBody();
            qxBody* body2 = point->fixtureB->GetBody();
            float mass1 = body1->GetMass();
            float mass2 = body2->GetMass();

            if (mass1 > 0.0f && mass2 > 0.0f)
            {
                nuke[nukeCount++] = mass2 > mass1 ? body1 : body2;
                if (nukeCount == k_destroyCapacity)
                {
                    break;
                }
            }
        }

        // Sorted by address, so that a body listed by several points is destroyed once. Six entries at most:
        // an insertion sort.
        for (int32 i = 1; i < nukeCount; ++i)
        {
            qxBody* b = nuke[i];
            int32 j = i;
            for (; j > 0 && std::less<qxBody*>()(b, nuke[j - 1]); --j)
            {
                nuke[j] = nuke[j - 1];
            }
            nuke[j] = b;
        }

        int32 i = 0;
        while (i < nukeCount)
        {
            qxBody* b = nuke[i++];
            while (i < nukeCount && nuke[i] == b)
            {
                ++i;
            }

            if (b != m_bombBody)
            {
                m_world->DestroyBody(b);
            }
        }
    }

private:
    // Draws y before x, so the positions come out of the shared generator in that order.
    void CreateAtRandom(const qxShape* shape, float xLo, float xHi, float yLo, float yHi)
    {
        float y = RandomRange(yLo, yHi);
        float x = RandomRange(xLo, xHi);
        CreateShapeBody(m_world, dynamicBody, qxVec2(x, y), *shape, 1.0f);
    }
};
