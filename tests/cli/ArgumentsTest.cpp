/*
 * Checks the command-line parser against a table of word lists and the results expected from each.
 * Every row runs through one parameterised test body, which parses the words with a fixed set of
 * option rules and compares the return value, error text, positionals, option values and help
 * flag. A new case needs just a new row.
 */
#include "cli/Arguments.h"

#include <gtest/gtest.h>

namespace
{
// Each rule holds the long name, the short letter and whether a value must follow; '\0' stands for
// no short letter, so only "output" can be written as -o.
const std::vector<OptionRule> k_rules = {{"steps", '\0', true}, {"output", 'o', true}, {"hex", '\0', false}};

struct ParseCase
{
    // The table fills these fields by position, so a change of their order must be made in every
    // row too.
    std::vector<std::string> words;
    bool ok;
    std::string error;
    std::vector<std::string> positionals;
    std::string steps;  // "" when absent
    std::string output; // "" when absent
    bool hex;
    bool help;
};

class ArgumentsParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ArgumentsParse, SplitsOptionsFromWords)
{
    const ParseCase& c = GetParam();
    ArgumentList arguments;
    // These are EXPECT checks, so the rest still run when Parse fails. Error rows thus also fix
    // what is kept: after a second --steps, the first value "1" remains.
    EXPECT_EQ(c.ok, arguments.Parse(c.words, k_rules));
    EXPECT_EQ(c.error, arguments.Error());
    EXPECT_EQ(c.positionals, arguments.Positionals());
    // Value may give a null pointer, which must not be dereferenced; it is compared as "", just
    // like an empty value.
    const std::string* steps = arguments.Value("steps");
    EXPECT_EQ(c.steps, steps ? *steps : "");
    const std::string* output = arguments.Value("output");
    EXPECT_EQ(c.output, output ? *output : "");
    EXPECT_EQ(c.hex, arguments.Has("hex"));
    EXPECT_EQ(c.help, arguments.HelpRequested());
}

// Among the rules fixed here: "--" makes all later words positionals, a lone "-" is a positional,
// and of two unknown options the first is the one reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentsParse,
    ::testing::Values(
        ParseCase{{}, true, "", {}, "", "", false, false},
        ParseCase{{"33", "--steps", "10"}, true, "", {"33"}, "10", "", false, false},
        ParseCase{{"--steps=10", "Pyramid"}, true, "", {"Pyramid"}, "10", "", false, false},
        // Values may look like options or be empty: the reader of the value judges them.
        ParseCase{{"--steps", "-5"}, true, "", {}, "-5", "", false, false},
        ParseCase{{"--steps="}, true, "", {}, "", "", false, false},
        ParseCase{{"-o", "w.json", "--hex", "x"}, true, "", {"x"}, "", "w.json", true, false},
        ParseCase{{"--output", "w.json"}, true, "", {}, "", "w.json", false, false},
        ParseCase{{"--", "--steps", "-"}, true, "", {"--steps", "-"}, "", "", false, false},
        ParseCase{{"-"}, true, "", {"-"}, "", "", false, false},
        ParseCase{{"--steps"}, false, "option --steps needs a value", {}, "", "", false, false},
        ParseCase{{"-o"}, false, "option -o needs a value", {}, "", "", false, false},
        ParseCase{{"--bogus", "--frob"}, false, "unknown option --bogus", {}, "", "", false, false},
        ParseCase{{"--bogus=3"}, false, "unknown option --bogus", {}, "", "", false, false},
        ParseCase{{"-x"}, false, "unknown option -x", {}, "", "", false, false},
        ParseCase{{"-oo"}, false, "unknown option -oo", {}, "", "", false, false},
        ParseCase{{"--hex=1"}, false, "option --hex takes no value", {}, "", "", false, false},
        ParseCase{{"--steps", "1", "--steps=2"}, false, "option --steps is given twice", {}, "1", "", false, false},
        // Help is noticed wherever it stands, errors or not.
        ParseCase{{"--bogus", "-h"}, false, "unknown option --bogus", {}, "", "", false, true},
        ParseCase{{"x", "--help"}, true, "", {"x"}, "", "", false, true}));
} // namespace
