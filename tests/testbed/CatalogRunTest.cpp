// Every scene of the catalog, built by its own factory, runs 600 frames with drawing while every key is pressed
// and released in turn, a body is dragged, bombs are thrown, the drawing switches are flipped and the scene is
// paused for a while: nothing may crash, no body may take a NaN, and nothing may leak. Built twice: drawing into
// a real OpenGL context on a private Xvfb (QX_CATALOG_RUN_GL), and headless, where leak checking is on.

#include "scenes/framework/Camera.h"
#include "scenes/framework/Test.h"
#include "scenes/framework/TestEntries.h"

#include "SceneQueries.h"

#ifdef QX_CATALOG_RUN_GL
#include "OwnXServer.h"
#include "testbed/framework/Render.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#endif

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

namespace
{

constexpr int k_frameCount = 600;
// Each printable key is pressed for one frame and released the next, one key every three frames.
constexpr int k_framesPerKey = 3;
constexpr int k_firstKey = ' ';
constexpr int k_lastKey = '~';
constexpr int k_dragStart = 60;
constexpr int k_dragEnd = 120;
constexpr int k_aimStart = 300;
constexpr int k_aimEnd = 310;
constexpr int k_overlaysStart = 200;
constexpr int k_normalsStart = 300;
constexpr int k_overlaysEnd = 400;
constexpr int k_pauseStart = 450;
constexpr int k_singleStep = 460;
constexpr int k_pauseEnd = 470;

#ifdef QX_CATALOG_RUN_GL
constexpr int k_windowWidth = 640;
constexpr int k_windowHeight = 480;

// One private X server and one window for the whole process.
class GLEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.Start());
        int argc = 1;
        char name[] = "CatalogRunGLTest";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
        glutInitWindowSize(k_windowWidth, k_windowHeight);
        glutCreateWindow("catalog run");
        glutDisplayFunc([] {});
        glutMainLoopEvent();
    }

    // GLUT lets go of the display first: a server gone under a live connection ends the process with an error.
    void TearDown() override
    {
        glutExit();
        m_server.Stop();
    }

private:
    OwnXServer m_server;
};

const ::testing::Environment* const s_glEnvironment = ::testing::AddGlobalTestEnvironment(new GLEnvironment);

// What the shell does before each step: clear, and look at the camera centre.
void BeginFrame(const Settings& settings)
{
    glViewport(0, 0, k_windowWidth, k_windowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    qxVec2 extents = ViewExtents(k_windowWidth, k_windowHeight, 1.0f);
    qxVec2 lower = settings.cameraCenter - extents;
    qxVec2 upper = settings.cameraCenter + extents;
    gluOrtho2D(lower.x, upper.x, lower.y, upper.y);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void EndFrame()
{
    glutSwapBuffers();
}
#else
void BeginFrame(const Settings&) {}
void EndFrame() {}
#endif

void PressKey(::Test* scene, int frame)
{
    const int keyCount = k_lastKey - k_firstKey + 1;
    const unsigned char key = static_cast<unsigned char>(k_firstKey + (frame / k_framesPerKey) % keyCount);
    switch (frame % k_framesPerKey)
    {
    case 0:
        // The shell keeps the space bar for itself: it throws a bomb.
        if (key == ' ')
        {
            scene->LaunchBomb();
        }
        else
        {
            scene->Keyboard(key);
        }
        break;
    case 1:
        scene->KeyboardUp(key);
        break;
    default:
        break;
    }
}

void UseMouse(::Test* scene, int frame, qxVec2* grab)
{
    if (frame == k_dragStart)
    {
        if (!FindPointOnDynamicFixture(scene->m_world, grab))
        {
            *grab = qxVec2(0.0f, 10.0f);
        }
        scene->MouseDown(*grab);
    }
    else if (frame > k_dragStart && frame < k_dragEnd)
    {
        scene->MouseMove(*grab + static_cast<float>(frame - k_dragStart) * qxVec2(0.1f, 0.05f));
    }
    else if (frame == k_dragEnd)
    {
        scene->MouseUp(*grab);
    }
    else if (frame == k_aimStart)
    {
        scene->ShiftMouseDown(qxVec2(0.0f, 15.0f));
    }
    else if (frame > k_aimStart && frame < k_aimEnd)
    {
        scene->MouseMove(qxVec2(-0.2f * static_cast<float>(frame - k_aimStart), 15.0f));
    }
    else if (frame == k_aimEnd)
    {
        scene->MouseUp(qxVec2(-2.0f, 15.0f));
    }
}

void SetSwitches(Settings* settings, int frame)
{
    const int overlays = frame >= k_overlaysStart && frame < k_overlaysEnd ? 1 : 0;
    settings->showAabbs = overlays;
    settings->showContactPoints = overlays;
    settings->showContactImpulses = overlays;
    settings->showFrictionImpulses = overlays;
    settings->showCentersOfMass = overlays;
    settings->showStatistics = overlays;
    settings->showProfile = overlays;
    settings->showContactNormals = frame >= k_normalsStart && frame < k_overlaysEnd ? 1 : 0;

    settings->paused = frame >= k_pauseStart && frame < k_pauseEnd ? 1 : 0;
    if (frame == k_singleStep)
    {
        settings->singleStep = 1;
    }
}

class CatalogRun : public ::testing::TestWithParam<int>
{
};

std::string SceneName(const ::testing::TestParamInfo<int>& info)
{
    std::string name = std::to_string(info.param) + "_";
    for (const char* c = g_testEntries[info.param].title; *c != '\0'; ++c)
    {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
}

} // namespace

TEST_P(CatalogRun, SixHundredFramesWithEveryKeyTheMouseAndTheSwitches)
{
#ifdef QX_CATALOG_RUN_GL
    ASSERT_TRUE(DebugDraw::HasTarget());
    ASSERT_NE(GetSceneCanvas(), nullptr);
#else
    // Nothing to draw on: the scenes run on the scene library alone.
    ASSERT_EQ(GetSceneCanvas(), nullptr);
#endif

    const CatalogEntry& entry = g_testEntries[GetParam()];
    std::unique_ptr<::Test> scene(entry.factory());
    ASSERT_NE(scene, nullptr);

    Settings settings;
    qxVec2 grab(0.0f, 0.0f);
    for (int frame = 0; frame < k_frameCount; ++frame)
    {
        PressKey(scene.get(), frame);
        UseMouse(scene.get(), frame, &grab);
        SetSwitches(&settings, frame);

        BeginFrame(settings);
        scene->m_textY = k_textTop;
        scene->DrawTitle(5, 15, entry.title);
        scene->Step(&settings);
        EndFrame();

        ASSERT_TRUE(AllBodiesFinite(scene->m_world)) << entry.title << ", frame " << frame;
    }

    // Twenty paused frames, one of them a single step (scenes that never step the world count none).
    EXPECT_LE(scene->m_stepIndex, k_frameCount - (k_pauseEnd - k_pauseStart) + 1);
    EXPECT_GT(scene->m_world->GetBodyCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, CatalogRun, ::testing::Range(0, CountTestEntries()), SceneName);
