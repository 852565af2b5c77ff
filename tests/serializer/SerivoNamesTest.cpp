// The name registry and the numbering of the last document written.
#include <gtest/gtest.h>

#include "serializer/Serivo.h"
#include "tests/serializer/support/SerializerWorlds.h"

namespace
{
TEST(SerivoNamesTest, NamingTwiceKeepsOnlyTheSecondName)
{
    std::unique_ptr<qxWorld> world = qxtest::DefaultStaticBodyWorld();
    qxBody* body = world->GetBodyList();
    Serivo serializer(true);
    // An unnamed body answers with the empty string, the same answer a body named "" would give.
    EXPECT_EQ("", serializer.getBodyName(body));
    serializer.setBodyName(body, "first");
    serializer.setBodyName(body, "second");
    EXPECT_EQ("second", serializer.getBodyName(body));
    EXPECT_EQ(body, serializer.getBodyByName("second"));
    // The second call replaced the stored name instead of adding one, so the old name leads
    // nowhere.
    EXPECT_EQ(nullptr, serializer.getBodyByName("first"));
    // Exact match only: same length, same bytes.
    EXPECT_EQ(nullptr, serializer.getBodyByName("secon"));
    EXPECT_EQ(nullptr, serializer.getBodyByName("Second"));
}

TEST(SerivoNamesTest, ByNameAppendsToTheCallersVectorAndCountsWhatItHeld)
{
    std::unique_ptr<qxWorld> world = qxtest::ShapeWorld();
    Serivo serializer(true);
    std::vector<qxBody*> bodies;
    for (qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        bodies.push_back(b);
    }
    serializer.setBodyName(bodies[0], "wheel");
    serializer.setBodyName(bodies[1], "crate");
    serializer.setBodyName(bodies[2], "crate");

    std::vector<qxBody*> found = {bodies[3], bodies[3]};
    // The result is the size of the vector after the call, not the number of matches: two entries
    // were there, one wheel was appended at index 2, which makes 3.
    EXPECT_EQ(3, serializer.getBodiesByName("wheel", found));
    EXPECT_EQ(bodies[0], found[2]);
    std::vector<qxBody*> crates;
    EXPECT_EQ(2, serializer.getBodiesByName("crate", crates));
    // Registry order is address order.
    EXPECT_TRUE(crates[0] < crates[1]);
    // With a name held twice, the single lookup gives the first match in registry order, the same
    // body the list lookup puts first.
    EXPECT_EQ(crates[0], serializer.getBodyByName("crate"));
    // Nothing matches, so the vector stays as it was and the 2 counts the crates found by the
    // earlier call.
    EXPECT_EQ(2, serializer.getBodiesByName("none", crates));
}

TEST(SerivoNamesTest, EmptyNameIsStoredAndFoundButNeverWritten)
{
    std::unique_ptr<qxWorld> world = qxtest::JointWorld("rope");
    Serivo serializer(true);
    qxBody* body = world->GetBodyList();
    qxFixture* fixture = body->GetFixtureList();
    qxJoint* joint = world->GetJointList();
    serializer.setBodyName(body, "");
    serializer.setFixtureName(fixture, "");
    serializer.setJointName(joint, "");
    std::vector<qxBody*> bodies;
    // Only names that were set are searched. The other bodies of this world are unnamed, yet they
    // do not match the empty string, so the count is 1.
    EXPECT_EQ(1, serializer.getBodiesByName("", bodies));
    std::vector<qxFixture*> fixtures;
    EXPECT_EQ(1, serializer.getFixturesByName("", fixtures));
    std::vector<qxJoint*> joints;
    EXPECT_EQ(1, serializer.getJointsByName("", joints));
    EXPECT_EQ(joint, serializer.getJointByName(""));
    const std::string text = serializer.writeToString(world.get());
    // One search covers body, fixture and joint alike, since each of them was given an empty name
    // and none may produce the key.
    EXPECT_EQ(std::string::npos, text.find("\"name\""));
}

TEST(SerivoNamesTest, FixtureAndJointNamesAreWritten)
{
    std::unique_ptr<qxWorld> world = qxtest::JointWorld("weld");
    Serivo serializer(false);
    qxFixture* fixture = world->GetBodyList()->GetFixtureList();
    serializer.setFixtureName(fixture, "plate");
    serializer.setJointName(world->GetJointList(), "seam \"one\"");
    EXPECT_EQ(fixture, serializer.getFixtureByName("plate"));
    EXPECT_EQ("plate", serializer.getFixtureName(fixture));
    const Json::Value document = serializer.qxj(world.get());
    EXPECT_EQ("plate", document["body"][0]["fixture"][0]["name"].asString());
    // The comparison is made on the value tree, before any text is produced, so the quotes in the
    // name appear here without escaping.
    EXPECT_EQ("seam \"one\"", document["joint"][0]["name"].asString());
}

TEST(SerivoNamesTest, NumberingAnswersForTheLastWorldWritten)
{
    std::unique_ptr<qxWorld> gears = qxtest::JointWorld("gear");
    std::unique_ptr<qxWorld> other = qxtest::JointWorld("rope");
    Serivo serializer(true);
    qxBody* first = gears->GetBodyList();
    // Before any write every body is 0.
    EXPECT_EQ(0, serializer.lookupBodyIndex(first->GetNext()));

    serializer.qxj(gears.get());
    int32 i = 0;
    // Numbers follow the body list from its head, so the position in this walk is the expected
    // index.
    for (qxBody* b = gears->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        EXPECT_EQ(i++, serializer.lookupBodyIndex(b));
    }
    // Non-gear joints first, newest first; the gear is the oldest joint of the list but comes last.
    std::vector<qxJoint*> order;
    for (qxJoint* j = gears->GetJointList(); j != nullptr; j = j->GetNext())
    {
        order.push_back(j);
    }
    // The gear heads the list, so numbering by plain list order would give it 0. The checks below
    // expect 2, after the other two joints have taken 0 and 1.
    ASSERT_EQ(gearJoint, order[0]->GetType());
    EXPECT_EQ(0, serializer.lookupJointIndex(order[1]));
    EXPECT_EQ(1, serializer.lookupJointIndex(order[2]));
    EXPECT_EQ(2, serializer.lookupJointIndex(order[0]));
    // A body of another world is not numbered.
    EXPECT_EQ(0, serializer.lookupBodyIndex(other->GetBodyList()->GetNext()->GetNext()));

    // Writing a single object leaves the numbering alone; writing a world replaces it.
    serializer.qxj(other->GetBodyList());
    EXPECT_EQ(2, serializer.lookupJointIndex(order[0]));
    serializer.qxj(other.get());
    // The gear's world is no longer the last one written, so its 2 is gone and it gets the answer
    // for unknown objects. The rope joint's 0 below is a real number, being the first joint
    // written.
    EXPECT_EQ(0, serializer.lookupJointIndex(order[0]));
    EXPECT_EQ(0, serializer.lookupJointIndex(other->GetJointList()));
    EXPECT_EQ(2, serializer.lookupBodyIndex(other->GetBodyList()->GetNext()->GetNext()));
}

TEST(SerivoNamesTest, NullArgumentsDoNothing)
{
    Serivo serializer(true);
    EXPECT_EQ("", serializer.writeToString(nullptr));
    std::unique_ptr<qxWorld> world = qxtest::EmptyWorld();
    const std::string output = qxtest::CapturedOutput(
        [&]
        {
            EXPECT_FALSE(serializer.writeToFile(nullptr, "never.json"));
            EXPECT_FALSE(serializer.writeToFile(world.get(), nullptr));
            EXPECT_EQ(nullptr, serializer.readFromFile(nullptr));
        });
    // Null arguments are refused silently, unlike text that fails to parse, which prints a
    // message.
    EXPECT_EQ("", output);
}
} // namespace
