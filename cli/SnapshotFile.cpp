#include "cli/SnapshotFile.h"

#include "engine/dynamics/qxSnapshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool WriteSnapshotFile(const qxWorld& world, const std::string& path, std::string* reason)
{
    const std::vector<uint8_t> bytes = qxSaveSnapshot(world);
    if (bytes.empty())
    {
        *reason = "the world is in the middle of a step";
        return false;
    }
    const std::string partial = path + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr)
    {
        *reason = "cannot write " + partial + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
    {
        *reason = "cannot write " + partial + ": " + std::strerror(written ? errno : writeErrno);
        std::remove(partial.c_str());
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0)
    {
        *reason = "cannot replace " + path + ": " + std::strerror(errno);
        std::remove(partial.c_str());
        return false;
    }
    return true;
}
