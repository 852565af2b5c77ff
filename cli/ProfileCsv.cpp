#include "cli/ProfileCsv.h"

#include "cli/ProfileFields.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

ProfileCsv::~ProfileCsv()
{
    if (m_file != nullptr)
    {
        std::fclose(m_file);
    }
}

bool ProfileCsv::Open(const std::string& path, std::string* error)
{
    // Not waiting in open: a pipe that nobody reads from is refused rather than waited on forever.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        *error = errno == ENXIO ? "it is a pipe that no program reads from" : std::strerror(errno);
        return false;
    }
    // Once open, rows wait for a slow reader as they would for any writer.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || (m_file = ::fdopen(fd, "w")) == nullptr)
    {
        *error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    std::fputs("index", m_file);
    for (const ProfileField& field : k_profileFields)
    {
        std::fprintf(m_file, ",%s", field.column);
    }
    std::fputc('\n', m_file);
    return true;
}

void ProfileCsv::WriteRow(int step, const qxProfile& profile)
{
    std::fprintf(m_file, "%d", step);
    for (const ProfileField& field : k_profileFields)
    {
        std::fprintf(m_file, ",%.6f", static_cast<double>(profile.*field.member));
    }
    if (std::fputc('\n', m_file) == EOF)
    {
        m_failed = true;
    }
}

bool ProfileCsv::Close(std::string* error)
{
    // Cleared so that a stale errno is not reported; when a row has already failed, the flush is
    // skipped, this stays 0 and EIO is used.
    errno = 0;
    bool ok = !m_failed && std::fflush(m_file) == 0 && std::ferror(m_file) == 0;
    int reason = errno;
    // The handle is closed even after a failure, but an error from closing counts only if nothing
    // failed before.
    if (std::fclose(m_file) != 0 && ok)
    {
        ok = false;
        reason = errno;
    }
    m_file = nullptr;
    if (!ok)
    {
        *error = std::strerror(reason != 0 ? reason : EIO);
    }
    return ok;
}
