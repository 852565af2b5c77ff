#pragma once

#include "testbed/framework/Test.h"
#include "testbed/scenes/common/GroundEdges.h"

// Placeholder: the catalog lists this scene; until it is built it shows bare ground.
class VaryingFriction : public Test
{
public:
    VaryingFriction() { CreateGroundEdge(m_world, qxVec2(-40.0f, 0.0f), qxVec2(40.0f, 0.0f)); }

    static Test* Create() { return new VaryingFriction; }
};
