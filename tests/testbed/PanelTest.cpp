#include "testbed/framework/Panel.h"
#include "testbed/framework/Test.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstring>

namespace
{

int s_pauses = 0;
void CountPause(int)
{
    ++s_pauses;
}

// The panel without a window system: Dear ImGui builds its frames, nothing is drawn.
class PanelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bindings.testSelection = &selection;
        bindings.settings = &settings;
        bindings.settingsHz = &hz;
        bindings.entries = g_testEntries;
        bindings.entryCount = CountTestEntries();
        bindings.pause = CountPause;
        bindings.singleStep = nullptr;
        bindings.restart = nullptr;
        bindings.exit = nullptr;
        PanelCreate(bindings, 640, 480);
        ImGuiIO& io = ImGui::GetIO();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.DeltaTime = 1.0f / 60.0f;
    }

    void TearDown() override { PanelDestroy(); }

public:
    const PanelBindings& Bindings() const { return bindings; }

protected:
    int Frame()
    {
        PanelDeliverInput();
        ImGui::NewFrame();
        int pressed = PanelControls(bindings, 640, 480);
        ImGui::Render();
        return pressed;
    }

    PanelBindings bindings = {};
    int selection = 0;
    Settings settings;
    float hz = 60.0f;
};

} // namespace

TEST_F(PanelFixture, WritesNoFiles)
{
    EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr);
    EXPECT_EQ(ImGui::GetIO().LogFilename, nullptr);
}

TEST_F(PanelFixture, BuildsAFrameThatFitsBesideTheViewport)
{
    EXPECT_EQ(Frame(), 0);
    ImDrawData* data = ImGui::GetDrawData();
    ASSERT_NE(data, nullptr);
    EXPECT_GT(data->TotalVtxCount, 0);
    // Everything the panel draws lies in its strip on the right edge.
    for (int l = 0; l < data->CmdListsCount; ++l)
    {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawVert& v : list->VtxBuffer)
        {
            EXPECT_GE(v.pos.x, 640.0f - k_panelWidth - 0.5f);
            EXPECT_LE(v.pos.x, 640.5f);
        }
    }
    // Nothing it shows changes the bound values by itself.
    EXPECT_EQ(selection, 0);
    EXPECT_EQ(settings.velocityIters, 8);
    EXPECT_EQ(hz, 60.0f);
}

TEST_F(PanelFixture, ClaimsPressesOnItsStripUntilTheirRelease)
{
    Frame();
    const int inside = 640 - k_panelWidth / 2;
    const int outside = 100;

    EXPECT_FALSE(PanelMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, outside, 200));
    // A scene drag stays with the scene even over the panel.
    EXPECT_FALSE(PanelMotion(inside, 200));
    EXPECT_FALSE(PanelMouse(GLUT_LEFT_BUTTON, GLUT_UP, inside, 200));

    EXPECT_TRUE(PanelMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, inside, 200));
    EXPECT_TRUE(PanelMotion(outside, 200));
    EXPECT_TRUE(PanelMouse(GLUT_LEFT_BUTTON, GLUT_UP, outside, 200));

    EXPECT_TRUE(PanelWheel(0, 1, inside, 50));
    EXPECT_FALSE(PanelWheel(0, 1, outside, 50));
    // Wheel "buttons" are not the panel's to claim.
    EXPECT_FALSE(PanelMouse(3, GLUT_DOWN, inside, 50));
}

TEST_F(PanelFixture, AQuickClickIsSeenAsAPressAndARelease)
{
    // Find the Pause button by scanning the strip with clicks, each delivered entirely between two frames.
    Frame();
    int pauses = 0;
    for (int y = 170; y < 480 && pauses == 0; y += 4)
    {
        s_pauses = 0;
        PanelMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 640 - k_panelWidth / 2, y);
        PanelMouse(GLUT_LEFT_BUTTON, GLUT_UP, 640 - k_panelWidth / 2, y);
        for (int f = 0; f < 3; ++f)
        {
            if ((Frame() & panelPause) != 0)
            {
                ++pauses;
            }
        }
    }
    EXPECT_EQ(pauses, 1);
}

namespace
{

// Clicks at window pixel (x, y) between two frames and lets the panel see both halves.
void Click(PanelFixture* f, int x, int y)
{
    PanelMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    PanelMouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
    for (int i = 0; i < 3; ++i)
    {
        PanelDeliverInput();
        ImGui::NewFrame();
        PanelControls(f->Bindings(), 640, 480);
        ImGui::Render();
    }
}

} // namespace

TEST_F(PanelFixture, SpinnersStepAndClampAtTheirLimits)
{
    struct Spinner
    {
        const char* label;
        float* value;
        float middle, lo, hi;
    };
    float vel = 0.0f, pos = 0.0f;
    const Spinner spinners[] = {
        {"Vel Iters", &vel, 250.0f, 1.0f, 500.0f},
        {"Pos Iters", &pos, 50.0f, 0.0f, 100.0f},
        {"Hertz", &hz, 60.0f, 5.0f, 200.0f},
    };
    auto load = [&]
    {
        settings.velocityIters = static_cast<int>(vel);
        settings.positionIters = static_cast<int>(pos);
    };
    auto store = [&]
    {
        vel = static_cast<float>(settings.velocityIters);
        pos = static_cast<float>(settings.positionIters);
    };
    auto reset = [&]
    {
        vel = 250.0f;
        pos = 50.0f;
        hz = 60.0f;
        load();
    };
    Frame();

    for (const Spinner& s : spinners)
    {
        // Find the spinner's "+" and "-" buttons: the clicks that move it by one from the middle.
        int plus[2] = {-1, -1}, minus[2] = {-1, -1};
        for (int y = 40; y < 110 && (plus[0] < 0 || minus[0] < 0); y += 2)
        {
            for (int x = 640 - k_panelWidth; x < 640 && (plus[0] < 0 || minus[0] < 0); x += 3)
            {
                reset();
                Click(this, x, y);
                store();
                if (*s.value == s.middle + 1.0f)
                {
                    plus[0] = x;
                    plus[1] = y;
                }
                else if (*s.value == s.middle - 1.0f)
                {
                    minus[0] = x;
                    minus[1] = y;
                }
            }
        }
        ASSERT_GE(plus[0], 0) << s.label;
        ASSERT_GE(minus[0], 0) << s.label;

        reset();
        *s.value = s.hi;
        load();
        Click(this, plus[0], plus[1]);
        store();
        EXPECT_EQ(*s.value, s.hi) << s.label;

        reset();
        *s.value = s.lo;
        load();
        Click(this, minus[0], minus[1]);
        store();
        EXPECT_EQ(*s.value, s.lo) << s.label;
    }
}

TEST_F(PanelFixture, EveryControlChangeAsksForAnotherRedraw)
{
    // Click down the strip's left column (check boxes, spinner fields, buttons, the list and its drop-down):
    // each click that writes a bound variable or presses a button asks for a redraw, and no other does.
    Frame();
    int changes = 0;
    for (int y = 20; y < 460; y += 6)
    {
        const Settings before = settings;
        const float hzBefore = hz;
        const int selectionBefore = selection;

        PanelMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 640 - k_panelWidth + 14, y);
        PanelMouse(GLUT_LEFT_BUTTON, GLUT_UP, 640 - k_panelWidth + 14, y);
        int pressed = 0;
        for (int f = 0; f < 3; ++f)
        {
            pressed |= Frame();
        }

        const bool wrote =
            memcmp(&before, &settings, sizeof(Settings)) != 0 || hzBefore != hz || selectionBefore != selection;
        const bool buttons = (pressed & (panelPause | panelSingleStep | panelRestart | panelQuit)) != 0;
        EXPECT_EQ((pressed & panelChanged) != 0, wrote || buttons) << "click at y = " << y;
        changes += wrote ? 1 : 0;
    }
    // At least the ten drawing switches and the four world switches were flipped.
    EXPECT_GE(changes, 14);
}
