#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/HeadlessScene.h"
#include "cli/ProfileCsv.h"
#include "cli/ProfileFields.h"
#include "cli/SceneLookup.h"
#include "cli/StepLoop.h"
#include "cli/SteppingOptions.h"
#include "cli/WorldDocument.h"
#include "cli/WorldSummary.h"

#include "scenes/framework/Test.h"

#include <cstdio>
#include <memory>
#include <utility>

namespace
{
const char* const k_usage =
    "Usage: qorvath run SCENE [--steps N] [--hz H] [--solver S] [--threads N] [--csv FILE]\n"
    "       qorvath run --from FILE [--steps N] [--hz H] [--solver S] [--threads N] [--csv FILE]\n"
    "\n"
    "Builds a scene of the catalog (by index, name or exact title, see 'qorvath list --names') and steps it\n"
    "headless as the testbed would, with the testbed's default settings. With --from it steps the world of a\n"
    "file instead, a JSON world document or a world snapshot as 'qorvath save' writes them (told apart by their\n"
    "contents), with the testbed's default iteration counts. On a terminal a progress bar shows on standard\n"
    "error.\n"
    "At the end it prints the world's bodies, contacts, joints, fixtures and hash, and each profile timing's\n"
    "average in milliseconds.\n"
    "\n"
    "  --steps N    steps to take, 0 to 10000000 (default 600)\n"
    "  --hz H       steps per simulated second, 1 to 1000 (default 60)\n"
    "  --solver S   contact solver: sequential (default, the testbed's) or wide (graph-coloured SIMD)\n"
    "  --threads N  step on a pool of N worker threads, 0 to 64 (default 0: the calling thread alone); the\n"
    "               results are the same bit for bit\n"
    "  --csv FILE   write a header row and one row per step with the step's eight timings in milliseconds\n"
    "  --from FILE  the world to step: a JSON world document or a world snapshot\n";

const OptionRule k_csvOption = {"csv", '\0', true};
const OptionRule k_fromOption = {"from", '\0', true};

// A world read from a file, stepped alone; its profile averaged as the testbed's overlay averages it.
class FileWorld
{
public:
    FileWorld(std::unique_ptr<qxWorld> world, float hz) : m_world(std::move(world)), m_timeStep(1.0f / hz) {}

    void StepFrame()
    {
        const Settings defaults;
        m_world->Step(m_timeStep, defaults.velocityIters, defaults.positionIters);
        const qxProfile& p = m_world->GetProfile();
        for (const ProfileField& field : k_profileFields)
        {
            m_sum.*field.member += p.*field.member;
        }
        ++m_steps;
    }
    qxWorld* World() const { return m_world.get(); }
    const qxProfile& LastProfile() const { return m_world->GetProfile(); }
    qxProfile AverageProfile() const
    {
        qxProfile average = {};
        for (const ProfileField& field : k_profileFields)
        {
            average.*field.member = m_steps > 0 ? m_sum.*field.member / float(m_steps) : 0.0f;
        }
        return average;
    }

private:
    std::unique_ptr<qxWorld> m_world;
    float m_timeStep;
    qxProfile m_sum = {};
    int m_steps = 0;
};

void PrintAverages(const qxProfile& average)
{
    std::printf("average ms per step:\n");
    for (const ProfileField& field : k_profileFields)
    {
        std::printf("  %-15s %8.3f\n", field.label, static_cast<double>(average.*field.member));
    }
}
// Steps the scene or world, then prints what it was (`heading`), its summary and its average timings.
template <typename Stepped, typename Heading>
int Finish(Stepped& stepped, const SteppingOptions& stepping, ProfileCsv* csv, const std::string* csvPath,
           Heading heading)
{
    std::string error;
    StepWithProgress(stepping.steps,
                     [&](int step)
                     {
                         stepped.StepFrame();
                         if (csv)
                         {
                             csv->WriteRow(step, stepped.LastProfile());
                         }
                     });
    if (csv && !csv->Close(&error))
    {
        return Fail(k_exitFailure, "could not write the CSV file %s: %s", csvPath->c_str(), error.c_str());
    }

    heading();
    PrintStepping(stdout, stepping.steps, stepping.hz);
    PrintWorldSummary(stdout, stepped.World());
    PrintAverages(stepped.AverageProfile());
    return 0;
}
} // namespace

int RunCommand(const std::vector<std::string>& words)
{
    ArgumentList arguments;
    SteppingOptions stepping;
    int status = 0;
    if (!ParseSteppingCommandLine("run", words, {k_csvOption, k_fromOption}, k_usage, &arguments, &stepping, &status, 0,
                                  1))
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
    const std::string* from = arguments.Value("from");
    if ((from != nullptr) == (arguments.Positionals().size() == 1))
    {
        return FailUsage("run", from != nullptr ? "give a scene or --from FILE, not both"
                                                : "missing argument: a scene or --from FILE");
    }
    const int index = from != nullptr ? -1 : FindScene(arguments.Positionals()[0]);
    if (from == nullptr && index < 0)
    {
        return FailUnknownScene(arguments.Positionals()[0]);
    }
    std::unique_ptr<qxWorld> fileWorld;
    if (from != nullptr)
    {
        Serivo serializer(true);
        WorldFileKind kind = WorldFileKind::jsonDocument;
        fileWorld = ReadWorldFile(serializer, *from, &kind, &error);
        if (!fileWorld)
        {
            return Fail(k_exitFailure, "%s", error.c_str());
        }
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

    if (fileWorld)
    {
        FileWorld world(std::move(fileWorld), stepping.hz);
        world.World()->SetSolverMode(stepping.solver);
        return Finish(world, stepping, csv.get(), csvPath, [&] { std::printf("world %s\n", from->c_str()); });
    }
    HeadlessScene scene(index, stepping.hz);
    scene.World()->SetSolverMode(stepping.solver);
    return Finish(scene, stepping, csv.get(), csvPath, [&] { std::printf("scene %d: %s\n", index, scene.Title()); });
}
