/*
 * Turns a world's dump back into a running program and collects what that program prints. The dump
 * text is captured from standard output, pasted into a generated source file, then compiled and
 * run through the shell, and the logs are read back into the result. The stages pass data through
 * files sharing one base path, so two calls with the same name and binary folder overwrite each
 * other's files.
 */
#include "tests/support/DumpCompiler.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace qxtest
{
namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Gives the exit status, 0 to 255, or -1 when no child process could be created or the shell did
// not exit normally, so comparing with 0 covers every failure.
int RunShell(const std::string& command)
{
    int status = std::system(command.c_str());
    if (status == -1)
    {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

std::string CaptureDump(qxWorld* world)
{
    // Text already buffered has to leave before the capture begins; otherwise it would turn up
    // inside the dump and be compiled as C++.
    fflush(stdout);
    testing::internal::CaptureStdout();
    world->Dump();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

DumpProgramResult CompileAndRunDump(const DumpToolchain& toolchain, const std::string& name,
                                    const std::string& dumpText, const std::string& extraMain)
{
    DumpProgramResult result;

    std::string dir = toolchain.binaryDir + "/dump_programs";
    // The result is ignored because the folder may exist from an earlier call. Only this last
    // level is created, so binaryDir itself must exist.
    mkdir(dir.c_str(), 0755);
    std::string base = dir + "/" + name;
    std::string source = base + ".cpp";
    std::string program = base + ".run";
    std::string compileLog = base + ".compile.txt";
    std::string runLog = base + ".out.txt";

    {
        // The enclosing block closes the stream, so the whole source is written out before the
        // compiler opens it.
        std::ofstream out(source.c_str());
        out << "#include \"tests/support/DumpCompiler.h\"\n"
               "#include \"engine/joints/qxDistanceJoint.h\"\n"
               "#include \"engine/joints/qxFrictionJoint.h\"\n"
               "#include \"engine/joints/qxGearJoint.h\"\n"
               "#include \"engine/joints/qxMouseJoint.h\"\n"
               "#include \"engine/joints/qxPrismaticJoint.h\"\n"
               "#include \"engine/joints/qxPulleyJoint.h\"\n"
               "#include \"engine/joints/qxRevoluteJoint.h\"\n"
               "#include \"engine/joints/qxRopeJoint.h\"\n"
               "#include \"engine/joints/qxWeldJoint.h\"\n"
               "#include \"engine/joints/qxWheelJoint.h\"\n"
               "#include <cstdio>\n"
               "\n"
               "struct DumpedScene\n"
               "{\n"
               "    qxWorld* m_world;\n"
               "    void Build()\n"
               "    {\n"
            << dumpText
            << "    }\n"
               "};\n"
               "\n"
               "int main()\n"
               "{\n"
               "    qxWorld rebuilt(qxVec2(0.0f, 0.0f));\n"
               "    DumpedScene scene;\n"
               "    scene.m_world = &rebuilt;\n"
               "    scene.Build();\n"
               "    qxWorld* world = &rebuilt;\n"
               "    std::fputs(qxtest::DescribeWorld(world, true).c_str(), stdout);\n"
            << extraMain
            << "\n"
               "    (void)world;\n"
               "    return 0;\n"
               "}\n";
    }

    // The library follows the source because linkers may resolve symbols from left to right.
    std::string compile = toolchain.compiler + " " + toolchain.flags + " -w -I" + toolchain.sourceDir + " -o " +
                          program + " " + source + " " + toolchain.library + " -lm > " + compileLog + " 2>&1";
    int compileStatus = RunShell(compile);
    result.compilerOutput = ReadFile(compileLog);
    result.compiled = compileStatus == 0;
    if (!result.compiled)
    {
        // exitCode stays -1 and output stays empty here.
        return result;
    }

    result.exitCode = RunShell(program + " > " + runLog + " 2>&1");
    result.output = ReadFile(runLog);
    return result;
}
} // namespace qxtest
