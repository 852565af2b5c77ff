/*
 * Runs the command-line program as a child process for the tests and gathers its output, errors
 * and exit status. RunCli prepares the descriptors, arguments and environment, forks, drains both
 * streams and then waits for the child. The other functions work on what a run leaves behind: they
 * split and search its text, read and write files in a scratch folder, and check the form of a
 * failure.
 */
#include "CliRunner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace
{
// Reads both descriptors to their ends, whichever fills first, so that neither side of the child blocks.
void Drain(int outFd, int errFd, std::string* out, std::string* err)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {out, err};
    int open = 2;
    while (open > 0)
    {
        if (::poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR)
            {
                // A signal interrupted the wait, which is no end of data, so poll again.
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i)
        {
            // Reading only where poll reported something keeps a quiet stream from blocking the
            // other one. A hang-up also sets revents, so the end of a stream is noticed here.
            if (fds[i].fd < 0 || fds[i].revents == 0)
            {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof(buffer));
            if (n > 0)
            {
                sinks[i]->append(buffer, size_t(n));
            }
            else if (n == 0 || errno != EINTR)
            {
                // A pseudo-terminal reports EIO once its other side is closed: that is its end.
                ::close(fds[i].fd);
                // poll skips negative descriptors, so a finished stream is no longer watched while
                // the other goes on.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

std::vector<char*> EnvironmentWithoutDisplay(std::vector<std::string>* storage)
{
    for (char** e = environ; *e != nullptr; ++e)
    {
        // The eight characters include the equals sign, so a variable whose name merely begins
        // with DISPLAY is kept.
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
        {
            storage->push_back(*e);
        }
    }
    // Pointers are taken only once storage is complete, since a growing vector may move its
    // strings. The caller must keep storage alive and unchanged as long as it uses env.
    std::vector<char*> env;
    for (std::string& s : *storage)
    {
        env.push_back(&s[0]);
    }
    env.push_back(nullptr);
    return env;
}
} // namespace

CliResult RunCli(const std::vector<std::string>& arguments, const CliOptions& options)
{
    CliResult result;
    int outPipe[2];
    int errPipe[2];
    if (::pipe(outPipe) != 0)
    {
        return result;
    }
    int errSlave = -1;
    if (options.errorOnTerminal)
    {
        // A pseudo-terminal stands in for the error pipe: the child writes to the slave and the
        // parent reads from the master. O_NOCTTY keeps it from becoming the controlling terminal
        // of the test process.
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        {
            return result;
        }
        errSlave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        errPipe[0] = master;
        errPipe[1] = errSlave;
    }
    else if (::pipe(errPipe) != 0)
    {
        return result;
    }

    std::vector<std::string> words = {QX_CLI_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words)
    {
        argv.push_back(&w[0]);
    }
    // execve finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    std::vector<std::string> envStorage;
    std::vector<char*> env = EnvironmentWithoutDisplay(&envStorage);

    const pid_t pid = ::fork();
    if (pid == 0)
    {
        // Standard input is empty, so a child that reads it gets an end of file instead of
        // waiting.
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        // Exit status 126 tells a failed folder change from 127, a program that could not be
        // started.
        if (!options.folder.empty() && ::chdir(options.folder.c_str()) != 0)
        {
            ::_exit(126);
        }
        ::execve(argv[0], argv.data(), env.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // The parent has closed its own write ends by now, or the streams would never end. Draining
    // must come before waitpid, because a child facing a full pipe would block and never exit.
    Drain(outPipe[0], errPipe[0], &result.out, &result.err);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal is reported the way shells do it: signal 11 gives 139.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// A final newline adds no empty line: "a\nb" and "a\nb\n" both give two lines, and empty text
// gives none.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        lines.push_back(line);
    }
    return lines;
}

// Returns the rest of the first line that starts with the key and " = ", so "steps = 10" gives
// "10" for "steps". Without such a line the result is empty.
std::string SummaryValue(const std::string& text, const std::string& key)
{
    const std::string prefix = key + " = ";
    for (const std::string& line : Lines(text))
    {
        if (line.compare(0, prefix.size(), prefix) == 0)
        {
            return line.substr(prefix.size());
        }
    }
    return "";
}

ScratchFolder::ScratchFolder()
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/qorvath-cli-XXXXXX";
    m_path = ::mkdtemp(pattern);
}

ScratchFolder::~ScratchFolder()
{
    const std::string command = "rm -rf '" + m_path + "'";
    if (std::system(command.c_str()) != 0)
    {
        // A leftover folder in /tmp harms nothing.
    }
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of this statement, so the text is handed over before
    // the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

void ExpectOneLineError(const CliResult& result, const ErrorCase& expected)
{
    std::string shown;
    for (const std::string& a : expected.arguments)
    {
        shown += " " + a;
    }
    EXPECT_EQ(expected.status, result.status) << shown;
    const std::vector<std::string> lines = Lines(result.err);
    // ASSERT leaves the function here, so that lines[0] below is not read from an empty list.
    ASSERT_EQ(1u, lines.size()) << shown << "\n" << result.err;
    EXPECT_EQ(0u, lines[0].find("qorvath: ")) << shown << "\n" << lines[0];
    EXPECT_NE(std::string::npos, lines[0].find(expected.fragment)) << shown << "\n" << lines[0];
    EXPECT_EQ(std::string::npos, result.out.find("bodies/contacts/joints")) << shown << ": no summary on failure";
}
