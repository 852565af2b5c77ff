/*
 * Exercises a convex polygon shape from construction to cloning and reads its results straight
 * from the shape's public arrays. Set wraps loose points into a counter-clockwise hull and
 * SetAsBox writes four corners directly; the mass, point, ray and bounds tests then work on the
 * vertices and normals these leave behind. Expected values are closed forms, compared with a
 * tolerance where rounding enters, or exact floats where the order of arithmetic matters. A few
 * tests write the count and vertices by hand to reach states that Set would rearrange or replace.
 * Each test builds its own shapes, so they can run in any order.
 */
#include "engine/collision/shapes/qxPolygonShape.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
// Compares vertices by position in the array, so a correct outline that starts at another corner
// still fails. Equality is exact because hull vertices are expected to be the input points
// themselves, not recomputed ones.
void ExpectVertices(const qxPolygonShape& polygon, const std::vector<qxVec2>& expected)
{
    // The count check has to be fatal, since the loop indexes expected by m_count. A fatal
    // assertion leaves only this helper; the calling test carries on.
    ASSERT_EQ(polygon.m_count, static_cast<int32>(expected.size()));
    for (int32 i = 0; i < polygon.m_count; ++i)
    {
        EXPECT_EQ(polygon.m_vertices[i].x, expected[i].x) << "vertex " << i;
        EXPECT_EQ(polygon.m_vertices[i].y, expected[i].y) << "vertex " << i;
    }
}

// Every normal is a unit vector pointing out of its edge, every vertex on the inner side of every edge.
void ExpectSoundConvexPolygon(const qxPolygonShape& polygon)
{
    // Without this check an empty polygon would skip the loop and pass with no edge examined.
    ASSERT_GE(polygon.m_count, 3);
    EXPECT_TRUE(polygon.Validate());
    for (int32 i = 0; i < polygon.m_count; ++i)
    {
        // The modulo closes the outline: in a box, i = 3 gives the edge from vertex 3 back to
        // vertex 0.
        qxVec2 edge = polygon.m_vertices[(i + 1) % polygon.m_count] - polygon.m_vertices[i];
        EXPECT_NEAR(polygon.m_normals[i].Length(), 1.0f, 1e-6f) << i;
        // The dot product scales with the edge length, so it gets a wider tolerance than the unit
        // length above.
        EXPECT_NEAR(qxDot(polygon.m_normals[i], edge), 0.0f, 1e-5f) << i;
        EXPECT_LT(qxCross(edge, polygon.m_normals[i]), 0.0f) << i; // outward lies to the right of a ccw edge
    }
    EXPECT_TRUE(polygon.m_centroid.IsValid());
}

// Places a shape at the origin without a turn, so that world points and rays in a test can be read
// as local coordinates.
qxTransform Identity()
{
    qxTransform xf;
    xf.SetIdentity();
    return xf;
}

TEST(qxPolygonShape, StartsEmptyWithSkin)
{
    qxPolygonShape polygon;
    EXPECT_EQ(polygon.GetType(), qxShape::polygon);
    EXPECT_EQ(polygon.m_radius, qx_polygonSkin);
    EXPECT_EQ(polygon.m_count, 0);
    EXPECT_EQ(polygon.m_centroid.x, 0.0f);
    // An empty polygon still counts as one child, the one that index 0 selects in the ray cast and
    // bounds tests.
    EXPECT_EQ(polygon.GetChildCount(), 1);
    // With no edges nothing lies outside.
    EXPECT_TRUE(polygon.TestPoint(Identity(), qxVec2(100.0f, -3.0f)));
}

TEST(qxPolygonShape, SetAsBoxGivesCornersNormalsAndUnitMass)
{
    qxPolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    // SetAsBox starts at the lower left corner and runs counter-clockwise. Set would start the
    // same square at its lower right corner, so the two give different vertex orders for one
    // outline.
    ExpectVertices(box, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}});
    // Normal i belongs to the edge from vertex i to vertex i + 1, so the bottom edge comes first
    // and the left edge last.
    const qxVec2 normals[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(box.m_normals[i].x, normals[i].x);
        EXPECT_EQ(box.m_normals[i].y, normals[i].y);
    }
    EXPECT_EQ(box.m_centroid.x, 0.0f);
    EXPECT_EQ(box.m_centroid.y, 0.0f);
    ExpectSoundConvexPolygon(box);

    qxMassData md;
    box.ComputeMass(&md, 1.0f);
    EXPECT_FLOAT_EQ(md.mass, 1.0f);
    EXPECT_FLOAT_EQ(md.center.x, 0.0f);
    EXPECT_FLOAT_EQ(md.center.y, 0.0f);
    // For a unit square of mass 1, m (w^2 + h^2) / 12 is 2 / 12. The centre is at the origin, so
    // no parallel-axis term is added.
    EXPECT_FLOAT_EQ(md.I, 1.0f / 6.0f);
}

TEST(qxPolygonShape, MassMatchesClosedFormsOfRectangleAndTriangle)
{
    // Rectangle 4 x 2 at density 3: m = 24, I = m (w^2 + h^2) / 12 = 40.
    qxPolygonShape rect;
    // The arguments are half extents: 2 and 1 make the 4 x 2 rectangle.
    rect.SetAsBox(2.0f, 1.0f);
    qxMassData md;
    rect.ComputeMass(&md, 3.0f);
    EXPECT_FLOAT_EQ(md.mass, 24.0f);
    EXPECT_FLOAT_EQ(md.I, 40.0f);

    // Right triangle with unit legs at the origin: area 1/2, centroid (1/3, 1/3), polar moment 1/6.
    const qxVec2 points[3] = {{0, 0}, {1, 0}, {0, 1}};
    qxPolygonShape triangle;
    triangle.Set(points, 3);
    // md still holds the rectangle's values here, so ComputeMass has to overwrite each field and
    // not add to it.
    triangle.ComputeMass(&md, 1.0f);
    EXPECT_FLOAT_EQ(md.mass, 0.5f);
    EXPECT_FLOAT_EQ(md.center.x, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(md.center.y, 1.0f / 3.0f);
    // Inertia is taken about the shape's origin, not its centroid. About the centroid it would be
    // 1/6 - 1/2 * 2/9 = 1/18.
    EXPECT_FLOAT_EQ(md.I, 1.0f / 6.0f);
    // The centroid stored by Set and the centre from ComputeMass are separate results, so both are
    // compared with 1/3.
    EXPECT_FLOAT_EQ(triangle.m_centroid.x, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(triangle.m_centroid.y, 1.0f / 3.0f);
}

TEST(qxPolygonShape, PlacedBoxMovesCentroidAndShiftsInertia)
{
    const float angle = 0.5f;
    qxPolygonShape box;
    box.SetAsBox(1.0f, 0.5f, qxVec2(2.0f, -1.0f), angle);
    // Exact equality holds because the centroid is the centre passed in. The mass centre further
    // down is summed from turned corners and needs a tolerance.
    EXPECT_EQ(box.m_centroid.x, 2.0f);
    EXPECT_EQ(box.m_centroid.y, -1.0f);
    ExpectSoundConvexPolygon(box);

    qxTransform xf;
    xf.Set(qxVec2(2.0f, -1.0f), angle);
    // The expected corner goes through the same transform functions with the same angle, which is
    // what allows an exact comparison with vertex 0.
    qxVec2 corner = qxMul(xf, qxVec2(-1.0f, -0.5f));
    EXPECT_EQ(box.m_vertices[0].x, corner.x);
    EXPECT_EQ(box.m_vertices[0].y, corner.y);
    // A normal is a direction, so only the rotation applies; adding the position would destroy its
    // unit length. Local up belongs to edge 2, the top of the box.
    qxVec2 up = qxMul(xf.rotation, qxVec2(0.0f, 1.0f));
    EXPECT_EQ(box.m_normals[2].x, up.x);
    EXPECT_EQ(box.m_normals[2].y, up.y);

    qxMassData md;
    box.ComputeMass(&md, 2.0f);
    // Density 2 times width 2 times height 1 gives 4.
    const float mass = 2.0f * 2.0f * 1.0f;
    EXPECT_FLOAT_EQ(md.mass, mass);
    EXPECT_NEAR(md.center.x, 2.0f, 1e-5f);
    EXPECT_NEAR(md.center.y, -1.0f, 1e-5f);
    // Inertia about the centre plus the parallel-axis term for |c|^2 = 5.
    const float iCentre = mass * (4.0f + 1.0f) / 12.0f;
    // With mass 4 this is 4 * 5 / 12 = 1.667 about the centre plus 4 * 5 = 20, about 21.667 about
    // the shape's origin.
    EXPECT_NEAR(md.I, iCentre + mass * 5.0f, 1e-4f);
}

// An irregular pentagon away from the origin: the centroid (triangles fanned from the origin) and the mass centre
// (fanned from the vertex average) are different sums, and each must come out to the bit.
TEST(qxPolygonShape, MassOfAnIrregularPolygonIsExactAndMatchesTheClosedForm)
{
    const qxVec2 points[5] = {
        {3.137f, 1.0291f}, {5.4713f, 1.5377f}, {6.0219f, 3.2141f}, {4.1093f, 4.0417f}, {2.7351f, 2.6093f}};
    qxPolygonShape polygon;
    polygon.Set(points, 5);
    ASSERT_EQ(polygon.m_count, 5);
    // The hull starts at the rightmost point, third in the input. This fixes the order in which
    // the sums add their terms, and with it their last bits.
    EXPECT_EQ(polygon.m_vertices[0].x, 6.0219f);

    const float density = 1.7f;
    qxMassData md;
    polygon.ComputeMass(&md, density);
    // A hexadecimal literal names one float exactly: 0x1.602838p+3 is about 11.005, and a result
    // one bit away fails.
    EXPECT_EQ(polygon.m_centroid.x, 0x1.145492p+2f);
    EXPECT_EQ(polygon.m_centroid.y, 0x1.3e0866p+1f);
    EXPECT_EQ(md.mass, 0x1.602838p+3f);
    // For this pentagon the mass centre rounds to the same floats as the centroid. The polygons in
    // the next test show the two sums ending in different last bits.
    EXPECT_EQ(md.center.x, 0x1.145492p+2f);
    EXPECT_EQ(md.center.y, 0x1.3e0866p+1f);
    EXPECT_EQ(md.I, 0x1.1d0778p+8f);

    // Area, first and second moments of the polygon about the origin, in double precision.
    double area = 0.0, mx = 0.0, my = 0.0, polar = 0.0;
    for (int32 i = 0; i < polygon.m_count; ++i)
    {
        const qxVec2 a = polygon.m_vertices[i];
        const qxVec2 b = polygon.m_vertices[(i + 1) % polygon.m_count];
        const double x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
        // Twice the signed area of the triangle from the origin to a and b. The origin lies
        // outside this pentagon, so edges facing it give negative terms that cancel the area
        // between the origin and the outline.
        const double c = x1 * y2 - x2 * y1;
        area += c / 2.0;
        // The triangle's centroid is (x1 + x2) / 3 and its area c / 2, hence the division by 6.
        mx += (x1 + x2) * c / 6.0;
        my += (y1 + y2) * c / 6.0;
        polar += c * (x1 * x1 + x1 * x2 + x2 * x2 + y1 * y1 + y1 * y2 + y2 * y2) / 12.0;
    }
    EXPECT_NEAR(md.mass, density * area, 1e-5);
    EXPECT_NEAR(md.center.x, mx / area, 1e-5);
    EXPECT_NEAR(md.center.y, my / area, 1e-5);
    EXPECT_NEAR(polygon.m_centroid.x, mx / area, 1e-5);
    EXPECT_NEAR(polygon.m_centroid.y, my / area, 1e-5);
    // The inertia is near 285, where neighbouring floats are about 3e-5 apart, so it needs a wider
    // tolerance than the mass and centres.
    EXPECT_NEAR(md.I, density * polar, 1e-3);
}

// Exact mass data of three arbitrary convex polygons around the origin. Regrouping any product or sum of the
// centroid, mass centre or inertia sums changes at least one of these bits.
TEST(qxPolygonShape, MassDataOfArbitraryPolygonsIsBitExact)
{
    struct Case
    {
        // Says how many entries of points are passed to Set; the first row fills five of the six.
        int32 count;
        qxVec2 points[6];
        // Compared with m_centroid as Set leaves it, while center below is compared with what
        // ComputeMass returns. In each row they differ in the last bits, so they cannot be merged.
        qxVec2 centroid;
        float mass;
        qxVec2 center;
        float I;
    };
    const Case cases[] = {
        {5,
         {{0.47811389f, 0.330392122f},
          {-0.985492826f, 1.53643179f},
          {-1.98647392f, 0.787597954f},
          {-2.42401958f, -1.48124552f},
          {-0.525812805f, -1.01730931f}},
         {-0x1.1a3598p+0f, -0x1.1a80b4p-6f},
         0x1.15198ap+3f,
         {-0x1.1a3596p+0f, -0x1.1a8098p-6f},
         0x1.2457a6p+4f},
        {6,
         {{1.12119555f, 0.961576164f},
          {0.761925876f, 2.26265025f},
          {-0.689480305f, 2.0460732f},
          {-1.09767354f, 0.684303284f},
          {-0.536894441f, -0.608628392f},
          {1.15495086f, -0.632199526f}},
         {0x1.c8f41p-4f, 0x1.7a4eaep-1f},
         0x1.202c16p+3f,
         {0x1.c8f418p-4f, 0x1.7a4eacp-1f},
         0x1.a5fffp+3f},
        {6,
         {{0.934857726f, 1.38370109f},
          {-0.364991188f, 2.79138041f},
          {-1.87463224f, 1.68292248f},
          {-2.24682093f, 0.869312167f},
          {-1.42368507f, -0.225696206f},
          {-0.464521825f, 0.230743825f}},
         {-0x1.82bf92p-1f, 0x1.410f86p+0f},
         0x1.192f02p+3f,
         {-0x1.82bf8ep-1f, 0x1.410f84p+0f},
         0x1.ab966ep+4f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        qxPolygonShape polygon;
        polygon.Set(c.points, c.count);
        // A point dropped from the hull would change the terms of the sums, and the bit
        // comparisons below would then mean nothing.
        ASSERT_EQ(polygon.m_count, c.count);
        qxMassData md;
        // The mass and inertia in the table include this density, so changing it makes those
        // expected bits invalid.
        polygon.ComputeMass(&md, 1.7f);
        EXPECT_EQ(polygon.m_centroid.x, c.centroid.x);
        EXPECT_EQ(polygon.m_centroid.y, c.centroid.y);
        EXPECT_EQ(md.mass, c.mass);
        EXPECT_EQ(md.center.x, c.center.x);
        EXPECT_EQ(md.center.y, c.center.y);
        EXPECT_EQ(md.I, c.I);
    }
}

// One row of the hull test: points is the input to Set, hull the exact outline expected, including
// its starting vertex.
struct HullCase
{
    const char* name;
    std::vector<qxVec2> points;
    std::vector<qxVec2> hull;
};

// A polygon of no area has no mass: its centre is the vertex average and it has no inertia, so that a body with it
// falls back to unit mass instead of a centre of 0/0.
TEST(qxPolygonShape, ZeroAreaPolygonHasNoMassAndItsCentreAtTheVertexAverage)
{
    struct Case
    {
        const char* name;
        float hx, hy;
        qxVec2 center;
        float angle;
    };
    const Case cases[] = {
        {"no width", 0.0f, 1.0f, qxVec2(0.0f, 0.0f), 0.0f},
        {"no height", 2.0f, 0.0f, qxVec2(0.0f, 0.0f), 0.0f},
        {"a point", 0.0f, 0.0f, qxVec2(0.0f, 0.0f), 0.0f},
        {"placed and turned", 0.0f, 1.5f, qxVec2(3.0f, -4.0f), 0.7f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qxPolygonShape polygon;
        // SetAsBox keeps zero extents, whereas Set replaces flat input by a box. With hx = 0
        // corners 0 and 1 coincide, as do 2 and 3, so four vertices remain but enclose nothing.
        polygon.SetAsBox(c.hx, c.hy, c.center, c.angle);
        qxMassData mass;
        polygon.ComputeMass(&mass, 2.5f);
        EXPECT_EQ(0.0f, mass.mass);
        EXPECT_EQ(0.0f, mass.I);
        // The average of the four corners is the centre passed in; the tolerance covers the
        // rounding of the turned corners.
        EXPECT_NEAR(c.center.x, mass.center.x, 1e-6f);
        EXPECT_NEAR(c.center.y, mass.center.y, 1e-6f);
    }

    // Three points on one line, set by hand (Set would make the 2 x 2 box of them).
    qxPolygonShape line;
    // The box's centroid stays at the origin after the vertices are overwritten, so the centre of
    // (3, 3) below can only come from the vertices: (0 + 3 + 6) / 3.
    line.SetAsBox(1.0f, 1.0f);
    line.m_count = 3;
    line.m_vertices[0].Set(0.0f, 0.0f);
    line.m_vertices[1].Set(3.0f, 3.0f);
    line.m_vertices[2].Set(6.0f, 6.0f);
    qxMassData mass;
    line.ComputeMass(&mass, 1.0f);
    EXPECT_EQ(0.0f, mass.mass);
    EXPECT_EQ(3.0f, mass.center.x);
    EXPECT_EQ(3.0f, mass.center.y);
}

TEST(qxPolygonShape, SetBuildsCounterClockwiseHullFromRightmostLowestPoint)
{
    // The first hull vertex has the greatest x, and a tie goes to the lower y: in the square (1,
    // 0) and (1, 1) tie and (1, 0) wins. Points inside, on an edge or repeated do not appear, as
    // with (1, 0) between (0, 0) and (2, 0).
    const HullCase cases[] = {
        {"square with inner point", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}}, {{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
        {"clockwise input", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
        {"collinear middle point dropped", {{0, 0}, {1, 0}, {2, 0}, {2, 1}}, {{2, 0}, {2, 1}, {0, 0}}},
        {"collinear point on the first edge", {{0, 0}, {2, 1}, {2, 0}, {2, 2}}, {{2, 0}, {2, 2}, {0, 0}}},
        {"duplicated vertices", {{0, 0}, {1, 0}, {1, 0}, {0, 1}, {0, 0}}, {{1, 0}, {0, 1}, {0, 0}}},
        {"ninth point ignored",
         {{1, 0}, {0.7f, 0.7f}, {0, 1}, {-0.7f, 0.7f}, {-1, 0}, {-0.7f, -0.7f}, {0, -1}, {0.7f, -0.7f}, {10, 0}},
         {{1, 0}, {0.7f, 0.7f}, {0, 1}, {-0.7f, 0.7f}, {-1, 0}, {-0.7f, -0.7f}, {0, -1}, {0.7f, -0.7f}}},
    };

    for (const HullCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        qxPolygonShape polygon;
        // The last row passes nine points. If the ninth, (10, 0), were used, it would be the
        // rightmost and become vertex 0.
        polygon.Set(c.points.data(), static_cast<int32>(c.points.size()));
        ExpectVertices(polygon, c.hull);
        ExpectSoundConvexPolygon(polygon);
    }
}

TEST(qxPolygonShape, HullDoesNotDependOnInputOrder)
{
    // All six points are corners of a strictly convex hexagon, so none may be dropped in either
    // order.
    const qxVec2 ordered[6] = {{3, 0}, {4, 2}, {2, 4}, {-1, 3}, {-2, 0}, {1, -2}};
    const qxVec2 shuffled[6] = {{-1, 3}, {1, -2}, {4, 2}, {-2, 0}, {3, 0}, {2, 4}};
    qxPolygonShape a, b;
    a.Set(ordered, 6);
    b.Set(shuffled, 6);
    ASSERT_EQ(a.m_count, 6);
    ASSERT_EQ(b.m_count, 6);
    EXPECT_EQ(a.m_vertices[0].x, 4.0f); // rightmost
    for (int32 i = 0; i < 6; ++i)
    {
        // The starting vertex depends on coordinates and not on input position, so both arrays
        // agree index by index without rotating one of them.
        EXPECT_EQ(a.m_vertices[i].x, b.m_vertices[i].x);
        EXPECT_EQ(a.m_vertices[i].y, b.m_vertices[i].y);
        EXPECT_EQ(a.m_normals[i].x, b.m_normals[i].x);
        EXPECT_EQ(a.m_normals[i].y, b.m_normals[i].y);
    }
    // The same vertices in the same order give the same rounding, hence exact equality.
    EXPECT_EQ(a.m_centroid.x, b.m_centroid.x);
    EXPECT_EQ(a.m_centroid.y, b.m_centroid.y);
}

TEST(qxPolygonShape, InputWithoutAreaBecomesTheTwoByTwoBox)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One unusable point discards the whole input: the last row still holds a proper triangle
    // besides its NaN point, yet the box is expected. The earlier rows have too few points or no
    // area.
    const std::vector<std::vector<qxVec2>> inputs = {
        {},
        {{3, 3}},
        {{0, 0}, {5, 1}},
        {{0, 0}, {1, 1}, {2, 2}, {3, 3}},         // collinear
        {{1, 2}, {1, 2}, {1, 2}, {1, 2}},         // coincident
        {{0, 0}, {0, 1}, {0, 2}, {0, 1}, {0, 0}}, // vertical line with repeats
        {{nan, nan}, {nan, nan}, {nan, nan}},     // nothing to wrap
        {{0, 0}, {nan, nan}, {1, 0}, {0, 1}},     // the wrap cycles through the NaN point and never closes
    };

    qxPolygonShape reference;
    reference.SetAsBox(1.0f, 1.0f);

    for (const std::vector<qxVec2>& points : inputs)
    {
        SCOPED_TRACE(points.size());
        qxPolygonShape polygon;
        // For the empty row data() may be null, so Set has to reach its fallback without reading a
        // point.
        polygon.Set(points.data(), static_cast<int32>(points.size()));
        ExpectVertices(polygon, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
        for (int32 i = 0; i < 4; ++i)
        {
            EXPECT_EQ(polygon.m_normals[i].x, reference.m_normals[i].x);
            EXPECT_EQ(polygon.m_normals[i].y, reference.m_normals[i].y);
        }
        // NaN compares unequal to everything, so these checks also catch one that leaked from the
        // input.
        EXPECT_EQ(polygon.m_centroid.x, 0.0f);
        EXPECT_EQ(polygon.m_centroid.y, 0.0f);

        qxMassData md;
        polygon.ComputeMass(&md, 1.0f);
        EXPECT_FLOAT_EQ(md.mass, 4.0f);
        EXPECT_TRUE(qxIsValid(md.I));
        EXPECT_TRUE(md.center.IsValid());
    }
}

TEST(qxPolygonShape, ValidateRejectsClockwiseAndReflexVertices)
{
    const qxVec2 clockwise[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    qxPolygonShape polygon;
    // The vertices are written directly because Set would wind them counter-clockwise and hide the
    // case. The same four points pass once they go through Set below.
    polygon.m_count = 4;
    for (int32 i = 0; i < 4; ++i)
    {
        polygon.m_vertices[i] = clockwise[i];
    }
    EXPECT_FALSE(polygon.Validate());

    polygon.Set(clockwise, 4);
    EXPECT_TRUE(polygon.Validate());

    // An arrowhead: counter-clockwise but with a reflex vertex at (0, 0.5).
    const qxVec2 arrow[4] = {{0, 2}, {-1, 0}, {0, 0.5f}, {1, 0}};
    for (int32 i = 0; i < 4; ++i)
    {
        polygon.m_vertices[i] = arrow[i];
    }
    polygon.m_count = 4;
    // At (0, 0.5) the edge (1, 0.5) is followed by (1, -0.5). Their cross product is -1, a right
    // turn, although the signed area of the whole outline is positive.
    EXPECT_FALSE(polygon.Validate());
}

TEST(qxPolygonShape, TestPointCountsTheBoundaryAsInside)
{
    qxPolygonShape box;
    box.SetAsBox(1.0f, 0.5f);
    qxTransform xf;
    // Sine and cosine are written as exactly 1 and 0. Computed from a float quarter turn, the
    // cosine would be slightly off zero and could move the boundary points below to the wrong
    // side.
    xf.position.Set(5.0f, 0.0f);
    xf.rotation.sine = 1.0f; // quarter turn: the box spans x in [4.5, 5.5], y in [-1, 1]
    xf.rotation.cosine = 0.0f;

    EXPECT_TRUE(box.TestPoint(xf, qxVec2(5.0f, 0.0f)));
    // Relative to the box this is (0.5, 1), which turned back a quarter becomes the local corner
    // (1, -0.5).
    EXPECT_TRUE(box.TestPoint(xf, qxVec2(5.5f, 1.0f))); // corner
    EXPECT_TRUE(box.TestPoint(xf, qxVec2(4.5f, 0.3f))); // edge
    EXPECT_TRUE(box.TestPoint(xf, qxVec2(5.2f, -0.9f)));
    EXPECT_FALSE(box.TestPoint(xf, qxVec2(5.6f, 0.0f)));
    EXPECT_FALSE(box.TestPoint(xf, qxVec2(5.0f, 1.1f)));
    // The first point again, now with the box at the origin: it lies outside, which shows that the
    // transform takes part.
    EXPECT_FALSE(box.TestPoint(qxTransform(qxVec2(0, 0), qxRot(0.0f)), qxVec2(5.0f, 0.0f)));
}

// One row of the ray test. fraction is measured along p1 to p2, and both it and normal are
// compared only when a hit is expected.
struct PolygonRay
{
    const char* name;
    qxVec2 p1, p2;
    float maxFraction;
    bool hit;
    float fraction;
    qxVec2 normal;
};

// From the left, the face at -0.5 is 1.5 of the ray's 4 units away: 0.375. The diagonal ray meets
// the right and top faces at the same fraction, and the right one, earlier in edge order, is
// reported. A ray along the top edge counts as inside that face and enters through the left one. A
// ray that starts inside or on the face it crosses inwards reports no hit.
TEST(qxPolygonShape, RayCastReportsTheEnteringFace)
{
    // Unit box, half extents 0.5, at the origin.
    const PolygonRay cases[] = {
        {"from the left", {-2, 0}, {2, 0}, 1.0f, true, 0.375f, {-1, 0}},
        {"from above", {0.2f, 2}, {0.2f, -2}, 1.0f, true, 0.375f, {0, 1}},
        {"into a corner diagonally", {2, 2}, {-2, -2}, 1.0f, true, 0.375f, {1, 0}},
        {"grazing the top edge", {-2, 0.5f}, {2, 0.5f}, 1.0f, true, 0.375f, {-1, 0}},
        {"ending on the face", {-2, 0}, {-0.5f, 0}, 1.0f, true, 1.0f, {-1, 0}},
        {"starting inside", {0, 0}, {2, 0}, 1.0f, false, 0, {0, 0}},
        {"starting on the face, inwards", {-0.5f, 0}, {2, 0}, 1.0f, false, 0, {0, 0}},
        {"stops short", {-2, 0}, {2, 0}, 0.3f, false, 0, {0, 0}},
        {"parallel and outside", {-2, 1}, {2, 1}, 1.0f, false, 0, {0, 0}},
        {"pointing away", {-2, 0}, {-4, 0}, 1.0f, false, 0, {0, 0}},
        {"passing a corner", {-1, 2.5f}, {2.5f, -1}, 1.0f, false, 0, {0, 0}},
    };

    qxPolygonShape box;
    box.SetAsBox(0.5f, 0.5f);

    for (const PolygonRay& c : cases)
    {
        SCOPED_TRACE(c.name);
        qxRayCastInput input;
        input.p1 = c.p1;
        input.p2 = c.p2;
        input.maxFraction = c.maxFraction;
        qxRayCastOutput output;
        bool hit = box.RayCast(&output, input, Identity(), 0);
        ASSERT_EQ(hit, c.hit);
        if (hit)
        {
            // Exact comparison is possible because the hit fractions, 0.375 and 1, have exact
            // float values.
            EXPECT_EQ(output.fraction, c.fraction);
            EXPECT_EQ(output.normal.x, c.normal.x);
            EXPECT_EQ(output.normal.y, c.normal.y);
        }
    }
}

TEST(qxPolygonShape, RayCastOnAMovedAndTurnedPolygon)
{
    qxPolygonShape box;
    box.SetAsBox(1.0f, 0.5f); // turned a quarter at (5, 0): spans x in [4.5, 5.5]
    qxTransform xf;
    xf.Set(qxVec2(5.0f, 0.0f), 0.5f * qx_pi);

    qxRayCastInput input;
    input.p1.Set(0.0f, 0.0f);
    input.p2.Set(10.0f, 0.0f);
    input.maxFraction = 1.0f;
    qxRayCastOutput output;
    ASSERT_TRUE(box.RayCast(&output, input, xf, 0));
    // The near face is at x = 4.5 on a ray 10 long. It is the box's local top face, whose normal
    // (0, 1) the quarter turn carries to (-1, 0).
    EXPECT_NEAR(output.fraction, 0.45f, 1e-6f);
    EXPECT_NEAR(output.normal.x, -1.0f, 1e-6f);
    EXPECT_NEAR(output.normal.y, 0.0f, 1e-6f);
}

TEST(qxPolygonShape, ComputeAABBCoversTheTurnedPolygonAndItsSkin)
{
    qxPolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    qxAABB aabb;
    box.ComputeAABB(&aabb, Identity(), 0);
    // 0.51 is the half extent of 0.5 plus the skin of 0.01.
    EXPECT_FLOAT_EQ(aabb.lower.x, -0.51f);
    EXPECT_FLOAT_EQ(aabb.lower.y, -0.51f);
    EXPECT_FLOAT_EQ(aabb.upper.x, 0.51f);
    EXPECT_FLOAT_EQ(aabb.upper.y, 0.51f);

    qxTransform xf;
    xf.Set(qxVec2(1.0f, 2.0f), 0.25f * qx_pi);
    box.ComputeAABB(&aabb, xf, 0);
    // At 45 degrees a corner reaches half the diagonal, sqrt(0.5) = 0.707. The skin is added along
    // the axes after the turn, so it counts as 0.01 and not as 0.01 * sqrt(2).
    const float reach = sqrtf(0.5f) + 0.01f;
    EXPECT_NEAR(aabb.lower.x, 1.0f - reach, 1e-6f);
    EXPECT_NEAR(aabb.upper.x, 1.0f + reach, 1e-6f);
    EXPECT_NEAR(aabb.lower.y, 2.0f - reach, 1e-6f);
    EXPECT_NEAR(aabb.upper.y, 2.0f + reach, 1e-6f);
}

TEST(qxPolygonShape, CloneCopiesTheWholePolygon)
{
    qxBlockAllocator allocator;
    const qxVec2 points[5] = {{0, 0}, {2, 0}, {3, 1}, {1, 3}, {-1, 1}};
    qxPolygonShape polygon;
    polygon.Set(points, 5);

    qxShape* clone = polygon.Clone(&allocator);
    // Has to come before the cast, since static_cast does not check the type.
    ASSERT_EQ(clone->GetType(), qxShape::polygon);
    const qxPolygonShape* copy = static_cast<const qxPolygonShape*>(clone);
    ASSERT_EQ(copy->m_count, polygon.m_count);
    EXPECT_EQ(copy->m_radius, polygon.m_radius);
    EXPECT_EQ(copy->m_centroid.x, polygon.m_centroid.x);
    for (int32 i = 0; i < polygon.m_count; ++i)
    {
        EXPECT_EQ(copy->m_vertices[i].x, polygon.m_vertices[i].x);
        EXPECT_EQ(copy->m_normals[i].y, polygon.m_normals[i].y);
    }

    // The clone lives in the allocator's memory, so delete would be wrong. The destructor runs
    // first, then the block goes back with the size of the concrete type, because the pointer is
    // only a qxShape.
    clone->~qxShape();
    allocator.Free(clone, sizeof(qxPolygonShape));
}
} // namespace
