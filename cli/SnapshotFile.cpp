#include "cli/SnapshotFile.h"

#include "engine/dynamics/qxSnapshot.h"
#include "serializer/ReplaceFile.h"

#include <cerrno>
#include <cstring>

bool WriteSnapshotFile(const qxWorld& world, const std::string& path, std::string* reason)
{
    const std::vector<uint8_t> bytes = qxSaveSnapshot(world);
    if (bytes.empty())
    {
        *reason = "the world is in the middle of a step";
        return false;
    }
    // The same replacement as a JSON document's: the old file or the whole snapshot, never a part.
    errno = 0;
    switch (serivo::ReplaceFile(path, std::string(bytes.begin(), bytes.end())))
    {
    case serivo::FileWrite::written:
        return true;
    case serivo::FileWrite::notOpened:
        *reason = "cannot open " + path + (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    default:
        *reason = "cannot write " + path + (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
}
