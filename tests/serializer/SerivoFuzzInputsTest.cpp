// Every input the reader's fuzz target has crashed on, and its seed documents, replayed through the same steps.
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "tests/serializer/support/FuzzDocument.h"
#include "tests/serializer/support/SerializerWorlds.h"

namespace
{
// Lists the names straight from readdir, in no fixed order and without descending into subfolders.
// A folder that cannot be opened yields an empty list rather than an error, so the caller has to
// check that something was found.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> paths;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            if (entry->d_name[0] != '.')
            {
                paths.push_back(folder + "/" + entry->d_name);
            }
        }
        closedir(dir);
    }
    return paths;
}

TEST(SerivoFuzzInputsTest, KeptInputsReadStepAndRewriteSoundly)
{
    const std::string root = std::string(QX_SOURCE_DIR) + "/tests/serializer/";
    int replayed = 0;
    for (const char* folder : {"fuzz/crashes", "fuzz/seeds", "expected"})
    {
        for (const std::string& path : FilesIn(root + folder))
        {
            SCOPED_TRACE(path);
            const std::string text = qxtest::ReadFileText(path);
            qxtest::CapturedOutput(
                [&] { qxtest::FuzzDocument(reinterpret_cast<const uint8_t*>(text.data()), text.size()); });
            ++replayed;
        }
    }
    // An unopened folder adds nothing to the loop and fails nothing, so this floor is what catches
    // a wrong root path that would otherwise pass with no input replayed.
    EXPECT_GT(replayed, 20);
}
} // namespace
