#pragma once

#include <string>

namespace serivo
{
enum class FileWrite
{
    written,
    // The file (or the scratch file beside it) could not be created or opened for writing.
    notOpened,
    // Writing, flushing or closing failed; the file holds what it held before.
    notWritten
};

// Replaces a file's contents with text so that the file holds either its old contents or the whole new text, never
// a part: the text goes into a new file in the same folder, which is renamed over the target only after it was
// completely written, flushed and closed. Symbolic links are followed to the file they name (created if it does not
// exist yet); a loop of links is not opened. A target that exists and is no regular file (a device such as /dev/full,
// a pipe) cannot be replaced and is written in place; a pipe only while some program reads from it.
FileWrite ReplaceFile(const std::string& path, const std::string& text);
} // namespace serivo
