#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/qxSettings.h"

class qxBody;
class qxJoint;
class qxTaskSystem;
class qxWorld;

// Many independent worlds stepped together on one task system, with their observations gathered into one array
// and their actions read from one. Plain C++ on the engine's public API: the Python binding checks the input and
// keeps the worlds alive, this unit only does the work, and needs no GIL.
namespace qxpy
{
// One number of a body's observation row.
enum class BodyField : int32
{
    x,
    y,
    angle,
    vx,
    vy,
    angularVelocity
};

// What one action drives, and so how many columns of the action row it takes.
enum class ActionKind : int32
{
    force,           // (fx, fy) N at the centre of mass, before every step of the call
    torque,          // N m, before every step of the call
    velocity,        // (vx, vy) m/s, set once before the first step
    angularVelocity, // rad/s, set once before the first step
    motorSpeed       // a revolute, prismatic or wheel joint's motor target, set once before the first step
};

int32 ActionWidth(ActionKind kind);

// One action of one world: a body for the body kinds, a joint for motorSpeed.
struct ActionTarget
{
    ActionKind kind;
    qxBody* body;
    qxJoint* joint;
};

// The batch as one call sees it, world by world: world w observes bodies[w * bodiesPerWorld + b] and acts through
// targets[w * targetsPerWorld + a].
struct BatchLayout
{
    std::vector<qxWorld*> worlds;
    std::vector<qxBody*> bodies;
    int32 bodiesPerWorld = 0;
    std::vector<BodyField> fields;
    std::vector<ActionTarget> targets;
    int32 targetsPerWorld = 0;
    // The width of one world's action row: the sum of its targets' widths.
    int32 actionColumns = 0;

    int32 WorldCount() const { return static_cast<int32>(worlds.size()); }
    // Floats in one world's observation.
    int32 ObservationSize() const { return bodiesPerWorld * static_cast<int32>(fields.size()); }
};

struct BatchStep
{
    int32 steps;
    float dt;
    int32 velocityIterations;
    int32 positionIterations;
};

// Applies each world's action row (actions: WorldCount() x actionColumns, or null for none), steps every world
// `steps` times, then writes every world's observation (observations: WorldCount() x ObservationSize(), or null).
// Worlds run on the task system's workers (null: on the calling thread), each whole on one worker and without a task
// system of its own meanwhile, so each ends with the bits it would have stepped alone. The caller guarantees that
// no world appears twice and that nothing else uses them during the call.
void RunBatch(const BatchLayout& layout, const BatchStep& step, qxTaskSystem* tasks, const float* actions,
              float* observations);

// Only the observations (the same layout as RunBatch's).
void ObserveBatch(const BatchLayout& layout, qxTaskSystem* tasks, float* observations);

// Every world's digest (the command-line program's world hash), in batch order.
std::vector<uint64_t> HashBatch(const BatchLayout& layout, qxTaskSystem* tasks);
} // namespace qxpy
