#include "CliRunner.h"

#include <gtest/gtest.h>

namespace
{
TEST(Program, HelpOfTheProgramAndOfEveryCommandGoesToStandardOutput)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--help"}, "Usage: qorvath COMMAND"},
        {{"-h"}, "Usage: qorvath COMMAND"},
        {{"help"}, "Usage: qorvath COMMAND"},
        {{"help", "save"}, "Usage: qorvath save"},
        {{"list", "--help"}, "Usage: qorvath list"},
        {{"run", "--help"}, "Usage: qorvath run SCENE [--steps N] [--hz H] [--solver S] [--threads N] [--csv FILE]"},
        {{"save", "-h"}, "Usage: qorvath save SCENE [--steps N] [--hz H] [--solver S] [--threads N] -o FILE [--hex | --snapshot]"},
        {{"load", "--help"}, "Usage: qorvath load FILE [--steps N] [--hz H] [--solver S] [--threads N] [--dump]"},
        // Help wins over everything else on the line, even over mistakes and missing arguments.
        {{"run", "--bogus", "--help"}, "Usage: qorvath run"},
        {{"save", "--help"}, "Usage: qorvath save"},
        {{"load", "no-such-file.json", "--steps", "x", "--help"}, "Usage: qorvath load"},
    };
    for (const auto& c : cases)
    {
        const CliResult result = RunCli(c.first);
        EXPECT_EQ(0, result.status) << c.second;
        EXPECT_EQ(0u, result.out.find(c.second)) << result.out;
        EXPECT_EQ("", result.err) << c.second;
    }
}

TEST(Program, CommandsAreNamedAndKnown)
{
    // The first word is taken as the command whatever it looks like, so "--steps" is reported as
    // an unknown command and not as an option. Names are case-sensitive, hence the refusal of
    // "RUN".
    const ErrorCase cases[] = {
        {{}, 2, "no command given"},
        {{"bogus"}, 2, "unknown command 'bogus'"},
        {{"RUN", "33"}, 2, "unknown command 'RUN'"},
        {{"--steps", "5"}, 2, "unknown command '--steps'"},
        {{"help", "bogus"}, 2, "unknown command 'bogus'"},
    };
    for (const ErrorCase& c : cases)
    {
        ExpectOneLineError(RunCli(c.arguments), c);
    }
}
} // namespace
