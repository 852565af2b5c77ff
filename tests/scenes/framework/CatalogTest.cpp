#include "scenes/framework/Test.h"
#include "scenes/framework/TestEntries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

TEST(Catalog, CountStopsAtTheTerminator)
{
    const int count = CountTestEntries();
    ASSERT_GE(count, 2);
    EXPECT_EQ(g_testEntries[count].factory, nullptr);
    EXPECT_EQ(g_testEntries[count].title, nullptr);
    for (int i = 0; i < count; ++i)
    {
        EXPECT_NE(g_testEntries[i].factory, nullptr) << i;
        EXPECT_NE(g_testEntries[i].title, nullptr) << i;
    }
}

TEST(Catalog, ListsTheFiftyScenesInPanelOrder)
{
    const char* const titles[] = {
        "Hovercar suspension",
        "Sticky projectiles",
        "Trajectories",
        "Conveyor belts",
        "Ray-Cast",
        "Conveyor Belt",
        "Gears",
        "Convex Hull",
        "Varying Restitution",
        "Tumbler",
        "Tiles",
        "Dump Shell",
        "Cantilever",
        "Character Collision",
        "Edge Test",
        "Body Types",
        "Shape Editing",
        "Car",
        "Apply Force",
        "Prismatic",
        "Vertical Stack",
        "SphereStack",
        "Revolute",
        "Pulleys",
        "Polygon Shapes",
        "Web",
        "RopeJoint",
        "One-Sided Platform",
        "Pinball",
        "Bullet Test",
        "Continuous Test",
        "Time of Impact",
        "Confined",
        "Pyramid",
        "Klavert's Walker",
        "Edge Shapes",
        "PolyCollision",
        "Bridge",
        "Breakable",
        "Chain",
        "Collision Filtering",
        "Collision Processing",
        "Compound Shapes",
        "Distance Test",
        "Dominos",
        "Dynamic Tree",
        "Sensor Test",
        "Slider Crank",
        "Varying Friction",
        "Add Pair Stress Test",
    };
    ASSERT_EQ(CountTestEntries(), 50);
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_STREQ(g_testEntries[i].title, titles[i]) << i;
    }
}

TEST(Catalog, TitlesAreUniqueAndCarryNoFormatCharacters)
{
    std::set<std::string> titles;
    for (int i = 0; i < CountTestEntries(); ++i)
    {
        const char* title = g_testEntries[i].title;
        EXPECT_EQ(std::strchr(title, '%'), nullptr) << title;
        EXPECT_LT(std::strlen(title), 64u) << title;
        EXPECT_TRUE(titles.insert(title).second) << title;
    }
}

// Scripts name scenes by these, so none may change: a scene added later gets a name of its own.
TEST(Catalog, EveryEntryHasItsOwnStableName)
{
    const char* const names[] = {
        "hovercar-suspension",
        "sticky-projectiles",
        "trajectories",
        "conveyor-belts",
        "ray-cast",
        "conveyor-belt",
        "gears",
        "convex-hull",
        "varying-restitution",
        "tumbler",
        "tiles",
        "dump-shell",
        "cantilever",
        "character-collision",
        "edge-test",
        "body-types",
        "shape-editing",
        "car",
        "apply-force",
        "prismatic",
        "vertical-stack",
        "sphere-stack",
        "revolute",
        "pulleys",
        "polygon-shapes",
        "web",
        "rope-joint",
        "one-sided-platform",
        "pinball",
        "bullet-test",
        "continuous-test",
        "time-of-impact",
        "confined",
        "pyramid",
        "klaverts-walker",
        "edge-shapes",
        "poly-collision",
        "bridge",
        "breakable",
        "chain",
        "collision-filtering",
        "collision-processing",
        "compound-shapes",
        "distance-test",
        "dominos",
        "dynamic-tree",
        "sensor-test",
        "slider-crank",
        "varying-friction",
        "add-pair-stress-test",
    };
    ASSERT_EQ(CountTestEntries(), 50);
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_STREQ(GetTestName(i), names[i]) << i;
        EXPECT_EQ(FindTestByName(names[i]), i) << names[i];
    }
}

TEST(Catalog, NamesAreLowerCaseWordsAndNameNoSceneTwice)
{
    std::set<std::string> names;
    std::set<TestFactory> factories;
    int count = 0;
    for (const CatalogName* entry = g_testNames; entry->name != nullptr || entry->factory != nullptr; ++entry)
    {
        ASSERT_NE(entry->name, nullptr);
        ASSERT_NE(entry->factory, nullptr) << entry->name;
        const std::string name = entry->name;
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_TRUE(factories.insert(entry->factory).second) << name;
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(name.front() != '-' && name.back() != '-' && name.find("--") == std::string::npos) << name;
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos) << name;
        ++count;
    }
    // One name per entry and none for a scene the catalog does not hold.
    EXPECT_EQ(count, CountTestEntries());
    for (int i = 0; i < CountTestEntries(); ++i)
    {
        EXPECT_EQ(factories.count(g_testEntries[i].factory), 1u) << g_testEntries[i].title;
    }
}

TEST(Catalog, NameLookupsOutsideTheCatalogFindNothing)
{
    EXPECT_EQ(GetTestName(-1), nullptr);
    EXPECT_EQ(GetTestName(CountTestEntries()), nullptr);
    for (const char* text : {"", "Pyramid", "PYRAMID", "pyramid ", "33", "pyr"})
    {
        EXPECT_EQ(FindTestByName(text), -1) << "'" << text << "'";
    }
    EXPECT_EQ(FindTestByName(nullptr), -1);
}

TEST(Catalog, EveryFactoryBuildsAFreshSceneThatSteps)
{
    for (int i = 0; i < CountTestEntries(); ++i)
    {
        std::unique_ptr<::Test> a(g_testEntries[i].factory());
        ASSERT_NE(a, nullptr) << g_testEntries[i].title;
        EXPECT_NE(a->m_world, nullptr);
        EXPECT_EQ(a->m_textY, 30);
        EXPECT_EQ(a->m_stepIndex, 0);
        a.reset();
        // The previous scene is gone before the next one is made, as the shell does it.
        std::unique_ptr<::Test> b(g_testEntries[i].factory());
        // The scenes that call the collision layer on shapes of their own hold only the harness's ground.
        const std::set<std::string> bodiless = {"Time of Impact", "Distance Test", "PolyCollision", "Dynamic Tree",
                                                "Convex Hull"};
        if (bodiless.count(g_testEntries[i].title) != 0)
        {
            EXPECT_EQ(b->m_world->GetBodyCount(), 1) << g_testEntries[i].title;
        }
        else
        {
            EXPECT_GT(b->m_world->GetBodyCount(), 1) << g_testEntries[i].title;
        }
    }
}
