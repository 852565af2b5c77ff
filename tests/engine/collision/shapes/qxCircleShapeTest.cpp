/*
 * Checks a disc given by a local centre and a radius: its mass, point test, ray cast, bounding box
 * and cloning. In the placed queries the centre first goes through the transform, and the radius
 * is then applied around the result. Ray casts run from a table of cases, each against a disc of
 * radius 1, and also check that a miss leaves the output alone.
 */
#include "engine/collision/shapes/qxCircleShape.h"

#include <gtest/gtest.h>

namespace
{
// The angle is in radians; the ray cases pass 0 and use only the position.
qxTransform MakeTransform(float x, float y, float angle)
{
    qxTransform xf;
    xf.Set(qxVec2(x, y), angle);
    return xf;
}

TEST(qxCircleShape, StartsAsAZeroRadiusPointAtTheOrigin)
{
    qxCircleShape circle;
    EXPECT_EQ(circle.GetType(), qxShape::circle);
    EXPECT_EQ(circle.m_radius, 0.0f);
    EXPECT_EQ(circle.m_p.x, 0.0f);
    EXPECT_EQ(circle.m_p.y, 0.0f);
    EXPECT_EQ(circle.GetChildCount(), 1);
}

// The mass is density times pi r squared. The inertia is taken about the shape's origin, not its
// centre: half m r squared, plus m times the squared offset of the centre. For the unit disc that
// is 1.5708 when centred and 4.7124 when moved by 1.
TEST(qxCircleShape, MassOfUnitCircleAndParallelAxisShift)
{
    qxCircleShape circle;
    circle.m_radius = 1.0f;

    qxMassData centred;
    circle.ComputeMass(&centred, 1.0f);
    EXPECT_EQ(centred.mass, 3.1415927f);
    EXPECT_EQ(centred.I, 1.5707964f);
    EXPECT_EQ(centred.center.x, 0.0f);
    EXPECT_EQ(centred.center.y, 0.0f);

    circle.m_p.Set(1.0f, 0.0f);
    qxMassData offset;
    circle.ComputeMass(&offset, 1.0f);
    EXPECT_EQ(offset.mass, centred.mass);
    EXPECT_EQ(offset.center.x, 1.0f);
    // Moving the disc one metre from the origin adds mass x 1 to the inertia about the origin.
    EXPECT_FLOAT_EQ(offset.I - centred.I, offset.mass * 1.0f);

    // Mass scales with density and with the square of the radius.
    circle.m_radius = 2.0f;
    qxMassData big;
    circle.ComputeMass(&big, 0.5f);
    EXPECT_FLOAT_EQ(big.mass, 0.5f * 4.0f * 3.1415927f);
}

TEST(qxCircleShape, TestPointCountsTheRimAsInside)
{
    qxCircleShape circle;
    circle.m_radius = 1.0f;
    circle.m_p.Set(1.0f, 0.0f);
    // Quarter turn about (2, 0): the centre lands at (2, 1).
    qxTransform xf;
    xf.position.Set(2.0f, 0.0f);
    // Setting sine and cosine directly makes the quarter turn exact. An angle in radians could
    // leave a tiny cosine, enough to push the rim points below outside.
    xf.rotation.sine = 1.0f;
    xf.rotation.cosine = 0.0f;

    EXPECT_TRUE(circle.TestPoint(xf, qxVec2(2.0f, 1.0f)));
    EXPECT_TRUE(circle.TestPoint(xf, qxVec2(3.0f, 1.0f)));  // on the rim
    EXPECT_TRUE(circle.TestPoint(xf, qxVec2(2.0f, 0.0f)));  // on the rim
    // The distance from (2, 1) is the square root of 2, beyond the radius of 1, although each
    // coordinate differs by only 1.
    EXPECT_FALSE(circle.TestPoint(xf, qxVec2(3.0f, 0.0f))); // corner of the bounding square
    EXPECT_FALSE(circle.TestPoint(xf, qxVec2(2.0f, -0.01f)));
}

// One row of the ray table. The fraction and normal are compared only when a hit is expected, so
// rows for misses carry zeros as filler.
struct CircleRay
{
    const char* name;
    qxVec2 center; // m_p
    qxTransform xf;
    qxVec2 p1, p2;
    float maxFraction;
    bool hit;
    float fraction;
    qxVec2 normal;
};

TEST(qxCircleShape, RayCastHitsMissesAndStartsInside)
{
    const qxTransform identity = MakeTransform(0.0f, 0.0f, 0.0f);
    // The fraction is the part of p1 to p2 covered before the hit: from x = -2 to 2 the disc
    // starts at -1, so 1 / 4 = 0.25, which a maxFraction of 0.2 cuts off. In the moved case the
    // centre is at 1 + 5 = 6, so the near side is at 5 of 10. Starts inside the disc miss, and a
    // start on the rim hits at 0 only when heading inwards.
    const CircleRay cases[] = {
        {"through the middle", {0, 0}, identity, {-2, 0}, {2, 0}, 1.0f, true, 0.25f, {-1, 0}},
        {"from above", {0, 0}, identity, {0, 3}, {0, -1}, 1.0f, true, 0.5f, {0, 1}},
        {"grazing the top", {0, 0}, identity, {-2, 1}, {2, 1}, 1.0f, true, 0.5f, {0, 1}},
        {"offset and moved", {1, 0}, MakeTransform(5, 0, 0), {0, 0}, {10, 0}, 1.0f, true, 0.5f, {-1, 0}},
        {"starting on the rim, inwards", {0, 0}, identity, {-1, 0}, {1, 0}, 1.0f, true, 0.0f, {-1, 0}},
        {"starting on the rim, outwards", {0, 0}, identity, {-1, 0}, {-3, 0}, 1.0f, false, 0, {0, 0}},
        {"starting at the centre", {0, 0}, identity, {0, 0}, {2, 0}, 1.0f, false, 0, {0, 0}},
        {"starting inside", {0, 0}, identity, {0.5f, 0}, {-3, 0}, 1.0f, false, 0, {0, 0}},
        {"stops short", {0, 0}, identity, {-2, 0}, {2, 0}, 0.2f, false, 0, {0, 0}},
        {"passes beside", {0, 0}, identity, {-2, 1.5f}, {2, 1.5f}, 1.0f, false, 0, {0, 0}},
        {"points away", {0, 0}, identity, {-2, 0}, {-4, 0}, 1.0f, false, 0, {0, 0}},
        {"zero length", {0, 0}, identity, {-2, 0}, {-2, 0}, 1.0f, false, 0, {0, 0}},
    };

    for (const CircleRay& c : cases)
    {
        SCOPED_TRACE(c.name);
        qxCircleShape circle;
        circle.m_radius = 1.0f;
        circle.m_p = c.center;

        qxRayCastInput input;
        input.p1 = c.p1;
        input.p2 = c.p2;
        input.maxFraction = c.maxFraction;
        qxRayCastOutput output;
        // No hit can give a negative fraction, so this marker shows whether a miss wrote to the
        // output.
        output.fraction = -7.0f;
        bool hit = circle.RayCast(&output, input, c.xf, 0);
        ASSERT_EQ(hit, c.hit);
        if (hit)
        {
            EXPECT_FLOAT_EQ(output.fraction, c.fraction);
            EXPECT_NEAR(output.normal.x, c.normal.x, 1e-6f);
            EXPECT_NEAR(output.normal.y, c.normal.y, 1e-6f);
            // The hit point lies on the circle.
            qxVec2 point = input.p1 + output.fraction * (input.p2 - input.p1);
            // The centre has to be moved into world space first, since the hit point is computed
            // from the world-space ray.
            qxVec2 centre = qxMul(c.xf, circle.m_p);
            EXPECT_NEAR(qxDistance(point, centre), 1.0f, 1e-5f);
        }
        else
        {
            EXPECT_EQ(output.fraction, -7.0f); // untouched
        }
    }
}

// The quarter turn takes the centre (1, 0) to (0, 1), and the move puts it at (2, 4). The box
// reaches 0.5 from there on each side.
TEST(qxCircleShape, ComputeAABBFollowsTheTransformedCentre)
{
    qxCircleShape circle;
    circle.m_radius = 0.5f;
    circle.m_p.Set(1.0f, 0.0f);
    qxTransform xf;
    xf.position.Set(2.0f, 3.0f);
    xf.rotation.sine = 1.0f;
    xf.rotation.cosine = 0.0f;

    qxAABB box;
    circle.ComputeAABB(&box, xf, 0);
    EXPECT_EQ(box.lower.x, 1.5f);
    EXPECT_EQ(box.lower.y, 3.5f);
    EXPECT_EQ(box.upper.x, 2.5f);
    EXPECT_EQ(box.upper.y, 4.5f);
}

TEST(qxCircleShape, CloneCopiesIntoTheAllocator)
{
    qxBlockAllocator allocator;
    qxCircleShape circle;
    circle.m_radius = 0.75f;
    circle.m_p.Set(-1.0f, 2.0f);

    qxShape* clone = circle.Clone(&allocator);
    ASSERT_NE(clone, &circle);
    ASSERT_EQ(clone->GetType(), qxShape::circle);
    const qxCircleShape* copy = static_cast<const qxCircleShape*>(clone);
    EXPECT_EQ(copy->m_radius, 0.75f);
    EXPECT_EQ(copy->m_p.x, -1.0f);
    EXPECT_EQ(copy->m_p.y, 2.0f);

    // The clone's memory belongs to the allocator, so it is destroyed by hand and then freed with
    // the size of the concrete class; a plain delete would be wrong here.
    clone->~qxShape();
    allocator.Free(clone, sizeof(qxCircleShape));
}
} // namespace
