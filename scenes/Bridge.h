#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/BoxRows.h"
#include "scenes/common/FallingShapes.h"
#include "scenes/common/GroundEdges.h"
#include "scenes/common/PointJoints.h"

// Thirty planks hinged end to end, held by the ground at both ends, loaded with a few loose shapes.
class Bridge : public Test
{
public:
    static constexpr int k_plankCount = 30;

    Bridge()
    {
        qxBody* ground = CreateFloorEdge(m_world);
        auto hinge = [this](qxBody* a, qxBody* b, const qxVec2& p) { CreateRevoluteAt(m_world, a, b, p); };
        qxBody* last = CreateBoxRow(m_world, ground, -15.0f, 5.0f, 1.0f, 0.5f, k_plankCount, hinge);
        hinge(last, ground, qxVec2(15.0f, 5.0f));

        CreateFallingTriangle(m_world, qxVec2(-8.0f, 12.0f));
        CreateFallingTriangle(m_world, qxVec2(0.0f, 12.0f));
        CreateFallingBall(m_world, qxVec2(-6.0f, 10.0f));
        CreateFallingBall(m_world, qxVec2(0.0f, 10.0f));
        CreateFallingBall(m_world, qxVec2(6.0f, 10.0f));
    }

    static Test* Create() { return new Bridge; }
};
