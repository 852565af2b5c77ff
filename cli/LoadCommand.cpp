#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/StepLoop.h"
#include "cli/SteppingOptions.h"
#include "cli/WorldDocument.h"
#include "cli/WorldSummary.h"

#include "scenes/framework/Test.h"

#include <cstdio>
#include <memory>

namespace
{
const char* const k_usage =
    "Usage: qorvath load FILE [--steps N] [--hz H] [--solver S] [--threads N] [--dump]\n"
    "\n"
    "Reads a world file as 'qorvath save' writes it, a JSON world document or a world snapshot (told apart\n"
    "by their contents, not by the file's name), steps its world with the testbed's default iteration counts\n"
    "and the world's own switches, and prints the world's summary. The reader's notes on a document come\n"
    "first; a snapshot continues its world bit for bit.\n"
    "\n"
    "  --steps N    steps to take, 0 to 10000000 (default 600)\n"
    "  --hz H       steps per simulated second, 1 to 1000 (default 60)\n"
    "  --solver S   contact solver: sequential (default, the testbed's) or wide (graph-coloured SIMD)\n"
    "  --threads N  step on a pool of N worker threads, 0 to 64 (default 0: the calling thread alone); the\n"
    "               results are the same bit for bit\n"
    "  --dump       then print the world's dump: source text that rebuilds it\n";

const OptionRule k_dumpOption = {"dump", '\0', false};
} // namespace

int LoadCommand(const std::vector<std::string>& words)
{
    ArgumentList arguments;
    SteppingOptions stepping;
    int status = 0;
    if (!ParseSteppingCommandLine("load", words, {k_dumpOption}, k_usage, &arguments, &stepping, &status))
    {
        return status;
    }
    SteppingWorkers workers(stepping);
    std::string error;

    const std::string& path = arguments.Positionals()[0];
    Serivo serializer(true);
    WorldFileKind kind = WorldFileKind::jsonDocument;
    std::unique_ptr<qxWorld> world = ReadWorldFile(serializer, path, &kind, &error);
    if (!world)
    {
        return Fail(k_exitFailure, "%s", error.c_str());
    }

    world->SetSolverMode(stepping.solver);
    const Settings defaults;
    const float timeStep = 1.0f / stepping.hz;
    StepWithProgress(stepping.steps,
                     [&](int) { world->Step(timeStep, defaults.velocityIters, defaults.positionIters); });

    std::printf("world %s\n", path.c_str());
    PrintStepping(stdout, stepping.steps, stepping.hz);
    PrintWorldSummary(stdout, world.get());
    if (arguments.Has("dump"))
    {
        std::fflush(stdout);
        world->Dump();
    }
    return 0;
}
