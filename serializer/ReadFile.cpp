#include "serializer/ReadFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace serivo
{
FileRead ReadRegularFile(const std::string& path, std::string* text, int* error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        *error = errno;
        return FileRead::notOpened;
    }
    // Asked of the open descriptor, so that what is checked is what is read.
    struct stat info;
    if (::fstat(fd, &info) != 0)
    {
        *error = errno;
        ::close(fd);
        return FileRead::notOpened;
    }
    if (!S_ISREG(info.st_mode))
    {
        ::close(fd);
        return S_ISDIR(info.st_mode) ? FileRead::folder : FileRead::notRegular;
    }
    std::string contents;
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n > 0)
        {
            contents.append(buffer, size_t(n));
            continue;
        }
        if (n == 0)
        {
            break;
        }
        if (errno == EINTR)
        {
            continue;
        }
        *error = errno;
        ::close(fd);
        return FileRead::notRead;
    }
    ::close(fd);
    *text = std::move(contents);
    return FileRead::read;
}
} // namespace serivo
