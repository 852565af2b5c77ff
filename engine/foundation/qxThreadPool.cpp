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
        m_stop = true;
        m_generation.fetch_add(1, std::memory_order_release);
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
    {
        thread.join();
    }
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

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_task = &task;
        m_itemCount = itemCount;
        m_rangeSize = rangeSize;
        m_rangeCount = rangeCount;
        m_nextRange.store(0, std::memory_order_relaxed);
        m_pendingWorkers.store(m_workerCount - 1, std::memory_order_relaxed);
        m_generation.fetch_add(1, std::memory_order_release);
    }
    m_wake.notify_all();

    RunRanges(0);

    // Every worker checks in, even one that found no range left, so the job can be overwritten afterwards.
    int spins = 0;
    while (m_pendingWorkers.load(std::memory_order_acquire) != 0)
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
        uint64_t generation = m_generation.load(std::memory_order_acquire);
        for (int spins = 0; generation == seen && spins < qx_spinLimit; ++spins)
        {
            qxPause();
            generation = m_generation.load(std::memory_order_acquire);
        }

        if (generation == seen)
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_generation.load(std::memory_order_acquire) != seen; });
            generation = m_generation.load(std::memory_order_acquire);
        }

        seen = generation;
        {
            // The flag is written under the mutex together with the generation it comes with.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
            {
                return;
            }
        }

        RunRanges(worker);
        m_pendingWorkers.fetch_sub(1, std::memory_order_release);
    }
}

void qxThreadPool::RunRanges(int32 worker)
{
    for (;;)
    {
        int32 range = m_nextRange.fetch_add(1, std::memory_order_relaxed);
        if (range >= m_rangeCount)
        {
            return;
        }

        int32 begin = range * m_rangeSize;
        int32 end = std::min(begin + m_rangeSize, m_itemCount);
        m_task->Execute(begin, end, worker);
    }
}
