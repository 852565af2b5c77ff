// Snapshots on the command line: `save --snapshot` writes one, and `load` and `run --from` read it or a JSON
// document, told apart by content. A snapshot continues its world bit for bit where the JSON document drifts.

#include "CliRunner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

TEST(SnapshotCommand, ASavedSnapshotContinuesTheWorldBitForBitWhereTheDocumentDoesNot)
{
    ScratchFolder folder;
    // A bridge of revolute joints under a load: joints, contacts and warm starting all carry across.
    const std::string snapshot = folder.File("bridge.qxsnap");
    const std::string document = folder.File("bridge.json");
    const CliResult saved = RunCli({"save", "Bridge", "--steps", "100", "-o", snapshot, "--snapshot"});
    ASSERT_EQ(0, saved.status) << saved.err;
    EXPECT_EQ("saved " + snapshot + " (snapshot)", Lines(saved.out).back());
    ASSERT_EQ(0, RunCli({"save", "Bridge", "--steps", "100", "-o", document}).status);
    EXPECT_FALSE(Exists(snapshot + ".partial"));

    // The world the scene reaches after 160 frames; the Bridge scene does nothing in its own step.
    const std::string uninterrupted = SummaryValue(RunCli({"run", "Bridge", "--steps", "160"}).out, "world hash");
    const CliResult loaded = RunCli({"load", snapshot, "--steps", "60"});
    const CliResult ran = RunCli({"run", "--from", snapshot, "--steps", "60", "--threads", "3"});
    ASSERT_EQ(0, loaded.status) << loaded.err;
    ASSERT_EQ(0, ran.status) << ran.err;
    EXPECT_EQ("world " + snapshot, Lines(loaded.out)[0]) << "a snapshot has no reader's notes";
    EXPECT_EQ(uninterrupted, SummaryValue(loaded.out, "world hash"));
    EXPECT_EQ(uninterrupted, SummaryValue(ran.out, "world hash"));
    EXPECT_NE(std::string::npos, ran.out.find("average ms per step:"));

    const CliResult fromDocument = RunCli({"run", "--from", document, "--steps", "60"});
    ASSERT_EQ(0, fromDocument.status) << fromDocument.err;
    EXPECT_NE(uninterrupted, SummaryValue(fromDocument.out, "world hash"))
        << "the JSON document leaves the contacts' impulses out, so it cannot continue exactly";
    EXPECT_EQ(SummaryValue(RunCli({"load", document, "--steps", "60"}).out, "world hash"),
              SummaryValue(fromDocument.out, "world hash"));
}

TEST(SnapshotCommand, FilesAreToldApartByContentNotByName)
{
    ScratchFolder folder;
    const std::string snapshotNamedJson = folder.File("world.json");
    const std::string documentNamedSnapshot = folder.File("world.qxsnap");
    ASSERT_EQ(0, RunCli({"save", "Pyramid", "--steps", "30", "-o", snapshotNamedJson, "--snapshot"}).status);
    ASSERT_EQ(0, RunCli({"save", "Pyramid", "--steps", "30", "-o", documentNamedSnapshot}).status);
    EXPECT_EQ("QXSNAP", ReadFile(snapshotNamedJson).substr(0, 6));
    EXPECT_EQ('{', ReadFile(documentNamedSnapshot)[0]);

    const CliResult snapshot = RunCli({"load", snapshotNamedJson, "--steps", "1"});
    const CliResult document = RunCli({"load", documentNamedSnapshot, "--steps", "1"});
    ASSERT_EQ(0, snapshot.status) << snapshot.err;
    ASSERT_EQ(0, document.status) << document.err;
    EXPECT_EQ("world " + snapshotNamedJson, Lines(snapshot.out)[0]);
    EXPECT_EQ("Note: world is set to use warm starting.", Lines(document.out)[0]);
}

TEST(SnapshotCommand, DamagedSnapshotsAndMisusedOptionsSayWhy)
{
    ScratchFolder folder;
    const std::string good = folder.File("good.qxsnap");
    ASSERT_EQ(0, RunCli({"save", "Bridge", "--steps", "10", "-o", good, "--snapshot"}).status);
    const std::string bytes = ReadFile(good);
    const std::string cut = folder.File("cut.qxsnap");
    WriteFile(cut, bytes.substr(0, bytes.size() / 2));
    std::string flippedBytes = bytes;
    flippedBytes[bytes.size() / 2] = char(flippedBytes[bytes.size() / 2] ^ 0x40);
    const std::string flipped = folder.File("flipped.qxsnap");
    WriteFile(flipped, flippedBytes);

    const ErrorCase cases[] = {
        {{"load", cut}, 1, "not a usable world snapshot: the header says"},
        {{"run", "--from", flipped}, 1, "the checksum does not match"},
        {{"run", "--from", folder.File("missing")}, 1, "cannot read"},
        {{"save", "Bridge", "-o", good, "--snapshot", "--hex"}, 2, "--hex is for JSON documents"},
        {{"run", "Bridge", "--from", good}, 2, "not both"},
        {{"run"}, 2, "missing argument: a scene or --from FILE"},
    };
    for (const ErrorCase& c : cases)
    {
        ExpectOneLineError(RunCli(c.arguments), c);
    }
    EXPECT_EQ(bytes, ReadFile(good)) << "a refused save leaves the file as it was";
}
} // namespace
