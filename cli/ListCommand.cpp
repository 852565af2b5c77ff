#include "cli/CommandLine.h"
#include "cli/Commands.h"

#include "scenes/framework/TestEntries.h"

#include <cstdio>

namespace
{
const char* const k_usage = "Usage: qorvath list\n"
                            "\n"
                            "Prints the testbed's catalog of scenes, one \"index<TAB>title\" line each. Either the\n"
                            "index or the exact title names a scene for 'qorvath run' and 'qorvath save'.\n";
} // namespace

int ListCommand(const std::vector<std::string>& words)
{
    ArgumentList arguments;
    int status = 0;
    if (!ParseCommandLine("list", words, {}, k_usage, 0, 0, &arguments, &status))
    {
        return status;
    }
    const int count = CountTestEntries();
    for (int i = 0; i < count; ++i)
    {
        std::printf("%d\t%s\n", i, g_testEntries[i].title);
    }
    return 0;
}
