#pragma once

#include "engine/collision/qxDistance.h"
#include "engine/foundation/qxMath.h"

struct qxTOIInput
{
    qxDistanceProxy proxyA;
    qxDistanceProxy proxyB;
    qxSweep sweepA;
    qxSweep sweepB;
    float tMax; // largest fraction of the sweep of interest
};

struct qxTOIOutput
{
    enum State
    {
        toiNone = 0,
        toiFailed = 1,
        toiOverlapped = 2,
        toiTouching = 3,
        toiSeparated = 4
    };

    State state;
    float t;
};

// Separation of two moving proxies along one axis, found from a distance cache. Used by the root finder of
// qxTimeOfImpact; exposed so that its three axis kinds can be checked on their own.
struct qxSeparationFunction
{
    enum Type
    {
        points = 0,
        faceA = 1,
        faceB = 2
    };

    // Builds the axis from the cache (count 1 or 2) at time t1 and returns the separation there.
    float Initialize(const qxSimplexCache* cache, const qxDistanceProxy* proxyA, const qxSweep& sweepA,
                     const qxDistanceProxy* proxyB, const qxSweep& sweepB, float t1);

    // Deepest points along the axis at time t; an index of -1 marks the side that owns the face.
    float FindMinSeparation(int32* indexA, int32* indexB, float t) const;

    // Separation of the given vertices along the axis at time t.
    float Evaluate(int32 indexA, int32 indexB, float t) const;

    const qxDistanceProxy* m_proxyA;
    const qxDistanceProxy* m_proxyB;
    qxSweep m_sweepA, m_sweepB;
    Type m_type;
    qxVec2 m_localPoint;
    qxVec2 m_axis;
};

// Work done by time of impact since start-up; never reset by the engine.
extern int32 qx_toiCalls;
extern int32 qx_toiIters;
extern int32 qx_toiMaxIters;
extern int32 qx_toiRootIters;
extern int32 qx_toiMaxRootIters;

// Earliest fraction in [0, tMax] at which the two swept proxies come within a small target separation. The
// sweeps' angles may be any size; they are normalized on a copy.
void qxTimeOfImpact(qxTOIOutput* output, const qxTOIInput* input);
