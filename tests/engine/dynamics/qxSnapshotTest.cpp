// World snapshots: a restore in place keeps every address and what the snapshot does not hold, a world of another
// structure is refused and left as it was, and every kind of damaged or malformed snapshot is refused with its
// own message before anything changes.

#include "engine/qorvath.h"
#include "engine/dynamics/internal/qxSnapshotFormat.h"

#include "scenes/framework/WorldHash.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/StandardWorlds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr float k_dt = 1.0f / 60.0f;

void StepWorld(qxWorld* world, int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        world->Step(k_dt, 8, 3);
    }
}

// The standard world and the joint world in one, so that one snapshot holds contacts, every joint kind (gears
// included), sleep and time of impact.
std::unique_ptr<qxWorld> MakeWorld()
{
    std::unique_ptr<qxWorld> world(new qxWorld(qxVec2(0.0f, -10.0f)));
    qxtest::BuildStandardWorld(world.get());
    qxtest::BuildJointWorld(world.get());
    return world;
}

std::vector<uint8_t> Snapshot(const qxWorld& world)
{
    std::vector<uint8_t> bytes = qxSaveSnapshot(world);
    EXPECT_FALSE(bytes.empty());
    return bytes;
}

// The sections of a snapshot: where each payload starts and how long it is, by tag.
struct Section
{
    std::string tag;
    size_t start;
    size_t size;
};

uint32_t ReadU32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

void WriteU32(std::vector<uint8_t>* b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
    {
        (*b)[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
}

std::vector<Section> Sections(const std::vector<uint8_t>& b)
{
    std::vector<Section> sections;
    size_t at = qxSnapshotFormat::headerSize;
    while (at + 8 <= b.size())
    {
        const uint32_t tag = ReadU32(b, at);
        const size_t size = ReadU32(b, at + 4);
        sections.push_back({std::string(reinterpret_cast<const char*>(&tag), 4), at + 8, size});
        at += 8 + size;
    }
    return sections;
}

Section Find(const std::vector<uint8_t>& b, const char* tag)
{
    for (const Section& s : Sections(b))
    {
        if (s.tag == tag)
        {
            return s;
        }
    }
    ADD_FAILURE() << "no section " << tag;
    return {};
}

// The header's length and checksum made to agree with the bytes again, so that a change reaches the checks
// behind them.
void Reseal(std::vector<uint8_t>* b)
{
    const uint64_t length = b->size();
    const uint64_t checksum =
        qxSnapshotFormat::Checksum(b->data() + qxSnapshotFormat::headerSize, b->size() - qxSnapshotFormat::headerSize);
    for (int i = 0; i < 8; ++i)
    {
        (*b)[16 + size_t(i)] = uint8_t(length >> (8 * i));
        (*b)[24 + size_t(i)] = uint8_t(checksum >> (8 * i));
    }
}

// The byte offset of tree node `id` in the TREE section.
size_t NodeOffset(const std::vector<uint8_t>& b, int32 id)
{
    const Section tree = Find(b, "TREE");
    size_t at = tree.start + 16;
    for (int32 i = 0; i < id; ++i)
    {
        const uint8_t kind = b[at];
        at += kind == qxSnapshotFormat::freeNode ? 5 : kind == qxSnapshotFormat::leafNode ? 29 : 33;
    }
    return at;
}

// The byte offset of the first joint of the given type, at its header.
size_t JointOffset(const std::vector<uint8_t>& b, qxJointType type)
{
    const Section joints = Find(b, "JOIN");
    const uint32_t count = ReadU32(b, joints.start);
    size_t at = joints.start + 4;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (b[at] == type)
        {
            return at;
        }
        at += 14 + ReadU32(b, at + 10);
    }
    ADD_FAILURE() << "no joint of type " << type;
    return 0;
}

} // namespace

TEST(qxSnapshot, RestoreInPlaceKeepsAddressesUserDataListenersAndContinuesExactly)
{
    std::unique_ptr<qxWorld> world = MakeWorld();
    RecordingListener listener;
    qxContactFilter filter;
    world->SetContactListener(&listener);
    world->SetDestructionListener(&listener);
    world->SetContactFilter(&filter);
    qxThreadPool pool(2);
    world->SetTaskSystem(&pool);

    std::vector<qxBody*> bodies;
    std::vector<qxFixture*> fixtures;
    std::vector<qxJoint*> joints;
    std::vector<const qxShape*> shapes;
    int tag = 0;
    static int tags[4096];
    for (qxBody* b = world->GetBodyList(); b; b = b->GetNext())
    {
        bodies.push_back(b);
        b->SetUserData(&tags[tag++]);
        for (qxFixture* f = b->GetFixtureList(); f; f = f->GetNext())
        {
            fixtures.push_back(f);
            shapes.push_back(f->GetShape());
            f->SetUserData(&tags[tag++]);
        }
    }
    for (qxJoint* j = world->GetJointList(); j; j = j->GetNext())
    {
        joints.push_back(j);
        j->SetUserData(&tags[tag++]);
    }
    ASSERT_LT(tag, 4096);

    StepWorld(world.get(), 40);
    const std::vector<uint8_t> snapshot = Snapshot(*world);
    std::vector<uint64_t> hashes;
    for (int i = 0; i < 60; ++i)
    {
        world->Step(k_dt, 8, 3);
        hashes.push_back(WorldHash(world.get()));
    }

    listener.Clear();
    const qxSnapshotResult result = qxRestoreSnapshot(*world, snapshot.data(), snapshot.size());
    ASSERT_TRUE(result.Ok()) << result.message;
    EXPECT_TRUE(result.message.empty());
    EXPECT_TRUE(listener.events.empty()) << "a restore is no contact event";
    EXPECT_EQ(qxSaveSnapshot(*world), snapshot);

    size_t bi = 0, fi = 0, ji = 0;
    tag = 0;
    for (qxBody* b = world->GetBodyList(); b; b = b->GetNext(), ++bi)
    {
        ASSERT_EQ(b, bodies[bi]);
        EXPECT_EQ(b->GetUserData(), &tags[tag++]);
        for (qxFixture* f = b->GetFixtureList(); f; f = f->GetNext(), ++fi)
        {
            ASSERT_EQ(f, fixtures[fi]);
            EXPECT_EQ(f->GetShape(), shapes[fi]);
            EXPECT_EQ(f->GetUserData(), &tags[tag++]);
        }
    }
    for (qxJoint* j = world->GetJointList(); j; j = j->GetNext(), ++ji)
    {
        ASSERT_EQ(j, joints[ji]);
        EXPECT_EQ(j->GetUserData(), &tags[tag++]);
    }
    EXPECT_EQ(world->GetContactManager().m_contactListener, &listener);
    EXPECT_EQ(world->GetContactManager().m_contactFilter, &filter);
    EXPECT_EQ(world->GetTaskSystem(), &pool);

    for (int i = 0; i < 60; ++i)
    {
        world->Step(k_dt, 8, 3);
        ASSERT_EQ(WorldHash(world.get()), hashes[size_t(i)]) << "step " << i;
    }
    EXPECT_GT(listener.Count(RecordingListener::postSolve), 0) << "the listener still hears the world";
}

TEST(qxSnapshot, NewWorldFromSnapshotHoldsTheSameStateAndNothingOfTheUsers)
{
    std::unique_ptr<qxWorld> world = MakeWorld();
    RecordingListener listener;
    world->SetContactListener(&listener);
    world->GetBodyList()->SetUserData(&listener);
    world->SetSolverMode(qxSolverMode::wide);
    StepWorld(world.get(), 25);
    const std::vector<uint8_t> snapshot = Snapshot(*world);

    std::unique_ptr<qxWorld> copy;
    const qxSnapshotResult result = qxWorldFromSnapshot(snapshot.data(), snapshot.size(), &copy);
    ASSERT_TRUE(result.Ok()) << result.message;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(qxSaveSnapshot(*copy), snapshot);
    EXPECT_EQ(copy->GetSolverMode(), qxSolverMode::wide);
    EXPECT_EQ(copy->GetBodyList()->GetUserData(), nullptr);
    EXPECT_EQ(copy->GetContactManager().m_contactListener, &qx_defaultListener);
    EXPECT_EQ(copy->GetContactCount(), world->GetContactCount());
    EXPECT_EQ(copy->GetProxyCount(), world->GetProxyCount());
    for (int i = 0; i < 90; ++i)
    {
        world->Step(k_dt, 8, 3);
        copy->Step(k_dt, 8, 3);
        ASSERT_EQ(WorldHash(copy.get()), WorldHash(world.get())) << "step " << i;
    }
}

TEST(qxSnapshot, TakenOrRestoredFromACallbackIsRefused)
{
    std::unique_ptr<qxWorld> world = MakeWorld();
    const std::vector<uint8_t> before = Snapshot(*world);
    RecordingListener listener;
    int calls = 0;
    listener.onBegin = [&](qxContact*)
    {
        if (calls++ == 0)
        {
            EXPECT_TRUE(qxSaveSnapshot(*world).empty());
            const qxSnapshotResult result = qxRestoreSnapshot(*world, before.data(), before.size());
            EXPECT_EQ(result.status, qxSnapshotStatus::worldLocked);
            EXPECT_NE(result.message.find("locked"), std::string::npos);
        }
    };
    world->SetContactListener(&listener);
    StepWorld(world.get(), 120);
    EXPECT_GT(calls, 0);
}

TEST(qxSnapshot, RestoreIntoAnotherStructureIsRefusedAndLeavesTheWorldAsItWas)
{
    std::unique_ptr<qxWorld> source = MakeWorld();
    StepWorld(source.get(), 20);
    const std::vector<uint8_t> snapshot = Snapshot(*source);

    struct Case
    {
        const char* name;
        std::function<void(qxWorld*)> change;
        const char* message;
    };
    const Case cases[] = {
        {"a body more",
         [](qxWorld* w)
         {
             qxBodyDef def;
             w->CreateBody(&def);
         },
         "bodies"},
        {"a body less", [](qxWorld* w) { w->DestroyBody(w->GetBodyList()); }, "bodies"},
        {"a fixture more",
         [](qxWorld* w)
         {
             qxCircleShape circle;
             circle.m_radius = 0.5f;
             w->GetBodyList()->CreateFixture(&circle, 1.0f);
         },
         "fixtures"},
        {"a joint less", [](qxWorld* w) { w->DestroyJoint(w->GetJointList()); }, "joints"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<qxWorld> world;
        ASSERT_TRUE(qxWorldFromSnapshot(snapshot.data(), snapshot.size(), &world).Ok());
        c.change(world.get());
        StepWorld(world.get(), 3);
        const std::vector<uint8_t> before = Snapshot(*world);
        const qxSnapshotResult result = qxRestoreSnapshot(*world, snapshot.data(), snapshot.size());
        EXPECT_EQ(result.status, qxSnapshotStatus::structureChanged);
        EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
        EXPECT_EQ(qxSaveSnapshot(*world), before);
    }
}

TEST(qxSnapshot, MalformedSnapshotsAreRefusedWithTheirMessageAndChangeNothing)
{
    std::unique_ptr<qxWorld> source = MakeWorld();
    StepWorld(source.get(), 30);
    const std::vector<uint8_t> good = Snapshot(*source);
    ASSERT_EQ(Sections(good).size(), size_t(qxSnapshotFormat::sectionCount));

    struct Case
    {
        std::string name;
        std::vector<uint8_t> bytes;
        qxSnapshotStatus status;
        std::string message;
    };
    std::vector<Case> cases;
    auto changed = [&good](const std::function<void(std::vector<uint8_t>*)>& change, bool reseal)
    {
        std::vector<uint8_t> b = good;
        change(&b);
        if (reseal)
        {
            Reseal(&b);
        }
        return b;
    };

    // Cut at every section boundary: as it is, the header's length gives it away; with the header made to agree,
    // the missing section does.
    for (const Section& s : Sections(good))
    {
        const size_t cut = s.start - 8;
        cases.push_back({"cut before " + s.tag, changed([cut](std::vector<uint8_t>* b) { b->resize(cut); }, false),
                         qxSnapshotStatus::damaged, "cut short"});
        cases.push_back({"resealed cut before " + s.tag,
                         changed([cut](std::vector<uint8_t>* b) { b->resize(cut); }, true), qxSnapshotStatus::malformed,
                         "ends before section " + s.tag});
        cases.push_back({"resealed cut inside " + s.tag,
                         changed([&s](std::vector<uint8_t>* b) { b->resize(s.start + s.size / 2); }, true),
                         qxSnapshotStatus::malformed, "section " + s.tag + " says"});
    }
    cases.push_back({"empty", {}, qxSnapshotStatus::notASnapshot, "magic"});
    const char* json = "{\"gravity\": {\"x\": 0, \"y\": -10}}";
    cases.push_back({"a JSON document", std::vector<uint8_t>(json, json + std::strlen(json)),
                     qxSnapshotStatus::notASnapshot, "magic"});
    cases.push_back({"header only, cut", changed([](std::vector<uint8_t>* b) { b->resize(20); }, false),
                     qxSnapshotStatus::damaged, "header"});
    cases.push_back({"one byte flipped", changed([](std::vector<uint8_t>* b) { (*b)[b->size() / 2] ^= 0x10; }, false),
                     qxSnapshotStatus::damaged, "checksum"});
    cases.push_back({"a byte more", changed([](std::vector<uint8_t>* b) { b->push_back(0); }, false),
                     qxSnapshotStatus::damaged, "followed by other bytes"});
    cases.push_back({"version 2", changed([](std::vector<uint8_t>* b) { WriteU32(b, 8, 2); }, false),
                     qxSnapshotStatus::unsupportedVersion, "version 2"});
    cases.push_back(
        {"sections out of order",
         changed([](std::vector<uint8_t>* b) { WriteU32(b, Find(*b, "BODY").start - 8, 0x4E494F4A); }, true),
         qxSnapshotStatus::malformed, "section BODY expected, found JOIN"});
    cases.push_back({"body count past the bytes",
                     changed([](std::vector<uint8_t>* b) { WriteU32(b, Find(*b, "BODY").start, 0x7FFFFFFF); }, true),
                     qxSnapshotStatus::malformed, "body count 2147483647"});
    cases.push_back({"negative joint count",
                     changed([](std::vector<uint8_t>* b) { WriteU32(b, Find(*b, "JOIN").start, 0xFFFFFFFF); }, true),
                     qxSnapshotStatus::malformed, "joint count -1"});
    cases.push_back({"a body type that is none",
                     changed([](std::vector<uint8_t>* b) { (*b)[Find(*b, "BODY").start + 4] = 7; }, true),
                     qxSnapshotStatus::malformed, "body 0 has type 7"});
    cases.push_back(
        {"a NaN position",
         changed([](std::vector<uint8_t>* b) { WriteU32(b, Find(*b, "BODY").start + 11, 0x7FC00000); }, true),
         qxSnapshotStatus::malformed, "body 0 holds a number that is not finite"});
    cases.push_back({"a contact naming a fixture out of range",
                     changed([](std::vector<uint8_t>* b) { WriteU32(b, Find(*b, "CONT").start + 4, 100000); }, true),
                     qxSnapshotStatus::malformed, "contact 0 names fixtures 100000"});
    cases.push_back({"a contact naming a child out of range",
                     changed([](std::vector<uint8_t>* b) { WriteU32(b, Find(*b, "CONT").start + 8, 9); }, true),
                     qxSnapshotStatus::malformed, "contact 0 names child 9"});
    cases.push_back(
        {"a joint naming a body out of range",
         changed([](std::vector<uint8_t>* b) { WriteU32(b, JointOffset(*b, revoluteJoint) + 1, 5000); }, true),
         qxSnapshotStatus::malformed, "names bodies 5000"});
    cases.push_back({"a tree root out of range",
                     changed([](std::vector<uint8_t>* b) { WriteU32(b, Find(*b, "TREE").start + 8, 1 << 20); }, true),
                     qxSnapshotStatus::malformed, "root 1048576"});
    // The root's first child made the root itself: a node that is its own child.
    cases.push_back({"a node that is its own child",
                     changed(
                         [](std::vector<uint8_t>* b)
                         {
                             const int32 root = int32(ReadU32(*b, Find(*b, "TREE").start + 8));
                             WriteU32(b, NodeOffset(*b, root) + 21, uint32_t(root));
                         },
                         true),
                     qxSnapshotStatus::malformed, "names another parent"});
    // A child of the root pointing back up to it: a cycle.
    cases.push_back({"a cycle through the root",
                     changed(
                         [](std::vector<uint8_t>* b)
                         {
                             const int32 root = int32(ReadU32(*b, Find(*b, "TREE").start + 8));
                             const int32 child = int32(ReadU32(*b, NodeOffset(*b, root) + 21));
                             ASSERT_EQ((*b)[NodeOffset(*b, child)], qxSnapshotFormat::innerNode);
                             WriteU32(b, NodeOffset(*b, child) + 21, uint32_t(root));
                             WriteU32(b, NodeOffset(*b, root) + 17, uint32_t(child));
                         },
                         true),
                     qxSnapshotStatus::malformed, "has a parent"});
    // Both children of the root the same node, whose parent is the root: reached twice.
    cases.push_back({"a shared child",
                     changed(
                         [](std::vector<uint8_t>* b)
                         {
                             const int32 root = int32(ReadU32(*b, Find(*b, "TREE").start + 8));
                             const uint32_t child = ReadU32(*b, NodeOffset(*b, root) + 21);
                             WriteU32(b, NodeOffset(*b, root) + 25, child);
                         },
                         true),
                     qxSnapshotStatus::malformed, "twice"});
    cases.push_back({"a gear naming a missing joint",
                     changed([](std::vector<uint8_t>* b) { WriteU32(b, JointOffset(*b, gearJoint) + 14, 999); }, true),
                     qxSnapshotStatus::malformed, "name a joint that is not an older one"});
    cases.push_back({"a gear naming itself",
                     changed(
                         [](std::vector<uint8_t>* b)
                         {
                             const size_t at = JointOffset(*b, gearJoint);
                             const size_t joints = Find(*b, "JOIN").start;
                             uint32_t index = 0;
                             for (size_t p = joints + 4; p < at; p += 14 + ReadU32(*b, p + 10))
                             {
                                 ++index;
                             }
                             WriteU32(b, at + 14, index);
                         },
                         true),
                     qxSnapshotStatus::malformed, "name a joint that is not an older one"});
    cases.push_back({"a pair set fuller than half",
                     changed([](std::vector<uint8_t>* b) { WriteU32(b, Find(*b, "PAIR").start, 16); }, true),
                     qxSnapshotStatus::malformed, "do not fit"});

    std::unique_ptr<qxWorld> world = MakeWorld();
    StepWorld(world.get(), 50);
    const std::vector<uint8_t> before = Snapshot(*world);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const qxSnapshotResult result = qxRestoreSnapshot(*world, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(result.status, c.status) << result.message;
        EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
        ASSERT_EQ(qxSaveSnapshot(*world), before);

        std::unique_ptr<qxWorld> made;
        const qxSnapshotResult built = qxWorldFromSnapshot(c.bytes.data(), c.bytes.size(), &made);
        EXPECT_EQ(built.status, c.status);
        EXPECT_EQ(built.message, result.message);
        EXPECT_EQ(made, nullptr);
    }
    EXPECT_FALSE(qxRestoreSnapshot(*world, nullptr, 100).Ok());
    EXPECT_TRUE(qxRestoreSnapshot(*world, good.data(), good.size()).Ok());
}

TEST(qxSnapshot, EachStandardWorldAloneWritesItselfBackFromANewWorld)
{
    for (void (*build)(qxWorld*) : {qxtest::BuildStandardWorld, qxtest::BuildJointWorld})
    {
        qxWorld world(qxVec2(0.0f, -10.0f));
        build(&world);
        for (int steps : {0, 10})
        {
            StepWorld(&world, steps);
            const std::vector<uint8_t> snapshot = Snapshot(world);
            std::unique_ptr<qxWorld> made;
            ASSERT_TRUE(qxWorldFromSnapshot(snapshot.data(), snapshot.size(), &made).Ok());
            EXPECT_EQ(qxSaveSnapshot(*made), snapshot);
        }
    }
}

// Snapshots written once by the native build and kept in the repository: every build (Release, the sanitizers,
// another compiler, WebAssembly under node) reads them and reaches the same hashes, so a snapshot moves between
// machines and builds.
TEST(qxSnapshot, SnapshotsFromTheRepositoryContinueToTheirRecordedHashesInEveryBuild)
{
    struct Case
    {
        const char* file;
        uint64_t hashAfter120Steps;
    };
    const Case cases[] = {
        {"standard-world", 0x62d9100e1adb78c2ull},
        {"every-joint-kind", 0xdda72320c1865ecbull},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string path = std::string(QX_SOURCE_DIR) + "/tests/fuzz/snapshot/seeds/" + c.file;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr) << path;
        std::vector<uint8_t> bytes;
        uint8_t buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        {
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        std::fclose(file);

        std::unique_ptr<qxWorld> world;
        const qxSnapshotResult result = qxWorldFromSnapshot(bytes.data(), bytes.size(), &world);
        ASSERT_TRUE(result.Ok()) << result.message;
        EXPECT_EQ(qxSaveSnapshot(*world), bytes);
        StepWorld(world.get(), 120);
        EXPECT_EQ(WorldHash(world.get()), c.hashAfter120Steps) << std::hex << WorldHash(world.get());
    }
}
