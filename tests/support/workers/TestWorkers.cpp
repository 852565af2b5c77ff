// With QX_TEST_WORKERS=N in the environment, every world a test creates steps on a thread pool of N workers, and
// the parallel code takes even the smallest world, so that the whole suite checks it against its exact results.
// Linked into every test program that makes worlds, before any test runs.
#include "engine/foundation/qxParallelThresholds.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/foundation/qxThreadPool.h"

#include <cstdlib>
#include <memory>

namespace
{
class TestWorkers
{
public:
    TestWorkers()
    {
        const char* text = std::getenv("QX_TEST_WORKERS");
        if (text == nullptr || *text == '\0')
        {
            return;
        }

        int workers = std::atoi(text);
        if (workers <= 0)
        {
            return;
        }

        m_pool = std::make_unique<qxThreadPool>(workers);
        qxSetParallelThresholds(qxParallelThresholds::Never());
        qxWorld::SetDefaultTaskSystem(m_pool.get());
    }

    ~TestWorkers()
    {
        if (m_pool)
        {
            qxWorld::SetDefaultTaskSystem(nullptr);
        }
    }

private:
    std::unique_ptr<qxThreadPool> m_pool;
};

TestWorkers qx_testWorkers;
} // namespace
