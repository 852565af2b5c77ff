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

    int32 m_workerCount;
    std::vector<std::thread> m_threads;

    std::mutex m_callMutex;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<uint64_t> m_generation{0};
    bool m_stop = false;
    // Workers that have not yet finished with the current job.
    std::atomic<int32> m_pendingWorkers{0};

    // The current job; written under m_mutex before the generation moves on.
    qxTask* m_task = nullptr;
    int32 m_itemCount = 0;
    int32 m_rangeSize = 1;
    int32 m_rangeCount = 0;
    std::atomic<int32> m_nextRange{0};
};
