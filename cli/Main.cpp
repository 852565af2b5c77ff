#include "cli/Commands.h"
#include "cli/ExitStatus.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace
{
const char* const k_usage =
    "Usage: qorvath COMMAND [ARGUMENTS]\n"
    "\n"
    "Runs the testbed's scenes without a window, times them, and saves or loads worlds as JSON documents\n"
    "or world snapshots.\n"
    "\n"
    "Commands:\n"
    "  list                                       the catalog of scenes, one \"index<TAB>title\" line each\n"
    "  run SCENE [--steps N] [--hz H] [--csv F]   step a scene headless; print its summary and timings\n"
    "  run --from FILE [--steps N] ...            the same for the world of a file\n"
    "  save SCENE [--steps N] -o FILE [--hex]     step a scene, then write its world as JSON\n"
    "  save SCENE -o FILE --snapshot              ... or as a snapshot that continues bit for bit\n"
    "  load FILE [--steps N] [--dump]             read a world document or snapshot, step it, summarise\n"
    "\n"
    "'qorvath COMMAND --help' (or 'qorvath help COMMAND') tells more about each.\n"
    "Exit status: 0 done, 1 unknown scene or unusable file, 2 bad arguments.\n";

struct Command
{
    const char* name;
    int (*run)(const std::vector<std::string>&);
};

// A new subcommand needs an entry here for Dispatch and its own line in k_usage, which is separate
// text.
const Command k_commands[] = {
    {"list", ListCommand},
    {"run", RunCommand},
    {"save", SaveCommand},
    {"load", LoadCommand},
};

int Dispatch(int argc, char** argv)
{
    if (argc < 2)
    {
        return Fail(k_exitUsage, "no command given (see 'qorvath --help')");
    }
    std::string name = argv[1];
    std::vector<std::string> words(argv + 2, argv + argc);
    // "help COMMAND" is "COMMAND --help".
    if (name == "help" && !words.empty())
    {
        // "help run" becomes the name "run" with the single word "--help"; the name is copied
        // before `words` is overwritten. "help" alone skips this and gets the general usage.
        name = words[0];
        words = {"--help"};
    }
    if (name == "--help" || name == "-h" || name == "help")
    {
        std::fputs(k_usage, stdout);
        return k_exitOk;
    }
    for (const Command& command : k_commands)
    {
        if (name == command.name)
        {
            return command.run(words);
        }
    }
    return Fail(k_exitUsage, "unknown command '%.80s' (see 'qorvath --help')", name.c_str());
}
} // namespace

int main(int argc, char** argv)
{
    int status = k_exitFailure;
    try
    {
        status = Dispatch(argc, argv);
    }
    catch (const std::exception& e)
    {
        // Nothing here is meant to throw; should something (memory, say), the user still gets one line.
        status = Fail(k_exitFailure, "stopped: %s", e.what());
    }
    // Output that cannot be written (a closed pipe, a full disk) is a failure too.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
    {
        // A command that already failed keeps its own status and message; only a success is turned
        // into a failure.
        if (status == k_exitOk)
        {
            status = Fail(k_exitFailure, "could not write the output: %s", std::strerror(errno));
        }
    }
    return status;
}
