#include "CliRunner.h"

#include "scenes/framework/TestEntries.h"

#include <gtest/gtest.h>

namespace
{
TEST(ListCommand, PrintsTheWholeCatalogAsIndexTabTitle)
{
    const CliResult result = RunCli({"list"});
    ASSERT_EQ(0, result.status);
    EXPECT_EQ("", result.err);
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(size_t(CountTestEntries()), lines.size());
    for (int i = 0; i < CountTestEntries(); ++i)
    {
        EXPECT_EQ(std::to_string(i) + "\t" + g_testEntries[i].title, lines[size_t(i)]);
    }
    // The loop compares against the same table the program uses, so these literal titles are what
    // notices a catalog that was reordered or extended.
    EXPECT_EQ("0\tHovercar suspension", lines.front());
    EXPECT_EQ("49\tAdd Pair Stress Test", lines.back());
}

TEST(ListCommand, NamesAddsEachScenesStableNameBetweenIndexAndTitle)
{
    const CliResult result = RunCli({"list", "--names"});
    ASSERT_EQ(0, result.status);
    EXPECT_EQ("", result.err);
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(size_t(CountTestEntries()), lines.size());
    for (int i = 0; i < CountTestEntries(); ++i)
    {
        EXPECT_EQ(std::to_string(i) + "\t" + GetTestName(i) + "\t" + g_testEntries[i].title, lines[size_t(i)]);
    }
    EXPECT_EQ("33\tpyramid\tPyramid", lines[33]);
    EXPECT_EQ("49\tadd-pair-stress-test\tAdd Pair Stress Test", lines.back());
}

TEST(ListCommand, TakesNoWordsAndNoOptionButNames)
{
    const ErrorCase cases[] = {
        {{"list", "extra"}, 2, "list: unexpected argument 'extra'"},
        {{"list", "--names", "extra"}, 2, "list: unexpected argument 'extra'"},
        {{"list", "--names=yes"}, 2, "option --names takes no value"},
        {{"list", "--steps", "5"}, 2, "list: unknown option --steps"},
    };
    for (const ErrorCase& c : cases)
    {
        ExpectOneLineError(RunCli(c.arguments), c);
    }
}
} // namespace
