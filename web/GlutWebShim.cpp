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
    if (g_wheelCallback != nullptr && event->deltaY != 0.0)
    {
        // The browser's positive delta scrolls down, GLUT's positive direction is up.
        const int direction = event->deltaY < 0.0 ? 1 : -1;
        // The event's place is in CSS pixels; GLUT's are the drawing buffer's, as for the mouse.
        int width = 0;
        int height = 0;
        double cssWidth = 0.0;
        double cssHeight = 0.0;
        emscripten_get_canvas_element_size("#canvas", &width, &height);
        emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
        const double sx = cssWidth > 0.0 ? width / cssWidth : 1.0;
        const double sy = cssHeight > 0.0 ? height / cssHeight : 1.0;
        g_wheelCallback(0, direction, static_cast<int>(event->mouse.targetX * sx),
                        static_cast<int>(event->mouse.targetY * sy));
    }
    return EM_TRUE;
}

// The switches GL_ENABLE_BIT covers that the backend touches.
const GLenum k_savedSwitches[] = {GL_BLEND,      GL_CULL_FACE, GL_DEPTH_TEST,    GL_SCISSOR_TEST,
                                  GL_TEXTURE_2D, GL_LIGHTING,  GL_COLOR_MATERIAL};

// One entry per unmatched push, its values in the order of k_savedSwitches, which glPopAttrib
// relies on to pair them by index.
std::vector<std::vector<GLboolean>> g_attributeStack;

// State WebGL does not have or that is costly to ask it for: each query is a round trip to the GPU process, and
// the shade model is no WebGL state at all (asking logs INVALID_ENUM).
GLint g_scissorBox[4] = {0, 0, 0, 0};
bool g_scissorSet = false;
GLint g_shadeModel = GL_SMOOTH;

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
        EM_ASM({
            if (Module.onTestbedStopped)
                Module.onTestbedStopped();
        });
    }

    // The calls Dear ImGui's OpenGL 2 backend and the shell make, under these names (see web/CMakeLists.txt).
    void qxWebScissor(GLint x, GLint y, GLsizei width, GLsizei height)
    {
        g_scissorBox[0] = x;
        g_scissorBox[1] = y;
        g_scissorBox[2] = width;
        g_scissorBox[3] = height;
        g_scissorSet = true;
        glScissor(x, y, width, height);
    }

    // WebGL 1 has no row length to unpack by; the backend only ever sets it to its default, 0.
    void qxWebPixelStorei(GLenum name, GLint value)
    {
        if (name != GL_UNPACK_ROW_LENGTH)
        {
            glPixelStorei(name, value);
        }
    }

    // Only smooth shading exists in WebGL; the mode is kept to be given back.
    void qxWebShadeModel(GLenum mode)
    {
        g_shadeModel = static_cast<GLint>(mode);
    }

    void qxWebGetIntegerv(GLenum name, GLint* values)
    {
        switch (name)
        {
        case GL_POLYGON_MODE:
            values[0] = GL_FILL;
            values[1] = GL_FILL;
            break;
        case GL_SHADE_MODEL:
            values[0] = g_shadeModel;
            break;
        case GL_SCISSOR_BOX:
            if (!g_scissorSet)
            {
                // GL's first scissor box is the whole drawing buffer.
                int width = 0;
                int height = 0;
                emscripten_get_canvas_element_size("#canvas", &width, &height);
                g_scissorBox[2] = width;
                g_scissorBox[3] = height;
            }
            for (int i = 0; i < 4; ++i)
            {
                values[i] = g_scissorBox[i];
            }
            break;
        default:
            glGetIntegerv(name, values);
            break;
        }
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
