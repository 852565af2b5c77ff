#pragma once

#include "scenes/framework/TestEntries.h"

#include <string>
#include <vector>

struct Settings;
class Test;

// The control panel: docked on the right edge of the main window at full height and fixed width.
constexpr int k_panelWidth = 200;

// The part of the window the panel leaves free for drawing (left, bottom, width, height); never negative.
inline void GetViewportArea(int windowWidth, int windowHeight, int* x, int* y, int* w, int* h,
                            int panelWidth = k_panelWidth)
{
    *x = 0;
    *y = 0;
    *w = windowWidth - panelWidth > 0 ? windowWidth - panelWidth : 0;
    *h = windowHeight > 0 ? windowHeight : 0;
}

// Window pixels per panel pixel: 1 on the desktop; the web page sets its screen's device pixel ratio, so that the
// panel keeps its size on screen over a drawing buffer that many times larger. Values outside [1, 8] (or not
// finite) count as 1. Takes effect on the next frame.
void SetPanelScale(float scale);
float PanelScale();
// The panel's width in window pixels (k_panelWidth at scale 1).
int PanelWidth();

// The last frames' times for the panel's readout and graph: physics (the world's step) and drawing (the rest of
// the frame's work: the scene's drawing, its text and the panel), and the time between frames.
constexpr int k_frameHistory = 120;
struct FrameTimes
{
    float physicsMs[k_frameHistory] = {};
    float drawingMs[k_frameHistory] = {};
    float intervalMs[k_frameHistory] = {};
    // Where the next frame goes (the oldest once full), and how many are held.
    int next = 0;
    int count = 0;
};

// Adds a frame, dropping the oldest once the history is full. Negative or non-finite times count as 0.
void AddFrameTimes(FrameTimes* times, float physicsMs, float drawingMs, float intervalMs);
// Frames per second over the history (0 without any time between frames).
float FrameRate(const FrameTimes& times);
// The frame `age` frames back (0: the latest), for the plots.
float PhysicsMsAt(const FrameTimes& times, int age);
float DrawingMsAt(const FrameTimes& times, int age);

// What the panel edits live and what its buttons call.
struct PanelBindings
{
    int* testSelection;
    Settings* settings;
    float* settingsHz;
    const CatalogEntry* entries;
    int entryCount;
    void (*pause)(int);
    void (*singleStep)(int);
    void (*restart)(int);
    void (*exit)(int);
    // Frames the whole scene (the Fit View button).
    void (*fitView)(int);
    // The running scene, whose own keys the help lists; may point at null.
    Test* const* scene;
    // The frame times the panel shows; may be null.
    const FrameTimes* frames;
    // Where the keys go that the panel held for itself but no longer wants once their turn comes.
    void (*keyboard)(unsigned char key, int x, int y);
    void (*keyboardUp)(unsigned char key, int x, int y);
    void (*special)(int key, int x, int y);
    // The Step Back button; and what the step back says when it cannot go further (may be null).
    void (*stepBack)(int);
    const std::string* rewindNote;
    // Save world / Open world under the path typed in the panel; null leaves the controls out.
    bool (*saveWorld)(const char* path, bool exactSnapshot, std::string* message);
    bool (*openWorld)(const char* path, std::string* message);
    // A line above the path on how the two work where they do not read and write the path itself; may be null.
    const char* worldFilesNote;
};

// The help section's lines: every control of the shell, then the scene's own keys (or that it has none).
std::vector<std::string> PanelHelpLines(const Test* scene);

// Sets up Dear ImGui with the GLUT and OpenGL 2 backends for the current window. Writes no files.
void PanelCreate(const PanelBindings& bindings, int windowWidth, int windowHeight);
void PanelDestroy();

// Builds and draws the panel over the current frame; button callbacks run after it is drawn.
void PanelDraw();

// Hands Dear ImGui the input held back for the coming frame; call it just before ImGui::NewFrame.
// ImGui samples key and button states once per frame, so a press and its release that arrive between two
// frames are given out over two frames, and each frame sees at most one new key press.
void PanelDeliverInput();

// The panel is editing a number field and takes every key.
bool PanelEditing();

// Builds the controls only, inside an ImGui frame the caller opened (the panel without any window system).
// Returns the buttons pressed, as bits of PanelButton, and panelChanged when any control wrote its variable
// or a button was pressed.
enum PanelButton
{
    panelPause = 1,
    panelSingleStep = 2,
    panelRestart = 4,
    panelQuit = 8,
    panelChanged = 16,
    panelFitView = 32,
    panelStepBack = 64,
    panelSaveWorld = 128,
    panelOpenWorld = 256,
};

// The path Save world and Open world use, the "exact snapshot" switch, and what the last of them said.
std::string& PanelWorldPath();
bool& PanelExactSnapshot();
const std::string& PanelFileMessage();
// What an Open world that finishes later (the page's upload) says in the panel.
void PanelSetFileMessage(const std::string& message);
// Runs Save world or Open world as the buttons do, keeping what it said for the panel.
void PanelSaveWorld();
void PanelOpenWorld();
int PanelControls(const PanelBindings& bindings, int windowWidth, int windowHeight);

// Events reach the panel first; each returns true when the panel claims the event for itself.
// A press that starts on the panel keeps the mouse until its release, and so does one that starts elsewhere.
// A press elsewhere ends editing in the panel, as a click on an empty spot of it would.
bool PanelMouse(int button, int state, int x, int y);
bool PanelMotion(int x, int y);
void PanelPassiveMotion(int x, int y);
bool PanelWheel(int wheel, int direction, int x, int y);
// Keys are the panel's while it edits a field, and while earlier input for it still waits for a frame (so that
// they keep their order); the held keys it no longer wants when their turn comes go to the bindings' handlers.
// The modifiers are GLUT's (glutGetModifiers) at the time of the event.
bool PanelKeyboard(unsigned char key, int x, int y, int modifiers);
bool PanelKeyboardUp(unsigned char key, int x, int y, int modifiers);
bool PanelSpecial(int key, int x, int y, int modifiers);
bool PanelSpecialUp(int key, int x, int y, int modifiers);
void PanelReshape(int w, int h);
