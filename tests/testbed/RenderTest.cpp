#include "scenes/framework/Camera.h"
#include "testbed/framework/BitmapText.h"
#include "testbed/framework/Panel.h"
#include "testbed/framework/Render.h"
#include "testbed/framework/Shell.h"

#include "TextRecorder.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Side of the square window in pixels; the viewport, the pixel projection and the row stride of
// ReadAll must agree on it.
constexpr int k_size = 200;

struct Rgb
{
    int r, g, b;
};

// Draws into a real window's back buffer (under Xvfb in CI) and reads the pixels back.
class RenderFixture : public ::testing::Test
{
protected:
    // Leaves s_window at 0 when there is no display, which SetUp turns into a skip. The DISPLAY
    // check has to come before glutInit, because freeglut ends the whole process when it can't
    // open a display.
    static void SetUpTestSuite()
    {
        // A second glutInit in the same process is an error in freeglut, so an existing window is
        // kept.
        if (s_window != 0)
        {
            return;
        }
        if (getenv("DISPLAY") == nullptr)
        {
            return;
        }
        int argc = 1;
        char name[] = "RenderTest";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
        glutInitWindowSize(k_size, k_size);
        s_window = glutCreateWindow("render test");
        // freeglut treats a window without a display callback as a fatal error once its event loop
        // runs, so an empty one is registered; the tests draw directly instead.
        glutDisplayFunc([] {});
    }

    void SetUp() override
    {
        if (s_window == 0)
        {
            GTEST_SKIP() << "no display; run under xvfb-run";
        }
        glutSetWindow(s_window);
        // Let the window reach its size before drawing.
        glutMainLoopEvent();
        // The shell tests resize the viewport and others replace the projection, so both are set
        // again here rather than once per window.
        glViewport(0, 0, k_size, k_size);
        PixelProjection();
        Clear(0.0f, 0.0f, 0.0f);
        glPointSize(1.0f);
        glDisable(GL_BLEND);
    }

    // One world unit per pixel, origin at the bottom-left corner: pixel (x, y) has its centre at (x + 0.5, y + 0.5).
    static void PixelProjection()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(0, k_size, 0, k_size);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    static void Clear(float r, float g, float b)
    {
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    static Rgb Pixel(int x, int y)
    {
        FlushDrawing();
        glFinish();
        std::array<unsigned char, 4> p = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p.data());
        return {p[0], p[1], p[2]};
    }

    // The whole framebuffer in one read, row by row from the bottom.
    static std::vector<Rgb> ReadAll()
    {
        FlushDrawing();
        glFinish();
        std::vector<unsigned char> raw(3 * k_size * k_size);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, k_size, k_size, GL_RGB, GL_UNSIGNED_BYTE, raw.data());
        std::vector<Rgb> pixels(k_size * k_size);
        for (int i = 0; i < k_size * k_size; ++i)
        {
            pixels[i] = {raw[3 * i], raw[3 * i + 1], raw[3 * i + 2]};
        }
        return pixels;
    }

    // Compares channel by channel; the tolerance absorbs rounding in the framebuffer, such as 0.25
    // * 255 = 63.75 being stored as 63 or 64. On failure the message carries both colours.
    static ::testing::AssertionResult Near(const Rgb& got, const Rgb& want, int tolerance = 2)
    {
        if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
            std::abs(got.b - want.b) <= tolerance)
        {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ") want ("
                                             << want.r << ", " << want.g << ", " << want.b << ")";
    }

    // Tells drawn pixels from the black background by the channel sum, leaving some slack above
    // zero.
    static bool Lit(const Rgb& p) { return p.r + p.g + p.b > 30; }

    DebugDraw draw;
    static int s_window;
};

// GLUT numbers windows from 1, so 0 can stand for "no window".
int RenderFixture::s_window = 0;

// Corners lie on pixel centres, so the one-pixel outline falls squarely on rows and columns 50 and
// 150 instead of on the border between two pixels.
const qxVec2 k_square[4] = {qxVec2(50.5f, 50.5f), qxVec2(150.5f, 50.5f), qxVec2(150.5f, 150.5f), qxVec2(50.5f, 150.5f)};

} // namespace

TEST_F(RenderFixture, SolidPolygonFillsAtHalfIntensityAndHalfAlphaUnderAnOpaqueOutline)
{
    draw.DrawSolidPolygon(k_square, 4, qxColor(1.0f, 1.0f, 1.0f));
    // Half of half white over black.
    EXPECT_TRUE(Near(Pixel(100, 100), {64, 64, 64}));
    EXPECT_TRUE(Near(Pixel(100, 50), {255, 255, 255}));
    EXPECT_TRUE(Near(Pixel(150, 100), {255, 255, 255}));
    EXPECT_TRUE(Near(Pixel(20, 20), {0, 0, 0}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // Over grey the fill is blended at alpha 0.5: 0.25 + 0.5 * 0.2.
    Clear(0.2f, 0.2f, 0.2f);
    draw.DrawSolidPolygon(k_square, 4, qxColor(1.0f, 0.5f, 0.0f));
    // Red is 0.25 + 0.1 = 0.35, or 89; green is 0.125 + 0.1 = 0.225, or 57; blue is the dimmed
    // background alone, 0.1, or 26.
    EXPECT_TRUE(Near(Pixel(100, 100), {89, 57, 26}));
    // The outline is opaque, so the grey background doesn't show in it.
    EXPECT_TRUE(Near(Pixel(100, 150), {255, 128, 0}));
}

TEST_F(RenderFixture, PolygonAndBoxOutlinesLeaveTheInsideEmpty)
{
    draw.DrawPolygon(k_square, 4, qxColor(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(Near(Pixel(50, 100), {0, 255, 0}));
    EXPECT_TRUE(Near(Pixel(100, 100), {0, 0, 0}));

    Clear(0.0f, 0.0f, 0.0f);
    qxAABB box;
    box.lower = qxVec2(40.5f, 60.5f);
    box.upper = qxVec2(160.5f, 140.5f);
    // Edges at x = 40.5 and 160.5 and y = 60.5 and 140.5 light columns 40 and 160 and rows 60 and
    // 140.
    draw.DrawAABB(&box, qxColor(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(Near(Pixel(40, 100), {0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(160, 100), {0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(100, 60), {0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(100, 140), {0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(100, 100), {0, 0, 0}));
}

TEST_F(RenderFixture, CircleRimStartsRightOfTheCentre)
{
    const qxVec2 c(100.5f, 100.5f);
    draw.DrawCircle(c, 40.0f, qxColor(1.0f, 0.0f, 0.0f));
    // The rim lies at 100.5 + 40 = 140.5, the centre of pixel 140.
    EXPECT_TRUE(Near(Pixel(140, 100), {255, 0, 0}));
    EXPECT_TRUE(Near(Pixel(100, 140), {255, 0, 0}));
    EXPECT_TRUE(Near(Pixel(60, 100), {255, 0, 0}));
    EXPECT_TRUE(Near(Pixel(100, 100), {0, 0, 0}));
    // Halfway to the rim on the right: a radius line like the solid circle's would light this
    // pixel.
    EXPECT_TRUE(Near(Pixel(120, 100), {0, 0, 0}));
}

TEST_F(RenderFixture, SolidCircleDrawsItsRadiusLineAlongTheAxis)
{
    const qxVec2 c(100.5f, 100.5f);
    draw.DrawSolidCircle(c, 40.0f, qxVec2(1.0f, 0.0f), qxColor(1.0f, 1.0f, 1.0f));
    // Pixels 120 and 139 lie on the radius line, at full colour. The pixels above and to the left
    // of the centre show the fill at a quarter of 255, which proves that the line runs one way
    // from the centre.
    EXPECT_TRUE(Near(Pixel(120, 100), {255, 255, 255}));
    EXPECT_TRUE(Near(Pixel(139, 100), {255, 255, 255}));
    EXPECT_TRUE(Near(Pixel(100, 120), {64, 64, 64}));
    EXPECT_TRUE(Near(Pixel(80, 100), {64, 64, 64}));
    EXPECT_TRUE(Near(Pixel(140, 100), {255, 255, 255}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    Clear(0.0f, 0.0f, 0.0f);
    // With the axis turned upwards the line and the plain fill swap places, so the direction comes
    // from the axis argument.
    draw.DrawSolidCircle(c, 40.0f, qxVec2(0.0f, 1.0f), qxColor(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(Near(Pixel(100, 120), {0, 255, 0}));
    EXPECT_TRUE(Near(Pixel(120, 100), {0, 64, 0}));
}

TEST_F(RenderFixture, PointHasItsSizeAndTheSizeReturnsToOne)
{
    draw.DrawPoint(qxVec2(100.5f, 100.5f), 10.0f, qxColor(0.0f, 1.0f, 0.0f));
    // Size 10 reaches about 5 pixels from the centre: 103 is inside and 108 outside.
    EXPECT_TRUE(Near(Pixel(100, 100), {0, 255, 0}));
    EXPECT_TRUE(Near(Pixel(103, 103), {0, 255, 0}));
    EXPECT_TRUE(Near(Pixel(108, 100), {0, 0, 0}));
    float size = 0.0f;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 1.0f);
}

TEST_F(RenderFixture, SegmentUsesTheOutlineColour)
{
    draw.DrawSegment(qxVec2(20.5f, 30.5f), qxVec2(180.5f, 30.5f), qxColor(0.9f, 0.9f, 0.3f));
    // 0.9 * 255 = 229.5 and 0.3 * 255 = 76.5, rounded up.
    EXPECT_TRUE(Near(Pixel(100, 30), {230, 230, 77}));
    EXPECT_TRUE(Near(Pixel(100, 32), {0, 0, 0}));
}

TEST_F(RenderFixture, TransformDrawsARedXAxisAndAGreenYAxisOfLengthPointFour)
{
    // 0.005 world units per pixel, origin in the middle of pixel (100, 100).
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(-0.5, 0.5, -0.5, 0.5);
    glMatrixMode(GL_MODELVIEW);
    qxTransform xf;
    // World 0 is the border between pixels 99 and 100, so half a pixel, 0.0025, moves the origin
    // to a pixel centre.
    xf.position = qxVec2(0.0025f, 0.0025f);
    xf.rotation.SetIdentity();
    draw.DrawTransform(xf);
    // An axis of 0.4 units is 0.4 / 0.005 = 80 pixels and ends near pixel 180: 175 must be lit and
    // 185 dark. Pixel 60 shows that the x axis has no negative half.
    EXPECT_TRUE(Near(Pixel(140, 100), {255, 0, 0}));
    EXPECT_TRUE(Near(Pixel(175, 100), {255, 0, 0}));
    EXPECT_TRUE(Near(Pixel(100, 140), {0, 255, 0}));
    EXPECT_TRUE(Near(Pixel(100, 175), {0, 255, 0}));
    EXPECT_TRUE(Near(Pixel(185, 100), {0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(100, 185), {0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(60, 100), {0, 0, 0}));
}

TEST_F(RenderFixture, ScreenTextSitsOnItsBaselineAndRestoresTheMatrices)
{
    float projection[16], modelview[16], after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);

    draw.DrawString(5, 15, "%d/%d", 12, 34);

    glGetFloatv(GL_PROJECTION_MATRIX, after);
    // Bitwise equality is intended: saved and restored matrices match exactly, while undoing a
    // transform by arithmetic could leave rounding errors.
    EXPECT_EQ(std::memcmp(projection, after, sizeof(after)), 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    EXPECT_EQ(std::memcmp(modelview, after, sizeof(after)), 0);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    // Baseline 15 pixels below the top edge; five 8-pixel glyphs from x = 5; colour (0.9, 0.6, 0.6).
    const int baseline = k_size - 15;
    const std::vector<Rgb> pixels = ReadAll();
    int lit = 0;
    for (int y = 0; y < k_size; ++y)
    {
        for (int x = 0; x < k_size; ++x)
        {
            const Rgb& p = pixels[y * k_size + x];
            if (!Lit(p))
            {
                continue;
            }
            ++lit;
            // The position checks run for lit pixels alone, so a stray pixel anywhere in the
            // window fails the test. The baseline is row 185, which allows x from 5 to 44 and y
            // from 182 to 195.
            EXPECT_TRUE(Near(p, {230, 153, 153})) << x << ", " << y;
            EXPECT_GE(x, 5);
            EXPECT_LT(x, 5 + 5 * 8);
            EXPECT_GE(y, baseline - 3);
            EXPECT_LT(y, baseline + 11);
        }
    }
    // Without this floor the test would pass if no text were drawn at all.
    EXPECT_GT(lit, 20);
}

TEST_F(RenderFixture, ScaledScreenTextKeepsItsLayoutAtTwiceTheSize)
{
    // Each glyph texel covers 2 x 2 pixels, and the place given in text pixels doubles with it.
    SetTextScale(2);
    draw.DrawString(5, 15, "%d/%d", 12, 34);
    SetTextScale(1);

    const int baseline = k_size - 2 * 15;
    int lit = 0;
    const std::vector<Rgb> pixels = ReadAll();
    for (int y = 0; y < k_size; ++y)
    {
        for (int x = 0; x < k_size; ++x)
        {
            if (!Lit(pixels[y * k_size + x]))
            {
                continue;
            }
            ++lit;
            EXPECT_GE(x, 2 * 5);
            EXPECT_LT(x, 2 * (5 + 5 * 8));
            EXPECT_GE(y, baseline - 2 * 3);
            EXPECT_LT(y, baseline + 2 * 11);
        }
    }
    EXPECT_EQ(lit, 4 * BitmapTextLitPixels("12/34"));
}

TEST_F(RenderFixture, WorldTextIsGreenAtItsWorldPoint)
{
    draw.DrawString(qxVec2(100.0f, 100.0f), "%s", "ok");
    int lit = 0;
    // The scanned block is a little larger than two glyphs standing on (100, 100), with a margin
    // to the left and below.
    for (int y = 96; y < 115; ++y)
    {
        for (int x = 98; x < 118; ++x)
        {
            Rgb p = Pixel(x, y);
            if (Lit(p))
            {
                ++lit;
                EXPECT_TRUE(Near(p, {128, 230, 128}));
            }
        }
    }
    EXPECT_GT(lit, 5);
    EXPECT_TRUE(Near(Pixel(20, 20), {0, 0, 0}));
}

namespace
{

// The orthographic projection gluOrtho2D(left, right, bottom, top) leaves in the matrix.
void ExpectOrtho(const float* m, float left, float right, float bottom, float top)
{
    // OpenGL stores matrices by column, so the scales sit at 0 and 5 and the translation at 12 and
    // 13. For 0 to 200 the x scale is 0.01 and the x translation -1.
    EXPECT_NEAR(m[0], 2.0f / (right - left), 1e-6f);
    EXPECT_NEAR(m[5], 2.0f / (top - bottom), 1e-6f);
    EXPECT_NEAR(m[12], -(right + left) / (right - left), 1e-5f);
    EXPECT_NEAR(m[13], -(top + bottom) / (top - bottom), 1e-5f);
}

// Moves the camera inside its step, as scenes that follow a body do.
class CameraFollower : public ::Test
{
public:
    void Step(Settings* settings) override
    {
        ::Test::Step(settings);
        // Set after the base step, so a projection computed before stepping can't contain this
        // centre.
        settings->cameraCenter = qxVec2(12.0f, -3.0f);
    }
};

} // namespace

TEST_F(RenderFixture, ShellProjectionShowsTheCameraRectangleInTheViewportBesideThePanel)
{
    // The shell's state is global: it is reset before the test for a known start and again at the
    // end so that later tests don't inherit the zoom or the scene.
    ResetShell();
    StartShell();
    ShellState& s = Shell();
    Resize(640, 480);

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 640 - k_panelWidth);
    EXPECT_EQ(viewport[3], 480);

    float m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    qxVec2 e = ViewExtents(640 - k_panelWidth, 480, 1.0f);
    // The expected camera centre after a start is (0, 20), with the extents reaching equally far
    // to both sides.
    ExpectOrtho(m, -e.x, e.x, 20.0f - e.y, 20.0f + e.y);

    s.viewZoom = 2.0f;
    // The zoom was written straight into the state, so Resize is called again to carry it into the
    // projection before the matrix is read.
    Resize(640, 480);
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    e = ViewExtents(640 - k_panelWidth, 480, 2.0f);
    ExpectOrtho(m, -e.x, e.x, 20.0f - e.y, 20.0f + e.y);

    // A minimised window keeps the last projection instead of dividing by its zero height.
    Resize(640, 0);
    float kept[16];
    glGetFloatv(GL_PROJECTION_MATRIX, kept);
    EXPECT_EQ(std::memcmp(m, kept, sizeof(m)), 0);
    ResetShell();
}

TEST_F(RenderFixture, ShellFollowsACameraMovedInsideTheStepInTheSameFrame)
{
    ResetShell();
    StartShell();
    ShellState& s = Shell();
    Resize(640, 480);
    // The started scene is deleted first, since overwriting the raw pointer would leak it.
    delete s.test;
    s.test = new CameraFollower;

    DrawFrame();
    float m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    const qxVec2 e = ViewExtents(640 - k_panelWidth, 480, 1.0f);
    // The centre must be the follower's (12, -3) after a single frame; a projection one frame late
    // would still show the start position.
    ExpectOrtho(m, 12.0f - e.x, 12.0f + e.x, -3.0f - e.y, -3.0f + e.y);
    ResetShell();
}

namespace
{

// A heavy box resting on a ground box, so that its contact impulses draw as lines of visible length.
class RestingBox : public ::Test
{
public:
    RestingBox()
    {
        qxBodyDef groundDef;
        qxBody* ground = m_world->CreateBody(&groundDef);
        qxPolygonShape groundShape;
        // The ground's top face is at y = -1 + 1 = 0, and the box below has half-height 0.4 at y =
        // 0.4, so the two touch from the first step.
        groundShape.SetAsBox(5.0f, 1.0f, qxVec2(0.0f, -1.0f), 0.0f);
        ground->CreateFixture(&groundShape, 0.0f);

        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position.Set(0.0f, 0.4f);
        qxPolygonShape shape;
        shape.SetAsBox(0.8f, 0.4f);
        m_world->CreateBody(&bd)->CreateFixture(&shape, 100.0f);
    }
};

} // namespace

TEST_F(RenderFixture, ContactNormalsTakePrecedenceOverImpulses)
{
    struct Case
    {
        int normals, impulses;
        bool white, yellow;
    };
    // With both flags on, white normals are expected and no yellow impulses; yellow appears when
    // impulses are on alone.
    const Case cases[] = {{1, 1, true, false}, {0, 1, false, true}, {1, 0, true, false}, {0, 0, false, false}};
    for (const Case& c : cases)
    {
        RestingBox scene;
        Settings settings;
        settings.showShapes = 0;
        // A sleeping box has no contact updates and so no recorded points.
        settings.allowSleep = 0;
        settings.showContactPoints = 1;
        settings.showContactNormals = c.normals;
        settings.showContactImpulses = c.impulses;
        // The warm-up steps let the contact settle and build up impulses. They draw too, so the
        // buffer is cleared before the one step that is measured.
        for (int i = 0; i < 30; ++i)
        {
            scene.Step(&settings);
        }
        ASSERT_GT(scene.m_contactPointCount, 0);

        // 40 pixels per world unit around the contact.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(-2.5, 2.5, -2.5, 2.5);
        glMatrixMode(GL_MODELVIEW);
        Clear(0.0f, 0.0f, 0.0f);
        scene.m_renderer.SetTextSink(nullptr);
        scene.m_textY = 30;
        scene.Step(&settings);
        ASSERT_GT(scene.m_contactPointCount, 0);

        int white = 0, yellow = 0;
        for (const Rgb& p : ReadAll())
        {
            // The two colours differ in blue alone, 230 against 77, so a tolerance of 3 can't
            // count a pixel as both.
            white += Near(p, {230, 230, 230}, 3) ? 1 : 0;
            yellow += Near(p, {230, 230, 77}, 3) ? 1 : 0;
        }
        EXPECT_EQ(white > 0, c.white) << "normals " << c.normals << " impulses " << c.impulses << ": " << white;
        EXPECT_EQ(yellow > 0, c.yellow) << "normals " << c.normals << " impulses " << c.impulses << ": " << yellow;
    }
}

TEST(RenderText, FormatsLikeTheCLibraryAndStaysInItsBuffer)
{
    // The renderer's own sink, recording into the scenes' recorder.
    struct RendererRecorder : TextSink
    {
        void ScreenText(int x, int y, const char* text) override { record.ScreenText(x, y, text); }
        void WorldText(const qxVec2& pw, const char* text) override { record.WorldText(pw, text); }
        TextRecorder record;
    } sink;
    TextRecorder& recorder = sink.record;
    DebugDraw draw;
    draw.SetTextSink(&sink);
    draw.DrawString(5, 15, "%d/%d/%d/%g", 3, 0, 1, 1.5);
    draw.DrawString(qxVec2(1.0f, 2.0f), "x=%.3f", 0.25);
    std::string longText(1000, 'a');
    draw.DrawString(5, 30, "%s", longText.c_str());

    ASSERT_EQ(recorder.lines.size(), 3u);
    EXPECT_EQ(recorder.lines[0].text, "3/0/1/1.5");
    EXPECT_EQ(recorder.lines[0].x, 5);
    EXPECT_EQ(recorder.lines[0].y, 15);
    EXPECT_TRUE(recorder.lines[1].world);
    EXPECT_EQ(recorder.lines[1].text, "x=0.250");
    EXPECT_EQ(recorder.lines[1].pw.y, 2.0f);
    EXPECT_EQ(recorder.lines[2].text, std::string(DebugDraw::k_textCapacity - 1, 'a'));
}

TEST(RenderText, NewRendererDrawsNoLayers)
{
    DebugDraw draw;
    EXPECT_EQ(draw.GetFlags(), 0u);
}

namespace
{

// One dynamic box at (100, 100) in pixel units, for the harness's mouse overlays.
class DragTarget : public ::Test
{
public:
    DragTarget()
    {
        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position.Set(100.5f, 100.5f);
        qxPolygonShape shape;
        shape.SetAsBox(5.0f, 5.0f);
        m_world->CreateBody(&bd)->CreateFixture(&shape, 1.0f);
        // Sends the scene's text to the recorder, so that glyphs can't cover the pixels the
        // overlay test reads.
        m_renderer.SetTextSink(&recorder);
    }

    TextRecorder recorder;
};

} // namespace

TEST_F(RenderFixture, DragAndAimOverlaysHaveTheirPointsAndGreyLines)
{
    DragTarget scene;
    Settings settings;
    // Paused and without shapes: nothing moves and only the overlays are drawn.
    settings.paused = 1;
    settings.showShapes = 0;

    // The press hits the centre of the box and creates the drag joint; the move then shifts its
    // target 50 pixels to the right while the paused box stays put.
    scene.MouseDown(qxVec2(100.5f, 100.5f));
    ASSERT_NE(scene.m_dragJoint, nullptr);
    scene.MouseMove(qxVec2(150.5f, 100.5f));
    scene.Step(&settings);
    // Size-4 green points at the anchor and the target, under the grey segment joining them.
    EXPECT_TRUE(Near(Pixel(99, 99), {0, 255, 0}));
    EXPECT_TRUE(Near(Pixel(149, 99), {0, 255, 0}));
    EXPECT_TRUE(Near(Pixel(125, 100), {204, 204, 204}));
    EXPECT_TRUE(Near(Pixel(125, 103), {0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(96, 99), {0, 0, 0}));

    // The drag has to end before the aim starts, so that the last check below can find its segment
    // gone.
    scene.MouseUp(qxVec2(150.5f, 100.5f));
    Clear(0.0f, 0.0f, 0.0f);
    scene.ShiftMouseDown(qxVec2(60.5f, 160.5f));
    scene.MouseMove(qxVec2(140.5f, 160.5f));
    scene.Step(&settings);
    // A size-4 blue point where the aim started and a grey line to the cursor; no drag overlay is left.
    EXPECT_TRUE(Near(Pixel(59, 159), {0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(100, 160), {204, 204, 204}));
    // Just below the cursor end of the line: dark, because the aim has a point at its start and
    // none at the cursor.
    EXPECT_TRUE(Near(Pixel(139, 159), {0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(125, 100), {0, 0, 0}));
}

TEST_F(RenderFixture, NewContactPointsAreLargeGreenAndPersistingOnesSmallBlue)
{
    RestingBox scene;
    Settings settings;
    settings.showShapes = 0;
    settings.allowSleep = 0;
    settings.showContactPoints = 1;

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(-2.5, 2.5, -2.5, 2.5);
    glMatrixMode(GL_MODELVIEW);
    scene.m_renderer.SetTextSink(nullptr);

    // These are 0.3 and 0.95 scaled to 255: 76.5 becomes 77 and 242.25 becomes 242.
    const Rgb added = {77, 242, 77};
    const Rgb persisted = {77, 77, 242};
    // No warm-up here: the box touches the ground at once, so step 0 reports new points and the
    // later steps persisting ones.
    for (int step = 0; step < 3; ++step)
    {
        Clear(0.0f, 0.0f, 0.0f);
        scene.m_textY = 30;
        scene.Step(&settings);
        ASSERT_GE(scene.m_contactPointCount, 2) << "step " << step;

        // Points recorded twice in a step (pre-solve runs again in the impact pass) coincide on screen.
        int distinct = 0;
        for (int i = 0; i < scene.m_contactPointCount; ++i)
        {
            const RecordedContact& c = scene.m_contactPoints[i];
            EXPECT_EQ(c.state, step == 0 ? pointAdded : pointPersisted) << "step " << step;
            // A record counts as distinct if no earlier one has the same position. Four records at
            // two positions give 2, hence 200 green pixels in step 0 or 50 blue ones later.
            bool seen = false;
            for (int k = 0; k < i; ++k)
            {
                seen = seen || (scene.m_contactPoints[k].position.x == c.position.x &&
                                scene.m_contactPoints[k].position.y == c.position.y);
            }
            distinct += seen ? 0 : 1;
        }

        int green = 0, blue = 0;
        for (const Rgb& p : ReadAll())
        {
            green += Near(p, added, 3) ? 1 : 0;
            blue += Near(p, persisted, 3) ? 1 : 0;
        }
        // New points are 10 x 10 pixels, persisting ones 5 x 5 (the two contact points lie 64 pixels apart).
        EXPECT_EQ(green, step == 0 ? 100 * distinct : 0) << "step " << step;
        // Exact counts also catch points drawn in the wrong size or colour, which a check for mere
        // presence would miss.
        EXPECT_EQ(blue, step == 0 ? 0 : 25 * distinct) << "step " << step;
    }
}
