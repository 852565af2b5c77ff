/*
 * Checks a single line segment with two optional neighbour points, each paired with a flag that
 * says whether it counts. The segment can be hit by rays from both sides, but it has no inside and
 * no mass. Its bounding box is widened by the skin radius, and a clone carries over the neighbour
 * points and flags as well as the segment.
 */
#include "engine/collision/shapes/qxEdgeShape.h"

#include <gtest/gtest.h>

namespace
{
TEST(qxEdgeShape, StartsWithSkinAndNoNeighbours)
{
    qxEdgeShape edge;
    EXPECT_EQ(edge.GetType(), qxShape::edge);
    EXPECT_EQ(edge.m_radius, qx_polygonSkin);
    EXPECT_EQ(edge.m_vertex0.x, 0.0f);
    EXPECT_EQ(edge.m_vertex0.y, 0.0f);
    EXPECT_EQ(edge.m_vertex3.x, 0.0f);
    EXPECT_EQ(edge.m_vertex3.y, 0.0f);
    EXPECT_FALSE(edge.m_hasVertex0);
    EXPECT_FALSE(edge.m_hasVertex3);
    EXPECT_EQ(edge.GetChildCount(), 1);
}

// Set replaces only the two end points and drops the flags, so neighbours must be given after Set,
// not before. The old points stay behind but mean nothing while their flags are false.
TEST(qxEdgeShape, SetClearsNeighbourFlagsButKeepsTheirPoints)
{
    qxEdgeShape edge;
    edge.m_vertex0.Set(-3.0f, 1.0f);
    edge.m_vertex3.Set(4.0f, 2.0f);
    edge.m_hasVertex0 = true;
    edge.m_hasVertex3 = true;

    edge.Set(qxVec2(-1.0f, 0.0f), qxVec2(1.0f, 0.5f));
    EXPECT_EQ(edge.m_vertex1.x, -1.0f);
    EXPECT_EQ(edge.m_vertex2.y, 0.5f);
    EXPECT_FALSE(edge.m_hasVertex0);
    EXPECT_FALSE(edge.m_hasVertex3);
    EXPECT_EQ(edge.m_vertex0.x, -3.0f);
    EXPECT_EQ(edge.m_vertex3.y, 2.0f);
}

TEST(qxEdgeShape, HasNoInsideAndNoMass)
{
    qxEdgeShape edge;
    edge.Set(qxVec2(-1.0f, 2.0f), qxVec2(3.0f, 0.0f));
    qxTransform xf;
    xf.SetIdentity();
    EXPECT_FALSE(edge.TestPoint(xf, qxVec2(1.0f, 1.0f))); // on the segment
    EXPECT_FALSE(edge.TestPoint(xf, qxVec2(-1.0f, 2.0f)));

    // The centre is still filled in although the mass is zero: it is the midpoint, ((-1 + 3) / 2,
    // (2 + 0) / 2) = (1, 1).
    qxMassData md;
    edge.ComputeMass(&md, 5.0f);
    EXPECT_EQ(md.mass, 0.0f);
    EXPECT_EQ(md.I, 0.0f);
    EXPECT_EQ(md.center.x, 1.0f);
    EXPECT_EQ(md.center.y, 1.0f);
}

// One row of the ray table; the fraction and normal are read only for expected hits.
struct EdgeRay
{
    const char* name;
    qxVec2 p1, p2;
    float maxFraction;
    bool hit;
    float fraction;
    qxVec2 normal;
};

// The normal is perpendicular to the segment and points to the side the ray starts from, whatever
// the slant: the ray from (-1, 2) to (1, -2) still gives (0, 1). An end point counts as part of
// the segment, while a ray parallel to it misses even when it runs along the line.
TEST(qxEdgeShape, RayCastHitsBothSidesWithNormalFacingTheStart)
{
    // Segment from (-1, 0) to (1, 0).
    const EdgeRay cases[] = {
        {"down from above", {0, 1}, {0, -1}, 1.0f, true, 0.5f, {0, 1}},
        {"up from below", {0, -1}, {0, 1}, 1.0f, true, 0.5f, {0, -1}},
        {"slanted", {-1, 2}, {1, -2}, 1.0f, true, 0.5f, {0, 1}},
        {"through the end point", {1, 1}, {1, -1}, 1.0f, true, 0.5f, {0, 1}},
        {"past the end", {1.5f, 1}, {1.5f, -1}, 1.0f, false, 0, {0, 0}},
        {"parallel", {-2, 0.5f}, {2, 0.5f}, 1.0f, false, 0, {0, 0}},
        {"along the line", {-2, 0}, {2, 0}, 1.0f, false, 0, {0, 0}},
        {"stops short", {0, 1}, {0, -1}, 0.4f, false, 0, {0, 0}},
        {"pointing away", {0, 1}, {0, 2}, 1.0f, false, 0, {0, 0}},
    };

    qxEdgeShape edge;
    edge.Set(qxVec2(-1.0f, 0.0f), qxVec2(1.0f, 0.0f));
    qxTransform xf;
    xf.SetIdentity();

    for (const EdgeRay& c : cases)
    {
        SCOPED_TRACE(c.name);
        qxRayCastInput input;
        input.p1 = c.p1;
        input.p2 = c.p2;
        input.maxFraction = c.maxFraction;
        qxRayCastOutput output;
        bool hit = edge.RayCast(&output, input, xf, 0);
        // Stops the whole test on a wrong answer, since the fraction and normal below have meaning
        // only after a hit.
        ASSERT_EQ(hit, c.hit);
        if (hit)
        {
            // Exact comparison is possible because the hits lie halfway along rays with small
            // whole-number coordinates.
            EXPECT_EQ(output.fraction, c.fraction);
            EXPECT_EQ(output.normal.x, c.normal.x);
            EXPECT_EQ(output.normal.y, c.normal.y);
        }
    }
}

TEST(qxEdgeShape, RayCastWorksInTheEdgesFrame)
{
    // The segment (-1, 0)-(1, 0) turned a quarter and moved to (3, 0) becomes (3, -1)-(3, 1).
    qxEdgeShape edge;
    edge.Set(qxVec2(-1.0f, 0.0f), qxVec2(1.0f, 0.0f));
    qxTransform xf;
    xf.position.Set(3.0f, 0.0f);
    xf.rotation.sine = 1.0f;
    xf.rotation.cosine = 0.0f;

    qxRayCastInput input;
    input.p1.Set(0.0f, 0.5f);
    input.p2.Set(4.0f, 0.5f);
    input.maxFraction = 1.0f;
    qxRayCastOutput output;
    ASSERT_TRUE(edge.RayCast(&output, input, xf, 0));
    // The ray covers 4 units from x = 0 and meets the turned segment at x = 3, so 3 / 4. The
    // normal comes back in world space, facing the start at -x.
    EXPECT_FLOAT_EQ(output.fraction, 0.75f);
    EXPECT_FLOAT_EQ(output.normal.x, -1.0f);
    EXPECT_NEAR(output.normal.y, 0.0f, 1e-7f);

    // At y = 1.5 the ray passes above the segment's upper end at y = 1. Without the turn and the
    // move the segment would lie flat on y = 0.
    input.p1.Set(0.0f, 1.5f);
    input.p2.Set(4.0f, 1.5f);
    EXPECT_FALSE(edge.RayCast(&output, input, xf, 0));
}

// The moved end points are (3, 0) and (-1, 2), so neither is the lower corner and the bounds have
// to be taken per axis: -1 to 3 and 0 to 2. The skin then adds 0.01 on each side.
TEST(qxEdgeShape, ComputeAABBWidensByTheSkin)
{
    qxEdgeShape edge;
    edge.Set(qxVec2(2.0f, -1.0f), qxVec2(-2.0f, 1.0f));
    qxTransform xf;
    xf.position.Set(1.0f, 1.0f);
    xf.rotation.SetIdentity();

    qxAABB box;
    edge.ComputeAABB(&box, xf, 0);
    EXPECT_FLOAT_EQ(box.lower.x, -1.01f);
    EXPECT_FLOAT_EQ(box.lower.y, -0.01f);
    EXPECT_FLOAT_EQ(box.upper.x, 3.01f);
    EXPECT_FLOAT_EQ(box.upper.y, 2.01f);
}

TEST(qxEdgeShape, CloneCopiesEveryField)
{
    qxBlockAllocator allocator;
    qxEdgeShape edge;
    edge.Set(qxVec2(0.0f, 0.0f), qxVec2(1.0f, 0.0f));
    edge.m_vertex0.Set(-1.0f, 0.5f);
    edge.m_vertex3.Set(2.0f, 0.5f);
    // Only one flag is set, although both points are. This shows that each flag is copied by
    // itself, and that a neighbour point is copied even while its flag is false.
    edge.m_hasVertex0 = true;

    qxShape* clone = edge.Clone(&allocator);
    ASSERT_EQ(clone->GetType(), qxShape::edge);
    const qxEdgeShape* copy = static_cast<const qxEdgeShape*>(clone);
    EXPECT_EQ(copy->m_radius, qx_polygonSkin);
    EXPECT_EQ(copy->m_vertex2.x, 1.0f);
    EXPECT_EQ(copy->m_vertex0.x, -1.0f);
    EXPECT_EQ(copy->m_vertex3.x, 2.0f);
    EXPECT_TRUE(copy->m_hasVertex0);
    EXPECT_FALSE(copy->m_hasVertex3);

    // Destroy first, then hand back the block with the size of the edge class that was allocated.
    clone->~qxShape();
    allocator.Free(clone, sizeof(qxEdgeShape));
}
} // namespace
