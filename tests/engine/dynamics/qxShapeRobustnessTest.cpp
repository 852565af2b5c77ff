// Degenerate shapes.
// Bad and extreme input must give a defined outcome: no crash, no endless loop, no NaN or infinity that spreads
// through a world.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/collision/qxCollision.h"
#include "engine/collision/qxDistance.h"
#include "engine/collision/qxTimeOfImpact.h"
#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxDistanceJoint.h"
#include "engine/joints/qxFrictionJoint.h"
#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxMouseJoint.h"
#include "engine/joints/qxPrismaticJoint.h"
#include "engine/joints/qxPulleyJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "engine/joints/qxRopeJoint.h"
#include "engine/joints/qxWeldJoint.h"
#include "engine/joints/qxWheelJoint.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/SeededRandom.h"

namespace
{
using qxtest::Finite;
using qxtest::FirstNonFinite;
using qxtest::Random;

bool FinitePolygon(const qxPolygonShape& polygon)
{
    if (polygon.m_count < 3 || polygon.m_count > qx_polygonVertexCapacity || !Finite(polygon.m_centroid))
    {
        return false;
    }
    for (int32 i = 0; i < polygon.m_count; ++i)
    {
        if (!Finite(polygon.m_vertices[i]) || !Finite(polygon.m_normals[i]))
        {
            return false;
        }
    }
    return true;
}

struct PolygonCase
{
    const char* name;
    qxVec2 points[4];
    int32 count;
};

// Input that a careless caller may hand to Set. Each must give a usable polygon with finite mass properties.
const PolygonCase kAwkwardPolygons[] = {
    {"collinear", {qxVec2(0.0f, 0.0f), qxVec2(1.0f, 0.0f), qxVec2(2.0f, 0.0f), qxVec2(3.0f, 0.0f)}, 4},
    {"coincident", {qxVec2(1.0f, 1.0f), qxVec2(1.0f, 1.0f), qxVec2(1.0f, 1.0f)}, 3},
    {"two distinct", {qxVec2(0.0f, 0.0f), qxVec2(1.0f, 0.0f), qxVec2(1.0f, 0.0f), qxVec2(0.0f, 0.0f)}, 4},
    {"nearly collinear", {qxVec2(0.0f, 0.0f), qxVec2(1.0f, 0.0f), qxVec2(0.5f, 1e-6f)}, 3},
    {"needle", {qxVec2(0.0f, 0.0f), qxVec2(4.0f, 0.0f), qxVec2(4.0f, 1e-5f), qxVec2(0.0f, 1e-5f)}, 4},
    {"centimetre", {qxVec2(0.0f, 0.0f), qxVec2(0.01f, 0.0f), qxVec2(0.0f, 0.01f)}, 3},
    {"off the origin", {qxVec2(100.0f, 100.0f), qxVec2(101.0f, 100.0f), qxVec2(100.0f, 101.0f)}, 3},
};

TEST(RobustnessShapes, AwkwardPolygonInputGivesFiniteGeometryAndMass)
{
    for (const PolygonCase& c : kAwkwardPolygons)
    {
        SCOPED_TRACE(c.name);
        qxPolygonShape polygon;
        polygon.Set(c.points, c.count);
        ASSERT_TRUE(FinitePolygon(polygon));
        EXPECT_TRUE(polygon.Validate());

        qxMassData md;
        polygon.ComputeMass(&md, 1.0f);
        EXPECT_TRUE(Finite(md.mass) && Finite(md.center) && Finite(md.I));
        EXPECT_GE(md.mass, 0.0f);
    }
}

// Such polygons fall onto ground, onto each other and into a chain without poisoning the world.
TEST(RobustnessShapes, AwkwardPolygonsAndSpecksSettleOnGround)
{
    qxWorld world(qxVec2(0.0f, -10.0f));
    qxtest::AddGround(&world, 40.0f, 0.0f);

    float x = -15.0f;
    for (const PolygonCase& c : kAwkwardPolygons)
    {
        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position.Set(x, 3.0f);
        bd.angle = 0.3f;
        qxBody* body = world.CreateBody(&bd);
        qxVec2 local[4];
        for (int32 i = 0; i < c.count; ++i)
        {
            // Centred near the body origin so that every body starts above the ground.
            local[i] = c.points[i] - c.points[0];
        }
        qxPolygonShape polygon;
        polygon.Set(local, c.count);
        body->CreateFixture(&polygon, 1.0f);
        x += 4.0f;
    }
    // Radius-zero circles: points with the fallback unit mass.
    for (int32 i = 0; i < 3; ++i)
    {
        qxtest::AddCircle(&world, qxVec2(float(i) * 0.001f, 6.0f + float(i) * 0.001f), 0.0f);
    }

    qxtest::StepWorld(&world, 240);
    EXPECT_EQ("", FirstNonFinite(&world));
    for (const qxBody* b = world.GetBodyList(); b; b = b->GetNext())
    {
        // Nothing falls through the ground or flies off.
        EXPECT_GT(b->GetPosition().y, -1.0f);
        EXPECT_LT(b->GetPosition().y, 10.0f);
    }
}

// The centroid is summed about the body origin; some kilometres away the triangle areas cancel to zero and the
// centroid becomes infinite. The polygon and edge colliders read it; the body must still land and rest.
TEST(RobustnessShapes, PolygonFarFromItsBodyOriginHasAFiniteCentroid)
{
    const qxVec2 points[] = {qxVec2(5000.0f, 5000.0f), qxVec2(5001.0f, 5000.0f), qxVec2(5001.0f, 5001.0f),
                             qxVec2(5000.0f, 5001.0f)};
    qxPolygonShape polygon;
    polygon.Set(points, 4);
    EXPECT_TRUE(FinitePolygon(polygon));
    EXPECT_NEAR(5000.5f, polygon.m_centroid.x, 0.01f);
    EXPECT_NEAR(5000.5f, polygon.m_centroid.y, 0.01f);

    qxWorld world(qxVec2(0.0f, -10.0f));
    qxtest::AddGround(&world, 40.0f, 4999.0f);
    qxBodyDef bd;
    bd.type = dynamicBody;
    bd.position.Set(-5000.5f, 0.5f);
    qxBody* body = world.CreateBody(&bd);
    body->CreateFixture(&polygon, 1.0f);
    qxtest::StepWorld(&world, 120);
    EXPECT_EQ("", FirstNonFinite(&world));
    // Resting on the ground's skin: the square's bottom at 4999 + 0.02.
    EXPECT_NEAR(-0.98f, body->GetPosition().y, 0.02f);
}

TEST(RobustnessShapes, ZeroLengthEdgeCollidesWithoutNaN)
{
    qxEdgeShape edge;
    edge.Set(qxVec2(1.0f, 1.0f), qxVec2(1.0f, 1.0f));
    qxTransform identity;
    identity.SetIdentity();

    qxCircleShape circle;
    circle.m_radius = 0.5f;
    qxPolygonShape box;
    box.SetAsBox(0.5f, 0.5f);

    // On the point, beside it and well away.
    const qxVec2 places[] = {qxVec2(1.0f, 1.0f), qxVec2(1.3f, 1.2f), qxVec2(1.0f, 1.5f), qxVec2(5.0f, 5.0f)};
    for (const qxVec2& place : places)
    {
        const qxTransform xf(place, qxRot(0.4f));
        qxManifold m;
        qxCollideEdgeAndCircle(&m, &edge, identity, &circle, xf);
        for (int32 i = 0; i < m.pointCount; ++i)
        {
            EXPECT_TRUE(Finite(m.points[i].localPoint) && Finite(m.localNormal) && Finite(m.localPoint));
        }
        qxCollideEdgeAndPolygon(&m, &edge, identity, &box, xf);
        for (int32 i = 0; i < m.pointCount; ++i)
        {
            EXPECT_TRUE(Finite(m.points[i].localPoint) && Finite(m.localNormal) && Finite(m.localPoint));
        }
    }

    // A ray through the point finds nothing to hit: the edge has no face.
    qxRayCastInput in;
    in.p1.Set(0.0f, 1.0f);
    in.p2.Set(2.0f, 1.0f);
    in.maxFraction = 1.0f;
    qxRayCastOutput out;
    EXPECT_FALSE(edge.RayCast(&out, in, identity, 0));
}

// Bodies dropped on a chain with repeated points, and on an edge of no length.
class RepeatedChainPointTest : public WorldFixture
{
protected:
    // A chain along y = 0 whose point (-5, 0) is given twice, and a point edge at (3, 2).
    void BuildGround()
    {
        qxBodyDef bd;
        qxBody* ground = World()->CreateBody(&bd);
        const qxVec2 points[] = {qxVec2(-20.0f, 0.0f), qxVec2(-5.0f, 0.0f), qxVec2(-5.0f, 0.0f), qxVec2(20.0f, 0.0f)};
        qxChainShape chain;
        chain.CreateChain(points, 4);
        ground->CreateFixture(&chain, 0.0f);

        qxEdgeShape dot;
        dot.Set(qxVec2(3.0f, 2.0f), qxVec2(3.0f, 2.0f));
        ground->CreateFixture(&dot, 0.0f);
    }

    // Circles may still roll; boxes must have come to rest.
    void ExpectAllOnTheChain(bool resting)
    {
        EXPECT_EQ("", FirstNonFinite(World()));
        for (const qxBody* b = World()->GetBodyList(); b; b = b->GetNext())
        {
            if (b->GetType() == dynamicBody)
            {
                EXPECT_GT(b->GetPosition().y, 0.0f) << "at x " << b->GetPosition().x;
                if (resting)
                {
                    EXPECT_LT(b->GetLinearVelocity().Length(), 0.5f);
                }
            }
        }
    }
};

// Circles over the repeated point, on either side of it and on the point edge.
TEST_F(RepeatedChainPointTest, CirclesRestOnRepeatedPointsAndPointEdges)
{
    BuildGround();
    const float xs[] = {-10.0f, -5.0f, -4.8f, 0.0f, 3.0f};
    for (float x : xs)
    {
        AddCircle(qxVec2(x + 0.05f, 3.0f), 0.3f);
    }
    Step(300);
    ExpectAllOnTheChain(false);
}

// A repeated chain point gives the next segment a neighbour of no length; the polygon collider then loses that
// segment's side, and boxes anywhere on the segment fall through it (those at -4.8 and 0 here), not just near
// the repeated point.
TEST_F(RepeatedChainPointTest, BoxesRestOnEverySegmentNextToARepeatedPoint)
{
    BuildGround();
    const float xs[] = {-10.0f, -5.2f, -5.0f, -4.8f, 0.0f, 3.0f};
    for (float x : xs)
    {
        AddBox(qxVec2(x, 1.0f), 0.4f, 0.4f);
    }
    Step(300);
    ExpectAllOnTheChain(true);
}

// A loop of two points is one segment there and back, each the other's neighbour at both ends.
TEST_F(RepeatedChainPointTest, BoxesAndCirclesRestOnALoopOfTwoPoints)
{
    qxBodyDef bd;
    qxBody* ground = World()->CreateBody(&bd);
    const qxVec2 points[] = {qxVec2(-10.0f, 0.0f), qxVec2(10.0f, 0.0f)};
    qxChainShape loop;
    loop.CreateLoop(points, 2);
    ground->CreateFixture(&loop, 0.0f);

    const float xs[] = {-8.0f, -3.0f, 0.0f, 4.0f};
    for (float x : xs)
    {
        AddBox(qxVec2(x, 1.0f), 0.4f, 0.4f);
        AddCircle(qxVec2(x, 3.0f), 0.3f);
    }
    Step(300);
    EXPECT_EQ("", FirstNonFinite(World()));
    for (const qxBody* b = World()->GetBodyList(); b; b = b->GetNext())
    {
        if (b->GetType() == dynamicBody && b->GetFixtureList()->GetType() == qxShape::polygon)
        {
            EXPECT_NEAR(0.41f, b->GetPosition().y, 0.02f) << "at x " << b->GetPosition().x;
        }
    }
}

} // namespace
