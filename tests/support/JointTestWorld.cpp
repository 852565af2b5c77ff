/*
 * Builds small joint scenes and checks how joints are destroyed, dumped and locked by their
 * limits. The dump check captures the world's text, has it compiled and run as a separate program,
 * and compares that program's output with a description made here. A failed fatal assertion leaves
 * only the helper it stands in, so the calling test goes on.
 */
#include "tests/support/JointTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qxtest
{
qxBody* AddBareGround(qxWorld* world)
{
    qxBodyDef bd;
    return world->CreateBody(&bd);
}

qxBody* AddMassBody(qxWorld* world, const qxVec2& position, float mass, float inertia, float angle, bool allowSleep,
                    const qxVec2& localCenter)
{
    qxBodyDef bd;
    bd.type = dynamicBody;
    bd.position = position;
    bd.angle = angle;
    bd.allowSleep = allowSleep;
    qxBody* body = world->CreateBody(&bd);
    qxMassData md;
    md.mass = mass;
    md.center = localCenter;
    md.I = inertia;
    body->SetMassData(&md);
    return body;
}

float AnchorSeparation(const qxJoint* joint)
{
    qxVec2 d = joint->GetAnchorB() - joint->GetAnchorA();
    return d.Length();
}

std::string JointDumpLines(qxWorld* world, qxJoint* joint)
{
    // The world dump numbers the bodies and joints; only the joint's own lines are kept.
    CaptureDump(world);
    testing::internal::CaptureStdout();
    joint->Dump();
    return testing::internal::GetCapturedStdout();
}

// The world must hold no joints at the call, as the counts expected are 1 and then 0. The second
// joint stays in the world.
void ExpectDestroyWakesAndFreesRecord(qxWorld* world, const qxJointDef& def, qxBody* sleeper)
{
    qxJoint* first = world->CreateJoint(&def);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(world->GetJointCount(), 1);
    // Put to sleep by hand, so that finding it awake below shows that DestroyJoint woke it.
    sleeper->SetAwake(false);

    world->DestroyJoint(first);
    EXPECT_EQ(world->GetJointCount(), 0);
    EXPECT_EQ(world->GetJointList(), nullptr);
    EXPECT_TRUE(sleeper->IsAwake());

    // The record went back to its own size class, so the next joint of the kind reuses it (a pass-through build
    // hands it back to the heap instead).
    qxJoint* second = world->CreateJoint(&def);
    ASSERT_NE(second, nullptr);
    if (!qx_blockAllocatorPassThrough)
    {
        EXPECT_EQ(second, first);
    }
}

void ExpectDumpRebuildsJoints(const DumpToolchain& toolchain, qxWorld* world, const std::string& programName,
                              const std::string& printJoint, const std::function<std::string(const qxJoint*)>& line)
{
    std::string dump = CaptureDump(world);
    const std::string print = "    for (const qxJoint* jj = world->GetJointList(); jj; jj = jj->GetNext())\n"
                              "    {\n" +
                              printJoint + "    }\n";
    DumpProgramResult result = CompileAndRunDump(toolchain, programName, dump, print);
    ASSERT_TRUE(result.compiled) << result.compilerOutput;
    ASSERT_EQ(result.exitCode, 0) << result.output;

    // Read front to back here, while the generated program reads its rebuilt lists back to front,
    // so both texts come in the same order.
    std::string expected = DescribeWorld(world, false);
    std::string oldestFirst;
    for (const qxJoint* jj = world->GetJointList(); jj; jj = jj->GetNext())
    {
        // Prepending reverses the list: joints met as c, b, a give the lines a, b, c.
        oldestFirst = line(jj) + oldestFirst;
    }
    EXPECT_EQ(result.output, expected + oldestFirst);
}
void ExpectLimitsLockOnlyBelowTwiceTheTolerance(float tolerance, float freeOutput,
                                                const std::function<LimitStepResult(float upper)>& stepJoint)
{
    const float lockGap = 2.0f * tolerance;
    struct LockCase
    {
        float upper;
        bool locked;
    };
    // With a tolerance of 0.25 the gaps tried are 0.5, which must stay free, and the next float
    // below, about 0.49999997, which must lock.
    const LockCase cases[] = {
        {lockGap, false},
        {std::nextafter(lockGap, 0.0f), true},
    };
    for (const LockCase& c : cases)
    {
        SCOPED_TRACE(c.upper);
        const LimitStepResult result = stepJoint(c.upper);
        if (c.locked)
        {
            // A locked joint must give exact zeros; the free case comes from solver arithmetic, so
            // a few units in the last place are allowed there.
            EXPECT_EQ(result.motorOutput, 0.0f);
            EXPECT_EQ(result.speed, 0.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ(result.motorOutput, freeOutput);
            EXPECT_FLOAT_EQ(result.speed, 1.0f);
        }
    }
}

} // namespace qxtest
