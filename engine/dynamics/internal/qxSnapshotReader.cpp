#include "engine/dynamics/internal/qxSnapshotReader.h"

#include "engine/collision/internal/qxPairSet.h"
#include "engine/collision/qxDynamicTree.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/internal/qxSnapshotBytes.h"
#include "engine/dynamics/internal/qxSnapshotFormat.h"
#include "engine/dynamics/internal/qxSnapshotJointFields.h"
#include "engine/dynamics/internal/qxSnapshotShapeFields.h"
#include "engine/foundation/qxInputCheck.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace
{

using Image = qxSnapshotImage;

std::string TagName(uint32_t tag)
{
    std::string name;
    for (int i = 0; i < 4; ++i)
    {
        const char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
        name += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return name;
}

bool Finite(const qxVec2& v)
{
    return qxIsValid(v.x) && qxIsValid(v.y);
}

bool Finite(const qxAABB& box)
{
    return Finite(box.lower) && Finite(box.upper);
}

// The bits of qxWorld's and qxBody's flags a snapshot may carry (the applier checks they match the engine's).
constexpr int32 k_worldFlags = 0x0001 | 0x0004;
// No island mark: it is the step's own, clear between steps (the solve asserts it).
constexpr uint16 k_bodyFlags = 0x003E;
constexpr uint16 k_bodyActive = 0x0020;
constexpr uint32 k_contactFlags = qxContact::islandFlag | qxContact::touchingFlag | qxContact::enabledFlag |
                                  qxContact::filterFlag | qxContact::toiFlag;

class Reader
{
public:
    Reader(const uint8_t* data, size_t size, Image* image) : m_data(data), m_size(size), m_image(*image) {}

    qxSnapshotResult Run();

private:
    // Each section's payload reader; false after Fail.
    bool ReadWorld(qxByteReader& r);
    bool ReadBodies(qxByteReader& r);
    bool ReadFixture(qxByteReader& r, bool active);
    bool ReadShape(qxByteReader& r, Image::Shape* shape, int32* childCount);
    bool ReadJoints(qxByteReader& r);
    bool ReadTree(qxByteReader& r);
    bool CheckTree();
    bool ReadMoves(qxByteReader& r);
    bool ReadPairs(qxByteReader& r);
    bool ReadContacts(qxByteReader& r);

    bool Fail(qxSnapshotStatus status, const std::string& message)
    {
        if (m_result.Ok())
        {
            m_result.status = status;
            m_result.message = message;
        }
        return false;
    }
    bool Malformed(const std::string& message) { return Fail(qxSnapshotStatus::malformed, message); }
    // A count of items of at least minBytes each that the remaining bytes can hold.
    bool CountFits(qxByteReader& r, int32 count, size_t minBytes, const char* what)
    {
        if (count < 0 || size_t(count) > r.Remaining() / minBytes)
        {
            return Malformed(qxSnapshotFormat::Message("%s count %d does not fit in the %zu bytes left", what, count,
                                                       r.Remaining()));
        }
        return true;
    }
    // The name of the record being read, for a message about bytes that end inside it.
    void At(const char* what, int32 index)
    {
        m_what = what;
        m_index = index;
    }
    bool Ended(const qxByteReader& r)
    {
        if (r.Failed())
        {
            return Malformed(qxSnapshotFormat::Message("section %s ends inside %s %d", m_section, m_what, m_index));
        }
        return true;
    }

    const uint8_t* m_data;
    size_t m_size;
    Image& m_image;
    qxSnapshotResult m_result;
    const char* m_section = "";
    const char* m_what = "";
    int32 m_index = 0;
};

qxSnapshotResult Reader::Run()
{
    using namespace qxSnapshotFormat;
    if (m_size < sizeof magic || std::memcmp(m_data, magic, sizeof magic) != 0)
    {
        Fail(qxSnapshotStatus::notASnapshot, "the bytes do not start with a world snapshot's magic");
        return m_result;
    }
    if (m_size < headerSize)
    {
        Fail(qxSnapshotStatus::damaged,
             qxSnapshotFormat::Message("the snapshot is %zu bytes, shorter than its %zu-byte header", m_size,
                                       headerSize));
        return m_result;
    }
    qxByteReader header(m_data + sizeof magic, headerSize - sizeof magic);
    const uint32_t fileVersion = header.U32();
    const uint32_t reserved = header.U32();
    const uint64_t length = header.U64();
    const uint64_t checksum = header.U64();
    if (fileVersion != version)
    {
        Fail(
            qxSnapshotStatus::unsupportedVersion,
            qxSnapshotFormat::Message("snapshot format version %u; this build reads version %u", fileVersion, version));
        return m_result;
    }
    if (length != m_size)
    {
        Fail(qxSnapshotStatus::damaged,
             qxSnapshotFormat::Message("the header says %" PRIu64 " bytes but there are %zu: the snapshot is %s",
                                       length, m_size, length > m_size ? "cut short" : "followed by other bytes"));
        return m_result;
    }
    if (Checksum(m_data + headerSize, m_size - headerSize) != checksum)
    {
        Fail(qxSnapshotStatus::damaged, "the checksum does not match the contents: the snapshot is corrupted");
        return m_result;
    }
    if (reserved != 0)
    {
        Malformed(qxSnapshotFormat::Message("the header's reserved word is %u, not 0", reserved));
        return m_result;
    }

    qxByteReader body(m_data + headerSize, m_size - headerSize);
    for (int32 s = 0; s < sectionCount; ++s)
    {
        const uint32_t expected = sectionTags[s];
        const std::string name = TagName(expected);
        m_section = name.c_str();
        if (body.Remaining() < sectionHeaderSize)
        {
            Malformed(qxSnapshotFormat::Message("the snapshot ends before section %s", m_section));
            return m_result;
        }
        const uint32_t tag = body.U32();
        const uint32_t payloadSize = body.U32();
        if (tag != expected)
        {
            Malformed(qxSnapshotFormat::Message("section %s expected, found %s", m_section, TagName(tag).c_str()));
            return m_result;
        }
        if (payloadSize > body.Remaining())
        {
            Malformed(qxSnapshotFormat::Message("section %s says %u bytes, only %zu are left", m_section, payloadSize,
                                                body.Remaining()));
            return m_result;
        }
        qxByteReader payload = body.Sub(payloadSize);
        At("its header", 0);
        bool ok = false;
        switch (s)
        {
        case 0:
            ok = ReadWorld(payload);
            break;
        case 1:
            ok = ReadBodies(payload);
            break;
        case 2:
            ok = ReadJoints(payload);
            break;
        case 3:
            ok = ReadTree(payload) && CheckTree();
            break;
        case 4:
            ok = ReadMoves(payload);
            break;
        case 5:
            ok = ReadPairs(payload);
            break;
        default:
            ok = ReadContacts(payload);
            break;
        }
        if (!ok || !Ended(payload))
        {
            return m_result;
        }
        if (!payload.AtEnd())
        {
            Malformed(qxSnapshotFormat::Message("section %s has %zu bytes left over", m_section, payload.Remaining()));
            return m_result;
        }
    }
    if (!body.AtEnd())
    {
        Malformed(qxSnapshotFormat::Message("%zu bytes follow the last section", body.Remaining()));
    }
    return m_result;
}

bool Reader::ReadWorld(qxByteReader& r)
{
    Image::Settings& s = m_image.settings;
    At("the world's settings", 0);
    s.gravity = r.Vec2();
    s.flags = r.I32();
    const uint8_t flags[5] = {r.U8(), r.U8(), r.U8(), r.U8(), r.U8()};
    const uint8_t mode = r.U8();
    s.invDt0 = r.F32();
    if (!Ended(r))
    {
        return false;
    }
    for (uint8_t f : flags)
    {
        if (f > 1)
        {
            return Malformed("a world setting is neither true nor false");
        }
    }
    s.allowSleep = flags[0] != 0;
    s.warmStarting = flags[1] != 0;
    s.continuousPhysics = flags[2] != 0;
    s.subStepping = flags[3] != 0;
    s.stepComplete = flags[4] != 0;
    if (mode > static_cast<uint8_t>(qxSolverMode::wide))
    {
        return Malformed(qxSnapshotFormat::Message("solver mode %u is no solver mode", mode));
    }
    s.solverMode = static_cast<qxSolverMode>(mode);
    if (!Finite(s.gravity) || !qxIsValid(s.invDt0) || s.invDt0 < 0.0f)
    {
        return Malformed("the gravity or the last inverse time step is not a finite number");
    }
    if ((s.flags & ~k_worldFlags) != 0)
    {
        return Malformed(
            qxSnapshotFormat::Message("world flags 0x%x hold bits a world between steps never has", s.flags));
    }
    return true;
}

bool Reader::ReadBodies(qxByteReader& r)
{
    const int32 count = r.I32();
    if (!Ended(r) || !CountFits(r, count, qxSnapshotFormat::minBodyBytes, "body"))
    {
        return false;
    }
    m_image.bodies.resize(size_t(count));
    for (int32 i = 0; i < count; ++i)
    {
        At("body", i);
        Image::Body& b = m_image.bodies[size_t(i)];
        const uint8_t type = r.U8();
        b.type = staticBody;
        b.flags = r.U16();
        b.islandIndex = r.I32();
        b.transform.position = r.Vec2();
        b.transform.rotation.sine = r.F32();
        b.transform.rotation.cosine = r.F32();
        b.sweep.localCenter = r.Vec2();
        b.sweep.center0 = r.Vec2();
        b.sweep.center = r.Vec2();
        b.sweep.angle0 = r.F32();
        b.sweep.angle = r.F32();
        b.sweep.alpha0 = r.F32();
        b.linearVelocity = r.Vec2();
        b.angularVelocity = r.F32();
        b.force = r.Vec2();
        b.torque = r.F32();
        b.mass = r.F32();
        b.invMass = r.F32();
        b.inertia = r.F32();
        b.invInertia = r.F32();
        b.linearDamping = r.F32();
        b.angularDamping = r.F32();
        b.gravityScale = r.F32();
        b.sleepTime = r.F32();
        b.fixtureCount = r.I32();
        if (!Ended(r))
        {
            return false;
        }
        if (type > dynamicBody)
        {
            return Malformed(qxSnapshotFormat::Message("body %d has type %u, which is no body type", i, type));
        }
        b.type = static_cast<qxBodyType>(type);
        if ((b.flags & ~k_bodyFlags) != 0)
        {
            return Malformed(
                qxSnapshotFormat::Message("body %d has flags 0x%x that a body between steps never has", i, b.flags));
        }
        const float numbers[] = {b.transform.rotation.sine,
                                 b.transform.rotation.cosine,
                                 b.sweep.angle0,
                                 b.sweep.angle,
                                 b.sweep.alpha0,
                                 b.angularVelocity,
                                 b.torque,
                                 b.mass,
                                 b.invMass,
                                 b.inertia,
                                 b.invInertia,
                                 b.linearDamping,
                                 b.angularDamping,
                                 b.gravityScale,
                                 b.sleepTime};
        bool finite = Finite(b.transform.position) && Finite(b.sweep.localCenter) && Finite(b.sweep.center0) &&
                      Finite(b.sweep.center) && Finite(b.linearVelocity) && Finite(b.force);
        for (float v : numbers)
        {
            finite = finite && qxIsValid(v);
        }
        if (!finite)
        {
            return Malformed(qxSnapshotFormat::Message("body %d holds a number that is not finite", i));
        }
        // The time-of-impact pass moves a sweep only forward within the step.
        if (!(b.sweep.alpha0 >= 0.0f && b.sweep.alpha0 < 1.0f))
        {
            return Malformed(qxSnapshotFormat::Message("body %d's sweep starts outside the step", i));
        }
        if (!CountFits(r, b.fixtureCount, qxSnapshotFormat::minFixtureBytes, "fixture"))
        {
            return false;
        }
        b.firstFixture = int32(m_image.fixtures.size());
        for (int32 j = 0; j < b.fixtureCount; ++j)
        {
            if (!ReadFixture(r, (b.flags & k_bodyActive) != 0))
            {
                return false;
            }
        }
    }
    return true;
}

bool Reader::ReadFixture(qxByteReader& r, bool active)
{
    const int32 index = int32(m_image.fixtures.size());
    At("fixture", index);
    m_image.fixtures.emplace_back();
    Image::Fixture& f = m_image.fixtures.back();
    f.density = r.F32();
    f.friction = r.F32();
    f.restitution = r.F32();
    f.filter.categoryBits = r.U16();
    f.filter.maskBits = r.U16();
    f.filter.groupIndex = r.I16();
    const uint8_t sensor = r.U8();
    f.isSensor = sensor != 0;
    if (!Ended(r))
    {
        return false;
    }
    if (sensor > 1 || !qxIsValid(f.density) || !qxIsValid(f.friction) || f.friction < 0.0f || !qxIsValid(f.restitution))
    {
        return Malformed(qxSnapshotFormat::Message(
            "fixture %d has a density, friction, restitution or sensor flag out of range", index));
    }
    if (!ReadShape(r, &f.shape, &f.childCount))
    {
        return false;
    }
    At("fixture", index);
    f.proxyCount = r.I32();
    if (!Ended(r))
    {
        return false;
    }
    // An active body's fixtures have a proxy per child in the broad-phase, an inactive body's none.
    if (f.proxyCount != (active ? f.childCount : 0))
    {
        return Malformed(qxSnapshotFormat::Message("fixture %d has %d proxies; its body %s %d", index, f.proxyCount,
                                                   active ? "is active, which takes" : "is inactive, which takes",
                                                   active ? f.childCount : 0));
    }
    if (!CountFits(r, f.proxyCount, 20, "proxy"))
    {
        return false;
    }
    f.firstProxy = int32(m_image.proxies.size());
    for (int32 i = 0; i < f.proxyCount; ++i)
    {
        Image::Proxy proxy;
        proxy.aabb = r.Box();
        proxy.proxyId = r.I32();
        if (!Ended(r))
        {
            return false;
        }
        if (!Finite(proxy.aabb))
        {
            return Malformed(qxSnapshotFormat::Message("fixture %d's proxy %d has a box that is not finite", index, i));
        }
        m_image.proxies.push_back(proxy);
    }
    return true;
}

bool Reader::ReadShape(qxByteReader& r, Image::Shape* shape, int32* childCount)
{
    const int32 index = int32(m_image.fixtures.size()) - 1;
    At("the shape of fixture", index);
    const uint8_t type = r.U8();
    if (!Ended(r))
    {
        return false;
    }
    // Checked before it becomes the enumeration: a value outside it is no value of the type.
    if (type >= qxShape::typeCount)
    {
        return Malformed(
            qxSnapshotFormat::Message("fixture %d has shape type %u, which is no shape type", index, type));
    }
    shape->type = static_cast<qxShape::Type>(type);
    shape->vertexCount = 0;
    const uint8_t* start = r.Cursor();
    bool valid = false;
    // Read into a shape of the kind and checked as CreateFixture checks a shape: finite, a radius of zero or more,
    // a polygon convex and counter-clockwise, a chain of two vertices or more.
    const bool known = qxShapeKinds::WithType(shape->type,
                                              [&](auto* tag)
                                              {
                                                  using Kind = std::remove_pointer_t<decltype(tag)>;
                                                  Kind probe;
                                                  qxSnapshotShape::Reader<Kind> reader{probe, r, true};
                                                  qxSnapshotShape::Visit<Kind>(reader);
                                                  valid = reader.valid && !r.Failed() && qxIsValid(probe);
                                                  shape->vertexCount = reader.vertexCount;
                                                  *childCount = valid ? probe.GetChildCount() : 0;
                                              });
    if (!known)
    {
        return Malformed(
            qxSnapshotFormat::Message("fixture %d has shape type %u, which is no shape type", index, type));
    }
    if (!Ended(r))
    {
        return false;
    }
    if (!valid)
    {
        return Malformed(
            qxSnapshotFormat::Message("fixture %d's shape has a number, flag or vertex count out of range", index));
    }
    shape->firstByte = m_image.shapeBytes.size();
    shape->byteCount = size_t(r.Cursor() - start);
    m_image.shapeBytes.insert(m_image.shapeBytes.end(), start, r.Cursor());
    return true;
}

bool Reader::ReadJoints(qxByteReader& r)
{
    const int32 count = r.I32();
    if (!Ended(r) || !CountFits(r, count, qxSnapshotFormat::minJointBytes, "joint"))
    {
        return false;
    }
    const int32 bodyCount = int32(m_image.bodies.size());
    m_image.joints.resize(size_t(count));
    for (int32 i = 0; i < count; ++i)
    {
        At("joint", i);
        Image::Joint& j = m_image.joints[size_t(i)];
        const uint8_t type = r.U8();
        j.type = static_cast<qxJointType>(type);
        j.bodyA = r.I32();
        j.bodyB = r.I32();
        const uint8_t collide = r.U8();
        j.collideConnected = collide != 0;
        const uint32_t byteCount = r.U32();
        j.joint1 = -1;
        j.joint2 = -1;
        if (!Ended(r))
        {
            return false;
        }
        if (collide > 1)
        {
            return Malformed(qxSnapshotFormat::Message("joint %d's collideConnected is neither true nor false", i));
        }
        if (j.bodyA < 0 || j.bodyA >= bodyCount || j.bodyB < 0 || j.bodyB >= bodyCount || j.bodyA == j.bodyB)
        {
            return Malformed(
                qxSnapshotFormat::Message("joint %d names bodies %d and %d of %d", i, j.bodyA, j.bodyB, bodyCount));
        }
        if (byteCount > r.Remaining())
        {
            return Malformed(
                qxSnapshotFormat::Message("joint %d says %u bytes, only %zu are left", i, byteCount, r.Remaining()));
        }
        const uint8_t* fieldBytes = r.Cursor();
        qxByteReader fields = r.Sub(byteCount);
        bool known = false;
        bool valid = false;
        int32 coupledCount = 0;
        qxJointKinds::WithType(j.type,
                               [&](auto* tag)
                               {
                                   using Kind = std::remove_pointer_t<decltype(tag)>;
                                   known = true;
                                   qxSnapshotJoint::Checker<Kind> checker{fields, i, count};
                                   qxSnapshotJoint::Visit<Kind>(checker);
                                   valid = checker.valid && fields.AtEnd();
                                   j.joint1 = checker.coupled[0];
                                   j.joint2 = checker.coupled[1];
                                   coupledCount = checker.coupledCount;
                               });
        if (!known)
        {
            return Malformed(qxSnapshotFormat::Message("joint %d has type %u, which is no joint kind", i, type));
        }
        if (!valid)
        {
            return Malformed(qxSnapshotFormat::Message(
                "joint %d's fields are cut short, too long, not finite or name a joint that is "
                "not an older one",
                i));
        }
        if (j.type == gearJoint && coupledCount != 2)
        {
            return Malformed(qxSnapshotFormat::Message("gear joint %d does not name two joints", i));
        }
        j.firstByte = m_image.jointBytes.size();
        j.byteCount = byteCount;
        m_image.jointBytes.insert(m_image.jointBytes.end(), fieldBytes, fieldBytes + byteCount);
    }
    return true;
}

bool Reader::ReadTree(qxByteReader& r)
{
    At("the tree's header", 0);
    const int32 capacity = r.I32();
    m_image.treeNodeCount = r.I32();
    m_image.treeRoot = r.I32();
    m_image.treeFreeList = r.I32();
    if (!Ended(r))
    {
        return false;
    }
    if (capacity < 1 || !CountFits(r, capacity, qxSnapshotFormat::minNodeBytes, "tree node"))
    {
        return capacity < 1 ? Malformed(qxSnapshotFormat::Message("the tree has room for %d nodes", capacity)) : false;
    }
    const int32 nodeCount = m_image.treeNodeCount;
    auto inRange = [capacity](int32 id) { return qx_nullNode <= id && id < capacity; };
    if (nodeCount < 0 || nodeCount > capacity || !inRange(m_image.treeRoot) || !inRange(m_image.treeFreeList))
    {
        return Malformed(
            qxSnapshotFormat::Message("the tree's node count %d, root %d or free list %d is out of range for %d nodes",
                                      nodeCount, m_image.treeRoot, m_image.treeFreeList, capacity));
    }
    const int32 fixtureCount = int32(m_image.fixtures.size());
    m_image.nodes.resize(size_t(capacity));
    for (int32 i = 0; i < capacity; ++i)
    {
        At("tree node", i);
        Image::Node& n = m_image.nodes[size_t(i)];
        n.kind = r.U8();
        n.child1 = qx_nullNode;
        n.child2 = qx_nullNode;
        n.height = -1;
        n.fixture = -1;
        n.child = -1;
        n.aabb.lower.SetZero();
        n.aabb.upper.SetZero();
        bool valid = true;
        switch (n.kind)
        {
        case qxSnapshotFormat::freeNode:
            n.parentOrNext = r.I32();
            valid = inRange(n.parentOrNext);
            break;
        case qxSnapshotFormat::leafNode:
            n.aabb = r.Box();
            n.parentOrNext = r.I32();
            n.fixture = r.I32();
            n.child = r.I32();
            n.height = 0;
            valid = Finite(n.aabb) && inRange(n.parentOrNext) && 0 <= n.fixture && n.fixture < fixtureCount &&
                    0 <= n.child && n.child < m_image.fixtures[size_t(n.fixture)].proxyCount;
            break;
        case qxSnapshotFormat::innerNode:
            n.aabb = r.Box();
            n.parentOrNext = r.I32();
            n.child1 = r.I32();
            n.child2 = r.I32();
            n.height = r.I32();
            valid = Finite(n.aabb) && inRange(n.parentOrNext) && 0 <= n.child1 && n.child1 < capacity &&
                    0 <= n.child2 && n.child2 < capacity && n.height >= 1;
            break;
        default:
            return Malformed(qxSnapshotFormat::Message("tree node %d has kind %u", i, n.kind));
        }
        if (!Ended(r))
        {
            return false;
        }
        if (!valid)
        {
            return Malformed(
                qxSnapshotFormat::Message("tree node %d has a link, box, height or proxy out of range", i));
        }
    }
    return true;
}

bool Reader::CheckTree()
{
    std::vector<Image::Node>& nodes = m_image.nodes;
    const int32 capacity = int32(nodes.size());
    // 1: in the tree, 2: on the free list.
    std::vector<uint8_t> seen(size_t(capacity), 0);
    int32 reached = 0;
    if (m_image.treeRoot != qx_nullNode)
    {
        if (nodes[size_t(m_image.treeRoot)].parentOrNext != qx_nullNode)
        {
            return Malformed(qxSnapshotFormat::Message("the tree's root %d has a parent", m_image.treeRoot));
        }
        std::vector<int32> stack{m_image.treeRoot};
        while (!stack.empty())
        {
            const int32 id = stack.back();
            stack.pop_back();
            const Image::Node& n = nodes[size_t(id)];
            if (n.kind == qxSnapshotFormat::freeNode)
            {
                return Malformed(qxSnapshotFormat::Message("the tree reaches node %d, which is free", id));
            }
            if (seen[size_t(id)] != 0)
            {
                return Malformed(
                    qxSnapshotFormat::Message("the tree reaches node %d twice: a cycle or a shared child", id));
            }
            seen[size_t(id)] = 1;
            ++reached;
            if (n.kind == qxSnapshotFormat::innerNode)
            {
                for (int32 child : {n.child1, n.child2})
                {
                    if (nodes[size_t(child)].parentOrNext != id)
                    {
                        return Malformed(
                            qxSnapshotFormat::Message("tree node %d's child %d names another parent", id, child));
                    }
                    stack.push_back(child);
                }
            }
        }
    }
    if (reached != m_image.treeNodeCount)
    {
        return Malformed(qxSnapshotFormat::Message("the tree reaches %d nodes from its root but counts %d", reached,
                                                   m_image.treeNodeCount));
    }
    for (int32 id = 0; id < capacity; ++id)
    {
        const Image::Node& n = nodes[size_t(id)];
        if (n.kind != qxSnapshotFormat::freeNode && seen[size_t(id)] == 0)
        {
            return Malformed(qxSnapshotFormat::Message("tree node %d is in use but not in the tree", id));
        }
        if (n.kind == qxSnapshotFormat::innerNode)
        {
            const int32 h1 = nodes[size_t(n.child1)].height;
            const int32 h2 = nodes[size_t(n.child2)].height;
            if (n.height != 1 + (h1 > h2 ? h1 : h2))
            {
                return Malformed(qxSnapshotFormat::Message("tree node %d has height %d, its children %d and %d", id,
                                                           n.height, h1, h2));
            }
        }
    }
    int32 freeCount = 0;
    for (int32 id = m_image.treeFreeList; id != qx_nullNode; id = nodes[size_t(id)].parentOrNext)
    {
        if (nodes[size_t(id)].kind != qxSnapshotFormat::freeNode || seen[size_t(id)] != 0)
        {
            return Malformed(
                qxSnapshotFormat::Message("the tree's free list reaches node %d twice or a node in use", id));
        }
        seen[size_t(id)] = 2;
        ++freeCount;
    }
    if (freeCount != capacity - m_image.treeNodeCount)
    {
        return Malformed(qxSnapshotFormat::Message("the tree's free list holds %d nodes of the %d free", freeCount,
                                                   capacity - m_image.treeNodeCount));
    }

    // Leaves and proxies name each other one to one.
    int32 leafCount = 0;
    for (int32 id = 0; id < capacity; ++id)
    {
        const Image::Node& n = nodes[size_t(id)];
        if (n.kind != qxSnapshotFormat::leafNode)
        {
            continue;
        }
        ++leafCount;
        const Image::Fixture& f = m_image.fixtures[size_t(n.fixture)];
        if (m_image.proxies[size_t(f.firstProxy + n.child)].proxyId != id)
        {
            return Malformed(qxSnapshotFormat::Message(
                "tree leaf %d names fixture %d's proxy %d, which names another leaf", id, n.fixture, n.child));
        }
    }
    if (leafCount != int32(m_image.proxies.size()))
    {
        return Malformed(
            qxSnapshotFormat::Message("the tree has %d leaves for %zu proxies", leafCount, m_image.proxies.size()));
    }
    for (size_t i = 0; i < m_image.proxies.size(); ++i)
    {
        const int32 id = m_image.proxies[i].proxyId;
        if (id < 0 || id >= capacity || nodes[size_t(id)].kind != qxSnapshotFormat::leafNode)
        {
            return Malformed(qxSnapshotFormat::Message("proxy %zu names tree node %d, which is no leaf", i, id));
        }
    }
    return true;
}

bool Reader::ReadMoves(qxByteReader& r)
{
    const int32 count = r.I32();
    if (!Ended(r) || !CountFits(r, count, 4, "move buffer entry"))
    {
        return false;
    }
    const int32 capacity = int32(m_image.nodes.size());
    m_image.moves.resize(size_t(count));
    for (int32 i = 0; i < count; ++i)
    {
        const int32 id = r.I32();
        // A proxy destroyed since it moved leaves a null entry behind.
        if (id != qx_nullNode &&
            (id < 0 || id >= capacity || m_image.nodes[size_t(id)].kind != qxSnapshotFormat::leafNode))
        {
            return Malformed(
                qxSnapshotFormat::Message("move buffer entry %d names tree node %d, which is no proxy", i, id));
        }
        m_image.moves[size_t(i)] = id;
    }
    return true;
}

bool Reader::ReadPairs(qxByteReader& r)
{
    At("the pair set's header", 0);
    m_image.pairCapacity = r.I32();
    m_image.pairCount = r.I32();
    m_image.pairTombstones = r.I32();
    if (!Ended(r))
    {
        return false;
    }
    const int32 capacity = m_image.pairCapacity;
    const int32 count = m_image.pairCount;
    const int32 tombstones = m_image.pairTombstones;
    const bool powerOfTwo =
        capacity == 0 || (capacity >= 16 && capacity <= (1 << 30) && (capacity & (capacity - 1)) == 0);
    // At most half full, so that every probe meets an empty slot.
    if (!powerOfTwo || count < 0 || tombstones < 0 || int64_t(count) + tombstones > int64_t(capacity) / 2)
    {
        return Malformed(qxSnapshotFormat::Message(
            "the pair set's %d pairs and %d removed slots do not fit its %d slots", count, tombstones, capacity));
    }
    if (!CountFits(r, count + tombstones, 12, "pair set slot"))
    {
        return false;
    }
    const uint64_t tombstone = ~uint64_t(0) - 1;
    m_image.pairSlots.resize(size_t(count + tombstones));
    int32 seenTombstones = 0;
    int64_t previous = -1;
    for (size_t i = 0; i < m_image.pairSlots.size(); ++i)
    {
        const uint32_t slot = r.U32();
        const uint64_t key = r.U64();
        if (int64_t(slot) <= previous || slot >= uint32_t(capacity) || key > tombstone)
        {
            return Malformed(
                qxSnapshotFormat::Message("pair set entry %zu has slot %u or a key out of order or range", i, slot));
        }
        previous = slot;
        seenTombstones += key == tombstone ? 1 : 0;
        m_image.pairSlots[i] = {slot, key};
    }
    if (seenTombstones != tombstones)
    {
        return Malformed(
            qxSnapshotFormat::Message("the pair set counts %d removed slots but holds %d", tombstones, seenTombstones));
    }
    return true;
}

bool Reader::ReadContacts(qxByteReader& r)
{
    const int32 count = r.I32();
    if (!Ended(r) || !CountFits(r, count, qxSnapshotFormat::minContactBytes, "contact"))
    {
        return false;
    }
    if (count != m_image.pairCount)
    {
        return Malformed(
            qxSnapshotFormat::Message("%d contacts but %d pairs in the pair set", count, m_image.pairCount));
    }
    const int32 fixtureCount = int32(m_image.fixtures.size());
    // Each fixture's body, to refuse a contact within one body.
    std::vector<int32> bodyOf(static_cast<size_t>(fixtureCount));
    for (size_t b = 0; b < m_image.bodies.size(); ++b)
    {
        const Image::Body& body = m_image.bodies[b];
        for (int32 f = 0; f < body.fixtureCount; ++f)
        {
            bodyOf[size_t(body.firstFixture + f)] = int32(b);
        }
    }
    m_image.contacts.resize(size_t(count));
    for (int32 i = 0; i < count; ++i)
    {
        At("contact", i);
        Image::Contact& c = m_image.contacts[size_t(i)];
        c.fixtureA = r.I32();
        c.childA = r.I32();
        c.fixtureB = r.I32();
        c.childB = r.I32();
        c.flags = r.U32();
        c.islandIndexA = r.I32();
        c.islandIndexB = r.I32();
        c.pairKey = r.U64();
        qxManifold& m = c.manifold;
        std::memset(static_cast<void*>(&m), 0, sizeof m);
        m.pointCount = r.U8();
        bool finite = true;
        uint8_t manifoldType = 0;
        if (m.pointCount > 0 && m.pointCount <= qx_manifoldPointCapacity)
        {
            manifoldType = r.U8();
            m.type =
                manifoldType <= qxManifold::faceB ? static_cast<qxManifold::Type>(manifoldType) : qxManifold::circles;
            m.localNormal = r.Vec2();
            m.localPoint = r.Vec2();
            finite = Finite(m.localNormal) && Finite(m.localPoint);
            for (int32 p = 0; p < m.pointCount; ++p)
            {
                qxManifoldPoint& point = m.points[p];
                point.localPoint = r.Vec2();
                point.normalImpulse = r.F32();
                point.tangentImpulse = r.F32();
                point.id.key = r.U32();
                // The solver only ever pushes bodies apart: an accumulated normal impulse is never negative.
                finite = finite && Finite(point.localPoint) && qxIsValid(point.normalImpulse) &&
                         point.normalImpulse >= 0.0f && qxIsValid(point.tangentImpulse);
            }
        }
        c.toiCount = r.I32();
        c.toi = r.F32();
        c.friction = r.F32();
        c.restitution = r.F32();
        c.tangentSpeed = r.F32();
        if (!Ended(r))
        {
            return false;
        }
        if (c.fixtureA < 0 || c.fixtureA >= fixtureCount || c.fixtureB < 0 || c.fixtureB >= fixtureCount)
        {
            return Malformed(qxSnapshotFormat::Message("contact %d names fixtures %d and %d of %d", i, c.fixtureA,
                                                       c.fixtureB, fixtureCount));
        }
        const Image::Fixture& fa = m_image.fixtures[size_t(c.fixtureA)];
        const Image::Fixture& fb = m_image.fixtures[size_t(c.fixtureB)];
        if (c.childA < 0 || c.childA >= fa.proxyCount || c.childB < 0 || c.childB >= fb.proxyCount)
        {
            return Malformed(
                qxSnapshotFormat::Message("contact %d names child %d of fixture %d and child %d of fixture %d, which "
                                          "have no such proxies",
                                          i, c.childA, c.fixtureA, c.childB, c.fixtureB));
        }
        if (bodyOf[size_t(c.fixtureA)] == bodyOf[size_t(c.fixtureB)])
        {
            return Malformed(qxSnapshotFormat::Message("contact %d joins two fixtures of one body", i));
        }
        // Only a pair with a dynamic body collides.
        if (m_image.bodies[size_t(bodyOf[size_t(c.fixtureA)])].type != dynamicBody &&
            m_image.bodies[size_t(bodyOf[size_t(c.fixtureB)])].type != dynamicBody)
        {
            return Malformed(qxSnapshotFormat::Message("contact %d joins two bodies neither of which is dynamic", i));
        }
        // A sensor's contact has no points; another touches exactly when its manifold has some.
        const bool sensor = fa.isSensor || fb.isSensor;
        const bool touching = (c.flags & qxContact::touchingFlag) != 0;
        if (sensor ? m.pointCount != 0 : touching != (m.pointCount > 0))
        {
            return Malformed(qxSnapshotFormat::Message("contact %d's touching flag and its %d manifold points disagree",
                                                       i, m.pointCount));
        }
        const int32 proxyA = m_image.proxies[size_t(fa.firstProxy + c.childA)].proxyId;
        const int32 proxyB = m_image.proxies[size_t(fb.firstProxy + c.childB)].proxyId;
        if (c.pairKey != qxPairSet::Key(proxyA, proxyB))
        {
            return Malformed(qxSnapshotFormat::Message("contact %d's pair key is not that of its proxies", i));
        }
        if ((c.flags & ~k_contactFlags) != 0)
        {
            return Malformed(qxSnapshotFormat::Message("contact %d has flags 0x%x that no contact has", i, c.flags));
        }
        if (m.pointCount > qx_manifoldPointCapacity || manifoldType > qxManifold::faceB)
        {
            return Malformed(qxSnapshotFormat::Message("contact %d's manifold has %d points of type %u", i,
                                                       m.pointCount, manifoldType));
        }
        if (!finite || c.toiCount < 0 || !qxIsValid(c.toi) || !qxIsValid(c.friction) || !qxIsValid(c.restitution) ||
            !qxIsValid(c.tangentSpeed))
        {
            return Malformed(qxSnapshotFormat::Message(
                "contact %d holds a number that is not finite, a negative impulse or impact count", i));
        }
    }
    return true;
}

} // namespace

qxSnapshotResult qxSnapshotReader::Read(const uint8_t* data, size_t size, qxSnapshotImage* image)
{
    Reader reader(data, size, image);
    return reader.Run();
}
