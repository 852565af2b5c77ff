// Distance and time of impact between shapes in the same place.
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

// Places a circle, a zero-radius point, a box and an edge under one shared transform and pairs
// them in both orders, self-pairs included, so the true distance is exactly zero throughout. Each
// of the 16 pairs goes through qxDistance and qxTestOverlap, and its two proxies are then reused
// for two time-of-impact runs, one at rest and one in motion. The results must be finite, with an
// impact time inside [0, 1].
TEST(RobustnessDistance, CoincidentShapesAreAtDistanceZero)
{
    qxCircleShape circle;
    circle.m_radius = 0.5f;
    qxCircleShape point;
    point.m_radius = 0.0f;
    qxPolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    qxEdgeShape edge;
    edge.Set(qxVec2(-0.5f, 0.0f), qxVec2(0.5f, 0.0f));
    const qxShape* shapes[] = {&circle, &point, &box, &edge};

    const qxTransform xf(qxVec2(3.0f, -2.0f), qxRot(0.7f));
    for (const qxShape* a : shapes)
    {
        for (const qxShape* b : shapes)
        {
            qxDistanceInput input;
            input.proxyA.Set(a, 0);
            input.proxyB.Set(b, 0);
            input.transformA = xf;
            input.transformB = xf;
            // Point against point is the hardest pair here: core distance and radius sum are both
            // zero, so there is no direction to normalize.
            input.useRadii = true;
            qxSimplexCache cache;
            // A zero count marks the cache as empty, so nothing carries over from the previous
            // pair.
            cache.count = 0;
            qxDistanceOutput output;
            qxDistance(&output, &cache, &input);
            EXPECT_EQ(0.0f, output.distance);
            EXPECT_TRUE(Finite(output.pointA) && Finite(output.pointB));
            EXPECT_TRUE(qxTestOverlap(a, 0, b, 0, xf, xf));

            // Still or moving together, the pair touches at once.
            for (int32 moving = 0; moving < 2; ++moving)
            {
                qxTOIInput toi;
                toi.proxyA = input.proxyA;
                toi.proxyB = input.proxyB;
                toi.sweepA.localCenter.SetZero();
                toi.sweepA.center0 = xf.position;
                toi.sweepA.center = moving ? xf.position + qxVec2(5.0f, 0.0f) : xf.position;
                toi.sweepA.angle0 = 0.7f;
                toi.sweepA.angle = moving ? 3.0f : 0.7f;
                toi.sweepA.alpha0 = 0.0f;
                // Copied after sweepA is complete, so both shapes share one motion. Even while
                // moving 5 units and turning from 0.7 to 3.0, their relative motion is zero.
                toi.sweepB = toi.sweepA;
                toi.tMax = 1.0f;
                qxTOIOutput out;
                qxTimeOfImpact(&out, &toi);
                // Both states are accepted because the pairs differ in depth: two boxes overlap
                // deeply, while two points merely coincide.
                EXPECT_TRUE(out.state == qxTOIOutput::toiOverlapped || out.state == qxTOIOutput::toiTouching)
                    << int(out.state);
                EXPECT_TRUE(Finite(out.t));
                EXPECT_GE(out.t, 0.0f);
                EXPECT_LE(out.t, 1.0f);
            }
        }
    }
}

} // namespace
