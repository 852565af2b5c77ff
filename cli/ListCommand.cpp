#include "cli/CommandLine.h"
#include "cli/Commands.h"

#include "scenes/framework/TestEntries.h"

#include <cstdio>

namespace
{
const char* const k_usage =
    "Usage: qorvath list [--names]\n"
    "\n"
    "Prints the testbed's catalog of scenes, one \"index<TAB>title\" line each. The index, the\n"
    "exact title or the scene's name names it for 'qorvath run' and 'qorvath save'; a name stays\n"
    "with its scene when the catalog grows, where an index may not.\n"
    "\n"
    "  --names   print \"index<TAB>name<TAB>title\" lines instead\n";

const OptionRule k_namesOption = {"names", '\0', false};
} // namespace

int ListCommand(const std::vector<std::string>& words)
{
    ArgumentList arguments;
    int status = 0;
    if (!ParseCommandLine("list", words, {k_namesOption}, k_usage, 0, 0, &arguments, &status))
    {
        return status;
    }
    const bool names = arguments.Has("names");
    const int count = CountTestEntries();
    for (int i = 0; i < count; ++i)
    {
        if (names)
        {
            std::printf("%d\t%s\t%s\n", i, GetTestName(i), g_testEntries[i].title);
        }
        else
        {
            std::printf("%d\t%s\n", i, g_testEntries[i].title);
        }
    }
    return 0;
}
