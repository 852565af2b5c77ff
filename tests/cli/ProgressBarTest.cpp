/*
 * Checks the progress bar first as text, through Render, and then as the program draws it while
 * stepping. The drawn bar may appear only when standard error is a terminal, so the tests run the
 * program on a pseudo-terminal and compare with a piped run. Standard output must not depend on
 * which of the two it was.
 */
#include "cli/ProgressBar.h"

#include "CliRunner.h"

#include <gtest/gtest.h>

namespace
{
TEST(ProgressBar, FillsInProportionAndNeverRunsPastEitherEnd)
{
    const std::string empty(ProgressBar::k_width, '-');
    const std::string full(ProgressBar::k_width, '#');
    // The rows with literal counts assume a width of 30. One of three is 33 percent, and 33
    // percent of 30 cells is 9.9, so 9 are filled although a third of 30 is 10. Counts outside the
    // range are clamped in the figures too: 700 of 600 reads 600/600.
    const struct
    {
        int done;
        int total;
        std::string text;
    } cases[] = {
        {0, 600, "[" + empty + "]   0%  0/600"},
        {300, 600, "[" + std::string(15, '#') + std::string(15, '-') + "]  50%  300/600"},
        {599, 600, "[" + std::string(29, '#') + "-]  99%  599/600"},
        {600, 600, "[" + full + "] 100%  600/600"},
        {1, 3, "[" + std::string(9, '#') + std::string(21, '-') + "]  33%  1/3"},
        {700, 600, "[" + full + "] 100%  600/600"},
        {-5, 600, "[" + empty + "]   0%  0/600"},
        // No step to take is a finished run.
        {0, 0, "[" + full + "] 100%  0/0"},
        {10000000, 10000000, "[" + full + "] 100%  10000000/10000000"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.text, ProgressBar::Render(c.done, c.total)) << c.done << "/" << c.total;
    }
}

TEST(ProgressBar, ShowsOnATerminalsStandardErrorOnlyAndErasesItself)
{
    CliOptions terminal;
    terminal.errorOnTerminal = true;
    const CliResult shown = RunCli({"run", "44", "--steps", "120"}, terminal);
    const CliResult piped = RunCli({"run", "44", "--steps", "120"});
    ASSERT_EQ(0, shown.status) << shown.err;
    ASSERT_EQ(0, piped.status);

    EXPECT_NE(std::string::npos, shown.err.find("\r[" + std::string(ProgressBar::k_width, '#') + "] 100%  120/120"));
    // The halfway state must have been drawn as well, so a bar that shows only its end does not
    // pass.
    EXPECT_NE(std::string::npos, shown.err.find("]  50%  60/120"));
    // The last thing on the line is blank, and nothing went to a new line.
    EXPECT_EQ('\r', shown.err.back());
    EXPECT_EQ(std::string::npos, shown.err.find('\n'));
    EXPECT_EQ("", piped.err);

    // Standard output is the same either way (the timings aside) and never carries the bar.
    EXPECT_EQ(std::string::npos, shown.out.find('\r'));
    const std::vector<std::string> a = Lines(shown.out);
    const std::vector<std::string> b = Lines(piped.out);
    ASSERT_EQ(a.size(), b.size());
    // The first six lines run from the scene to the heading of the averages. The timings after
    // them differ from run to run and are left out.
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(b[i], a[i]);
    }
}

TEST(ProgressBar, EverySteppingCommandShowsIt)
{
    ScratchFolder folder;
    CliOptions terminal;
    terminal.errorOnTerminal = true;
    const std::string path = folder.File("w.json");
    const CliResult saved = RunCli({"save", "44", "--steps", "10", "-o", path}, terminal);
    const CliResult loaded = RunCli({"load", path, "--steps", "20"}, terminal);
    EXPECT_NE(std::string::npos, saved.err.find("] 100%  10/10")) << saved.err;
    EXPECT_NE(std::string::npos, loaded.err.find("] 100%  20/20")) << loaded.err;
    // Errors still come as one line, after no bar.
    const CliResult failed = RunCli({"load", folder.File("none.json")}, terminal);
    EXPECT_EQ(1, failed.status);
    // The message stands at position 0, so no bar was drawn before the file turned out to be
    // unreadable.
    EXPECT_EQ(0u, failed.err.find("qorvath: cannot read"));
}
} // namespace
