#pragma once

#include "scenes/framework/Test.h"
#include "scenes/framework/TestEntries.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// The step back keeps the world of each of the last stepped frames, up to 10 s of frames at the scene's rate or
// this many bytes of them, whichever is less; older frames are dropped.
constexpr float k_rewindSeconds = 10.0f;
constexpr size_t k_rewindBudgetBytes = size_t(256) << 20;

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
    // The world of each recent frame, oldest first; the last is the world as it is now.
    std::deque<std::vector<uint8_t>> rewind;
    size_t rewindBytes = 0;
    // Said on screen when the step back can go no further, and why.
    std::string rewindNote;
    // A world opened from a file runs in a scene of its own: its title, and the world as opened (for Restart).
    std::string openedTitle;
    std::vector<uint8_t> openedWorld;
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
// Pauses and puts the world back as it was one stepped frame ago; a scene's own counters stay as they are.
void StepBack(int);
// How many frames the step back keeps at a step rate.
size_t RewindFrameLimit(float stepHz);
// Whether Save world writes a JSON document under `name`: when it ends in ".json" and `exactSnapshot` is off; else
// a snapshot.
bool SavesAsJson(const std::string& name, bool exactSnapshot);
// Writes the running world to `path`, as SavesAsJson says. False with a one-line reason when it cannot; true with
// what was written.
bool SaveWorld(const char* path, bool exactSnapshot, std::string* message);
// Reads a snapshot or a JSON document (told apart by content) and runs it in a plain scene of its own.
bool OpenWorld(const char* path, std::string* message);
// Frames every fixture of the scene (the panel's Fit View and the 'v' key); without any, the default camera.
void FitViewToScene(int);
void Exit(int code);
