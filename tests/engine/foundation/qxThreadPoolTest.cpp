/*
 * Checks that a pool splits an item count into ranges, runs each item once and returns only when
 * the work is done. A counting task records hits per item and a busy flag per worker, and the
 * tests read those counters after ParallelFor returns. Cases cover odd worker counts and range
 * sizes, empty jobs, thousands of jobs in a row, several calling threads sharing one pool, and
 * shutdown without work.
 */
#include "engine/foundation/qxThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// Without thread support the pool has just the calling thread, so the expected worker counts below
// drop to 1.
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif

// Counts how often each item ran and checks that no two ranges running at once share a worker.
class CountingTask final : public qxTask
{
public:
    // Atomics cannot be copied or moved, so both vectors get their final size here and are not
    // resized later.
    CountingTask(int32 itemCount, int32 workerCount) : m_hits(itemCount), m_busy(workerCount) {}

    void Execute(int32 begin, int32 end, int32 worker) override
    {
        ASSERT_GE(worker, 0);
        ASSERT_LT(worker, static_cast<int32>(m_busy.size()));
        // exchange sets the flag and returns its old value in one step. An old value of true means
        // another range is still running under this worker number, which would break per-worker
        // scratch data.
        EXPECT_FALSE(m_busy[worker].exchange(true)) << "worker " << worker << " ran two ranges at once";
        ASSERT_LE(0, begin);
        // Ranges are half-open and must not be empty.
        ASSERT_LT(begin, end);
        ranges.fetch_add(1);
        for (int32 i = begin; i < end; ++i)
        {
            m_hits[i].fetch_add(1);
        }
        m_busy[worker].store(false);
    }

    // Call this only after ParallelFor has returned; before that, items may still be waiting to
    // run.
    void ExpectEachItemOnce() const
    {
        for (size_t i = 0; i < m_hits.size(); ++i)
        {
            ASSERT_EQ(m_hits[i].load(), 1) << "item " << i;
        }
    }

    std::atomic<int32> ranges{0};

private:
    std::vector<std::atomic<int32>> m_hits;
    std::vector<std::atomic<bool>> m_busy;
};
} // namespace

TEST(qxThreadPoolTest, WorkerCountIsClamped)
{
    EXPECT_EQ(qxThreadPool(0).GetWorkerCount(), 1);
    EXPECT_EQ(qxThreadPool(-3).GetWorkerCount(), 1);
    EXPECT_EQ(qxThreadPool(3).GetWorkerCount(), kThreads ? 3 : 1);
    EXPECT_EQ(qxThreadPool(1000).GetWorkerCount(), kThreads ? qxThreadPool::qx_maxWorkers : 1);
}

TEST(qxThreadPoolTest, EveryItemRunsExactlyOnce)
{
    struct Case
    {
        int32 workers;
        int32 items;
        int32 minRange;
    };
    // Includes fewer items than workers, a minimum range larger than the item count, and minimums
    // of 0 and below, which must still cover the items.
    const Case cases[] = {{1, 100, 1},  {2, 1, 1},      {2, 2, 1}, {3, 1000, 7}, {4, 999, 1000},
                          {4, 1000, 0}, {8, 10007, 16}, {8, 3, 1}, {5, 64, -4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.items << " items, min " << c.minRange);
        qxThreadPool pool(c.workers);
        // Sized from the pool's actual worker count rather than the requested one, so the check on
        // worker numbers is as tight as possible where the count was clamped.
        CountingTask task(c.items, pool.GetWorkerCount());
        pool.ParallelFor(c.items, c.minRange, task);
        task.ExpectEachItemOnce();
    }
}

TEST(qxThreadPoolTest, OneWorkerOrOneRangeRunsInTheCaller)
{
    qxThreadPool pool(1);
    CountingTask task(50, 1);
    pool.ParallelFor(50, 1, task);
    EXPECT_EQ(task.ranges.load(), 1);

    qxThreadPool wide(4);
    CountingTask small(10, 4);
    // Ten items with a minimum range of ten leave nothing to split, so four workers still see one
    // range.
    wide.ParallelFor(10, 10, small);
    EXPECT_EQ(small.ranges.load(), 1);
}

TEST(qxThreadPoolTest, NothingToDoReturnsAtOnce)
{
    qxThreadPool pool(4);
    CountingTask task(0, 4);
    pool.ParallelFor(0, 1, task);
    pool.ParallelFor(-5, 1, task);
    EXPECT_EQ(task.ranges.load(), 0);
}

// Many short jobs back to back: a lost wake-up or a job overwritten while a worker still reads it shows here as a
// hang or a miscount.
TEST(qxThreadPoolTest, ManyJobsInARow)
{
    qxThreadPool pool(4);
    for (int round = 0; round < 5000; ++round)
    {
        // Sizes cycle from 1 to 37, so successive jobs differ and stale data from the previous one
        // would give wrong counts.
        int32 items = 1 + round % 37;
        CountingTask task(items, 4);
        pool.ParallelFor(items, 1, task);
        task.ExpectEachItemOnce();
        // A fatal assertion inside the helper returns only from the helper, so the loop has to
        // look for failures itself to stop at the first bad round.
        if (HasFatalFailure() || HasFailure())
        {
            FAIL() << "round " << round;
        }
    }
}

TEST(qxThreadPoolTest, CallersOnSeveralThreadsTakeTurns)
{
    if (!kThreads)
    {
        GTEST_SKIP() << "no threads in this build";
    }
    qxThreadPool pool(3);
    std::vector<std::thread> callers;
    std::atomic<int32> failures{0};
    for (int t = 0; t < 4; ++t)
    {
        callers.emplace_back(
            [&]
            {
                for (int round = 0; round < 300; ++round)
                {
                    // The counters and the task live for a single round. ParallelFor must
                    // therefore not return while a worker still uses them, or it would touch
                    // destroyed objects.
                    std::vector<std::atomic<int32>> hits(200);
                    struct Task final : qxTask
                    {
                        std::vector<std::atomic<int32>>* hits;
                        void Execute(int32 begin, int32 end, int32) override
                        {
                            for (int32 i = begin; i < end; ++i)
                            {
                                (*hits)[i].fetch_add(1);
                            }
                        }
                    } task;
                    task.hits = &hits;
                    pool.ParallelFor(200, 8, task);
                    for (auto& h : hits)
                    {
                        if (h.load() != 1)
                        {
                            // Failures are tallied in an atomic and asserted once on the main
                            // thread after the joins.
                            failures.fetch_add(1);
                        }
                    }
                }
            });
    }
    for (std::thread& caller : callers)
    {
        // The callers hold references to the pool and the tally, so they must finish before either
        // is destroyed.
        caller.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

TEST(qxThreadPoolTest, IdlePoolShutsDown)
{
    for (int i = 0; i < 20; ++i)
    {
        qxThreadPool pool(1 + i % 8);
        // Odd rounds give the workers time to go idle before the destructor runs; even rounds
        // destroy the pool at once, when its threads may still be starting. A missed stop signal
        // would hang here.
        if (i % 2)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    SUCCEED();
}
