#include "scenes/Tiles.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

#include <cstdio>

namespace
{

using TilesFixture = SceneFixture<Tiles>;

} // namespace

TEST_F(TilesFixture, CountsTwoThousandTilesAndThePyramid)
{
    EXPECT_EQ(scene->m_fixtureTotal, 2210);
    EXPECT_EQ(CountFixtures(scene->m_world), 2210);
    EXPECT_EQ(scene->m_world->GetProxyCount(), 2210);
    EXPECT_EQ(CountBodiesOfType(scene->m_world, dynamicBody), 210);
    EXPECT_GE(scene->m_buildMs, 0.0f);

    // The tile floor's top surface is at y = 0.
    qxBody* floor = FirstStaticBodyWithFixtures(scene->m_world);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->GetFixtureCount(), 2000);
    qxAABB box = floor->GetFixtureList()->GetAABB(0);
    for (qxFixture* f = floor->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        box.Combine(f->GetAABB(0));
    }
    EXPECT_NEAR(box.upper.y, 0.0f, 0.02f);
    EXPECT_NEAR(box.lower.y, -10.0f, 0.02f);
    EXPECT_NEAR(box.lower.x, -100.5f, 0.02f);
    EXPECT_NEAR(box.upper.x, 99.5f, 0.02f);
}

// The tree line is written before the step (so with the height before it), the build line after.
TEST_F(TilesFixture, WritesTheTreeHeightAboveAndTheBuildBelow)
{
    const int heightBefore = scene->m_world->GetTreeHeight();
    Step();
    char tree[128];
    snprintf(tree, sizeof(tree), "dynamic tree height = %d, min = 13", heightBefore);
    char build[128];
    snprintf(build, sizeof(build), "create time = %6.2f ms, fixture count = 2210", scene->m_buildMs);
    ASSERT_EQ(recorder.lines.size(), 2u);
    EXPECT_EQ(recorder.lines[0].text, tree);
    EXPECT_EQ(recorder.lines[0].y, 30);
    EXPECT_EQ(recorder.lines[1].text, build);
    EXPECT_EQ(recorder.lines[1].y, 45);
    EXPECT_GE(heightBefore, 13);
}

// Around the harness's paused notice and statistics, in the order the step writes them.
TEST_F(TilesFixture, HarnessLinesComeBetweenItsTwoLines)
{
    settings.paused = 1;
    settings.showStatistics = 1;
    Step();
    const std::vector<std::string> lines = ScreenLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].rfind("dynamic tree height = ", 0), 0u);
    EXPECT_EQ(lines[1], "****PAUSED****");
    // A zero-length step still finds the contacts.
    char statistics[128];
    snprintf(statistics, sizeof(statistics), "bodies/contacts/joints = 212/%d/0", scene->m_world->GetContactCount());
    EXPECT_EQ(lines[2], statistics);
    EXPECT_EQ(lines[3].rfind("proxies/height/balance/quality = 2210/", 0), 0u);
    EXPECT_EQ(lines[4].rfind("create time = ", 0), 0u);
}

// The pyramid stands on the tiles as it does on an edge.
TEST_F(TilesFixture, PyramidSettlesOnTheTiles)
{
    Step(600);
    qxBody* top = HighestDynamicBody(scene->m_world);
    ASSERT_NE(top, nullptr);
    EXPECT_NEAR(top->GetPosition().y, 19.5f, 0.25f);
}
