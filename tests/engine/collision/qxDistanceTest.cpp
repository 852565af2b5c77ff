/*
 * Tests distance queries between convex shapes from the parts upward: the proxies that hold a
 * shape's vertices, the query with and without radii, the simplex cache, overlap checks and the
 * reduction of a triangle. RunDistance wraps one query, so a test mostly builds shapes and
 * transforms and reads the output. A random test compares the query with a separating-axis check
 * and a brute-force edge distance. Queries also change the global counters qx_gjkCalls,
 * qx_gjkIters and qx_gjkMaxIters, so tests that look at them work from values read beforehand or
 * put them back.
 */
#include "engine/collision/qxDistance.h"
#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace
{

qxTransform MakeTransform(float x, float y, float angle)
{
    qxTransform xf;
    xf.Set(qxVec2(x, y), angle);
    return xf;
}

qxCircleShape MakeCircle(float radius, qxVec2 center = qxVec2(0.0f, 0.0f))
{
    qxCircleShape circle;
    circle.m_radius = radius;
    circle.m_p = center;
    return circle;
}

qxPolygonShape MakeBox(float hx, float hy)
{
    qxPolygonShape box;
    box.SetAsBox(hx, hy);
    return box;
}

// Measures child 0 of both shapes, so a chain passed here would count as its first segment alone.
// A caller that passes a cache gets the final simplex back in it and must have set its count
// before the first call. Without one, a local empty cache is used and dropped, which makes the
// call a cold start.
qxDistanceOutput RunDistance(const qxShape& a, const qxTransform& xfA, const qxShape& b, const qxTransform& xfB,
                             bool useRadii, qxSimplexCache* cache = nullptr)
{
    qxDistanceInput input;
    input.proxyA.Set(&a, 0);
    input.proxyB.Set(&b, 0);
    input.transformA = xfA;
    input.transformB = xfB;
    input.useRadii = useRadii;
    qxSimplexCache fresh;
    fresh.count = 0;
    qxDistanceOutput output;
    qxDistance(&output, cache ? cache : &fresh, &input);
    return output;
}

} // namespace

TEST(DistanceProxy, TakesTheGeometryOfEachShapeKind)
{
    qxCircleShape circle = MakeCircle(0.75f, qxVec2(1.0f, 2.0f));
    qxDistanceProxy proxy;
    proxy.Set(&circle, 0);
    ASSERT_EQ(proxy.GetVertexCount(), 1);
    EXPECT_EQ(proxy.GetVertex(0).x, 1.0f);
    EXPECT_EQ(proxy.GetVertex(0).y, 2.0f);
    EXPECT_EQ(proxy.m_radius, 0.75f);

    qxPolygonShape box = MakeBox(1.0f, 2.0f);
    proxy.Set(&box, 0);
    ASSERT_EQ(proxy.GetVertexCount(), 4);
    // Pointer equality shows that a polygon's vertices are referenced, not copied, so the polygon
    // must outlive the proxy.
    EXPECT_EQ(proxy.m_vertices, box.m_vertices);
    EXPECT_EQ(proxy.m_radius, qx_polygonSkin);

    qxEdgeShape edge;
    edge.Set(qxVec2(-1.0f, 3.0f), qxVec2(4.0f, 5.0f));
    proxy.Set(&edge, 0);
    ASSERT_EQ(proxy.GetVertexCount(), 2);
    EXPECT_EQ(proxy.GetVertex(0).x, -1.0f);
    EXPECT_EQ(proxy.GetVertex(1).y, 5.0f);
    EXPECT_EQ(proxy.m_radius, qx_polygonSkin);

    qxVec2 points[3] = {qxVec2(0.0f, 0.0f), qxVec2(1.0f, 0.0f), qxVec2(1.0f, 1.0f)};
    qxChainShape chain;
    chain.CreateChain(points, 3);
    // Child 1 of the chain is the segment from points[1] to points[2], here (1, 0) to (1, 1).
    proxy.Set(&chain, 1);
    ASSERT_EQ(proxy.GetVertexCount(), 2);
    EXPECT_EQ(proxy.GetVertex(0).x, 1.0f);
    EXPECT_EQ(proxy.GetVertex(0).y, 0.0f);
    EXPECT_EQ(proxy.GetVertex(1).y, 1.0f);
    // The index past the last child wraps to the first vertex.
    proxy.Set(&chain, 2);
    EXPECT_EQ(proxy.GetVertex(0).y, 1.0f);
    EXPECT_EQ(proxy.GetVertex(1).x, 0.0f);
    EXPECT_EQ(proxy.GetVertex(1).y, 0.0f);
}

// For a chain child the proxy keeps the two vertices in its own m_buffer and points m_vertices at
// it. Assignment must aim the pointer at the copy's buffer; a plain memberwise copy would leave it
// pointing into the original, which is gone by the last check.
TEST(DistanceProxy, CopyKeepsItsOwnVerticesValid)
{
    qxVec2 points[2] = {qxVec2(0.0f, 0.0f), qxVec2(2.0f, 0.0f)};
    qxChainShape chain;
    chain.CreateChain(points, 2);
    qxDistanceProxy copy;
    {
        qxDistanceProxy original;
        original.Set(&chain, 0);
        copy = original;
        EXPECT_EQ(copy.m_vertices, copy.m_buffer);
    }
    EXPECT_EQ(copy.GetVertex(1).x, 2.0f);
}

// Direction (1, 0) scores vertices 1 and 2 equally and must give 1; (0, 1) ties 2 with 3 and gives
// 2; (-1, 0) ties 0 with 3 and gives 0. A fixed choice keeps the search repeatable for equal
// input.
TEST(DistanceProxy, SupportPrefersTheLowerIndexOnTies)
{
    qxPolygonShape box = MakeBox(1.0f, 1.0f);
    qxDistanceProxy proxy;
    proxy.Set(&box, 0);
    // Vertices: (-1,-1), (1,-1), (1,1), (-1,1).
    EXPECT_EQ(proxy.GetSupport(qxVec2(1.0f, 0.0f)), 1);
    EXPECT_EQ(proxy.GetSupport(qxVec2(0.0f, 1.0f)), 2);
    EXPECT_EQ(proxy.GetSupport(qxVec2(-1.0f, 0.0f)), 0);
    EXPECT_EQ(proxy.GetSupport(qxVec2(1.0f, 1.0f)), 2);
    EXPECT_EQ(proxy.GetSupportVertex(qxVec2(-1.0f, 1.0f)).x, -1.0f);
    EXPECT_EQ(proxy.GetSupportVertex(qxVec2(-1.0f, 1.0f)).y, 1.0f);
}

// The centres are 3 apart, so the radii leave 3 - 1 - 1 = 1, with the closest points at x = 1 and
// x = 2. These small whole numbers are exact in float, which is why plain equality works here.
TEST(Distance, TwoCirclesWithAndWithoutRadii)
{
    qxCircleShape a = MakeCircle(1.0f);
    qxCircleShape b = MakeCircle(1.0f);
    qxTransform xfA = MakeTransform(0.0f, 0.0f, 0.0f);
    qxTransform xfB = MakeTransform(3.0f, 0.0f, 0.0f);

    qxDistanceOutput withRadii = RunDistance(a, xfA, b, xfB, true);
    EXPECT_EQ(withRadii.distance, 1.0f);
    EXPECT_EQ(withRadii.pointA.x, 1.0f);
    EXPECT_EQ(withRadii.pointA.y, 0.0f);
    EXPECT_EQ(withRadii.pointB.x, 2.0f);
    EXPECT_EQ(withRadii.pointB.y, 0.0f);

    qxDistanceOutput cores = RunDistance(a, xfA, b, xfB, false);
    EXPECT_EQ(cores.distance, 3.0f);
    EXPECT_EQ(cores.pointA.x, 0.0f);
    EXPECT_EQ(cores.pointB.x, 3.0f);
    // One support search, which finds the same vertices again.
    EXPECT_EQ(cores.iterations, 1);
}

// Zero must be reported both when the cores intersect and when only the radii bridge the gap. At x
// = 2.015 the boxes' cores are 0.015 apart, less than two skins of 0.01. At x = 1.3 the circle's
// centre lies 0.3 outside the face, less than its radius of 0.5. In these cases both closest
// points collapse to the same point.
TEST(Distance, OverlappingShapesReportZeroAndOneSharedPoint)
{
    struct Case
    {
        const char* name;
        qxTransform xfB;
        bool circleB;
    };
    const Case cases[] = {
        {"boxes overlapping", MakeTransform(0.5f, 0.3f, 0.4f), false},
        {"boxes with skins touching", MakeTransform(2.015f, 0.0f, 0.0f), false},
        {"circle centre inside box", MakeTransform(0.2f, -0.3f, 0.0f), true},
        {"circle crossing a box face", MakeTransform(1.3f, 0.0f, 0.0f), true},
    };
    qxPolygonShape box = MakeBox(1.0f, 1.0f);
    qxCircleShape circle = MakeCircle(0.5f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The casts give both branches the common base type; the conditional operator cannot mix
        // two sibling classes.
        const qxShape& b = c.circleB ? static_cast<const qxShape&>(circle) : static_cast<const qxShape&>(box);
        qxDistanceOutput out = RunDistance(box, MakeTransform(0.0f, 0.0f, 0.0f), b, c.xfB, true);
        EXPECT_EQ(out.distance, 0.0f);
        EXPECT_EQ(out.pointA.x, out.pointB.x);
        EXPECT_EQ(out.pointA.y, out.pointB.y);
    }
}

// With radii off, intersecting boxes put the origin inside their Minkowski difference. No vertex
// or edge is then nearest, so the search ends with a full triangle, and the cache shows it as a
// count of 3.
TEST(Distance, OriginInsideTheDifferenceEndsWithATriangle)
{
    qxPolygonShape box = MakeBox(1.0f, 1.0f);
    qxSimplexCache cache;
    cache.count = 0;
    qxDistanceOutput out =
        RunDistance(box, MakeTransform(0.0f, 0.0f, 0.0f), box, MakeTransform(0.3f, 0.2f, 0.1f), false, &cache);
    EXPECT_EQ(cache.count, 3);
    EXPECT_EQ(out.distance, 0.0f);
}

TEST(Distance, BoxesApartAlongAnAxisGiveTheGap)
{
    qxPolygonShape box = MakeBox(0.5f, 0.5f);
    qxDistanceOutput cores =
        RunDistance(box, MakeTransform(0.0f, 0.0f, 0.0f), box, MakeTransform(3.0f, 0.25f, 0.0f), false);
    EXPECT_FLOAT_EQ(cores.distance, 2.0f);
    EXPECT_FLOAT_EQ(cores.pointA.x, 0.5f);
    EXPECT_FLOAT_EQ(cores.pointB.x, 2.5f);
    // The facing sides are parallel and overlap in y, so many point pairs are equally close. The
    // test therefore asks for equal heights and not for a particular one.
    EXPECT_FLOAT_EQ(cores.pointA.y, cores.pointB.y);

    qxDistanceOutput skins =
        RunDistance(box, MakeTransform(0.0f, 0.0f, 0.0f), box, MakeTransform(3.0f, 0.25f, 0.0f), true);
    // Each skin takes 0.01 off the gap, giving 1.98, and moves its closest point outward along x,
    // to 0.51 and 2.49.
    EXPECT_FLOAT_EQ(skins.distance, 2.0f - 2.0f * qx_polygonSkin);
    EXPECT_FLOAT_EQ(skins.pointA.x, 0.5f + qx_polygonSkin);
    EXPECT_FLOAT_EQ(skins.pointB.x, 2.5f - qx_polygonSkin);
}

TEST(Distance, CacheReuseNeedsNoMoreIterations)
{
    qxPolygonShape box = MakeBox(0.5f, 1.0f);
    qxPolygonShape other = MakeBox(0.7f, 0.3f);
    qxTransform xfA = MakeTransform(0.0f, 0.0f, 0.3f);
    qxTransform xfB = MakeTransform(2.5f, 1.2f, -0.7f);

    qxSimplexCache cache;
    cache.count = 0;
    qxDistanceOutput first = RunDistance(box, xfA, other, xfB, false, &cache);
    // If the cold start finished in one iteration, the cached run could not be shown to be faster.
    ASSERT_GT(first.iterations, 1);
    // Kept apart because the next call writes its own final simplex into cache.
    qxSimplexCache saved = cache;

    qxDistanceOutput second = RunDistance(box, xfA, other, xfB, false, &cache);
    EXPECT_LT(second.iterations, first.iterations);
    EXPECT_EQ(second.distance, first.distance);

    // Slightly moved shapes still profit from the cache.
    qxSimplexCache moved = saved;
    qxDistanceOutput near = RunDistance(box, xfA, other, MakeTransform(2.52f, 1.19f, -0.69f), false, &moved);
    EXPECT_LE(near.iterations, first.iterations);

    // A cache whose metric is far from the current simplex's is discarded: the call behaves as a fresh one.
    if (saved.count > 1)
    {
        qxSimplexCache stale = saved;
        // The recomputed metric is then a quarter of the claimed one, further off than the 0.4
        // that CacheMetricBoundsDecideReuse shows to be rejected. A one-vertex simplex has no
        // length or area to compare, hence the check on count.
        stale.metric = 4.0f * saved.metric;
        qxDistanceOutput restarted = RunDistance(box, xfA, other, xfB, false, &stale);
        EXPECT_EQ(restarted.iterations, first.iterations);
        EXPECT_EQ(restarted.distance, first.distance);
    }
}

// The ratio of the new metric to the cached one decides whether the cached simplex is used. Ratios
// 0.6 and 1.9 are accepted while 0.4 and 2.1 are rejected, which places the limits around one half
// and two.
TEST(Distance, CacheMetricBoundsDecideReuse)
{
    // Two boxes facing each other end with a two-vertex simplex whose metric is a segment length.
    qxPolygonShape box = MakeBox(0.5f, 0.5f);
    qxTransform xfA = MakeTransform(0.0f, 0.0f, 0.0f);
    qxTransform xfB = MakeTransform(3.0f, 0.25f, 0.0f);
    qxSimplexCache cache;
    cache.count = 0;
    qxDistanceOutput fresh = RunDistance(box, xfA, box, xfB, false, &cache);
    ASSERT_EQ(cache.count, 2);
    // With a metric of zero, dividing by the factor would change nothing and all cases would look
    // alike.
    ASSERT_GT(cache.metric, 0.0f);

    struct Case
    {
        float factor;
        bool reused;
    };
    const Case cases[] = {{1.0f, true}, {0.6f, true}, {1.9f, true}, {0.4f, false}, {2.1f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.factor);
        qxSimplexCache doctored = cache;
        // The cache holds metric m0; the current simplex has metric m = cache.metric. Claiming m0 = m / factor
        // makes the new metric factor times the old.
        doctored.metric = cache.metric / c.factor;
        qxDistanceOutput out = RunDistance(box, xfA, box, xfB, false, &doctored);
        if (c.reused)
        {
            EXPECT_LT(out.iterations, fresh.iterations);
        }
        else
        {
            EXPECT_EQ(out.iterations, fresh.iterations);
        }
        // Rejecting the cache costs iterations but must not change the answer.
        EXPECT_FLOAT_EQ(out.distance, 2.0f);
    }
}

// The counters are global and grow with queries made by other tests in the same process, so the
// checks use differences: 5 more calls, and as many more iterations as the five outputs report in
// sum. qx_gjkMaxIters is a running maximum and may stem from an earlier query, so it is only
// bounded.
TEST(Distance, CountersTrackEveryCall)
{
    qxPolygonShape box = MakeBox(0.5f, 0.5f);
    int32 calls = qx_gjkCalls;
    int32 iters = qx_gjkIters;
    int32 total = 0;
    for (int32 i = 0; i < 5; ++i)
    {
        qxDistanceOutput out =
            RunDistance(box, MakeTransform(0.0f, 0.0f, 0.1f * i), box, MakeTransform(2.0f, 0.5f * i, -0.2f * i), false);
        total += out.iterations;
        EXPECT_LE(out.iterations, qx_gjkMaxIters);
    }
    EXPECT_EQ(qx_gjkCalls, calls + 5);
    EXPECT_EQ(qx_gjkIters, iters + total);
    EXPECT_LE(qx_gjkMaxIters, 20);
}

// A long run must not overflow the work counters: they stop at the largest int32 and never turn negative.
TEST(Distance, CountersStopAtTheLargestInt32)
{
    int32* counters[] = {&qx_gjkCalls, &qx_gjkIters};
    // Saved and put back at the end, because CountersTrackEveryCall computes calls + 5, which
    // would overflow if the maximum were left in place.
    int32 saved[2] = {qx_gjkCalls, qx_gjkIters};
    for (int32* counter : counters)
    {
        *counter = INT32_MAX;
    }

    qxPolygonShape box = MakeBox(0.5f, 0.5f);
    qxDistanceOutput out =
        RunDistance(box, MakeTransform(0.0f, 0.0f, 0.3f), box, MakeTransform(3.0f, 1.0f, 0.0f), false);
    // A positive count proves that something was really due to be added to qx_gjkIters.
    EXPECT_GT(out.iterations, 0);
    EXPECT_EQ(qx_gjkCalls, INT32_MAX);
    EXPECT_EQ(qx_gjkIters, INT32_MAX);

    qx_gjkCalls = saved[0];
    qx_gjkIters = saved[1];
}

TEST(Distance, TestOverlapOfShapeChildren)
{
    qxCircleShape circle = MakeCircle(1.0f);
    qxTransform origin = MakeTransform(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(qxTestOverlap(&circle, 0, &circle, 0, origin, MakeTransform(1.99f, 0.0f, 0.0f)));
    EXPECT_FALSE(qxTestOverlap(&circle, 0, &circle, 0, origin, MakeTransform(2.01f, 0.0f, 0.0f)));

    // Chain children are separate pieces: only the one under the circle overlaps it.
    qxVec2 points[3] = {qxVec2(-2.0f, 0.0f), qxVec2(0.0f, 0.0f), qxVec2(0.0f, 2.0f)};
    qxChainShape chain;
    chain.CreateChain(points, 3);
    qxCircleShape small = MakeCircle(0.25f);
    // At (-1, 0.2) the small circle is 0.2 above child 0, within its radius of 0.25, but a full
    // unit away from child 1, which runs up the line x = 0.
    qxTransform below = MakeTransform(-1.0f, 0.2f, 0.0f);
    EXPECT_TRUE(qxTestOverlap(&chain, 0, &small, 0, origin, below));
    EXPECT_FALSE(qxTestOverlap(&chain, 1, &small, 0, origin, below));

    // Polygon skins count: boxes 0.015 apart overlap through their 0.01 skins, 0.025 apart they do not.
    qxPolygonShape box = MakeBox(0.5f, 0.5f);
    EXPECT_TRUE(qxTestOverlap(&box, 0, &box, 0, origin, MakeTransform(1.015f, 0.0f, 0.0f)));
    EXPECT_FALSE(qxTestOverlap(&box, 0, &box, 0, origin, MakeTransform(1.025f, 0.0f, 0.0f)));
}

namespace
{

// Projects p onto the line through a and b and clamps the parameter to [0, 1], so the nearest
// point stays on the segment. For p = (2, 1), a = (0, 0), b = (1, 0), t is 2, clamped to 1, and
// the result is the distance to b, about 1.414. The ends must differ, since the squared length is
// a divisor.
float SegmentPointDistance(const qxVec2& p, const qxVec2& a, const qxVec2& b)
{
    qxVec2 e = b - a;
    float t = qxClamp(qxDot(p - a, e) / qxDot(e, e), 0.0f, 1.0f);
    return qxDistance(p, a + t * e);
}

// True when some axis of either polygon separates them.
bool Separated(const qxVec2* a, int32 na, const qxVec2* b, int32 nb)
{
    const qxVec2* polys[2] = {a, b};
    int32 counts[2] = {na, nb};
    for (int32 k = 0; k < 2; ++k)
    {
        const qxVec2* p = polys[k];
        int32 n = counts[k];
        for (int32 i = 0; i < n; ++i)
        {
            qxVec2 e = p[(i + 1) % n] - p[i];
            // Perpendicular to the edge. It is not normalized, because both polygons are projected
            // on the same axis and only the order of the values matters.
            qxVec2 axis(e.y, -e.x);
            // Inverted start values, so that the first projection replaces both the minimum and
            // the maximum.
            float minA = qx_maxFloat, maxA = -qx_maxFloat, minB = qx_maxFloat, maxB = -qx_maxFloat;
            for (int32 j = 0; j < na; ++j)
            {
                minA = qxMin(minA, qxDot(axis, a[j]));
                maxA = qxMax(maxA, qxDot(axis, a[j]));
            }
            for (int32 j = 0; j < nb; ++j)
            {
                minB = qxMin(minB, qxDot(axis, b[j]));
                maxB = qxMax(maxB, qxDot(axis, b[j]));
            }
            // Strict comparison: polygons that just touch count as not separated and go to the
            // overlap branch of the random test, which expects a distance near zero.
            if (maxA < minB || maxB < minA)
            {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Draws 400 pairs of random polygons and checks each query against results obtained without the
// search. The seed is fixed, but the standard leaves the mapping of the distributions to the
// library, so the pairs may differ between platforms, though not between runs.
TEST(Distance, RandomPolygonPairsMatchBruteForce)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> vertexCount(3, 8);

    int32 separatedCount = 0;
    int32 overlapCount = 0;
    for (int32 trial = 0; trial < 400; ++trial)
    {
        SCOPED_TRACE(trial);
        qxPolygonShape polys[2];
        for (qxPolygonShape& poly : polys)
        {
            qxVec2 points[8];
            int32 n = vertexCount(rng);
            for (int32 i = 0; i < n; ++i)
            {
                points[i] = qxVec2(unit(rng), unit(rng));
            }
            poly.Set(points, n);
            // The hull can have fewer vertices than the points given, as inner points are dropped.
            // All later loops therefore use m_count and not n.
            ASSERT_GE(poly.m_count, 3);
        }
        qxTransform xfA = MakeTransform(unit(rng), unit(rng), 3.0f * unit(rng));
        // The second position is spread three times wider than the first, which yields both
        // separated and overlapping pairs.
        qxTransform xfB = MakeTransform(3.0f * unit(rng), 3.0f * unit(rng), 3.0f * unit(rng));

        qxVec2 wa[8], wb[8];
        for (int32 i = 0; i < polys[0].m_count; ++i)
        {
            wa[i] = qxMul(xfA, polys[0].m_vertices[i]);
        }
        for (int32 i = 0; i < polys[1].m_count; ++i)
        {
            wb[i] = qxMul(xfB, polys[1].m_vertices[i]);
        }

        qxDistanceOutput out = RunDistance(polys[0], xfA, polys[1], xfB, false);
        EXPECT_LE(out.iterations, 20);

        // The edge distance below holds only for disjoint polygons: with one polygon nested in the
        // other it would be positive, although the true distance is zero.
        if (!Separated(wa, polys[0].m_count, wb, polys[1].m_count))
        {
            ++overlapCount;
            EXPECT_LT(out.distance, 1.0e-4f);
            continue;
        }

        ++separatedCount;
        float expected = qx_maxFloat;
        for (int32 i = 0; i < polys[0].m_count; ++i)
        {
            for (int32 j = 0; j < polys[1].m_count; ++j)
            {
                int32 j2 = (j + 1) % polys[1].m_count;
                int32 i2 = (i + 1) % polys[0].m_count;
                // Between two disjoint convex polygons the shortest distance is reached at a
                // vertex of one of them, so testing the vertices of each against the edges of the
                // other finds it.
                expected = qxMin(expected, SegmentPointDistance(wa[i], wb[j], wb[j2]));
                expected = qxMin(expected, SegmentPointDistance(wb[j], wa[i], wa[i2]));
            }
        }
        // An absolute part covers nearly touching pairs, and a relative part grows with the
        // distance as float rounding does.
        EXPECT_NEAR(out.distance, expected, 1.0e-4f + 1.0e-4f * expected);
        EXPECT_NEAR(qxDistance(out.pointA, out.pointB), out.distance, 1.0e-5f);

        // The witness points lie on the polygons' boundaries.
        float onA = qx_maxFloat, onB = qx_maxFloat;
        for (int32 i = 0; i < polys[0].m_count; ++i)
        {
            onA = qxMin(onA, SegmentPointDistance(out.pointA, wa[i], wa[(i + 1) % polys[0].m_count]));
        }
        for (int32 j = 0; j < polys[1].m_count; ++j)
        {
            onB = qxMin(onB, SegmentPointDistance(out.pointB, wb[j], wb[(j + 1) % polys[1].m_count]));
        }
        EXPECT_LT(onA, 1.0e-4f);
        EXPECT_LT(onB, 1.0e-4f);
    }
    // The draw must exercise both outcomes.
    EXPECT_GT(separatedCount, 100);
    EXPECT_GT(overlapCount, 20);
}

// Each triangle puts the origin in one known region. Solve3 must keep just the vertices of the
// nearest feature and weight them. For "edge 12" the origin projects onto the middle of (-1, 1) to
// (1, 1), so two vertices stay with weights of 0.5. For "inside" all three stay, with weights
// 0.25, 0.25 and 0.5. The permuted cases make sure that survivors are also found in the second and
// third slots.
TEST(Simplex, TriangleRegionsResolveInOrder)
{
    // Vertex w1 nearest: the triangle lies beyond it.
    struct Case
    {
        const char* name;
        qxVec2 w1, w2, w3;
        int32 count;
        qxVec2 closest;
    };
    const Case cases[] = {
        {"vertex w1", qxVec2(1.0f, 1.0f), qxVec2(3.0f, 1.0f), qxVec2(1.0f, 3.0f), 1, qxVec2(1.0f, 1.0f)},
        {"edge 12", qxVec2(-1.0f, 1.0f), qxVec2(1.0f, 1.0f), qxVec2(0.0f, 3.0f), 2, qxVec2(0.0f, 1.0f)},
        {"edge 13", qxVec2(-1.0f, 1.0f), qxVec2(0.0f, 3.0f), qxVec2(1.0f, 1.0f), 2, qxVec2(0.0f, 1.0f)},
        {"vertex w2", qxVec2(3.0f, 1.0f), qxVec2(1.0f, 1.0f), qxVec2(1.0f, 3.0f), 1, qxVec2(1.0f, 1.0f)},
        {"vertex w3", qxVec2(3.0f, 1.0f), qxVec2(1.0f, 3.0f), qxVec2(1.0f, 1.0f), 1, qxVec2(1.0f, 1.0f)},
        {"edge 23", qxVec2(0.0f, 3.0f), qxVec2(-1.0f, 1.0f), qxVec2(1.0f, 1.0f), 2, qxVec2(0.0f, 1.0f)},
        {"inside", qxVec2(-1.0f, -1.0f), qxVec2(1.0f, -1.0f), qxVec2(0.0f, 1.0f), 3, qxVec2(0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qxSimplex s;
        qxVec2 ws[3] = {c.w1, c.w2, c.w3};
        for (int32 i = 0; i < 3; ++i)
        {
            qxSimplexVertex& v = s.Vertex(i);
            // With wA at the origin, w = wB - wA is just the chosen point, and pB - pA later gives
            // the simplex point closest to the origin.
            v.wA = qxVec2(0.0f, 0.0f);
            v.wB = ws[i];
            v.w = ws[i];
            // Weights start at zero, so the sum checked below must come from Solve3.
            v.a = 0.0f;
            v.indexA = 0;
            v.indexB = i;
        }
        s.m_count = 3;
        s.Solve3();
        ASSERT_EQ(s.m_count, c.count);
        qxVec2 pA, pB;
        s.GetWitnessPoints(&pA, &pB);
        qxVec2 closest = pB - pA;
        EXPECT_NEAR(closest.x, c.closest.x, 1.0e-6f);
        EXPECT_NEAR(closest.y, c.closest.y, 1.0e-6f);
        float weights = 0.0f;
        for (int32 i = 0; i < s.m_count; ++i)
        {
            weights += s.Vertex(i).a;
        }
        // The closest point is a weighted mean of the remaining vertices, which requires weights
        // that add up to 1.
        EXPECT_FLOAT_EQ(weights, 1.0f);
    }
}
