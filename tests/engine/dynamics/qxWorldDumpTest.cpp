/*
 * Checks the C++ source text that a world writes to standard output when dumped. One test compares
 * a small world with a stored text character by character, others look at the empty world, a dump
 * requested during a step, and the order of joints. The last test goes the whole way round: it
 * compiles and runs the dumped text and compares a description of the rebuilt world with the one
 * still in memory. Bodies and joints are numbered by their place in the world's lists, newest
 * first, so creation order in a test decides the indices in the text.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "tests/support/DumpCompiler.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/WebAssemblyLimits.h"

namespace
{
// Holds the world whose dump is stored below. A change to the builder or to the defaults of the
// shared helpers has to be matched in that text.
class WorldDumpTest : public WorldFixture
{
protected:
    // Static ground edge, then a moving dynamic ball, then a kinematic bullet box with a custom filter.
    void BuildSmallWorld()
    {
        // Created first, so it stands last in the body list and is dumped as bodies[2]. The ball
        // becomes bodies[1] and the box bodies[0].
        qxBody* ground = AddGround(5.0f, 0.0f);
        (void)ground;

        qxBody* ball = AddCircle(qxVec2(1.0f, 2.0f), 0.5f);
        ball->SetLinearVelocity(qxVec2(0.5f, 0.0f));

        // Sets flags away from the values the other two bodies show, so the dump contains both
        // states of allowSleep, fixedRotation and bullet.
        qxBodyDef bd;
        bd.type = kinematicBody;
        bd.position.Set(-1.5f, 0.25f);
        bd.bullet = true;
        bd.fixedRotation = true;
        bd.allowSleep = false;
        bd.gravityScale = 0.0f;
        qxBody* box = World()->CreateBody(&bd);
        qxPolygonShape shape;
        shape.SetAsBox(0.5f, 0.25f);
        // Density is left alone and is dumped as 0. The filter values are all different from those
        // of the other fixtures, so a swapped or skipped field would show.
        qxFixtureDef fd;
        fd.shape = &shape;
        fd.friction = 0.7f;
        fd.restitution = 0.3f;
        fd.isSensor = true;
        fd.filter.categoryBits = 2;
        // Appears in the dump in decimal: 0xFFFD is 65533.
        fd.filter.maskBits = 0xFFFD;
        // A negative group checks that the index is written as a signed number, int16(-3), where
        // an unsigned 16-bit print would give 65533.
        fd.filter.groupIndex = -3;
        box->CreateFixture(&fd);
    }
};

// The exact text for the small world. Floats are printed with 15 decimals after widening to
// double, so 0.7f reads 6.999999880790710e-01 and not 0.7. Body flags are written as raw bit
// values, such as bool(4) or bool(32); any nonzero number converts to true, so the generated code
// still compiles to the right setting. The polygon reserves 8 vertices but sets only the 4 it has.
// Spaces and blank lines count too, because the comparison is on the whole string.
const char* const kSmallWorldDump = "qxVec2 g(0.000000000000000e+00f, -1.000000000000000e+01f);\n"
                                    "m_world->SetGravity(g);\n"
                                    "qxBody** bodies = (qxBody**)qxAlloc(3 * sizeof(qxBody*));\n"
                                    "qxJoint** joints = (qxJoint**)qxAlloc(0 * sizeof(qxJoint*));\n"
                                    "{\n"
                                    "  qxBodyDef bd;\n"
                                    "  bd.type = qxBodyType(1);\n"
                                    "  bd.position.Set(-1.500000000000000e+00f, 2.500000000000000e-01f);\n"
                                    "  bd.angle = 0.000000000000000e+00f;\n"
                                    "  bd.linearVelocity.Set(0.000000000000000e+00f, 0.000000000000000e+00f);\n"
                                    "  bd.angularVelocity = 0.000000000000000e+00f;\n"
                                    "  bd.linearDamping = 0.000000000000000e+00f;\n"
                                    "  bd.angularDamping = 0.000000000000000e+00f;\n"
                                    "  bd.allowSleep = bool(0);\n"
                                    "  bd.awake = bool(2);\n"
                                    "  bd.fixedRotation = bool(16);\n"
                                    "  bd.bullet = bool(8);\n"
                                    "  bd.active = bool(32);\n"
                                    "  bd.gravityScale = 0.000000000000000e+00f;\n"
                                    "  bodies[0] = m_world->CreateBody(&bd);\n"
                                    "\n"
                                    "  {\n"
                                    "    qxFixtureDef fd;\n"
                                    "    fd.friction = 6.999999880790710e-01f;\n"
                                    "    fd.restitution = 3.000000119209290e-01f;\n"
                                    "    fd.density = 0.000000000000000e+00f;\n"
                                    "    fd.isSensor = bool(1);\n"
                                    "    fd.filter.categoryBits = uint16(2);\n"
                                    "    fd.filter.maskBits = uint16(65533);\n"
                                    "    fd.filter.groupIndex = int16(-3);\n"
                                    "    qxPolygonShape shape;\n"
                                    "    qxVec2 vs[8];\n"
                                    "    vs[0].Set(-5.000000000000000e-01f, -2.500000000000000e-01f);\n"
                                    "    vs[1].Set(5.000000000000000e-01f, -2.500000000000000e-01f);\n"
                                    "    vs[2].Set(5.000000000000000e-01f, 2.500000000000000e-01f);\n"
                                    "    vs[3].Set(-5.000000000000000e-01f, 2.500000000000000e-01f);\n"
                                    "    shape.Set(vs, 4);\n"
                                    "\n"
                                    "    fd.shape = &shape;\n"
                                    "\n"
                                    "    bodies[0]->CreateFixture(&fd);\n"
                                    "  }\n"
                                    "}\n"
                                    "{\n"
                                    "  qxBodyDef bd;\n"
                                    "  bd.type = qxBodyType(2);\n"
                                    "  bd.position.Set(1.000000000000000e+00f, 2.000000000000000e+00f);\n"
                                    "  bd.angle = 0.000000000000000e+00f;\n"
                                    "  bd.linearVelocity.Set(5.000000000000000e-01f, 0.000000000000000e+00f);\n"
                                    "  bd.angularVelocity = 0.000000000000000e+00f;\n"
                                    "  bd.linearDamping = 0.000000000000000e+00f;\n"
                                    "  bd.angularDamping = 0.000000000000000e+00f;\n"
                                    "  bd.allowSleep = bool(4);\n"
                                    "  bd.awake = bool(2);\n"
                                    "  bd.fixedRotation = bool(0);\n"
                                    "  bd.bullet = bool(0);\n"
                                    "  bd.active = bool(32);\n"
                                    "  bd.gravityScale = 1.000000000000000e+00f;\n"
                                    "  bodies[1] = m_world->CreateBody(&bd);\n"
                                    "\n"
                                    "  {\n"
                                    "    qxFixtureDef fd;\n"
                                    "    fd.friction = 2.000000029802322e-01f;\n"
                                    "    fd.restitution = 0.000000000000000e+00f;\n"
                                    "    fd.density = 1.000000000000000e+00f;\n"
                                    "    fd.isSensor = bool(0);\n"
                                    "    fd.filter.categoryBits = uint16(1);\n"
                                    "    fd.filter.maskBits = uint16(65535);\n"
                                    "    fd.filter.groupIndex = int16(0);\n"
                                    "    qxCircleShape shape;\n"
                                    "    shape.m_radius = 5.000000000000000e-01f;\n"
                                    "    shape.m_p.Set(0.000000000000000e+00f, 0.000000000000000e+00f);\n"
                                    "\n"
                                    "    fd.shape = &shape;\n"
                                    "\n"
                                    "    bodies[1]->CreateFixture(&fd);\n"
                                    "  }\n"
                                    "}\n"
                                    "{\n"
                                    "  qxBodyDef bd;\n"
                                    "  bd.type = qxBodyType(0);\n"
                                    "  bd.position.Set(0.000000000000000e+00f, 0.000000000000000e+00f);\n"
                                    "  bd.angle = 0.000000000000000e+00f;\n"
                                    "  bd.linearVelocity.Set(0.000000000000000e+00f, 0.000000000000000e+00f);\n"
                                    "  bd.angularVelocity = 0.000000000000000e+00f;\n"
                                    "  bd.linearDamping = 0.000000000000000e+00f;\n"
                                    "  bd.angularDamping = 0.000000000000000e+00f;\n"
                                    "  bd.allowSleep = bool(4);\n"
                                    "  bd.awake = bool(2);\n"
                                    "  bd.fixedRotation = bool(0);\n"
                                    "  bd.bullet = bool(0);\n"
                                    "  bd.active = bool(32);\n"
                                    "  bd.gravityScale = 1.000000000000000e+00f;\n"
                                    "  bodies[2] = m_world->CreateBody(&bd);\n"
                                    "\n"
                                    "  {\n"
                                    "    qxFixtureDef fd;\n"
                                    "    fd.friction = 2.000000029802322e-01f;\n"
                                    "    fd.restitution = 0.000000000000000e+00f;\n"
                                    "    fd.density = 0.000000000000000e+00f;\n"
                                    "    fd.isSensor = bool(0);\n"
                                    "    fd.filter.categoryBits = uint16(1);\n"
                                    "    fd.filter.maskBits = uint16(65535);\n"
                                    "    fd.filter.groupIndex = int16(0);\n"
                                    "    qxEdgeShape shape;\n"
                                    "    shape.m_radius = 9.999999776482582e-03f;\n"
                                    "    shape.m_vertex0.Set(0.000000000000000e+00f, 0.000000000000000e+00f);\n"
                                    "    shape.m_vertex1.Set(-5.000000000000000e+00f, 0.000000000000000e+00f);\n"
                                    "    shape.m_vertex2.Set(5.000000000000000e+00f, 0.000000000000000e+00f);\n"
                                    "    shape.m_vertex3.Set(0.000000000000000e+00f, 0.000000000000000e+00f);\n"
                                    "    shape.m_hasVertex0 = bool(0);\n"
                                    "    shape.m_hasVertex3 = bool(0);\n"
                                    "\n"
                                    "    fd.shape = &shape;\n"
                                    "\n"
                                    "    bodies[2]->CreateFixture(&fd);\n"
                                    "  }\n"
                                    "}\n"
                                    "qxFree(joints);\n"
                                    "qxFree(bodies);\n"
                                    "joints = NULL;\n"
                                    "bodies = NULL;\n";

// Any change to the dump format, even in spacing, fails here and needs the stored text updated
// with it.
TEST_F(WorldDumpTest, SmallWorldDumpsExactly)
{
    QX_SKIP_WITHOUT_STDOUT_CAPTURE();
    BuildSmallWorld();
    EXPECT_EQ(std::string(kSmallWorldDump), qxtest::CaptureDump(World()));
}

// With no bodies or joints the gravity, the two allocations and the clean-up are still written,
// with 0 as the count in both allocations.
TEST_F(WorldDumpTest, EmptyWorldDumpsOnlyTheFrame)
{
    QX_SKIP_WITHOUT_STDOUT_CAPTURE();
    EXPECT_EQ(std::string("qxVec2 g(0.000000000000000e+00f, -1.000000000000000e+01f);\n"
                          "m_world->SetGravity(g);\n"
                          "qxBody** bodies = (qxBody**)qxAlloc(0 * sizeof(qxBody*));\n"
                          "qxJoint** joints = (qxJoint**)qxAlloc(0 * sizeof(qxJoint*));\n"
                          "qxFree(joints);\n"
                          "qxFree(bodies);\n"
                          "joints = NULL;\n"
                          "bodies = NULL;\n"),
              qxtest::CaptureDump(World()));
}

// Calls Dump from inside a contact callback, while the world is in the middle of a step, and
// expects no output at all.
TEST_F(WorldDumpTest, DumpWhileLockedWritesNothing)
{
    BuildSmallWorld();
    RecordingListener rec;
    World()->SetContactListener(&rec);
    // The box's lower side is at 0.45 - 0.5 = -0.05, already below the ground line at y = 0, so a
    // single step is enough to begin a contact.
    qxBody* falling = AddBox(qxVec2(0.0f, 0.45f), 0.5f, 0.5f);
    (void)falling;
    bool called = false;
    // Starts with a text that cannot pass the final check, so an empty result must come from the
    // capture.
    std::string written = "unset";
    rec.onBegin = [&](qxContact*)
    {
        // More than one contact may begin during the step; the capture is made for the first one
        // only.
        if (!called)
        {
            called = true;
            // Flushing before the redirect keeps earlier buffered text out of the capture, and
            // flushing after Dump makes sure that whatever it printed is in the file before it is
            // read back.
            fflush(stdout);
            testing::internal::CaptureStdout();
            World()->Dump();
            fflush(stdout);
            written = testing::internal::GetCapturedStdout();
        }
    };
    Step();
    // Without this check a step with no contact would leave the callback untested.
    ASSERT_TRUE(called);
    EXPECT_EQ("", written);
}

// A gear joint refers to two other joints, so the generated code can create it only after both
// exist. The test builds a list where plain list order would put the gear too early.
TEST_F(WorldDumpTest, JointsAreFramedAndGearJointsComeLast)
{
    QX_SKIP_WITHOUT_STDOUT_CAPTURE();
    // With the ground created first and wheel3 last, the dump numbers wheel3, wheel2, wheel1 and
    // the ground as 0, 1, 2 and 3.
    qxBody* ground = AddGround();
    qxBody* wheel1 = AddCircle(qxVec2(-2.0f, 3.0f), 0.5f);
    qxBody* wheel2 = AddCircle(qxVec2(2.0f, 3.0f), 0.5f);
    qxBody* wheel3 = AddCircle(qxVec2(6.0f, 3.0f), 0.5f);

    qxRevoluteJointDef rjd;
    rjd.Initialize(ground, wheel1, wheel1->GetPosition());
    qxJoint* r1 = World()->CreateJoint(&rjd);
    // The same definition is used again; Initialize replaces the bodies and the anchor before each
    // joint is created.
    rjd.Initialize(ground, wheel2, wheel2->GetPosition());
    qxJoint* r2 = World()->CreateJoint(&rjd);

    qxGearJointDef gjd;
    gjd.bodyA = wheel1;
    gjd.bodyB = wheel2;
    gjd.joint1 = r1;
    gjd.joint2 = r2;
    gjd.ratio = 2.0f;
    qxJoint* gear = World()->CreateJoint(&gjd);
    ASSERT_NE(nullptr, gear);

    // Newer than the gear, so it precedes it in the joint list.
    rjd.Initialize(ground, wheel3, wheel3->GetPosition());
    // Set only for the last joint, so that its block can be recognised by bool(1) further down.
    rjd.collideConnected = true;
    World()->CreateJoint(&rjd);

    const std::string text = qxtest::CaptureDump(World());
    // The two leading spaces and the line end tie the match to a whole line of a joint block.
    const size_t gearPos = text.find("  qxGearJointDef jd;\n");
    ASSERT_NE(std::string::npos, gearPos);
    // Searching from the back finds the last revolute block. If that one is before the gear, all
    // of them are.
    size_t lastRevolute = text.rfind("  qxRevoluteJointDef jd;\n");
    ASSERT_NE(std::string::npos, lastRevolute);
    EXPECT_LT(lastRevolute, gearPos);

    // List order r3, gear, r2, r1 gives dump indices 0, 1, 2, 3; the gear block is written last.
    const size_t r3 = text.find("joints[0] = m_world->CreateJoint(&jd);\n");
    const size_t r2i = text.find("joints[2] = m_world->CreateJoint(&jd);\n");
    const size_t r1i = text.find("joints[3] = m_world->CreateJoint(&jd);\n");
    const size_t g = text.find("joints[1] = m_world->CreateJoint(&jd);\n");
    ASSERT_NE(std::string::npos, r3);
    // The indices keep their list positions although the blocks are written in the order 0, 2, 3,
    // 1. A missing entry for 2 or 3 also fails here, because npos is the largest size_t and cannot
    // be less than the next position.
    EXPECT_LT(r3, r2i);
    EXPECT_LT(r2i, r1i);
    EXPECT_LT(r1i, g);
    EXPECT_GT(g, gearPos);

    // Every joint block sits inside its own braces, and the bodies are named by their dump index.
    EXPECT_NE(std::string::npos, text.find("}\n{\n  qxRevoluteJointDef jd;\n  jd.bodyA = bodies[3];\n"
                                           "  jd.bodyB = bodies[0];\n  jd.collideConnected = bool(1);\n"));
    // Matching across the closing and opening brace proves that the gear block follows the last
    // revolute block with nothing in between.
    EXPECT_NE(std::string::npos, text.find("  joints[3] = m_world->CreateJoint(&jd);\n}\n{\n  qxGearJointDef jd;\n"));
    // Likewise nothing comes between the gear block and the freeing of the arrays.
    EXPECT_NE(std::string::npos, text.find("  joints[1] = m_world->CreateJoint(&jd);\n}\nqxFree(joints);\n"));
}

// Shows that the dump is valid code and loses nothing the description covers. The world mixes
// edge, chain, circle and polygon shapes with a joint, so each shape's output is compiled at least
// once.
TEST_F(WorldDumpTest, DumpedWorldCompilesAndRebuildsTheSameWorld)
{
    QX_SKIP_WITHOUT_PROCESSES();
    // One body per shape kind, several fixtures on one body, and a joint.
    qxBody* ground = AddGround(20.0f, -1.0f);
    {
        qxChainShape chain;
        const qxVec2 vs[4] = {qxVec2(-8.0f, 0.0f), qxVec2(-4.0f, 1.0f), qxVec2(0.0f, 0.5f), qxVec2(4.0f, 2.0f)};
        chain.CreateChain(vs, 4);
        // Only the previous neighbour of the chain is given, so its two ends are dumped in
        // different states.
        chain.SetPrevVertex(qxVec2(-9.0f, -1.0f));
        ground->CreateFixture(&chain, 0.0f);
    }
    qxBody* ball = AddCircle(qxVec2(1.0f, 4.0f), 0.35f, dynamicBody, 2.5f, 0.4f);
    {
        // An off-centre second circle means the ball's mass centre differs from its origin, which
        // the rebuilt body has to reproduce from its fixtures.
        qxCircleShape offset;
        offset.m_radius = 0.125f;
        offset.m_p.Set(0.3f, -0.2f);
        ball->CreateFixture(&offset, 1.0f);
    }
    qxBody* hull = AddBox(qxVec2(-3.0f, 6.0f), 0.7f, 0.3f, dynamicBody, 1.5f, 0.9f, 0.3f);
    {
        qxPolygonShape tri;
        // Values such as 0.1 and 0.2 have no exact float form, so they test the printed precision.
        // Sixteen significant digits are more than the nine a float needs to survive being written
        // and read back.
        const qxVec2 pts[3] = {qxVec2(0.0f, 0.0f), qxVec2(1.0f, 0.1f), qxVec2(0.2f, 0.8f)};
        tri.Set(pts, 3);
        qxFixtureDef fd;
        fd.shape = &tri;
        fd.density = 3.0f;
        // Density and group index are set here while the remaining fixture fields stay at their
        // defaults.
        fd.filter.groupIndex = -2;
        hull->CreateFixture(&fd);
    }
    hull->SetAngularVelocity(1.25f);
    qxRevoluteJointDef rjd;
    // The anchor (-1, 5) is halfway between the hull at (-3, 6) and the ball at (1, 4), so it lies
    // away from both origins.
    rjd.Initialize(hull, ball, qxVec2(-1.0f, 5.0f));
    World()->CreateJoint(&rjd);
    // Running some steps first gives positions, angles and velocities that are no longer round
    // numbers, and the dump must carry those too.
    Step(20);

    const std::string dump = qxtest::CaptureDump(World());
    // The dumped text is built into a program of its own, so the rebuilt world shares no state
    // with the one in this process.
    qxtest::DumpProgramResult result = qxtest::CompileAndRunDump(qxtest::TestToolchain(), "WorldDumpRebuild", dump);
    // The checks go in the order the stages run. Each one stops the test and prints that stage's
    // output, since a later comparison would say little after an earlier failure.
    ASSERT_TRUE(result.compiled) << result.compilerOutput;
    ASSERT_EQ(0, result.exitCode) << result.output;
    // Both worlds are turned into text and compared as strings, so a difference in any described
    // value fails the test.
    EXPECT_EQ(qxtest::DescribeWorld(World(), false), result.output);
}
} // namespace
