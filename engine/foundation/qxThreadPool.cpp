#include "engine/foundation/qxThreadPool.h"

#include <algorithm>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace
{
// A worker spins this many times on a finished job before it blocks: jobs of one step follow each other within
// microseconds, and waking a blocked thread costs more than that.
constexpr int qx_spinLimit = 4000;

// Ranges handed out per worker, so that a worker that finishes early takes over part of a slower one's share.
constexpr int32 qx_rangesPerWorker = 4;

inline void qxPause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}
} // namespace

qxThreadPool::qxThreadPool(int32 workerCount)
{
    m_workerCount = std::clamp(workerCount, int32(1), qx_maxWorkers);
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A WebAssembly build without shared memory has no threads to start; everything runs in the caller.
    m_workerCount = 1;
#endif
    m_threads.reserve(static_cast<size_t>(m_workerCount - 1));
    for (int32 worker = 1; worker < m_workerCount; ++worker)
    {
        try
        {
            m_threads.emplace_back([this, worker] { WorkerLoop(worker); });
        }
        catch (const std::system_error&)
        {
            // No more threads to be had (or none at all, as in a browser without shared memory): run with those
            // that started.
            break;
        }
    }
    m_workerCount = static_cast<int32>(m_threads.size()) + 1;
}

qxThreadPool::~qxThreadPool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop.store(true);
        Publish(0);
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
    {
        thread.join();
    }
}

void qxThreadPool::Publish(int32 rangeCount)
{
    uint64_t generation = (m_claim.load(std::memory_order_relaxed) >> 32) + 1;
    m_claim.store((generation << 32) | (static_cast<uint64_t>(rangeCount) << 16), std::memory_order_seq_cst);
}

void qxThreadPool::ParallelFor(int32 itemCount, int32 minRange, qxTask& task)
{
    if (itemCount <= 0)
    {
        return;
    }

    minRange = std::max(minRange, int32(1));
    if (m_workerCount == 1 || itemCount <= minRange)
    {
        task.Execute(0, itemCount, 0);
        return;
    }

    std::lock_guard<std::mutex> call(m_callMutex);

    int32 rangeCount = std::min((itemCount + minRange - 1) / minRange, m_workerCount * qx_rangesPerWorker);
    int32 rangeSize = (itemCount + rangeCount - 1) / rangeCount;
    rangeCount = (itemCount + rangeSize - 1) / rangeSize;

    m_task = &task;
    m_itemCount = itemCount;
    m_rangeSize = rangeSize;
    m_completedRanges.store(0, std::memory_order_relaxed);
    Publish(rangeCount);
    if (m_sleepers.load(std::memory_order_seq_cst) > 0)
    {
        // Taking the mutex waits out a sleeper between its last look at the job and its wait.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
        }
        m_wake.notify_all();
    }

    RunRanges(0);

    int spins = 0;
    while (m_completedRanges.load(std::memory_order_acquire) != rangeCount)
    {
        if (++spins < qx_spinLimit)
        {
            qxPause();
        }
        else
        {
            std::this_thread::yield();
        }
    }
}

void qxThreadPool::WorkerLoop(int32 worker)
{
    uint64_t seen = 0;
    for (;;)
    {
        uint64_t generation = m_claim.load(std::memory_order_acquire) >> 32;
        for (int spins = 0; generation == seen && spins < qx_spinLimit; ++spins)
        {
            qxPause();
            generation = m_claim.load(std::memory_order_acquire) >> 32;
        }

        if (generation == seen)
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_sleepers.fetch_add(1, std::memory_order_seq_cst);
            m_wake.wait(lock, [&] { return (m_claim.load(std::memory_order_seq_cst) >> 32) != seen; });
            m_sleepers.fetch_sub(1, std::memory_order_relaxed);
            generation = m_claim.load(std::memory_order_acquire) >> 32;
        }

        seen = generation;
        // Written before the generation that comes with it was published.
        if (m_stop.load(std::memory_order_acquire))
        {
            return;
        }

        RunRanges(worker);
    }
}

void qxThreadPool::RunRanges(int32 worker)
{
    uint64_t claim = m_claim.load(std::memory_order_acquire);
    for (;;)
    {
        uint64_t range = claim & 0xffff;
        uint64_t rangeCount = (claim >> 16) & 0xffff;
        if (range >= rangeCount)
        {
            return;
        }

        if (m_claim.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel, std::memory_order_acquire) ==
            false)
        {
            continue;
        }

        int32 begin = static_cast<int32>(range) * m_rangeSize;
        int32 end = std::min(begin + m_rangeSize, m_itemCount);
        m_task->Execute(begin, end, worker);
        m_completedRanges.fetch_add(1, std::memory_order_release);
        claim = m_claim.load(std::memory_order_acquire);
    }
}
