// What the page's browser test reads of the running testbed, through Module.ccall.
#include "testbed/framework/BitmapText.h"
#include "testbed/framework/Panel.h"
#include "testbed/framework/Shell.h"
#include "scenes/framework/TestEntries.h"

#include "scenes/framework/WorldHash.h"

#include <emscripten.h>

#include <cinttypes>
#include <cstdio>

extern "C"
{

    /// The catalog index of the running scene.
    EMSCRIPTEN_KEEPALIVE int qxWebSceneIndex()
    {
        return Shell().testIndex;
    }

    /// How many frames the running scene has stepped (paused frames not counted).
    EMSCRIPTEN_KEEPALIVE int qxWebStepIndex()
    {
        return Shell().test != nullptr ? Shell().test->m_stepIndex : -1;
    }

    /// The title of a world opened from a file ("Opened: name"), or an empty text while a catalog scene runs.
    EMSCRIPTEN_KEEPALIVE const char* qxWebOpenedTitle()
    {
        return Shell().openedTitle.c_str();
    }

    /// The name in the panel's World section: Save world's download name.
    EMSCRIPTEN_KEEPALIVE const char* qxWebWorldPath()
    {
        return PanelWorldPath().c_str();
    }

    /// What the panel's World section last said of a Save world or Open world.
    EMSCRIPTEN_KEEPALIVE const char* qxWebWorldFileMessage()
    {
        return PanelFileMessage().c_str();
    }

    /// The width in window pixels of the view the panel leaves.
    EMSCRIPTEN_KEEPALIVE int qxWebViewWidth()
    {
        return Shell().tw;
    }

    /// The running scene's title.
    EMSCRIPTEN_KEEPALIVE const char* qxWebSceneTitle()
    {
        return Shell().entry != nullptr ? Shell().entry->title : "";
    }

    /// How many pixels the overlay's text lights for `text`.
    EMSCRIPTEN_KEEPALIVE int qxWebTextPixels(const char* text)
    {
        return BitmapTextLitPixels(text);
    }

    /// The live world's hash in hexadecimal: it changes from frame to frame while the scene moves.
    EMSCRIPTEN_KEEPALIVE const char* qxWebLiveWorldHash()
    {
        static char text[32];
        const Test* test = Shell().test;
        std::snprintf(text, sizeof text, "%016" PRIx64, test != nullptr ? WorldHash(test->m_world) : 0u);
        return text;
    }

    /// Whether the mouse is dragging a body.
    EMSCRIPTEN_KEEPALIVE int qxWebDragging()
    {
        return Shell().test != nullptr && Shell().test->m_dragJoint != nullptr ? 1 : 0;
    }

    /// "x y" of the world point under canvas pixel (x, y).
    EMSCRIPTEN_KEEPALIVE const char* qxWebScreenToWorld(int x, int y)
    {
        static char text[64];
        const qxVec2 p = ConvertScreenToWorld(x, y);
        std::snprintf(text, sizeof text, "%.9g %.9g", p.x, p.y);
        return text;
    }

    /// "x y" of the first dynamic body's centre of mass in the world, or an empty text when there is none.
    EMSCRIPTEN_KEEPALIVE const char* qxWebFirstDynamicBody()
    {
        static char text[64];
        text[0] = '\0';
        const Test* test = Shell().test;
        for (const qxBody* b = test != nullptr ? test->m_world->GetBodyList() : nullptr; b != nullptr; b = b->GetNext())
        {
            if (b->GetType() == dynamicBody)
            {
                std::snprintf(text, sizeof text, "%.9g %.9g", b->GetWorldCenter().x, b->GetWorldCenter().y);
                break;
            }
        }
        return text;
    }
}
