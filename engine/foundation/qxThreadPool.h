#pragma once

#include "engine/foundation/qxTaskSystem.h"

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

/// The engine's own task system on std::thread: workerCount - 1 background threads, and the calling thread works as
/// worker 0. qxThreadPool(1) starts no thread and runs every range in the caller, as does any pool where threads
/// cannot be started (GetWorkerCount() then says how many did). One pool can serve several worlds;
/// calls to ParallelFor from different threads take turns.
class qxThreadPool final : public qxTaskSystem
{
public:
    /// workerCount is clamped to [1, qx_maxWorkers].
    explicit qxThreadPool(int32 workerCount);
    ~qxThreadPool() override;

    qxThreadPool(const qxThreadPool&) = delete;
    qxThreadPool& operator=(const qxThreadPool&) = delete;

    int32 GetWorkerCount() const override { return m_workerCount; }

    void ParallelFor(int32 itemCount, int32 minRange, qxTask& task) override;

    static constexpr int32 qx_maxWorkers = 64;

private:
    void WorkerLoop(int32 worker);

    // Claims and executes ranges of the current job until none is left.
    void RunRanges(int32 worker);

    // Publishes a job of rangeCount ranges under the next generation.
    void Publish(int32 rangeCount);

    int32 m_workerCount;
    std::vector<std::thread> m_threads;

    std::mutex m_callMutex;

    // Workers that found no job after spinning block here; a job is announced through the mutex only when one
    // does (m_sleepers, read after the job is published: either the caller sees the sleeper or the sleeper sees
    // the job). Workers that wake never take the mutex otherwise.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<int32> m_sleepers{0};
    std::atomic<bool> m_stop{false};

    // The job's generation (high 32 bits), its range count (next 16) and the next range to claim (low 16), in one
    // word: a worker that claims a range with it knows the job is still the current one and cannot finish before
    // that range is done, so it may read the job below. The caller waits for the ranges, not for the workers, and a
    // worker that wakes late just finds nothing left to claim.
    std::atomic<uint64_t> m_claim{0};
    std::atomic<int32> m_completedRanges{0};

    // The current job; written before m_claim publishes it.
    qxTask* m_task = nullptr;
    int32 m_itemCount = 0;
    int32 m_rangeSize = 1;
};
