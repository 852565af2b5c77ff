#include "engine/collision/qxCollision.h"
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

qxContactID MakeID(uint8 indexA, uint8 indexB, uint8 typeA, uint8 typeB)
{
    qxContactID id;
    id.cf.indexA = indexA;
    id.cf.indexB = indexB;
    id.cf.typeA = typeA;
    id.cf.typeB = typeB;
    return id;
}

class CollidePolygons : public ::testing::Test
{
protected:
    CollidePolygons()
    {
        m_boxA.SetAsBox(0.5f, 0.5f);
        m_boxB.SetAsBox(0.5f, 0.5f);
    }

    qxManifold Collide(const qxTransform& xfA, const qxTransform& xfB) const
    {
        qxManifold manifold;
        manifold.pointCount = 9;
        qxCollidePolygons(&manifold, &m_boxA, xfA, &m_boxB, xfB);
        return manifold;
    }

    qxPolygonShape m_boxA, m_boxB;
};

TEST_F(CollidePolygons, StackedBoxesTouchAlongAsTopFace)
{
    const qxTransform xfA = MakeTransform(0, 0, 0);
    const qxTransform xfB = MakeTransform(0, 1, 0);
    qxManifold m = Collide(xfA, xfB);

    ASSERT_EQ(m.pointCount, 2);
    EXPECT_EQ(m.type, qxManifold::faceA); // equal separations keep the reference on A
    EXPECT_EQ(m.localNormal.x, 0.0f);
    EXPECT_EQ(m.localNormal.y, 1.0f);
    EXPECT_EQ(m.localPoint.x, 0.0f);
    EXPECT_EQ(m.localPoint.y, 0.5f);

    // B's bottom corners, in B's frame, made by A's top face (edge 2) and B's vertices 0 and 1.
    EXPECT_EQ(m.points[0].localPoint.x, -0.5f);
    EXPECT_EQ(m.points[0].localPoint.y, -0.5f);
    EXPECT_EQ(m.points[1].localPoint.x, 0.5f);
    EXPECT_EQ(m.points[1].localPoint.y, -0.5f);
    EXPECT_EQ(m.points[0].id.key, MakeID(2, 0, qxContactFeature::face, qxContactFeature::vertex).key);
    EXPECT_EQ(m.points[1].id.key, MakeID(2, 1, qxContactFeature::face, qxContactFeature::vertex).key);

    qxWorldManifold world;
    world.Initialize(&m, xfA, m_boxA.m_radius, xfB, m_boxB.m_radius);
    EXPECT_EQ(world.normal.x, 0.0f);
    EXPECT_EQ(world.normal.y, 1.0f);
    EXPECT_FLOAT_EQ(world.points[0].x, -0.5f);
    EXPECT_FLOAT_EQ(world.points[0].y, 0.5f);
    EXPECT_FLOAT_EQ(world.points[1].x, 0.5f);
    EXPECT_FLOAT_EQ(world.points[1].y, 0.5f);
}

TEST_F(CollidePolygons, TouchingLastsWhileTheGapIsWithinBothSkins)
{
    struct Case
    {
        float y;
        int32 points;
    };
    // Skins 0.01 + 0.01: the manifold exists until the gap exceeds 0.02.
    const Case cases[] = {{0.8f, 2}, {1.0f, 2}, {1.015f, 2}, {1.025f, 0}, {3.0f, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.y);
        qxManifold m = Collide(MakeTransform(0, 0, 0), MakeTransform(0.3f, c.y, 0));
        EXPECT_EQ(m.pointCount, c.points);
    }
    // Side by side with a gap and diagonal apart: nothing.
    EXPECT_EQ(Collide(MakeTransform(0, 0, 0), MakeTransform(1.05f, 0, 0)).pointCount, 0);
    EXPECT_EQ(Collide(MakeTransform(0, 0, 0), MakeTransform(1.1f, 1.1f, 0.3f)).pointCount, 0);
}

TEST_F(CollidePolygons, OverhangingBoxIsClippedToTheReferenceFace)
{
    // B shifted right by 0.7: its left corner lies over A's face, the right one is clipped at A's side plane
    // (x = 0.5 + both skins).
    const qxTransform xfA = MakeTransform(0, 0, 0);
    const qxTransform xfB = MakeTransform(0.7f, 0.995f, 0);
    qxManifold m = Collide(xfA, xfB);
    ASSERT_EQ(m.pointCount, 2);
    EXPECT_EQ(m.type, qxManifold::faceA);

    qxWorldManifold world;
    world.Initialize(&m, xfA, m_boxA.m_radius, xfB, m_boxB.m_radius);
    EXPECT_NEAR(world.points[0].x, 0.2f, 1e-6f);
    EXPECT_NEAR(world.points[1].x, 0.52f, 1e-6f);
    // The clipped point names A's corner vertex 2 (the start of its top face) and B's face.
    EXPECT_EQ(m.points[0].id.key, MakeID(2, 0, qxContactFeature::face, qxContactFeature::vertex).key);
    EXPECT_EQ(m.points[1].id.key, MakeID(2, 0, qxContactFeature::vertex, qxContactFeature::face).key);
}

TEST_F(CollidePolygons, PointIdsPersistUnderASmallRotation)
{
    const qxTransform xfA = MakeTransform(0, 0, 0);
    qxManifold previous = Collide(xfA, MakeTransform(0, 0.99f, 0));
    ASSERT_EQ(previous.pointCount, 2);

    // B rocks a little each step; the same features keep making the points.
    // (A sideways shift would carry a corner past A's side plane and rightly change its id.)
    const float angles[] = {0.01f, 0.02f, 0.005f, -0.01f, -0.02f, 0.0f};
    for (float angle : angles)
    {
        SCOPED_TRACE(angle);
        qxManifold current = Collide(xfA, MakeTransform(0.0f, 0.99f, angle));
        ASSERT_EQ(current.pointCount, 2);
        EXPECT_EQ(current.type, qxManifold::faceA);

        qxPointState state1[2], state2[2];
        qxGetPointStates(state1, state2, &previous, &current);
        EXPECT_EQ(state1[0], pointPersisted);
        EXPECT_EQ(state1[1], pointPersisted);
        EXPECT_EQ(state2[0], pointPersisted);
        EXPECT_EQ(state2[1], pointPersisted);
        previous = current;
    }
}

TEST_F(CollidePolygons, ClearlyBetterFaceOnBMakesItTheReference)
{
    // A is a diamond whose top corner pokes 0.01 into B's flat bottom.
    m_boxA.SetAsBox(0.5f, 0.5f, qxVec2(0.0f, 0.0f), 0.25f * qx_pi);
    m_boxB.SetAsBox(1.0f, 1.0f);
    const float top = sqrtf(0.5f);
    const qxTransform xfA = MakeTransform(0, 0, 0);
    const qxTransform xfB = MakeTransform(0.1f, top + 1.0f - 0.01f, 0);

    qxManifold m = Collide(xfA, xfB);
    ASSERT_EQ(m.pointCount, 1); // the far end of the incident edge is well below B
    EXPECT_EQ(m.type, qxManifold::faceB);
    EXPECT_FLOAT_EQ(m.localNormal.y, -1.0f); // B's bottom face, in B's frame
    EXPECT_NEAR(m.localNormal.x, 0.0f, 1e-7f);
    EXPECT_NEAR(m.points[0].localPoint.x, 0.0f, 1e-6f); // A's top corner, in A's frame
    EXPECT_NEAR(m.points[0].localPoint.y, top, 1e-6f);

    // Ids name A's feature first even though the reference face is B's: A's corner vertex 2, B's face 0.
    EXPECT_EQ(m.points[0].id.cf.typeA, qxContactFeature::vertex);
    EXPECT_EQ(m.points[0].id.cf.typeB, qxContactFeature::face);
    EXPECT_EQ(m.points[0].id.cf.indexA, 2);
    EXPECT_EQ(m.points[0].id.cf.indexB, 0);

    qxWorldManifold world;
    world.Initialize(&m, xfA, m_boxA.m_radius, xfB, m_boxB.m_radius);
    EXPECT_NEAR(world.normal.x, 0.0f, 1e-6f);
    EXPECT_NEAR(world.normal.y, 1.0f, 1e-6f); // from A to B
    EXPECT_NEAR(world.points[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(world.points[0].y, top - 0.005f, 1e-5f);
}

TEST_F(CollidePolygons, SwappingTheShapesMirrorsTheManifold)
{
    // B falls onto A tilted; with the roles swapped the normal flips and the world points stay put.
    const qxTransform xfA = MakeTransform(0.1f, -0.2f, 0.1f);
    const qxTransform xfB = MakeTransform(0.3f, 0.78f, -0.15f);
    m_boxB.SetAsBox(0.8f, 0.4f);

    qxManifold ab = Collide(xfA, xfB);
    qxManifold ba;
    qxCollidePolygons(&ba, &m_boxB, xfB, &m_boxA, xfA);
    ASSERT_GT(ab.pointCount, 0);
    ASSERT_EQ(ab.pointCount, ba.pointCount);

    qxWorldManifold wab, wba;
    wab.Initialize(&ab, xfA, m_boxA.m_radius, xfB, m_boxB.m_radius);
    wba.Initialize(&ba, xfB, m_boxB.m_radius, xfA, m_boxA.m_radius);
    EXPECT_NEAR(wab.normal.x, -wba.normal.x, 1e-5f);
    EXPECT_NEAR(wab.normal.y, -wba.normal.y, 1e-5f);
    EXPECT_NEAR(wab.normal.Length(), 1.0f, 1e-6f);
    // Neither normal nor points are NaN, and the normal points from A towards B.
    EXPECT_GT(qxDot(wab.normal, xfB.position - xfA.position), 0.0f);
    for (int32 i = 0; i < ab.pointCount; ++i)
    {
        bool matched = false;
        for (int32 j = 0; j < ba.pointCount; ++j)
        {
            matched = matched || qxDistance(wab.points[i], wba.points[j]) < 1e-4f;
        }
        EXPECT_TRUE(matched) << i;
    }
}
} // namespace

namespace
{
// Largest separation over every edge of poly1, found by trying them all.
float BruteMaxSeparation(const qxPolygonShape& poly1, const qxTransform& xf1, const qxPolygonShape& poly2,
                         const qxTransform& xf2)
{
    float best = -qx_maxFloat;
    for (int32 e = 0; e < poly1.m_count; ++e)
    {
        const qxVec2 n = qxMul(xf1.rotation, poly1.m_normals[e]);
        float deepest = qx_maxFloat;
        for (int32 i = 0; i < poly2.m_count; ++i)
        {
            deepest = qxMin(deepest, qxDot(qxMul(xf2, poly2.m_vertices[i]) - qxMul(xf1, poly1.m_vertices[e]), n));
        }
        best = qxMax(best, deepest);
    }
    return best;
}

// An upright box B over a box A tilted a little: B's bottom face always separates a bit better than A's top face,
// but B becomes the reference only once sB > 0.98 sA + 0.001.
TEST_F(CollidePolygons, ReferenceFaceMovesToBOnlyPastTheRelativeAndAbsoluteTolerances)
{
    struct Case
    {
        const char* name;
        float tiltA, yB;
        qxManifold::Type type;
    };
    const Case cases[] = {
        {"B barely better", 0.01f, 1.0f, qxManifold::faceA},
        {"within the absolute tolerance only", 0.03f, 1.0f, qxManifold::faceA},
        {"deep, within the relative tolerance only", 0.05f, 0.91f, qxManifold::faceA},
        {"gap, just past both", 0.04f, 1.03f, qxManifold::faceB},
        {"clearly better", 0.14f, 1.0f, qxManifold::faceB},
        {"deep and clearly better", 0.1f, 0.94f, qxManifold::faceB},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const qxTransform xfA = MakeTransform(0, 0, c.tiltA);
        const qxTransform xfB = MakeTransform(0, c.yB, 0);
        const float sA = BruteMaxSeparation(m_boxA, xfA, m_boxB, xfB);
        const float sB = BruteMaxSeparation(m_boxB, xfB, m_boxA, xfA);
        ASSERT_GT(sB, sA);

        qxManifold m = Collide(xfA, xfB);
        ASSERT_GT(m.pointCount, 0);
        EXPECT_EQ(m.type, c.type) << "sA " << sA << " sB " << sB;

        // Whichever face is the reference, the normal points up from A to B.
        qxWorldManifold world;
        world.Initialize(&m, xfA, m_boxA.m_radius, xfB, m_boxB.m_radius);
        EXPECT_GT(world.normal.y, 0.98f);
    }
}

// Concentric boxes tie everywhere: the first edge faces B, and B's edge most against it (edge 2) is incident.
TEST_F(CollidePolygons, TiesPickTheFirstEdgeOfEachSearch)
{
    const qxTransform xf = MakeTransform(0, 0, 0);
    qxManifold m = Collide(xf, xf);
    ASSERT_EQ(m.pointCount, 2);
    EXPECT_EQ(m.type, qxManifold::faceA);
    EXPECT_EQ(m.localNormal.x, 0.0f);
    EXPECT_EQ(m.localNormal.y, -1.0f);
    EXPECT_EQ(m.localPoint.x, 0.0f);
    EXPECT_EQ(m.localPoint.y, -0.5f);
    EXPECT_EQ(m.points[0].localPoint.x, 0.5f);
    EXPECT_EQ(m.points[0].localPoint.y, 0.5f);
    EXPECT_EQ(m.points[1].localPoint.x, -0.5f);
    EXPECT_EQ(m.points[1].localPoint.y, 0.5f);
    EXPECT_EQ(m.points[0].id.key, MakeID(0, 2, qxContactFeature::face, qxContactFeature::vertex).key);
    EXPECT_EQ(m.points[1].id.key, MakeID(0, 3, qxContactFeature::face, qxContactFeature::vertex).key);

    // A diamond sunk into a wide slab: its two lower edges face A's top equally, and the first of them (edge 2,
    // from (-1, 0) to (0, -1)) is the incident one.
    const qxVec2 diamond[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    m_boxA.SetAsBox(3.0f, 0.5f);
    m_boxB.Set(diamond, 4);
    m = Collide(xf, MakeTransform(0, 0.5f, 0));
    ASSERT_EQ(m.pointCount, 2);
    EXPECT_EQ(m.type, qxManifold::faceA);
    EXPECT_EQ(m.localNormal.y, 1.0f);
    EXPECT_EQ(m.points[0].localPoint.x, -1.0f);
    EXPECT_EQ(m.points[0].localPoint.y, 0.0f);
    EXPECT_EQ(m.points[1].localPoint.x, 0.0f);
    EXPECT_EQ(m.points[1].localPoint.y, -1.0f);
    EXPECT_EQ(m.points[0].id.key, MakeID(2, 2, qxContactFeature::face, qxContactFeature::vertex).key);
    EXPECT_EQ(m.points[1].id.key, MakeID(2, 3, qxContactFeature::face, qxContactFeature::vertex).key);
}
} // namespace

namespace
{
// A box resting near the end of a long flat octagon: the octagon's edge facing the box's centroid is its right
// end, but the search has to climb two edges, past the sloped one, to reach the top face it rests on.
TEST(qxCollidePolygonsSearch, ClimbsPastTheSeedEdgeToTheFaceOfLeastPenetration)
{
    const qxVec2 slab[8] = {{4, -0.25f}, {4, 0.25f},   {3, 0.5f},   {-3, 0.5f},
                            {-4, 0.25f}, {-4, -0.25f}, {-3, -0.5f}, {3, -0.5f}};
    qxPolygonShape octagon;
    octagon.Set(slab, 8);
    ASSERT_EQ(octagon.m_count, 8);
    ASSERT_EQ(octagon.m_normals[2].y, 1.0f); // the top face
    qxPolygonShape box;
    box.SetAsBox(0.5f, 0.5f);

    const qxTransform xfA = MakeTransform(0, 0, 0);
    const qxTransform xfB = MakeTransform(2.2f, 0.99f, 0);
    ASSERT_GT(qxDot(octagon.m_normals[0], xfB.position), qxDot(octagon.m_normals[2], xfB.position));

    qxManifold m;
    qxCollidePolygons(&m, &octagon, xfA, &box, xfB);
    ASSERT_EQ(m.pointCount, 2);
    EXPECT_EQ(m.type, qxManifold::faceA);
    EXPECT_EQ(m.localNormal.x, 0.0f);
    EXPECT_EQ(m.localNormal.y, 1.0f);
    EXPECT_EQ(m.localPoint.x, 0.0f);
    EXPECT_EQ(m.localPoint.y, 0.5f);
    EXPECT_EQ(m.points[0].id.cf.indexA, 2);
    EXPECT_EQ(m.points[1].id.cf.indexA, 2);
}
} // namespace
