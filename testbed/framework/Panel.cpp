#include "testbed/framework/Panel.h"

#include "testbed/framework/Test.h"

#include <imgui.h>
#include <imgui_impl_glut.h>
#include <imgui_impl_opengl2.h>

#include <GL/freeglut.h>

namespace
{

enum PressOwner
{
    ownerNone,
    ownerPanel,
    ownerScene,
};

constexpr int k_mouseButtons = 3;

struct PanelState
{
    PanelBindings bindings = {};
    bool created = false;
    int windowWidth = 640;
    int windowHeight = 480;
    PressOwner owner[k_mouseButtons] = {ownerNone, ownerNone, ownerNone};
    // ImGui samples the button state once per frame, so a press and release that arrive between two frames
    // would be lost: the release is held back until a frame has seen the press.
    bool pressSeen[k_mouseButtons] = {true, true, true};
    bool releasePending[k_mouseButtons] = {false, false, false};
};

PanelState s_panel;

int ImGuiButton(int glutButton)
{
    switch (glutButton)
    {
    case GLUT_LEFT_BUTTON:
        return 0;
    case GLUT_RIGHT_BUTTON:
        return 1;
    case GLUT_MIDDLE_BUTTON:
        return 2;
    default:
        return -1;
    }
}

bool OnPanel(int x, int y)
{
    (void)y;
    if (x >= s_panel.windowWidth - k_panelWidth)
    {
        return true;
    }
    // An open drop-down may reach past the panel's edge.
    return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

void ApplyHeldReleases()
{
    ImGuiIO& io = ImGui::GetIO();
    for (int b = 0; b < k_mouseButtons; ++b)
    {
        s_panel.pressSeen[b] = true;
        if (s_panel.releasePending[b])
        {
            io.MouseDown[b] = false;
            s_panel.releasePending[b] = false;
        }
    }
}

void ApplyStyle()
{
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    // Compact enough for every control to fit the default 480-pixel window.
    style.WindowPadding = ImVec2(6.0f, 6.0f);
    style.FramePadding = ImVec2(4.0f, 1.0f);
    style.ItemSpacing = ImVec2(6.0f, 3.0f);
    style.ItemInnerSpacing = ImVec2(4.0f, 3.0f);
    style.WindowRounding = 0.0f;
    style.WindowBorderSize = 0.0f;
}

// Both spinners answer whether the value ended up different (a step past a limit is clamped back: no change).
bool SpinnerInt(const char* label, int* value, int lo, int hi)
{
    const int before = *value;
    if (ImGui::InputInt(label, value))
    {
        *value = *value < lo ? lo : (*value > hi ? hi : *value);
    }
    return *value != before;
}

bool SpinnerFloat(const char* label, float* value, float lo, float hi)
{
    const float before = *value;
    if (ImGui::InputFloat(label, value, 1.0f, 10.0f, "%.1f"))
    {
        *value = *value < lo ? lo : (*value > hi ? hi : *value);
    }
    return *value != before;
}

} // namespace

void PanelCreate(const PanelBindings& bindings, int windowWidth, int windowHeight)
{
    s_panel = PanelState();
    s_panel.bindings = bindings;
    s_panel.windowWidth = windowWidth;
    s_panel.windowHeight = windowHeight;

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // The panel keeps no settings and writes no files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(static_cast<float>(windowWidth), static_cast<float>(windowHeight));
    ApplyStyle();

    ImGui_ImplGLUT_Init();
    ImGui_ImplOpenGL2_Init();
    s_panel.created = true;
}

void PanelDestroy()
{
    if (!s_panel.created)
    {
        return;
    }
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplGLUT_Shutdown();
    ImGui::DestroyContext();
    s_panel.created = false;
}

int PanelControls(const PanelBindings& b, int windowWidth, int windowHeight)
{
    ApplyHeldReleases();

    int pressed = 0;
    bool edited = false;
    const float width = static_cast<float>(k_panelWidth);
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(windowWidth) - width, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(width, static_cast<float>(windowHeight)));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("Controls", nullptr, flags);

    ImGui::TextUnformatted("Tests");
    ImGui::PushItemWidth(-1.0f);
    int selection = *b.testSelection;
    const char* preview = (selection >= 0 && selection < b.entryCount) ? b.entries[selection].title : "";
    if (ImGui::BeginCombo("##Tests", preview, ImGuiComboFlags_HeightLarge))
    {
        for (int i = 0; i < b.entryCount; ++i)
        {
            ImGui::PushID(i);
            const bool selected = i == selection;
            if (ImGui::Selectable(b.entries[i].title, selected))
            {
                edited = edited || *b.testSelection != i;
                *b.testSelection = i;
            }
            if (selected)
            {
                ImGui::SetItemDefaultFocus();
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    ImGui::PopItemWidth();

    ImGui::Separator();

    Settings* s = b.settings;
    ImGui::PushItemWidth(100.0f);
    edited |= SpinnerInt("Vel Iters", &s->velocityIters, 1, 500);
    edited |= SpinnerInt("Pos Iters", &s->positionIters, 0, 100);
    edited |= SpinnerFloat("Hertz", b.settingsHz, 5.0f, 200.0f);
    ImGui::PopItemWidth();

    edited |= ImGui::CheckboxFlags("Sleep", &s->allowSleep, 1);
    edited |= ImGui::CheckboxFlags("Warm Starting", &s->warmStarting, 1);
    edited |= ImGui::CheckboxFlags("Time of Impact", &s->continuousCollision, 1);
    edited |= ImGui::CheckboxFlags("Sub-Stepping", &s->subStepping, 1);

    // The "Draw" group, framed like an embossed panel.
    {
        ImGui::Spacing();
        const ImVec2 topLeft = ImGui::GetCursorScreenPos();
        const float inset = 6.0f;
        ImGui::Indent(inset);
        ImGui::Dummy(ImVec2(0.0f, 1.0f));
        ImGui::TextUnformatted("Draw");
        edited |= ImGui::CheckboxFlags("Shapes", &s->showShapes, 1);
        edited |= ImGui::CheckboxFlags("Joints", &s->showJoints, 1);
        edited |= ImGui::CheckboxFlags("AABBs", &s->showAabbs, 1);
        edited |= ImGui::CheckboxFlags("Contact Points", &s->showContactPoints, 1);
        edited |= ImGui::CheckboxFlags("Contact Normals", &s->showContactNormals, 1);
        edited |= ImGui::CheckboxFlags("Contact Impulses", &s->showContactImpulses, 1);
        edited |= ImGui::CheckboxFlags("Friction Impulses", &s->showFrictionImpulses, 1);
        edited |= ImGui::CheckboxFlags("Center of Masses", &s->showCentersOfMass, 1);
        edited |= ImGui::CheckboxFlags("Statistics", &s->showStatistics, 1);
        edited |= ImGui::CheckboxFlags("Profile", &s->showProfile, 1);
        ImGui::Unindent(inset);
        const ImVec2 cursor = ImGui::GetCursorScreenPos();
        const ImVec2 bottomRight(topLeft.x + ImGui::GetContentRegionAvail().x, cursor.y);
        ImGui::GetWindowDrawList()->AddRect(topLeft, bottomRight, ImGui::GetColorU32(ImGuiCol_Border), 3.0f);
        ImGui::Spacing();
    }

    const ImVec2 buttonSize(-1.0f, 0.0f);
    if (ImGui::Button("Pause", buttonSize))
    {
        pressed |= panelPause;
    }
    if (ImGui::Button("Single Step", buttonSize))
    {
        pressed |= panelSingleStep;
    }
    if (ImGui::Button("Restart", buttonSize))
    {
        pressed |= panelRestart;
    }
    if (ImGui::Button("Quit", buttonSize))
    {
        pressed |= panelQuit;
    }

    ImGui::End();
    if (edited || pressed != 0)
    {
        pressed |= panelChanged;
    }
    return pressed;
}

void PanelDraw()
{
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplGLUT_NewFrame();
    const int pressed = PanelControls(s_panel.bindings, s_panel.windowWidth, s_panel.windowHeight);
    ImGui::Render();
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());

    // Every control change redraws the main window once more, and so takes one more step.
    if ((pressed & panelChanged) != 0)
    {
        glutPostRedisplay();
    }

    // Buttons act once the panel is drawn, as a click handled between frames would.
    const PanelBindings& b = s_panel.bindings;
    if ((pressed & panelPause) != 0 && b.pause != nullptr)
    {
        b.pause(0);
    }
    if ((pressed & panelSingleStep) != 0 && b.singleStep != nullptr)
    {
        b.singleStep(0);
    }
    if ((pressed & panelRestart) != 0 && b.restart != nullptr)
    {
        b.restart(0);
    }
    if ((pressed & panelQuit) != 0 && b.exit != nullptr)
    {
        b.exit(0);
    }
}

bool PanelMouse(int button, int state, int x, int y)
{
    const int b = ImGuiButton(button);
    if (b < 0)
    {
        return false;
    }

    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));

    if (state == GLUT_DOWN)
    {
        const bool claimed = OnPanel(x, y);
        s_panel.owner[b] = claimed ? ownerPanel : ownerScene;
        if (claimed)
        {
            io.MouseDown[b] = true;
            s_panel.pressSeen[b] = false;
            s_panel.releasePending[b] = false;
        }
        return claimed;
    }

    const bool claimed = s_panel.owner[b] == ownerNone ? OnPanel(x, y) : s_panel.owner[b] == ownerPanel;
    s_panel.owner[b] = ownerNone;
    if (claimed)
    {
        if (s_panel.pressSeen[b])
        {
            io.MouseDown[b] = false;
        }
        else
        {
            s_panel.releasePending[b] = true;
        }
    }
    return claimed;
}

bool PanelMotion(int x, int y)
{
    ImGui_ImplGLUT_MotionFunc(x, y);
    bool panelHolds = false;
    for (int b = 0; b < k_mouseButtons; ++b)
    {
        if (s_panel.owner[b] == ownerScene)
        {
            return false;
        }
        panelHolds = panelHolds || s_panel.owner[b] == ownerPanel;
    }
    return panelHolds;
}

void PanelPassiveMotion(int x, int y)
{
    ImGui_ImplGLUT_MotionFunc(x, y);
}

bool PanelWheel(int wheel, int direction, int x, int y)
{
    if (!OnPanel(x, y))
    {
        return false;
    }
    ImGui_ImplGLUT_MouseWheelFunc(wheel, direction, x, y);
    return true;
}

bool PanelKeyboard(unsigned char key, int x, int y)
{
    const bool claimed = ImGui::GetIO().WantCaptureKeyboard;
    if (claimed)
    {
        ImGui_ImplGLUT_KeyboardFunc(key, x, y);
    }
    return claimed;
}

bool PanelKeyboardUp(unsigned char key, int x, int y)
{
    // Key state is always kept in step so that no key stays down inside the panel.
    ImGui_ImplGLUT_KeyboardUpFunc(key, x, y);
    return ImGui::GetIO().WantCaptureKeyboard;
}

bool PanelSpecial(int key, int x, int y)
{
    const bool claimed = ImGui::GetIO().WantCaptureKeyboard;
    if (claimed)
    {
        ImGui_ImplGLUT_SpecialFunc(key, x, y);
    }
    return claimed;
}

bool PanelSpecialUp(int key, int x, int y)
{
    ImGui_ImplGLUT_SpecialUpFunc(key, x, y);
    return ImGui::GetIO().WantCaptureKeyboard;
}

void PanelReshape(int w, int h)
{
    s_panel.windowWidth = w;
    s_panel.windowHeight = h;
    ImGui_ImplGLUT_ReshapeFunc(w, h);
}
