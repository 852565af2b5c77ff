#include "CliRunner.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// The command lines of the README's qorvath section, as a reader would type them (comments dropped).
std::vector<std::vector<std::string>> ReadmeCommands()
{
    const std::string readme = ReadFile(QX_SOURCE_DIR "/README.md");
    const size_t start = readme.find("## The qorvath command");
    const size_t end = readme.find("\n## ", start + 1);
    std::vector<std::vector<std::string>> commands;
    // If no section follows, end is npos and the length reaches past the text, so substr takes all
    // that is left.
    for (const std::string& line : Lines(readme.substr(start, end - start)))
    {
        const std::string prefix = "    qorvath ";
        if (line.compare(0, prefix.size(), prefix) != 0)
        {
            continue;
        }
        // The text stops before a '#', or runs to the end of the line if there is none. Words are
        // split at blanks with no shell quoting, so an example with a quoted title would come
        // apart.
        std::istringstream words(line.substr(prefix.size(), line.find('#') - prefix.size()));
        std::vector<std::string> command;
        std::string word;
        while (words >> word)
        {
            command.push_back(word);
        }
        commands.push_back(command);
    }
    return commands;
}

TEST(Readme, ItsQorvathExamplesRunAsShownInOrder)
{
    const std::vector<std::vector<std::string>> commands = ReadmeCommands();
    std::string subcommands;
    for (const auto& command : commands)
    {
        subcommands += command[0] + " ";
    }
    EXPECT_EQ("list run save load save run ", subcommands);

    ScratchFolder folder;
    CliOptions options;
    options.folder = folder.Path();
    for (const auto& command : commands)
    {
        const CliResult result = RunCli(command, options);
        EXPECT_EQ(0, result.status) << command[0] << ": " << result.err;
    }
    EXPECT_EQ(601u, Lines(ReadFile(folder.File("p.csv"))).size());
    EXPECT_EQ('{', ReadFile(folder.File("dominos.json"))[0]);
    EXPECT_EQ("QXSNAP", ReadFile(folder.File("dominos.qxsnap")).substr(0, 6));
}
} // namespace
