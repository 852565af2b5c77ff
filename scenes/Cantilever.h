#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/BoxRows.h"
#include "scenes/common/FallingShapes.h"
#include "scenes/common/GroundEdges.h"
#include "scenes/common/PointJoints.h"

// Four beams of welded boxes: two held by the ground at their left ends (one rigid, one soft), two loose.
class Cantilever : public Test
{
public:
    static constexpr int k_shortBoxCount = 8;
    static constexpr int k_longBoxCount = 3;

    Cantilever()
    {
        qxBody* ground = CreateFloorEdge(m_world);

        AddBeam(ground, -15.0f, 5.0f, 1.0f, k_shortBoxCount, 0.0f, 0.0f);
        AddBeam(ground, -15.0f, 15.0f, 2.0f, k_longBoxCount, 5.0f, 0.7f);
        AddBeam(nullptr, -5.0f, 5.0f, 1.0f, k_shortBoxCount, 0.0f, 0.0f);
        AddBeam(nullptr, 5.0f, 10.0f, 1.0f, k_shortBoxCount, 8.0f, 0.7f);

        CreateFallingTriangle(m_world, qxVec2(-8.0f, 12.0f));
        CreateFallingTriangle(m_world, qxVec2(0.0f, 12.0f));
        CreateFallingBall(m_world, qxVec2(-6.0f, 10.0f));
        CreateFallingBall(m_world, qxVec2(0.0f, 10.0f));
    }

    static Test* Create() { return new Cantilever; }

private:
    // Boxes a pitch long welded end to end; the first is welded to `holder` when there is one.
    void AddBeam(qxBody* holder, float left, float y, float pitch, int count, float frequencyHz, float dampingRatio)
    {
        auto weld = [this, frequencyHz, dampingRatio](qxBody* a, qxBody* b, const qxVec2& p)
        { CreateWeldAt(m_world, a, b, p, frequencyHz, dampingRatio); };
        CreateBoxRow(m_world, holder, left, y, pitch, 0.5f * pitch, count, weld);
    }
};
