/*
 * Exercises the collision helpers on hand-computed cases: box measures and queries, the packing of
 * contact ids, the conversion of a local manifold to world space, the matching of contact points
 * between two manifolds, and segment clipping. There is no fixture; small builder functions make
 * the inputs, so no test depends on another or on the order they run in. Most expectations compare
 * exactly because the inputs were picked to give exact floats, and tolerant comparisons appear
 * where decimals or square roots round. Several tests fill an output beforehand to tell a skipped
 * write from a real result.
 */
#include "engine/collision/qxCollision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The corners are stored as given, without sorting, so the validity test can build inverted boxes
// with it.
qxAABB MakeBox(float lx, float ly, float ux, float uy)
{
    qxAABB box;
    box.lower.Set(lx, ly);
    box.upper.Set(ux, uy);
    return box;
}

// Filling all four feature bytes leaves no part of the key undefined, so tests can compare whole
// ids through one integer. Both indices come before both types in the argument list.
qxContactID MakeID(uint8 indexA, uint8 indexB, uint8 typeA, uint8 typeB)
{
    qxContactID id;
    id.cf.indexA = indexA;
    id.cf.indexB = indexB;
    id.cf.typeA = typeA;
    id.cf.typeB = typeB;
    return id;
}

TEST(qxAABB, MeasuresCentreExtentsAndPerimeter)
{
    // The box is 4 wide and 1 high. Extents are half sizes, hence 2 and 0.5, and the perimeter is
    // 2 * (4 + 1) = 10.
    qxAABB box = MakeBox(-1.0f, 2.0f, 3.0f, 3.0f);
    EXPECT_EQ(box.GetCenter().x, 1.0f);
    EXPECT_EQ(box.GetCenter().y, 2.5f);
    EXPECT_EQ(box.GetExtents().x, 2.0f);
    EXPECT_EQ(box.GetExtents().y, 0.5f);
    EXPECT_EQ(box.GetPerimeter(), 10.0f);
}

TEST(qxAABB, CombineAndContains)
{
    qxAABB a = MakeBox(0, 0, 1, 1);
    qxAABB b = MakeBox(-2, 0.5f, 0.5f, 3);

    qxAABB both;
    both.Combine(a, b);
    EXPECT_EQ(both.lower.x, -2.0f);
    EXPECT_EQ(both.lower.y, 0.0f);
    EXPECT_EQ(both.upper.x, 1.0f);
    EXPECT_EQ(both.upper.y, 3.0f);
    EXPECT_TRUE(both.Contains(a));
    EXPECT_TRUE(both.Contains(b));
    EXPECT_TRUE(both.Contains(both)); // touching every side still counts
    EXPECT_FALSE(a.Contains(both));
    // Only the right side sticks out, by 0.01; one side beyond the container is enough to fail.
    EXPECT_FALSE(a.Contains(MakeBox(0.5f, 0.5f, 1.01f, 0.9f)));

    qxAABB grown = a;
    // The one-argument form grows the box in place. Only the new lower y lies outside the old box,
    // so the other three sides must keep their values.
    grown.Combine(MakeBox(0.2f, -4, 0.3f, 0.1f));
    EXPECT_EQ(grown.lower.y, -4.0f);
    EXPECT_EQ(grown.lower.x, 0.0f);
    EXPECT_EQ(grown.upper.x, 1.0f);
    EXPECT_EQ(grown.upper.y, 1.0f);
}

TEST(qxAABB, IsValidRejectsInvertedAndNonFiniteBoxes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A box shrunk to a single point is valid; lower may equal upper.
    EXPECT_TRUE(MakeBox(0, 0, 0, 0).IsValid());
    EXPECT_TRUE(MakeBox(-1, -1, 1, 1).IsValid());
    // Each of the next two boxes is inverted on one axis only, so both axes need their own check.
    EXPECT_FALSE(MakeBox(1, 0, 0, 1).IsValid());
    EXPECT_FALSE(MakeBox(0, 1, 1, 0).IsValid());
    EXPECT_FALSE(MakeBox(nan, 0, 1, 1).IsValid());
    EXPECT_FALSE(MakeBox(0, 0, inf, 1).IsValid());
}

TEST(qxAABB, TestOverlapCountsTouchingBoxes)
{
    const qxAABB a = MakeBox(0, 0, 1, 1);
    struct Case
    {
        qxAABB b;
        bool overlap;
    };
    const Case cases[] = {
        {MakeBox(0.5f, 0.5f, 2, 2), true},       // overlapping corner
        {MakeBox(1, 0, 2, 1), true},             // touching on the right
        {MakeBox(-1, 1, 0, 2), true},            // touching at a corner
        {MakeBox(0.2f, 0.2f, 0.3f, 0.3f), true}, // inside
        {MakeBox(1.01f, 0, 2, 1), false},        // right
        {MakeBox(-2, 0, -0.01f, 1), false},      // left
        {MakeBox(0, 1.01f, 1, 2), false},        // above
        {MakeBox(0, -2, 1, -0.01f), false},      // below
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(qxTestOverlap(a, c.b), c.overlap) << c.b.lower.x << "," << c.b.lower.y;
        // Overlap must not depend on argument order, so each row is tried both ways.
        EXPECT_EQ(qxTestOverlap(c.b, a), c.overlap) << "swapped";
    }
}

// One ray per row. The fraction is measured along p1 to p2, and maxFraction limits how far along
// the ray a hit may lie. In rows that expect no hit, fraction and normal are fillers that are not
// compared.
struct BoxRay
{
    const char* name;
    qxVec2 p1, p2;
    float maxFraction;
    bool hit;
    float fraction;
    qxVec2 normal;
};

TEST(qxAABB, RayCastHitsFromOutsideOnly)
{
    const qxAABB box = MakeBox(-1, -1, 1, 1);
    // From the left, x runs from -3 to 1 and meets the face at -1 after 2 of 4 units, so the
    // fraction is 0.5; the same ray limited to 0.4 stops short. The vertical ray meets y = -1
    // after 1 of 4 units, giving 0.25. The corner ray reaches x = -1 only at 2/3, where y is
    // already 2 and above the box.
    const BoxRay cases[] = {
        {"from the left", {-3, 0}, {1, 0}, 1.0f, true, 0.5f, {-1, 0}},
        {"from the right", {3, 0.5f}, {-1, 0.5f}, 1.0f, true, 0.5f, {1, 0}},
        {"from above", {0, 5}, {0, -3}, 1.0f, true, 0.5f, {0, 1}},
        {"from below, slanted", {-1, -3}, {1, 1}, 1.0f, true, 0.5f, {0, -1}},
        {"vertical inside the x slab", {0.9f, -2}, {0.9f, 2}, 1.0f, true, 0.25f, {0, -1}},
        {"starting on the face, inwards", {-1, 0}, {1, 0}, 1.0f, true, 0.0f, {-1, 0}},
        {"starting inside", {0, 0}, {3, 0}, 1.0f, false, 0, {0, 0}},
        {"stops short", {-3, 0}, {1, 0}, 0.4f, false, 0, {0, 0}},
        {"pointing away", {-3, 0}, {-5, 0}, 1.0f, false, 0, {0, 0}},
        {"parallel outside", {-3, 1.5f}, {3, 1.5f}, 1.0f, false, 0, {0, 0}},
        {"missing past a corner", {-3, 0}, {0, 3}, 1.0f, false, 0, {0, 0}},
    };

    for (const BoxRay& c : cases)
    {
        SCOPED_TRACE(c.name);
        qxRayCastInput input;
        input.p1 = c.p1;
        input.p2 = c.p2;
        input.maxFraction = c.maxFraction;
        qxRayCastOutput output;
        bool hit = box.RayCast(&output, input);
        ASSERT_EQ(hit, c.hit);
        // The output is read only after a hit, since a miss promises nothing about its contents.
        if (hit)
        {
            EXPECT_EQ(output.fraction, c.fraction);
            EXPECT_EQ(output.normal.x, c.normal.x);
            EXPECT_EQ(output.normal.y, c.normal.y);
        }
    }
}

TEST(qxContactID, KeyIsLittleEndianOverTheFeatureBytes)
{
    // The key overlays the four feature bytes, so padding in the struct would break comparing ids
    // by key.
    EXPECT_EQ(sizeof(qxContactID), 4u);
    qxContactID id = MakeID(1, 2, 3, 4);
    // indexA is the lowest byte and typeB the highest. The expected number holds on a
    // little-endian machine.
    EXPECT_EQ(id.key, 0x04030201u);

    // Clearing the key clears every feature byte, so the one set afterwards shows up alone in the
    // top byte.
    id.key = 0;
    id.cf.typeB = qxContactFeature::face;
    EXPECT_EQ(id.key, 0x01000000u);
    EXPECT_EQ(qxContactFeature::vertex, 0);
    EXPECT_EQ(qxContactFeature::face, 1);
}

qxTransform MakeTransform(float x, float y, float angle)
{
    qxTransform xf;
    xf.Set(qxVec2(x, y), angle);
    return xf;
}

TEST(qxWorldManifold, CirclesMeetMidwayBetweenTheSurfaces)
{
    qxManifold manifold;
    manifold.type = qxManifold::circles;
    // For circles, localPoint is A's centre in A's frame and points[0].localPoint is B's centre in
    // B's frame. The local normal is zero because the world normal comes from the two centres.
    manifold.localPoint.Set(0.0f, 0.0f);
    manifold.localNormal.SetZero();
    manifold.points[0].localPoint.Set(0.0f, 0.0f);
    manifold.pointCount = 1;

    qxWorldManifold world;
    world.Initialize(&manifold, MakeTransform(0, 0, 0), 1.0f, MakeTransform(1.5f, 0, 0), 1.0f);
    EXPECT_EQ(world.normal.x, 1.0f);
    EXPECT_EQ(world.normal.y, 0.0f);
    // Surfaces at x = 1 (A) and x = 0.5 (B).
    EXPECT_EQ(world.points[0].x, 0.75f);
    EXPECT_EQ(world.points[0].y, 0.0f);

    // A diagonal offset gives a diagonal unit normal.
    world.Initialize(&manifold, MakeTransform(0, 0, 0), 1.0f, MakeTransform(1, 1, 0), 0.5f);
    EXPECT_FLOAT_EQ(world.normal.x, sqrtf(0.5f));
    EXPECT_FLOAT_EQ(world.normal.y, sqrtf(0.5f));
}

TEST(qxWorldManifold, ConcentricCirclesKeepTheFixedNormal)
{
    qxManifold manifold;
    manifold.type = qxManifold::circles;
    // A's centre sits at x = 0.5 and B's transform puts its centre there too, so the centres give
    // no direction and the normal must fall back to (1, 0).
    manifold.localPoint.Set(0.5f, 0.0f);
    manifold.points[0].localPoint.Set(0.0f, 0.0f);
    manifold.pointCount = 1;

    qxWorldManifold world;
    world.Initialize(&manifold, MakeTransform(0, 0, 0), 1.0f, MakeTransform(0.5f, 0, 0), 2.0f);
    EXPECT_EQ(world.normal.x, 1.0f);
    EXPECT_EQ(world.normal.y, 0.0f);
    // Normalizing a zero-length offset could yield NaN, which would spread from the normal into
    // the point.
    EXPECT_TRUE(world.points[0].IsValid());
    EXPECT_EQ(world.points[0].x, 0.0f); // (1.5 + (-1.5)) / 2
}

TEST(qxWorldManifold, EmptyManifoldLeavesTheRecordAlone)
{
    qxManifold manifold;
    manifold.type = qxManifold::faceA;
    manifold.pointCount = 0;

    qxWorldManifold world;
    // These marker values must survive, because a manifold without points returns before anything
    // is written.
    world.normal.Set(7.0f, 8.0f);
    world.points[0].Set(9.0f, 10.0f);
    world.Initialize(&manifold, MakeTransform(0, 0, 0), 0.01f, MakeTransform(0, 1, 0), 0.01f);
    EXPECT_EQ(world.normal.x, 7.0f);
    EXPECT_EQ(world.points[0].y, 10.0f);
}

TEST(qxWorldManifold, FaceAUsesANormalAndPointsOnBothSkins)
{
    // A's reference face is its top (y = 0.5) in A's frame; A is turned a quarter, so the face looks along -x.
    qxManifold manifold;
    manifold.type = qxManifold::faceA;
    // With faceA the normal and reference point are in A's frame, while the clip points below are
    // in B's frame.
    manifold.localNormal.Set(0.0f, 1.0f);
    manifold.localPoint.Set(0.0f, 0.5f);
    manifold.points[0].localPoint.Set(0.0f, 0.0f);
    manifold.points[1].localPoint.Set(0.0f, 0.25f);
    manifold.pointCount = 2;

    qxTransform xfA;
    xfA.position.Set(0.0f, 0.0f);
    // Sine and cosine are set directly because a quarter turn in radians has no exact float, and
    // the normal is compared exactly. Rotating (0, 1) gives (-1, 0).
    xfA.rotation.sine = 1.0f;
    xfA.rotation.cosine = 0.0f;
    qxTransform xfB = MakeTransform(-0.6f, 0.0f, 0.0f);

    qxWorldManifold world;
    world.Initialize(&manifold, xfA, 0.1f, xfB, 0.2f);
    EXPECT_EQ(world.normal.x, -1.0f);
    EXPECT_EQ(world.normal.y, 0.0f);
    // Clip point x = -0.6; A's surface at -0.5 - 0.1 = -0.6, B's at -0.6 + 0.2 = -0.4.
    EXPECT_FLOAT_EQ(world.points[0].x, -0.5f);
    EXPECT_FLOAT_EQ(world.points[0].y, 0.0f);
    EXPECT_FLOAT_EQ(world.points[1].x, -0.5f);
    EXPECT_FLOAT_EQ(world.points[1].y, 0.25f);
}

TEST(qxWorldManifold, FaceBTurnsTheNormalToPointFromAToB)
{
    // B's bottom face (normal -y) rests 0.01 into a point of A.
    qxManifold manifold;
    manifold.type = qxManifold::faceB;
    // With faceB the frames swap: the normal and reference point belong to B, the clip point to A.
    manifold.localNormal.Set(0.0f, -1.0f);
    manifold.localPoint.Set(0.0f, -0.5f);
    manifold.points[0].localPoint.Set(0.2f, 0.49f);
    manifold.pointCount = 1;

    qxWorldManifold world;
    world.Initialize(&manifold, MakeTransform(0, 0, 0), 0.01f, MakeTransform(0, 1, 0), 0.01f);
    EXPECT_EQ(world.normal.x, 0.0f);
    // B's own normal points down at A; it is negated so that callers get the A-to-B direction for
    // either reference face.
    EXPECT_EQ(world.normal.y, 1.0f);
    EXPECT_FLOAT_EQ(world.points[0].x, 0.2f);
    // B's face lies at y = 0.5 and its skin reaches 0.49; A's point at 0.49 has its skin at 0.5.
    // The midpoint is 0.495.
    EXPECT_FLOAT_EQ(world.points[0].y, 0.495f);
}

// Both keys are stored even when count is smaller, which leaves stale keys past the end for the
// matching to ignore.
qxManifold ManifoldWithKeys(int32 count, uint32 key0, uint32 key1)
{
    qxManifold m;
    m.type = qxManifold::faceA;
    m.pointCount = count;
    m.points[0].id.key = key0;
    m.points[1].id.key = key1;
    return m;
}

TEST(qxGetPointStates, MatchesPointsByKey)
{
    // state1 describes the points of m1, as kept or removed, and state2 those of m2, as kept or
    // added. Slots at or beyond a manifold's pointCount are null.
    struct Case
    {
        const char* name;
        qxManifold m1, m2;
        qxPointState state1[2], state2[2];
    };
    // In the first row key 11 is missing from m2 and so removed, 22 is found in a different slot
    // and persists, and 33 is new. In the third row 22 is still stored in m2 but lies past its
    // count of 1, so it must not match. The last row shows that key 0 is an ordinary key, not a
    // mark for an empty slot.
    const Case cases[] = {
        {"one kept, one replaced",
         ManifoldWithKeys(2, 11, 22),
         ManifoldWithKeys(2, 22, 33),
         {pointRemoved, pointPersisted},
         {pointPersisted, pointAdded}},
        {"both kept, order swapped",
         ManifoldWithKeys(2, 11, 22),
         ManifoldWithKeys(2, 22, 11),
         {pointPersisted, pointPersisted},
         {pointPersisted, pointPersisted}},
        {"second point gone",
         ManifoldWithKeys(2, 11, 22),
         ManifoldWithKeys(1, 11, 22),
         {pointPersisted, pointRemoved},
         {pointPersisted, pointNull}},
        {"all gone",
         ManifoldWithKeys(1, 5, 0),
         ManifoldWithKeys(0, 5, 0),
         {pointRemoved, pointNull},
         {pointNull, pointNull}},
        {"fresh contact",
         ManifoldWithKeys(0, 0, 0),
         ManifoldWithKeys(2, 0, 1),
         {pointNull, pointNull},
         {pointAdded, pointAdded}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No row expects added in state1 or removed in state2, so a slot the function fails to
        // write cannot pass by chance.
        qxPointState state1[2] = {pointAdded, pointAdded};
        qxPointState state2[2] = {pointRemoved, pointRemoved};
        qxGetPointStates(state1, state2, &c.m1, &c.m2);
        for (int32 i = 0; i < 2; ++i)
        {
            EXPECT_EQ(state1[i], c.state1[i]) << i;
            EXPECT_EQ(state2[i], c.state2[i]) << i;
        }
    }
}

TEST(qxClipSegmentToLine, KeepsPointsBehindAndAddsTheCrossing)
{
    qxClipVertex in[2];
    in[0].v.Set(0.0f, 0.0f);
    // The two points share A's index but differ in B's, 4 and 5, which reveals the input a
    // crossing takes its id from.
    in[0].id = MakeID(3, 4, qxContactFeature::face, qxContactFeature::vertex);
    in[1].v.Set(4.0f, 0.0f);
    in[1].id = MakeID(3, 5, qxContactFeature::face, qxContactFeature::vertex);
    const qxVec2 normal(1.0f, 0.0f);

    // Both behind the line x = 5: both kept as they were.
    qxClipVertex out[2];
    ASSERT_EQ(qxClipSegmentToLine(out, in, normal, 5.0f, 7), 2);
    EXPECT_EQ(out[0].v.x, 0.0f);
    EXPECT_EQ(out[0].id.key, in[0].id.key);
    EXPECT_EQ(out[1].v.x, 4.0f);
    EXPECT_EQ(out[1].id.key, in[1].id.key);

    // Both in front of x = -1: nothing left.
    EXPECT_EQ(qxClipSegmentToLine(out, in, normal, -1.0f, 7), 0);

    // One on each side of x = 1: the kept point, then the crossing made by A's vertex 7 and B's face.
    ASSERT_EQ(qxClipSegmentToLine(out, in, normal, 1.0f, 7), 2);
    // The signed distances are -1 and 3, so the crossing lies 1 / (1 + 3) of the way along, at x =
    // 1.
    EXPECT_EQ(out[0].v.x, 0.0f);
    EXPECT_EQ(out[0].id.key, in[0].id.key);
    EXPECT_EQ(out[1].v.x, 1.0f);
    EXPECT_EQ(out[1].v.y, 0.0f);
    EXPECT_EQ(out[1].id.key, MakeID(7, 4, qxContactFeature::vertex, qxContactFeature::face).key);

    // Kept point second: the crossing still takes B's index from the first input point.
    ASSERT_EQ(qxClipSegmentToLine(out, in, -normal, -3.0f, 2), 2);
    // Negating both normal and offset keeps the side x >= 3 instead. The distances are 3 and -1,
    // so the crossing is at 3/4 of the segment, x = 3, and it is written after the kept point
    // although it comes earlier along the segment.
    EXPECT_EQ(out[0].v.x, 4.0f);
    EXPECT_EQ(out[0].id.key, in[1].id.key);
    EXPECT_EQ(out[1].v.x, 3.0f);
    EXPECT_EQ(out[1].id.key, MakeID(2, 4, qxContactFeature::vertex, qxContactFeature::face).key);

    // A point exactly on the line is kept and no crossing is added.
    ASSERT_EQ(qxClipSegmentToLine(out, in, normal, 4.0f, 7), 2);
    // The distance here is exactly 0, which counts as behind. Adding a crossing as well would make
    // a third vertex, and the output holds two.
    EXPECT_EQ(out[1].v.x, 4.0f);
    EXPECT_EQ(out[1].id.key, in[1].id.key);
}
} // namespace
