// The writer's whole text for small worlds, in both float modes, and the rules it writes numbers by.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "serializer/Serivo.h"
#include "serializer/JsonText.h"
#include "tests/serializer/support/SerializerWorlds.h"

namespace
{
using qxtest::ReadFileText;

// For example, "joint-gear" in hex mode gives joint-gear.hex.json in the source tree, so
// references are kept with the tests and not in the build folder.
std::string ExpectedPath(const std::string& name, bool plain)
{
    return std::string(QX_SOURCE_DIR) + "/tests/serializer/expected/" + name + (plain ? ".plain" : ".hex") + ".json";
}

// Compares the writer's text with the reference document; QX_WRITE_EXPECTED=1 writes the references instead.
void ExpectDocument(const std::string& name, qxWorld* world)
{
    for (bool plain : {true, false})
    {
        // A fresh serializer knows no names, so none appear in the references.
        Serivo serializer(plain);
        const std::string text = serializer.writeToString(world);
        const std::string path = ExpectedPath(name, plain);
        if (std::getenv("QX_WRITE_EXPECTED") != nullptr)
        {
            // Binary mode keeps the line ends as written, since the comparison is byte for byte.
            // The temporary stream closes at the end of the statement, and this mode compares
            // nothing.
            std::ofstream(path, std::ios::binary) << text;
            continue;
        }
        // A missing reference reads as empty text, so it fails here as a plain mismatch.
        EXPECT_EQ(ReadFileText(path), text) << path;
    }
}

TEST(SerivoWriteTest, EmptyWorldHasOnlyTheSixWorldKeys)
{
    std::unique_ptr<qxWorld> world = qxtest::EmptyWorld();
    // Gravity (0, -10): the 0 is an integer in both modes, the -10 a real number or a hex string.
    for (const auto& mode : {std::make_pair(true, "-10.0"), std::make_pair(false, "\"C1200000\"")})
    {
        Serivo serializer(mode.first);
        // The keys appear in alphabetical order because JsonCpp keeps object members sorted,
        // whatever order the writer adds them in.
        EXPECT_EQ(std::string("{\n"
                              "   \"allowSleep\" : true,\n"
                              "   \"autoClearForces\" : true,\n"
                              "   \"continuousPhysics\" : true,\n"
                              "   \"gravity\" : \n"
                              "   {\n"
                              "      \"x\" : 0,\n"
                              "      \"y\" : ") +
                      mode.second +
                      "\n"
                      "   },\n"
                      "   \"subStepping\" : false,\n"
                      "   \"warmStarting\" : true\n"
                      "}\n",
                  serializer.writeToString(world.get()));
    }
}

TEST(SerivoWriteTest, DefaultStaticBodyWritesOnlyItsAlwaysKeysAndAwake)
{
    std::unique_ptr<qxWorld> world = qxtest::DefaultStaticBodyWorld();
    // Position and velocity are vectors, but a zero vector is written as a bare 0. The trailing
    // //static is a comment JsonCpp accepts and strict JSON does not.
    const std::string body = "   \"body\" : \n"
                             "   [\n"
                             "      {\n"
                             "         \"angle\" : 0,\n"
                             "         \"angularVelocity\" : 0,\n"
                             "         \"awake\" : true,\n"
                             "         \"linearVelocity\" : 0,\n"
                             "         \"position\" : 0,\n"
                             "         \"type\" : 0 //static\n"
                             "      }\n"
                             "   ],\n";
    for (bool plain : {true, false})
    {
        Serivo serializer(plain);
        const std::string text = serializer.writeToString(world.get());
        EXPECT_NE(std::string::npos, text.find(body)) << text;
    }
    // The search above shows which part matters; this also pins the rest of the document.
    ExpectDocument("default-static-body", world.get());
}

TEST(SerivoWriteTest, OneBodyOfEveryShapeKind)
{
    std::unique_ptr<qxWorld> world = qxtest::ShapeWorld();
    ExpectDocument("shapes", world.get());
}

TEST(SerivoWriteTest, OneJointOfEveryKind)
{
    // Each kind has its own pair of reference files, so a change to one joint's format touches
    // only that pair.
    for (const std::string& kind : qxtest::JointKinds())
    {
        std::unique_ptr<qxWorld> world = qxtest::JointWorld(kind);
        ExpectDocument("joint-" + kind, world.get());
    }
}

TEST(SerivoWriteTest, RealNumbersHaveSixteenSignificantDigits)
{
    Serivo serializer(true);
    Json::Value object;
    // 0.1f is really 0.10000000149011612 as a double, and the text shows that value cut to sixteen
    // digits, not the 0.1 in the source.
    serializer.floatToJson("a", 0.1f, object);
    serializer.floatToJson("b", 1.0f / 3.0f, object);
    serializer.floatToJson("c", 3.0e-20f, object);
    // 2 to the 24th is a whole number yet keeps its ".0", so being whole does not by itself make a
    // scalar an integer.
    serializer.floatToJson("d", 16777216.0f, object);
    EXPECT_EQ("{\n"
              "   \"a\" : 0.1000000014901161,\n"
              "   \"b\" : 0.3333333432674408,\n"
              "   \"c\" : 2.999999904796568e-20,\n"
              "   \"d\" : 16777216.0\n"
              "}\n",
              serivo::WriteJson(object));
}

// What one float becomes as a scalar and as a vertex coordinate, in each mode.
struct FloatCase
{
    // The four texts are spelled as they stand in the document, so hex strings include their
    // quotes and the integers 0 and 1 have none.
    float value;
    const char* plainScalar;
    const char* hexScalar;
    const char* plainVertex;
    const char* hexVertex;
};

TEST(SerivoWriteTest, ScalarsAndVertexCoordinatesFollowTheirOwnRules)
{
    // As scalars, 0 and 1 become integers in both modes, but -1 does not. Vertex coordinates are
    // real numbers in plain mode even for 0 and 1; in hex mode 0 stays a bare 0 while 1 becomes a
    // hex string.
    const FloatCase cases[] = {
        {0.0f, "0", "0", "0.0", "0"},
        {1.0f, "1", "1", "1.0", "\"3F800000\""},
        {0.5f, "0.5", "\"3F000000\"", "0.5", "\"3F000000\""},
        {-10.0f, "-10.0", "\"C1200000\"", "-10.0", "\"C1200000\""},
        {-1.0f, "-1.0", "\"BF800000\"", "-1.0", "\"BF800000\""},
        {3.1415927f, "3.141592741012573", "\"40490FDB\"", "3.141592741012573", "\"40490FDB\""},
    };
    for (const FloatCase& c : cases)
    {
        for (bool plain : {true, false})
        {
            Serivo serializer(plain);
            Json::Value object;
            serializer.floatToJson("s", c.value, object);
            // The extra index selects the vertex form, where x and y are each an array and the
            // index is the slot to fill. Without it the vector is written as in the next test.
            serializer.vecToJson("v", qxVec2(c.value, c.value), object, 0);
            const std::string scalar = plain ? c.plainScalar : c.hexScalar;
            const std::string vertex = plain ? c.plainVertex : c.hexVertex;
            EXPECT_EQ("{\n   \"s\" : " + scalar + ",\n   \"v\" : \n   {\n      \"x\" : \n      [\n         " + vertex +
                          "\n      ],\n      \"y\" : \n      [\n         " + vertex + "\n      ]\n   }\n}\n",
                      serivo::WriteJson(object))
                << c.value << (plain ? " plain" : " hex");
        }
    }
}

TEST(SerivoWriteTest, VectorsAreZeroOrAnObjectOfTwoScalars)
{
    // Hex mode shows that the short forms take priority: a zero vector is one integer, and
    // components of 0 and 1 are integers too. Only 0.5 becomes a string.
    Serivo serializer(false);
    Json::Value object;
    serializer.vecToJson("zero", qxVec2(0.0f, 0.0f), object);
    serializer.vecToJson("unit", qxVec2(1.0f, 0.0f), object);
    serializer.vecToJson("half", qxVec2(0.0f, 0.5f), object);
    EXPECT_TRUE(object["zero"].isInt());
    EXPECT_EQ(0, object["zero"].asInt());
    EXPECT_EQ(1, object["unit"]["x"].asInt());
    EXPECT_EQ(0, object["unit"]["y"].asInt());
    EXPECT_EQ("3F000000", object["half"]["y"].asString());
}

TEST(SerivoWriteTest, GearRatioIsARealNumberInBothModes)
{
    std::unique_ptr<qxWorld> world = qxtest::JointWorld("gear");
    for (bool plain : {true, false})
    {
        Serivo serializer(plain);
        Json::Value document = serializer.qxj(world.get());
        // The gear is the newest joint, yet it is written last, after the hinges it refers to. The
        // order is hinge B at 0, hinge A at 1 and the gear at 2.
        const Json::Value& gear = document["joint"][2];
        ASSERT_EQ("gear", gear["type"].asString());
        // Other fractions and larger values turn into strings in hex mode, so a reader must expect
        // a plain number for this key.
        EXPECT_EQ(Json::realValue, gear["ratio"].type());
        EXPECT_EQ(2.0, gear["ratio"].asDouble());
        // The two hinges come first, newest first; the gear names them by those positions.
        EXPECT_EQ(1, gear["joint1"].asInt());
        EXPECT_EQ(0, gear["joint2"].asInt());
    }
}

TEST(SerivoWriteTest, DefaultsAreLeftOutAndOtherValuesWritten)
{
    std::unique_ptr<qxWorld> world = qxtest::EmptyWorld();
    qxBodyDef def;
    def.type = dynamicBody;
    // The values below differ from what the writer leaves out, except awake and friction: for
    // those, false and 0 are the very values that get no key.
    def.linearDamping = 0.5f;
    def.gravityScale = 0.0f;
    def.bullet = true;
    def.allowSleep = false;
    def.fixedRotation = true;
    def.awake = false;
    qxBody* body = world->CreateBody(&def);
    qxCircleShape circle;
    // The density is left at zero. A dynamic body without mass is given a mass of 1, which is the
    // value checked below.
    circle.m_radius = 1.0f;
    qxFixtureDef fixtureDef;
    fixtureDef.shape = &circle;
    fixtureDef.friction = 0.0f;
    fixtureDef.filter.groupIndex = -2;
    body->CreateFixture(&fixtureDef);
    body->SetActive(false);

    Serivo serializer(true);
    const Json::Value value = serializer.qxj(body);
    EXPECT_EQ(0.5, value["linearDamping"].asDouble());
    EXPECT_FALSE(value.isMember("angularDamping"));
    // A body's usual gravity scale is 1, so 0 has to be written; leaving it out would bring back
    // full gravity.
    EXPECT_EQ(0, value["gravityScale"].asInt());
    EXPECT_TRUE(value["bullet"].asBool());
    EXPECT_FALSE(value["allowSleep"].asBool());
    // Sleep is shown by the missing key, while an awake body writes true.
    EXPECT_FALSE(value.isMember("awake"));
    EXPECT_FALSE(value["active"].asBool());
    EXPECT_TRUE(value["fixedRotation"].asBool());
    EXPECT_EQ(1, value["massData-mass"].asInt());
    EXPECT_FALSE(value.isMember("massData-center"));
    // Fixed rotation makes the rotational inertia zero, and a zero is left out.
    EXPECT_FALSE(value.isMember("massData-I"));
    const Json::Value& fixture = value["fixture"][0];
    EXPECT_FALSE(fixture.isMember("friction"));
    EXPECT_FALSE(fixture.isMember("density"));
    EXPECT_FALSE(fixture.isMember("filter-categoryBits"));
    EXPECT_EQ(-2, fixture["filter-groupIndex"].asInt());
    EXPECT_EQ(1, fixture["circle"]["radius"].asInt());
    EXPECT_EQ(0, fixture["circle"]["center"].asInt());
}
} // namespace
