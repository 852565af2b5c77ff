// Documents in files: the same text as in strings, and a failed write never costs the file its old contents.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "serializer/Serivo.h"
#include "tests/serializer/support/SerializerWorlds.h"

namespace
{
using qxtest::CapturedOutput;
using qxtest::ReadFileText;

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so its text can be read as soon as this returns. Existing contents are replaced.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Names come in directory order, unsorted. A folder that cannot be opened gives an empty list,
// which still fails the comparisons with a single "world.json". Those comparisons show that a
// write leaves no extra file beside the document.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
            {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    return names;
}

// Makes a folder refuse new entries, even for root (through the immutable attribute, where the file system has it).
class ReadOnlyFolder
{
public:
    // Mode bits stop an ordinary user, but root passes permission checks, so the probe decides
    // whether the immutable attribute is needed too. If setting it fails, the folder stays
    // writable, and the caller must ask Writable() before relying on it.
    explicit ReadOnlyFolder(const std::string& path) : m_path(path)
    {
        chmod(path.c_str(), 0555);
        if (!Writable())
        {
            return;
        }
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            // The bit is added to the flags just read, because the set call writes the whole flag
            // word and would otherwise drop the folder's other attributes.
            flags |= FS_IMMUTABLE_FL;
            m_immutable = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
        {
            close(fd);
        }
    }
    ~ReadOnlyFolder()
    {
        // The attribute has to go before the chmod below, since an immutable folder refuses mode
        // changes. It is cleared only if the constructor managed to set it.
        if (m_immutable)
        {
            const int fd = open(m_path.c_str(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
            {
                flags &= ~FS_IMMUTABLE_FL;
                ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
            {
                close(fd);
            }
        }
        chmod(m_path.c_str(), 0755);
    }
    // Whether a new file can still be made in the folder.
    bool Writable() const
    {
        const std::string probe = m_path + "/probe";
        // O_EXCL makes a leftover "probe" entry count as not writable, so the name must be free.
        // The file is unlinked at once to keep it out of later folder listings.
        const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
        {
            return false;
        }
        close(fd);
        unlink(probe.c_str());
        return true;
    }

private:
    std::string m_path;
    bool m_immutable = false;
};

TEST(SerivoFileTest, FileHoldsTheStringTextAndReadsBack)
{
    const std::string folder = qxtest::ScratchFolder("text");
    const std::string path = folder + "/world.json";
    // The long filler exposes a write that does not truncate: any x left after the new text would
    // break the equality below.
    WriteText(path, std::string(100000, 'x'));
    for (bool plain : {true, false})
    {
        Serivo serializer(plain);
        std::unique_ptr<qxWorld> world = qxtest::RichWorld(&serializer);
        ASSERT_TRUE(serializer.writeToFile(world.get(), path.c_str()));
        const std::string text = ReadFileText(path);
        EXPECT_EQ(serializer.writeToString(world.get()), text);
        std::unique_ptr<qxWorld> read;
        CapturedOutput([&] { read.reset(serializer.readFromFile(path.c_str())); });
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(world->GetBodyCount(), read->GetBodyCount());
        EXPECT_EQ(world->GetJointCount(), read->GetJointCount());
    }
    EXPECT_EQ(std::vector<std::string>{"world.json"}, FolderEntries(folder));
}

TEST(SerivoFileTest, ReplacingKeepsTheFilesPermissionsAndFollowsLinks)
{
    const std::string folder = qxtest::ScratchFolder("replace");
    const std::string path = folder + "/world.json";
    WriteText(path, "old");
    // A mode of 0640 differs from the 0644 that a new file commonly gets (0666 under umask 022),
    // so a replacement that lost the old mode would show.
    chmod(path.c_str(), 0640);
    const std::string link = folder + "/link.json";
    // The relative target resolves against the link's own folder, not the working directory.
    ASSERT_EQ(0, symlink("world.json", link.c_str()));
    std::unique_ptr<qxWorld> world = qxtest::EmptyWorld();
    Serivo serializer(true);
    ASSERT_TRUE(serializer.writeToFile(world.get(), link.c_str()));
    EXPECT_EQ(serializer.writeToString(world.get()), ReadFileText(path));
    struct stat info;
    // lstat examines the link itself, while the stat below follows it to the file. The mask there
    // strips the file type: 0100640 & 07777 is 0640.
    ASSERT_EQ(0, lstat(link.c_str(), &info));
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(0, stat(path.c_str(), &info));
    EXPECT_EQ(0640u, info.st_mode & 07777);
}

TEST(SerivoFileTest, LinksToAFileNotYetThereAreWrittenThroughAndLoopsRefused)
{
    const std::string folder = qxtest::ScratchFolder("links");
    std::unique_ptr<qxWorld> world = qxtest::EmptyWorld();
    Serivo serializer(true);
    // A dangling link, and a chain of two links ending in a file not made yet: the file is created, the links stay.
    const std::string dangling = folder + "/dangling.json";
    const std::string chain = folder + "/chain.json";
    ASSERT_EQ(0, symlink("target.json", dangling.c_str()));
    ASSERT_EQ(0, symlink((folder + "/middle.json").c_str(), chain.c_str()));
    ASSERT_EQ(0, symlink("far.json", (folder + "/middle.json").c_str()));
    for (const auto& [link, target] : {std::make_pair(dangling, folder + "/target.json"),
                                       std::make_pair(chain, folder + "/far.json")})
    {
        ASSERT_TRUE(serializer.writeToFile(world.get(), link.c_str())) << link;
        struct stat info;
        ASSERT_EQ(0, lstat(link.c_str(), &info));
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << link;
        EXPECT_EQ(serializer.writeToString(world.get()), ReadFileText(target)) << link;
    }

    // A loop never names a file: refused, and both links stay links.
    const std::string a = folder + "/a.json";
    const std::string b = folder + "/b.json";
    ASSERT_EQ(0, symlink("b.json", a.c_str()));
    ASSERT_EQ(0, symlink("a.json", b.c_str()));
    bool written = true;
    const std::string output = CapturedOutput([&] { written = serializer.writeToFile(world.get(), a.c_str()); });
    EXPECT_FALSE(written);
    EXPECT_EQ("Could not open file " + a + " for writing\n", output);
    for (const std::string& link : {a, b})
    {
        struct stat info;
        ASSERT_EQ(0, lstat(link.c_str(), &info));
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << link;
    }
    EXPECT_EQ(7u, FolderEntries(folder).size());
}

TEST(SerivoFileTest, TheLongestFileNameIsWritable)
{
    const std::string folder = qxtest::ScratchFolder("long-name");
    const std::string name(255, 'w');
    const std::string path = folder + "/" + name;
    std::unique_ptr<qxWorld> world = qxtest::EmptyWorld();
    Serivo serializer(true);
    for (int time = 0; time < 2; ++time)
    {
        ASSERT_TRUE(serializer.writeToFile(world.get(), path.c_str()));
        EXPECT_EQ(serializer.writeToString(world.get()), ReadFileText(path));
    }
    EXPECT_EQ(std::vector<std::string>{name}, FolderEntries(folder));
}

TEST(SerivoFileTest, APipeIsWrittenOnlyWhileSomethingReadsIt)
{
    const std::string fifo = qxtest::ScratchFolder("pipe") + "/world.json";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    std::unique_ptr<qxWorld> world = qxtest::EmptyWorld();
    Serivo serializer(true);
    // Nobody reads: refused at once instead of waiting forever.
    bool written = true;
    std::string output = CapturedOutput([&] { written = serializer.writeToFile(world.get(), fifo.c_str()); });
    EXPECT_FALSE(written);
    EXPECT_EQ("Could not open file " + fifo + " for writing\n", output);

    // A reader is there (the document fits the pipe's buffer): written through.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_LE(0, reader);
    output = CapturedOutput([&] { written = serializer.writeToFile(world.get(), fifo.c_str()); });
    EXPECT_TRUE(written) << output;
    std::string text(65536, '\0');
    const ssize_t n = read(reader, &text[0], text.size());
    close(reader);
    ASSERT_LT(0, n);
    text.resize(size_t(n));
    EXPECT_EQ(serializer.writeToString(world.get()), text);
}

TEST(SerivoFileTest, FileThatCannotBeCreatedIsReported)
{
    const std::string path = qxtest::ScratchFolder("missing") + "/no/such/folder/world.json";
    std::unique_ptr<qxWorld> world = qxtest::EmptyWorld();
    Serivo serializer(true);
    // Starting from true means that the false expected below can only come from the call.
    bool written = true;
    const std::string output = CapturedOutput([&] { written = serializer.writeToFile(world.get(), path.c_str()); });
    EXPECT_FALSE(written);
    EXPECT_EQ("Could not open file " + path + " for writing\n", output);
}

TEST(SerivoFileTest, ReadOnlyFolderKeepsTheOldFile)
{
    const std::string folder = qxtest::ScratchFolder("read-only");
    const std::string path = folder + "/world.json";
    WriteText(path, "old contents");
    std::unique_ptr<qxWorld> world = qxtest::EmptyWorld();
    Serivo serializer(true);
    std::string output;
    bool written = true;
    {
        // The inner scope restores the folder before the checks run. The skip returns from the
        // test, which also runs the destructor.
        ReadOnlyFolder readOnly(folder);
        if (readOnly.Writable())
        {
            GTEST_SKIP() << "cannot make a folder read-only here";
        }
        output = CapturedOutput([&] { written = serializer.writeToFile(world.get(), path.c_str()); });
    }
    EXPECT_FALSE(written);
    EXPECT_EQ("Could not open file " + path + " for writing\n", output);
    EXPECT_EQ("old contents", ReadFileText(path));
    EXPECT_EQ(std::vector<std::string>{"world.json"}, FolderEntries(folder));
}

TEST(SerivoFileTest, FullDiskIsReported)
{
    std::unique_ptr<qxWorld> world = qxtest::EmptyWorld();
    Serivo serializer(true);
    bool written = true;
    // On Linux /dev/full opens normally and fails each write with "no space left", so the expected
    // message is about writing, not opening.
    const std::string output = CapturedOutput([&] { written = serializer.writeToFile(world.get(), "/dev/full"); });
    EXPECT_FALSE(written);
    EXPECT_EQ("Could not write file /dev/full\n", output);
}

TEST(SerivoFileTest, WriteCutShortKeepsTheOldFileWhole)
{
    const std::string folder = qxtest::ScratchFolder("cut-short");
    const std::string path = folder + "/world.json";
    WriteText(path, "old contents");
    Serivo serializer(true);
    std::unique_ptr<qxWorld> world = qxtest::RichWorld(&serializer);

    // A file size limit far below the document makes the write fail part way, as a full disk would.
    struct rlimit saved;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    struct rlimit small = saved;
    // Only the soft limit drops; the hard limit stays, so an unprivileged process can raise the
    // soft one again afterwards.
    small.rlim_cur = 512;
    // By default SIGXFSZ ends the process. Ignoring it first turns an oversized write into an
    // ordinary error that the serializer can report.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    bool written = true;
    const std::string output = CapturedOutput([&] { written = serializer.writeToFile(world.get(), path.c_str()); });
    // The limit covers the whole process, so it is lifted before the expectations, whose own
    // output might go to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_EQ("Could not write file " + path + "\n", output);
    EXPECT_EQ("old contents", ReadFileText(path));
    EXPECT_EQ(std::vector<std::string>{"world.json"}, FolderEntries(folder));
}

TEST(SerivoFileTest, ReadFailuresAreReportedAndGiveNull)
{
    const std::string folder = qxtest::ScratchFolder("read");
    const std::string missing = folder + "/missing.json";
    const std::string broken = folder + "/broken.json";
    // The text is 10 characters long and ends inside the array, so the parser reports the error at
    // column 11.
    WriteText(broken, "{\"body\": [");
    Serivo serializer(true);
    qxWorld* world = nullptr;
    std::string output = CapturedOutput([&] { world = serializer.readFromFile(missing.c_str()); });
    EXPECT_EQ(nullptr, world);
    EXPECT_EQ("Could not open file " + missing + " for reading\n", output);

    output = CapturedOutput([&] { world = serializer.readFromFile(broken.c_str()); });
    EXPECT_EQ(nullptr, world);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the rest of the parser's message open.
    EXPECT_EQ(0u, output.rfind("Failed to parse " + broken + "\n* Line 1, Column 11\n", 0)) << output;
}

TEST(SerivoFileTest, OnlyRegularFilesAreRead)
{
    // A device that never ends, a pipe with no writer (opening it would wait forever) and a folder.
    const std::string folder = qxtest::ScratchFolder("not-regular");
    const std::string fifo = folder + "/pipe.json";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    Serivo serializer(true);
    for (const std::string& path : {std::string("/dev/zero"), fifo, folder})
    {
        qxWorld* world = nullptr;
        const std::string output = CapturedOutput([&] { world = serializer.readFromFile(path.c_str()); });
        EXPECT_EQ(nullptr, world) << path;
        EXPECT_EQ("Could not open file " + path + " for reading\n", output);
    }
}

TEST(SerivoFileTest, FailedReadLeavesTheReadListsAlone)
{
    // A read that fails keeps the lists of the last good read: single-element conversions still resolve by them.
    Serivo serializer(true);
    std::unique_ptr<qxWorld> gears = qxtest::JointWorld("gear");
    const std::string text = serializer.writeToString(gears.get());
    std::unique_ptr<qxWorld> first;
    CapturedOutput([&] { first.reset(serializer.readFromString(text)); });
    qxWorld* none = nullptr;
    CapturedOutput([&] { none = serializer.readFromString("{oops"); });
    EXPECT_EQ(nullptr, none);
    // Conversions of single elements after a failed read still see the last read's lists.
    Json::Value rope(Json::objectValue);
    // The joint names its bodies by index, 1 and 2, so it can be built only if the lists from
    // reading the gear world survived the failed read.
    rope["type"] = "rope";
    rope["bodyA"] = 1;
    rope["bodyB"] = 2;
    qxJoint* joint = serializer.j2qxJoint(first.get(), rope);
    ASSERT_NE(nullptr, joint);
    // Both the joint and its bodies must belong to the world read before the failure.
    EXPECT_EQ(first.get(), joint->GetBodyA()->GetWorld());
}
} // namespace
