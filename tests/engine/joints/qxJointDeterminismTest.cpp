#include "engine/dynamics/qxBody.h"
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

#include "tests/support/JointTestWorld.h"
#include "tests/support/StandardWorlds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{

TEST(JointDeterminism, TwinJointWorldsStayBitIdenticalEveryStep)
{
    qxWorld first(qxVec2(0.0f, -10.0f));
    qxWorld second(qxVec2(0.0f, -10.0f));
    qxtest::BuildJointWorld(&first);
    qxtest::BuildJointWorld(&second);

    for (int i = 0; i < 240; ++i)
    {
        qxtest::StepWorld(&first);
        qxtest::StepWorld(&second);
        ASSERT_EQ(qxtest::HashWorld(&first), qxtest::HashWorld(&second)) << "step " << i;
    }
}

// The same state bit for bit in every build type: the joint solvers' arithmetic must not depend on the
// optimiser (no contraction into fused multiply-adds, no reassociation).
TEST(JointDeterminism, JointWorldHashAfter240Steps)
{
    qxWorld world(qxVec2(0.0f, -10.0f));
    qxtest::BuildJointWorld(&world);
    qxtest::StepWorld(&world, 240);

    // A sane state, not merely a repeatable one: every joint still holds its bodies near where they started.
    for (const qxBody* b = world.GetBodyList(); b; b = b->GetNext())
    {
        EXPECT_TRUE(std::isfinite(b->GetPosition().x) && std::isfinite(b->GetPosition().y));
        EXPECT_LT(b->GetPosition().Length(), 30.0f);
    }
    for (const qxJoint* j = world.GetJointList(); j; j = j->GetNext())
    {
        if (j->GetType() == revoluteJoint || j->GetType() == weldJoint)
        {
            EXPECT_LT((j->GetAnchorB() - j->GetAnchorA()).Length(), 0.05f) << j->GetType();
        }
    }

    const uint64_t kExpected = 0x6423d62aabf66dd4ull;
    EXPECT_EQ(kExpected, qxtest::HashWorld(&world)) << std::hex << qxtest::HashWorld(&world);
}

} // namespace
