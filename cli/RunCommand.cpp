#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/HeadlessScene.h"
#include "cli/ProfileCsv.h"
#include "cli/ProfileFields.h"
#include "cli/SceneLookup.h"
#include "cli/StepLoop.h"
#include "cli/SteppingOptions.h"
#include "cli/WorldSummary.h"

#include <cstdio>
#include <memory>

namespace
{
const char* const k_usage =
    "Usage: qorvath run SCENE [--steps N] [--hz H] [--solver S] [--threads N] [--csv FILE]\n"
    "\n"
    "Builds a scene of the catalog (by index, name or exact title, see 'qorvath list --names') and steps it\n"
    "headless as the testbed would, with the testbed's default settings. On a terminal a progress bar shows on\n"
    "standard error.\n"
    "At the end it prints the world's bodies, contacts, joints, fixtures and hash, and each profile timing's\n"
    "average in milliseconds.\n"
    "\n"
    "  --steps N    steps to take, 0 to 10000000 (default 600)\n"
    "  --hz H       steps per simulated second, 1 to 1000 (default 60)\n"
    "  --solver S   contact solver: sequential (default, the testbed's) or wide (graph-coloured SIMD)\n"
    "  --threads N  step on a pool of N worker threads, 0 to 64 (default 0: the calling thread alone); the\n"
    "               results are the same bit for bit\n"
    "  --csv FILE   write a header row and one row per step with the step's eight timings in milliseconds\n";

const OptionRule k_csvOption = {"csv", '\0', true};

void PrintAverages(const qxProfile& average)
{
    std::printf("average ms per step:\n");
    for (const ProfileField& field : k_profileFields)
    {
        std::printf("  %-15s %8.3f\n", field.label, static_cast<double>(average.*field.member));
    }
}
} // namespace

int RunCommand(const std::vector<std::string>& words)
{
    ArgumentList arguments;
    SteppingOptions stepping;
    int status = 0;
    if (!ParseSteppingCommandLine("run", words, {k_csvOption}, k_usage, &arguments, &stepping, &status))
    {
        return status;
    }
    SteppingWorkers workers(stepping);
    std::string error;
    const std::string* csvPath = arguments.Value("csv");
    if (csvPath != nullptr && csvPath->empty())
    {
        return FailUsage("run", "--csv needs a file name");
    }
    const int index = FindScene(arguments.Positionals()[0]);
    if (index < 0)
    {
        return FailUnknownScene(arguments.Positionals()[0]);
    }

    // Opened before the first step, so that a bad path costs no run.
    std::unique_ptr<ProfileCsv> csv;
    if (csvPath != nullptr)
    {
        csv.reset(new ProfileCsv);
        if (!csv->Open(*csvPath, &error))
        {
            return Fail(k_exitFailure, "cannot write the CSV file %s: %s", csvPath->c_str(), error.c_str());
        }
    }

    HeadlessScene scene(index, stepping.hz);
    scene.World()->SetSolverMode(stepping.solver);
    StepWithProgress(stepping.steps,
                     [&](int step)
                     {
                         scene.StepFrame();
                         if (csv)
                         {
                             csv->WriteRow(step, scene.LastProfile());
                         }
                     });
    if (csv && !csv->Close(&error))
    {
        return Fail(k_exitFailure, "could not write the CSV file %s: %s", csvPath->c_str(), error.c_str());
    }

    std::printf("scene %d: %s\n", index, scene.Title());
    PrintStepping(stdout, stepping.steps, stepping.hz);
    PrintWorldSummary(stdout, scene.World());
    PrintAverages(scene.AverageProfile());
    return 0;
}
