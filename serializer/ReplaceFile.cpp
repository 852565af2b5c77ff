#include "serializer/ReplaceFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace serivo
{
namespace
{
bool WriteAll(int fd, const std::string& text)
{
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0)
    {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return false;
        }
        data += n;
        left -= size_t(n);
    }
    return true;
}

// Writes, flushes and closes; the descriptor is closed whatever happens.
bool WriteAndClose(int fd, const std::string& text, bool flush)
{
    bool ok = WriteAll(fd, text);
    if (ok && flush && ::fsync(fd) != 0)
    {
        ok = false;
    }
    if (::close(fd) != 0)
    {
        ok = false;
    }
    return ok;
}

// Opens a new file next to the target under a name nobody holds; the permissions follow the umask as for any new file.
int CreateScratch(const std::string& target, std::string* scratch)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        *scratch = target + ".tmp" + std::to_string(long(::getpid())) + "-" + std::to_string(attempt);
        const int fd = ::open(scratch->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
        {
            return fd;
        }
    }
    return -1;
}
} // namespace

FileWrite ReplaceFile(const std::string& path, const std::string& text)
{
    std::string target = path;
    struct stat info;
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode))
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
        {
            return FileWrite::notOpened;
        }
        return WriteAndClose(fd, text, false) ? FileWrite::written : FileWrite::notWritten;
    }
    if (exists)
    {
        // A file that may not be written keeps its contents, as it would for a plain open for writing.
        if (::access(path.c_str(), W_OK) != 0)
        {
            return FileWrite::notOpened;
        }
        // Replace the file a symbolic link names, not the link.
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr)
        {
            target = resolved;
        }
    }

    std::string scratch;
    const int fd = CreateScratch(target, &scratch);
    if (fd < 0)
    {
        return FileWrite::notOpened;
    }
    if (exists)
    {
        ::fchmod(fd, info.st_mode & 07777);
    }
    if (!WriteAndClose(fd, text, true) || ::rename(scratch.c_str(), target.c_str()) != 0)
    {
        ::unlink(scratch.c_str());
        return FileWrite::notWritten;
    }
    return FileWrite::written;
}
} // namespace serivo
