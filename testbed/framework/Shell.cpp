#include "testbed/framework/Shell.h"

#include "scenes/framework/Camera.h"
#include "testbed/framework/Panel.h"
#include "testbed/framework/Render.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cstdlib>

namespace
{

ShellState s_shell;

void CreateCurrentTest()
{
    ShellState& s = s_shell;
    s.entry = g_testEntries + s.testIndex;
    s.test = s.entry->factory();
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

    GetViewportArea(w, h, &s.tx, &s.ty, &s.tw, &s.th);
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
    s.test->Step(&s.settings);
    // What the step drew goes out under the projection it was drawn for.
    FlushDrawing();
    // Scenes that follow a body move the camera inside their step.
    if (oldCenter.x != s.settings.cameraCenter.x || oldCenter.y != s.settings.cameraCenter.y)
    {
        Resize(s.width, s.height);
    }

    s.test->DrawTitle(5, 15, s.entry->title);
    FlushDrawing();
    glDisable(GL_SCISSOR_TEST);
}

void FinishFrame()
{
    ShellState& s = s_shell;
    if (s.testSelection != s.testIndex)
    {
        s.testIndex = s.testSelection;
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
