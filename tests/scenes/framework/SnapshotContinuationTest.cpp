// The snapshot's promise over the whole catalog: a scene is run some frames, its world snapshotted, and from then
// on the world that was never interrupted, a new world made from the snapshot, a diverged copy restored in place
// and the original itself rewound in place all step to the same hash after every step. In both solver modes, with
// the snapshot taken at one worker count and restored at another.

#include "scenes/framework/Test.h"
#include "scenes/framework/TestEntries.h"

#include "scenes/framework/WorldHash.h"
#include "engine/dynamics/qxContactManager.h"
#include "engine/dynamics/qxSnapshot.h"
#include "engine/foundation/qxThreadPool.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// Frames the scene runs before the snapshot: none (nothing has collided yet, every proxy waits in the move
// buffer) and enough for stacks to touch and joints to load.
const int k_sceneFrames[] = {0, 45};
constexpr int k_steps = 40;
constexpr int k_divergeSteps = 7;
constexpr float k_dt = 1.0f / 60.0f;

// Workers when the snapshot is taken, and when it is restored.
struct WorkerCounts
{
    int taken;
    int restored;
};
const WorkerCounts k_workerCounts[] = {{0, 0}, {1, 2}, {2, 4}, {4, 8}, {8, 0}};

// One pool per worker count for the whole run; none for 0.
qxTaskSystem* Pool(int workers)
{
    static std::map<int, std::unique_ptr<qxThreadPool>> pools;
    if (workers == 0)
    {
        return nullptr;
    }
    std::unique_ptr<qxThreadPool>& pool = pools[workers];
    if (!pool)
    {
        pool.reset(new qxThreadPool(workers));
    }
    return pool.get();
}

std::vector<uint64_t> StepAndHash(qxWorld* world, int steps)
{
    std::vector<uint64_t> hashes;
    for (int i = 0; i < steps; ++i)
    {
        world->Step(k_dt, 8, 3);
        hashes.push_back(WorldHash(world));
    }
    return hashes;
}

using Param = std::tuple<int, qxSolverMode, int, int>;

class SnapshotContinuation : public ::testing::TestWithParam<Param>
{
};

std::string CaseName(const ::testing::TestParamInfo<Param>& info)
{
    std::string name;
    for (const char* c = g_testEntries[std::get<0>(info.param)].title; *c != '\0'; ++c)
    {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    const WorkerCounts counts = k_workerCounts[std::get<2>(info.param)];
    name += std::get<1>(info.param) == qxSolverMode::wide ? "_wide" : "_sequential";
    return name + "_" + std::to_string(counts.taken) + "to" + std::to_string(counts.restored) + "workers_frame" +
           std::to_string(k_sceneFrames[std::get<3>(info.param)]);
}

} // namespace

TEST_P(SnapshotContinuation, EveryRestoredWorldStepsBitForBitAsTheOriginal)
{
    const CatalogEntry& entry = g_testEntries[std::get<0>(GetParam())];
    const WorkerCounts counts = k_workerCounts[std::get<2>(GetParam())];
    std::unique_ptr<::Test> scene(entry.factory());
    qxWorld* world = scene->m_world;
    world->SetSolverMode(std::get<1>(GetParam()));
    world->SetTaskSystem(Pool(counts.taken));

    Settings settings;
    for (int frame = 0; frame < k_sceneFrames[std::get<3>(GetParam())]; ++frame)
    {
        scene->m_textY = k_textTop;
        scene->Step(&settings);
    }
    world = scene->m_world;
    const std::vector<uint8_t> snapshot = qxSaveSnapshot(*world);
    ASSERT_FALSE(snapshot.empty());

    // From here on the world steps alone, with what a new world starts with: the scene's listeners (which may
    // disable contacts or break bodies) would act on the original only.
    world->SetContactListener(nullptr);
    world->SetContactFilter(&qx_defaultFilter);
    world->SetDestructionListener(nullptr);
    const std::vector<uint64_t> expected = StepAndHash(world, k_steps);

    std::unique_ptr<qxWorld> made;
    qxSnapshotResult result = qxWorldFromSnapshot(snapshot.data(), snapshot.size(), &made);
    ASSERT_TRUE(result.Ok()) << result.message;
    ASSERT_EQ(qxSaveSnapshot(*made), snapshot);
    made->SetTaskSystem(Pool(counts.restored));
    EXPECT_EQ(StepAndHash(made.get(), k_steps), expected) << "a new world from the snapshot";

    std::unique_ptr<qxWorld> copy;
    ASSERT_TRUE(qxWorldFromSnapshot(snapshot.data(), snapshot.size(), &copy).Ok());
    copy->SetTaskSystem(Pool(counts.restored));
    StepAndHash(copy.get(), k_divergeSteps);
    result = qxRestoreSnapshot(*copy, snapshot.data(), snapshot.size());
    ASSERT_TRUE(result.Ok()) << result.message;
    EXPECT_EQ(StepAndHash(copy.get(), k_steps), expected) << "a copy restored in place";

    world->SetTaskSystem(Pool(counts.restored));
    result = qxRestoreSnapshot(*world, snapshot.data(), snapshot.size());
    ASSERT_TRUE(result.Ok()) << result.message;
    ASSERT_EQ(qxSaveSnapshot(*world), snapshot);
    EXPECT_EQ(StepAndHash(world, k_steps), expected) << "the original rewound in place";
}

INSTANTIATE_TEST_SUITE_P(Catalog, SnapshotContinuation,
                         ::testing::Combine(::testing::Range(0, CountTestEntries()),
                                            ::testing::Values(qxSolverMode::sequential, qxSolverMode::wide),
                                            ::testing::Range(0, int(sizeof k_workerCounts / sizeof k_workerCounts[0])),
                                            ::testing::Range(0, 2)),
                         CaseName);
