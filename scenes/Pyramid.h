#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/BoxPyramid.h"
#include "scenes/common/GroundEdges.h"

// A pyramid of 210 boxes on flat ground: a stacking test for the solver and for sleep.
class Pyramid : public Test
{
public:
    Pyramid()
    {
        CreateGroundEdge(m_world, qxVec2(-40.0f, 0.0f), qxVec2(40.0f, 0.0f));
        CreateBoxPyramid(m_world);
    }

    static Test* Create() { return new Pyramid; }
};
