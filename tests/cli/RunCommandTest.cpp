#include "CliRunner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

namespace
{
// Dominos: a scene with bodies, contacts and joints from its first step.
const char* const k_scene = "44";
const char* const k_title = "Dominos";
const char* const k_name = "dominos";

TEST(RunCommand, ReportsTheSceneItsStepsTheWorldAndTheAverageOfEveryTiming)
{
    const CliResult result = RunCli({"run", k_scene, "--steps", "30"});
    ASSERT_EQ(0, result.status) << result.err;
    EXPECT_EQ("", result.err) << "no progress bar when standard error is not a terminal";
    const std::vector<std::string> lines = Lines(result.out);
    // Six lines of summary and eight timings; the assertion also guards the fixed indexes used
    // below.
    ASSERT_EQ(14u, lines.size()) << result.out;
    EXPECT_EQ("scene 44: Dominos", lines[0]);
    EXPECT_EQ("30 steps at 60 Hz", lines[1]);
    // The match stops after the body count, since the contacts depend on how far the scene has
    // moved.
    EXPECT_EQ(0u, lines[2].find("bodies/contacts/joints = 24/"));
    EXPECT_EQ("fixtures = 25", lines[3]);
    EXPECT_EQ(0u, lines[4].find("world hash = "));
    EXPECT_EQ(16u, SummaryValue(result.out, "world hash").size());
    EXPECT_EQ("average ms per step:", lines[5]);
    // The profile's own order, which the CSV columns follow too.
    const char* order[] = {"step",           "collide",        "solve",       "solve init",
                           "solve velocity", "solve position", "broad-phase", "solveTOI"};
    for (int i = 0; i < 8; ++i)
    {
        const std::string& line = lines[size_t(6 + i)];
        EXPECT_EQ(0u, line.find(std::string("  ") + order[i] + " ")) << line;
        char* end = nullptr;
        // A line has two blanks, the name and the value. The longest names have 14 characters, so
        // with one more blank no value can start before column 17, and strtod skips the padding
        // after shorter names.
        const double ms = std::strtod(line.c_str() + 17, &end);
        // The number must be the last thing on the line, with no unit or other text behind it.
        EXPECT_EQ('\0', *end) << line;
        EXPECT_GE(ms, 0.0) << line;
    }
}

TEST(RunCommand, NamesASceneByIndexByItsNameOrByItsExactTitle)
{
    const CliResult byIndex = RunCli({"run", k_scene, "--steps", "40"});
    ASSERT_EQ(0, byIndex.status);
    for (const char* scene : {k_name, k_title})
    {
        const CliResult other = RunCli({"run", scene, "--steps", "40"});
        ASSERT_EQ(0, other.status) << scene << ": " << other.err;
        EXPECT_EQ(Lines(byIndex.out)[0], Lines(other.out)[0]) << scene;
        EXPECT_EQ(SummaryValue(byIndex.out, "world hash"), SummaryValue(other.out, "world hash")) << scene;
        EXPECT_EQ(SummaryValue(byIndex.out, "bodies/contacts/joints"),
                  SummaryValue(other.out, "bodies/contacts/joints"))
            << scene;
    }

    // Titles with spaces and punctuation are whole words of the command line.
    const CliResult walker = RunCli({"run", "Klavert's Walker", "--steps", "1"});
    EXPECT_EQ(0, walker.status) << walker.err;
    EXPECT_EQ("scene 34: Klavert's Walker", Lines(walker.out)[0]);
}

TEST(RunCommand, ThreadsChangeNothingButTheTimings)
{
    // The whole catalog's busiest scenes, with and without a pool.
    for (const char* scene : {k_scene, "Pyramid", "Add Pair Stress Test"})
    {
        const CliResult alone = RunCli({"run", scene, "--steps", "120"});
        ASSERT_EQ(0, alone.status) << alone.err;
        for (const char* threads : {"0", "1", "3", "8"})
        {
            const CliResult pooled = RunCli({"run", scene, "--steps", "120", "--threads", threads});
            ASSERT_EQ(0, pooled.status) << pooled.err;
            EXPECT_EQ(SummaryValue(alone.out, "world hash"), SummaryValue(pooled.out, "world hash"))
                << scene << " with --threads " << threads;
            EXPECT_EQ(SummaryValue(alone.out, "bodies/contacts/joints"),
                      SummaryValue(pooled.out, "bodies/contacts/joints"));
        }
    }
}

TEST(RunCommand, TheRateAndTheStepCountChangeWhatHappens)
{
    const CliResult sixty = RunCli({"run", k_scene, "--steps", "60"});
    // The step count stays at 60, so a lower rate covers more time: 2 s at 30 Hz against 1 s at 60
    // Hz.
    const CliResult thirty = RunCli({"run", k_scene, "--steps", "60", "--hz", "30"});
    const CliResult fractional = RunCli({"run", k_scene, "--steps", "60", "--hz", "29.5"});
    const CliResult none = RunCli({"run", k_scene, "--steps", "0"});
    ASSERT_EQ(0, thirty.status);
    ASSERT_EQ(0, fractional.status);
    ASSERT_EQ(0, none.status);
    EXPECT_EQ("60 steps at 30 Hz", Lines(thirty.out)[1]);
    // The rate is echoed with its fraction and, as the 30 Hz line shows, without a needless ".0"
    // when it is whole.
    EXPECT_EQ("60 steps at 29.5 Hz", Lines(fractional.out)[1]);
    EXPECT_NE(SummaryValue(sixty.out, "world hash"), SummaryValue(thirty.out, "world hash"));
    EXPECT_NE(SummaryValue(thirty.out, "world hash"), SummaryValue(fractional.out, "world hash"));

    // No step: no contacts yet, and the averages over no step are all 0.
    EXPECT_EQ("0 steps at 60 Hz", Lines(none.out)[1]);
    EXPECT_EQ("24/0/5", SummaryValue(none.out, "bodies/contacts/joints"));
    for (size_t i = 6; i < 14; ++i)
    {
        EXPECT_EQ("0.000", Lines(none.out)[i].substr(Lines(none.out)[i].find_last_of(' ') + 1));
    }
}

TEST(RunCommand, TheWideSolverGivesItsOwnRepeatableWorld)
{
    const CliResult sequential = RunCli({"run", "Pyramid", "--steps", "120"});
    // Naming the sequential solver must give the same hash as naming none, which pins it as the
    // default.
    const CliResult named = RunCli({"run", "Pyramid", "--steps", "120", "--solver", "sequential"});
    const CliResult wide = RunCli({"run", "Pyramid", "--steps", "120", "--solver", "wide"});
    // The same option in its "=" spelling, so the comparison with the previous run covers both the
    // repeatability of the solver and the two ways to pass a value.
    const CliResult again = RunCli({"run", "Pyramid", "--steps", "120", "--solver=wide"});
    ASSERT_EQ(0, wide.status) << wide.err;
    EXPECT_EQ(SummaryValue(sequential.out, "world hash"), SummaryValue(named.out, "world hash"));
    EXPECT_NE(SummaryValue(sequential.out, "world hash"), SummaryValue(wide.out, "world hash"));
    EXPECT_EQ(SummaryValue(wide.out, "world hash"), SummaryValue(again.out, "world hash"));
    // The solvers may differ in the exact motion, but the pyramid must come out with the same
    // bodies, contacts and joints under both.
    EXPECT_EQ(SummaryValue(sequential.out, "bodies/contacts/joints"), SummaryValue(wide.out, "bodies/contacts/joints"));
}

TEST(RunCommand, TheCsvHasAHeaderAndOneRowPerStepWithEightTimings)
{
    ScratchFolder folder;
    // Zero steps must still leave the header, so the file then has exactly one line. The same path
    // is used for each count.
    for (int steps : {0, 1, 75})
    {
        const std::string csv = folder.File("profile.csv");
        // An existing file is replaced, not appended to.
        WriteFile(csv, "old\ncontents\n");
        const CliResult result = RunCli({"run", k_scene, "--steps", std::to_string(steps), "--csv", csv});
        ASSERT_EQ(0, result.status) << result.err;
        const std::vector<std::string> rows = Lines(ReadFile(csv));
        // Asserted, because the loop below indexes a row for each step.
        ASSERT_EQ(size_t(steps) + 1, rows.size()) << steps;
        EXPECT_EQ("index,step,collide,solve,solveInit,solveVelocity,solvePosition,broadphase,solveTOI", rows[0]);
        for (int i = 1; i <= steps; ++i)
        {
            const std::string& row = rows[size_t(i)];
            const char* p = row.c_str();
            char* end = nullptr;
            // Steps are numbered from 1, so the number matches the row's place below the header.
            // strtol leaves end on the first comma.
            EXPECT_EQ(i, std::strtol(p, &end, 10)) << row;
            for (int field = 0; field < 8; ++field)
            {
                // This has to stop the test: if the row ended early, end + 1 would point past the
                // terminator.
                ASSERT_EQ(',', *end) << row;
                // Reading starts just behind the comma and moves end to the character after the
                // number, which is the next comma or, after the eighth value, the end of the row.
                const double ms = std::strtod(end + 1, &end);
                EXPECT_GE(ms, 0.0) << row;
            }
            // Nothing may follow the eighth value, neither a ninth column nor a trailing comma.
            EXPECT_EQ('\0', *end) << row;
        }
    }
}

TEST(RunCommand, RefusesBadArgumentsUnknownScenesAndUnwritableCsvFiles)
{
    ScratchFolder folder;
    // Nobody reads this pipe: opening it for writing would wait forever.
    ASSERT_EQ(0, mkfifo(folder.File("pipe.csv").c_str(), 0600));
    const ErrorCase cases[] = {
        {{"run"}, 2, "run: missing argument"},
        {{"run", "33", "34"}, 2, "run: unexpected argument '34'"},
        {{"run", "33", "--steps"}, 2, "option --steps needs a value"},
        {{"run", "33", "--steps", "abc"}, 2, "--steps wants a whole number from 0 to 10000000, not 'abc'"},
        {{"run", "33", "--steps", "-1"}, 2, "not '-1'"},
        {{"run", "33", "--steps", "2.5"}, 2, "not '2.5'"},
        {{"run", "33", "--steps", "1e3"}, 2, "not '1e3'"},
        {{"run", "33", "--steps", "10000001"}, 2, "not '10000001'"},
        {{"run", "33", "--steps", "99999999999999999999999"}, 2, "--steps wants a whole number"},
        {{"run", "33", "--steps="}, 2, "not ''"},
        {{"run", "33", "--hz", "0"}, 2, "--hz wants a rate from 1 to 1000 steps per second, not '0'"},
        {{"run", "33", "--hz", "-60"}, 2, "not '-60'"},
        {{"run", "33", "--hz", "0.5"}, 2, "not '0.5'"},
        {{"run", "33", "--hz", "1000.5"}, 2, "not '1000.5'"},
        {{"run", "33", "--hz", "nan"}, 2, "not 'nan'"},
        {{"run", "33", "--hz", "inf"}, 2, "not 'inf'"},
        {{"run", "33", "--hz", "1e2"}, 2, "not '1e2'"},
        {{"run", "33", "--hz", "sixty"}, 2, "not 'sixty'"},
        {{"run", "33", "--solver", "fast"}, 2, "--solver wants sequential or wide, not 'fast'"},
        {{"run", "33", "--solver", "Wide"}, 2, "not 'Wide'"},
        {{"run", "33", "--solver="}, 2, "not ''"},
        {{"run", "33", "--solver"}, 2, "option --solver needs a value"},
        {{"run", "33", "--threads", "65"}, 2, "--threads wants a whole number from 0 to 64, not '65'"},
        {{"run", "33", "--threads", "-2"}, 2, "not '-2'"},
        {{"run", "33", "--threads", "four"}, 2, "not 'four'"},
        {{"run", "33", "--threads"}, 2, "option --threads needs a value"},
        {{"run", "33", "--steps", "1", "--steps", "1"}, 2, "option --steps is given twice"},
        {{"run", "33", "--hex"}, 2, "run: unknown option --hex"},
        {{"run", "33", "--csv="}, 2, "--csv needs a file name"},
        // A negative index reads as an option.
        {{"run", "-1"}, 2, "unknown option -1"},
        {{"run", "50"}, 1, "no scene '50': give an index from 0 to 49, a name or an exact title"},
        {{"run", "999999999999999999999"}, 1, "no scene '999999999999999999999'"},
        {{"run", "domino"}, 1, "no scene 'domino'"},
        {{"run", "DOMINOS"}, 1, "no scene 'DOMINOS'"},
        {{"run", "dominos "}, 1, "no scene 'dominos '"},
        {{"run", "Dominos "}, 1, "no scene 'Dominos '"},
        {{"run", ""}, 1, "no scene ''"},
        {{"run", "33", "--csv", folder.File("missing/profile.csv")}, 1, "cannot write the CSV file"},
        {{"run", "33", "--csv", folder.Path()}, 1, "cannot write the CSV file"},
        {{"run", "33", "--csv", folder.File("pipe.csv")}, 1, "pipe.csv: it is a pipe that no program reads from"},
    };
    for (const ErrorCase& c : cases)
    {
        ExpectOneLineError(RunCli(c.arguments), c);
    }
}

TEST(RunCommand, ACsvThatCannotBeWrittenToTheEndFails)
{
    // On Linux this device opens like any file and then fails writes for lack of space. The error
    // therefore comes up only when rows are written out, not on opening as with the missing folder
    // above, and it must still turn the exit status into 1.
    const ErrorCase full = {{"run", "33", "--steps", "2000", "--csv", "/dev/full"}, 1, "/dev/full"};
    ExpectOneLineError(RunCli(full.arguments), full);
}
} // namespace
