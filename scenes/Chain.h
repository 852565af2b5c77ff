#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/BoxRows.h"
#include "scenes/common/GroundEdges.h"
#include "scenes/common/PointJoints.h"

// Thirty overlapping links hinged end to end, hung from the ground by the first; the last hangs free.
class Chain : public Test
{
public:
    static constexpr int k_linkCount = 30;

    Chain()
    {
        qxBody* ground = CreateFloorEdge(m_world);
        auto hinge = [this](qxBody* a, qxBody* b, const qxVec2& p) { CreateRevoluteAt(m_world, a, b, p); };
        CreateBoxRow(m_world, ground, 0.0f, 25.0f, 1.0f, 0.6f, k_linkCount, hinge);
    }

    static Test* Create() { return new Chain; }
};
