#include "CliRunner.h"

#include "scenes/framework/Test.h"
#include "scenes/framework/TestEntries.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
constexpr int k_frames = 90;

// The scene stepped in this process through the testbed's harness, as the shell runs frames, with a fresh random
// sequence as a new process has.
std::string HarnessHash(int index)
{
    RandomSeed(1);
    std::unique_ptr<Test> scene(g_testEntries[index].factory());
    Settings settings;
    for (int i = 0; i < k_frames; ++i)
    {
        scene->m_textY = k_textTop;
        scene->Step(&settings);
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%016" PRIx64, qxtest::HashWorld(scene->m_world));
    return text;
}

// Every scene of the catalog, run by the program with no display at all, ends in the world the harness reaches.
TEST(HeadlessScene, EverySceneEndsInTheWorldTheHarnessReaches)
{
    for (int i = 0; i < CountTestEntries(); ++i)
    {
        const CliResult result = RunCli({"run", std::to_string(i), "--steps", std::to_string(k_frames)});
        ASSERT_EQ(0, result.status) << g_testEntries[i].title << ": " << result.err;
        EXPECT_EQ("", result.err) << g_testEntries[i].title;
        EXPECT_EQ(HarnessHash(i), SummaryValue(result.out, "world hash")) << i << " " << g_testEntries[i].title;
    }
}

TEST(HeadlessScene, ScenesThatActLateInTheirLifeRunLongWithoutADisplay)
{
    // The hovercar writes overlay lines and steers in its Step; scenes that break bodies or keep adding them do so
    // well after their first frames.
    for (const char* scene : {"0", "38", "49"})
    {
        const CliResult result = RunCli({"run", scene, "--steps", "400"});
        EXPECT_EQ(0, result.status) << scene << ": " << result.err;
        EXPECT_EQ("", result.err);
    }
}
} // namespace
