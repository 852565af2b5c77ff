// Every scene's own keys, as the panel's help lists them, against what its Keyboard handler really does: each key
// is pressed on a fresh scene, and the scene is said to react when its world or its overlay text ends up different
// from the same scene left alone. Every key a scene reacts to must be listed, and a scene that lists keys reacts to
// one. (Whether a listed key acts often depends on the state: a destroy key needs something dropped first.)

#include "testbed/framework/Panel.h"
#include "scenes/framework/Test.h"
#include "scenes/framework/TestEntries.h"

#include "TextRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

// The keys the shell keeps for itself: a scene never sees them.
constexpr const char* k_shellKeys = " []pnrxzvu";
constexpr int k_framesHeld = 10;
constexpr int k_framesAfter = 20;
constexpr int k_framesWarmUp = 15;

// What a scene shows of itself: every body's state and shape count, every joint, and every line of overlay text.
struct SceneState
{
    std::vector<float> numbers;
    std::vector<std::string> text;

    bool operator==(const SceneState& other) const { return numbers == other.numbers && text == other.text; }
};

void Record(qxWorld* world, SceneState* state)
{
    for (qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        const qxVec2 p = b->GetPosition();
        const qxVec2 v = b->GetLinearVelocity();
        state->numbers.insert(state->numbers.end(), {static_cast<float>(b->GetType()), p.x, p.y, b->GetAngle(), v.x,
                                                     v.y, b->GetAngularVelocity(), b->IsActive() ? 1.0f : 0.0f});
        for (qxFixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext())
        {
            state->numbers.push_back(f->IsSensor() ? 2.0f : 1.0f);
        }
    }
    for (qxJoint* j = world->GetJointList(); j != nullptr; j = j->GetNext())
    {
        state->numbers.push_back(100.0f + static_cast<float>(j->GetType()));
    }
}

// A fresh scene, the same one every time (the random sequence restarted): each key of `warmUp` pressed for a few
// frames in turn, then `key` held for some frames (0: no key at all), then stepped on.
SceneState RunScene(int index, const std::string& warmUp, unsigned char key, bool withText)
{
    RandomSeed(1);
    std::unique_ptr<::Test> scene(g_testEntries[index].factory());
    TextRecorder recorder;
    scene->m_renderer.SetTextSink(&recorder);
    Settings settings;
    SceneState state;
    auto step = [&](int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            recorder.Clear();
            scene->m_textY = k_textTop;
            scene->Step(&settings);
            for (const TextRecorder::Line& line : recorder.lines)
            {
                if (withText)
                {
                    state.text.push_back(line.text);
                }
            }
        }
    };
    for (char c : warmUp)
    {
        scene->Keyboard(static_cast<unsigned char>(c));
        step(k_framesWarmUp);
        scene->KeyboardUp(static_cast<unsigned char>(c));
        step(k_framesWarmUp);
    }
    if (key != 0)
    {
        scene->Keyboard(key);
    }
    step(k_framesHeld);
    if (key != 0)
    {
        scene->KeyboardUp(key);
    }
    step(k_framesAfter);
    Record(scene->m_world, &state);
    return state;
}

std::set<unsigned char> ListedKeys(int index)
{
    RandomSeed(1);
    std::unique_ptr<::Test> scene(g_testEntries[index].factory());
    std::set<unsigned char> keys;
    for (const SceneKey& k : scene->Keys())
    {
        EXPECT_NE(k.keys[0], '\0') << "an empty key list";
        EXPECT_GT(std::strlen(k.action), 0u) << k.keys;
        for (const char* c = k.keys; *c != '\0'; ++c)
        {
            EXPECT_EQ(std::strchr(k_shellKeys, *c), nullptr) << "the shell's key " << *c;
            EXPECT_TRUE(keys.insert(static_cast<unsigned char>(*c)).second) << "listed twice: " << *c;
        }
    }
    return keys;
}

// Listed keys whose effect shows only in the picture (a drawing switch, a shape or hull the scene draws itself):
// neither the world nor the overlay text changes.
bool ActsOnlyOnThePicture(const std::string& title, unsigned char key)
{
    return (title == "Sticky projectiles" && key == 'w') || (title == "Convex Hull" && (key == 'g' || key == 'a')) ||
           (title == "PolyCollision" && std::strchr("adswqe", key) != nullptr);
}

class SceneKeys : public ::testing::TestWithParam<int>
{
};

} // namespace

// Whether the scene shows its overlay text the same way twice (some print timings, which differ run to run).
bool TextIsRepeatable(int index)
{
    return RunScene(index, "", 0, true).text == RunScene(index, "", 0, true).text;
}

TEST_P(SceneKeys, ListsEveryKeyTheSceneActsOn)
{
    const int index = GetParam();
    const std::string title = g_testEntries[index].title;
    const std::set<unsigned char> listed = ListedKeys(index);
    const bool withText = TextIsRepeatable(index);
    const SceneState alone = RunScene(index, "", 0, withText);
    // The comparison itself: the same scene left alone twice looks the same.
    ASSERT_TRUE(RunScene(index, "", 0, withText) == alone) << title << " is not the same scene twice";

    // Keys that change the scene are listed; a scene that lists keys has one that acts.
    int acting = 0;
    for (unsigned char c : listed)
    {
        acting += ActsOnlyOnThePicture(title, c) ? 1 : 0;
    }
    for (int key = '!'; key <= '~'; ++key)
    {
        if (std::strchr(k_shellKeys, key) != nullptr)
        {
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(key);
        if (!(RunScene(index, "", c, withText) == alone))
        {
            ++acting;
            EXPECT_EQ(listed.count(c), 1u) << title << " acts on '" << c << "' but does not list it";
        }
    }
    EXPECT_EQ(acting > 0, !listed.empty()) << title;
}

TEST_P(SceneKeys, HelpEndsWithTheScenesOwnKeys)
{
    const int index = GetParam();
    RandomSeed(1);
    std::unique_ptr<::Test> scene(g_testEntries[index].factory());
    const std::vector<SceneKey> keys = scene->Keys();
    const std::vector<std::string> lines = PanelHelpLines(scene.get());
    ASSERT_GT(lines.size(), keys.size());
    if (keys.empty())
    {
        EXPECT_EQ(lines.back(), "This scene has no keys of its own.");
        return;
    }
    const size_t first = lines.size() - keys.size();
    EXPECT_EQ(lines[first - 1], "This scene:");
    for (size_t i = 0; i < keys.size(); ++i)
    {
        EXPECT_EQ(lines[first + i], SceneKeyLabel(keys[i].keys) + ": " + keys[i].action);
    }
}

INSTANTIATE_TEST_SUITE_P(Catalog, SceneKeys, ::testing::Range(0, CountTestEntries()),
                         [](const ::testing::TestParamInfo<int>& info)
                         {
                             std::string name = GetTestName(info.param);
                             for (char& c : name)
                             {
                                 c = c == '-' ? '_' : c;
                             }
                             return name;
                         });
