// Building worlds from documents: defaults, notes, the shapes and joints the format describes, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "serializer/Serivo.h"
#include "tests/serializer/support/SerializerWorlds.h"
#include "tests/support/WorldFixture.h"

namespace
{
using qxtest::CapturedOutput;

// Reads a document, keeping what it printed.
struct Read
{
    // Owns the world that was read; null when the reader refused the whole document.
    std::unique_ptr<qxWorld> world;
    // Whatever the reader printed during that one read, either notes on the settings or a parse
    // error.
    std::string output;
};

// Takes the serializer from the caller, so a test can choose its mode, write with it first, or
// read several times through the same object.
Read ReadText(Serivo& serializer, const std::string& text)
{
    Read read;
    read.output = CapturedOutput([&] { read.world.reset(serializer.readFromString(text)); });
    return read;
}

// The serializer is gone when this returns, while the world lives on in the result; the world
// therefore must not depend on the serializer that built it.
Read ReadText(const std::string& text)
{
    Serivo serializer(true);
    return ReadText(serializer, text);
}

// Sums over the body list, because fixtures are counted per body and the tests want one number for
// the whole world.
int32 FixtureCount(const qxWorld* world)
{
    int32 count = 0;
    for (const qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        count += b->GetFixtureCount();
    }
    return count;
}

// Copies the bytes instead of casting the pointer, which the aliasing rules forbid. Comparing bits
// is stricter than comparing floats, where 0 and -0 are equal.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Documents carry the three other settings, so that tests that are not about the notes print only one.
const char* const kQuiet = R"("autoClearForces": true, "warmStarting": false, "continuousPhysics": false)";

// Wraps a comma-separated run of JSON members, given without outer braces, behind the quiet
// settings. The joining comma is added only when there are members, since a trailing comma would
// not be valid JSON.
std::string Document(const std::string& members)
{
    return std::string("{") + kQuiet + (members.empty() ? "" : ", " + members) + "}";
}

TEST(SerivoReadTest, EmptyObjectGivesAnEmptyWorldWithEverySettingOff)
{
    const Read read = ReadText("{}");
    ASSERT_NE(nullptr, read.world);
    EXPECT_EQ(0, read.world->GetBodyCount());
    EXPECT_EQ(0, read.world->GetJointCount());
    EXPECT_EQ(0.0f, read.world->GetGravity().x);
    EXPECT_EQ(0.0f, read.world->GetGravity().y);
    // An absent setting reads as false and not as the default of a new world. Sleeping, warm
    // starting and continuous physics are on in the default world tested further down, but a
    // document has to state them.
    EXPECT_FALSE(read.world->GetAllowSleeping());
    EXPECT_FALSE(read.world->GetAutoClearForces());
    EXPECT_FALSE(read.world->GetWarmStarting());
    EXPECT_FALSE(read.world->GetContinuousPhysics());
    EXPECT_FALSE(read.world->GetSubStepping());
    // Auto clearing is reported when it is off, while the other three settings are reported when
    // they are on. That is why an empty document, with all four off, gives exactly one note.
    EXPECT_EQ("Note: world is not set to auto clear forces.\n"
              "Recreated behaviour may differ from original.\n",
              read.output);
}

TEST(SerivoReadTest, NotesFollowTheSettingsInTheirOrder)
{
    struct Case
    {
        const char* document;
        const char* output;
    };
    // The first case shows that the closing line about differing behaviour depends on a note
    // having been printed: with nothing to report, the output is empty. In the others it appears
    // once, after the last note, however many there are.
    const Case cases[] = {
        {R"({"autoClearForces": true})", ""},
        {R"({"autoClearForces": true, "warmStarting": true, "continuousPhysics": true, "subStepping": true})",
         "Note: world is set to use warm starting.\n"
         "Note: world is set to use continuous physics.\n"
         "Note: world is set to use sub stepping.\n"
         "Recreated behaviour may differ from original.\n"},
        {R"({"subStepping": true, "continuousPhysics": false})", "Note: world is not set to auto clear forces.\n"
                                                                 "Note: world is set to use sub stepping.\n"
                                                                 "Recreated behaviour may differ from original.\n"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.output, ReadText(c.document).output) << c.document;
    }
}

TEST(SerivoReadTest, MessageHandlerReceivesWhatWouldBePrintedAndNothingIsPrinted)
{
    struct Case
    {
        const char* what;
        std::function<void(Serivo&)> use;
    };
    const std::string missing = ::testing::TempDir() + "no-such-folder/world.json";
    std::unique_ptr<qxWorld> empty = qxtest::EmptyWorld();
    const Case cases[] = {
        {"notes", [](Serivo& s) { delete s.readFromString(R"({"subStepping": true})"); }},
        {"text that is no JSON", [](Serivo& s) { delete s.readFromString("not json"); }},
        {"a file that cannot be read", [&](Serivo& s) { delete s.readFromFile(missing.c_str()); }},
        {"a file that cannot be written", [&](Serivo& s) { s.writeToFile(empty.get(), missing.c_str()); }},
    };
    for (const Case& c : cases)
    {
        Serivo printing(true);
        const std::string printed = CapturedOutput([&] { c.use(printing); });
        ASSERT_FALSE(printed.empty()) << c.what;

        Serivo quiet(true);
        std::string received;
        quiet.setMessageHandler([&](const std::string& text) { received += text; });
        EXPECT_EQ("", CapturedOutput([&] { c.use(quiet); })) << c.what;
        EXPECT_EQ(printed, received) << c.what;

        // An empty handler prints again.
        quiet.setMessageHandler(nullptr);
        EXPECT_EQ(printed, CapturedOutput([&] { c.use(quiet); })) << c.what;
    }
}

TEST(SerivoReadTest, DefaultWorldDocumentPrintsTheWarmStartingAndContinuousNotes)
{
    std::unique_ptr<qxWorld> original = qxtest::EmptyWorld();
    Serivo serializer(true);
    // The same serializer writes and reads. The notes that come back show that the writer stored
    // the settings, since absent ones would have read as false.
    const Read read = ReadText(serializer, serializer.writeToString(original.get()));
    EXPECT_EQ("Note: world is set to use warm starting.\n"
              "Note: world is set to use continuous physics.\n"
              "Recreated behaviour may differ from original.\n",
              read.output);
    EXPECT_TRUE(read.world->GetAllowSleeping());
    EXPECT_TRUE(read.world->GetAutoClearForces());
    EXPECT_EQ(-10.0f, read.world->GetGravity().y);
}

TEST(SerivoReadTest, TextThatIsNoJsonObjectGivesNull)
{
    struct Case
    {
        // A string rather than a literal pointer, because one case is built at run time: 5000
        // opening brackets, nested deeply enough to hit the parser's depth limit.
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"{\"gravity\": ", "Syntax error: value, object or array expected."},
        {"not json", "Syntax error: value, object or array expected."},
        {"", "Syntax error: value, object or array expected."},
        {std::string(5000, '['), "Exceeded stackLimit"},
        {"[1, 2]", "A world document must be a JSON object."},
        {"42", "A world document must be a JSON object."},
    };
    for (const Case& c : cases)
    {
        Serivo serializer(true);
        const Read read = ReadText(serializer, c.text);
        EXPECT_EQ(nullptr, read.world) << c.text.substr(0, 20);
        // Searching backwards from position 0 can only match at the start, so this is a test for
        // the prefix. The last two cases are valid JSON of the wrong kind, yet they are reported
        // under the same heading as syntax errors.
        EXPECT_EQ(0u, read.output.rfind("Failed to parse string\n* ", 0)) << read.output;
        EXPECT_NE(std::string::npos, read.output.find(c.message)) << read.output;
    }
}

TEST(SerivoReadTest, AbsentBodyAndFixtureKeysTakeTheReaderDefaults)
{
    const Read read = ReadText(Document(R"("body": [{"fixture": [{"circle": {}}]}])"));
    ASSERT_EQ(1, read.world->GetBodyCount());
    const qxBody* body = read.world->GetBodyList();
    EXPECT_EQ(staticBody, body->GetType());
    // The body starts asleep although it may sleep or wake: the two keys have separate defaults,
    // false for awake and true for being allowed to sleep. Tests that need a moving body therefore
    // state "awake": true.
    EXPECT_FALSE(body->IsAwake());
    EXPECT_TRUE(body->IsSleepingAllowed());
    EXPECT_TRUE(body->IsActive());
    EXPECT_FALSE(body->IsBullet());
    EXPECT_FALSE(body->IsFixedRotation());
    EXPECT_EQ(1.0f, body->GetGravityScale());
    const qxFixture* fixture = body->GetFixtureList();
    ASSERT_NE(nullptr, fixture);
    EXPECT_EQ(0.0f, fixture->GetFriction());
    EXPECT_EQ(0.0f, fixture->GetRestitution());
    EXPECT_EQ(0.0f, fixture->GetDensity());
    // Absent filter keys give category 1 and a full mask, not zeros, so a fixture without filter
    // keys still collides with others.
    EXPECT_EQ(0x0001, fixture->GetFilterData().categoryBits);
    EXPECT_EQ(0xFFFF, fixture->GetFilterData().maskBits);
    EXPECT_EQ(0, fixture->GetFilterData().groupIndex);
    EXPECT_EQ(qxShape::circle, fixture->GetType());
    // An empty circle object is enough to build a fixture; its missing radius reads as 0 and does
    // not make the element malformed.
    EXPECT_EQ(0.0f, fixture->GetShape()->m_radius);
}

TEST(SerivoReadTest, StoredMassDataReplacesWhatTheDensitiesGave)
{
    const Read read = ReadText(Document(R"("body": [{"type": 2, "massData-mass": 4, "massData-I": 10,
        "massData-center": {"x": 0.5, "y": 0},
        "fixture": [{"density": 1, "polygon": {"vertices": {"x": [-1, 1, 1, -1], "y": [-1, -1, 1, 1]}}}]}])"));
    const qxBody* body = read.world->GetBodyList();
    // The mass alone would prove little: a 2 by 2 square of density 1 weighs 4 by itself. The
    // centre and the inertia tell the two sources apart, since the square would give a centre of 0
    // and an inertia of 4 * (4 + 4) / 12, about 2.67, instead of 0.5 and 10.
    EXPECT_EQ(4.0f, body->GetMass());
    EXPECT_EQ(0.5f, body->GetLocalCenter().x);
    EXPECT_FLOAT_EQ(10.0f, body->GetInertia());

    // Without stored mass data a dynamic body gets mass 1, whatever its fixtures weigh.
    const Read bare =
        ReadText(Document(R"("body": [{"type": 2, "fixture": [{"density": 3, "circle": {"radius": 1}}]}])"));
    // The circle would weigh 3 times pi, about 9.42, so a mass of 1 shows that the densities were
    // not used.
    EXPECT_EQ(1.0f, bare.world->GetBodyList()->GetMass());
}

TEST(SerivoReadTest, FloatsReadFromIntegersHexStringsAndRealsInEitherMode)
{
    // The constructor's flag must make no difference to reading: either kind of serializer has to
    // accept all the number forms, even mixed within one vector as in the linear velocity here.
    for (bool plain : {true, false})
    {
        Serivo serializer(plain);
        const Read read = ReadText(serializer, Document(R"("body": [{"angle": "40490FDB", "angularVelocity": 2,
            "linearVelocity": {"x": -0.25, "y": "C1200000"}, "type": 2, "awake": true}])"));
        const qxBody* body = read.world->GetBodyList();
        // Checked by bits first, because the hexadecimal form exists to carry a float without
        // rounding; the decimal comparison after it shows which number the bits stand for.
        EXPECT_EQ(0x40490FDBu, Bits(body->GetAngle()));
        EXPECT_EQ(3.1415927f, body->GetAngle());
        EXPECT_EQ(2.0f, body->GetAngularVelocity());
        EXPECT_EQ(-0.25f, body->GetLinearVelocity().x);
        EXPECT_EQ(-10.0f, body->GetLinearVelocity().y);
    }
}

TEST(SerivoReadTest, AnyIntegerReadsAsTheZeroVector)
{
    const Read read = ReadText(
        Document(R"("gravity": 7, "body": [{"position": 5, "linearVelocity": -3, "type": 2, "awake": true}])"));
    // Three different integers, 7, 5 and -3, all give zero, so the value itself is ignored. Only
    // integers are treated so: a real number such as 1.5 in place of a vector makes the element
    // malformed, as the table of bad cases shows.
    EXPECT_EQ(0.0f, read.world->GetGravity().x);
    EXPECT_EQ(0.0f, read.world->GetGravity().y);
    const qxBody* body = read.world->GetBodyList();
    EXPECT_EQ(0.0f, body->GetPosition().x);
    EXPECT_EQ(0.0f, body->GetPosition().y);
    EXPECT_EQ(0.0f, body->GetLinearVelocity().x);
}

TEST(SerivoReadTest, LoopBuildsAClosedChainThatIsWrittenBackAsAChain)
{
    Serivo serializer(true);
    const Read read = ReadText(serializer, Document(R"("body": [{"fixture": [{"loop":
        {"vertices": {"x": [0, 2, 2, 0], "y": [0, 0, 1, 1]}}}]}])"));
    const qxFixture* fixture = read.world->GetBodyList()->GetFixtureList();
    ASSERT_EQ(qxShape::chain, fixture->GetType());
    const qxChainShape* chain = static_cast<const qxChainShape*>(fixture->GetShape());
    // Four vertices become five, because the first is repeated at the end to close the loop; five
    // vertices make four edges, hence four children.
    EXPECT_EQ(5, chain->m_count);
    EXPECT_EQ(4, chain->GetChildCount());

    const Json::Value written = serializer.qxj(read.world->GetBodyList()->GetFixtureList());
    // The shape keeps no trace of having been a loop, so it is written as an open chain whose
    // fifth vertex equals its first. The key changes, but the geometry survives.
    EXPECT_FALSE(written.isMember("loop"));
    const Json::Value& shape = written["chain"];
    ASSERT_EQ(5u, shape["vertices"]["x"].size());
    EXPECT_EQ(0.0, shape["vertices"]["x"][4].asDouble());
    EXPECT_EQ(0.0, shape["vertices"]["y"][4].asDouble());
    // The neighbours make the seam smooth. Before the first vertex (0, 0) comes the last distinct
    // one, (0, 1); after the closing vertex comes the second, (2, 0).
    EXPECT_TRUE(shape["hasPrevVertex"].asBool());
    EXPECT_TRUE(shape["hasNextVertex"].asBool());
    EXPECT_EQ(0, shape["prevVertex"]["x"].asInt());
    EXPECT_EQ(1, shape["prevVertex"]["y"].asInt());
    EXPECT_EQ(2.0, shape["nextVertex"]["x"].asDouble());
    EXPECT_EQ(0, shape["nextVertex"]["y"].asInt());
}

TEST(SerivoReadTest, ShapeKeysAreTakenInTheReadersOrder)
{
    const Read read = ReadText(Document(R"("body": [{"fixture": [
        {"polygon": {"vertices": {"x": [0, 1, 0], "y": [0, 0, 1]}}, "edge": {"vertex2": {"x": 1, "y": 0}}},
        {"polygon": null, "chain": {"vertices": {"x": [0, 1], "y": [0, 0]}}},
        {"friction": 1}]}])"));
    const qxBody* body = read.world->GetBodyList();
    // The first fixture offers both a polygon and an edge, and only one shape is built from it. In
    // the second, a null polygon counts as absent and so does not block the chain.
    ASSERT_EQ(2, body->GetFixtureCount());
    // Newest first: the chain, then the edge (taken before the polygon); the shapeless fixture is skipped.
    EXPECT_EQ(qxShape::chain, body->GetFixtureList()->GetType());
    EXPECT_EQ(qxShape::edge, body->GetFixtureList()->GetNext()->GetType());
}

TEST(SerivoReadTest, EdgeAndChainNeighboursAreReadOnlyWithTheirFlags)
{
    const Read read = ReadText(Document(R"("body": [{"fixture": [
        {"edge": {"vertex1": 0, "vertex2": {"x": 1, "y": 0}, "vertex0": {"x": 9, "y": 9}, "hasVertex3": true,
                  "vertex3": {"x": 2, "y": 1}}},
        {"chain": {"vertices": {"x": [0, 1], "y": [0, 0]}, "hasNextVertex": true, "nextVertex": {"x": 3, "y": 3},
                   "prevVertex": {"x": 9, "y": 9}}}]}])"));
    const qxFixture* chainFixture = read.world->GetBodyList()->GetFixtureList();
    const qxChainShape* chain = static_cast<const qxChainShape*>(chainFixture->GetShape());
    // The document gives a previous vertex but no flag for it, so the vertex is ignored; the next
    // vertex has its flag and is taken.
    EXPECT_FALSE(chain->m_hasPrevVertex);
    EXPECT_TRUE(chain->m_hasNextVertex);
    EXPECT_EQ(3.0f, chain->m_nextVertex.x);
    const qxEdgeShape* edge = static_cast<const qxEdgeShape*>(chainFixture->GetNext()->GetShape());
    EXPECT_FALSE(edge->m_hasVertex0);
    // Not 9: without its flag the stored vertex is not even copied into the shape, which keeps its
    // zero.
    EXPECT_EQ(0.0f, edge->m_vertex0.x);
    EXPECT_TRUE(edge->m_hasVertex3);
    EXPECT_EQ(2.0f, edge->m_vertex3.x);
    // The document holds no radius for an edge; the shape has the library's polygon skin all the
    // same.
    EXPECT_EQ(qx_polygonSkin, edge->m_radius);
}

TEST(SerivoReadTest, PolygonUsesAtMostEightVertices)
{
    const Read read = ReadText(Document(R"("body": [{"fixture": [{"polygon": {"vertices":
        {"x": [1, 0.7, 0, -0.7, -1, -0.7, 0, 0.7, 50, "bad"], "y": [0, 0.7, 1, 0.7, 0, -0.7, -1, -0.7, 50, []]}}}]}])"));
    const qxFixture* fixture = read.world->GetBodyList()->GetFixtureList();
    // That the fixture exists at all is half of the test. Both lists have ten entries, and the
    // last ones, "bad" and an empty array, would make it malformed if they were looked at. Reading
    // stops after eight, before the far point (50, 50) too.
    ASSERT_NE(nullptr, fixture);
    EXPECT_EQ(8, static_cast<const qxPolygonShape*>(fixture->GetShape())->m_count);
}

// Two dynamic bodies; joints name them by positions 0 and 1.
std::string TwoBodies()
{
    return R"("body": [{"type": 2, "position": {"x": -1, "y": 0}, "awake": true},
                       {"type": 2, "position": {"x": 1, "y": 0.5}, "awake": true}])";
}

// Uses EXPECT because the ASSERT macros return without a value and so do not compile in a function
// that returns one. With a wrong count the test goes on with the head of the list, which is null
// if no joint was built.
qxJoint* OnlyJoint(const Read& read)
{
    EXPECT_EQ(1, read.world->GetJointCount());
    return read.world->GetJointList();
}

TEST(SerivoReadTest, PrismaticAxisFallsBackToLocalAxis1)
{
    const Read old = ReadText(Document(TwoBodies() + R"(, "joint": [{"type": "prismatic", "bodyA": 0, "bodyB": 1,
                                                 "localAxis1": {"x": 0, "y": 1}}])"));
    const qxPrismaticJoint* joint = static_cast<const qxPrismaticJoint*>(OnlyJoint(old));
    EXPECT_EQ(0.0f, joint->GetLocalAxisA().x);
    EXPECT_EQ(1.0f, joint->GetLocalAxisA().y);

    const Read both = ReadText(Document(TwoBodies() + R"(, "joint": [{"type": "prismatic", "bodyA": 0, "bodyB": 1,
                 "localAxis1": {"x": 0, "y": 1}, "localAxisA": {"x": -1, "y": 0}}])"));
    // When both keys are present, localAxisA wins; localAxis1 would have given an x of 0. The
    // older key counts only where the other is missing.
    EXPECT_EQ(-1.0f, static_cast<const qxPrismaticJoint*>(OnlyJoint(both))->GetLocalAxisA().x);
}

TEST(SerivoReadTest, WeldReferenceAngleIsReadAsZero)
{
    std::unique_ptr<qxWorld> world = qxtest::JointWorld("weld");
    Serivo serializer(true);
    Json::Value document = serializer.qxj(world.get());
    // A non-zero angle is planted in the value tree so that the 0 found afterwards must come from
    // the reader and not from the document. The tree goes straight to the reader, without a trip
    // through text.
    document["joint"][0]["refAngle"] = 0.3;
    std::unique_ptr<qxWorld> read;
    // The capture keeps any notes on the world's settings out of the test log; its result is
    // dropped on purpose.
    CapturedOutput([&] { read.reset(serializer.j2qxWorld(document)); });
    const qxWeldJoint* weld = static_cast<const qxWeldJoint*>(read->GetJointList());
    ASSERT_EQ(weldJoint, weld->GetType());
    EXPECT_EQ(0.0f, weld->GetReferenceAngle());
}

TEST(SerivoReadTest, MouseJointAnchorAndTargetComeBack)
{
    const Read read = ReadText(Document(TwoBodies() + R"(, "joint": [{"type": "mouse", "bodyA": 0, "bodyB": 1,
        "anchorB": {"x": 1.5, "y": 0.25}, "target": {"x": 4, "y": 3}, "maxForce": 100,
        "frequency": 3, "dampingRatio": 0.5}])"));
    const qxMouseJoint* mouse = static_cast<const qxMouseJoint*>(OnlyJoint(read));
    ASSERT_EQ(mouseJoint, mouse->GetType());
    // Anchor and target are far apart, (1.5, 0.25) against (4, 3), so a reader that derived one
    // from the other would fail here. The anchor is in world coordinates: body B sits at (1, 0.5),
    // and the anchor comes back without that offset.
    EXPECT_EQ(1.5f, mouse->GetAnchorB().x);
    EXPECT_EQ(0.25f, mouse->GetAnchorB().y);
    EXPECT_EQ(4.0f, mouse->GetTarget().x);
    EXPECT_EQ(3.0f, mouse->GetTarget().y);
    EXPECT_EQ(100.0f, mouse->GetMaxForce());
    EXPECT_EQ(3.0f, mouse->GetFrequency());
    EXPECT_EQ(0.5f, mouse->GetDampingRatio());
}

TEST(SerivoReadTest, PulleyCollideConnectedDefaultsToFalse)
{
    const Read read = ReadText(Document(TwoBodies() + R"(, "joint": [{"type": "pulley", "bodyA": 0, "bodyB": 1,
        "groundAnchorA": {"x": -1, "y": 5}, "groundAnchorB": {"x": 1, "y": 5}, "lengthA": 5, "lengthB": 4.5,
        "ratio": 1}])"));
    EXPECT_FALSE(OnlyJoint(read)->GetCollideConnected());
}

// Joint elements: two hinges and a gear, in the order given.
std::string JointsDocument(const std::string& joints)
{
    // Array positions matter to callers: a gear's joint1 and joint2 refer to places in the list
    // read from this array, and bodyA and bodyB to the two bodies, 0 and 1.
    return Document(TwoBodies() + R"(, "joint": [)" + joints + "]");
}

const char* const kHinge = R"({"type": "revolute", "bodyA": 0, "bodyB": 1})";
// The slider moves body 0 and the hinge body 1: a gear must join two different bodies.
const char* const kSlider = R"({"type": "prismatic", "bodyA": 1, "bodyB": 0, "localAxisA": {"x": 1, "y": 0}})";

TEST(SerivoReadTest, GearsAreBuiltAfterEveryOtherJointAndNameReadListPositions)
{
    Serivo serializer(true);
    // The gear comes first in the array, yet couples the two joints after it: positions 0 and 1 of the read list.
    const Read read = ReadText(serializer, JointsDocument(std::string(R"({"type": "gear", "bodyA": 0, "bodyB": 1,
        "joint1": 0, "joint2": 1, "ratio": 2.5}, )") + kHinge +
                                                          ", " + kSlider));
    ASSERT_EQ(3, read.world->GetJointCount());
    // New joints go to the head of the list, so finding the gear there shows that it was created
    // last, although it was first in the array.
    const qxGearJoint* gear = static_cast<const qxGearJoint*>(read.world->GetJointList());
    ASSERT_EQ(gearJoint, gear->GetType());
    EXPECT_EQ(revoluteJoint, gear->GetJoint1()->GetType());
    EXPECT_EQ(prismaticJoint, gear->GetJoint2()->GetType());
    EXPECT_EQ(2.5f, gear->GetRatio());
}

TEST(SerivoReadTest, SkippedJointsKeepEmptyEntriesSoGearPositionsStayAligned)
{
    // Position 0 is an unknown kind and stays empty; the gear couples positions 1 and 2.
    const std::string good = JointsDocument(std::string(R"({"type": "spring", "bodyA": 0, "bodyB": 1}, )") + kHinge +
                                            ", " + kSlider + R"(, {"type": "gear", "joint1": 1, "joint2": 2})");
    const Read read = ReadText(good);
    // Hinge, slider and gear; the unknown kind adds none. If it left no empty entry, position 1
    // would be the slider and position 2 would not exist, and the gear would be lost. This gear
    // names no bodies, which does not prevent it from being built.
    ASSERT_EQ(3, read.world->GetJointCount());
    EXPECT_EQ(gearJoint, read.world->GetJointList()->GetType());

    // A gear naming the empty entry is not built.
    const std::string bad = JointsDocument(std::string(R"({"bodyA": 0, "bodyB": 1}, )") + kHinge +
                                           R"(, {"type": "gear", "joint1": 0, "joint2": 1})");
    // Only the hinge remains: the element without a type left position 0 empty, and the gear needs
    // both of its joints.
    EXPECT_EQ(1, ReadText(bad).world->GetJointCount());
}

TEST(SerivoReadTest, ReadingStopsAtTheFirstNullElement)
{
    const Read read = ReadText(Document(R"("body": [{"type": 1}, null, {"type": 2}],
        "joint": [)" + std::string(kHinge) +
                                        R"(, null, )" + kHinge + "]"));
    // Null ends the array, whereas an element of a wrong type is merely skipped. The body after
    // the null is well formed and would have made the count 2.
    EXPECT_EQ(1, read.world->GetBodyCount());
    // The hinge names body 1, which was never read.
    EXPECT_EQ(0, read.world->GetJointCount());
}

TEST(SerivoReadTest, EachReadCouplesGearsWithinItsOwnWorld)
{
    Serivo serializer(true);
    std::unique_ptr<qxWorld> original = qxtest::JointWorld("gear");
    const std::string text = serializer.writeToString(original.get());
    // Two reads through one serializer, with the first world still alive. If the list of read
    // joints were carried over, positions in the second document would lead to joints of the first
    // world.
    const Read first = ReadText(serializer, text);
    const Read second = ReadText(serializer, text);
    for (const Read* read : {&first, &second})
    {
        ASSERT_EQ(3, read->world->GetJointCount());
        const qxGearJoint* gear = static_cast<const qxGearJoint*>(read->world->GetJointList());
        ASSERT_EQ(gearJoint, gear->GetType());
        for (const qxJoint* coupled : {gear->GetJoint1(), gear->GetJoint2()})
        {
            bool inWorld = false;
            for (const qxJoint* j = read->world->GetJointList(); j != nullptr; j = j->GetNext())
            {
                // Compares pointers, since equal types or values would not reveal a joint that
                // belongs to the other world.
                inWorld = inWorld || j == coupled;
            }
            EXPECT_TRUE(inWorld);
        }
    }
}

// One document with one malformed element; that element is skipped and the rest is built.
struct BadCase
{
    // Names the case in failure messages, as the loop runs them all within one test.
    const char* what;
    std::string document;
    // This and the two counts after it are totals for the whole world once the malformed element
    // has been left out.
    int32 bodies;
    int32 fixtures;
    int32 joints;
};

// Puts a good body before the one under test. An expected count of 1 then means that the second
// was dropped and the first was kept.
std::string OneBody(const std::string& members)
{
    return Document(R"("body": [{"type": 2}, {)" + members + "}]");
}

// Both fixtures sit on one body, so an expected 1 and 1 says that a bad fixture costs neither its
// body nor the fixture before it.
std::string OneFixture(const std::string& members)
{
    return Document(R"("body": [{"type": 2, "fixture": [{"circle": {"radius": 1}}, {)" + members + "}]}]");
}

// The valid hinge in front takes position 0, which the gear cases use as their first joint.
std::string OneJoint(const std::string& joint)
{
    return JointsDocument(std::string(kHinge) + ", " + joint);
}

TEST(SerivoReadTest, MalformedElementsAreSkippedAndReadingGoesOn)
{
    const BadCase cases[] = {
        {"string for a number", OneBody(R"("angle": "fast")"), 1, 0, 0},
        {"boolean for a number", OneBody(R"("angularVelocity": true)"), 1, 0, 0},
        {"array for a vector", OneBody(R"("position": [1, 2])"), 1, 0, 0},
        {"real number for a vector", OneBody(R"("position": 1.5)"), 1, 0, 0},
        {"string vector component", OneBody(R"("position": {"x": "x", "y": 0})"), 1, 0, 0},
        {"lowercase hex", OneBody(R"("angle": "3f000000")"), 1, 0, 0},
        {"short hex", OneBody(R"("angle": "3F00000")"), 1, 0, 0},
        {"long hex", OneBody(R"("angle": "3F0000000")"), 1, 0, 0},
        {"hex NaN", OneBody(R"("angle": "7FC00000")"), 1, 0, 0},
        {"hex infinity", OneBody(R"("position": {"x": "7F800000", "y": 0})"), 1, 0, 0},
        {"number beyond float", OneBody(R"("angle": 1e300)"), 1, 0, 0},
        {"body type 3", OneBody(R"("type": 3)"), 1, 0, 0},
        {"body type -1", OneBody(R"("type": -1)"), 1, 0, 0},
        {"body type as string", OneBody(R"("type": "2")"), 1, 0, 0},
        {"body type beyond int64", OneBody(R"("type": 18446744073709551615)"), 1, 0, 0},
        {"body type as real", OneBody(R"("type": 1.0)"), 1, 0, 0},
        {"number for a boolean", OneBody(R"("bullet": 1)"), 1, 0, 0},
        {"number for a name", OneBody(R"("name": 7)"), 1, 0, 0},
        {"object for fixtures", OneBody(R"("fixture": {"circle": {}})"), 1, 0, 0},
        {"body that is a string", Document(R"("body": [{"type": 2}, "body"])"), 1, 0, 0},
        {"category beyond 16 bits", OneFixture(R"("circle": {}, "filter-categoryBits": 65536)"), 1, 1, 0},
        {"negative mask", OneFixture(R"("circle": {}, "filter-maskBits": -1)"), 1, 1, 0},
        {"group beyond int16", OneFixture(R"("circle": {}, "filter-groupIndex": 40000)"), 1, 1, 0},
        {"shape that is a number", OneFixture(R"("circle": 3)"), 1, 1, 0},
        {"vertex lists that are numbers", OneFixture(R"("polygon": {"vertices": {"x": 1, "y": 2}})"), 1, 1, 0},
        {"y list shorter than x", OneFixture(R"("chain": {"vertices": {"x": [0, 1, 2], "y": [0, 1]}})"), 1, 1, 0},
        {"boolean vertex", OneFixture(R"("chain": {"vertices": {"x": [0, true], "y": [0, 1]}})"), 1, 1, 0},
        {"chain of one vertex", OneFixture(R"("chain": {"vertices": {"x": [0], "y": [0]}})"), 1, 1, 0},
        {"loop of two vertices", OneFixture(R"("loop": {"vertices": {"x": [0, 1], "y": [0, 1]}})"), 1, 1, 0},
        {"string neighbour flag", OneFixture(R"("edge": {"hasVertex0": "yes"})"), 1, 1, 0},
        {"edge of no length", OneFixture(R"("edge": {"vertex1": {"x": 1, "y": 1}, "vertex2": {"x": 1, "y": 1}})"), 1, 1,
         0},
        {"edge shorter than the tolerance", OneFixture(R"("edge": {"vertex2": {"x": 0.001, "y": 0.001}})"), 1, 1, 0},
        {"chain repeating a vertex", OneFixture(R"("chain": {"vertices": {"x": [0, 1, 1], "y": [0, 0, 0]}})"), 1, 1, 0},
        {"loop closing on its first vertex",
         OneFixture(R"("loop": {"vertices": {"x": [0, 1, 1, 0], "y": [0, 0, 1, 0]}})"), 1, 1, 0},
        {"coordinate beyond the length limit", OneBody(R"("position": {"x": 2e5, "y": 0})"), 1, 0, 0},
        {"vertex beyond the length limit",
         OneFixture(R"("polygon": {"vertices": {"x": [0, "5F800000", 0], "y": [0, 0, 1]}})"), 1, 1, 0},
        {"radius beyond the length limit", OneFixture(R"("circle": {"radius": 1e6})"), 1, 1, 0},
        {"speed beyond the number limit", OneBody(R"("angularVelocity": 2e9)"), 1, 0, 0},
        // Numbers beyond the engine's working range (1e9 in magnitude), which it would stop at with assertions on.
        {"gravity scale beyond the working range", OneBody(R"("type": 2, "gravityScale": -1e38)"), 1, 0, 0},
        {"density beyond the working range", OneFixture(R"("circle": {"radius": 1}, "density": 1e38)"), 1, 1, 0},
        {"restitution beyond the working range", OneFixture(R"("circle": {"radius": 1}, "restitution": 3e9)"), 1, 1,
         0},
        {"motor torque beyond the working range",
         OneJoint(R"({"type": "revolute", "bodyA": 0, "bodyB": 1, "maxMotorTorque": 3e38})"), 2, 0, 1},
        {"motor speed beyond the working range",
         OneJoint(R"({"type": "wheel", "bodyA": 0, "bodyB": 1, "localAxisA": {"x": 1, "y": 0},
          "motorSpeed": "7F000000"})"),
         2, 0, 1},
        {"spring frequency beyond the working range",
         OneJoint(R"({"type": "distance", "bodyA": 0, "bodyB": 1, "frequency": 1e20})"), 2, 0, 1},
        {"mouse force beyond the working range",
         OneJoint(R"({"type": "mouse", "bodyA": 0, "bodyB": 1, "maxForce": 1e20})"), 2, 0, 1},
        {"gear ratio beyond the working range",
         JointsDocument(std::string(kHinge) + ", " + kSlider + R"(, {"type": "gear", "bodyA": 0, "bodyB": 1,
          "joint1": 0, "joint2": 1, "ratio": -5e9})"),
         2, 0, 2},
        {"negative density", OneFixture(R"("circle": {"radius": 1}, "density": -1)"), 1, 1, 0},
        {"negative friction", OneFixture(R"("circle": {"radius": 1}, "friction": -0.5)"), 1, 1, 0},
        {"negative damping", OneBody(R"("type": 2, "linearDamping": -60)"), 1, 0, 0},
        {"fixture too light to invert", OneFixture(R"("circle": {"radius": "1F000000"}, "density": 1)"), 1, 1, 0},
        {"stored mass too small to invert", OneBody(R"("type": 2, "massData-mass": 1e-20)"), 1, 0, 0},
        {"stored inertia too small to invert", OneBody(R"("type": 2, "massData-I": 1e-15)"), 1, 0, 0},
        {"wheel axis of length 2",
         OneJoint(R"({"type": "wheel", "bodyA": 0, "bodyB": 1, "localAxisA": {"x": 2, "y": 0}})"), 2, 0, 1},
        {"fixture that is an array", Document(R"("body": [{"fixture": [[1]]}])"), 1, 0, 0},
        {"body A beyond the bodies", OneJoint(R"({"type": "revolute", "bodyA": 2, "bodyB": 1})"), 2, 0, 1},
        {"negative body B", OneJoint(R"({"type": "revolute", "bodyA": 0, "bodyB": -1})"), 2, 0, 1},
        {"body index as string", OneJoint(R"({"type": "revolute", "bodyA": "0", "bodyB": 1})"), 2, 0, 1},
        {"joint type as number", OneJoint(R"({"type": 1, "bodyA": 0, "bodyB": 1})"), 2, 0, 1},
        {"no joint type", OneJoint(R"({"bodyA": 0, "bodyB": 1})"), 2, 0, 1},
        {"string limit", OneJoint(R"({"type": "revolute", "bodyA": 0, "bodyB": 1, "lowerLimit": "low"})"), 2, 0, 1},
        {"number for collideConnected", OneJoint(R"({"type": "rope", "bodyA": 0, "bodyB": 1, "collideConnected": 1})"),
         2, 0, 1},
        {"array mouse target", OneJoint(R"({"type": "mouse", "bodyA": 0, "bodyB": 1, "target": []})"), 2, 0, 1},
        {"gear beyond the read joints", OneJoint(R"({"type": "gear", "bodyA": 0, "bodyB": 1, "joint1": 0,
          "joint2": 5})"),
         2, 0, 1},
        {"gear on a distance joint", JointsDocument(std::string(kHinge) + R"(, {"type": "distance", "bodyA": 0,
          "bodyB": 1}, {"type": "gear", "bodyA": 0, "bodyB": 1, "joint1": 0, "joint2": 1})"),
         2, 0, 2},
        {"gear on another gear", JointsDocument(std::string(kHinge) + ", " + kSlider + R"(, {"type": "gear",
          "joint1": 0, "joint2": 1}, {"type": "gear", "bodyA": 0, "bodyB": 1, "joint1": 0, "joint2": 2})"),
         2, 0, 3},
        {"joint on a skipped body", Document(R"("body": [{"type": 2}, {"type": 9}],
          "joint": [{"type": "rope", "bodyA": 0, "bodyB": 1}])"),
         1, 0, 0},
        {"joint that is a number", JointsDocument(std::string(kHinge) + ", 5"), 2, 0, 1},
        {"bodies that are an object", Document(R"("body": {"type": 2})"), 0, 0, 0},
        {"joints that are a string", Document(TwoBodies() + R"(, "joint": "revolute")"), 2, 0, 0},
    };
    for (const BadCase& c : cases)
    {
        const Read read = ReadText(c.document);
        ASSERT_NE(nullptr, read.world) << c.what;
        EXPECT_EQ(c.bodies, read.world->GetBodyCount()) << c.what;
        EXPECT_EQ(c.fixtures, FixtureCount(read.world.get())) << c.what;
        EXPECT_EQ(c.joints, read.world->GetJointCount()) << c.what;
        EXPECT_EQ("", read.output) << c.what;
        // Whatever was built steps soundly.
        qxtest::StepWorld(read.world.get(), 5);
        for (const qxBody* b = read.world->GetBodyList(); b != nullptr; b = b->GetNext())
        {
            EXPECT_TRUE(std::isfinite(b->GetPosition().x) && std::isfinite(b->GetAngle())) << c.what;
        }
    }
}

TEST(SerivoReadTest, MistypedWorldSettingsReadAsTheirDefaults)
{
    // Written without the Document helper, because that would add its own values for two of the
    // settings tested here.
    const Read read = ReadText(R"({"gravity": "down", "allowSleep": 1, "autoClearForces": "yes",
        "warmStarting": true, "body": [{"type": 1}]})");
    ASSERT_NE(nullptr, read.world);
    // A mistyped setting falls back to its default and leaves the rest alone: the valid
    // warmStarting is still taken and the body is still built. This is milder than for a body,
    // where one mistyped member drops the whole element.
    EXPECT_EQ(0.0f, read.world->GetGravity().y);
    EXPECT_FALSE(read.world->GetAllowSleeping());
    EXPECT_FALSE(read.world->GetAutoClearForces());
    EXPECT_TRUE(read.world->GetWarmStarting());
    EXPECT_EQ(1, read.world->GetBodyCount());
}

TEST(SerivoReadTest, NumberConversionsOfTheInterface)
{
    Serivo serializer(false);
    // The text is the IEEE bit pattern, highest digit first, in capitals. For -10, which is -1.25
    // * 2^3, the sign bit is 1, the exponent field 3 + 127 = 130 and the fraction 0.25, giving
    // C1200000.
    EXPECT_EQ("3F000000", serializer.floatToHex(0.5f));
    EXPECT_EQ("C1200000", serializer.floatToHex(-10.0f));
    EXPECT_EQ("00000000", serializer.floatToHex(0.0f));
    // The sign of zero survives, which a decimal comparison would not show because -0 equals 0.
    EXPECT_EQ("80000000", serializer.floatToHex(-0.0f));
    EXPECT_EQ(0x40490FDBu, Bits(serializer.hexToFloat("40490FDB")));
    // Text that is not eight capital hexadecimal digits gives 0, the same as a true zero. The
    // caller cannot tell the two apart from the result.
    EXPECT_EQ(0.0f, serializer.hexToFloat("40490fdb"));
    EXPECT_EQ(0.0f, serializer.hexToFloat("G0000000"));

    Json::Value object(Json::objectValue);
    object["s"] = "3F800000";
    object["i"] = 3;
    object["bad"] = Json::Value(Json::arrayValue);
    object["null"] = Json::Value();
    EXPECT_EQ(1.0f, serializer.jsonToFloat("s", object, 9.0f));
    EXPECT_EQ(3.0f, serializer.jsonToFloat("i", object, 9.0f));
    EXPECT_EQ(9.0f, serializer.jsonToFloat("absent", object, 9.0f));
    // A null member counts as absent, and the array below, being of the wrong type, also gives the
    // caller's default. No error is raised in either case.
    EXPECT_EQ(9.0f, serializer.jsonToFloat("null", object, 9.0f));
    EXPECT_EQ(9.0f, serializer.jsonToFloat("bad", object, 9.0f));

    serializer.vecToJson("v", qxVec2(0.5f, -2.0f), object);
    // With an index, the components go into two parallel lists, x and y, at that place; without
    // one, as for "v", the member holds a single vector. The indices are filled in order from 0.
    serializer.vecToJson("list", qxVec2(1.0f, 0.0f), object, 0);
    serializer.vecToJson("list", qxVec2(-1.0f, 0.25f), object, 1);
    EXPECT_EQ(-2.0f, serializer.jsonToVec("v", object).y);
    EXPECT_EQ(0.25f, serializer.jsonToVec("list", object, 1).y);
    EXPECT_EQ(1.0f, serializer.jsonToVec("list", object, 0).x);
    // The list holds entries 0 and 1, so index 2 is past its end and gives the default instead of
    // failing. The -1 below asks for a plain vector, not a list entry.
    EXPECT_EQ(7.0f, serializer.jsonToVec("list", object, 2, qxVec2(7.0f, 7.0f)).x);
    EXPECT_EQ(7.0f, serializer.jsonToVec("absent", object, -1, qxVec2(7.0f, 7.0f)).x);
    // The member is the integer 3, which reads as the zero vector; it is neither an error nor
    // absent, so the default of 7 is not used.
    EXPECT_EQ(0.0f, serializer.jsonToVec("i", object, -1, qxVec2(7.0f, 7.0f)).x);
}

TEST(SerivoReadTest, ElementConversionsRefuseValuesThatAreNotObjects)
{
    Serivo serializer(true);
    std::unique_ptr<qxWorld> world = qxtest::DefaultStaticBodyWorld();
    EXPECT_EQ(nullptr, serializer.j2qxWorld(Json::Value("text")));
    EXPECT_EQ(nullptr, serializer.j2qxBody(world.get(), Json::Value(3)));
    // A default-constructed value is null, which is refused just like a number, an array or a
    // boolean.
    EXPECT_EQ(nullptr, serializer.j2qxFixture(world->GetBodyList(), Json::Value()));
    EXPECT_EQ(nullptr, serializer.j2qxFixture(world->GetBodyList(), Json::Value(Json::arrayValue)));
    EXPECT_EQ(nullptr, serializer.j2qxJoint(world.get(), Json::Value(true)));
    // The world still has its one body and that body no fixture: a refused value leaves nothing
    // half built behind.
    EXPECT_EQ(1, world->GetBodyCount());
    EXPECT_EQ(0, world->GetBodyList()->GetFixtureCount());
}
} // namespace
