#include "python/src/WorldBatch.h"

#include "scenes/framework/WorldHash.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/foundation/qxTaskSystem.h"
#include "engine/joints/qxPrismaticJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "engine/joints/qxWheelJoint.h"

#include <algorithm>
#include <atomic>

namespace qxpy
{
int32 ActionWidth(ActionKind kind)
{
    return kind == ActionKind::force || kind == ActionKind::velocity ? 2 : 1;
}

namespace
{
constexpr size_t kCacheLine = 64;

float Field(const qxBody* body, BodyField field)
{
    switch (field)
    {
    case BodyField::x:
        return body->GetPosition().x;
    case BodyField::y:
        return body->GetPosition().y;
    case BodyField::angle:
        return body->GetAngle();
    case BodyField::vx:
        return body->GetLinearVelocity().x;
    case BodyField::vy:
        return body->GetLinearVelocity().y;
    case BodyField::angularVelocity:
        return body->GetAngularVelocity();
    }
    return 0.0f;
}

void Observe(const BatchLayout& layout, int32 w, float* out)
{
    const qxBody* const* bodies = layout.bodies.data() + size_t(w) * size_t(layout.bodiesPerWorld);
    for (int32 b = 0; b < layout.bodiesPerWorld; ++b)
    {
        for (BodyField field : layout.fields)
        {
            *out++ = Field(bodies[b], field);
        }
    }
}

void SetMotorSpeed(qxJoint* joint, float speed)
{
    switch (joint->GetType())
    {
    case revoluteJoint:
        static_cast<qxRevoluteJoint*>(joint)->SetMotorSpeed(speed);
        break;
    case prismaticJoint:
        static_cast<qxPrismaticJoint*>(joint)->SetMotorSpeed(speed);
        break;
    case wheelJoint:
        static_cast<qxWheelJoint*>(joint)->SetMotorSpeed(speed);
        break;
    default:
        break;
    }
}

// once: the actions set once before the first step; otherwise those applied before every step. Forces go through
// ApplyForce at the centre, as Body.apply_force does, so a batch and a Python loop add the same bits.
void Act(const BatchLayout& layout, int32 w, const float* row, bool once)
{
    const ActionTarget* targets = layout.targets.data() + size_t(w) * size_t(layout.targetsPerWorld);
    for (int32 a = 0; a < layout.targetsPerWorld; ++a)
    {
        const ActionTarget& t = targets[a];
        const float* v = row;
        row += ActionWidth(t.kind);
        switch (t.kind)
        {
        case ActionKind::force:
            if (!once)
            {
                t.body->ApplyForce(qxVec2(v[0], v[1]), t.body->GetWorldCenter());
            }
            break;
        case ActionKind::torque:
            if (!once)
            {
                t.body->ApplyTorque(v[0]);
            }
            break;
        case ActionKind::velocity:
            if (once)
            {
                t.body->SetLinearVelocity(qxVec2(v[0], v[1]));
            }
            break;
        case ActionKind::angularVelocity:
            if (once)
            {
                t.body->SetAngularVelocity(v[0]);
            }
            break;
        case ActionKind::motorSpeed:
            if (once)
            {
                SetMotorSpeed(t.joint, v[0]);
            }
            break;
        }
    }
}

// Runs fn(w) for every world, on the task system or the calling thread. Each worker claims chunks of `chunk`
// worlds from a shared counter until none is left, rather than taking a fixed share: worlds of one batch may differ
// in cost and a worker may be held up, and with fixed ranges the others would idle at the end.
template <typename Fn> void ForEachWorld(const BatchLayout& layout, qxTaskSystem* tasks, int32 chunk, Fn&& fn)
{
    const int32 count = layout.WorldCount();
    chunk = std::max(chunk, int32(1));
    const int32 workers = tasks == nullptr ? 1 : std::min(tasks->GetWorkerCount(), (count + chunk - 1) / chunk);
    if (workers <= 1)
    {
        for (int32 w = 0; w < count; ++w)
        {
            fn(w);
        }
        return;
    }
    // On a line of its own: every claim writes it, and nothing the workers read should share it.
    struct alignas(kCacheLine) Counter
    {
        std::atomic<int32> next{0};
        char pad[kCacheLine - sizeof(std::atomic<int32>)];
    } counter;
    qxParallelFor(*tasks, workers, 1,
                  [&](int32 begin, int32 end, int32)
                  {
                      for (int32 range = begin; range < end; ++range)
                      {
                          for (;;)
                          {
                              const int32 first = counter.next.fetch_add(chunk, std::memory_order_relaxed);
                              if (first >= count)
                              {
                                  break;
                              }
                              const int32 last = std::min(first + chunk, count);
                              for (int32 w = first; w < last; ++w)
                              {
                                  fn(w);
                              }
                          }
                      }
                  });
}

// Worlds per claim: enough that a claim's work outweighs the contended counter (a tiny world's step is about a
// microsecond), few enough that every worker gets several claims to even out the end.
int32 ClaimChunk(const BatchLayout& layout, qxTaskSystem* tasks, int32 steps)
{
    const int32 workers = tasks == nullptr ? 1 : std::max(tasks->GetWorkerCount(), int32(1));
    const int32 spread = std::max(layout.WorldCount() / (workers * 8), int32(1));
    const int32 amortised = (32 + std::max(steps, int32(1)) - 1) / std::max(steps, int32(1));
    return std::min(spread, amortised);
}

// What a world's own stepping does that a batch does not want, put aside while the batch steps it: its task system
// (the batch already runs on the workers, and a task system may not be entered from inside one of its tasks) and
// its profiling (a profiled step reads the clock several times per island, a large share of a small world's step,
// and changes no result).
class BatchedWorld
{
public:
    explicit BatchedWorld(qxWorld* world)
        : m_world(world), m_tasks(world->GetTaskSystem()), m_profiling(world->GetProfiling())
    {
        m_world->SetTaskSystem(nullptr);
        m_world->SetProfiling(false);
    }
    ~BatchedWorld()
    {
        m_world->SetProfiling(m_profiling);
        m_world->SetTaskSystem(m_tasks);
    }
    BatchedWorld(const BatchedWorld&) = delete;
    BatchedWorld& operator=(const BatchedWorld&) = delete;

private:
    qxWorld* m_world;
    qxTaskSystem* m_tasks;
    bool m_profiling;
};
} // namespace

void RunBatch(const BatchLayout& layout, const BatchStep& step, qxTaskSystem* tasks, const float* actions,
              float* observations)
{
    ForEachWorld(layout, tasks, ClaimChunk(layout, tasks, step.steps),
                 [&](int32 w)
                 {
                     qxWorld* world = layout.worlds[size_t(w)];
                     BatchedWorld batched(world);
                     const float* row = actions ? actions + size_t(w) * size_t(layout.actionColumns) : nullptr;
                     if (row)
                     {
                         Act(layout, w, row, true);
                     }
                     for (int32 i = 0; i < step.steps; ++i)
                     {
                         if (row)
                         {
                             Act(layout, w, row, false);
                         }
                         world->Step(step.dt, step.velocityIterations, step.positionIterations);
                     }
                     if (observations)
                     {
                         Observe(layout, w, observations + size_t(w) * size_t(layout.ObservationSize()));
                     }
                 });
}

void ObserveBatch(const BatchLayout& layout, qxTaskSystem* tasks, float* observations)
{
    ForEachWorld(layout, tasks, ClaimChunk(layout, tasks, 0),
                 [&](int32 w) { Observe(layout, w, observations + size_t(w) * size_t(layout.ObservationSize())); });
}

std::vector<uint64_t> HashBatch(const BatchLayout& layout, qxTaskSystem* tasks)
{
    std::vector<uint64_t> hashes(layout.worlds.size());
    ForEachWorld(layout, tasks, ClaimChunk(layout, tasks, 1), [&](int32 w) { hashes[size_t(w)] = WorldHash(layout.worlds[size_t(w)]); });
    return hashes;
}
} // namespace qxpy
