#include "scenes/framework/Camera.h"
#include "testbed/framework/Panel.h"
#include "testbed/framework/Shell.h"
#include "scenes/HovercarSuspension.h"
#include "scenes/framework/WorldHash.h"

#include "TextRecorder.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The shell as the program starts it, without a window: GL calls have no context to go to and the
// scene's text goes to a recorder.
class ShellFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shell state is global and outlives the fixture, so it is reset before and after each
        // test; otherwise camera, pause or mouse flags would leak from one test into the next.
        ResetShell();
        StartShell();
        // Sets the drawing area tw by th, which the mapping between pixels and world points needs.
        Resize(640, 480);
    }

    void TearDown() override { ResetShell(); }

    // One frame as the display callback runs it (the panel and the buffer swap need a window).
    void Frame()
    {
        // A switch replaces s.test, so the sink is set on the current scene's renderer for every
        // frame; set once, it would miss the text of later scenes.
        Shell().test->m_renderer.SetTextSink(&recorder);
        // Leaves only this frame's text, so that front() and back() mean its first and last line.
        recorder.Clear();
        DrawFrame();
        FinishFrame();
    }

    // Bound when the fixture is constructed, before SetUp resets the shell, so Shell() must keep
    // returning the same object.
    ShellState& s = Shell();
    // Still alive while TearDown resets the shell, because gtest destroys the fixture only
    // afterwards.
    TextRecorder recorder;
};

// A body of the current scene that a click can grab.
qxBody* FirstDynamicBody(Test* test)
{
    for (qxBody* b = test->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        // A body without fixtures has no shape for a click to hit. The result is null if no body
        // fits, so callers assert on it first.
        if (b->GetType() == dynamicBody && b->GetFixtureList() != nullptr)
        {
            return b;
        }
    }
    return nullptr;
}

// Window pixel nearest a world point: the screen-to-world mapping inverted, rounded to the pixel grid.
void WorldToScreen(const qxVec2& p, int* x, int* y)
{
    const ShellState& s = Shell();
    // The view spans e to each side of the camera centre, so a point's fraction of the window is
    // its distance from lower over 2 * e. Window rows count down from the top, hence th minus the
    // row. Example: the camera centre has fraction 0.5, so with th = 480 the row is 480 -
    // int(240.5) = 240. Adding 0.5 and truncating rounds to the nearest pixel only for points not
    // left of or below lower.
    qxVec2 e = ViewExtents(s.tw, s.th, s.viewZoom);
    qxVec2 lower = s.settings.cameraCenter - e;
    *x = static_cast<int>((p.x - lower.x) / (2.0f * e.x) * s.tw + 0.5f);
    *y = s.th - static_cast<int>((p.y - lower.y) / (2.0f * e.y) * s.th + 0.5f);
}

} // namespace

TEST_F(ShellFixture, StartsWithTheFirstCatalogSceneAndTheDefaultCamera)
{
    EXPECT_EQ(s.testCount, CountTestEntries());
    EXPECT_EQ(s.testIndex, 0);
    EXPECT_EQ(s.testSelection, 0);
    EXPECT_EQ(s.entry, g_testEntries);
    ASSERT_NE(s.test, nullptr);
    EXPECT_FLOAT_EQ(s.viewZoom, 1.0f);
    EXPECT_FLOAT_EQ(s.settings.cameraCenter.x, 0.0f);
    EXPECT_FLOAT_EQ(s.settings.cameraCenter.y, 20.0f);
    EXPECT_FLOAT_EQ(s.settingsHz, 60.0f);
    // The panel takes its columns out of the window's width; tw and th measure what is left for
    // the scene.
    EXPECT_EQ(s.tw, 640 - k_panelWidth);
    EXPECT_EQ(s.th, 480);
}

TEST_F(ShellFixture, FrameStepsOnceAndDrawsTheTitleLast)
{
    Frame();
    // One frame advances the scene by exactly one step, which the later tests use to tell a fresh
    // scene (0) from one that has run.
    EXPECT_EQ(s.test->m_stepIndex, 1);
    ASSERT_FALSE(recorder.lines.empty());
    const TextRecorder::Line& title = recorder.lines.back();
    EXPECT_EQ(title.text, g_testEntries[0].title);
    EXPECT_EQ(title.x, 5);
    EXPECT_EQ(title.y, 15);
    // The scene's overlay starts at the top line every frame.
    EXPECT_EQ(recorder.lines.front().y, 30);
    // A text position carried over from the first frame would start this one below 30.
    Frame();
    EXPECT_EQ(recorder.lines.front().y, 30);
}

TEST_F(ShellFixture, HertzFromThePanelIsUsedFromTheNextFrame)
{
    // settingsHz is the value the panel edits and settings.stepHz the one the scene receives; the
    // frame copies one to the other.
    s.settingsHz = 30.0f;
    Frame();
    EXPECT_FLOAT_EQ(s.settings.stepHz, 30.0f);
}

TEST_F(ShellFixture, BracketKeysWrapAroundTheCatalog)
{
    // With n scenes, '[' takes 0 to n - 1 and ']' takes n - 1 back to 0.
    Keyboard('[', 0, 0);
    EXPECT_EQ(s.testSelection, s.testCount - 1);
    Keyboard(']', 0, 0);
    EXPECT_EQ(s.testSelection, 0);
    s.testSelection = s.testCount - 1;
    Keyboard(']', 0, 0);
    EXPECT_EQ(s.testSelection, 0);
    // Only the selection moves; the scene stays until the frame ends.
    EXPECT_EQ(s.testIndex, 0);
}

TEST_F(ShellFixture, SceneSwitchWaitsForTheEndOfTheFrameAndResetsTheCamera)
{
    // With a single scene, ']' wraps back to the running one and there is no switch to observe.
    if (s.testCount < 2)
    {
        GTEST_SKIP() << "needs two scenes";
    }
    // All three values differ from the defaults, so the checks below can tell a reset from a value
    // that was kept.
    s.viewZoom = 3.0f;
    s.settings.cameraCenter = qxVec2(7.0f, -2.0f);
    s.settings.showStatistics = 1;
    ::Test* before = s.test;

    Keyboard(']', 0, 0);
    EXPECT_EQ(s.test, before);

    Frame();
    // The old scene was shown in this frame, then replaced.
    EXPECT_EQ(recorder.lines.back().text, g_testEntries[0].title);
    EXPECT_EQ(s.testIndex, 1);
    EXPECT_EQ(s.entry, g_testEntries + 1);
    // The frame's step went to the old scene; the new one has not been stepped yet.
    EXPECT_EQ(s.test->m_stepIndex, 0);
    EXPECT_FLOAT_EQ(s.viewZoom, 1.0f);
    EXPECT_FLOAT_EQ(s.settings.cameraCenter.x, 0.0f);
    EXPECT_FLOAT_EQ(s.settings.cameraCenter.y, 20.0f);
    // Settings carry over.
    EXPECT_EQ(s.settings.showStatistics, 1);

    Frame();
    EXPECT_EQ(recorder.lines.back().text, g_testEntries[1].title);
}

TEST_F(ShellFixture, ChoosingTheRunningSceneDoesNothing)
{
    ::Test* before = s.test;
    // Serves as a witness: loading a scene would put the zoom back to 1.
    s.viewZoom = 2.0f;
    s.testSelection = s.testIndex;
    Frame();
    EXPECT_EQ(s.test, before);
    EXPECT_FLOAT_EQ(s.viewZoom, 2.0f);
}

// The launcher of "Sticky projectiles" sits left of the default view; fitting brings it and every other body in.
TEST_F(ShellFixture, FitViewFramesEveryBodyOfTheScene)
{
    s.testSelection = FindTestByName("sticky-projectiles");
    ASSERT_GE(s.testSelection, 0);
    FinishFrame();
    Frame();
    auto inView = [this](const qxVec2& p)
    {
        int x = 0, y = 0;
        WorldToScreen(p, &x, &y);
        return x >= 0 && x <= s.tw && y >= 0 && y <= s.th;
    };
    auto everyBodyInView = [&]()
    {
        for (qxBody* b = s.test->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
        {
            if (b->GetFixtureList() != nullptr && !inView(b->GetPosition()))
            {
                return false;
            }
        }
        return true;
    };
    const qxVec2 launcher(-35.0f, 5.0f);
    ASSERT_FALSE(inView(launcher)) << "the default view already shows the launcher";
    ASSERT_FALSE(everyBodyInView());

    Keyboard('v', 0, 0);
    EXPECT_TRUE(inView(launcher));
    EXPECT_TRUE(everyBodyInView());
    // Home still gives the default camera back, and the panel's button fits as the key does.
    KeyboardSpecial(GLUT_KEY_HOME, 0, 0);
    EXPECT_FALSE(inView(launcher));
    FitViewToScene(0);
    EXPECT_TRUE(inView(launcher));
    // The step and the scene go on as before.
    Frame();
    EXPECT_EQ(s.test->m_stepIndex, 2);
}

TEST_F(ShellFixture, RestartKeyAndButtonKeepTheCamera)
{
    s.viewZoom = 2.5f;
    s.settings.cameraCenter = qxVec2(4.0f, 5.0f);
    Frame();
    ASSERT_EQ(s.test->m_stepIndex, 1);

    // Restarting takes effect at once, unlike a scene switch: the step count is 0 again with no
    // frame in between.
    Keyboard('r', 0, 0);
    EXPECT_EQ(s.test->m_stepIndex, 0);
    EXPECT_EQ(s.entry, g_testEntries);
    EXPECT_FLOAT_EQ(s.viewZoom, 2.5f);
    EXPECT_FLOAT_EQ(s.settings.cameraCenter.x, 4.0f);

    // Brings the step count back above 0, so that the button's restart can be seen.
    Frame();
    Restart(0);
    EXPECT_EQ(s.test->m_stepIndex, 0);
    EXPECT_FLOAT_EQ(s.viewZoom, 2.5f);
    EXPECT_FLOAT_EQ(s.settings.cameraCenter.y, 5.0f);
}

TEST_F(ShellFixture, ZoomKeysClampAndTheWheelDoesNot)
{
    // Sixty presses must be enough to reach the limit: going from 1 to 0.02 by a constant factor
    // needs one below about 0.937 per press.
    for (int i = 0; i < 60; ++i)
    {
        Keyboard('x', 0, 0);
    }
    EXPECT_FLOAT_EQ(s.viewZoom, 0.02f);
    // The wheel starts at the keys' lower limit and must go past it.
    for (int i = 0; i < 60; ++i)
    {
        MouseWheel(0, 1, 10, 10);
    }
    EXPECT_LT(s.viewZoom, 0.02f);

    // Back to the middle of the range for the upper limit, 20. Here the wheel turns the other way,
    // as direction 1 lowers viewZoom and -1 raises it.
    s.viewZoom = 1.0f;
    for (int i = 0; i < 60; ++i)
    {
        Keyboard('z', 0, 0);
    }
    EXPECT_FLOAT_EQ(s.viewZoom, 20.0f);
    for (int i = 0; i < 60; ++i)
    {
        MouseWheel(0, -1, 10, 10);
    }
    EXPECT_GT(s.viewZoom, 20.0f);
}

TEST_F(ShellFixture, ArrowsPanAndHomeRestoresTheCamera)
{
    // A special key and the camera movement it must cause; zero for both means the key is not
    // bound to panning.
    struct Case
    {
        int key;
        float dx, dy;
    };
    const Case cases[] = {
        {GLUT_KEY_LEFT, -0.5f, 0.0f}, {GLUT_KEY_F1, -0.5f, 0.0f}, {GLUT_KEY_RIGHT, 0.5f, 0.0f},
        {GLUT_KEY_DOWN, 0.0f, -0.5f}, {GLUT_KEY_UP, 0.0f, 0.5f},  {GLUT_KEY_PAGE_UP, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // The camera is not reset between cases, so each movement is measured from where the
        // previous one left it.
        qxVec2 before = s.settings.cameraCenter;
        KeyboardSpecial(c.key, 0, 0);
        EXPECT_FLOAT_EQ(s.settings.cameraCenter.x, before.x + c.dx) << c.key;
        EXPECT_FLOAT_EQ(s.settings.cameraCenter.y, before.y + c.dy) << c.key;
    }

    // The cases add up to a centre of (-0.5, 20), so Home has to bring back x as well as this
    // zoom.
    s.viewZoom = 0.3f;
    KeyboardSpecial(GLUT_KEY_HOME, 0, 0);
    EXPECT_FLOAT_EQ(s.viewZoom, 1.0f);
    EXPECT_FLOAT_EQ(s.settings.cameraCenter.x, 0.0f);
    EXPECT_FLOAT_EQ(s.settings.cameraCenter.y, 20.0f);
}

TEST_F(ShellFixture, ShiftAimsABombAndShiftWithCtrlGrabs)
{
    qxBody* body = FirstDynamicBody(s.test);
    ASSERT_NE(body, nullptr);
    int x = 0, y = 0;
    WorldToScreen(body->GetWorldCenter(), &x, &y);

    // Shift alone starts aiming and must not grab the body under the cursor.
    MouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y, GLUT_ACTIVE_SHIFT);
    EXPECT_TRUE(s.test->m_bombSpawning);
    EXPECT_EQ(s.test->m_dragJoint, nullptr);
    // The release launches the bomb although Shift is no longer held: the state set by the press
    // decides, not the modifiers of the release.
    MouseButton(GLUT_LEFT_BUTTON, GLUT_UP, x + 20, y, 0);
    EXPECT_FALSE(s.test->m_bombSpawning);
    EXPECT_NE(s.test->m_bombBody, nullptr);

    MouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y, GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_CTRL);
    EXPECT_FALSE(s.test->m_bombSpawning);
    ASSERT_NE(s.test->m_dragJoint, nullptr);
    // The bomb is in the world by now too, so the check accepts any dynamic body, not just the one
    // found above.
    EXPECT_EQ(s.test->m_dragJoint->GetBodyB()->GetType(), dynamicBody);
    MouseButton(GLUT_LEFT_BUTTON, GLUT_UP, x, y, 0);
    EXPECT_EQ(s.test->m_dragJoint, nullptr);
}

TEST_F(ShellFixture, MotionMovesTheDragTarget)
{
    qxBody* body = FirstDynamicBody(s.test);
    ASSERT_NE(body, nullptr);
    int x = 0, y = 0;
    WorldToScreen(body->GetWorldCenter(), &x, &y);
    MouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y, 0);
    ASSERT_NE(s.test->m_dragJoint, nullptr);
    MouseMotion(x + 30, y - 40);
    qxVec2 expected = ConvertScreenToWorld(x + 30, y - 40);
    // Exact equality holds because the shell converts the same pixel with the same camera.
    EXPECT_EQ(s.test->m_dragJoint->GetTarget().x, expected.x);
    EXPECT_EQ(s.test->m_dragJoint->GetTarget().y, expected.y);
    EXPECT_EQ(s.test->m_mouseWorld.x, expected.x);
}

TEST_F(ShellFixture, RightDragPanningKeepsTheGrabbedPointUnderTheCursor)
{
    const int x0 = 100, y0 = 200;
    // Taken before the press, as the one world point that every later cursor position is compared
    // with.
    const qxVec2 grabbed = ConvertScreenToWorld(x0, y0);
    MouseButton(GLUT_RIGHT_BUTTON, GLUT_DOWN, x0, y0, 0);
    EXPECT_TRUE(s.rMouseDown);

    // The path changes direction and runs back past its start, so an error that builds up from one
    // motion to the next would show. The tolerance leaves room for float rounding in the camera
    // centre.
    const int path[][2] = {{110, 190}, {150, 150}, {260, 300}, {40, 20}};
    for (const auto& point : path)
    {
        MouseMotion(point[0], point[1]);
        qxVec2 under = ConvertScreenToWorld(point[0], point[1]);
        EXPECT_NEAR(under.x, grabbed.x, 1e-3f);
        EXPECT_NEAR(under.y, grabbed.y, 1e-3f);
    }
    MouseButton(GLUT_RIGHT_BUTTON, GLUT_UP, 40, 20, 0);
    EXPECT_FALSE(s.rMouseDown);

    // Motion without the right button no longer pans.
    qxVec2 centre = s.settings.cameraCenter;
    MouseMotion(300, 300);
    EXPECT_EQ(s.settings.cameraCenter.x, centre.x);
    EXPECT_EQ(s.settings.cameraCenter.y, centre.y);
}

TEST_F(ShellFixture, PauseKeyAndButtonToggle)
{
    Keyboard('p', 0, 0);
    EXPECT_EQ(s.settings.paused, 1);
    // A paused frame still draws but does not step, and its banner comes before all other text.
    Frame();
    EXPECT_EQ(s.test->m_stepIndex, 0);
    EXPECT_EQ(recorder.lines.front().text, "****PAUSED****");
    Pause(0);
    EXPECT_EQ(s.settings.paused, 0);
    Frame();
    EXPECT_EQ(s.test->m_stepIndex, 1);
}

TEST_F(ShellFixture, SingleStepButtonAndKeyPauseAfterExactlyOneStep)
{
    const struct
    {
        const char* how;
        void (*press)();
    } ways[] = {
        {"button", [] { SingleStep(0); }},
        {"key n", [] { Keyboard('n', 0, 0); }},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.how);
        Restart(0);
        s.settings.paused = 0;
        Frame();
        ASSERT_EQ(s.test->m_stepIndex, 1);
        way.press();
        EXPECT_EQ(s.settings.paused, 1);
        EXPECT_EQ(s.settings.singleStep, 1);
        Frame();
        EXPECT_EQ(s.test->m_stepIndex, 2);
        EXPECT_EQ(s.settings.singleStep, 0);
        for (int i = 0; i < 3; ++i)
        {
            Frame();
        }
        EXPECT_EQ(s.test->m_stepIndex, 2);
        EXPECT_EQ(s.settings.paused, 1);
        // Pressed again while paused, it takes one more step.
        way.press();
        Frame();
        Frame();
        EXPECT_EQ(s.test->m_stepIndex, 3);
    }
}

TEST_F(ShellFixture, SpaceLaunchesABombAndOtherKeysReachTheScene)
{
    const int bodies = s.test->m_world->GetBodyCount();
    Keyboard(' ', 0, 0);
    EXPECT_NE(s.test->m_bombBody, nullptr);
    EXPECT_EQ(s.test->m_world->GetBodyCount(), bodies + 1);
    // A second launch replaces the first bomb, so the world still has one body more than at the
    // start.
    Keyboard(' ', 0, 0);
    EXPECT_NE(s.test->m_bombBody, nullptr);
    EXPECT_EQ(s.test->m_world->GetBodyCount(), bodies + 1);

    // Keys the shell does not bind go to the scene: the hovercar's "a" sets its left bit.
    auto* hovercar = dynamic_cast<kestro_HovercarSuspension*>(s.test);
    // Holds only while the hovercar is the first scene of the catalog, the one the shell starts
    // with.
    ASSERT_NE(hovercar, nullptr);
    Keyboard('a', 0, 0);
    Keyboard('w', 0, 0);
    // 'a' sets bit 1 and 'w' bit 4, and 1 + 4 = 5. Releasing 'w' clears its own bit only, leaving
    // 1.
    EXPECT_EQ(hovercar->m_controlState, 5);
    KeyboardUp('w', 0, 0);
    EXPECT_EQ(hovercar->m_controlState, 1);
}

TEST_F(ShellFixture, MinimisedWindowKeepsThePreviousProjection)
{
    // The zero height is stored as it is, so code that divides by it has to check first.
    Resize(640, 0);
    EXPECT_EQ(s.th, 0);
    EXPECT_EQ(s.height, 0);
    // Frames still run; nothing divides by the zero height.
    Frame();
    Resize(640, 480);
    EXPECT_EQ(s.th, 480);
}

TEST_F(ShellFixture, EscapeAndQuitEndTheProcessWithTheirStatus)
{
    // EXPECT_EXIT runs each call in a child process, so the test program survives. Escape,
    // character 27, ends with status 0, while Exit passes its argument on as the status.
    EXPECT_EXIT(Keyboard(27, 0, 0), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(Exit(0), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(Exit(3), ::testing::ExitedWithCode(3), "");
}

TEST_F(ShellFixture, AWindowNarrowerThanThePanelLeavesTheDraggedBodyFinite)
{
    qxBody* body = FirstDynamicBody(s.test);
    ASSERT_NE(body, nullptr);
    int x = 0, y = 0;
    WorldToScreen(body->GetWorldCenter(), &x, &y);
    MouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y, 0);
    ASSERT_NE(s.test->m_dragJoint, nullptr);
    const qxVec2 target = s.test->m_dragJoint->GetTarget();
    // Both buttons are now down, so the motions below would move the drag target and pan the
    // camera if they still had an effect.
    MouseButton(GLUT_RIGHT_BUTTON, GLUT_DOWN, x, y, 0);

    // The drawing area vanishes during the drag: no pixel shows a world point, so motion moves nothing.
    const int sizes[][2] = {{150, 480}, {640, 0}};
    // The first size leaves no width beside the panel, the second no height, so each dimension
    // fails on its own.
    for (const auto& size : sizes)
    {
        Resize(size[0], size[1]);
        const qxVec2 centre = s.settings.cameraCenter;
        MouseMotion(x + 20, y + 20);
        EXPECT_EQ(s.test->m_dragJoint->GetTarget().x, target.x);
        EXPECT_EQ(s.test->m_dragJoint->GetTarget().y, target.y);
        EXPECT_EQ(s.settings.cameraCenter.x, centre.x);
        EXPECT_EQ(s.settings.cameraCenter.y, centre.y);
        // The joint is still attached during this step; a target that was not finite would pass
        // through the solver into the body's position.
        Frame();
        EXPECT_TRUE(std::isfinite(body->GetPosition().x) && std::isfinite(body->GetPosition().y));
    }

    // Releases still end the drag and the panning.
    MouseButton(GLUT_LEFT_BUTTON, GLUT_UP, x, y, 0);
    MouseButton(GLUT_RIGHT_BUTTON, GLUT_UP, x, y, 0);
    EXPECT_EQ(s.test->m_dragJoint, nullptr);
    EXPECT_FALSE(s.rMouseDown);
    // Presses find nothing to grab or aim at.
    MouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y, 0);
    MouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y, GLUT_ACTIVE_SHIFT);
    // The window is still 640 by 0 here, so the presses had no world point to work with.
    EXPECT_EQ(s.test->m_dragJoint, nullptr);
    EXPECT_FALSE(s.test->m_bombSpawning);
    // Goes on stepping after the release, in case a bad velocity reaches the position only later.
    for (int i = 0; i < 10; ++i)
    {
        Frame();
    }
    EXPECT_TRUE(std::isfinite(body->GetPosition().x) && std::isfinite(body->GetPosition().y));
}

namespace
{

uint64_t SceneHash()
{
    return WorldHash(Shell().test->m_world);
}

std::string TempPath(const char* name)
{
    return ::testing::TempDir() + name;
}

} // namespace

TEST_F(ShellFixture, StepBackRetracesEveryFrameAndPauses)
{
    constexpr int frames = 40;
    std::vector<uint64_t> hashes;
    hashes.push_back(SceneHash());
    for (int i = 0; i < frames; ++i)
    {
        Frame();
        hashes.push_back(SceneHash());
    }
    ASSERT_NE(hashes.front(), hashes.back()) << "the scene must move for the test to mean anything";
    for (int back = 1; back <= frames; ++back)
    {
        // The key and the panel's button do the same; use both.
        if (back % 2 == 0)
        {
            Keyboard('u', 0, 0);
        }
        else
        {
            StepBack(0);
        }
        EXPECT_TRUE(s.settings.paused);
        ASSERT_EQ(SceneHash(), hashes[frames - back]) << back << " frames back";
        EXPECT_TRUE(s.rewindNote.empty());
    }
    // Past the scene's first frame there is nothing more, and the world stays.
    StepBack(0);
    EXPECT_EQ(SceneHash(), hashes.front());
    EXPECT_NE(s.rewindNote.find("history starts here"), std::string::npos);

    // Stepping on from a rewound world goes the way it went the first time.
    for (int i = 1; i <= 5; ++i)
    {
        SingleStep(0);
        Frame();
        EXPECT_EQ(SceneHash(), hashes[i]);
    }
    EXPECT_TRUE(s.rewindNote.empty());
}

TEST_F(ShellFixture, AStructureChangeCutsTheHistoryThere)
{
    for (int i = 0; i < 5; ++i)
    {
        Frame();
    }
    // A body made between frames, as a bomb or a broken body would be.
    qxBodyDef def;
    def.type = dynamicBody;
    def.position.Set(3.0f, 30.0f);
    qxBody* added = s.test->m_world->CreateBody(&def);
    qxCircleShape circle;
    circle.m_radius = 0.5f;
    added->CreateFixture(&circle, 1.0f);
    std::vector<uint64_t> hashes;
    for (int i = 0; i < 4; ++i)
    {
        Frame();
        hashes.push_back(SceneHash());
    }
    // Back to the first frame that has the body...
    for (int back = 1; back <= 3; ++back)
    {
        StepBack(0);
        ASSERT_EQ(SceneHash(), hashes[3 - back]);
    }
    EXPECT_TRUE(s.rewindNote.empty());
    // ...and no further: the world stays, the screen says so, and the history starts again at this frame.
    StepBack(0);
    EXPECT_EQ(SceneHash(), hashes[0]);
    EXPECT_NE(s.rewindNote.find("history starts here"), std::string::npos);
    EXPECT_EQ(s.rewind.size(), 1u);
    Frame();
    bool shown = false;
    for (const TextRecorder::Line& line : recorder.lines)
    {
        shown = shown || line.text.find("history starts here") != std::string::npos;
    }
    EXPECT_TRUE(shown);
}

TEST_F(ShellFixture, TheHistoryKeepsTenSecondsOfFramesAtMost)
{
    EXPECT_EQ(RewindFrameLimit(60.0f), 600u);
    EXPECT_EQ(RewindFrameLimit(5.0f), 50u);
    // A rate of next to nothing still keeps a frame to go back to.
    EXPECT_EQ(RewindFrameLimit(0.01f), 2u);
    s.settingsHz = 5.0f;
    for (int i = 0; i < 60; ++i)
    {
        Frame();
        EXPECT_LE(s.rewind.size(), 50u);
        EXPECT_LE(s.rewindBytes, k_rewindBudgetBytes);
    }
    EXPECT_EQ(s.rewind.size(), 50u);
    size_t bytes = 0;
    for (const std::vector<uint8_t>& frame : s.rewind)
    {
        bytes += frame.size();
    }
    EXPECT_EQ(s.rewindBytes, bytes);
    // A new scene starts a new history.
    Restart(0);
    EXPECT_EQ(s.rewind.size(), 1u);
}

TEST_F(ShellFixture, SaveAndOpenRunTheSavedWorldInASceneOfItsOwn)
{
    struct Case
    {
        const char* file;
        bool exact;
        bool sameHash;
        const char* said;
    };
    const Case cases[] = {
        {"shell_world.snapshot", false, true, "snapshot"},
        {"shell_world_exact.json", true, true, "snapshot"},
        {"shell_world.json", false, false, "JSON document"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        ResetShell();
        StartShell();
        Resize(640, 480);
        for (int i = 0; i < 30; ++i)
        {
            Frame();
        }
        const std::string path = TempPath(c.file);
        std::string message;
        ASSERT_TRUE(SaveWorld(path.c_str(), c.exact, &message)) << message;
        EXPECT_NE(message.find(c.said), std::string::npos) << message;
        const uint64_t saved = SceneHash();
        const int32 bodies = s.test->m_world->GetBodyCount();
        std::vector<uint64_t> onward;
        for (int i = 0; i < 10; ++i)
        {
            Frame();
            onward.push_back(SceneHash());
        }

        ASSERT_TRUE(OpenWorld(path.c_str(), &message)) << message;
        EXPECT_NE(message.find(c.said), std::string::npos) << message;
        EXPECT_EQ(s.test->m_world->GetBodyCount(), bodies);
        EXPECT_EQ(s.test->m_stepIndex, 0);
        if (c.sameHash)
        {
            EXPECT_EQ(SceneHash(), saved);
        }
        for (int i = 0; i < 10; ++i)
        {
            Frame();
            if (c.sameHash)
            {
                ASSERT_EQ(SceneHash(), onward[i]) << "frame " << i;
            }
        }
        EXPECT_EQ(s.test->m_stepIndex, 10);
        ASSERT_FALSE(recorder.lines.empty());
        EXPECT_EQ(recorder.lines.back().text, "Opened: " + path);
        // The opened world rewinds and restarts like any scene.
        StepBack(0);
        if (c.sameHash)
        {
            EXPECT_EQ(SceneHash(), onward[8]);
        }
        const uint64_t opened = WorldHash(s.test->m_world);
        Restart(0);
        EXPECT_EQ(s.test->m_stepIndex, 0);
        EXPECT_NE(SceneHash(), opened);
        if (c.sameHash)
        {
            EXPECT_EQ(SceneHash(), saved);
        }
        // Choosing a scene of the catalog leaves the opened world.
        s.testSelection = 1;
        FinishFrame();
        EXPECT_EQ(s.entry, g_testEntries + 1);
        EXPECT_TRUE(s.openedTitle.empty());
    }
}

TEST_F(ShellFixture, OpenAndSaveFailuresSayWhyAndKeepTheScene)
{
    ::Test* const before = s.test;
    std::string message;
    const std::string missing = TempPath("no_such_world.json");
    EXPECT_FALSE(OpenWorld(missing.c_str(), &message));
    EXPECT_NE(message.find(missing), std::string::npos) << message;

    const std::string garbage = TempPath("shell_garbage.json");
    FILE* f = std::fopen(garbage.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a world", f);
    std::fclose(f);
    EXPECT_FALSE(OpenWorld(garbage.c_str(), &message));
    EXPECT_NE(message.find("not a world document"), std::string::npos) << message;

    EXPECT_FALSE(OpenWorld("", &message));
    EXPECT_FALSE(SaveWorld("", false, &message));
    EXPECT_FALSE(SaveWorld("/nonexistent-folder/world.snapshot", false, &message));
    EXPECT_NE(message.find("cannot write"), std::string::npos) << message;
    EXPECT_EQ(s.test, before);
}
