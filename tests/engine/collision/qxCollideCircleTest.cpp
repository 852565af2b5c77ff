/*
 * Checks collision of circles with circles and of a box with circles. A collide call fills a
 * qxManifold in the shapes' local frames, and several tests pass it with the same transforms and
 * radii to qxWorldManifold::Initialize to check the world normal and point. Many of the manifolds
 * start with a wrong point count, so a result of no contact has to be written and cannot be left
 * over.
 */
#include "engine/collision/qxCollision.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
qxTransform MakeTransform(float x, float y, float angle)
{
    qxTransform xf;
    xf.Set(qxVec2(x, y), angle);
    return xf;
}

// The offset is the centre in the circle's own frame, apart from the transform it is later placed
// with.
qxCircleShape MakeCircle(float radius, float px = 0.0f, float py = 0.0f)
{
    qxCircleShape circle;
    circle.m_radius = radius;
    circle.m_p.Set(px, py);
    return circle;
}

TEST(qxCollideCircles, TouchesUpToExactlyTheSummedRadius)
{
    struct Case
    {
        float distance;
        int32 points;
    };
    // The radii add up to 2. Circles have no extra skin: 2.0 still touches and 2.1 does not.
    // Distance 0 is included because it leaves no direction between the centres.
    const Case cases[] = {{1.9f, 1}, {2.0f, 1}, {2.1f, 0}, {0.0f, 1}};

    const qxCircleShape a = MakeCircle(1.0f);
    const qxCircleShape b = MakeCircle(1.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        qxManifold manifold;
        manifold.pointCount = 5;
        qxCollideCircles(&manifold, &a, MakeTransform(0, 0, 0), &b, MakeTransform(c.distance, 0, 0));
        ASSERT_EQ(manifold.pointCount, c.points);
        if (c.points == 1)
        {
            EXPECT_EQ(manifold.type, qxManifold::circles);
            EXPECT_EQ(manifold.points[0].id.key, 0u);
        }
    }
}

TEST(qxCollideCircles, KeepsCentresInTheirOwnFrames)
{
    const qxCircleShape a = MakeCircle(0.5f, 1.0f, 0.0f);
    const qxCircleShape b = MakeCircle(0.25f, 0.0f, -1.0f);
    // A's centre lands at (0, 1) after a quarter turn; B's at (0.5, 1) after its own move.
    qxTransform xfA;
    xfA.position.SetZero();
    // The turn is written directly because the cosine of a float quarter turn is not exactly zero.
    xfA.rotation.sine = 1.0f;
    xfA.rotation.cosine = 0.0f;
    qxTransform xfB = MakeTransform(0.5f, 2.0f, 0.0f);

    qxManifold manifold;
    qxCollideCircles(&manifold, &a, xfA, &b, xfB);
    ASSERT_EQ(manifold.pointCount, 1);
    EXPECT_EQ(manifold.localPoint.x, 1.0f);
    EXPECT_EQ(manifold.localPoint.y, 0.0f);
    // A manifold of two circles stores no direction. The normal is worked out later from the two
    // world centres, so it is zero here.
    EXPECT_EQ(manifold.localNormal.x, 0.0f);
    EXPECT_EQ(manifold.localNormal.y, 0.0f);
    EXPECT_EQ(manifold.points[0].localPoint.x, 0.0f);
    EXPECT_EQ(manifold.points[0].localPoint.y, -1.0f);

    qxWorldManifold world;
    world.Initialize(&manifold, xfA, a.m_radius, xfB, b.m_radius);
    EXPECT_FLOAT_EQ(world.normal.x, 1.0f);
    EXPECT_NEAR(world.normal.y, 0.0f, 1e-7f);
    // Overlap 0.25: the point is midway between A's rim (x = 0.5) and B's (x = 0.25).
    EXPECT_FLOAT_EQ(world.points[0].x, 0.375f);
    EXPECT_FLOAT_EQ(world.points[0].y, 1.0f);
}

TEST(qxCollideCircles, ConcentricCirclesGetTheFixedNormal)
{
    const qxCircleShape a = MakeCircle(1.0f);
    const qxCircleShape b = MakeCircle(0.5f);
    qxManifold manifold;
    // Both centres are at (3, 4). B is turned by one radian to show that its angle has no
    // influence.
    qxCollideCircles(&manifold, &a, MakeTransform(3, 4, 0), &b, MakeTransform(3, 4, 1.0f));
    ASSERT_EQ(manifold.pointCount, 1);

    qxWorldManifold world;
    world.Initialize(&manifold, MakeTransform(3, 4, 0), a.m_radius, MakeTransform(3, 4, 1.0f), b.m_radius);
    EXPECT_EQ(world.normal.x, 1.0f);
    EXPECT_EQ(world.normal.y, 0.0f);
    // Dividing by the zero distance would give NaN; the fixed normal (1, 0) keeps the point
    // finite.
    EXPECT_TRUE(world.points[0].IsValid());
}

// A unit box centred on the origin, met by a circle. googletest builds a new fixture for each
// test, so a test may change m_xfA without affecting the others.
class PolygonAndCircle : public ::testing::Test
{
protected:
    void SetUp() override { m_box.SetAsBox(0.5f, 0.5f); }

    qxManifold Collide(const qxCircleShape& circle, const qxTransform& xfB)
    {
        qxManifold manifold;
        manifold.pointCount = 9;
        qxCollidePolygonAndCircle(&manifold, &m_box, m_xfA, &circle, xfB);
        return manifold;
    }

    qxPolygonShape m_box;
    qxTransform m_xfA = MakeTransform(0, 0, 0);
};

TEST_F(PolygonAndCircle, CentreInsideUsesTheFaceOfLeastPenetration)
{
    const qxCircleShape circle = MakeCircle(0.1f);
    // The centre is 0.2 behind the right face, 0.4 behind the top, 0.6 behind the bottom and 0.8
    // behind the left, so the right face is the shallowest way out.
    qxManifold m = Collide(circle, MakeTransform(0.3f, 0.1f, 0.0f));
    ASSERT_EQ(m.pointCount, 1);
    EXPECT_EQ(m.type, qxManifold::faceA);
    EXPECT_EQ(m.localNormal.x, 1.0f); // right face
    EXPECT_EQ(m.localNormal.y, 0.0f);
    // The reference point is the middle of the face, (0.5, 0), and not the point nearest to the
    // circle.
    EXPECT_EQ(m.localPoint.x, 0.5f);
    EXPECT_EQ(m.localPoint.y, 0.0f);
    EXPECT_EQ(m.points[0].localPoint.x, 0.0f); // the circle's own centre
    EXPECT_EQ(m.points[0].id.key, 0u);

    // A centre exactly on the face counts as inside.
    m = Collide(circle, MakeTransform(0.0f, 0.5f, 0.0f));
    ASSERT_EQ(m.pointCount, 1);
    EXPECT_EQ(m.localNormal.y, 1.0f);
    EXPECT_EQ(m.localPoint.y, 0.5f);

    // At the box's centre every face is equally deep: the first (the bottom) wins.
    m = Collide(circle, MakeTransform(0.0f, 0.0f, 0.0f));
    ASSERT_EQ(m.pointCount, 1);
    // All four faces are 0.5 away, so a tie must not replace the face found first.
    EXPECT_EQ(m.localNormal.x, 0.0f);
    EXPECT_EQ(m.localNormal.y, -1.0f);
    EXPECT_EQ(m.localPoint.x, 0.0f);
    EXPECT_EQ(m.localPoint.y, -0.5f);
}

TEST_F(PolygonAndCircle, CornerContactNormalPointsFromCornerToCentre)
{
    // The corner (0.5, 0.5) is about 0.707 from the centre, within 0.8. The offset (0.5, 0.5)
    // scaled to length one gives sqrt(0.5) on both axes.
    qxManifold m = Collide(MakeCircle(0.8f), MakeTransform(1.0f, 1.0f, 0.0f));
    ASSERT_EQ(m.pointCount, 1);
    EXPECT_EQ(m.type, qxManifold::faceA);
    EXPECT_EQ(m.localPoint.x, 0.5f);
    EXPECT_EQ(m.localPoint.y, 0.5f);
    EXPECT_FLOAT_EQ(m.localNormal.x, sqrtf(0.5f));
    EXPECT_FLOAT_EQ(m.localNormal.y, sqrtf(0.5f));

    // Same side of every face, but the corner is farther than radius + skin.
    m = Collide(MakeCircle(0.6f), MakeTransform(1.0f, 1.0f, 0.0f));
    // Each near face is just 0.5 away, within 0.61, so the face distances alone would let this
    // through. The corner distance of 0.707 is what rejects it.
    EXPECT_EQ(m.pointCount, 0);

    // The other end of the face (lower right corner).
    m = Collide(MakeCircle(0.3f), MakeTransform(0.7f, -0.7f, 0.0f));
    ASSERT_EQ(m.pointCount, 1);
    // The distance to this corner is about 0.283, within the radius of 0.3.
    EXPECT_EQ(m.localPoint.x, 0.5f);
    EXPECT_EQ(m.localPoint.y, -0.5f);
    EXPECT_FLOAT_EQ(m.localNormal.x, sqrtf(0.5f));
    EXPECT_FLOAT_EQ(m.localNormal.y, -sqrtf(0.5f));
}

TEST_F(PolygonAndCircle, FaceContactWithinTheSkins)
{
    struct Case
    {
        float y;
        int32 points;
    };
    // Circle radius 0.5 over the top face: touching lasts until the gap passes the skin 0.01.
    const Case cases[] = {{0.9f, 1}, {1.0f, 1}, {1.009f, 1}, {1.011f, 0}, {2.0f, 0}};
    const qxCircleShape circle = MakeCircle(0.5f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.y);
        // The gap is y - 1, so 1.009 and 1.011 lie just either side of the skin and rounding
        // cannot decide the row. The circle sits at x = 0.2, yet the reference point stays at the
        // face's middle.
        qxManifold m = Collide(circle, MakeTransform(0.2f, c.y, 0.0f));
        ASSERT_EQ(m.pointCount, c.points);
        if (c.points == 1)
        {
            EXPECT_EQ(m.localNormal.x, 0.0f);
            EXPECT_EQ(m.localNormal.y, 1.0f);
            EXPECT_EQ(m.localPoint.x, 0.0f); // face midpoint
            EXPECT_EQ(m.localPoint.y, 0.5f);
        }
    }
}

TEST_F(PolygonAndCircle, WorldManifoldOfATurnedBoxPointsToTheCircle)
{
    // Box turned 30 degrees; a circle approaching along the turned right face's normal.
    m_xfA = MakeTransform(1.0f, 2.0f, 0.5235988f);
    const qxVec2 faceNormal = qxMul(m_xfA.rotation, qxVec2(1.0f, 0.0f));
    const float radius = 0.25f;
    const float gap = -0.05f; // overlapping
    // The centre lies 0.5 + 0.25 - 0.05 = 0.7 from the box's centre along the turned normal.
    const qxVec2 centre = m_xfA.position + (0.5f + radius + gap) * faceNormal;

    qxManifold m = Collide(MakeCircle(radius), MakeTransform(centre.x, centre.y, 0.0f));
    ASSERT_EQ(m.pointCount, 1);
    qxWorldManifold world;
    world.Initialize(&m, m_xfA, m_box.m_radius, MakeTransform(centre.x, centre.y, 0.0f), radius);
    EXPECT_NEAR(world.normal.x, faceNormal.x, 1e-6f);
    EXPECT_NEAR(world.normal.y, faceNormal.y, 1e-6f);
    // Midway between the box's skin and the circle's rim, along the normal through the centre.
    const qxVec2 expected = m_xfA.position + (0.5f + 0.5f * (m_box.m_radius + gap)) * faceNormal;
    // Along the normal, the box's skin ends at 0.51 and the circle's rim at 0.45, so the point
    // lies at 0.48.
    EXPECT_NEAR(world.points[0].x, expected.x, 1e-5f);
    EXPECT_NEAR(world.points[0].y, expected.y, 1e-5f);
}
} // namespace
