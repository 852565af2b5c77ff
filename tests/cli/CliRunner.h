#pragma once

#include <string>
#include <vector>

// Runs the qorvath program as a user would, from a shell with no display, and collects what it wrote.
struct CliResult
{
    int status = -1;
    std::string out;
    std::string err;
};

struct CliOptions
{
    // Standard error on a pseudo-terminal instead of a pipe, as in an interactive shell.
    bool errorOnTerminal = false;
    // Working folder of the program; empty for the test's own.
    std::string folder;
};

CliResult RunCli(const std::vector<std::string>& arguments, const CliOptions& options = CliOptions());

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// The value after "<key> = " on the line that starts so, or "" when there is no such line.
std::string SummaryValue(const std::string& text, const std::string& key);

// A fresh folder for one test's files, removed with its contents at destruction.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

// A failed run as the program promises it: the exit status, nothing on standard output but what the serializer
// itself reports, and exactly one line on standard error that starts "qorvath: " and holds `fragment`.
struct ErrorCase
{
    std::vector<std::string> arguments;
    int status;
    std::string fragment;
};
void ExpectOneLineError(const CliResult& result, const ErrorCase& expected);
