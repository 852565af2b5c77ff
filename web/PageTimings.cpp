// What the page's benchmark calls: the cost of a step and of a whole frame in the browser, per scene.
#include "cli/HeadlessScene.h"
#include "testbed/framework/Panel.h"
#include "scenes/framework/Random.h"
#include "testbed/framework/Shell.h"

#include <emscripten.h>

extern "C"
{

    /// Steps catalog scene `index` headless for `steps` frames and returns its average step time in milliseconds, as
    /// the engine's profile measures it (the figure `qorvath run` prints natively).
    EMSCRIPTEN_KEEPALIVE double qxWebStepMilliseconds(int index, int steps)
    {
        RandomSeed(1);
        HeadlessScene scene(index, 60.0f);
        for (int i = 0; i < steps; ++i)
        {
            scene.StepFrame();
        }
        return scene.AverageProfile().step;
    }

    /// Switches the page to scene `index` and returns the average wall time in milliseconds of `frames` whole frames
    /// (step, drawing, overlay text and panel), run back to back.
    EMSCRIPTEN_KEEPALIVE double qxWebFrameMilliseconds(int index, int frames)
    {
        Shell().testSelection = index;
        DrawFrame();
        PanelDraw();
        FinishFrame();
        const double start = emscripten_get_now();
        for (int i = 0; i < frames; ++i)
        {
            DrawFrame();
            PanelDraw();
            FinishFrame();
        }
        return (emscripten_get_now() - start) / frames;
    }
}
