// Writing, reading and writing again: documents reverse each array and keep everything else, names come back,
// the world read back moves as the original, and a reader outside JsonCpp accepts the text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "serializer/JsonText.h"
#include "serializer/Serivo.h"
#include "tests/serializer/support/SerializerWorlds.h"
#include "tests/support/WorldFixture.h"

namespace
{
using qxtest::CapturedOutput;

// Returns the world as a bare pointer, so callers wrap it in a unique_ptr at once to own it. It
// stays null when the reader gives no world, which is why some tests assert on it before use.
qxWorld* Read(Serivo& serializer, const std::string& text)
{
    qxWorld* world = nullptr;
    CapturedOutput([&] { world = serializer.readFromString(text); });
    return world;
}

Json::Value ReversedArray(const Json::Value& array)
{
    Json::Value reversed(Json::arrayValue);
    // The index is unsigned, so it counts from size down to 1 and reads at i - 1; counting down to
    // 0 with i >= 0 would never end. An empty array gives an empty array, not null.
    for (Json::ArrayIndex i = array.size(); i > 0; --i)
    {
        reversed.append(array[i - 1]);
    }
    return reversed;
}

// The document a world read from `document` writes: every array reversed, gear joints still last, and the body
// and joint indexes renumbered to match.
Json::Value ExpectedRewrite(const Json::Value& document)
{
    Json::Value expected = document;
    // Taken from the const document, because looking up a missing key there yields a null value of
    // size 0 and leaves the document unchanged.
    const int bodyCount = int(document["body"].size());
    if (document.isMember("body"))
    {
        expected["body"] = ReversedArray(document["body"]);
        for (Json::Value& body : expected["body"])
        {
            // A body without fixtures must stay without the key; assigning here regardless would
            // add an empty array to the expected text.
            if (body.isMember("fixture"))
            {
                body["fixture"] = ReversedArray(body["fixture"]);
            }
        }
    }
    if (!document.isMember("joint"))
    {
        return expected;
    }
    // Gears are split off because they refer to other joints by position. Each group is reversed
    // on its own, so gears stay behind the joints they name.
    Json::Value others(Json::arrayValue);
    Json::Value gears(Json::arrayValue);
    for (const Json::Value& joint : document["joint"])
    {
        (joint["type"].asString() == "gear" ? gears : others).append(joint);
    }
    const int otherCount = int(others.size());
    Json::Value joints(Json::arrayValue);
    for (const Json::Value& block : {ReversedArray(others), ReversedArray(gears)})
    {
        // Copied by value, so the edits below change only the copy that is appended.
        for (Json::Value joint : block)
        {
            // Reversal sends index i to count - 1 - i. With three bodies, index 0 becomes 2 and 1
            // stays 1.
            joint["bodyA"] = bodyCount - 1 - joint["bodyA"].asInt();
            joint["bodyB"] = bodyCount - 1 - joint["bodyB"].asInt();
            // A weld's reference angle is written but read as 0.
            if (joint["type"].asString() == "weld")
            {
                joint["refAngle"] = 0;
            }
            if (joint["type"].asString() == "gear")
            {
                // Counted against the non-gear joints alone, since those fill the front of the
                // array. With two hinges, joint1 = 1 and joint2 = 0 become 0 and 1.
                joint["joint1"] = otherCount - 1 - joint["joint1"].asInt();
                joint["joint2"] = otherCount - 1 - joint["joint2"].asInt();
            }
            joints.append(joint);
        }
    }
    expected["joint"] = joints;
    return expected;
}

TEST(SerivoRoundTripTest, WriteReadWriteReversesEveryArrayAndKeepsTheRest)
{
    for (bool plain : {true, false})
    {
        Serivo serializer(plain);
        // The world's names are stored in this serializer, so the same one has to write it for the
        // names to reach the text.
        std::unique_ptr<qxWorld> world = qxtest::RichWorld(&serializer);
        const Json::Value first = serializer.qxj(world.get());
        std::unique_ptr<qxWorld> read(Read(serializer, serivo::WriteJson(first)));
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(world->GetBodyCount(), read->GetBodyCount());
        EXPECT_EQ(world->GetJointCount(), read->GetJointCount());
        const std::string second = serializer.writeToString(read.get());
        EXPECT_EQ(serivo::WriteJson(ExpectedRewrite(first)), second) << (plain ? "plain" : "hex");

        // A third pass restores the first order.
        std::unique_ptr<qxWorld> again(Read(serializer, second));
        // Two rewrites cancel the reversals and the index changes, but the weld's angle stays 0.
        // The expectation is therefore the double rewrite and not the first document itself.
        EXPECT_EQ(serivo::WriteJson(ExpectedRewrite(ExpectedRewrite(first))), serializer.writeToString(again.get()));
    }
}

TEST(SerivoRoundTripTest, EveryJointKindRoundTripsInBothModes)
{
    // A separate world for each kind pins a failure to one joint type, which the message names.
    // The gear world also brings two hinges, so the joint renumbering is checked in a small
    // document.
    for (const std::string& kind : qxtest::JointKinds())
    {
        for (bool plain : {true, false})
        {
            Serivo serializer(plain);
            std::unique_ptr<qxWorld> world = qxtest::JointWorld(kind);
            const Json::Value first = serializer.qxj(world.get());
            std::unique_ptr<qxWorld> read(Read(serializer, serivo::WriteJson(first)));
            EXPECT_EQ(serivo::WriteJson(ExpectedRewrite(first)), serializer.writeToString(read.get())) << kind;
        }
    }
}

TEST(SerivoRoundTripTest, NamesComeBackOnTheNewObjects)
{
    Serivo writer(true);
    std::unique_ptr<qxWorld> world = qxtest::RichWorld(&writer);
    const std::string text = writer.writeToString(world.get());

    // A second serializer starts with no names, so what the lookups below find can only have come
    // from the text.
    Serivo reader(true);
    std::unique_ptr<qxWorld> read(Read(reader, text));
    qxBody* arm = reader.getBodyByName("arm");
    ASSERT_NE(nullptr, arm);
    // Shows that the name leads to the body in the new world and not to the writer's original,
    // which is still alive.
    EXPECT_EQ(read.get(), arm->GetWorld());
    EXPECT_EQ(-0.5f, arm->GetGravityScale());
    qxFixture* sensor = reader.getFixtureByName("sensor");
    ASSERT_NE(nullptr, sensor);
    EXPECT_TRUE(sensor->IsSensor());
    // The sensor sits on the body RichWorld calls "hand", so this ties a named fixture to its
    // named owner.
    EXPECT_EQ("hand", reader.getBodyName(sensor->GetBody()));
    for (const std::string& kind : qxtest::JointKinds())
    {
        qxJoint* joint = reader.getJointByName(kind + " joint");
        ASSERT_NE(nullptr, joint) << kind;
        EXPECT_EQ(kind + " joint", writer.getJointName(writer.getJointByName(kind + " joint")));
    }
    // The gear's two hinges carry no name, so this name must lead to the gear itself.
    EXPECT_EQ(gearJoint, reader.getJointByName("gear joint")->GetType());

    // Reading with the writer's own serializer adds the new objects beside the old ones.
    std::unique_ptr<qxWorld> again(Read(writer, text));
    std::vector<qxBody*> arms;
    EXPECT_EQ(2, writer.getBodiesByName("arm", arms));
    // Exactly one of the two belongs to the new world. The comparison of the two tests leaves open
    // which comes first in the vector.
    EXPECT_TRUE((arms[0]->GetWorld() == again.get()) != (arms[1]->GetWorld() == again.get()));
}

// Independent mechanisms, one island each: a pendulum, a box sliding to rest, a spring and a wheel rolling.
std::unique_ptr<qxWorld> MechanismWorld()
{
    std::unique_ptr<qxWorld> world = qxtest::EmptyWorld();
    qxBody* ground = qxtest::AddGround(world.get(), 40.0f);

    qxBody* bob = qxtest::AddCircle(world.get(), qxVec2(-10.0f, 8.0f), 0.25f);
    qxRevoluteJointDef pivot;
    pivot.Initialize(ground, bob, qxVec2(-13.0f, 10.0f));
    world->CreateJoint(&pivot);

    qxBody* box = qxtest::AddBox(world.get(), qxVec2(0.0f, 0.5f), 0.5f, 0.5f);
    box->SetLinearVelocity(qxVec2(3.0f, 0.0f));

    qxBody* weight = qxtest::AddBox(world.get(), qxVec2(10.0f, 6.0f), 0.25f, 0.25f);
    qxDistanceJointDef spring;
    // Initialize takes the rest length from the anchors, here 9 - 6 = 3, so the spring starts
    // unstretched and the weight then sags and swings.
    spring.Initialize(ground, weight, qxVec2(10.0f, 9.0f), weight->GetPosition());
    spring.frequencyHz = 1.5f;
    spring.dampingRatio = 0.1f;
    world->CreateJoint(&spring);

    qxBody* wheel = qxtest::AddCircle(world.get(), qxVec2(20.0f, 0.5f), 0.5f);
    wheel->SetAngularVelocity(-4.0f);
    return world;
}

TEST(SerivoRoundTripTest, WorldReadBackMovesAsTheOriginal)
{
    for (bool plain : {true, false})
    {
        Serivo serializer(plain);
        std::unique_ptr<qxWorld> world = MechanismWorld();
        std::unique_ptr<qxWorld> read(Read(serializer, serializer.writeToString(world.get())));
        // Must stop the test on a mismatch, because the walk below counts an index down once per
        // body and would run past the front of the vector.
        ASSERT_EQ(world->GetBodyCount(), read->GetBodyCount());
        qxtest::StepWorld(world.get(), 180);
        qxtest::StepWorld(read.get(), 180);

        std::vector<const qxBody*> originals;
        for (const qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
        {
            originals.push_back(b);
        }
        // The world read back lists its bodies in the opposite order, so its first body pairs with
        // the last original. With n bodies the first pair uses index n - 1, which is the ground,
        // the oldest one.
        size_t i = originals.size();
        for (const qxBody* b = read->GetBodyList(); b != nullptr; b = b->GetNext())
        {
            const qxBody* original = originals[--i];
            // Closeness is enough here, after joints and contacts have acted; the free-fall test
            // below asks for equal bits.
            EXPECT_NEAR(original->GetPosition().x, b->GetPosition().x, 1e-4f) << i;
            EXPECT_NEAR(original->GetPosition().y, b->GetPosition().y, 1e-4f) << i;
            EXPECT_NEAR(original->GetAngle(), b->GetAngle(), 1e-4f) << i;
            EXPECT_NEAR(original->GetLinearVelocity().x, b->GetLinearVelocity().x, 1e-3f) << i;
        }
    }
}

TEST(SerivoRoundTripTest, FallingBoxReadBackFallsBitForBitAndComesToRest)
{
    // Plain mode can be exact too: nine significant decimal digits identify any float, and the
    // writer gives sixteen.
    for (bool plain : {true, false})
    {
        std::unique_ptr<qxWorld> world = qxtest::EmptyWorld();
        qxtest::AddGround(world.get());
        qxBody* box = qxtest::AddBox(world.get(), qxVec2(0.0f, 4.0f), 0.5f, 0.5f, dynamicBody, 1.0f, 0.6f, 0.3f);
        box->SetLinearVelocity(qxVec2(0.5f, 0.0f));
        Serivo serializer(plain);
        std::unique_ptr<qxWorld> read(Read(serializer, serializer.writeToString(world.get())));
        // The document lists the box before the ground, and a newly created body goes to the head
        // of the list. The ground is therefore first in the new world and the box second; the type
        // check below confirms it.
        qxBody* copy = read->GetBodyList()->GetNext();
        ASSERT_EQ(dynamicBody, copy->GetType());
        // In free fall, before any contact, both worlds compute the same numbers.
        for (int step = 0; step < 20; ++step)
        {
            // Both worlds advance one step at a time, so the assertions stop at the first step
            // that differs.
            qxtest::StepWorld(world.get());
            qxtest::StepWorld(read.get());
            ASSERT_EQ(box->GetPosition().x, copy->GetPosition().x) << step;
            ASSERT_EQ(box->GetPosition().y, copy->GetPosition().y) << step;
            ASSERT_EQ(box->GetAngle(), copy->GetAngle()) << step;
        }
        // Only the copy goes on, to 300 steps in total, so the original must not be compared with
        // it after this point.
        qxtest::StepWorld(read.get(), 280);
        // Resting on the ground, half a metre up within the polygon skin, and asleep.
        EXPECT_NEAR(0.5f, copy->GetPosition().y, 0.02f);
        EXPECT_FALSE(copy->IsAwake());
    }
}

TEST(SerivoRoundTripTest, PythonsJsonReaderAcceptsTheDocumentsOnceTheLineCommentsAreDropped)
{
    const std::string python = QX_PYTHON3;
    if (python.empty())
    {
        GTEST_SKIP() << "python3 not found";
    }
    const std::string folder = qxtest::ScratchFolder("python");
    std::string files;
    // Runs on across both modes so that no file is overwritten. Each mode writes 12 worlds: plain
    // takes 0 to 11, hex 12 to 23.
    int n = 0;
    for (bool plain : {true, false})
    {
        Serivo serializer(plain);
        // Holding every world until all are written keeps a later object from taking the address
        // of one this serializer has already named.
        std::vector<std::unique_ptr<qxWorld>> worlds;
        worlds.push_back(qxtest::RichWorld(&serializer));
        worlds.push_back(qxtest::EmptyWorld());
        for (const std::string& kind : qxtest::JointKinds())
        {
            worlds.push_back(qxtest::JointWorld(kind));
        }
        for (const std::unique_ptr<qxWorld>& world : worlds)
        {
            const std::string path = folder + "/" + std::to_string(n++) + ".json";
            ASSERT_TRUE(serializer.writeToFile(world.get(), path.c_str()));
            // The leading space separates the arguments and the quotes keep a path with spaces in
            // one piece.
            files += " '" + path + "'";
        }
    }
    const std::string command =
        python + " '" + std::string(QX_SOURCE_DIR) + "/tests/serializer/check_documents.py'" + files;
    // One interpreter run checks all the files, and a zero status means the script accepted them.
    EXPECT_EQ(0, std::system(command.c_str())) << command;
}
} // namespace
