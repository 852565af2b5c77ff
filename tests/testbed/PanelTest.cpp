#include "testbed/framework/Panel.h"
#include "scenes/framework/Test.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

int s_pauses = 0;
void CountPause(int)
{
    ++s_pauses;
}

// What the shell got: its key presses in order (special keys as 256 + code) and the releases of its keys.
std::vector<int> s_shellKeys;
std::vector<int> s_shellReleases;
void ShellKeyboard(unsigned char key, int, int)
{
    s_shellKeys.push_back(key);
}
void ShellKeyboardUp(unsigned char key, int, int)
{
    s_shellReleases.push_back(key);
}
void ShellSpecial(int key, int, int)
{
    s_shellKeys.push_back(256 + key);
}

// A panel of the default window's size, its font built and its clock at 60 Hz.
void CreatePanel(const PanelBindings& bindings)
{
    PanelCreate(bindings, 640, 480);
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.DeltaTime = 1.0f / 60.0f;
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
        bindings.keyboard = ShellKeyboard;
        bindings.keyboardUp = ShellKeyboardUp;
        bindings.special = ShellSpecial;
        s_shellKeys.clear();
        s_shellReleases.clear();
        CreatePanel(bindings);
    }

    void TearDown() override
    {
        SetPanelScale(1.0f);
        PanelDestroy();
    }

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

TEST_F(PanelFixture, AScaledPanelIsWiderAndStaysInItsStrip)
{
    SetPanelScale(3.0f);
    EXPECT_EQ(PanelWidth(), 3 * k_panelWidth);
    ImGui::GetIO().DisplaySize = ImVec2(1920.0f, 1440.0f);
    ImGui::NewFrame();
    PanelControls(bindings, 1920, 1440);
    ImGui::Render();
    const ImDrawData* data = ImGui::GetDrawData();
    float left = 1920.0f;
    for (int l = 0; l < data->CmdListsCount; ++l)
    {
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
        {
            left = std::min(left, v.pos.x);
        }
    }
    EXPECT_GE(left, 1920.0f - 3 * k_panelWidth - 0.5f);
    EXPECT_LT(left, 1920.0f - 3 * k_panelWidth + 10.0f);
    EXPECT_EQ(ImGui::GetIO().FontGlobalScale, 3.0f);
    EXPECT_TRUE(PanelMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 1920 - 3 * k_panelWidth + 5, 200));
    EXPECT_TRUE(PanelMouse(GLUT_LEFT_BUTTON, GLUT_UP, 1920 - 3 * k_panelWidth + 5, 200));

    // Back at 1 the style is the plain one again, not scaled twice over; nonsense scales count as 1.
    const float scrollbar = ImGui::GetStyle().ScrollbarSize;
    for (float wrong : {1.0f, 0.5f, 0.0f, -2.0f, 9.0f, NAN, INFINITY})
    {
        SetPanelScale(2.0f);
        SetPanelScale(wrong);
        EXPECT_EQ(PanelScale(), 1.0f) << wrong;
        EXPECT_EQ(PanelWidth(), k_panelWidth) << wrong;
        EXPECT_EQ(ImGui::GetStyle().ScrollbarSize * 3.0f, scrollbar) << wrong;
    }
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
        const bool buttons = (pressed & (panelPause | panelSingleStep | panelRestart | panelQuit | panelFitView)) != 0;
        EXPECT_EQ((pressed & panelChanged) != 0, wrote || buttons) << "click at y = " << y;
        changes += wrote ? 1 : 0;
    }
    // At least the ten drawing switches and the four world switches were flipped.
    EXPECT_GE(changes, 14);
}

namespace
{

// Window pixels inside the number fields of the panel's default layout.
constexpr int k_fieldX = 470;
constexpr int k_velItersY = 48;
constexpr int k_hertzY = 86;

// A key as GLUT reports it: a character, or a special key's code; typed (pressed and released), or only pressed
// or only released, as a fast typist's keys overlap.
struct Key
{
    bool special;
    int key;
    int modifiers;
    bool press = true;
    bool release = true;
};

Key Char(int c, int modifiers = 0)
{
    return Key{false, c, modifiers};
}

Key Down(int c)
{
    return Key{false, c, 0, true, false};
}

Key Up(int c)
{
    return Key{false, c, 0, false, true};
}

Key Special(int code)
{
    return Key{true, code, 0};
}

std::vector<Key> Text(const char* text)
{
    std::vector<Key> keys;
    for (const char* c = text; *c != '\0'; ++c)
    {
        keys.push_back(Char(*c));
    }
    return keys;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A key pressed and released between two frames, routed as the program routes it: the shell gets what the
// panel does not take.
void Type(const Key& k)
{
    if (k.special)
    {
        if (k.press && !PanelSpecial(k.key, 0, 0, k.modifiers))
        {
            ShellSpecial(k.key, 0, 0);
        }
        if (k.release)
        {
            PanelSpecialUp(k.key, 0, 0, k.modifiers);
        }
        return;
    }
    const unsigned char c = static_cast<unsigned char>(k.key);
    if (k.press && !PanelKeyboard(c, 0, 0, k.modifiers))
    {
        ShellKeyboard(c, 0, 0);
    }
    if (k.release && !PanelKeyboardUp(c, 0, 0, k.modifiers))
    {
        ShellKeyboardUp(c, 0, 0);
    }
}

void Press(int button, int x, int y)
{
    PanelMouse(button, GLUT_DOWN, x, y);
    PanelMouse(button, GLUT_UP, x, y);
}

} // namespace

TEST_F(PanelFixture, APressInTheSceneEndsEditingAndTheKeysAfterItReachTheScene)
{
    // Every button: a right-button pan or a middle click in the scene lets go of the keyboard as well.
    const int buttons[] = {GLUT_LEFT_BUTTON, GLUT_RIGHT_BUTTON, GLUT_MIDDLE_BUTTON};
    for (int button : buttons)
    {
        settings.velocityIters = 8;
        s_shellKeys.clear();
        Frame();
        Press(GLUT_LEFT_BUTTON, k_fieldX, k_velItersY);
        Frame();
        Frame();
        ASSERT_TRUE(PanelEditing()) << "the click did not reach the \"Vel Iters\" field";
        for (const Key& k : Text("12"))
        {
            Type(k);
            Frame();
            Frame();
        }
        EXPECT_EQ(settings.velocityIters, 12) << "button " << button;

        // The scene gets its press; the keys typed right after it, before any frame, are the scene's too.
        EXPECT_FALSE(PanelMouse(button, GLUT_DOWN, 100, 200));
        Type(Char('p'));
        Type(Char(' '));
        Type(Char(27));
        EXPECT_FALSE(PanelMouse(button, GLUT_UP, 100, 200));
        for (int f = 0; f < 3; ++f)
        {
            Frame();
        }
        EXPECT_FALSE(PanelEditing()) << "button " << button;
        // The edit is kept, as a click on an empty spot of the panel keeps it.
        EXPECT_EQ(settings.velocityIters, 12) << "button " << button;
        EXPECT_EQ(s_shellKeys, (std::vector<int>{'p', ' ', 27})) << "button " << button;
    }
}

TEST_F(PanelFixture, KeysTypedBetweenTwoFramesAreAllTakenInTheirOrder)
{
    // Each case clicks a field (which selects its text) and types every key with no frame in between.
    struct Case
    {
        const char* name;
        int fieldY;
        std::vector<Key> keys;
        int velocityIters;
        float hertz;
        bool editing;
        std::vector<int> shellKeys;
    };
    const int enter = 13, backspace = 8, escape = 27;
    const Case cases[] = {
        {"a quick Enter commits", k_hertzY, Text("1000") + std::vector<Key>{Char(enter)}, 8, 200.0f, false, {}},
        {"keys after Enter reach the scene",
         k_hertzY,
         Text("30") + std::vector<Key>{Char(enter)} + Text("p]"),
         8,
         30.0f,
         false,
         {'p', ']'}},
        {"Backspace between digits",
         k_velItersY,
         Text("12") + std::vector<Key>{Char(backspace)} + Text("5"),
         15,
         60.0f,
         true,
         {}},
        {"overlapping keys",
         k_velItersY,
         {Down('1'), Down('2'), Up('1'), Up('2'), Down(backspace), Down('5'), Up(backspace), Up('5')},
         15,
         60.0f,
         true,
         {}},
        {"an arrow key, then a digit",
         k_velItersY,
         std::vector<Key>{Special(GLUT_KEY_RIGHT)} + Text("3"),
         83,
         60.0f,
         true,
         {}},
        {"ctrl+a selects all again",
         k_velItersY,
         Text("4") + std::vector<Key>{Char(1, GLUT_ACTIVE_CTRL)} + Text("6"),
         6,
         60.0f,
         true,
         {}},
        {"Escape drops the edit, a second one is the scene's",
         k_velItersY,
         Text("77") + std::vector<Key>{Char(escape), Char(escape)},
         8,
         60.0f,
         false,
         {escape}},
    };
    for (const Case& c : cases)
    {
        settings.velocityIters = 8;
        hz = 60.0f;
        s_shellKeys.clear();
        Frame();
        Press(GLUT_LEFT_BUTTON, k_fieldX, c.fieldY);
        Frame();
        Frame();
        ASSERT_TRUE(PanelEditing()) << c.name;
        for (const Key& k : c.keys)
        {
            Type(k);
        }
        // One frame for each key at most.
        for (size_t f = 0; f <= 2 * c.keys.size(); ++f)
        {
            Frame();
        }
        EXPECT_EQ(settings.velocityIters, c.velocityIters) << c.name;
        EXPECT_EQ(hz, c.hertz) << c.name;
        EXPECT_EQ(PanelEditing(), c.editing) << c.name;
        EXPECT_EQ(s_shellKeys, c.shellKeys) << c.name;
        // End the edit for the next case with a click on an empty spot of the panel.
        Press(GLUT_LEFT_BUTTON, 630, 470);
        Frame();
        Frame();
        ASSERT_FALSE(PanelEditing()) << c.name;
    }
}

TEST_F(PanelFixture, KeysGoToTheSceneUnlessTheyFollowInputForThePanel)
{
    // No field is being edited: keys are the scene's at once, releases included.
    Frame();
    EXPECT_FALSE(PanelKeyboard('a', 0, 0, 0));
    EXPECT_FALSE(PanelKeyboardUp('a', 0, 0, 0));
    EXPECT_FALSE(PanelSpecial(GLUT_KEY_LEFT, 0, 0, 0));

    // Keys right after a click on the panel wait for it, and go to the scene once it turns out to start no edit.
    Press(GLUT_LEFT_BUTTON, 630, 470);
    EXPECT_TRUE(PanelKeyboard('a', 0, 0, 0));
    EXPECT_TRUE(PanelKeyboardUp('a', 0, 0, 0));
    Frame();
    Frame();
    EXPECT_EQ(s_shellKeys, std::vector<int>{'a'});
    EXPECT_EQ(s_shellReleases, std::vector<int>{'a'});

    // A key held down in the scene while a field is edited has its release reach the scene.
    s_shellKeys.clear();
    s_shellReleases.clear();
    EXPECT_FALSE(PanelKeyboard('d', 0, 0, 0));
    Press(GLUT_LEFT_BUTTON, k_fieldX, k_velItersY);
    Frame();
    Frame();
    ASSERT_TRUE(PanelEditing());
    EXPECT_FALSE(PanelKeyboardUp('d', 0, 0, 0));
    // While editing, a key's press and release are both the panel's.
    EXPECT_TRUE(PanelKeyboard('5', 0, 0, 0));
    EXPECT_TRUE(PanelKeyboardUp('5', 0, 0, 0));
    Frame();
    Frame();
    EXPECT_EQ(settings.velocityIters, 5);
    EXPECT_TRUE(s_shellKeys.empty());
}

TEST_F(PanelFixture, ThePanelAndItsDropDownAreOpaque)
{
    Frame();
    Press(GLUT_LEFT_BUTTON, 540, 29);
    // A drop-down is first drawn in the frame after it opens, once its size is known.
    for (int f = 0; f < 3; ++f)
    {
        Frame();
    }
    ASSERT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
    ImDrawData* data = ImGui::GetDrawData();
    ASSERT_NE(data, nullptr);
    // The panel and the open list each draw their own list, starting with the background.
    ASSERT_GE(data->CmdListsCount, 2);
    for (int l = 0; l < data->CmdListsCount; ++l)
    {
        const ImDrawList* list = data->CmdLists[l];
        ASSERT_FALSE(list->VtxBuffer.empty());
        EXPECT_EQ(list->VtxBuffer[0].col >> IM_COL32_A_SHIFT, 255u) << "draw list " << l;
    }
}

TEST(FrameTimes, KeepsTheLatestFramesAndTheirRate)
{
    FrameTimes t;
    EXPECT_EQ(FrameRate(t), 0.0f);
    EXPECT_EQ(PhysicsMsAt(t, 0), 0.0f);
    AddFrameTimes(&t, 2.0f, 3.0f, 0.0f);
    EXPECT_EQ(FrameRate(t), 0.0f);
    // A full history and more: the oldest go, the rate is over what is held.
    for (int i = 1; i <= k_frameHistory + 10; ++i)
    {
        AddFrameTimes(&t, static_cast<float>(i), 2.0f * i, 20.0f);
    }
    EXPECT_EQ(t.count, k_frameHistory);
    EXPECT_FLOAT_EQ(FrameRate(t), 50.0f);
    EXPECT_EQ(PhysicsMsAt(t, 0), static_cast<float>(k_frameHistory + 10));
    EXPECT_EQ(DrawingMsAt(t, 1), 2.0f * (k_frameHistory + 9));
    EXPECT_EQ(PhysicsMsAt(t, k_frameHistory - 1), 11.0f);
    EXPECT_EQ(PhysicsMsAt(t, k_frameHistory), 0.0f);
    EXPECT_EQ(PhysicsMsAt(t, -1), 0.0f);
    // Clock readings that make no sense count as nothing.
    AddFrameTimes(&t, -1.0f, std::nanf(""), INFINITY);
    EXPECT_EQ(PhysicsMsAt(t, 0), 0.0f);
    EXPECT_EQ(DrawingMsAt(t, 0), 0.0f);
    EXPECT_TRUE(std::isfinite(FrameRate(t)));
}

namespace
{

int s_stepBacks = 0;
void CountStepBack(int)
{
    ++s_stepBacks;
}

// What the file buttons were asked to do.
std::vector<std::string> s_fileCalls;
bool RecordSave(const char* path, bool exact, std::string* message)
{
    s_fileCalls.push_back(std::string("save ") + path + (exact ? " exact" : ""));
    *message = "saved it";
    return true;
}
bool RecordOpen(const char* path, std::string* message)
{
    s_fileCalls.push_back(std::string("open ") + path);
    *message = std::string("cannot open ") + path;
    return false;
}

// The panel with the step back and the file controls bound, as the testbed binds them.
class FilePanelFixture : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        PanelDestroy();
        bindings.stepBack = CountStepBack;
        bindings.rewindNote = &note;
        bindings.saveWorld = RecordSave;
        bindings.openWorld = RecordOpen;
        s_stepBacks = 0;
        s_fileCalls.clear();
        CreatePanel(bindings);
    }

    // Scrolls the panel to its end, where the World section is, then clicks every few pixels up two columns of the
    // strip (from the bottom, so that nothing above opens and pushes the section away); the union of the buttons
    // pressed.
    int ClickUp()
    {
        for (int i = 0; i < 30; ++i)
        {
            PanelWheel(0, -1, 640 - k_panelWidth + 14, 240);
            Frame();
        }
        int all = 0;
        for (int y = 470; y > 20; y -= 4)
        {
            for (int x : {640 - k_panelWidth + 14, 640 - k_panelWidth + 110})
            {
                PanelMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
                PanelMouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
                for (int f = 0; f < 3; ++f)
                {
                    all |= Frame();
                }
            }
        }
        return all;
    }

    std::string note;
};

} // namespace

TEST_F(FilePanelFixture, StepBackSaveAndOpenAreButtonsInTheStrip)
{
    Frame();
    EXPECT_EQ(PanelWorldPath(), "world.json");
    const int pressed = ClickUp();
    EXPECT_NE(pressed & panelStepBack, 0);
    EXPECT_NE(pressed & panelSaveWorld, 0);
    EXPECT_NE(pressed & panelOpenWorld, 0);
    // What the buttons report is theirs to act on; the panel only keeps what they said.
    PanelWorldPath() = "a/b.snapshot";
    PanelExactSnapshot() = true;
    PanelSaveWorld();
    PanelOpenWorld();
    ASSERT_EQ(s_fileCalls.size(), 2u);
    EXPECT_EQ(s_fileCalls[0], "save a/b.snapshot exact");
    EXPECT_EQ(s_fileCalls[1], "open a/b.snapshot");
    EXPECT_EQ(PanelFileMessage(), "cannot open a/b.snapshot");
    PanelWorldPath() = "world.json";
    PanelExactSnapshot() = false;
}

TEST(PanelHelp, ListsTheStepBackWithItsLimits)
{
    bool found = false;
    for (const std::string& line : PanelHelpLines(nullptr))
    {
        if (line.rfind("u: step back", 0) == 0)
        {
            found = true;
            EXPECT_NE(line.find("10 s"), std::string::npos);
            EXPECT_NE(line.find("256 MiB"), std::string::npos);
            EXPECT_NE(line.find("counters"), std::string::npos);
        }
    }
    EXPECT_TRUE(found);
}
