// Separate worlds on separate threads (a server with one world per match): nothing one world does may reach into
// another. The worlds here are the first the process makes, so the engine's tables that are filled on first use are
// filled while both threads race for them; ThreadSanitizer (tools/test_tsan.sh) watches the shared work counters
// and those tables, and every build checks that each world steps exactly as it does alone.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/collision/qxDistance.h"
#include "engine/collision/qxTimeOfImpact.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "tests/support/StandardWorlds.h"
#include "tests/support/WorldFixture.h"

namespace
{
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif

constexpr int32 kSteps = 240;

// The standard world (contacts, joints, sleep, a bullet's time of impact) with fast balls added, so that the
// distance and time-of-impact routines and their counters run in every step.
uint64_t StepOwnWorld()
{
    qxWorld world(qxVec2(0.0f, -10.0f));
    qxtest::BuildStandardWorld(&world);
    for (int32 i = 0; i < 4; ++i)
    {
        qxBody* ball = qxtest::AddCircle(&world, qxVec2(-6.0f + 4.0f * float(i), 12.0f), 0.2f);
        ball->SetBullet(true);
        ball->SetLinearVelocity(qxVec2(0.0f, -200.0f));
    }
    qxtest::StepWorld(&world, kSteps);
    return qxtest::HashWorld(&world);
}

TEST(WorldThreads, WorldsOnTheirOwnThreadsStepAsEachDoesAlone)
{
    if (!kThreads)
    {
        GTEST_SKIP() << "no threads in this build";
    }

    const int32 gjkCalls = qx_gjkCalls;
    const int32 toiCalls = qx_toiCalls;

    // Both threads wait at the line, so that they make their first worlds at the same moment.
    constexpr int32 kThreadCount = 4;
    std::atomic<int32> ready{0};
    std::vector<uint64_t> hashes(kThreadCount, 0);
    std::vector<std::thread> threads;
    for (int32 t = 0; t < kThreadCount; ++t)
    {
        threads.emplace_back(
            [&ready, &hashes, t]
            {
                ready.fetch_add(1);
                while (ready.load() < kThreadCount)
                {
                    std::this_thread::yield();
                }
                hashes[size_t(t)] = StepOwnWorld();
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }

    const uint64_t alone = StepOwnWorld();
    for (int32 t = 0; t < kThreadCount; ++t)
    {
        EXPECT_EQ(alone, hashes[size_t(t)]) << "thread " << t;
    }

    // Every thread's work was counted: five equal worlds did five times the work of one, none of it lost.
    const int32 gjkAlone = qx_gjkCalls;
    const int32 toiAlone = qx_toiCalls;
    StepOwnWorld();
    const int32 gjkPerWorld = qx_gjkCalls - gjkAlone;
    const int32 toiPerWorld = qx_toiCalls - toiAlone;
    EXPECT_GT(toiPerWorld, 0);
    EXPECT_EQ(gjkAlone - gjkCalls, (kThreadCount + 1) * gjkPerWorld);
    EXPECT_EQ(toiAlone - toiCalls, (kThreadCount + 1) * toiPerWorld);
}
} // namespace
