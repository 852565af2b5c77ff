#include "testbed/framework/Panel.h"

#include "scenes/framework/Test.h"

#include <imgui.h>
#include <imgui_impl_glut.h>
#include <imgui_impl_opengl2.h>
#include <imgui_internal.h>

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <iterator>

namespace
{

enum PressOwner
{
    ownerNone,
    ownerPanel,
    ownerScene,
};

constexpr int k_mouseButtons = 3;

// Key-state slots: GLUT characters below 256, special keys at 256 + their code (as the GLUT backend maps them).
constexpr int k_keySlots = 512;
constexpr int k_specialBase = 256;
// Presses beyond this many waiting ones are dropped, so a stalled window cannot grow the queue without bound.
constexpr size_t k_maxHeldKeys = 256;

enum HeldKind
{
    heldPress,
    heldRelease,
    heldEndEditing,
};

struct HeldKey
{
    HeldKind kind;
    bool special;
    int key;
    int modifiers;
    int x;
    int y;
};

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
    // Key events the panel took, in their order, given to ImGui (or handed back) frame by frame.
    std::deque<HeldKey> heldKeys;
    // Who got each key's press, so that its release goes to the same place.
    PressOwner keyOwner[k_keySlots] = {};
};

// Kept apart from the rest of the panel's state, which PanelCreate starts over: the path outlives a window.
struct FileControls
{
    std::string path = "world.json";
    bool exactSnapshot = false;
    std::string message;
};

FileControls s_files;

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
    if (x >= s_panel.windowWidth - PanelWidth())
    {
        return true;
    }
    // An open drop-down may reach past the panel's edge.
    return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

// Gives out held mouse releases whose press a frame has seen; answers whether a press is still unseen.
bool DeliverHeldReleases()
{
    ImGuiIO& io = ImGui::GetIO();
    bool unseen = false;
    for (int b = 0; b < k_mouseButtons; ++b)
    {
        if (s_panel.releasePending[b] && s_panel.pressSeen[b])
        {
            io.MouseDown[b] = false;
            s_panel.releasePending[b] = false;
        }
        unseen = unseen || !s_panel.pressSeen[b];
        // The coming frame sees whatever is down now.
        s_panel.pressSeen[b] = true;
    }
    return unseen;
}

bool PressUnseen()
{
    for (int b = 0; b < k_mouseButtons; ++b)
    {
        if (!s_panel.pressSeen[b])
        {
            return true;
        }
    }
    return false;
}

// The slot that stands for a key: a letter in either case, and GLUT's ctrl+letter code, count as one key.
int KeySlot(bool special, int key)
{
    if (special)
    {
        return k_specialBase + key;
    }
    if (key >= 1 && key <= 26)
    {
        return 'a' + key - 1;
    }
    if (key >= 'A' && key <= 'Z')
    {
        return key - 'A' + 'a';
    }
    return key;
}

// Sets a key's state in ImGui the way the GLUT backend does: letters light both cases (ImGui's shortcuts look
// at the capitals), and a ctrl+letter code lights its letter too.
void SetImGuiKey(const HeldKey& k, bool down)
{
    ImGuiIO& io = ImGui::GetIO();
    const int slot = KeySlot(k.special, k.key);
    io.KeysDown[slot] = down;
    if (!k.special)
    {
        io.KeysDown[k.key] = down;
        if (slot >= 'a' && slot <= 'z')
        {
            io.KeysDown[slot - 'a' + 'A'] = down;
        }
    }
    io.KeyCtrl = (k.modifiers & GLUT_ACTIVE_CTRL) != 0;
    io.KeyShift = (k.modifiers & GLUT_ACTIVE_SHIFT) != 0;
    io.KeyAlt = (k.modifiers & GLUT_ACTIVE_ALT) != 0;
    if (down && !k.special && k.key >= 32)
    {
        io.AddInputCharacter(static_cast<unsigned int>(k.key));
    }
}

void HandBack(const HeldKey& k)
{
    const PanelBindings& b = s_panel.bindings;
    if (k.kind == heldPress && k.special && b.special != nullptr)
    {
        b.special(k.key, k.x, k.y);
    }
    else if (k.kind == heldPress && !k.special && b.keyboard != nullptr)
    {
        b.keyboard(static_cast<unsigned char>(k.key), k.x, k.y);
    }
    else if (k.kind == heldRelease && !k.special && b.keyboardUp != nullptr)
    {
        b.keyboardUp(static_cast<unsigned char>(k.key), k.x, k.y);
    }
}

// Key events are given out in their order, as far as one frame can take them without losing one: a frame
// sees at most one new press of the panel's (ImGui reads the text typed before the keys pressed, and only the
// state of each key at the frame's start), and a release waits for the frame that sees its press. Ending an
// edit waits for everything before it to be read. Keys the panel no longer wants by their turn are handed back.
void DeliverHeldKeys()
{
    bool pressGiven = false;
    bool anyGiven = false;
    bool pressedThisFrame[k_keySlots] = {};
    std::deque<HeldKey>& queue = s_panel.heldKeys;
    while (!queue.empty())
    {
        const HeldKey k = queue.front();
        const int slot = KeySlot(k.special, k.key);
        if (k.kind == heldEndEditing)
        {
            if (anyGiven)
            {
                break;
            }
            if (PanelEditing())
            {
                ImGui::ClearActiveID();
            }
        }
        else if (k.kind == heldPress)
        {
            if (PanelEditing())
            {
                if (pressGiven)
                {
                    break;
                }
                SetImGuiKey(k, true);
                s_panel.keyOwner[slot] = ownerPanel;
                pressedThisFrame[slot] = true;
                pressGiven = true;
                anyGiven = true;
            }
            else
            {
                s_panel.keyOwner[slot] = ownerScene;
                HandBack(k);
            }
        }
        else
        {
            if (s_panel.keyOwner[slot] == ownerPanel)
            {
                if (pressedThisFrame[slot])
                {
                    break;
                }
                SetImGuiKey(k, false);
                anyGiven = true;
            }
            else
            {
                // Its press went to the scene, or came before the panel took keys: the scene gets the release.
                SetImGuiKey(k, false);
                HandBack(k);
            }
            s_panel.keyOwner[slot] = ownerNone;
        }
        queue.pop_front();
    }
}

// Keys wait in the queue while the panel edits, while earlier ones wait, and while a click on the panel has not
// been seen by a frame yet (it may start an edit).
bool PanelTakesKeys()
{
    return PanelEditing() || !s_panel.heldKeys.empty() || PressUnseen();
}

bool HoldKeyPress(bool special, int key, int x, int y, int modifiers)
{
    if (!PanelTakesKeys())
    {
        return false;
    }
    if (s_panel.heldKeys.size() < k_maxHeldKeys)
    {
        s_panel.heldKeys.push_back(HeldKey{heldPress, special, key, modifiers, x, y});
    }
    return true;
}

bool HoldKeyRelease(bool special, int key, int x, int y, int modifiers)
{
    const int slot = KeySlot(special, key);
    const HeldKey release{heldRelease, special, key, modifiers, x, y};
    if (s_panel.heldKeys.empty() && s_panel.keyOwner[slot] != ownerPanel)
    {
        // Not the panel's key: its state there is kept in step all the same, so no key stays down inside it.
        SetImGuiKey(release, false);
        return false;
    }
    s_panel.heldKeys.push_back(release);
    return true;
}

float s_panelScale = 1.0f;

void ApplyStyle()
{
    // From Dear ImGui's defaults each time, so that a scale applied before is not applied on top of.
    ImGuiStyle& style = ImGui::GetStyle();
    style = ImGuiStyle();
    ImGui::StyleColorsDark();
    // Compact enough for every control to fit the default 480-pixel window.
    style.WindowPadding = ImVec2(6.0f, 6.0f);
    style.FramePadding = ImVec2(4.0f, 1.0f);
    style.ItemSpacing = ImVec2(6.0f, 3.0f);
    style.ItemInnerSpacing = ImVec2(4.0f, 3.0f);
    style.WindowRounding = 0.0f;
    style.WindowBorderSize = 0.0f;
    // Opaque, so that neither the scene's text nor the labels under an open drop-down show through.
    style.Colors[ImGuiCol_WindowBg].w = 1.0f;
    style.Colors[ImGuiCol_PopupBg].w = 1.0f;
    if (s_panelScale != 1.0f)
    {
        style.ScaleAllSizes(s_panelScale);
    }
    ImGui::GetIO().FontGlobalScale = s_panelScale;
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

// The shell's controls, as the help lists them.
const char* const k_shellControls[] = {
    "drag: move a body",
    "shift+drag: aim and fire a bomb",
    "space: launch a bomb",
    "right drag: pan",
    "arrows: pan",
    "wheel, z/x: zoom out/in",
    "Home: default view",
    "v: fit the view to the scene",
    "p: pause",
    "n: single step",
    ("u: step back one frame (pauses); the world only, not the scene's own counters; at most the last 10 s of "
     "frames or 256 MiB, whichever is less; a body, fixture or joint made or removed cuts the history there"),
    "r: restart the scene",
    "[ ]: previous/next scene",
    "Esc: quit",
};

} // namespace

void AddFrameTimes(FrameTimes* times, float physicsMs, float drawingMs, float intervalMs)
{
    auto clean = [](float ms) { return std::isfinite(ms) && ms > 0.0f ? ms : 0.0f; };
    times->physicsMs[times->next] = clean(physicsMs);
    times->drawingMs[times->next] = clean(drawingMs);
    times->intervalMs[times->next] = clean(intervalMs);
    times->next = (times->next + 1) % k_frameHistory;
    times->count = times->count < k_frameHistory ? times->count + 1 : k_frameHistory;
}

float FrameRate(const FrameTimes& times)
{
    float total = 0.0f;
    for (int i = 0; i < times.count; ++i)
    {
        total += times.intervalMs[i];
    }
    return total > 0.0f ? 1000.0f * static_cast<float>(times.count) / total : 0.0f;
}

namespace
{

int SlotAt(const FrameTimes& times, int age)
{
    return (times.next - 1 - age + 2 * k_frameHistory) % k_frameHistory;
}

// ImGui's plots ask for values oldest first.
float PhysicsOldestFirst(void* data, int i)
{
    const FrameTimes& t = *static_cast<const FrameTimes*>(data);
    return PhysicsMsAt(t, t.count - 1 - i);
}

float DrawingOldestFirst(void* data, int i)
{
    const FrameTimes& t = *static_cast<const FrameTimes*>(data);
    return DrawingMsAt(t, t.count - 1 - i);
}

void FramesSection(const FrameTimes& t)
{
    const float latestPhysics = t.count > 0 ? PhysicsMsAt(t, 0) : 0.0f;
    const float latestDrawing = t.count > 0 ? DrawingMsAt(t, 0) : 0.0f;
    float peak = 1.0f;
    for (int i = 0; i < t.count; ++i)
    {
        peak = std::max(peak, std::max(t.physicsMs[i], t.drawingMs[i]));
    }
    void* data = const_cast<FrameTimes*>(&t);
    char overlay[64];
    // This Dear ImGui's plots take no width relative to the panel's edge: the room left is given.
    const ImVec2 size(ImGui::GetContentRegionAvail().x, 40.0f * s_panelScale);
    snprintf(overlay, sizeof(overlay), "physics %.2f ms", latestPhysics);
    ImGui::PlotLines("##physics", PhysicsOldestFirst, data, t.count, 0, overlay, 0.0f, peak, size);
    snprintf(overlay, sizeof(overlay), "drawing %.2f ms", latestDrawing);
    ImGui::PlotLines("##drawing", DrawingOldestFirst, data, t.count, 0, overlay, 0.0f, peak, size);
    ImGui::Text("scale 0 to %.1f ms", peak);
}

} // namespace

float PhysicsMsAt(const FrameTimes& times, int age)
{
    return age >= 0 && age < times.count ? times.physicsMs[SlotAt(times, age)] : 0.0f;
}

float DrawingMsAt(const FrameTimes& times, int age)
{
    return age >= 0 && age < times.count ? times.drawingMs[SlotAt(times, age)] : 0.0f;
}

std::string& PanelWorldPath()
{
    return s_files.path;
}

bool& PanelExactSnapshot()
{
    return s_files.exactSnapshot;
}

const std::string& PanelFileMessage()
{
    return s_files.message;
}

void PanelSetFileMessage(const std::string& message)
{
    s_files.message = message;
}

void PanelSaveWorld()
{
    const PanelBindings& b = s_panel.bindings;
    if (b.saveWorld != nullptr)
    {
        b.saveWorld(s_files.path.c_str(), s_files.exactSnapshot, &s_files.message);
    }
}

void PanelOpenWorld()
{
    const PanelBindings& b = s_panel.bindings;
    if (b.openWorld != nullptr)
    {
        b.openWorld(s_files.path.c_str(), &s_files.message);
    }
}

std::vector<std::string> PanelHelpLines(const Test* scene)
{
    std::vector<std::string> lines(std::begin(k_shellControls), std::end(k_shellControls));
    const std::vector<SceneKey> keys = scene != nullptr ? scene->Keys() : std::vector<SceneKey>();
    if (keys.empty())
    {
        lines.push_back("This scene has no keys of its own.");
        return lines;
    }
    lines.push_back("This scene:");
    for (const SceneKey& k : keys)
    {
        lines.push_back(SceneKeyLabel(k.keys) + ": " + k.action);
    }
    return lines;
}

void SetPanelScale(float scale)
{
    const float wanted = std::isfinite(scale) && scale >= 1.0f && scale <= 8.0f ? scale : 1.0f;
    if (wanted == s_panelScale)
    {
        return;
    }
    s_panelScale = wanted;
    if (s_panel.created)
    {
        ApplyStyle();
    }
}

float PanelScale()
{
    return s_panelScale;
}

int PanelWidth()
{
    return static_cast<int>(std::lround(k_panelWidth * s_panelScale));
}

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

void PanelDeliverInput()
{
    if (!DeliverHeldReleases())
    {
        DeliverHeldKeys();
    }
}

bool PanelEditing()
{
    const ImGuiID active = ImGui::GetActiveID();
    return active != 0 && ImGui::GetInputTextState(active) != nullptr;
}

int PanelControls(const PanelBindings& b, int windowWidth, int windowHeight)
{
    int pressed = 0;
    bool edited = false;
    const float width = static_cast<float>(PanelWidth());
    const float scale = s_panelScale;
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(windowWidth) - width, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(width, static_cast<float>(windowHeight)));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_AlwaysVerticalScrollbar;
    // The sections below the buttons reach past the default window: the scroll bar is always there, so that the
    // controls keep their width and place whether a section is open or not, and a section scrolls into view as it
    // opens.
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
    ImGui::PushItemWidth(100.0f * scale);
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
        const float inset = 6.0f * scale;
        ImGui::Indent(inset);
        ImGui::Dummy(ImVec2(0.0f, scale));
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
        ImGui::GetWindowDrawList()->AddRect(topLeft, bottomRight, ImGui::GetColorU32(ImGuiCol_Border), 3.0f * scale);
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
    // New controls go below Quit, so that the ones above keep their place.
    if (ImGui::Button("Fit View"))
    {
        pressed |= panelFitView;
    }
    if (b.frames != nullptr)
    {
        const FrameTimes& t = *b.frames;
        ImGui::SameLine();
        ImGui::Text("%.0f fps, %.1f ms", FrameRate(t), PhysicsMsAt(t, 0) + DrawingMsAt(t, 0));
    }
    if (b.frames != nullptr)
    {
        const FrameTimes& t = *b.frames;
        if (ImGui::CollapsingHeader("Frames"))
        {
            const bool opened = ImGui::IsItemToggledOpen();
            FramesSection(t);
            if (opened)
            {
                ImGui::SetScrollHereY(1.0f);
            }
        }
    }
    if (ImGui::CollapsingHeader("Help"))
    {
        const Test* scene = b.scene != nullptr ? *b.scene : nullptr;
        const bool opened = ImGui::IsItemToggledOpen();
        for (const std::string& line : PanelHelpLines(scene))
        {
            ImGui::TextWrapped("%s", line.c_str());
        }
        if (opened)
        {
            ImGui::SetScrollHereY(1.0f);
        }
    }
    // Last, so that every control above keeps its place in the default window; open from the start.
    if ((b.stepBack != nullptr || b.saveWorld != nullptr) &&
        ImGui::CollapsingHeader("World", ImGuiTreeNodeFlags_DefaultOpen))
    {
        if (b.stepBack != nullptr)
        {
            if (ImGui::Button("Step Back"))
            {
                pressed |= panelStepBack;
            }
            if (b.rewindNote != nullptr && !b.rewindNote->empty())
            {
                ImGui::TextWrapped("%s", b.rewindNote->c_str());
            }
        }
        if (b.saveWorld != nullptr && b.openWorld != nullptr)
        {
            if (b.worldFilesNote != nullptr)
            {
                ImGui::TextWrapped("%s", b.worldFilesNote);
            }
            char path[512];
            std::snprintf(path, sizeof(path), "%s", s_files.path.c_str());
            ImGui::PushItemWidth(-1.0f);
            if (ImGui::InputText("##WorldPath", path, sizeof(path)))
            {
                // The path changes nothing in the world: no extra frame for it.
                s_files.path = path;
            }
            ImGui::PopItemWidth();
            ImGui::Checkbox("exact snapshot", &s_files.exactSnapshot);
            if (ImGui::Button("Save world"))
            {
                pressed |= panelSaveWorld;
            }
            ImGui::SameLine();
            if (ImGui::Button("Open world"))
            {
                pressed |= panelOpenWorld;
            }
            if (!s_files.message.empty())
            {
                ImGui::TextWrapped("%s", s_files.message.c_str());
            }
        }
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
    PanelDeliverInput();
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
    if ((pressed & panelFitView) != 0 && b.fitView != nullptr)
    {
        b.fitView(0);
    }
    if ((pressed & panelStepBack) != 0 && b.stepBack != nullptr)
    {
        b.stepBack(0);
    }
    if ((pressed & panelSaveWorld) != 0)
    {
        PanelSaveWorld();
    }
    if ((pressed & panelOpenWorld) != 0)
    {
        PanelOpenWorld();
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
        else if (PanelTakesKeys())
        {
            // The panel never sees this click, so it is told to stop editing; keys from now on are the scene's.
            s_panel.heldKeys.push_back(HeldKey{heldEndEditing, false, 0, 0, x, y});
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

bool PanelKeyboard(unsigned char key, int x, int y, int modifiers)
{
    return HoldKeyPress(false, key, x, y, modifiers);
}

bool PanelKeyboardUp(unsigned char key, int x, int y, int modifiers)
{
    return HoldKeyRelease(false, key, x, y, modifiers);
}

bool PanelSpecial(int key, int x, int y, int modifiers)
{
    if (key < 0 || k_specialBase + key >= k_keySlots)
    {
        return false;
    }
    return HoldKeyPress(true, key, x, y, modifiers);
}

bool PanelSpecialUp(int key, int x, int y, int modifiers)
{
    if (key < 0 || k_specialBase + key >= k_keySlots)
    {
        return false;
    }
    return HoldKeyRelease(true, key, x, y, modifiers);
}

void PanelReshape(int w, int h)
{
    s_panel.windowWidth = w;
    s_panel.windowHeight = h;
    ImGui_ImplGLUT_ReshapeFunc(w, h);
}
