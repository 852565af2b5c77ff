#pragma once

#include "testbed/framework/TestEntries.h"

struct Settings;

// The control panel: docked on the right edge of the main window at full height and fixed width.
constexpr int k_panelWidth = 200;

// The part of the window the panel leaves free for drawing (left, bottom, width, height); never negative.
inline void GetViewportArea(int windowWidth, int windowHeight, int* x, int* y, int* w, int* h)
{
    *x = 0;
    *y = 0;
    *w = windowWidth - k_panelWidth > 0 ? windowWidth - k_panelWidth : 0;
    *h = windowHeight > 0 ? windowHeight : 0;
}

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
};

// Sets up Dear ImGui with the GLUT and OpenGL 2 backends for the current window. Writes no files.
void PanelCreate(const PanelBindings& bindings, int windowWidth, int windowHeight);
void PanelDestroy();

// Builds and draws the panel over the current frame; button callbacks run after it is drawn.
void PanelDraw();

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
};
int PanelControls(const PanelBindings& bindings, int windowWidth, int windowHeight);

// Events reach the panel first; each returns true when the panel claims the event for itself.
// A press that starts on the panel keeps the mouse until its release, and so does one that starts elsewhere.
bool PanelMouse(int button, int state, int x, int y);
bool PanelMotion(int x, int y);
void PanelPassiveMotion(int x, int y);
bool PanelWheel(int wheel, int direction, int x, int y);
bool PanelKeyboard(unsigned char key, int x, int y);
bool PanelKeyboardUp(unsigned char key, int x, int y);
bool PanelSpecial(int key, int x, int y);
bool PanelSpecialUp(int key, int x, int y);
void PanelReshape(int w, int h);
