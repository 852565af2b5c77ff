/*
 * Steps a scene as the run command does and serialises the resulting world to a file. The required
 * output option, the scene and the destination are checked in that order before the scene is
 * built, since stepping can take long. The early check does not replace the result of writeToFile,
 * which is still tested because the disk or folder may change meanwhile. The summary and the
 * "saved" line appear only after a successful write.
 */
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/HeadlessScene.h"
#include "cli/OutputPath.h"
#include "cli/SceneLookup.h"
#include "cli/StepLoop.h"
#include "cli/SteppingOptions.h"
#include "cli/WorldSummary.h"

#include "serializer/Serivo.h"

#include <cstdio>

namespace
{
const char* const k_usage =
    "Usage: qorvath save SCENE [--steps N] [--hz H] [--solver S] -o FILE [--hex]\n"
    "\n"
    "Steps a scene of the catalog headless as 'qorvath run' does, then writes its world as a JSON world\n"
    "document, and prints the world's summary. An existing file is replaced only once the whole document\n"
    "is written.\n"
    "\n"
    "  --steps N        steps to take before saving, 0 to 10000000 (default 600)\n"
    "  --hz H           steps per simulated second, 1 to 1000 (default 60)\n"
    "  --solver S       contact solver: sequential (default, the testbed's) or wide (graph-coloured SIMD)\n"
    "  -o, --output F   the file to write (required)\n"
    "  --hex            write real numbers as 8-digit hex bit patterns instead of plain numbers\n";

// The letter gives the short form -o, where '\0' in k_hexOption means there is none; the last
// field tells whether a value follows.
const OptionRule k_outputOption = {"output", 'o', true};
const OptionRule k_hexOption = {"hex", '\0', false};
} // namespace

int SaveCommand(const std::vector<std::string>& words)
{
    ArgumentList arguments;
    SteppingOptions stepping;
    int status = 0;
    if (!ParseSteppingCommandLine("save", words, {k_outputOption, k_hexOption}, k_usage, &arguments, &stepping,
                                  &status))
    {
        return status;
    }
    std::string error;
    const std::string* output = arguments.Value("output");
    // Absence is a usage error, while an unusable path further down is an ordinary failure with
    // status 1.
    if (output == nullptr)
    {
        return FailUsage("save", "-o FILE is required");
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

    const bool hex = arguments.Has("hex");
    // The flag is inverted: true asks for plain numbers, so --hex passes false.
    Serivo serializer(!hex);
    // The serializer says why on standard output; the one line of error goes beside it.
    std::fflush(stdout);
    if (!serializer.writeToFile(scene.World(), output->c_str()))
    {
        // Pushes anything the serializer printed out of the stdout buffer before the error line
        // goes to stderr.
        std::fflush(stdout);
        return Fail(k_exitFailure, "could not write the world to %s", output->c_str());
    }

    std::printf("scene %d: %s\n", index, scene.Title());
    PrintStepping(stdout, stepping.steps, stepping.hz);
    PrintWorldSummary(stdout, scene.World());
    std::printf("saved %s (%s floats)\n", output->c_str(), hex ? "hex" : "plain");
    return 0;
}
