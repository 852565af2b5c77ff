// What the page itself hands the testbed: the scene named in the address, the window's size, and touches (the page
// listens to them itself, since Emscripten's GLUT listens passively and cannot keep the page from scrolling).
#include "scenes/framework/Camera.h"
#include "testbed/framework/Panel.h"
#include "testbed/framework/Render.h"
#include "testbed/framework/Shell.h"
#include "scenes/framework/TestEntries.h"

#include <GL/freeglut.h>

#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

enum TouchPhase
{
    touchStart = 0,
    touchMove = 1,
    touchEnd = 2,
};

// Two fingers: the midpoint and spread of the last event, in canvas pixels.
struct Pinch
{
    bool active = false;
    float midX = 0.0f;
    float midY = 0.0f;
    float spread = 0.0f;
};

Pinch s_pinch;

// A catalog index from a stable name, an exact title or an index written out; -1 for none.
int SceneFromText(const char* text)
{
    const int byName = FindTestByName(text);
    if (byName >= 0)
    {
        return byName;
    }
    const int count = CountTestEntries();
    for (int i = 0; i < count; ++i)
    {
        if (std::strcmp(g_testEntries[i].title, text) == 0)
        {
            return i;
        }
    }
    char* end = nullptr;
    const long index = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && index >= 0 && index < count)
    {
        return static_cast<int>(index);
    }
    return -1;
}

} // namespace

extern "C"
{

    /// A key the page hands on itself (down 1 for its press, 0 for its release): Backspace as 8 and Delete as 127,
    /// the characters freeglut gives for them on the desktop. Emscripten's GLUT gives them as special keys of a
    /// numbering of its own, which the panel's text fields do not know.
    EMSCRIPTEN_KEEPALIVE void qxWebEditingKey(int key, int down, int modifiers)
    {
        const unsigned char c = static_cast<unsigned char>(key);
        if (down != 0)
        {
            if (!PanelKeyboard(c, 0, 0, modifiers))
            {
                Keyboard(c, 0, 0);
            }
        }
        else if (!PanelKeyboardUp(c, 0, 0, modifiers))
        {
            KeyboardUp(c, 0, 0);
        }
    }

    /// Switches to the scene a text names (its name, title or index) at the end of the frame; returns its index,
    /// or -1 (and nothing changes) when no scene has that name.
    EMSCRIPTEN_KEEPALIVE int qxWebChooseScene(const char* text)
    {
        const int index = SceneFromText(text);
        if (index >= 0)
        {
            Shell().testSelection = index;
        }
        return index;
    }

    /// The stable name of the scene running or chosen to run next, for the page's address.
    EMSCRIPTEN_KEEPALIVE const char* qxWebSceneName()
    {
        const char* name = GetTestName(Shell().testSelection);
        return name != nullptr ? name : "";
    }

    /// The window (the canvas's drawing buffer) takes a new size in pixels, `ratio` of them to a CSS pixel: the
    /// panel and the text grow by it, so that they keep their size on screen.
    EMSCRIPTEN_KEEPALIVE void qxWebResize(int width, int height, float ratio)
    {
        if (width > 0 && height > 0 && !Shell().stopped)
        {
            const float before = PanelScale();
            SetPanelScale(ratio);
            SetTextScale(static_cast<int>(std::lround(PanelScale())));
            if (PanelScale() != before)
            {
                // The panel's width changed under the same window: the view's area follows now.
                Resize(Shell().width, Shell().height);
            }
            glutReshapeWindow(width, height);
        }
    }

    /// "width height" of the window the shell draws into.
    EMSCRIPTEN_KEEPALIVE const char* qxWebWindowSize()
    {
        static char text[32];
        std::snprintf(text, sizeof text, "%d %d", Shell().width, Shell().height);
        return text;
    }

    /// One finger, as the left mouse button: down, moved or lifted at canvas pixel (x, y).
    EMSCRIPTEN_KEEPALIVE void qxWebTouch(int phase, int x, int y)
    {
        if (Shell().stopped || s_pinch.active)
        {
            return;
        }
        if (phase == touchStart)
        {
            PanelPassiveMotion(x, y);
            if (!PanelMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y))
            {
                MouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y, 0);
            }
        }
        else if (phase == touchMove)
        {
            if (!PanelMotion(x, y))
            {
                MouseMotion(x, y);
            }
        }
        else if (!PanelMouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y))
        {
            MouseButton(GLUT_LEFT_BUTTON, GLUT_UP, x, y, 0);
        }
    }

    /// Two fingers pan and zoom: the world point under their midpoint stays under it while their spread scales
    /// the view. A second finger ends what the first one was doing.
    EMSCRIPTEN_KEEPALIVE void qxWebPinch(int phase, float x0, float y0, float x1, float y1)
    {
        ShellState& s = Shell();
        if (s.stopped)
        {
            return;
        }
        const float midX = 0.5f * (x0 + x1);
        const float midY = 0.5f * (y0 + y1);
        const float spread = std::hypot(x1 - x0, y1 - y0);
        if (phase == touchStart && !s_pinch.active)
        {
            qxWebTouch(touchEnd, static_cast<int>(x0), static_cast<int>(y0));
            s_pinch = Pinch{true, midX, midY, spread};
            return;
        }
        if (!s_pinch.active)
        {
            return;
        }
        if (phase == touchEnd || s.tw <= 0 || s.th <= 0)
        {
            s_pinch.active = phase != touchEnd;
            return;
        }
        const qxVec2 held = ConvertScreenToWorld(static_cast<int>(s_pinch.midX), static_cast<int>(s_pinch.midY));
        if (spread > 1.0f && s_pinch.spread > 1.0f)
        {
            s.viewZoom = qxClamp(s.viewZoom * s_pinch.spread / spread, k_zoomMin, k_zoomMax);
            Resize(s.width, s.height);
        }
        const qxVec2 now = ConvertScreenToWorld(static_cast<int>(midX), static_cast<int>(midY));
        s.settings.cameraCenter += held - now;
        Resize(s.width, s.height);
        s_pinch.midX = midX;
        s_pinch.midY = midY;
        s_pinch.spread = spread;
    }
}
