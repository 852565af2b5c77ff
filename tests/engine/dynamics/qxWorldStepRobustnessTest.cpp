// Awkward steps.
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

// Zero and negative steps change no body; zero iterations still integrate; the pile is the same as a world that
// was never handed the awkward steps.
TEST(RobustnessStep, ZeroAndNegativeStepsAndZeroIterationsAreHarmless)
{
    auto build = [](qxWorld* world)
    {
        qxtest::AddGround(world);
        qxtest::AddPyramid(world, 4);
        qxBody* bullet = qxtest::AddCircle(world, qxVec2(-10.0f, 1.0f), 0.1f);
        bullet->SetBullet(true);
        bullet->SetLinearVelocity(qxVec2(300.0f, 0.0f));
    };
    qxWorld world(qxVec2(0.0f, -10.0f));
    build(&world);
    qxWorld twin(qxVec2(0.0f, -10.0f));
    build(&twin);

    qxtest::StepWorld(&world, 10);
    qxtest::StepWorld(&twin, 10);
    const uint64_t before = qxtest::HashWorld(&world);
    world.Step(-1.0f / 60.0f, 8, 3);
    world.Step(-1e30f, 8, 3);
    world.Step(0.0f, 8, 3);
    world.Step(0.0f, 0, 0);
    EXPECT_EQ(before, qxtest::HashWorld(&world));

    // The awkward steps left nothing behind: both worlds go on alike.
    qxtest::StepWorld(&world, 30);
    qxtest::StepWorld(&twin, 30);
    EXPECT_EQ(qxtest::HashWorld(&twin), qxtest::HashWorld(&world));

    // No iterations: bodies move freely through one another but stay finite.
    for (int32 i = 0; i < 60; ++i)
    {
        world.Step(1.0f / 60.0f, 0, 0);
    }
    EXPECT_EQ("", FirstNonFinite(&world));
}

// Very fast and fast-spinning bodies, a bullet at the speed of a rifle round among them: the speed limit per step
// holds and nothing tunnels out of a closed box.
TEST(RobustnessStep, ExtremeSpeedsAndSpinsStayInsideAClosedBox)
{
    qxWorld world(qxVec2(0.0f, -10.0f));
    qxBodyDef bd;
    qxBody* ground = world.CreateBody(&bd);
    const qxVec2 loop[] = {qxVec2(-10.0f, 0.0f), qxVec2(10.0f, 0.0f), qxVec2(10.0f, 20.0f), qxVec2(-10.0f, 20.0f)};
    qxChainShape chain;
    chain.CreateLoop(loop, 4);
    ground->CreateFixture(&chain, 0.0f);

    Random rnd(99);
    for (int32 i = 0; i < 20; ++i)
    {
        qxBody* body = i % 2 == 0 ? qxtest::AddBox(&world, rnd.Vec(-8.0f, 8.0f) + qxVec2(0.0f, 10.0f), 0.3f, 0.2f)
                                  : qxtest::AddCircle(&world, rnd.Vec(-8.0f, 8.0f) + qxVec2(0.0f, 10.0f), 0.25f);
        body->SetLinearVelocity(1e4f * rnd.Vec(-1.0f, 1.0f));
        body->SetAngularVelocity(rnd.Range(-1e5f, 1e5f));
        body->SetBullet(i % 4 == 0);
    }

    for (int32 i = 0; i < 180; ++i)
    {
        world.Step(1.0f / 60.0f, 8, 3);
        ASSERT_EQ("", FirstNonFinite(&world)) << "step " << i;
    }
    for (const qxBody* b = world.GetBodyList(); b; b = b->GetNext())
    {
        if (b == ground)
        {
            continue;
        }
        const qxVec2 p = b->GetPosition();
        EXPECT_TRUE(-10.0f < p.x && p.x < 10.0f && 0.0f < p.y && p.y < 20.0f) << p.x << ", " << p.y;
    }
}

// From a hundredth of a millimetre to a hundred kilometres, boxes, circles and hull polygons land beside a normal
// box and keep finite state. (Far beyond this range a body's mass or inertia leaves the float range.)
TEST(RobustnessStep, BodiesFromSpecksToMountainsStayFinite)
{
    const float sizes[] = {1e-5f, 1e-3f, 1e3f, 1e5f};
    for (float h : sizes)
    {
        for (int32 kind = 0; kind < 3; ++kind)
        {
            SCOPED_TRACE(testing::Message() << "size " << h << " kind " << kind);
            qxWorld world(qxVec2(0.0f, -10.0f));
            qxtest::AddGround(&world);
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(0.0f, 2.0f * h + 1.0f);
            bd.angle = 0.3f;
            qxBody* body = world.CreateBody(&bd);
            if (kind == 0)
            {
                qxPolygonShape box;
                box.SetAsBox(h, h);
                body->CreateFixture(&box, 1.0f);
            }
            else if (kind == 1)
            {
                qxCircleShape circle;
                circle.m_radius = h;
                body->CreateFixture(&circle, 1.0f);
            }
            else
            {
                const qxVec2 points[] = {qxVec2(0.0f, 0.0f), qxVec2(h, 0.0f), qxVec2(h, h), qxVec2(0.0f, h)};
                qxPolygonShape square;
                square.Set(points, 4);
                body->CreateFixture(&square, 1.0f);
            }
            qxtest::AddBox(&world, qxVec2(0.3f, 0.5f), 0.5f, 0.5f);
            for (int32 i = 0; i < 120; ++i)
            {
                qxtest::StepWorld(&world, 1);
                ASSERT_EQ("", FirstNonFinite(&world)) << "step " << i;
            }
        }
    }
}

// Bodies sent to the far ends of the float range and back: the broad-phase copes and the world stays finite.
TEST(RobustnessStep, BodiesSentToTheEndsOfTheFloatRangeStayFinite)
{
    const float reaches[] = {1e12f, 1e20f, 1e30f, 3e38f};
    for (float far : reaches)
    {
        SCOPED_TRACE(far);
        qxWorld world(qxVec2(0.0f, -10.0f));
        qxtest::AddGround(&world);
        qxBody* box = qxtest::AddBox(&world, qxVec2(0.0f, 1.0f), 0.5f, 0.5f);
        qxBody* ball = qxtest::AddCircle(&world, qxVec2(2.0f, 1.0f), 0.5f);
        qxtest::AddBox(&world, qxVec2(5.0f, 1.0f), 0.5f, 0.5f);
        qxtest::StepWorld(&world, 5);

        box->SetTransform(qxVec2(far, -far), 1.0f);
        ball->SetTransform(qxVec2(-far, far), 2.0f);
        qxtest::StepWorld(&world, 60);
        EXPECT_EQ("", FirstNonFinite(&world));

        // Back home onto the ground, and the ball out again.
        box->SetTransform(qxVec2(0.0f, 3.0f), 0.0f);
        ball->SetTransform(qxVec2(far, -far), 0.0f);
        qxtest::StepWorld(&world, 90);
        EXPECT_EQ("", FirstNonFinite(&world));
        EXPECT_NEAR(0.5f, box->GetPosition().y, 0.05f);
    }
}

} // namespace
