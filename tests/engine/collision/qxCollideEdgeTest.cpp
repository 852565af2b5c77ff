#include "engine/collision/qxCollision.h"
#include "engine/collision/internal/qxEPCollider.h"
#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

qxTransform MakeTransform(float x, float y, float angle)
{
    qxTransform xf;
    xf.Set(qxVec2(x, y), angle);
    return xf;
}

// The four feature bytes share storage with key, so a whole id can be compared as one number.
qxContactID MakeID(uint8 indexA, uint8 indexB, uint8 typeA, uint8 typeB)
{
    qxContactID id;
    id.cf.indexA = indexA;
    id.cf.indexB = indexB;
    id.cf.typeA = typeA;
    id.cf.typeB = typeB;
    return id;
}

// Neighbours are not given here; a test that needs them sets the flags and vertices on the result.
qxEdgeShape MakeEdge(qxVec2 v1, qxVec2 v2)
{
    qxEdgeShape edge;
    edge.Set(v1, v2);
    return edge;
}

const uint8 kVertex = qxContactFeature::vertex;
const uint8 kFace = qxContactFeature::face;

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Edge against circle

struct EdgeCircleCase
{
    const char* name;
    // When this is false, the vertex in the row is just a filler.
    bool hasVertex0;
    qxVec2 vertex0;
    bool hasVertex3;
    qxVec2 vertex3;
    // The wanted world centre. The circle has an offset of its own, so the test has to derive the
    // transform from it.
    qxVec2 center;
    float radius;
    int32 pointCount;
    // In rows with no points, this and the fields after it are fillers that are not compared.
    qxManifold::Type type;
    qxVec2 localNormal;
    qxVec2 localPoint;
    uint32 key;
};

TEST(CollideEdgeAndCircle, RegionsAndNeighbours)
{
    // Edge from (-1, 0) to (1, 0) with skin 0.01, so the touching distance is radius + 0.01.
    const qxVec2 none(0.0f, 0.0f);
    const qxVec2 zero(0.0f, 0.0f);
    const qxVec2 p1(-1.0f, 0.0f), p2(1.0f, 0.0f);
    // The end rows turn on the distance to the vertex: (1.3, 0.1) is about 0.316 from vertex2 and
    // touches, while (-1.4, 0.4) is about 0.566 from vertex1 and does not. The centre (-1.2, 0.4)
    // is about 0.447 away and near enough to touch, so the neighbour decides: a collinear previous
    // segment has it over its own face and takes it, while one coming up from (-1, -2) ends below
    // it and leaves the corner to this edge.
    const EdgeCircleCase cases[] = {
        {"resting on the face from above", false, none, false, none, qxVec2(0.2f, 0.5f), 0.5f, 1, qxManifold::faceA,
         qxVec2(0.0f, 1.0f), p1, MakeID(0, 0, kFace, kVertex).key},
        {"resting on the face from below", false, none, false, none, qxVec2(-0.3f, -0.505f), 0.5f, 1, qxManifold::faceA,
         qxVec2(0.0f, -1.0f), p1, MakeID(0, 0, kFace, kVertex).key},
        {"just beyond the skin", false, none, false, none, qxVec2(0.0f, 0.5101f), 0.5f, 0, qxManifold::circles, zero,
         zero, 0},
        {"free end at vertex2", false, none, false, none, qxVec2(1.3f, 0.1f), 0.5f, 1, qxManifold::circles, zero, p2,
         MakeID(1, 0, kVertex, kVertex).key},
        {"free end at vertex1", false, none, false, none, qxVec2(-1.4f, -0.2f), 0.5f, 1, qxManifold::circles, zero, p1,
         MakeID(0, 0, kVertex, kVertex).key},
        {"too far from vertex1", false, none, false, none, qxVec2(-1.4f, 0.4f), 0.5f, 0, qxManifold::circles, zero,
         zero, 0},
        {"over the previous collinear segment", true, qxVec2(-3.0f, 0.0f), false, none, qxVec2(-1.2f, 0.4f), 0.5f, 0,
         qxManifold::circles, zero, zero, 0},
        {"over the next collinear segment", false, none, true, qxVec2(3.0f, 0.0f), qxVec2(1.2f, 0.4f), 0.5f, 0,
         qxManifold::circles, zero, zero, 0},
        {"outside a corner whose neighbour turns away", true, qxVec2(-1.0f, -2.0f), false, none, qxVec2(-1.2f, 0.4f),
         0.5f, 1, qxManifold::circles, zero, p1, MakeID(0, 0, kVertex, kVertex).key},
        {"outside a corner at vertex2", false, none, true, qxVec2(1.0f, -2.0f), qxVec2(1.2f, 0.4f), 0.5f, 1,
         qxManifold::circles, zero, p2, MakeID(1, 0, kVertex, kVertex).key},
        {"neighbours do not affect the face", true, qxVec2(-3.0f, 0.0f), true, qxVec2(3.0f, 0.0f), qxVec2(0.9f, 0.3f),
         0.3f, 1, qxManifold::faceA, qxVec2(0.0f, 1.0f), p1, MakeID(0, 0, kFace, kVertex).key},
    };

    for (const EdgeCircleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        qxEdgeShape edge = MakeEdge(p1, p2);
        edge.m_hasVertex0 = c.hasVertex0;
        edge.m_vertex0 = c.vertex0;
        edge.m_hasVertex3 = c.hasVertex3;
        edge.m_vertex3 = c.vertex3;
        qxCircleShape circle;
        circle.m_radius = c.radius;
        circle.m_p.Set(0.25f, -0.5f); // an off-centre circle, to see that its local centre is kept
        // With no rotation the world centre is position plus (0.25, -0.5), so the offset is
        // subtracted to put the centre where the row wants it.
        qxTransform xfB = MakeTransform(c.center.x - 0.25f, c.center.y + 0.5f, 0.0f);

        qxManifold manifold;
        // An impossible count, so that rows without contact prove that zero was written.
        manifold.pointCount = -1;
        qxCollideEdgeAndCircle(&manifold, &edge, MakeTransform(0.0f, 0.0f, 0.0f), &circle, xfB);
        ASSERT_EQ(manifold.pointCount, c.pointCount);
        if (c.pointCount == 0)
        {
            continue;
        }
        EXPECT_EQ(manifold.type, c.type);
        EXPECT_FLOAT_EQ(manifold.localNormal.x, c.localNormal.x);
        EXPECT_FLOAT_EQ(manifold.localNormal.y, c.localNormal.y);
        EXPECT_EQ(manifold.localPoint.x, c.localPoint.x);
        EXPECT_EQ(manifold.localPoint.y, c.localPoint.y);
        // The local centre is reported unchanged, whichever region of the edge was hit.
        EXPECT_EQ(manifold.points[0].localPoint.x, 0.25f);
        EXPECT_EQ(manifold.points[0].localPoint.y, -0.5f);
        EXPECT_EQ(manifold.points[0].id.key, c.key);
    }
}

// On an edge of no length (two equal chain points), a circle whose centre is not finite lands in no vertex region
// and reaches the face test, where the edge has no face: no contact (it used to stop at an assertion there).
TEST(CollideEdgeAndCircle, EdgeOfNoLengthHasNoFaceForACircleOutsideTheFloats)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    qxEdgeShape edge;
    edge.Set(qxVec2(1.0f, 2.0f), qxVec2(1.0f, 2.0f));
    qxCircleShape circle;
    circle.m_radius = 0.5f;
    // The edge vector is zero, so a finite centre projects to 0 and falls in a vertex region. With
    // NaN the products stay NaN and each comparison is false, so no region claims the circle.
    circle.m_p.Set(nan, 2.2f);
    qxManifold manifold;
    manifold.pointCount = 7;
    const qxTransform identity(qxVec2(0.0f, 0.0f), qxRot(0.0f));
    qxCollideEdgeAndCircle(&manifold, &edge, identity, &circle, identity);
    EXPECT_EQ(0, manifold.pointCount);
}

TEST(CollideEdgeAndCircle, PreviousSegmentReportsWhatThisOneSuppresses)
{
    // A chain of two collinear segments; the circle sits over the first one's face, near the shared vertex.
    qxVec2 points[3] = {qxVec2(-3.0f, 0.0f), qxVec2(-1.0f, 0.0f), qxVec2(1.0f, 0.0f)};
    qxChainShape chain;
    chain.CreateChain(points, 3);
    qxCircleShape circle;
    circle.m_radius = 0.5f;
    qxTransform xfA = MakeTransform(0.0f, 0.0f, 0.0f);
    qxTransform xfB = MakeTransform(-1.2f, 0.45f, 0.0f);

    qxEdgeShape first, second;
    // Child 0 runs from -3 to -1 and knows the vertex after it; child 1 runs from -1 to 1 and
    // knows the one before it.
    chain.GetChildEdge(&first, 0);
    chain.GetChildEdge(&second, 1);

    qxManifold m0, m1;
    qxCollideEdgeAndCircle(&m0, &first, xfA, &circle, xfB);
    // The centre is about 0.492 from the shared vertex, within 0.51, so without its neighbour the
    // second segment would add a contact of its own. With it, the circle gets one contact instead
    // of two.
    qxCollideEdgeAndCircle(&m1, &second, xfA, &circle, xfB);
    EXPECT_EQ(m1.pointCount, 0);
    ASSERT_EQ(m0.pointCount, 1);
    EXPECT_EQ(m0.type, qxManifold::faceA);

    qxWorldManifold wm;
    wm.Initialize(&m0, xfA, first.m_radius, xfB, circle.m_radius);
    EXPECT_FLOAT_EQ(wm.normal.x, 0.0f);
    EXPECT_FLOAT_EQ(wm.normal.y, 1.0f);
}

TEST(CollideEdgeAndCircle, WorksInTheEdgesFrame)
{
    // The edge is turned upright and moved; the circle touches its face from the left in world terms.
    qxEdgeShape edge = MakeEdge(qxVec2(-1.0f, 0.0f), qxVec2(1.0f, 0.0f));
    // A quarter turn makes the edge run from (2, 2) up to (2, 4), and its local normal (0, 1)
    // becomes (-1, 0) in the world.
    qxTransform xfA = MakeTransform(2.0f, 3.0f, 0.5f * qx_pi);
    qxCircleShape circle;
    circle.m_radius = 0.5f;
    // The circle's angle of one radian must have no effect, since its centre is at its own origin.
    qxTransform xfB = MakeTransform(1.5f, 3.2f, 1.0f);

    qxManifold manifold;
    qxCollideEdgeAndCircle(&manifold, &edge, xfA, &circle, xfB);
    ASSERT_EQ(manifold.pointCount, 1);
    EXPECT_EQ(manifold.type, qxManifold::faceA);

    qxWorldManifold wm;
    wm.Initialize(&manifold, xfA, edge.m_radius, xfB, circle.m_radius);
    EXPECT_NEAR(wm.normal.x, -1.0f, 1.0e-6f);
    EXPECT_NEAR(wm.normal.y, 0.0f, 1.0e-6f);
    // Midway between the edge's skin at x = 1.99 and the circle's surface at x = 2.0.
    EXPECT_NEAR(wm.points[0].x, 1.995f, 1.0e-5f);
    EXPECT_NEAR(wm.points[0].y, 3.2f, 1.0e-5f);
}

// ---------------------------------------------------------------------------------------------------------------
// Edge against polygon: side and normal limits

namespace
{

// Names a normal of the collider or its opposite. The normals exist only after Collide has run, so
// the table stores names and Resolve looks up the values afterwards.
enum Limit
{
    N0,
    N1,
    N2,
    minusN0,
    minusN1,
    minusN2
};

// Must be called after Collide, on the collider that ran it; before that the normals are not those
// of the row.
qxVec2 Resolve(const qxEPCollider& collider, Limit limit)
{
    switch (limit)
    {
    case N0:
        return collider.m_normal0;
    case N1:
        return collider.m_normal1;
    case N2:
        return collider.m_normal2;
    case minusN0:
        return -collider.m_normal0;
    case minusN1:
        return -collider.m_normal1;
    case minusN2:
        return -collider.m_normal2;
    }
    // The six names return above. A zero vector equals no unit normal, so a stray value would fail
    // the comparison.
    return qxVec2(0.0f, 0.0f);
}

struct LimitsCase
{
    const char* name;
    bool hasVertex0;
    qxVec2 vertex0;
    bool hasVertex3;
    qxVec2 vertex3;
    qxVec2 centroid; // where the small box sits, in the edge's frame
    // True when the box counts as being on the side N1 points to, which is not always the side of
    // the edge itself: a neighbour can change the answer.
    bool front;
    // The ends of the range of polygon normals that may become the contact normal. In front, lower
    // comes from vertex0 and upper from vertex3: a convex corner opens the range to the
    // neighbour's normal, a concave one stops it at N1 and a free end opens it to -N1. At the back
    // the two swap: lower comes from vertex3 and upper from vertex0, with -N1 for a convex corner,
    // the neighbour's negated normal for a concave one and N1 for a free end.
    Limit lower, upper;
};

} // namespace

TEST(EPCollider, SideAndNormalLimitsForEveryNeighbourhood)
{
    // The edge runs from (-1, 0) to (1, 0), so its own normal N1 is (0, -1): the front side is below.
    // (-2, 1) before it and (2, 1) after it make convex corners; (-2, -1) and (2, -1) concave ones.
    const qxVec2 convex0(-2.0f, 1.0f), concave0(-2.0f, -1.0f);
    const qxVec2 convex3(2.0f, 1.0f), concave3(2.0f, -1.0f);
    const qxVec2 none(0.0f, 0.0f);
    const qxVec2 below(0.0f, -0.5f), above(0.0f, 0.5f);
    // With two convex corners it is enough to be in front of one segment: (-3, 0.5) is above the
    // edge but on the front side of the previous segment, whose normal points along (-1, -1). With
    // a concave corner being below the edge is not enough: (3, -0.5) is behind the next segment,
    // whose normal also points along (-1, -1), so it counts as back.
    const LimitsCase cases[] = {
        {"both convex, front", true, convex0, true, convex3, below, true, N0, N2},
        {"both convex, back", true, convex0, true, convex3, above, false, minusN1, minusN1},
        {"both convex, front through the previous segment only", true, convex0, true, convex3, qxVec2(-3.0f, 0.5f),
         true, N0, N2},
        {"convex1 only, front", true, convex0, true, concave3, below, true, N0, N1},
        {"convex1 only, back", true, convex0, true, concave3, above, false, minusN2, minusN1},
        {"convex1 only, back below the edge but behind the next segment", true, convex0, true, concave3,
         qxVec2(3.0f, -0.5f), false, minusN2, minusN1},
        {"convex2 only, front", true, concave0, true, convex3, below, true, N1, N2},
        {"convex2 only, back", true, concave0, true, convex3, above, false, minusN1, minusN0},
        {"convex2 only, back below the edge but behind the previous segment", true, concave0, true, convex3,
         qxVec2(-3.0f, -0.5f), false, minusN1, minusN0},
        {"neither convex, front", true, concave0, true, concave3, below, true, N1, N1},
        {"neither convex, back", true, concave0, true, concave3, above, false, minusN2, minusN0},
        {"neither convex, back behind one segment", true, concave0, true, concave3, qxVec2(3.0f, -0.5f), false, minusN2,
         minusN0},
        {"vertex0 convex, front", true, convex0, false, none, below, true, N0, minusN1},
        {"vertex0 convex, back", true, convex0, false, none, above, false, N1, minusN1},
        {"vertex0 convex, front through the previous segment", true, convex0, false, none, qxVec2(-3.0f, 0.5f), true,
         N0, minusN1},
        {"vertex0 concave, front", true, concave0, false, none, below, true, N1, minusN1},
        {"vertex0 concave, back", true, concave0, false, none, above, false, N1, minusN0},
        {"vertex0 concave, back behind the previous segment", true, concave0, false, none, qxVec2(-3.0f, -0.5f), false,
         N1, minusN0},
        {"vertex3 convex, front", false, none, true, convex3, below, true, minusN1, N2},
        {"vertex3 convex, back", false, none, true, convex3, above, false, minusN1, N1},
        {"vertex3 convex, front through the next segment", false, none, true, convex3, qxVec2(3.0f, 0.5f), true,
         minusN1, N2},
        {"vertex3 concave, front", false, none, true, concave3, below, true, minusN1, N1},
        {"vertex3 concave, back", false, none, true, concave3, above, false, minusN2, N1},
        {"vertex3 concave, back behind the next segment", false, none, true, concave3, qxVec2(3.0f, -0.5f), false,
         minusN2, N1},
        {"no neighbours, front", false, none, false, none, below, true, minusN1, minusN1},
        {"no neighbours, back", false, none, false, none, above, false, N1, N1},
        {"no neighbours, centroid on the line counts as front", false, none, false, none, qxVec2(0.0f, 0.0f), true,
         minusN1, minusN1},
    };

    qxPolygonShape box;
    // Small, so that the centroid decides the side while the box stays clear of the edge in all
    // rows but the last.
    box.SetAsBox(0.1f, 0.1f);
    for (const LimitsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        qxEdgeShape edge = MakeEdge(qxVec2(-1.0f, 0.0f), qxVec2(1.0f, 0.0f));
        edge.m_hasVertex0 = c.hasVertex0;
        edge.m_vertex0 = c.vertex0;
        edge.m_hasVertex3 = c.hasVertex3;
        edge.m_vertex3 = c.vertex3;

        qxEPCollider collider;
        qxManifold manifold;
        // In those rows the box is 0.4 away, far past the radius of 0.02, so the limits have to be
        // set before the search gives up for lack of contact. The manifold itself is not looked
        // at.
        collider.Collide(&manifold, &edge, MakeTransform(0.0f, 0.0f, 0.0f), &box,
                         MakeTransform(c.centroid.x, c.centroid.y, 0.0f));

        EXPECT_EQ(collider.m_normal1.x, 0.0f);
        EXPECT_EQ(collider.m_normal1.y, -1.0f);
        EXPECT_EQ(collider.m_front, c.front);
        // The normal used for the edge points to the side the box is on. Negating (0, -1) gives
        // minus zero in x, which compares equal to zero.
        qxVec2 expectedNormal = c.front ? collider.m_normal1 : -collider.m_normal1;
        EXPECT_EQ(collider.m_normal.x, expectedNormal.x);
        EXPECT_EQ(collider.m_normal.y, expectedNormal.y);
        qxVec2 lower = Resolve(collider, c.lower);
        qxVec2 upper = Resolve(collider, c.upper);
        EXPECT_EQ(collider.m_lowerLimit.x, lower.x);
        EXPECT_EQ(collider.m_lowerLimit.y, lower.y);
        EXPECT_EQ(collider.m_upperLimit.x, upper.x);
        EXPECT_EQ(collider.m_upperLimit.y, upper.y);
        // The skins of both shapes together, 0.01 each.
        EXPECT_EQ(collider.m_radius, 0.02f);
    }
}

TEST(EPCollider, NeighbourNormalsPointOutward)
{
    qxEdgeShape edge = MakeEdge(qxVec2(-1.0f, 0.0f), qxVec2(1.0f, 0.0f));
    edge.m_hasVertex0 = true;
    // A segment with direction (x, y) has the normal (y, -x) scaled to length one. From (-1, 2) to
    // (-1, 0) the direction is (0, -2), which gives (-1, 0). This corner is convex and the one at
    // the other end is concave, yet the normals agree, since they depend on the direction of
    // travel alone.
    edge.m_vertex0.Set(-1.0f, 2.0f);
    edge.m_hasVertex3 = true;
    edge.m_vertex3.Set(1.0f, -2.0f);
    qxPolygonShape box;
    box.SetAsBox(0.1f, 0.1f);
    qxEPCollider collider;
    qxManifold manifold;
    collider.Collide(&manifold, &edge, MakeTransform(0.0f, 0.0f, 0.0f), &box, MakeTransform(0.0f, -0.5f, 0.0f));
    // Segment 0 runs down to (-1, 0): its right-hand normal is (-1, 0). Segment 2 runs down from (1, 0): (-1, 0).
    EXPECT_FLOAT_EQ(collider.m_normal0.x, -1.0f);
    EXPECT_FLOAT_EQ(collider.m_normal0.y, 0.0f);
    EXPECT_FLOAT_EQ(collider.m_normal2.x, -1.0f);
    EXPECT_FLOAT_EQ(collider.m_normal2.y, 0.0f);
}

// ---------------------------------------------------------------------------------------------------------------
// Edge against polygon: manifolds

TEST(CollideEdgeAndPolygon, BothSidesOfAFreeEdgeCollide)
{
    qxEdgeShape edge = MakeEdge(qxVec2(-2.0f, 0.0f), qxVec2(2.0f, 0.0f));
    qxPolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    qxTransform xfA = MakeTransform(0.0f, 0.0f, 0.0f);

    struct Case
    {
        const char* name;
        float y;
        float normalY;
    };
    // The box's half height is 0.5, so in both rows its face lies exactly on the line. A free edge
    // has no preferred side, so the normal has to follow the box.
    const Case cases[] = {{"above", 0.5f, 1.0f}, {"below", -0.5f, -1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qxTransform xfB = MakeTransform(0.3f, c.y, 0.0f);
        qxManifold manifold;
        qxCollideEdgeAndPolygon(&manifold, &edge, xfA, &box, xfB);
        ASSERT_EQ(manifold.pointCount, 2);
        EXPECT_EQ(manifold.type, qxManifold::faceA);
        EXPECT_EQ(manifold.localNormal.x, 0.0f);
        EXPECT_EQ(manifold.localNormal.y, c.normalY);

        qxWorldManifold wm;
        wm.Initialize(&manifold, xfA, edge.m_radius, xfB, box.m_radius);
        EXPECT_EQ(wm.normal.y, c.normalY);
        // The two points are the ends of the box's face touching the edge, on the surface of the edge.
        EXPECT_FLOAT_EQ(qxMin(wm.points[0].x, wm.points[1].x), -0.2f);
        // The box spans 0.3 - 0.5 = -0.2 to 0.3 + 0.5 = 0.8. Min and max are used because the
        // order of the two points is not part of the check.
        EXPECT_FLOAT_EQ(qxMax(wm.points[0].x, wm.points[1].x), 0.8f);
        for (int32 i = 0; i < 2; ++i)
        {
            // The skins reach 0.01 past each surface from opposite sides, so the point midway
            // between them falls back on the line.
            EXPECT_NEAR(wm.points[i].y, 0.0f, 1.0e-6f);
            EXPECT_EQ(manifold.points[i].id.cf.typeA, kFace);
            EXPECT_EQ(manifold.points[i].id.cf.typeB, kVertex);
        }
        // Points are matched between steps by key, so two points with the same key could not be
        // told apart.
        EXPECT_NE(manifold.points[0].id.key, manifold.points[1].id.key);
    }

    // Beyond both skins there is nothing.
    qxManifold apart;
    // The gaps are 0.0201 and 0.0199, just either side of the 0.02 that the two skins give
    // together.
    qxCollideEdgeAndPolygon(&apart, &edge, xfA, &box, MakeTransform(0.0f, 0.5201f, 0.0f));
    EXPECT_EQ(apart.pointCount, 0);
    qxCollideEdgeAndPolygon(&apart, &edge, xfA, &box, MakeTransform(0.0f, 0.5199f, 0.0f));
    EXPECT_EQ(apart.pointCount, 2);
}

TEST(CollideEdgeAndPolygon, BoxSlidesOverAnInnerChainVertexWithoutCatching)
{
    // Two collinear segments meeting at the origin, walked left to right so the box rests on their back side.
    qxVec2 points[3] = {qxVec2(-4.0f, 0.0f), qxVec2(0.0f, 0.0f), qxVec2(4.0f, 0.0f)};
    qxChainShape chain;
    chain.CreateChain(points, 3);
    qxEdgeShape children[2];
    // Each child brings the far end of the other as its neighbour, and that is what lets it reject
    // the box's side faces.
    chain.GetChildEdge(&children[0], 0);
    chain.GetChildEdge(&children[1], 1);
    qxPolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    qxTransform xfA = MakeTransform(0.0f, 0.0f, 0.0f);

    // The box has sunk 0.02 into the ground, as it does under gravity between position corrections, and slides
    // across the joint in small steps.
    int32 contacts = 0;
    for (int32 step = 0; step <= 120; ++step)
    {
        // Runs from -1.5 to 1.5, so the box starts wholly over the first segment and ends wholly
        // over the second.
        float x = -1.5f + 0.025f * static_cast<float>(step);
        SCOPED_TRACE(x);
        qxTransform xfB = MakeTransform(x, 0.48f, 0.0f);
        for (const qxEdgeShape& child : children)
        {
            qxManifold manifold;
            qxCollideEdgeAndPolygon(&manifold, &child, xfA, &box, xfB);
            if (manifold.pointCount == 0)
            {
                // A segment the box is not over gives no points, which is expected away from the
                // joint.
                continue;
            }
            ++contacts;
            EXPECT_EQ(manifold.type, qxManifold::faceA);
            qxWorldManifold wm;
            wm.Initialize(&manifold, xfA, child.m_radius, xfB, box.m_radius);
            // Compared exactly, because even a slight sideways part would slow the box at the
            // joint.
            EXPECT_EQ(wm.normal.x, 0.0f);
            EXPECT_EQ(wm.normal.y, 1.0f);
        }
    }
    // There are 121 positions, so a higher count means that in at least one of them both segments
    // touched the box. The normals were therefore checked across the joint too.
    EXPECT_GT(contacts, 121);

    // The same box against the bare second segment, with no neighbour to rule out its side face, does catch.
    qxEdgeShape bare = MakeEdge(qxVec2(0.0f, 0.0f), qxVec2(4.0f, 0.0f));
    qxManifold caught;
    // The box's right side is at 0.005, so it is 0.005 past the tip but 0.02 deep in the face. The
    // shallower side face wins, and the box is pushed back to the left.
    qxTransform xfB = MakeTransform(-0.495f, 0.48f, 0.0f);
    qxCollideEdgeAndPolygon(&caught, &bare, xfA, &box, xfB);
    ASSERT_GT(caught.pointCount, 0);
    EXPECT_EQ(caught.type, qxManifold::faceB);
    qxWorldManifold wm;
    wm.Initialize(&caught, xfA, bare.m_radius, xfB, box.m_radius);
    EXPECT_FLOAT_EQ(wm.normal.x, -1.0f);
    // While the chain's second segment rules that face out.
    qxManifold smooth;
    // The previous segment is collinear, so the range of normals narrows to straight up and the
    // side face falls outside it.
    qxCollideEdgeAndPolygon(&smooth, &children[1], xfA, &box, xfB);
    ASSERT_GT(smooth.pointCount, 0);
    EXPECT_EQ(smooth.type, qxManifold::faceA);
}

TEST(CollideEdgeAndPolygon, PolygonFaceAsReferenceGivesSwappedIds)
{
    // An upright edge whose tip pokes 0.005 into the bottom face of a box turned a quarter turn, so that the
    // bottom face is the box's face 3.
    qxEdgeShape edge = MakeEdge(qxVec2(0.0f, -1.0f), qxVec2(0.0f, 0.0f));
    qxPolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    qxTransform xfA = MakeTransform(0.0f, 0.0f, 0.0f);
    // The box spans x from -0.4 to 0.6 and its bottom is at -0.005. Against the edge's own normal
    // it is 0.4 deep and against its bottom face just 0.005, so that face becomes the reference.
    qxTransform xfB = MakeTransform(0.1f, 0.495f, 0.5f * qx_pi);

    qxManifold manifold;
    qxCollideEdgeAndPolygon(&manifold, &edge, xfA, &box, xfB);
    // The edge's other end, at (0, -1), is almost a full unit below the face, so the tip alone
    // remains.
    ASSERT_EQ(manifold.pointCount, 1);
    EXPECT_EQ(manifold.type, qxManifold::faceB);
    // The reference face is given in the box's own frame.
    EXPECT_EQ(manifold.localNormal.x, box.m_normals[3].x);
    EXPECT_EQ(manifold.localNormal.y, box.m_normals[3].y);
    EXPECT_EQ(manifold.localPoint.x, box.m_vertices[3].x);
    EXPECT_EQ(manifold.localPoint.y, box.m_vertices[3].y);
    // The point is the edge's tip, in the edge's frame; the face is named as the first feature.
    EXPECT_EQ(manifold.points[0].localPoint.x, 0.0f);
    EXPECT_EQ(manifold.points[0].localPoint.y, 0.0f);
    EXPECT_EQ(manifold.points[0].id.key, MakeID(3, 0, kFace, kVertex).key);

    qxWorldManifold wm;
    wm.Initialize(&manifold, xfA, edge.m_radius, xfB, box.m_radius);
    EXPECT_NEAR(wm.normal.x, 0.0f, 1.0e-6f);
    // The world normal points from the edge to the box, opposite to the outward normal of the
    // box's bottom face, so a faceB manifold has to be flipped.
    EXPECT_NEAR(wm.normal.y, 1.0f, 1.0e-6f);
}

TEST(CollideEdgeAndPolygon, FeatureIdsPersistAsTheBoxMoves)
{
    qxVec2 points[3] = {qxVec2(-4.0f, 0.0f), qxVec2(0.0f, 0.0f), qxVec2(4.0f, 0.0f)};
    qxChainShape chain;
    chain.CreateChain(points, 3);
    qxEdgeShape child;
    chain.GetChildEdge(&child, 1);
    qxPolygonShape box;
    box.SetAsBox(0.4f, 0.3f);
    qxTransform xfA = MakeTransform(0.0f, 0.0f, 0.0f);

    // A box rocking gently and drifting along the segment: the same two features stay in touch.
    qxManifold previous;
    // Zero means that there is no earlier step to compare with, so the first pass skips the
    // comparison.
    previous.pointCount = 0;
    for (int32 step = 0; step < 30; ++step)
    {
        SCOPED_TRACE(step);
        float s = static_cast<float>(step);
        float angle = 0.02f * qxSin(0.7f * s);
        // The box spans about 0.6 to 2.3 at most, well inside the segment from 0 to 4, so the ends
        // never clip it and change its features. A tilt of 0.02 lifts a corner by about 0.008,
        // which keeps it within the two skins.
        qxTransform xfB = MakeTransform(1.0f + 0.03f * s, 0.295f + 0.002f * qxCos(s), angle);
        qxManifold manifold;
        qxCollideEdgeAndPolygon(&manifold, &child, xfA, &box, xfB);
        ASSERT_EQ(manifold.pointCount, 2);
        if (previous.pointCount == 2)
        {
            qxPointState state1[2], state2[2];
            // state2 describes the points of the new manifold. Both manifolds have two points, so
            // when both new ones persist no old one can have been dropped.
            qxGetPointStates(state1, state2, &previous, &manifold);
            EXPECT_EQ(state2[0], pointPersisted);
            EXPECT_EQ(state2[1], pointPersisted);
        }
        previous = manifold;
    }
}

TEST(CollideEdgeAndPolygon, SeparatingPolygonAxisMeansNoContact)
{
    // A box beside the end of a free edge, its face 0.03 away from the tip: beyond the 0.02 collider radius.
    qxEdgeShape edge = MakeEdge(qxVec2(-1.0f, 0.0f), qxVec2(1.0f, 0.0f));
    qxPolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    qxManifold manifold;
    // The box spans y from -0.3 to 0.7, so it overlaps the line in height and the edge's own
    // normal does not separate them. Its left face, at x = 1.03, is the one axis that shows the
    // gap.
    qxCollideEdgeAndPolygon(&manifold, &edge, MakeTransform(0.0f, 0.0f, 0.0f), &box, MakeTransform(1.53f, 0.2f, 0.0f));
    EXPECT_EQ(manifold.pointCount, 0);

    // At 0.01 the box's face is the reference and touches the tip.
    qxCollideEdgeAndPolygon(&manifold, &edge, MakeTransform(0.0f, 0.0f, 0.0f), &box, MakeTransform(1.51f, 0.2f, 0.0f));
    // The other end of the edge is two units further away, so a single point is left.
    ASSERT_EQ(manifold.pointCount, 1);
    EXPECT_EQ(manifold.type, qxManifold::faceB);
    // With the box's face as the reference, the point is stored in the edge's frame and is the tip
    // itself.
    EXPECT_EQ(manifold.points[0].localPoint.x, 1.0f);
}

TEST(CollideEdgeAndPolygon, IncidentFaceMustKeepBothClippedPoints)
{
    // Child 0 of a straight chain, with the box resting 0.005 deep near its right end.
    qxVec2 points[3] = {qxVec2(-1.0f, 0.0f), qxVec2(1.0f, 0.0f), qxVec2(3.0f, 0.0f)};
    qxChainShape chain;
    chain.CreateChain(points, 3);
    qxEdgeShape first, second;
    chain.GetChildEdge(&first, 0);
    chain.GetChildEdge(&second, 1);
    qxPolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    qxTransform xfA = MakeTransform(0.0f, 0.0f, 0.0f);

    struct Case
    {
        const char* name;
        float x;
        int32 pointCount;
    };
    // The box's left side is at x - 0.5, that is 0.99, 1.0 and 1.01 against an end vertex at 1.0.
    // The first row leaves a strip 0.01 wide, enough for two points. A lone point is dropped
    // rather than kept, which is the rule being tested.
    const Case cases[] = {
        {"straddling the end: clipped at the end vertex", 1.49f, 2},
        {"box corner exactly on the end: one point survives, so none", 1.5f, 0},
        {"wholly past the end", 1.51f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qxTransform xfB = MakeTransform(c.x, 0.495f, 0.0f);
        qxManifold manifold;
        qxCollideEdgeAndPolygon(&manifold, &first, xfA, &box, xfB);
        ASSERT_EQ(manifold.pointCount, c.pointCount);
        if (c.pointCount == 2)
        {
            qxWorldManifold wm;
            wm.Initialize(&manifold, xfA, first.m_radius, xfB, box.m_radius);
            EXPECT_FLOAT_EQ(qxMin(wm.points[0].x, wm.points[1].x), c.x - 0.5f);
            // The box's face goes on to 1.99, but clipping cuts it off at the end of the segment.
            EXPECT_FLOAT_EQ(qxMax(wm.points[0].x, wm.points[1].x), 1.0f);
        }

        // The next segment carries the box instead.
        qxManifold next;
        qxCollideEdgeAndPolygon(&next, &second, xfA, &box, xfB);
        // Checked in all three rows, since dropping the contact on the first segment is harmless
        // only while the second one holds the box up with two points.
        EXPECT_EQ(next.pointCount, 2);
    }
}
