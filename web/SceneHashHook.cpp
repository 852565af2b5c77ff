// What the page's browser test calls: a scripted headless run of one scene, as `qorvath run` makes it natively.
#include "cli/HeadlessScene.h"
#include "scenes/framework/WorldHash.h"
#include "scenes/framework/Random.h"

#include <emscripten.h>

#include <cinttypes>
#include <cstdio>

/// Builds catalog scene `index` in a fresh random sequence, steps it `steps` frames at 60 Hz with the default
/// settings and returns its world hash in hexadecimal (valid until the next call).
extern "C" EMSCRIPTEN_KEEPALIVE const char* qxWebSceneHash(int index, int steps)
{
    static char text[32];
    // A fresh native process starts from the unseeded sequence, which seed 1 restarts.
    RandomSeed(1);
    HeadlessScene scene(index, 60.0f);
    for (int i = 0; i < steps; ++i)
    {
        scene.StepFrame();
    }
    std::snprintf(text, sizeof text, "%016" PRIx64, WorldHash(scene.World()));
    return text;
}
