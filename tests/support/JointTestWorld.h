#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxJoint.h"

#include "tests/support/DumpCompiler.h"
#include "tests/support/WorldFixture.h"

// Builders and checks shared by the joint tests.
namespace qxtest
{
// A static body at the origin without fixtures: the fixed end of the joints under test.
qxBody* AddBareGround(qxWorld* world);

// A dynamic body without fixtures whose mass data is set directly (`inertia` is the mass data's I), so that only
// the joints and gravity move it.
qxBody* AddMassBody(qxWorld* world, const qxVec2& position, float mass, float inertia, float angle = 0.0f,
                    bool allowSleep = true, const qxVec2& localCenter = qxVec2(0.0f, 0.0f));

// Distance between the joint's two world anchors.
float AnchorSeparation(const qxJoint* joint);

// The joint's own dump lines, after a world dump has numbered the bodies and joints.
std::string JointDumpLines(qxWorld* world, qxJoint* joint);

// Creates a joint from `def`, lets `sleeper` (one of its bodies) fall asleep and destroys the joint: the world has
// no joints left and the body is awake again. A second joint from `def` then reuses the freed record.
void ExpectDestroyWakesAndFreesRecord(qxWorld* world, const qxJointDef& def, qxBody* sleeper);

// Dumps the world, compiles and runs the dump, and expects the rebuilt world to describe as this one does and then
// to print, for each of its joints in list order, `printJoint` (source text printing joint `jj`). Rebuilding
// creates the joints in this world's list order, so the rebuilt list runs oldest first: the lines expected are
// `line` of this world's joints, oldest first.
void ExpectDumpRebuildsJoints(const DumpToolchain& toolchain, qxWorld* world, const std::string& programName,
                              const std::string& printJoint, const std::function<std::string(const qxJoint*)>& line);

// What one step of a motorised joint between limits gave: the motor's output (torque or force) and the moving
// body's speed along the joint's free direction.
struct LimitStepResult
{
    float motorOutput;
    float speed;
};

// A joint whose limits start `gap` apart around its current position locks only when `gap` is below twice its
// `tolerance`: `stepJoint(upper)` builds a world with lower limit 0, the given upper limit and a motor of speed 1,
// steps it once and reports. At exactly twice the tolerance the motor drives the body to its speed in one step
// (`freeOutput` is its output then); one float below, the locked joint holds it still and the motor gives nothing.
void ExpectLimitsLockOnlyBelowTwiceTheTolerance(float tolerance, float freeOutput,
                                                const std::function<LimitStepResult(float upper)>& stepJoint);
} // namespace qxtest

// Runs qxtest::ExpectDumpRebuildsJoints printing the same values in both worlds: FORMAT (a printf format, no
// newline) over the expressions that follow, written in terms of `j`, a const JOINT_CLASS*.
#define QX_EXPECT_DUMP_REBUILDS_JOINTS(world, programName, JOINT_CLASS, FORMAT, ...)                                   \
    qxtest::ExpectDumpRebuildsJoints(qxtest::TestToolchain(), world, programName,                                      \
                                     "        const " #JOINT_CLASS "* j = static_cast<const " #JOINT_CLASS "*>(jj);\n" \
                                     "        std::printf(\"" FORMAT "\\n\", " #__VA_ARGS__ ");\n",                    \
                                     [](const qxJoint* jj)                                                             \
                                     {                                                                                 \
                                         const JOINT_CLASS* j = static_cast<const JOINT_CLASS*>(jj);                   \
                                         char line[512];                                                               \
                                         std::snprintf(line, sizeof(line), FORMAT "\n", __VA_ARGS__);                  \
                                         return std::string(line);                                                     \
                                     })

// A world with a static ground body at the origin (no fixtures) and fixture-less dynamic bodies.
class JointTestWorld : public WorldFixture
{
protected:
    JointTestWorld() : m_ground(qxtest::AddBareGround(World())) {}

    qxBody* AddBody(const qxVec2& position, float mass, float inertiaAtCenter)
    {
        return qxtest::AddMassBody(World(), position, mass, inertiaAtCenter);
    }

    qxBody* m_ground;
};
