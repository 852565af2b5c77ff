// Frames per second of the real testbed frame for every scene, fresh and 900 frames in, and the cost of one scene
// step with its drawing, all in a real window (run it under Xvfb without a display). A scene whose "fps" counter stays
// under 60 cannot keep up with the 16 ms frame timer.

#include "testbed/framework/Panel.h"
#include "testbed/framework/Shell.h"

#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

// Fifteen seconds of scene time: long enough for every growing scene to be full and most piles to sleep.
constexpr int k_settledFrames = 900;

void SwitchTo(int index)
{
    ShellState& s = Shell();
    s.testSelection = index;
    FinishFrame();
    // A fresh scene for every run, whatever the previous one left behind.
    Restart(0);
}

// What the display callback does, plus the event pump the main loop would run.
void RunFrame()
{
    DrawFrame();
    PanelDraw();
    glutSwapBuffers();
    glFinish();
    glutMainLoopEvent();
}

// Frames from a fresh scene, or (settledFrames > 0) after that many untimed frames: scenes that grow or settle,
// like the tumbler filling with its 800 boxes, show their later cost only there.
void BM_Frame(benchmark::State& state, int index, int settledFrames)
{
    SwitchTo(index);
    for (int i = 0; i < settledFrames; ++i)
    {
        RunFrame();
    }
    for (auto _ : state)
    {
        RunFrame();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// One Test::Step with the world drawn through the OpenGL renderer.
void BM_Step(benchmark::State& state, int index)
{
    SwitchTo(index);
    ShellState& s = Shell();
    for (auto _ : state)
    {
        s.test->m_textY = k_textTop;
        s.test->Step(&s.settings);
        glFinish();
    }
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv)
{
    const char* display = getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
    {
        fprintf(stderr, "testbed_bench: no display (DISPLAY is not set); run it under Xvfb: xvfb-run -a %s\n", argv[0]);
        return 1;
    }

    benchmark::Initialize(&argc, argv);

    StartShell();
    ShellState& s = Shell();
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowSize(s.width, s.height);
    s.mainWindow = glutCreateWindow("Qorvath testbed benchmark");
    glutDisplayFunc([] {});

    PanelBindings bindings = {};
    bindings.testSelection = &s.testSelection;
    bindings.settings = &s.settings;
    bindings.settingsHz = &s.settingsHz;
    bindings.entries = g_testEntries;
    bindings.entryCount = s.testCount;
    PanelCreate(bindings, s.width, s.height);
    PanelReshape(s.width, s.height);
    Resize(s.width, s.height);

    for (int i = 0; i < s.testCount; ++i)
    {
        const std::string title = g_testEntries[i].title;
        benchmark::RegisterBenchmark(("frame/" + title).c_str(), BM_Frame, i, 0)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("frame-after-900/" + title).c_str(), BM_Frame, i, k_settledFrames)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("step/" + title).c_str(), BM_Step, i)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    PanelDestroy();
    ResetShell();
    return 0;
}
