#pragma once

#include "engine/foundation/qxSettings.h"

/// A piece of work split into ranges of items. Ranges may run at the same time on different workers.
class qxTask
{
public:
    virtual ~qxTask() = default;

    /// Does items [begin, end). worker is in [0, GetWorkerCount()) of the system running the task, and no two
    /// ranges that run at the same time share it, so per-worker scratch can be indexed by it.
    virtual void Execute(int32 begin, int32 end, int32 worker) = 0;
};

/// What a world needs from a job system to step in parallel. A game can put its own scheduler behind this; the
/// engine ships qxThreadPool. The world stays deterministic whatever the implementation does, as long as every item
/// is executed exactly once before ParallelFor returns.
class qxTaskSystem
{
public:
    virtual ~qxTaskSystem() = default;

    /// How many ranges can run at once (at least 1). Must not change while a world uses the system.
    virtual int32 GetWorkerCount() const = 0;

    /// Executes items [0, itemCount) of the task in ranges of at least minRange items (the last range may be
    /// shorter) and returns once all of them are done. Called from the thread stepping the world, never from
    /// inside a task.
    virtual void ParallelFor(int32 itemCount, int32 minRange, qxTask& task) = 0;
};

/// Whether work of itemCount items is better split over the task system than done on the calling thread: there
/// is a system with more than one worker, and at least minItems items.
inline bool qxWorthParallel(const qxTaskSystem* tasks, int32 itemCount, int32 minItems)
{
    return tasks != nullptr && itemCount >= minItems && tasks->GetWorkerCount() > 1;
}

/// Runs fn(begin, end, worker) over the ranges of [0, itemCount) on the task system.
template <typename Fn> void qxParallelFor(qxTaskSystem& tasks, int32 itemCount, int32 minRange, Fn&& fn)
{
    struct Adapter final : qxTask
    {
        explicit Adapter(Fn& function) : function(function) {}
        void Execute(int32 begin, int32 end, int32 worker) override { function(begin, end, worker); }
        Fn& function;
    };

    Adapter adapter(fn);
    tasks.ParallelFor(itemCount, minRange, adapter);
}
