/*
 * Checks that a world's joints survive being dumped as C++ source, by rebuilding them and by
 * matching the text. A test fills a world, captures its dump as a string, and either compiles and
 * runs that program or searches the text for exact lines. The rebuild test runs one joint
 * describer on both sides: called directly here, and pasted as source into the generated program,
 * whose printed output must equal the local description. Numbering ties everything together: newly
 * made bodies and joints go to the front of the world's lists, and the dump's indices count from
 * the front. Creation order therefore decides every index in the expected text.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/collision/qxCollision.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxDistanceJoint.h"
#include "engine/joints/qxFrictionJoint.h"
#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxPrismaticJoint.h"
#include "engine/joints/qxPulleyJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "engine/joints/qxRopeJoint.h"
#include "engine/joints/qxWeldJoint.h"
#include "engine/joints/qxWheelJoint.h"
#include "tests/support/DumpCompiler.h"
#include "tests/support/JointTestWorld.h"
#include "tests/support/WebAssemblyLimits.h"

namespace
{
// Defines a value and keeps its source text, so the rebuilt program can run the very same code.
#define QX_WITH_SOURCE(name, ...)                                                                                      \
    const auto name = __VA_ARGS__;                                                                                     \
    const char* const name##Source = #__VA_ARGS__;

// Every joint with its kind's parameters in exact floats (%a). Non-gear joints come first, then the gears,
// as the dump writes them; `reversed` reads the lists back to front, as they stand in a rebuilt world.
// Bodies and coupled joints are named by their position in that order.
QX_WITH_SOURCE(DescribeJoints,
               [](const qxWorld* world, bool reversed) -> std::string
               {
                   // Everything in this lambda also becomes a string that is compiled inside the
                   // rebuilt program, so it may use only its parameters and names that program
                   // sees as well. A helper from this namespace would compile here and fail there.
                   // Preprocessor directives cannot go in here either, since their effect inside a
                   // macro argument is undefined.
                   const int capacity = 64;
                   const qxJoint* list[capacity];
                   const qxBody* bodies[capacity];
                   int jointCount = 0;
                   int bodyCount = 0;
                   // Joints past the capacity are left out without notice, so a world with more
                   // than 64 joints or bodies would be compared only in part.
                   for (const qxJoint* j = world->GetJointList(); j && jointCount < capacity; j = j->GetNext())
                   {
                       list[jointCount++] = j;
                   }
                   for (const qxBody* b = world->GetBodyList(); b && bodyCount < capacity; b = b->GetNext())
                   {
                       bodies[bodyCount++] = b;
                   }
                   const qxJoint* order[capacity];
                   int n = 0;
                   // Pass 0 takes the non-gear joints and pass 1 the gears, each in reading order,
                   // so the relative order within either group is kept.
                   for (int pass = 0; pass < 2; ++pass)
                   {
                       for (int k = 0; k < jointCount; ++k)
                       {
                           // A rebuild creates joints in dump order and each new one goes to the
                           // front, which turns the list around. With nine joints, k = 0 reads
                           // list[8] when reversed, the first joint the rebuilt program made.
                           const qxJoint* j = list[reversed ? jointCount - 1 - k : k];
                           // Both sides are bools: pass 0 accepts a joint when "is a gear" is
                           // false, pass 1 when it is true, so each joint lands in the order
                           // exactly once.
                           if ((j->GetType() == gearJoint) == (pass == 1))
                           {
                               order[n++] = j;
                           }
                       }
                   }
                   // Gives a body's position in dump order, using the same front or back reading
                   // as the joints. Pointers differ between the two worlds, so only such positions
                   // can be compared. A body that was not collected gives -1.
                   auto bodyIndex = [&](const qxBody* body)
                   {
                       for (int k = 0; k < bodyCount; ++k)
                       {
                           if (bodies[reversed ? bodyCount - 1 - k : k] == body)
                           {
                               return k;
                           }
                       }
                       return -1;
                   };
                   // Searches the sorted order and not the raw list, so moving the gears to the
                   // end shifts the numbers. If a gear heads a list of nine, the joint at list[8]
                   // gets index 7. An uncollected joint gives -1.
                   auto jointIndex = [&](const qxJoint* joint)
                   {
                       for (int k = 0; k < n; ++k)
                       {
                           if (order[k] == joint)
                           {
                               return k;
                           }
                       }
                       return -1;
                   };

                   std::string out;
                   // One buffer serves both lines of a joint, so the first is appended to the
                   // result before the second overwrites it. snprintf cuts a line at 511
                   // characters, well above what nine or fewer %a values and their labels need.
                   char line[512];
                   for (int k = 0; k < n; ++k)
                   {
                       const qxJoint* j = order[k];
                       qxVec2 pA = j->GetAnchorA();
                       qxVec2 pB = j->GetAnchorB();
                       // The kind is printed as the enumerator's number, which is what the search
                       // for "kind 6" in the rebuild test relies on. These fields are common to
                       // all joints; the switch below adds a second line for the particular kind.
                       snprintf(line, sizeof(line), "kind %d bodies %d %d collide %d anchors %a %a %a %a\n",
                                int(j->GetType()), bodyIndex(j->GetBodyA()), bodyIndex(j->GetBodyB()),
                                int(j->GetCollideConnected()), pA.x, pA.y, pB.x, pB.y);
                       out += line;
                       line[0] = 0;
                       // The type tag is what makes each static_cast below valid, so a label and
                       // the class in its cast must be changed together.
                       switch (j->GetType())
                       {
                       case revoluteJoint:
                       {
                           const qxRevoluteJoint* r = static_cast<const qxRevoluteJoint*>(j);
                           snprintf(line, sizeof(line), "  reference %a limit %d %a %a motor %d %a %a\n",
                                    r->GetReferenceAngle(), int(r->IsLimitEnabled()), r->GetLowerLimit(),
                                    r->GetUpperLimit(), int(r->IsMotorEnabled()), r->GetMotorSpeed(),
                                    r->GetMaxMotorTorque());
                       }
                       break;
                       case prismaticJoint:
                       {
                           const qxPrismaticJoint* p = static_cast<const qxPrismaticJoint*>(j);
                           snprintf(line, sizeof(line), "  axis %a %a reference %a limit %d %a %a motor %d %a %a\n",
                                    p->GetLocalAxisA().x, p->GetLocalAxisA().y, p->GetReferenceAngle(),
                                    int(p->IsLimitEnabled()), p->GetLowerLimit(), p->GetUpperLimit(),
                                    int(p->IsMotorEnabled()), p->GetMotorSpeed(), p->GetMaxMotorForce());
                       }
                       break;
                       case distanceJoint:
                       {
                           const qxDistanceJoint* d = static_cast<const qxDistanceJoint*>(j);
                           snprintf(line, sizeof(line), "  length %a spring %a %a\n", d->GetLength(), d->GetFrequency(),
                                    d->GetDampingRatio());
                       }
                       break;
                       case pulleyJoint:
                       {
                           const qxPulleyJoint* p = static_cast<const qxPulleyJoint*>(j);
                           snprintf(line, sizeof(line), "  ground %a %a %a %a lengths %a %a ratio %a\n",
                                    p->GetGroundAnchorA().x, p->GetGroundAnchorA().y, p->GetGroundAnchorB().x,
                                    p->GetGroundAnchorB().y, p->GetLengthA(), p->GetLengthB(), p->GetRatio());
                       }
                       break;
                       case gearJoint:
                       {
                           // The coupled joints are printed as indices, which shows whether the
                           // rebuilt gear points at the matching joints and not merely at some
                           // pair of the right kinds.
                           const qxGearJoint* g = static_cast<const qxGearJoint*>(j);
                           snprintf(line, sizeof(line), "  joints %d %d ratio %a\n", jointIndex(g->GetJoint1()),
                                    jointIndex(g->GetJoint2()), g->GetRatio());
                       }
                       break;
                       case wheelJoint:
                       {
                           const qxWheelJoint* w = static_cast<const qxWheelJoint*>(j);
                           snprintf(line, sizeof(line), "  axis %a %a motor %d %a %a spring %a %a\n",
                                    w->GetLocalAxisA().x, w->GetLocalAxisA().y, int(w->IsMotorEnabled()),
                                    w->GetMotorSpeed(), w->GetMaxMotorTorque(), w->GetSpringFrequencyHz(),
                                    w->GetSpringDampingRatio());
                       }
                       break;
                       case weldJoint:
                       {
                           const qxWeldJoint* w = static_cast<const qxWeldJoint*>(j);
                           snprintf(line, sizeof(line), "  reference %a spring %a %a\n", w->GetReferenceAngle(),
                                    w->GetFrequency(), w->GetDampingRatio());
                       }
                       break;
                       case frictionJoint:
                       {
                           const qxFrictionJoint* f = static_cast<const qxFrictionJoint*>(j);
                           snprintf(line, sizeof(line), "  limits %a %a\n", f->GetMaxForce(), f->GetMaxTorque());
                       }
                       break;
                       case ropeJoint:
                       {
                           const qxRopeJoint* r = static_cast<const qxRopeJoint*>(j);
                           snprintf(line, sizeof(line), "  maxLength %a\n", r->GetMaxLength());
                       }
                       break;
                       default:
                           // A mouse joint, or a kind added later, ends up here. Its parameters
                           // are then not compared at all, as "unknown" matches "unknown", so a
                           // new kind needs a case of its own.
                           snprintf(line, sizeof(line), "  unknown\n");
                           break;
                       }
                       out += line;
                   }
                   return out;
               })

// The body and fixture lines of the shared describer; its joint lines follow list order, which a rebuild
// with gears does not keep, so the joints are compared through DescribeJoints instead.
std::string WithoutJointLines(const std::string& text)
{
    // Splits into lines and puts back the newline that getline removes, so the result ends in a
    // newline even if the input did not.
    std::istringstream in(text);
    std::string out;
    std::string line;
    while (std::getline(in, line))
    {
        // Only a line that starts with "joint " is dropped. DescribeJoints starts its lines with
        // "kind " or two spaces, so its text passes through, even the gear's "  joints 7 6" line.
        // An empty line is kept too.
        if (line.compare(0, 6, "joint ") != 0)
        {
            out += line;
            out += '\n';
        }
    }
    return out;
}

// Circles rebuild bit for bit (a polygon's hull may come back starting at another vertex).
class JointDumpTest : public WorldFixture
{
protected:
    // AddCircle takes no angle here, so the transform is set afterwards with the same position and
    // the wanted angle.
    qxBody* Body(const qxVec2& position, float angle = 0.0f)
    {
        qxBody* body = AddCircle(position, 0.25f);
        body->SetTransform(position, angle);
        return body;
    }
};

// One joint of every kind but the mouse joint: the dump compiles and rebuilds the same bodies and joints,
// the gear included, with every parameter bit for bit.
TEST_F(JointDumpTest, DumpOfEveryKindCompilesAndRebuildsTheSameJoints)
{
    QX_SKIP_WITHOUT_PROCESSES();
    qxBody* ground = AddGround();
    qxBody* wheel1 = Body(qxVec2(-6.0f, 4.0f), 0.25f);
    qxBody* slider = Body(qxVec2(-3.0f, 4.0f));
    qxBody* bob = Body(qxVec2(0.0f, 4.0f));
    qxBody* loadA = Body(qxVec2(3.0f, 4.0f));
    qxBody* loadB = Body(qxVec2(6.0f, 4.0f));
    qxBody* car = Body(qxVec2(-6.0f, 8.0f));
    qxBody* tyre = Body(qxVec2(-5.0f, 7.5f));
    qxBody* beam = Body(qxVec2(0.0f, 8.0f), -0.5f);
    qxBody* puck = Body(qxVec2(3.0f, 8.0f));
    qxBody* swing = Body(qxVec2(6.0f, 8.0f));

    // The values differ from one another, as in the joints below, so a dump that swapped lower and
    // upper limit or speed and torque would change the described text.
    qxRevoluteJointDef rd;
    rd.Initialize(ground, wheel1, wheel1->GetPosition());
    rd.enableLimit = true;
    rd.lowerAngle = -0.5f;
    rd.upperAngle = 0.75f;
    rd.enableMotor = true;
    rd.motorSpeed = 1.25f;
    rd.maxMotorTorque = 30.0f;
    // The hinge and the slider joint are kept in variables because the gear made last needs
    // pointers to both.
    qxJoint* hinge = World()->CreateJoint(&rd);

    qxPrismaticJointDef pd;
    // An axis that stays the same when normalized again on rebuild.
    pd.Initialize(ground, slider, slider->GetPosition(), qxVec2(0.0f, 3.0f));
    pd.enableLimit = true;
    pd.lowerTranslation = -1.0f;
    pd.upperTranslation = 2.0f;
    pd.enableMotor = true;
    pd.motorSpeed = 0.5f;
    pd.maxMotorForce = 12.0f;
    qxJoint* prismatic = World()->CreateJoint(&pd);

    qxDistanceJointDef dd;
    dd.Initialize(ground, bob, qxVec2(0.0f, 6.0f), bob->GetPosition());
    dd.frequencyHz = 3.0f;
    dd.dampingRatio = 0.3f;
    World()->CreateJoint(&dd);

    qxPulleyJointDef pulley;
    // The second anchor sits 0.25 beside the centre of loadB. The distances from the ground
    // anchors are thus 3 and about 3.01, so exchanging the two sides would show.
    pulley.Initialize(loadA, loadB, qxVec2(3.0f, 7.0f), qxVec2(6.0f, 7.0f), loadA->GetPosition(),
                      loadB->GetPosition() + qxVec2(0.25f, 0.0f), 1.5f);
    World()->CreateJoint(&pulley);

    qxWheelJointDef wd;
    wd.Initialize(car, tyre, tyre->GetPosition(), qxVec2(0.0f, 2.0f));
    wd.enableMotor = true;
    wd.motorSpeed = -4.0f;
    wd.maxMotorTorque = 15.0f;
    wd.frequencyHz = 3.5f;
    wd.dampingRatio = 0.6f;
    World()->CreateJoint(&wd);

    qxWeldJointDef weld;
    weld.Initialize(ground, beam, beam->GetPosition() + qxVec2(-0.5f, 0.0f));
    weld.frequencyHz = 5.0f;
    weld.dampingRatio = 0.7f;
    World()->CreateJoint(&weld);

    qxFrictionJointDef fd;
    fd.Initialize(ground, puck, puck->GetPosition());
    fd.maxForce = 10.0f;
    fd.maxTorque = 2.5f;
    // Set to true explicitly here, so that the flag is seen to carry over for a joint where the
    // test has chosen it.
    fd.collideConnected = true;
    World()->CreateJoint(&fd);

    // This def is filled field by field with no Initialize call; localAnchorB is not set and keeps
    // the def's default. The describer's anchor values cover that default as well.
    qxRopeJointDef ropeDef;
    ropeDef.bodyA = ground;
    ropeDef.bodyB = swing;
    ropeDef.localAnchorA.Set(6.0f, 10.0f);
    ropeDef.maxLength = 2.5f;
    World()->CreateJoint(&ropeDef);

    qxGearJointDef gd;
    gd.bodyA = ground;
    gd.bodyB = slider;
    gd.joint1 = hinge;
    gd.joint2 = prismatic;
    gd.ratio = -0.75f;
    World()->CreateJoint(&gd);

    // Let it move so the dump carries a state of its own, not the construction values.
    Step(20);
    // Eight non-gear joints and one gear. The count also fixes the indices expected at the end and
    // stays far below the describer's capacity.
    ASSERT_EQ(World()->GetJointCount(), 9);

    // Taken after the last step, and nothing moves the world again before it is described below.
    // Stepping in between would make the two descriptions differ.
    std::string dump = qxtest::CaptureDump(World());
    // Stringizing escapes the quotes and backslashes of the format strings, so the pasted text
    // compiles to the same lambda. The call passes true because the rebuilt lists run the other
    // way round.
    std::string extraMain = std::string("const auto describeJoints = ") + DescribeJointsSource +
                            ";\nstd::fputs(describeJoints(world, true).c_str(), stdout);\n";
    qxtest::DumpProgramResult result =
        qxtest::CompileAndRunDump(qxtest::TestToolchain(), "qxJointDumpTest_everyKind", dump, extraMain);
    // Checked before the exit code and the output, which mean nothing if the program was never
    // built. The dump is added to the message so the compiler's complaints can be matched to it.
    ASSERT_TRUE(result.compiled) << result.compilerOutput << "\n" << dump;
    ASSERT_EQ(result.exitCode, 0) << result.output;

    // Only the shared describer's text is filtered here, while the program's output is filtered as
    // a whole below. The results agree because the filter leaves DescribeJoints lines alone.
    std::string expected = WithoutJointLines(qxtest::DescribeWorld(World(), false)) + DescribeJoints(World(), false);
    EXPECT_EQ(WithoutJointLines(result.output), expected);
    // The rebuilt gear couples the rebuilt revolute and prismatic joints.
    EXPECT_NE(expected.find("kind 6 bodies"), std::string::npos);
    // Newest first without the gear, the order is rope 0, friction 1, weld 2, wheel 3, pulley 4,
    // distance 5, prismatic 6, revolute 7. Joint1 is the revolute and joint2 the prismatic. The
    // ratio -0.75 is -1.5 times 2^-1, hence -0x1.8p-1.
    EXPECT_NE(expected.find("  joints 7 6 ratio -0x1.8p-1\n"), std::string::npos);
}

// The gear refers to its joints by dump index, so every other joint is written before it, whatever the
// list order; its bodies are the coupled joints' bodies B.
TEST_F(JointDumpTest, GearIsDumpedAfterTheJointsItNames)
{
    QX_SKIP_WITHOUT_STDOUT_CAPTURE();
    qxBody* ground = qxtest::AddBareGround(World());
    qxBody* wheel1 = Body(qxVec2(-2.0f, 3.0f));
    qxBody* wheel2 = Body(qxVec2(2.0f, 3.0f));
    qxBody* extra = Body(qxVec2(2.0f, 5.0f));

    qxRevoluteJointDef rd;
    rd.Initialize(ground, wheel1, wheel1->GetPosition());
    qxJoint* hinge1 = World()->CreateJoint(&rd);
    // The def is used again; Initialize points it at the second wheel and anchor before the next
    // joint is made.
    rd.Initialize(ground, wheel2, wheel2->GetPosition());
    qxJoint* hinge2 = World()->CreateJoint(&rd);

    qxGearJointDef gd;
    // The def names the ground, yet the expected block below has bodies[2], which is wheel1: the
    // body B of hinge1 is what gets dumped, not this value.
    gd.bodyA = ground;
    gd.bodyB = wheel2;
    gd.joint1 = hinge1;
    gd.joint2 = hinge2;
    gd.ratio = 2.0f;
    ASSERT_NE(World()->CreateJoint(&gd), nullptr);

    // Made after the gear, so it stands before the gear in the list.
    qxWeldJointDef weld;
    weld.Initialize(wheel2, extra, qxVec2(2.0f, 4.0f));
    ASSERT_NE(World()->CreateJoint(&weld), nullptr);

    std::string dump = qxtest::CaptureDump(World());

    // List order: weld 0, gear 1, hinge2 2, hinge1 3; bodies: extra 0, wheel2 1, wheel1 2, ground 3.
    const std::string gearBlock = "{\n"
                                  "  qxGearJointDef jd;\n"
                                  "  jd.bodyA = bodies[2];\n"
                                  "  jd.bodyB = bodies[1];\n"
                                  "  jd.collideConnected = bool(0);\n"
                                  "  jd.joint1 = joints[3];\n"
                                  "  jd.joint2 = joints[2];\n"
                                  "  jd.ratio = 2.000000000000000e+00f;\n"
                                  "  joints[1] = m_world->CreateJoint(&jd);\n"
                                  "}\n"
                                  "qxFree(joints);\n";
    // The block ends with the freeing of the joint array, so a match also proves that no other
    // joint is written after the gear.
    size_t gearAt = dump.find(gearBlock);
    // Must stop the test on failure: npos is the largest size_t, so the "comes before the gear"
    // checks below would pass for any position found.
    ASSERT_NE(gearAt, std::string::npos) << dump;
    const char* others[] = {"  joints[0] = m_world->CreateJoint(&jd);\n", "  joints[2] = m_world->CreateJoint(&jd);\n",
                            "  joints[3] = m_world->CreateJoint(&jd);\n"};
    for (const char* line : others)
    {
        SCOPED_TRACE(line);
        size_t at = dump.find(line);
        ASSERT_NE(at, std::string::npos);
        EXPECT_LT(at, gearAt);
    }
    // Written in list order among themselves: the weld, then hinge 2, then hinge 1.
    EXPECT_LT(dump.find(others[0]), dump.find(others[1]));
    EXPECT_LT(dump.find(others[1]), dump.find(others[2]));
    // The gear is written once.
    EXPECT_EQ(dump.find("qxGearJointDef", gearAt + 10), std::string::npos);
}

// One row of the block table: a label for failure messages, a function that makes a single joint,
// and the exact text the dump must hold for it.
struct BlockCase
{
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; the world and
    // both bodies have to come in as arguments.
    qxJoint* (*make)(qxWorld* world, qxBody* a, qxBody* b);
    // Compared character for character, so the order of the fields is the order the dump writes,
    // whatever order the maker assigns them in.
    const char* block;
};

// In every block bodies[1] is a and bodies[0] is b, because b is created last and so heads the
// list; the lone joint is joints[0]. Most values are exact binary fractions or whole numbers,
// which print as short decimals followed by zeros.
const BlockCase kBlockCases[] = {
    {"pulley",
     [](qxWorld* world, qxBody* a, qxBody* b)
     {
         // collideConnected is not set here, yet the block expects bool(1), the pulley def's
         // default. The wheel and weld rows leave it alone too and expect bool(0).
         qxPulleyJointDef jd;
         jd.bodyA = a;
         jd.bodyB = b;
         jd.groundAnchorA.Set(-1.0f, 3.0f);
         jd.groundAnchorB.Set(2.0f, 3.0f);
         jd.localAnchorA.Set(0.5f, 0.0f);
         jd.localAnchorB.Set(-0.5f, 0.25f);
         // Deliberately not the real distances: with a at (0, 2) its anchor is about 1.8 from the
         // ground anchor. The block expects 2.5 and 1.25 back, so the dump must write the stored
         // lengths and not measure them.
         jd.lengthA = 2.5f;
         jd.lengthB = 1.25f;
         jd.ratio = 2.0f;
         return world->CreateJoint(&jd);
     },
     "{\n"
     "  qxPulleyJointDef jd;\n"
     "  jd.bodyA = bodies[1];\n"
     "  jd.bodyB = bodies[0];\n"
     "  jd.collideConnected = bool(1);\n"
     "  jd.groundAnchorA.Set(-1.000000000000000e+00f, 3.000000000000000e+00f);\n"
     "  jd.groundAnchorB.Set(2.000000000000000e+00f, 3.000000000000000e+00f);\n"
     "  jd.localAnchorA.Set(5.000000000000000e-01f, 0.000000000000000e+00f);\n"
     "  jd.localAnchorB.Set(-5.000000000000000e-01f, 2.500000000000000e-01f);\n"
     "  jd.lengthA = 2.500000000000000e+00f;\n"
     "  jd.lengthB = 1.250000000000000e+00f;\n"
     "  jd.ratio = 2.000000000000000e+00f;\n"
     "  joints[0] = m_world->CreateJoint(&jd);\n"
     "}\n"},
    {"wheel",
     [](qxWorld* world, qxBody* a, qxBody* b)
     {
         qxWheelJointDef jd;
         jd.bodyA = a;
         jd.bodyB = b;
         // localAnchorB is left unset, and its default still has to appear in the block as a pair
         // of zeros.
         jd.localAnchorA.Set(0.5f, -0.25f);
         // An axis of length 2 is expected back as (0, 2), so the dump must give the axis as it
         // was supplied and not the unit vector.
         jd.localAxisA.Set(0.0f, 2.0f);
         jd.enableMotor = true;
         jd.maxMotorTorque = 20.0f;
         jd.motorSpeed = -3.5f;
         jd.frequencyHz = 4.0f;
         jd.dampingRatio = 0.5f;
         return world->CreateJoint(&jd);
     },
     "{\n"
     "  qxWheelJointDef jd;\n"
     "  jd.bodyA = bodies[1];\n"
     "  jd.bodyB = bodies[0];\n"
     "  jd.collideConnected = bool(0);\n"
     "  jd.localAnchorA.Set(5.000000000000000e-01f, -2.500000000000000e-01f);\n"
     "  jd.localAnchorB.Set(0.000000000000000e+00f, 0.000000000000000e+00f);\n"
     "  jd.localAxisA.Set(0.000000000000000e+00f, 2.000000000000000e+00f);\n"
     "  jd.enableMotor = bool(1);\n"
     "  jd.motorSpeed = -3.500000000000000e+00f;\n"
     "  jd.maxMotorTorque = 2.000000000000000e+01f;\n"
     "  jd.frequencyHz = 4.000000000000000e+00f;\n"
     "  jd.dampingRatio = 5.000000000000000e-01f;\n"
     "  joints[0] = m_world->CreateJoint(&jd);\n"
     "}\n"},
    {"weld",
     [](qxWorld* world, qxBody* a, qxBody* b)
     {
         qxWeldJointDef jd;
         jd.bodyA = a;
         jd.bodyB = b;
         jd.localAnchorA.Set(1.0f, 0.0f);
         jd.localAnchorB.Set(0.0f, 0.5f);
         jd.referenceAngle = 0.75f;
         jd.frequencyHz = 5.0f;
         jd.dampingRatio = 0.7f;
         return world->CreateJoint(&jd);
     },
     "{\n"
     "  qxWeldJointDef jd;\n"
     "  jd.bodyA = bodies[1];\n"
     "  jd.bodyB = bodies[0];\n"
     "  jd.collideConnected = bool(0);\n"
     "  jd.localAnchorA.Set(1.000000000000000e+00f, 0.000000000000000e+00f);\n"
     "  jd.localAnchorB.Set(0.000000000000000e+00f, 5.000000000000000e-01f);\n"
     "  jd.referenceAngle = 7.500000000000000e-01f;\n"
     "  jd.frequencyHz = 5.000000000000000e+00f;\n"
     // The float 0.7 printed at double precision.
     "  jd.dampingRatio = 6.999999880790710e-01f;\n"
     "  joints[0] = m_world->CreateJoint(&jd);\n"
     "}\n"},
    {"friction",
     [](qxWorld* world, qxBody* a, qxBody* b)
     {
         qxFrictionJointDef jd;
         jd.bodyA = a;
         jd.bodyB = b;
         // Here anchor A is the one left at its default, the reverse of the wheel row.
         jd.localAnchorB.Set(-1.0f, 0.0f);
         jd.maxForce = 10.0f;
         jd.maxTorque = 2.25f;
         jd.collideConnected = true;
         return world->CreateJoint(&jd);
     },
     "{\n"
     "  qxFrictionJointDef jd;\n"
     "  jd.bodyA = bodies[1];\n"
     "  jd.bodyB = bodies[0];\n"
     "  jd.collideConnected = bool(1);\n"
     "  jd.localAnchorA.Set(0.000000000000000e+00f, 0.000000000000000e+00f);\n"
     "  jd.localAnchorB.Set(-1.000000000000000e+00f, 0.000000000000000e+00f);\n"
     "  jd.maxForce = 1.000000000000000e+01f;\n"
     "  jd.maxTorque = 2.250000000000000e+00f;\n"
     "  joints[0] = m_world->CreateJoint(&jd);\n"
     "}\n"},
};

// Each kind's block, line for line, between the bodies and the closing frees.
TEST_F(JointDumpTest, EachKindWritesItsLines)
{
    QX_SKIP_WITHOUT_STDOUT_CAPTURE();
    for (const BlockCase& c : kBlockCases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh world, as leftover bodies or joints would shift the indices and
        // add blocks. The reset destroys the previous world, so no body or joint pointer may be
        // carried over from one case to the next.
        m_world.reset(new qxWorld(qxVec2(0.0f, -10.0f)));
        qxBodyDef bd;
        // The first body made, so it stands last in the list at index 2; the blocks name only
        // indices 0 and 1.
        World()->CreateBody(&bd);
        // Order matters: making b before a would swap the two body indices in every expected
        // block.
        qxBody* a = Body(qxVec2(0.0f, 2.0f));
        qxBody* b = Body(qxVec2(1.0f, 2.0f));
        ASSERT_NE(c.make(World(), a, b), nullptr);

        std::string dump = qxtest::CaptureDump(World());
        // Joins the block directly to the closing lines, so the comparison fails if anything is
        // written between them or after them.
        std::string tail = std::string(c.block) + "qxFree(joints);\nqxFree(bodies);\njoints = NULL;\nbodies = NULL;\n";
        // Sizes are unsigned: with a dump shorter than the tail, the subtraction below would wrap
        // round and substr would throw instead of giving a readable failure.
        ASSERT_GE(dump.size(), tail.size());
        EXPECT_EQ(dump.substr(dump.size() - tail.size()), tail);
    }
}
} // namespace
