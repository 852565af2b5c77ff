// The freeglut calls the testbed and Dear ImGui's GLUT and OpenGL 2 backends make that Emscripten's GLUT lacks.
#include <GL/freeglut.h>

#include <emscripten.h>
#include <emscripten/html5.h>

#include <vector>

namespace
{

// Stays null until glutMouseWheelFunc runs; a later registration replaces the earlier one.
void (*g_wheelCallback)(int, int, int, int) = nullptr;

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* event, void*)
{
    // A purely horizontal scroll has deltaY 0 and would otherwise be reported as a step down.
    if (g_wheelCallback != nullptr && event->deltaY != 0.0)
    {
        // The browser's positive delta scrolls down, GLUT's positive direction is up.
        const int direction = event->deltaY < 0.0 ? 1 : -1;
        // Only the sign survives: a deltaY of -120 or -3 alike gives one call with direction 1.
        g_wheelCallback(0, direction, static_cast<int>(event->mouse.targetX), static_cast<int>(event->mouse.targetY));
    }
    // Marks the event as consumed, so the browser does not also scroll the page.
    return EM_TRUE;
}

// The switches GL_ENABLE_BIT covers that the backend touches.
const GLenum k_savedSwitches[] = {GL_BLEND,      GL_CULL_FACE, GL_DEPTH_TEST,    GL_SCISSOR_TEST,
                                  GL_TEXTURE_2D, GL_LIGHTING,  GL_COLOR_MATERIAL};

// One entry per unmatched push, its values in the order of k_savedSwitches, which glPopAttrib
// relies on to pair them by index.
std::vector<std::vector<GLboolean>> g_attributeStack;

} // namespace

extern "C"
{

    void glutMouseWheelFunc(void (*callback)(int, int, int, int))
    {
        g_wheelCallback = callback;
        emscripten_set_wheel_callback("#canvas", nullptr, EM_TRUE, OnWheel);
    }

    void glutLeaveMainLoop(void)
    {
        emscripten_cancel_main_loop();
    }

    int glutGetWindow(void)
    {
        return 1;
    }

    void glutSetWindow(int) {}

    // The mask is ignored: the same switches are saved whatever groups the caller names.
    void glPushAttrib(GLbitfield)
    {
        std::vector<GLboolean> saved;
        for (GLenum cap : k_savedSwitches)
        {
            saved.push_back(glIsEnabled(cap));
        }
        g_attributeStack.push_back(saved);
    }

    void glPopAttrib(void)
    {
        // An unmatched pop leaves the GL state alone; back() on an empty vector would be
        // undefined.
        if (g_attributeStack.empty())
        {
            return;
        }
        const std::vector<GLboolean>& saved = g_attributeStack.back();
        for (size_t i = 0; i < saved.size(); ++i)
        {
            if (saved[i])
            {
                glEnable(k_savedSwitches[i]);
            }
            else
            {
                glDisable(k_savedSwitches[i]);
            }
        }
        // Must follow the loop, since `saved` refers to the element removed here.
        g_attributeStack.pop_back();
    }
}
