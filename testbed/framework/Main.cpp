#include "testbed/framework/Panel.h"
#include "testbed/framework/Shell.h"

#include "engine/foundation/qxTimer.h"

#include <GL/freeglut.h>
#ifdef __EMSCRIPTEN__
#include "web/WorldFiles.h"
#endif

#include <cstdio>
#include <cstdlib>

namespace
{

constexpr int k_framePeriodMs = 16;

FrameTimes s_frames;
qxTimer s_sinceLastFrame;
bool s_firstFrame = true;

void SimulationLoop()
{
    if (Shell().stopped)
    {
        return;
    }
    const float intervalMs = s_firstFrame ? 0.0f : s_sinceLastFrame.GetMilliseconds();
    s_sinceLastFrame.Reset();
    s_firstFrame = false;

    qxTimer work;
    DrawFrame();
    // The world's own timing of its step; everything else the frame does is drawing.
    const float physicsMs = Shell().test->m_world->GetProfile().step;
    PanelDraw();
    glutSwapBuffers();
    const float drawingMs = work.GetMilliseconds() - physicsMs;
    FinishFrame();
    AddFrameTimes(&s_frames, physicsMs, drawingMs, intervalMs);
}

void Timer(int)
{
    if (Shell().stopped)
    {
        return;
    }
    glutSetWindow(Shell().mainWindow);
    glutPostRedisplay();
    glutTimerFunc(k_framePeriodMs, Timer, 0);
}

// Every event goes to the panel first and reaches the shell only when the panel does not claim it.
void OnReshape(int w, int h)
{
    PanelReshape(w, h);
    Resize(w, h);
}

// The modifiers are read here because GLUT defines glutGetModifiers only during an input callback,
// while the panel may hold the key until a later frame.
void OnKeyboard(unsigned char key, int x, int y)
{
    if (!PanelKeyboard(key, x, y, glutGetModifiers()))
    {
        Keyboard(key, x, y);
    }
}

void OnKeyboardUp(unsigned char key, int x, int y)
{
    if (!PanelKeyboardUp(key, x, y, glutGetModifiers()))
    {
        KeyboardUp(key, x, y);
    }
}

void OnSpecial(int key, int x, int y)
{
    if (!PanelSpecial(key, x, y, glutGetModifiers()))
    {
        KeyboardSpecial(key, x, y);
    }
}

void OnSpecialUp(int key, int x, int y)
{
    PanelSpecialUp(key, x, y, glutGetModifiers());
}

void OnMouse(int button, int state, int x, int y)
{
    if (!PanelMouse(button, state, x, y))
    {
        MouseButton(button, state, x, y, glutGetModifiers());
    }
}

void OnMotion(int x, int y)
{
    if (!PanelMotion(x, y))
    {
        MouseMotion(x, y);
    }
}

void OnWheel(int wheel, int direction, int x, int y)
{
    if (!PanelWheel(wheel, direction, x, y))
    {
        MouseWheel(wheel, direction, x, y);
    }
}

} // namespace

int main(int argc, char** argv)
{
#ifdef __linux__
    // GLUT would only fail with an error of its own; say plainly what is missing and how to run it anyway.
    const char* display = getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
    {
        fprintf(stderr, "testbed: no display (DISPLAY is not set); run it under Xvfb: xvfb-run -a %s\n", argv[0]);
        return 1;
    }
#endif

    StartShell();
    ShellState& s = Shell();

    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowSize(s.width, s.height);

    char title[64];
    snprintf(title, sizeof(title), "Qorvath Version %d.%d.%d", qx_version.major, qx_version.minor, qx_version.revision);
    s.mainWindow = glutCreateWindow(title);

    glutDisplayFunc(SimulationLoop);
    glutReshapeFunc(OnReshape);
    glutKeyboardFunc(OnKeyboard);
    glutSpecialFunc(OnSpecial);
    glutMouseFunc(OnMouse);

    glutMouseWheelFunc(OnWheel);
    glutMotionFunc(OnMotion);
    glutKeyboardUpFunc(OnKeyboardUp);
    // The panel alone listens to these, for hovering and for its own key state.
    glutPassiveMotionFunc(PanelPassiveMotion);
    glutSpecialUpFunc(OnSpecialUp);

    PanelBindings bindings = {};
    bindings.testSelection = &s.testSelection;
    bindings.settings = &s.settings;
    bindings.settingsHz = &s.settingsHz;
    bindings.entries = g_testEntries;
    bindings.entryCount = s.testCount;
    bindings.pause = Pause;
    bindings.singleStep = SingleStep;
    bindings.restart = Restart;
    bindings.exit = Exit;
    bindings.fitView = FitViewToScene;
    bindings.scene = &s.test;
    bindings.frames = &s_frames;
    bindings.keyboard = Keyboard;
    bindings.keyboardUp = KeyboardUp;
    bindings.special = KeyboardSpecial;
    bindings.stepBack = StepBack;
    bindings.rewindNote = &s.rewindNote;
#ifdef __EMSCRIPTEN__
    // The page has no file system of the user's: it downloads what it saves and uploads what it opens.
    bindings.saveWorld = DownloadWorld;
    bindings.openWorld = UploadWorld;
    bindings.worldFilesNote = k_worldFilesNote;
#else
    bindings.saveWorld = SaveWorld;
    bindings.openWorld = OpenWorld;
#endif
    PanelCreate(bindings, s.width, s.height);

    glutTimerFunc(k_framePeriodMs, Timer, 0);
    glutMainLoop();

    PanelDestroy();
    return 0;
}
