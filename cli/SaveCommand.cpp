#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/HeadlessScene.h"
#include "cli/OutputPath.h"
#include "cli/SceneLookup.h"
#include "cli/SnapshotFile.h"
#include "cli/StepLoop.h"
#include "cli/SteppingOptions.h"
#include "cli/WorldSummary.h"

#include "serializer/Serivo.h"

#include <cstdio>

namespace
{
const char* const k_usage =
    "Usage: qorvath save SCENE [--steps N] [--hz H] [--solver S] [--threads N] -o FILE [--hex | --snapshot]\n"
    "\n"
    "Steps a scene of the catalog headless as 'qorvath run' does, then writes its world as a JSON world\n"
    "document (or, with --snapshot, as a world snapshot), and prints the world's summary. An existing file is\n"
    "replaced only once the whole document is written.\n"
    "\n"
    "  --steps N        steps to take before saving, 0 to 10000000 (default 600)\n"
    "  --hz H           steps per simulated second, 1 to 1000 (default 60)\n"
    "  --solver S       contact solver: sequential (default, the testbed's) or wide (graph-coloured SIMD)\n"
    "  --threads N      step on a pool of N worker threads, 0 to 64 (default 0: the calling thread alone);\n"
    "                   the results are the same bit for bit\n"
    "  -o, --output F   the file to write (required)\n"
    "  --hex            write real numbers as 8-digit hex bit patterns instead of plain numbers\n"
    "  --snapshot       write a world snapshot: binary, the world's whole state, so that 'qorvath load'\n"
    "                   continues it bit for bit (a JSON document leaves out contacts and their impulses)\n";

const OptionRule k_outputOption = {"output", 'o', true};
const OptionRule k_hexOption = {"hex", '\0', false};
const OptionRule k_snapshotOption = {"snapshot", '\0', false};
} // namespace

int SaveCommand(const std::vector<std::string>& words)
{
    ArgumentList arguments;
    SteppingOptions stepping;
    int status = 0;
    if (!ParseSteppingCommandLine("save", words, {k_outputOption, k_hexOption, k_snapshotOption}, k_usage, &arguments,
                                  &stepping, &status))
    {
        return status;
    }
    SteppingWorkers workers(stepping);
    std::string error;
    const std::string* output = arguments.Value("output");
    if (output == nullptr)
    {
        return FailUsage("save", "-o FILE is required");
    }
    const bool snapshot = arguments.Has("snapshot");
    if (snapshot && arguments.Has("hex"))
    {
        return FailUsage("save", "--hex is for JSON documents; a snapshot holds every bit already");
    }
    const int index = FindScene(arguments.Positionals()[0]);
    if (index < 0)
    {
        return FailUnknownScene(arguments.Positionals()[0]);
    }
    // Checked before the first step, so that a bad path costs no run.
    if (!CheckOutputPath(*output, &error))
    {
        return Fail(k_exitFailure, "cannot save to %s: %s", output->c_str(), error.c_str());
    }

    HeadlessScene scene(index, stepping.hz);
    scene.World()->SetSolverMode(stepping.solver);
    StepWithProgress(stepping.steps, [&](int) { scene.StepFrame(); });

    if (snapshot)
    {
        if (!WriteSnapshotFile(*scene.World(), *output, &error))
        {
            return Fail(k_exitFailure, "could not write the snapshot: %s", error.c_str());
        }
        std::printf("scene %d: %s\n", index, scene.Title());
        PrintStepping(stdout, stepping.steps, stepping.hz);
        PrintWorldSummary(stdout, scene.World());
        std::printf("saved %s (snapshot)\n", output->c_str());
        return 0;
    }

    const bool hex = arguments.Has("hex");
    Serivo serializer(!hex);
    // The serializer says why on standard output; the one line of error goes beside it.
    std::fflush(stdout);
    if (!serializer.writeToFile(scene.World(), output->c_str()))
    {
        std::fflush(stdout);
        return Fail(k_exitFailure, "could not write the world to %s", output->c_str());
    }

    std::printf("scene %d: %s\n", index, scene.Title());
    PrintStepping(stdout, stepping.steps, stepping.hz);
    PrintWorldSummary(stdout, scene.World());
    std::printf("saved %s (%s floats)\n", output->c_str(), hex ? "hex" : "plain");
    return 0;
}
