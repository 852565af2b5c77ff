#pragma once

#include <string>

namespace serivo
{
enum class FileRead
{
    read,
    // The file could not be opened (missing, no permission); errno-style reason in *error.
    notOpened,
    // A folder.
    folder,
    // Neither a file nor a folder: a device such as /dev/zero (which never ends) or a pipe (which may wait for a
    // writer forever). Refused before anything is read.
    notRegular,
    // Reading failed part way; errno-style reason in *error.
    notRead
};

// Reads a whole regular file into *text. Opening never waits (a pipe without a writer would hold it), and nothing
// but a regular file is read.
FileRead ReadRegularFile(const std::string& path, std::string* text, int* error);
} // namespace serivo
