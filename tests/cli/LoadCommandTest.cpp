#include "CliRunner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// One dynamic ball above no ground: it falls, so stepping changes it.
const char* const k_ball = R"({
   "gravity" : { "x" : 0, "y" : -10 },
   "allowSleep" : true, "autoClearForces" : true, "warmStarting" : true, "continuousPhysics" : true,
   "subStepping" : false,
   "body" : [ { "type" : 2, // dynamic
                "position" : { "x" : 1, "y" : 2 }, "awake" : true,
                "fixture" : [ { "density" : 1, "circle" : { "radius" : 0.5, "center" : 0 } } ] } ]
})";

TEST(LoadCommand, ReadsStepsAndSummarisesAWorld)
{
    ScratchFolder folder;
    const std::string path = folder.File("ball.json");
    WriteFile(path, k_ball);
    const CliResult still = RunCli({"load", path, "--steps", "0"});
    const CliResult fallen = RunCli({"load", path, "--steps", "30"});
    // The same command a second time: equal hashes below show that loading and stepping are
    // repeatable between processes.
    const CliResult again = RunCli({"load", path, "--steps", "30"});
    // Thirty steps at 120 Hz cover 0.25 s against 0.5 s at the default 60 Hz, so the ball has
    // fallen less far and the hash must differ.
    const CliResult slower = RunCli({"load", path, "--steps", "30", "--hz", "120"});
    ASSERT_EQ(0, still.status) << still.err;
    ASSERT_EQ(0, fallen.status) << fallen.err;
    EXPECT_EQ("", fallen.err);
    const std::vector<std::string> lines = Lines(fallen.out);
    // The reader's notes on the document come first.
    ASSERT_EQ(8u, lines.size()) << fallen.out;
    EXPECT_EQ("Note: world is set to use warm starting.", lines[0]);
    EXPECT_EQ("Recreated behaviour may differ from original.", lines[2]);
    EXPECT_EQ("world " + path, lines[3]);
    EXPECT_EQ("30 steps at 60 Hz", lines[4]);
    EXPECT_EQ("bodies/contacts/joints = 1/0/0", lines[5]);
    EXPECT_EQ("fixtures = 1", lines[6]);
    EXPECT_NE(SummaryValue(still.out, "world hash"), SummaryValue(fallen.out, "world hash"));
    EXPECT_EQ(SummaryValue(fallen.out, "world hash"), SummaryValue(again.out, "world hash"));
    EXPECT_NE(SummaryValue(fallen.out, "world hash"), SummaryValue(slower.out, "world hash"));
}

TEST(LoadCommand, DumpsTheWorldAfterItsSummary)
{
    ScratchFolder folder;
    const std::string path = folder.File("bridge.json");
    // Asserted, because both loads below need the file. The saved world is already 10 steps old,
    // and each load takes it 5 steps further.
    ASSERT_EQ(0, RunCli({"save", "Bridge", "--steps", "10", "-o", path}).status);
    const CliResult plain = RunCli({"load", path, "--steps", "5"});
    const CliResult dumped = RunCli({"load", path, "--steps", "5", "--dump"});
    ASSERT_EQ(0, dumped.status) << dumped.err;
    // The summary is unchanged and comes first; the dump follows it.
    ASSERT_EQ(0u, dumped.out.find(plain.out));
    // Cutting by the length of the plain output is valid only because the assertion above found
    // that text at position 0.
    const std::string dump = dumped.out.substr(plain.out.size());
    EXPECT_EQ(0u, dump.find("qxVec2 g(0.000000000000000e+00f, -1.000000000000000e+01f);\n"));
    const std::string counts = SummaryValue(plain.out, "bodies/contacts/joints");
    // The body count is the text before the first slash, so counts of "24/0/5" would give "24".
    const std::string bodies = counts.substr(0, counts.find('/'));
    EXPECT_NE(std::string::npos, dump.find("qxAlloc(" + bodies + " * sizeof(qxBody*))"));
    // Bodies are numbered from 0, so the last one has the count less one: 24 bodies end at
    // bodies[23].
    EXPECT_NE(std::string::npos, dump.find("bodies[" + std::to_string(std::stoi(bodies) - 1) + "] = m_world"));
    const std::string last = "bodies = NULL;\n";
    // The last match must begin exactly its own length before the end, which means the dump ends
    // with this text. In a dump of 1000 characters the 15 of this line start at 985.
    EXPECT_EQ(dump.size() - last.size(), dump.rfind(last));
}

TEST(LoadCommand, DocumentsOfWrongValueTypesLoadWhatCanBeBuilt)
{
    struct Case
    {
        const char* text;
        // When this is empty, neither count is compared; the run must still exit with 0, keep
        // standard error empty and print a hash.
        const char* counts;
        const char* fixtures;
    };
    // The second document lists eight bodies and six joints but is expected to yield two bodies,
    // one fixture and no joint: an entry that cannot be used is dropped without failing the load.
    const Case cases[] = {
        {R"({"gravity": "down", "allowSleep": 3, "body": {"a": 1}, "joint": 5})", "0/0/0", "0"},
        {R"({"body": [{"type": "dynamic", "position": [1, 2]}, {"type": 2, "position": {"x": "zz", "y": true}},
                      {"type": 2, "angle": {"x": 1}, "fixture": [{"circle": {"radius": "big"}}]},
                      {"type": 7}, {"type": 2.5}, {"type": -1},
                      {"type": 2, "fixture": [{"polygon": {"vertices": {"x": [1, "a", null], "y": 5}}},
                                              {"edge": {"vertex1": "0", "vertex2": []}}, {"chain": 3}, 7, []]},
                      {"type": 2, "fixture": [{"density": 1, "circle": {"radius": 0.5}}]}],
            "joint": [{"type": 7, "bodyA": "0"}, {"type": "revolute", "bodyA": 0, "bodyB": 1e30},
                      {"type": "gear", "joint1": -4, "joint2": "x"}, {"type": ["weld"]}, null, {"type": "rope"}]})",
         "2/0/0", "1"},
        {R"({"body": [{"type": 2, "massData-mass": "3F800000", "massData-I": "nothex!!",
                       "fixture": [{"filter-categoryBits": 70000, "circle": {"radius": 1}}]}]})",
         "", ""},
        {R"({"gravity": {"x": "7FC00000", "y": 1e300}, "body": [null, {"type": 2}]})", "0/0/0", "0"},
    };
    ScratchFolder folder;
    const std::string path = folder.File("odd.json");
    for (const Case& c : cases)
    {
        WriteFile(path, c.text);
        const CliResult result = RunCli({"load", path, "--steps", "30"});
        EXPECT_EQ(0, result.status) << c.text << "\n" << result.err;
        EXPECT_EQ("", result.err) << c.text;
        if (c.counts[0] != '\0')
        {
            EXPECT_EQ(c.counts, SummaryValue(result.out, "bodies/contacts/joints")) << c.text;
            EXPECT_EQ(c.fixtures, SummaryValue(result.out, "fixtures")) << c.text;
        }
        // The hash is printed at a fixed width of 16 characters. SummaryValue gives "" when the
        // line is absent, so the size check catches that too.
        EXPECT_EQ(16u, SummaryValue(result.out, "world hash").size()) << c.text;
    }
}

TEST(LoadCommand, MissingUnreadableAndNonDocumentFilesFailWithOneLine)
{
    ScratchFolder folder;
    ASSERT_EQ(0, RunCli({"save", "Dominos", "--steps", "1", "-o", folder.File("whole.json")}).status);
    const std::string whole = ReadFile(folder.File("whole.json"));
    WriteFile(folder.File("cut.json"), whole.substr(0, whole.size() / 2));
    WriteFile(folder.File("empty.json"), "");
    WriteFile(folder.File("words.json"), "not a world\n");
    WriteFile(folder.File("array.json"), "[1, 2, 3]");
    WriteFile(folder.File("number.json"), "42");
    WriteFile(folder.File("string.json"), "\"world\"");
    WriteFile(folder.File("deep.json"), std::string(5000, '[') + std::string(5000, ']'));
    WriteFile(folder.File("binary.json"), std::string("\x7f"
                                                      "ELF\x02\x01\x01\0\0\xff",
                                                      10));
    // Opening a pipe with no writer would wait forever; /dev/zero never ends.
    ASSERT_EQ(0, mkfifo(folder.File("pipe.json").c_str(), 0600));

    const ErrorCase cases[] = {
        {{"load"}, 2, "load: missing argument"},
        {{"load", "a.json", "b.json"}, 2, "load: unexpected argument 'b.json'"},
        {{"load", folder.File("cut.json"), "--steps", "-3"}, 2, "--steps wants a whole number"},
        {{"load", folder.File("whole.json"), "--dump=1"}, 2, "option --dump takes no value"},
        {{"load", folder.File("none.json")}, 1, "cannot read " + folder.File("none.json") + ": No such file"},
        {{"load", folder.Path()}, 1, "is a folder, not a world document"},
        {{"load", folder.File("cut.json")}, 1, "cut.json is not a world document: Line "},
        {{"load", folder.File("empty.json")}, 1, "empty.json is not a world document"},
        {{"load", folder.File("words.json")}, 1, "words.json is not a world document: Line 1, Column 1"},
        {{"load", folder.File("array.json")}, 1, "array.json is not a world document: its top level is not"},
        {{"load", folder.File("number.json")}, 1, "number.json is not a world document"},
        {{"load", folder.File("string.json")}, 1, "string.json is not a world document"},
        {{"load", folder.File("deep.json")}, 1, "deep.json is not a world document"},
        {{"load", folder.File("binary.json")}, 1, "binary.json is not a world document"},
        {{"load", "/dev/zero"}, 1, "/dev/zero is not a regular file (a device or a pipe), not a world document"},
        {{"load", folder.File("pipe.json")}, 1, "pipe.json is not a regular file"},
    };
    for (const ErrorCase& c : cases)
    {
        const CliResult result = RunCli(c.arguments);
        ExpectOneLineError(result, c);
        EXPECT_EQ("", result.out) << c.arguments.back();
    }
}
} // namespace
