#include "testbed/framework/Shell.h"

#include "scenes/framework/Camera.h"
#include "testbed/framework/Panel.h"
#include "testbed/framework/Render.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include "engine/dynamics/qxSnapshot.h"
#include "cli/WorldDocument.h"
#include "serializer/Serivo.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

ShellState s_shell;

// A world read from a file, with nothing of its own: the harness's drag, bombs and overlays only.
class OpenedScene : public Test
{
public:
    explicit OpenedScene(std::unique_ptr<qxWorld> world)
    {
        // The harness made a world of its own; the opened one takes its place, with the same listeners.
        delete m_world;
        m_world = world.release();
        m_world->SetDestructionListener(&m_jointWatcher);
        m_world->SetContactListener(this);
        m_world->SetDebugDraw(&m_renderer);
        // The drag joint hangs from a static body; the first one created serves, so the world gains no body.
        m_ground = nullptr;
        for (qxBody* b = m_world->GetBodyList(); b != nullptr; b = b->GetNext())
        {
            if (b->GetType() == staticBody)
            {
                m_ground = b;
            }
        }
        if (m_ground == nullptr)
        {
            qxBodyDef bodyDef;
            m_ground = m_world->CreateBody(&bodyDef);
        }
    }
};

// Starts the history over at the world as it is now.
void ResetRewind()
{
    ShellState& s = s_shell;
    s.rewind.clear();
    s.rewindBytes = 0;
    s.rewindNote.clear();
    if (s.test == nullptr)
    {
        return;
    }
    std::vector<uint8_t> now = qxSaveSnapshot(*s.test->m_world);
    if (!now.empty())
    {
        s.rewindBytes = now.size();
        s.rewind.push_back(std::move(now));
    }
}

void RecordFrame()
{
    ShellState& s = s_shell;
    std::vector<uint8_t> now = qxSaveSnapshot(*s.test->m_world);
    if (now.empty())
    {
        return;
    }
    s.rewindBytes += now.size();
    s.rewind.push_back(std::move(now));
    s.rewindNote.clear();
    const size_t frames = RewindFrameLimit(s.settingsHz);
    // The latest frame stays even when it alone is over the budget: it is where a step back starts.
    while (s.rewind.size() > 1 && (s.rewind.size() > frames || s.rewindBytes > k_rewindBudgetBytes))
    {
        s.rewindBytes -= s.rewind.front().size();
        s.rewind.pop_front();
    }
}

void CreateCurrentTest()
{
    ShellState& s = s_shell;
    s.entry = g_testEntries + s.testIndex;
    std::unique_ptr<qxWorld> opened;
    if (!s.openedWorld.empty() &&
        qxWorldFromSnapshot(s.openedWorld.data(), s.openedWorld.size(), &opened).Ok())
    {
        s.test = new OpenedScene(std::move(opened));
    }
    else
    {
        s.openedWorld.clear();
        s.openedTitle.clear();
        s.test = s.entry->factory();
    }
    ResetRewind();
}

void DeleteCurrentTest()
{
    ShellState& s = s_shell;
    delete s.test;
    s.test = nullptr;
}

void ResetCamera()
{
    s_shell.viewZoom = 1.0f;
    s_shell.settings.cameraCenter = ViewCenterHome();
}

// With no drawing area (a window narrower than the panel, or with no height) no pixel shows a world point,
// and the screen mapping would divide by zero and hand NaN to the scene's mouse joint.
bool ViewportIsEmpty()
{
    return s_shell.tw <= 0 || s_shell.th <= 0;
}

void LeaveAndExit(int code)
{
    // GLUT refuses calls before it is initialised, so only a shell with a window leaves the loop.
    if (s_shell.mainWindow != 0)
    {
        glutLeaveMainLoop();
    }
#ifdef __EMSCRIPTEN__
    // A page has no process to end (exit would throw into the browser's event loop): the frames stop instead, and
    // the page's GLUT says so on the page.
    (void)code;
    s_shell.stopped = true;
#else
    exit(code);
#endif
}

} // namespace

ShellState& Shell()
{
    return s_shell;
}

void StartShell()
{
    ShellState& s = s_shell;
    s.testCount = CountTestEntries();
    s.testIndex = qxClamp(s.testIndex, 0, s.testCount - 1);
    s.testSelection = s.testIndex;
    CreateCurrentTest();
}

void ResetShell()
{
    DeleteCurrentTest();
    s_shell = ShellState();
}

void Resize(int w, int h)
{
    ShellState& s = s_shell;
    s.width = w;
    s.height = h;

    GetViewportArea(w, h, &s.tx, &s.ty, &s.tw, &s.th, PanelWidth());
    glViewport(s.tx, s.ty, s.tw, s.th);

    // A minimised window has no height and so no aspect ratio: keep the last projection.
    if (s.th <= 0)
    {
        return;
    }

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    qxVec2 extents = ViewExtents(s.tw, s.th, s.viewZoom);
    qxVec2 lower = s.settings.cameraCenter - extents;
    qxVec2 upper = s.settings.cameraCenter + extents;
    gluOrtho2D(lower.x, upper.x, lower.y, upper.y);
}

qxVec2 ConvertScreenToWorld(int x, int y)
{
    const ShellState& s = s_shell;
    return ScreenToWorld(x, y, s.tw, s.th, s.settings.cameraCenter, s.viewZoom);
}

void DrawFrame()
{
    ShellState& s = s_shell;

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Nothing of the scene reaches past the view into the panel's strip: neither wide points whose centre is
    // near the edge nor text, however long its line.
    glScissor(s.tx, s.ty, s.tw, s.th);
    glEnable(GL_SCISSOR_TEST);

    s.test->m_textY = k_textTop;

    qxVec2 oldCenter = s.settings.cameraCenter;
    s.settings.stepHz = s.settingsHz;
    const int stepsBefore = s.test->m_stepIndex;
    s.test->Step(&s.settings);
    if (s.test->m_stepIndex != stepsBefore)
    {
        RecordFrame();
    }
    // What the step drew goes out under the projection it was drawn for.
    FlushDrawing();
    // Scenes that follow a body move the camera inside their step.
    if (oldCenter.x != s.settings.cameraCenter.x || oldCenter.y != s.settings.cameraCenter.y)
    {
        Resize(s.width, s.height);
    }

    s.test->DrawTitle(5, 15, s.openedTitle.empty() ? s.entry->title : s.openedTitle.c_str());
    if (!s.rewindNote.empty())
    {
        s.test->m_renderer.DrawString(5, s.test->m_textY, "%s", s.rewindNote.c_str());
    }
    FlushDrawing();
    glDisable(GL_SCISSOR_TEST);
}

void FinishFrame()
{
    ShellState& s = s_shell;
    if (s.testSelection != s.testIndex)
    {
        s.testIndex = s.testSelection;
        s.openedWorld.clear();
        DeleteCurrentTest();
        CreateCurrentTest();
        ResetCamera();
        Resize(s.width, s.height);
    }
}

void Keyboard(unsigned char key, int x, int y)
{
    (void)x;
    (void)y;
    ShellState& s = s_shell;

    switch (key)
    {
    case 27:
        LeaveAndExit(0);
        break;

    case ' ':
        if (s.test != nullptr)
        {
            s.test->LaunchBomb();
        }
        break;

    case '[':
        --s.testSelection;
        if (s.testSelection < 0)
        {
            s.testSelection = s.testCount - 1;
        }
        break;

    case ']':
        ++s.testSelection;
        if (s.testSelection == s.testCount)
        {
            s.testSelection = 0;
        }
        break;

    case 'p':
        s.settings.paused = !s.settings.paused;
        break;

    case 'n':
        // The panel's Single Step from the keyboard: no scene uses the key.
        SingleStep(0);
        break;

    case 'r':
        // Same scene anew; the camera stays where it is.
        DeleteCurrentTest();
        CreateCurrentTest();
        break;

    case 'u':
        // No scene uses the key.
        StepBack(0);
        break;

    case 'v':
        FitViewToScene(0);
        break;

    case 'x':
        s.viewZoom = KeyZoomIn(s.viewZoom);
        Resize(s.width, s.height);
        break;

    case 'z':
        s.viewZoom = KeyZoomOut(s.viewZoom);
        Resize(s.width, s.height);
        break;

    default:
        if (s.test != nullptr)
        {
            s.test->Keyboard(key);
        }
        break;
    }
}

void KeyboardUp(unsigned char key, int x, int y)
{
    (void)x;
    (void)y;
    if (s_shell.test != nullptr)
    {
        s_shell.test->KeyboardUp(key);
    }
}

void KeyboardSpecial(int key, int x, int y)
{
    (void)x;
    (void)y;
    ShellState& s = s_shell;

    switch (key)
    {
    case GLUT_KEY_LEFT:
    case GLUT_KEY_F1:
        s.settings.cameraCenter.x -= k_panStep;
        break;
    case GLUT_KEY_RIGHT:
        s.settings.cameraCenter.x += k_panStep;
        break;
    case GLUT_KEY_DOWN:
        s.settings.cameraCenter.y -= k_panStep;
        break;
    case GLUT_KEY_UP:
        s.settings.cameraCenter.y += k_panStep;
        break;
    case GLUT_KEY_HOME:
        ResetCamera();
        break;
    default:
        return;
    }
    Resize(s.width, s.height);
}

void MouseButton(int button, int state, int x, int y, int modifiers)
{
    ShellState& s = s_shell;
    if (ViewportIsEmpty())
    {
        // Releases still end a drag, an aim or the panning, at the last point the scene saw; presses do nothing.
        if (state == GLUT_UP && button == GLUT_LEFT_BUTTON)
        {
            s.test->MouseUp(s.test->m_mouseWorld);
        }
        else if (state == GLUT_UP && button == GLUT_RIGHT_BUTTON)
        {
            s.rMouseDown = false;
        }
        return;
    }

    qxVec2 p = ConvertScreenToWorld(x, y);

    if (button == GLUT_LEFT_BUTTON)
    {
        if (state == GLUT_DOWN)
        {
            // Exactly shift aims a bomb; shift with anything else grabs like a plain click.
            if (modifiers == GLUT_ACTIVE_SHIFT)
            {
                s.test->ShiftMouseDown(p);
            }
            else
            {
                s.test->MouseDown(p);
            }
        }
        else if (state == GLUT_UP)
        {
            s.test->MouseUp(p);
        }
    }
    else if (button == GLUT_RIGHT_BUTTON)
    {
        if (state == GLUT_DOWN)
        {
            s.lastp = p;
            s.rMouseDown = true;
        }
        else if (state == GLUT_UP)
        {
            s.rMouseDown = false;
        }
    }
}

void MouseMotion(int x, int y)
{
    ShellState& s = s_shell;
    if (ViewportIsEmpty())
    {
        return;
    }

    qxVec2 p = ConvertScreenToWorld(x, y);
    s.test->MouseMove(p);

    if (s.rMouseDown)
    {
        // Move the camera by the cursor's world motion, so the grabbed point stays under it.
        qxVec2 diff = p - s.lastp;
        s.settings.cameraCenter.x -= diff.x;
        s.settings.cameraCenter.y -= diff.y;
        Resize(s.width, s.height);
        s.lastp = ConvertScreenToWorld(x, y);
    }
}

void MouseWheel(int wheel, int direction, int x, int y)
{
    (void)wheel;
    (void)x;
    (void)y;
    s_shell.viewZoom = WheelZoom(s_shell.viewZoom, direction);
    Resize(s_shell.width, s_shell.height);
}

void Pause(int)
{
    s_shell.settings.paused = !s_shell.settings.paused;
}

void SingleStep(int)
{
    s_shell.settings.paused = 1;
    s_shell.settings.singleStep = 1;
}

void Restart(int)
{
    DeleteCurrentTest();
    CreateCurrentTest();
    Resize(s_shell.width, s_shell.height);
}

size_t RewindFrameLimit(float stepHz)
{
    const float frames = k_rewindSeconds * stepHz;
    // At least the frame now and the one before it, whatever the rate.
    return frames >= 2.0f ? static_cast<size_t>(frames) : 2;
}

void StepBack(int)
{
    ShellState& s = s_shell;
    s.settings.paused = 1;
    s.settings.singleStep = 0;
    if (s.test == nullptr)
    {
        return;
    }
    if (s.rewind.size() < 2)
    {
        s.rewindNote = "Step back: history starts here";
        return;
    }
    const std::vector<uint8_t>& previous = s.rewind[s.rewind.size() - 2];
    const qxSnapshotResult result = qxRestoreSnapshot(*s.test->m_world, previous.data(), previous.size());
    if (result.Ok())
    {
        s.rewindBytes -= s.rewind.back().size();
        s.rewind.pop_back();
        s.rewindNote.clear();
        return;
    }
    // A body, fixture or joint came or went since that frame (or the world refused it): nothing before now can be
    // restored in place, so the history starts again here.
    ResetRewind();
    s.rewindNote = result.status == qxSnapshotStatus::structureChanged
                       ? "Step back: history starts here (the world's bodies or joints changed)"
                       : "Step back: history starts here (" + result.message + ")";
}

namespace
{
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
} // namespace

bool SavesAsJson(const std::string& name, bool exactSnapshot)
{
    return !exactSnapshot && EndsWith(name, ".json");
}

bool SaveWorld(const char* path, bool exactSnapshot, std::string* message)
{
    ShellState& s = s_shell;
    const std::string name = path != nullptr ? path : "";
    if (name.empty())
    {
        *message = "Save: no file name";
        return false;
    }
    if (s.test == nullptr)
    {
        *message = "Save: no world";
        return false;
    }
    if (SavesAsJson(name, exactSnapshot))
    {
        Serivo serializer(true);
        std::string said;
        serializer.setMessageHandler([&said](const std::string& text) { said += text; });
        if (!serializer.writeToFile(s.test->m_world, name.c_str()))
        {
            while (!said.empty() && said.back() == '\n')
            {
                said.pop_back();
            }
            *message = said.empty() ? "cannot write " + name : said;
            return false;
        }
        *message = "Saved a JSON document to " + name;
        return true;
    }
    const std::vector<uint8_t> bytes = qxSaveSnapshot(*s.test->m_world);
    FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr)
    {
        *message = "cannot write " + name;
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || bytes.empty())
    {
        *message = "cannot write " + name;
        return false;
    }
    *message = "Saved a snapshot to " + name;
    return true;
}

bool OpenWorld(const char* path, std::string* message)
{
    ShellState& s = s_shell;
    const std::string name = path != nullptr ? path : "";
    if (name.empty())
    {
        *message = "Open: no file name";
        return false;
    }
    Serivo serializer(true);
    std::string said;
    serializer.setMessageHandler([&said](const std::string& text) { said += text; });
    WorldFileKind kind = WorldFileKind::jsonDocument;
    std::string reason;
    std::unique_ptr<qxWorld> world = ReadWorldFile(serializer, name, &kind, &reason);
    if (world == nullptr)
    {
        *message = reason.empty() ? name + " holds no world" : reason;
        return false;
    }
    // Kept as a snapshot, so that Restart brings back the world exactly as it was opened.
    std::vector<uint8_t> opened = qxSaveSnapshot(*world);
    if (opened.empty())
    {
        *message = name + ": the world cannot be kept";
        return false;
    }
    DeleteCurrentTest();
    s.openedWorld = std::move(opened);
    s.openedTitle = "Opened: " + name;
    CreateCurrentTest();
    Resize(s.width, s.height);
    *message = std::string(kind == WorldFileKind::snapshot ? "Opened a snapshot from " : "Opened a JSON document from ") +
               name;
    return true;
}

void Exit(int code)
{
    LeaveAndExit(code);
}

void FitViewToScene(int)
{
    ShellState& s = s_shell;
    if (s.test == nullptr || ViewportIsEmpty())
    {
        return;
    }
    bool any = false;
    qxAABB box;
    box.lower = box.upper = qxVec2(0.0f, 0.0f);
    for (qxBody* b = s.test->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        for (qxFixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext())
        {
            const qxShape* shape = f->GetShape();
            for (int32 child = 0; child < shape->GetChildCount(); ++child)
            {
                qxAABB part;
                shape->ComputeAABB(&part, b->GetTransform(), child);
                if (any)
                {
                    box.Combine(part);
                }
                else
                {
                    box = part;
                    any = true;
                }
            }
        }
    }
    if (!any)
    {
        ResetCamera();
    }
    else
    {
        FitView(box.lower, box.upper, s.tw, s.th, &s.settings.cameraCenter, &s.viewZoom);
    }
    Resize(s.width, s.height);
}
