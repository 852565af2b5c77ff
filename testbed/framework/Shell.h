#pragma once

#include "scenes/framework/Test.h"
#include "scenes/framework/TestEntries.h"

// The shell's state: the window size, the one Settings record, the camera and the current scene.
struct ShellState
{
    int width = 640;
    int height = 480;
    Settings settings;
    float settingsHz = 60.0f;
    float viewZoom = 1.0f;
    // The drawing viewport: the window minus the control panel.
    int tx = 0;
    int ty = 0;
    int tw = 0;
    int th = 0;
    Test* test = nullptr;
    int testCount = 0;
    int testIndex = 0;
    int testSelection = 0;
    const CatalogEntry* entry = nullptr;
    int mainWindow = 0;
    bool rMouseDown = false;
    // Escape or Quit in a browser, where the process cannot end: no more frames are drawn.
    bool stopped = false;
    qxVec2 lastp = qxVec2(0.0f, 0.0f);
};

// The one shell of the process.
ShellState& Shell();

// Counts the catalog and builds the first scene (before any window exists).
void StartShell();
// Deletes the scene and puts every shell variable back to its start value.
void ResetShell();

// Frame, in two halves around the panel and the buffer swap: the step with its overlays and title,
// then the deferred scene switch.
void DrawFrame();
void FinishFrame();

void Resize(int w, int h);
qxVec2 ConvertScreenToWorld(int x, int y);

void Keyboard(unsigned char key, int x, int y);
void KeyboardUp(unsigned char key, int x, int y);
void KeyboardSpecial(int key, int x, int y);
// GLUT's mouse callback reads the modifiers itself and hands them on here.
void MouseButton(int button, int state, int x, int y, int modifiers);
void MouseMotion(int x, int y);
void MouseWheel(int wheel, int direction, int x, int y);

void Pause(int);
void SingleStep(int);
void Restart(int);
// Frames every fixture of the scene (the panel's Fit View and the 'v' key); without any, the default camera.
void FitViewToScene(int);
void Exit(int code);
