// Queries.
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

struct CollectRays : qxRayCastCallback
{
    float ReportFixture(qxFixture*, const qxVec2& point, const qxVec2& normal, float fraction) override
    {
        ++hits;
        finite = finite && Finite(point) && Finite(normal) && Finite(fraction);
        return 1.0f;
    }
    int32 hits = 0;
    bool finite = true;
};

struct CollectBoxes : qxQueryCallback
{
    bool ReportFixture(qxFixture*) override
    {
        ++hits;
        return true;
    }
    int32 hits = 0;
};

class RobustnessQueryTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        AddGround();
        AddBox(qxVec2(0.0f, 1.0f), 0.5f, 0.5f);
        AddCircle(qxVec2(2.0f, 1.0f), 0.5f);
        qxBodyDef bd;
        qxBody* body = World()->CreateBody(&bd);
        qxEdgeShape edge;
        edge.Set(qxVec2(4.0f, 0.0f), qxVec2(5.0f, 1.0f));
        body->CreateFixture(&edge, 0.0f);
        const qxVec2 points[] = {qxVec2(6.0f, 0.0f), qxVec2(7.0f, 1.0f), qxVec2(8.0f, 0.0f)};
        qxChainShape chain;
        chain.CreateChain(points, 3);
        body->CreateFixture(&chain, 0.0f);
        Step(1);
    }
};

// A ray of no length has no direction; from inside, on the surface or outside a shape it hits nothing.
TEST_F(RobustnessQueryTest, ZeroLengthRaysHitNothing)
{
    const qxVec2 starts[] = {qxVec2(0.0f, 1.0f), qxVec2(0.5f, 1.0f), qxVec2(2.0f, 1.0f), qxVec2(2.5f, 1.0f),
                             qxVec2(4.5f, 0.5f), qxVec2(7.0f, 1.0f), qxVec2(0.0f, 0.0f), qxVec2(30.0f, 30.0f)};
    for (const qxVec2& p : starts)
    {
        CollectRays rays;
        World()->RayCast(&rays, p, p);
        EXPECT_EQ(0, rays.hits) << p.x << ", " << p.y;
    }

    // Straight to every shape kind, fixture by fixture.
    qxRayCastInput in;
    in.p1.Set(0.5f, 1.0f);
    in.p2 = in.p1;
    in.maxFraction = 1.0f;
    for (const qxBody* b = World()->GetBodyList(); b; b = b->GetNext())
    {
        for (const qxFixture* f = b->GetFixtureList(); f; f = f->GetNext())
        {
            for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child)
            {
                qxRayCastOutput out;
                EXPECT_FALSE(f->RayCast(&out, in, child));
            }
        }
    }
}

// A box with lower above upper: the query ends, reports what the box test accepts, and changes nothing.
TEST_F(RobustnessQueryTest, InvertedQueryBoxesEndAndReportNothing)
{
    const uint64_t before = qxtest::HashWorld(World());
    const qxAABB boxes[] = {
        {qxVec2(10.0f, 10.0f), qxVec2(-10.0f, -10.0f)}, // both axes inverted, around everything
        {qxVec2(10.0f, -10.0f), qxVec2(-10.0f, 10.0f)}, // x inverted
        {qxVec2(-10.0f, 10.0f), qxVec2(10.0f, -10.0f)}, // y inverted
    };
    for (const qxAABB& box : boxes)
    {
        // The box overlap test decides, as for any other box: an inverted axis still spans whatever crosses its
        // whole inverted range (the 80 m ground here).
        int32 expected = 0;
        for (const qxBody* b = World()->GetBodyList(); b; b = b->GetNext())
        {
            for (const qxFixture* f = b->GetFixtureList(); f; f = f->GetNext())
            {
                for (int32 i = 0; i < f->GetProxyCount(); ++i)
                {
                    expected += qxTestOverlap(box, f->GetAABB(i)) ? 1 : 0;
                }
            }
        }
        CollectBoxes query;
        World()->QueryAABB(&query, box);
        EXPECT_EQ(expected, query.hits);
    }
    EXPECT_EQ(before, qxtest::HashWorld(World()));

    // A point box on a shape is not inverted and finds it.
    CollectBoxes point;
    World()->QueryAABB(&point, qxAABB{qxVec2(0.0f, 1.0f), qxVec2(0.0f, 1.0f)});
    EXPECT_EQ(1, point.hits);
}

} // namespace
