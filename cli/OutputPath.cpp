/*
 * Tests a destination with stat and access before it is written, creating nothing. The path itself
 * may be absent, but its parent must be an existing, writable folder.
 */
#include "cli/OutputPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool CheckOutputPath(const std::string& path, std::string* reason)
{
    if (path.empty())
    {
        *reason = "the output file name is empty";
        return false;
    }
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    {
        *reason = path + " is a folder";
        return false;
    }
    const size_t slash = path.find_last_of('/');
    // "out.json" gives ".", "/out.json" gives "/", and "a/b.json" gives "a".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    if (::stat(folder.c_str(), &info) != 0)
    {
        *reason = "cannot use the folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode))
    {
        *reason = folder + " is not a folder";
        return false;
    }
    // Creating a file in a folder takes both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
    {
        *reason = "cannot write into the folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
