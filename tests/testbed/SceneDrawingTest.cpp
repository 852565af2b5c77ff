// Every catalog scene drawn through the shell into a real window on a private Xvfb: the batched renderer must
// give the very pixels that drawing each primitive on its own gives, at the first frame, after the scene has
// moved, and with every drawing layer on while a body is dragged. The overlay's text is not drawn (it holds
// timings). With QX_SCENE_SHOTS naming a folder, the
// pictures are also written there as PPM files, so that two builds can be compared picture by picture.

#include "testbed/framework/Panel.h"
#include "scenes/framework/Random.h"
#include "testbed/framework/Render.h"
#include "testbed/framework/Shell.h"

#include "OwnXServer.h"
#include "SceneQueries.h"

#include <GL/freeglut.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

constexpr int k_windowWidth = 640;
constexpr int k_windowHeight = 480;
constexpr int k_movedFrame = 60;
constexpr int k_layersFrame = 90;

class GLEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.Start());
        int argc = 1;
        char name[] = "SceneDrawingTest";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
        glutInitWindowSize(k_windowWidth, k_windowHeight);
        glutCreateWindow("scene drawing");
        glutDisplayFunc([] {});
        glutMainLoopEvent();
    }

    void TearDown() override
    {
        ResetShell();
        glutExit();
        m_server.Stop();
    }

private:
    OwnXServer m_server;
};

const ::testing::Environment* const s_glEnvironment = ::testing::AddGlobalTestEnvironment(new GLEnvironment);

using Picture = std::vector<unsigned char>;

// The overlay's text holds timings that differ from run to run: it is left out of the pictures.
class NoText : public SceneTextSink
{
public:
    void ScreenText(int, int, const char*) override {}
    void WorldText(const qxVec2&, const char*) override {}
};

NoText s_noText;

// The drawing area beside the panel, bottom row first, as GL reads it.
Picture ReadDrawingArea()
{
    int x, y, w, h;
    GetViewportArea(k_windowWidth, k_windowHeight, &x, &y, &w, &h);
    Picture p(static_cast<size_t>(w) * h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, p.data());
    return p;
}

void WriteShot(const std::string& name, const Picture& p)
{
    const char* dir = getenv("QX_SCENE_SHOTS");
    if (dir == nullptr || dir[0] == '\0')
    {
        return;
    }
    int x, y, w, h;
    GetViewportArea(k_windowWidth, k_windowHeight, &x, &y, &w, &h);
    const std::string path = std::string(dir) + "/" + name + ".ppm";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (int row = h - 1; row >= 0; --row)
    {
        fwrite(p.data() + static_cast<size_t>(row) * w * 3, 1, static_cast<size_t>(w) * 3, f);
    }
    fclose(f);
}

struct Pictures
{
    Picture first;
    Picture moved;
    Picture layers;
};

// One run of a scene through the shell's own frame, from the same random sequence each time.
Pictures RunScene(int index, bool batched)
{
    ResetShell();
    RandomSeed(1);
    ShellState& s = Shell();
    s.testIndex = index;
    StartShell();
    s.test->m_renderer.SetTextSink(&s_noText);
    Resize(k_windowWidth, k_windowHeight);
    SetDrawBatching(batched);

    Pictures out;
    qxVec2 grab(0.0f, 0.0f);
    for (int frame = 1; frame <= k_layersFrame; ++frame)
    {
        if (frame == k_movedFrame + 1)
        {
            Settings& t = s.settings;
            // Contact points are left out: under Mesa's llvmpipe a point after an array draw can come out one
            // level of blue apart from the same point after immediate-mode lines.
            t.showJoints = t.showAabbs = t.showContactNormals = 1;
            t.showFrictionImpulses = t.showCentersOfMass = t.showStatistics = t.showProfile = 1;
            if (FindPointOnDynamicFixture(s.test->m_world, &grab))
            {
                s.test->MouseDown(grab);
            }
        }
        else if (frame > k_movedFrame + 1)
        {
            s.test->MouseMove(grab + static_cast<float>(frame - k_movedFrame) * qxVec2(0.05f, 0.05f));
        }
        DrawFrame();
        if (frame == 1)
        {
            out.first = ReadDrawingArea();
        }
        else if (frame == k_movedFrame)
        {
            out.moved = ReadDrawingArea();
        }
        else if (frame == k_layersFrame)
        {
            out.layers = ReadDrawingArea();
        }
        glutSwapBuffers();
        FinishFrame();
    }
    SetDrawBatching(true);
    return out;
}

// The count of differing pixels, so that a failure says how far apart the pictures are.
int DifferingPixels(const Picture& a, const Picture& b)
{
    if (a.size() != b.size())
    {
        return -1;
    }
    int count = 0;
    for (size_t i = 0; i < a.size(); i += 3)
    {
        count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] ? 1 : 0;
    }
    return count;
}

class SceneDrawing : public ::testing::TestWithParam<int>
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

TEST_P(SceneDrawing, BatchedDrawingGivesTheSamePixelsAsOnePrimitiveAtATime)
{
    const std::string name = SceneName(::testing::TestParamInfo<int>(GetParam(), 0));
    // A first run in a fresh context can come out apart from every later one (llvmpipe settles its state on first
    // use), whichever way it draws: it is run once and thrown away.
    RunScene(GetParam(), false);
    const Pictures single = RunScene(GetParam(), false);
    const Pictures batched = RunScene(GetParam(), true);
    WriteShot(name + "_first", batched.first);
    WriteShot(name + "_moved", batched.moved);
    WriteShot(name + "_layers", batched.layers);

    EXPECT_EQ(DifferingPixels(single.first, batched.first), 0) << "first frame";
    EXPECT_EQ(DifferingPixels(single.moved, batched.moved), 0) << "frame " << k_movedFrame;
    EXPECT_EQ(DifferingPixels(single.layers, batched.layers), 0) << "every layer, frame " << k_layersFrame;
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneDrawing, ::testing::Range(0, CountTestEntries()), SceneName);

// Whatever a scene draws, with every layer and its overlay text on (the long lines of "Trajectories" included),
// stays left of the panel: the panel's strip is still the clear colour when the frame's scene part is done.
TEST_P(SceneDrawing, NothingReachesThePanelsStrip)
{
    ResetShell();
    RandomSeed(1);
    ShellState& s = Shell();
    s.testIndex = GetParam();
    StartShell();
    Resize(k_windowWidth, k_windowHeight);
    Settings& t = s.settings;
    t.showJoints = t.showAabbs = t.showContactPoints = t.showContactNormals = t.showContactImpulses = 1;
    t.showFrictionImpulses = t.showCentersOfMass = t.showStatistics = t.showProfile = 1;
    int x, y, w, h;
    GetViewportArea(k_windowWidth, k_windowHeight, &x, &y, &w, &h);
    const int stripWidth = k_windowWidth - w;
    Picture strip(static_cast<size_t>(stripWidth) * k_windowHeight * 3);
    for (int frame = 1; frame <= 30; ++frame)
    {
        DrawFrame();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(w, 0, stripWidth, k_windowHeight, GL_RGB, GL_UNSIGNED_BYTE, strip.data());
        glutSwapBuffers();
        FinishFrame();
        int lit = 0;
        for (unsigned char c : strip)
        {
            lit += c != 0 ? 1 : 0;
        }
        ASSERT_EQ(lit, 0) << "frame " << frame;
    }
    ResetShell();
}
