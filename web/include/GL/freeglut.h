// The freeglut header the testbed includes, for the browser: Emscripten's GLUT plus the freeglut extensions it
// lacks, which web/GlutWebShim.cpp supplies.
#pragma once

#include <GL/freeglut_std.h>

// Tells Dear ImGui's GLUT backend that the extensions below exist.
#define __FREEGLUT_EXT_H__ 1

#ifdef __cplusplus
extern "C"
{
#endif

    /// Calls back (wheel, direction, x, y) for each step of the mouse wheel over the canvas; direction +1 is up.
    void glutMouseWheelFunc(void (*callback)(int wheel, int direction, int x, int y));

    /// A page cannot leave its loop: the frames stop.
    void glutLeaveMainLoop(void);

    /// The page has one window, 1.
    int glutGetWindow(void);

    /// The page has one window: nothing to switch to.
    void glutSetWindow(int window);

    /// Saves the switches Dear ImGui's OpenGL 2 backend turns on and off (blending, culling, depth and scissor tests,
    /// texturing, lighting); the other attribute groups are not kept, as the testbed sets its matrix mode and blend
    /// function itself before it draws.
    void glPushAttrib(GLbitfield mask);

    /// Restores the switches saved by the matching glPushAttrib.
    void glPopAttrib(void);

#ifdef __cplusplus
}
#endif
