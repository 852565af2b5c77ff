#include "CliRunner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Whether the text holds a quoted string of exactly eight upper-case hex digits: a float in hex form.
bool HasHexFloat(const std::string& text)
{
    // Closing quotes are tried as opening ones too, because the scan does not track which is
    // which.
    for (size_t open = text.find('"'); open != std::string::npos; open = text.find('"', open + 1))
    {
        size_t digits = 0;
        // Counting may reach nine, which tells a longer run from an exact one: "123456789" ends
        // with digits at 9 and is rejected below. The size check comes first so that the index
        // stays inside the text.
        while (open + 1 + digits < text.size() && digits <= 8 &&
               (std::isdigit(static_cast<unsigned char>(text[open + 1 + digits])) ||
                (text[open + 1 + digits] >= 'A' && text[open + 1 + digits] <= 'F')))
        {
            ++digits;
        }
        if (digits == 8 && open + 9 < text.size() && text[open + 9] == '"')
        {
            return true;
        }
    }
    return false;
}

// A folder counts as existing too, and any failure of stat gives false, not just a missing entry.
bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

TEST(SaveCommand, ASavedWorldLoadsBackWithTheSameBodiesFixturesAndJoints)
{
    ScratchFolder folder;
    // Scenes with contacts, joints of several kinds (gear, wheel, weld, revolute, prismatic) and compound bodies.
    for (const char* scene : {"0", "6", "12", "19", "37", "44", "47"})
    {
        for (bool hex : {false, true})
        {
            const std::string path = folder.File(std::string(scene) + (hex ? "-hex" : "-plain") + ".json");
            std::vector<std::string> arguments = {"save", scene, "--steps", "45", "-o", path};
            if (hex)
            {
                arguments.push_back("--hex");
            }
            const CliResult saved = RunCli(arguments);
            ASSERT_EQ(0, saved.status) << scene << ": " << saved.err;
            EXPECT_EQ("", saved.err);
            EXPECT_EQ("saved " + path + (hex ? " (hex floats)" : " (plain floats)"), Lines(saved.out).back());

            // Zero steps, so the counts are those of the document as read, before the simulation
            // can change anything.
            const CliResult loaded = RunCli({"load", path, "--steps", "0"});
            ASSERT_EQ(0, loaded.status) << scene << ": " << loaded.err;
            // The value is one string with two slashes. From "12/7/3" the checks below take "12"
            // up to the first slash and "/3" from the last, which leaves out the contacts.
            const std::string counts = SummaryValue(saved.out, "bodies/contacts/joints");
            const std::string loadedCounts = SummaryValue(loaded.out, "bodies/contacts/joints");
            // Contacts are not part of a document; bodies and joints are.
            EXPECT_EQ(counts.substr(0, counts.find('/')), loadedCounts.substr(0, loadedCounts.find('/'))) << scene;
            EXPECT_EQ(counts.substr(counts.rfind('/')), loadedCounts.substr(loadedCounts.rfind('/'))) << scene;
            EXPECT_EQ(SummaryValue(saved.out, "fixtures"), SummaryValue(loaded.out, "fixtures")) << scene;
        }
    }
}

TEST(SaveCommand, HexAndPlainDocumentsHoldTheSameWorldBitForBit)
{
    ScratchFolder folder;
    const std::string plain = folder.File("plain.json");
    const std::string hex = folder.File("hex.json");
    ASSERT_EQ(0, RunCli({"save", "Dominos", "--steps", "90", "-o", plain}).status);
    ASSERT_EQ(0, RunCli({"save", "Dominos", "--steps", "90", "-o", hex, "--hex"}).status);

    // Finding hex floats in one file and none in the other shows that --hex took effect, so equal
    // hashes below really compare two forms.
    EXPECT_TRUE(HasHexFloat(ReadFile(hex)));
    EXPECT_FALSE(HasHexFloat(ReadFile(plain)));

    // Zero steps compare the worlds as loaded; 60 steps give a tiny difference in the loaded state
    // time to grow into a different hash.
    for (const char* steps : {"0", "60"})
    {
        const CliResult fromPlain = RunCli({"load", plain, "--steps", steps});
        const CliResult fromHex = RunCli({"load", hex, "--steps", steps});
        ASSERT_EQ(0, fromPlain.status);
        ASSERT_EQ(0, fromHex.status);
        EXPECT_EQ(SummaryValue(fromPlain.out, "world hash"), SummaryValue(fromHex.out, "world hash")) << steps;
    }
}

TEST(SaveCommand, WritesARelativePathIntoTheWorkingFolderAndReplacesAnOldFile)
{
    ScratchFolder folder;
    WriteFile(folder.File("world.json"), "old");
    CliOptions options;
    // The relative name has to resolve against this folder; the result is read back through the
    // full path.
    options.folder = folder.Path();
    const CliResult result = RunCli({"save", "Bridge", "--steps", "0", "--output", "world.json"}, options);
    ASSERT_EQ(0, result.status) << result.err;
    const std::string text = ReadFile(folder.File("world.json"));
    // On an empty file text[0] is the terminating null character, so the check fails cleanly. A
    // leading '{' also shows that "old" was replaced and not appended to.
    EXPECT_EQ('{', text[0]);
    EXPECT_NE(std::string::npos, text.find("\"revolute\""));
}

TEST(SaveCommand, RefusesBadArgumentsAndPlacesItCannotWriteBeforeAnyStep)
{
    ScratchFolder folder;
    WriteFile(folder.File("plain-file"), "x");
    const std::string target = folder.File("w.json");
    // Status 2 marks a command line that is itself wrong, status 1 a well-formed request that
    // cannot be carried out.
    const ErrorCase cases[] = {
        {{"save", "44"}, 2, "save: -o FILE is required"},
        {{"save", "-o", target}, 2, "save: missing argument"},
        {{"save", "44", "-o"}, 2, "option -o needs a value"},
        {{"save", "44", "-o", target, "--steps", "x"}, 2, "--steps wants a whole number"},
        {{"save", "44", "-o", target, "--hz", "0"}, 2, "--hz wants a rate"},
        {{"save", "44", "-o", target, "--hex=yes"}, 2, "option --hex takes no value"},
        {{"save", "44", "-o", target, "--csv", "a.csv"}, 2, "unknown option --csv"},
        {{"save", "Nope", "-o", target}, 1, "no scene 'Nope'"},
        {{"save", "44", "-o", ""}, 1, "the output file name is empty"},
        {{"save", "44", "-o", folder.Path()}, 1, "is a folder"},
        {{"save", "44", "-o", folder.File("missing/w.json")}, 1, "cannot use the folder"},
        {{"save", "44", "-o", folder.File("plain-file/w.json")}, 1, "is not a folder"},
    };
    for (const ErrorCase& c : cases)
    {
        ExpectOneLineError(RunCli(c.arguments), c);
        // The target is shared by the rows, so a file left by one of them would also fail those
        // after it.
        EXPECT_FALSE(Exists(target));
    }
}

TEST(SaveCommand, AWriteThatFailsIsAFailure)
{
    // A full device takes the document's opening and then refuses the rest; a folder nobody may create files in
    // (even root, in /proc) refuses the scratch file the writer starts with; a pipe nobody reads from and a loop of
    // links are refused without waiting or replacing a link.
    ScratchFolder folder;
    ASSERT_EQ(0, mkfifo(folder.File("pipe.json").c_str(), 0600));
    ASSERT_EQ(0, symlink("loop-b.json", folder.File("loop-a.json").c_str()));
    ASSERT_EQ(0, symlink("loop-a.json", folder.File("loop-b.json").c_str()));
    for (const std::string& path :
         {std::string("/dev/full"), std::string("/proc/qorvath-world.json"), folder.File("pipe.json"),
          folder.File("loop-a.json")})
    {
        const ErrorCase c = {{"save", "44", "--steps", "1", "-o", path}, 1, path};
        ExpectOneLineError(RunCli(c.arguments), c);
    }
}
} // namespace
