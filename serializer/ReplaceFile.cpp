#include "serializer/ReplaceFile.h"

#include <cerrno>
#include <climits>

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
// The name starts with at most 100 bytes of the target's, so that it fits the file system's name limit (255 bytes)
// whatever the target's length.
int CreateScratch(const std::string& target, std::string* scratch)
{
    const size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string stem = target.substr(folder.size(), 100);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        *scratch = folder + stem + ".tmp" + std::to_string(long(::getpid())) + "-" + std::to_string(attempt);
        const int fd = ::open(scratch->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
        {
            return fd;
        }
    }
    return -1;
}

// The path a file name finally stands for, following the symbolic links at its end: a link to a file that does not
// exist yet stands for that file, which is then created. False for a loop of links (or a chain longer than the
// kernel follows) and for a link that cannot be read.
bool FollowLinks(const std::string& path, std::string* target)
{
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop)
    {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        {
            *target = current;
            return true;
        }
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), buffer, sizeof(buffer));
        if (n <= 0 || size_t(n) >= sizeof(buffer))
        {
            return false;
        }
        const std::string link(buffer, size_t(n));
        const size_t slash = current.find_last_of('/');
        // A relative link is relative to the folder that holds it.
        current = link[0] == '/' || slash == std::string::npos ? link : current.substr(0, slash + 1) + link;
    }
    errno = ELOOP;
    return false;
}
} // namespace

FileWrite ReplaceFile(const std::string& path, const std::string& text)
{
    // Links are followed to the file they name, so that the link stays a link.
    std::string target;
    if (!FollowLinks(path, &target))
    {
        return FileWrite::notOpened;
    }
    struct stat info;
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode))
    {
        // Not waiting in open: a pipe that nobody reads from is refused (ENXIO) rather than waited on forever.
        const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
        {
            return FileWrite::notOpened;
        }
        // Once open, writes wait for a slow reader as they would for any writer.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        {
            ::close(fd);
            return FileWrite::notOpened;
        }
        return WriteAndClose(fd, text, false) ? FileWrite::written : FileWrite::notWritten;
    }
    // A file that may not be written keeps its contents, as it would for a plain open for writing.
    if (exists && ::access(target.c_str(), W_OK) != 0)
    {
        return FileWrite::notOpened;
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
