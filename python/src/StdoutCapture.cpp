/*
 * Collects what a callback prints by pointing the standard output descriptor at a temporary file,
 * running the callback, restoring the descriptor and reading the file back.
 */
#include "python/src/StdoutCapture.h"

#include <cstdio>
#include <stdexcept>

#include <unistd.h>

namespace qxpy
{
std::string CaptureStdout(const std::function<void()>& write)
{
    std::FILE* scratch = std::tmpfile();
    if (scratch == nullptr)
    {
        throw std::runtime_error("no scratch file for the captured output");
    }
    // Text buffered before the call goes to the old destination; without this flush it would turn
    // up in the result.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    if (saved < 0 || dup2(fileno(scratch), STDOUT_FILENO) < 0)
    {
        if (saved >= 0)
        {
            close(saved);
        }
        std::fclose(scratch);
        throw std::runtime_error("standard output could not be redirected");
    }
    // Restored whatever write does, so that an exception cannot leave the process writing into the scratch file.
    struct Restore
    {
        int saved;
        ~Restore()
        {
            std::fflush(stdout);
            dup2(saved, STDOUT_FILENO);
            close(saved);
        }
    };
    {
        // This scope closes before the read below, so the flush in Restore has already moved the
        // last buffered text into the scratch file.
        Restore restore{saved};
        write();
    }
    std::string text;
    std::rewind(scratch);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), scratch)) > 0)
    {
        text.append(buffer, n);
    }
    std::fclose(scratch);
    return text;
}
} // namespace qxpy
