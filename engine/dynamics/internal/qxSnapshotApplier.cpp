#include "engine/dynamics/internal/qxSnapshotApplier.h"

#include "engine/collision/internal/qxPairSet.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/internal/qxSnapshotFormat.h"
#include "engine/dynamics/internal/qxSnapshotJointFields.h"
#include "engine/dynamics/internal/qxSnapshotShapeFields.h"
#include "engine/dynamics/qxWorld.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace
{

using Image = qxSnapshotImage;

qxSnapshotResult Result(qxSnapshotStatus status, const std::string& message)
{
    qxSnapshotResult result;
    result.status = status;
    result.message = message;
    return result;
}

// The image's shape into a shape of the same kind and vertex count, or into a new one of that kind (build).
void FillShape(const Image& image, const Image::Shape& from, qxShape* shape, bool build)
{
    qxShapeKinds::WithType(from.type,
                           [&](auto* tag)
                           {
                               using Kind = std::remove_pointer_t<decltype(tag)>;
                               qxByteReader r(image.shapeBytes.data() + from.firstByte, from.byteCount);
                               qxSnapshotShape::Reader<Kind> reader{*static_cast<Kind*>(shape), r, build};
                               qxSnapshotShape::Visit<Kind>(reader);
                           });
}

// The length of a shape's vertex list.
int32 VertexCount(const qxShape& shape)
{
    int32 count = 0;
    qxShapeKinds::WithType(shape.m_type,
                           [&](auto* tag)
                           {
                               using Kind = std::remove_pointer_t<decltype(tag)>;
                               qxSnapshotShape::VertexCounter<Kind> counter{static_cast<const Kind&>(shape)};
                               qxSnapshotShape::Visit<Kind>(counter);
                               count = counter.count;
                           });
    return count;
}

} // namespace

// The engine's flag values the reader's masks assume.
static_assert(qxBody::activeFlag == 0x0020 && qxBody::destroyPendingFlag == 0x0040, "body flags moved");

class qxSnapshotApplier::Restorer
{
public:
    Restorer(qxWorld& world, const Image& image) : m_world(world), m_image(image) {}

    qxSnapshotResult Check()
    {
        static_assert(qxWorld::newFixtureFlag == 0x0001 && qxWorld::clearForcesFlag == 0x0004, "world flags moved");
        qxSnapshotResult result = CheckStructure();
        if (result.Ok())
        {
            result = CheckJoints();
        }
        if (result.Ok())
        {
            result = CheckContacts();
        }
        return result;
    }

    void Apply()
    {
        DestroyContacts();
        ApplyBroadPhase();
        ApplyBodies();
        ApplyJoints();
        ApplyContacts();
        ApplySettings();
    }

private:
    qxSnapshotResult CheckStructure();
    qxSnapshotResult CheckJoints();
    qxSnapshotResult CheckContacts();

    void DestroyContacts();
    void ApplyBroadPhase();
    void ApplyBodies();
    void ApplyJoints();
    void ApplyContacts();
    void ApplySettings();

    qxWorld& m_world;
    const Image& m_image;
    std::vector<qxBody*> m_bodies;
    std::vector<qxFixture*> m_fixtures;
    std::vector<qxJoint*> m_joints;
    // The pair set as the snapshot has it, built and probed before the world's is replaced.
    qxPairSet m_pairs;
};

qxSnapshotResult qxSnapshotApplier::Restorer::CheckStructure()
{
    const qxSnapshotStatus changed = qxSnapshotStatus::structureChanged;
    if (m_world.m_bodyCount != int32(m_image.bodies.size()))
    {
        return Result(changed, qxSnapshotFormat::Message("the world has %d bodies, the snapshot %zu",
                                                         m_world.m_bodyCount, m_image.bodies.size()));
    }
    if (m_world.m_jointCount != int32(m_image.joints.size()))
    {
        return Result(changed, qxSnapshotFormat::Message("the world has %d joints, the snapshot %zu",
                                                         m_world.m_jointCount, m_image.joints.size()));
    }
    m_bodies.reserve(m_image.bodies.size());
    m_fixtures.reserve(m_image.fixtures.size());
    for (qxBody* b = m_world.m_bodyList; b != nullptr; b = b->m_next)
    {
        const int32 index = int32(m_bodies.size());
        const Image::Body& ib = m_image.bodies[size_t(index)];
        if (b->m_fixtureCount != ib.fixtureCount)
        {
            return Result(changed, qxSnapshotFormat::Message("body %d has %d fixtures, in the snapshot %d", index,
                                                             b->m_fixtureCount, ib.fixtureCount));
        }
        m_bodies.push_back(b);
        for (qxFixture* f = b->m_fixtureList; f != nullptr; f = f->m_next)
        {
            const int32 fi = int32(m_fixtures.size());
            const Image::Fixture& ifx = m_image.fixtures[size_t(fi)];
            const qxShape* shape = f->m_shape;
            if (shape->m_type != ifx.shape.type || VertexCount(*shape) != ifx.shape.vertexCount)
            {
                return Result(changed, qxSnapshotFormat::Message(
                                           "fixture %d of body %d has another shape kind or vertex count", fi, index));
            }
            m_fixtures.push_back(f);
        }
    }

    std::unordered_map<const qxBody*, int32> bodyIndex;
    std::unordered_map<const qxJoint*, int32> jointIndex;
    if (!m_image.joints.empty())
    {
        bodyIndex.reserve(m_bodies.size());
        for (size_t i = 0; i < m_bodies.size(); ++i)
        {
            bodyIndex.emplace(m_bodies[i], int32(i));
        }
        for (qxJoint* j = m_world.m_jointList; j != nullptr; j = j->m_next)
        {
            jointIndex.emplace(j, int32(m_joints.size()));
            m_joints.push_back(j);
        }
    }
    for (size_t i = 0; i < m_joints.size(); ++i)
    {
        const qxJoint* j = m_joints[i];
        const Image::Joint& ij = m_image.joints[i];
        bool same = j->m_type == ij.type && bodyIndex.at(j->m_bodyA) == ij.bodyA &&
                    bodyIndex.at(j->m_bodyB) == ij.bodyB && j->m_collideConnected == ij.collideConnected;
        if (same && j->m_type == gearJoint)
        {
            const qxGearJoint* gear = static_cast<const qxGearJoint*>(j);
            same = jointIndex.at(gear->GetJoint1()) == ij.joint1 && jointIndex.at(gear->GetJoint2()) == ij.joint2;
        }
        if (!same)
        {
            return Result(changed, qxSnapshotFormat::Message(
                                       "joint %zu differs in kind, bodies, collideConnected or coupled joints", i));
        }
    }
    return {};
}

qxSnapshotResult qxSnapshotApplier::Restorer::CheckJoints()
{
    // Each joint's fields as a definition must pass the check CreateJoint makes, so that a snapshot cannot give a
    // joint a value no definition could (a gear ratio of zero, a negative length).
    for (size_t i = 0; i < m_joints.size(); ++i)
    {
        const Image::Joint& ij = m_image.joints[i];
        bool valid = false;
        qxJointKinds::WithType(ij.type,
                               [&](auto* tag)
                               {
                                   using Kind = std::remove_pointer_t<decltype(tag)>;
                                   typename Kind::Def def;
                                   def.bodyA = m_joints[i]->m_bodyA;
                                   def.bodyB = m_joints[i]->m_bodyB;
                                   def.collideConnected = ij.collideConnected;
                                   qxByteReader r(m_image.jointBytes.data() + ij.firstByte, ij.byteCount);
                                   auto jointAt = [this](int32 index) { return m_joints[size_t(index)]; };
                                   qxSnapshotJoint::DefinitionReader<Kind, decltype(jointAt)> reader{def, r, jointAt};
                                   qxSnapshotJoint::Visit<Kind>(reader);
                                   valid = qxIsValid(&def);
                               });
        if (!valid)
        {
            return Result(qxSnapshotStatus::malformed,
                          qxSnapshotFormat::Message("joint %zu's fields make a definition the engine refuses", i));
        }
    }
    return {};
}

qxSnapshotResult qxSnapshotApplier::Restorer::CheckContacts()
{
    if (!qxContact::s_initialized)
    {
        qxContact::InitializeRegisters();
        qxContact::s_initialized = true;
    }
    std::vector<uint64_t> keys;
    keys.reserve(m_image.contacts.size());
    for (size_t i = 0; i < m_image.contacts.size(); ++i)
    {
        const Image::Contact& c = m_image.contacts[i];
        const qxShape::Type typeA = m_image.fixtures[size_t(c.fixtureA)].shape.type;
        const qxShape::Type typeB = m_image.fixtures[size_t(c.fixtureB)].shape.type;
        const qxContactKindEntry& kind = qxContact::s_registers[typeA][typeB];
        if (kind.create == nullptr || !kind.primary)
        {
            return Result(qxSnapshotStatus::malformed,
                          qxSnapshotFormat::Message(
                              "contact %zu joins shape kinds %d and %d, which no contact joins in that order", i,
                              int(typeA), int(typeB)));
        }
        keys.push_back(c.pairKey);
    }
    std::sort(keys.begin(), keys.end());
    if (std::adjacent_find(keys.begin(), keys.end()) != keys.end())
    {
        return Result(qxSnapshotStatus::malformed, "two contacts join the same pair of proxies");
    }

    // The pair set as it was, then every key must be found where it lies and every contact's key be in it.
    const uint64_t empty = ~uint64_t(0);
    const uint64_t tombstone = empty - 1;
    if (m_image.pairCapacity > 0)
    {
        m_pairs.m_slots = static_cast<uint64_t*>(qxAlloc(m_image.pairCapacity * int32(sizeof(uint64_t))));
        std::fill(m_pairs.m_slots, m_pairs.m_slots + m_image.pairCapacity, empty);
        for (const std::pair<uint32_t, uint64_t>& slot : m_image.pairSlots)
        {
            m_pairs.m_slots[slot.first] = slot.second;
        }
    }
    m_pairs.m_capacity = m_image.pairCapacity;
    m_pairs.m_count = m_image.pairCount;
    m_pairs.m_tombstoneCount = m_image.pairTombstones;
    for (const std::pair<uint32_t, uint64_t>& slot : m_image.pairSlots)
    {
        if (slot.second != tombstone && m_pairs.Find(slot.second) != int32(slot.first))
        {
            return Result(qxSnapshotStatus::malformed,
                          qxSnapshotFormat::Message("the pair set's slot %u holds a key a search does not find there",
                                                    slot.first));
        }
    }
    for (uint64_t key : keys)
    {
        if (!m_pairs.Contains(key))
        {
            return Result(qxSnapshotStatus::malformed, "a contact's pair is missing from the pair set");
        }
    }
    return {};
}

void qxSnapshotApplier::Restorer::DestroyContacts()
{
    // No listener hears it: the contacts come back from the snapshot, not from a change in the world.
    qxContactManager& cm = m_world.m_contactManager;
    for (qxContact* c = cm.m_contactList; c != nullptr;)
    {
        qxContact* next = c->m_next;
        qxContact::Destroy(c, cm.m_allocator);
        c = next;
    }
    cm.m_contactList = nullptr;
    cm.m_contactCount = 0;
    cm.ForgetListOrder();
    for (qxBody* b : m_bodies)
    {
        b->m_contactList = nullptr;
    }
}

void qxSnapshotApplier::Restorer::ApplyBroadPhase()
{
    qxContactManager& cm = m_world.m_contactManager;
    qxPairSet& pairs = *cm.m_pairSet;
    std::swap(pairs.m_slots, m_pairs.m_slots);
    std::swap(pairs.m_capacity, m_pairs.m_capacity);
    std::swap(pairs.m_count, m_pairs.m_count);
    std::swap(pairs.m_tombstoneCount, m_pairs.m_tombstoneCount);

    qxBroadPhase& bp = cm.m_broadPhase;
    qxDynamicTree& tree = bp.m_tree;
    const int32 capacity = int32(m_image.nodes.size());
    if (tree.m_nodeCapacity != capacity)
    {
        qxFree(tree.m_nodes);
        tree.m_nodes = static_cast<qxTreeNode*>(qxAlloc(capacity * int32(sizeof(qxTreeNode))));
        tree.m_nodeCapacity = capacity;
    }
    std::memset(static_cast<void*>(tree.m_nodes), 0, size_t(capacity) * sizeof(qxTreeNode));
    for (int32 i = 0; i < capacity; ++i)
    {
        const Image::Node& from = m_image.nodes[size_t(i)];
        qxTreeNode& node = tree.m_nodes[i];
        node.aabb = from.aabb;
        node.parent = from.parentOrNext;
        node.child1 = from.child1;
        node.child2 = from.child2;
        node.height = from.height;
        node.userData = from.kind == qxSnapshotFormat::leafNode
                            ? static_cast<void*>(m_fixtures[size_t(from.fixture)]->m_proxies + from.child)
                            : nullptr;
    }
    tree.m_root = m_image.treeRoot;
    tree.m_nodeCount = m_image.treeNodeCount;
    tree.m_freeList = m_image.treeFreeList;

    bp.m_proxyCount = int32(m_image.proxies.size());
    const int32 moveCount = int32(m_image.moves.size());
    if (bp.m_moveCapacity < moveCount)
    {
        int32 moveCapacity = bp.m_moveCapacity;
        while (moveCapacity < moveCount)
        {
            moveCapacity *= 2;
        }
        qxFree(bp.m_moveBuffer);
        bp.m_moveBuffer = static_cast<int32*>(qxAlloc(moveCapacity * int32(sizeof(int32))));
        bp.m_moveCapacity = moveCapacity;
    }
    std::copy(m_image.moves.begin(), m_image.moves.end(), bp.m_moveBuffer);
    bp.m_moveCount = moveCount;
}

void qxSnapshotApplier::Restorer::ApplyBodies()
{
    for (size_t i = 0; i < m_bodies.size(); ++i)
    {
        qxBody* b = m_bodies[i];
        const Image::Body& from = m_image.bodies[i];
        b->m_type = from.type;
        b->m_flags = from.flags;
        b->m_islandIndex = from.islandIndex;
        b->m_transform = from.transform;
        b->m_sweep = from.sweep;
        b->m_linearVelocity = from.linearVelocity;
        b->m_angularVelocity = from.angularVelocity;
        b->m_force = from.force;
        b->m_torque = from.torque;
        b->m_mass = from.mass;
        b->m_invMass = from.invMass;
        b->m_inertia = from.inertia;
        b->m_invInertia = from.invInertia;
        b->m_linearDamping = from.linearDamping;
        b->m_angularDamping = from.angularDamping;
        b->m_gravityScale = from.gravityScale;
        b->m_sleepTime = from.sleepTime;

        int32 fi = from.firstFixture;
        for (qxFixture* f = b->m_fixtureList; f != nullptr; f = f->m_next, ++fi)
        {
            const Image::Fixture& ff = m_image.fixtures[size_t(fi)];
            f->m_density = ff.density;
            f->m_friction = ff.friction;
            f->m_restitution = ff.restitution;
            f->m_filter = ff.filter;
            f->m_isSensor = ff.isSensor;
            FillShape(m_image, ff.shape, f->m_shape, false);
            f->m_proxyCount = ff.proxyCount;
            for (int32 c = 0; c < ff.proxyCount; ++c)
            {
                const Image::Proxy& proxy = m_image.proxies[size_t(ff.firstProxy + c)];
                f->m_proxies[c].aabb = proxy.aabb;
                f->m_proxies[c].fixture = f;
                f->m_proxies[c].childIndex = c;
                f->m_proxies[c].proxyId = proxy.proxyId;
            }
        }
    }
}

void qxSnapshotApplier::Restorer::ApplyJoints()
{
    for (size_t i = 0; i < m_joints.size(); ++i)
    {
        const Image::Joint& ij = m_image.joints[i];
        qxJoint* joint = m_joints[i];
        qxJointKinds::WithType(ij.type,
                               [&](auto* tag)
                               {
                                   using Kind = std::remove_pointer_t<decltype(tag)>;
                                   qxByteReader r(m_image.jointBytes.data() + ij.firstByte, ij.byteCount);
                                   qxSnapshotJoint::LiveReader<Kind> reader{*static_cast<Kind*>(joint), r};
                                   qxSnapshotJoint::Visit<Kind>(reader);
                               });
    }
}

void qxSnapshotApplier::Restorer::ApplyContacts()
{
    // Oldest first, each put at the head of the lists as the contact manager puts a new one, so that the world's
    // list and every body's list come back in their order.
    qxContactManager& cm = m_world.m_contactManager;
    for (size_t k = m_image.contacts.size(); k-- > 0;)
    {
        const Image::Contact& from = m_image.contacts[k];
        qxFixture* fixtureA = m_fixtures[size_t(from.fixtureA)];
        qxFixture* fixtureB = m_fixtures[size_t(from.fixtureB)];
        qxContact* c = qxContact::Create(fixtureA, from.childA, fixtureB, from.childB, cm.m_allocator);
        c->m_flags = from.flags;
        c->m_islandIndexA = from.islandIndexA;
        c->m_islandIndexB = from.islandIndexB;
        c->m_pairKey = from.pairKey;
        c->m_manifold = from.manifold;
        c->m_toiCount = from.toiCount;
        c->m_toi = from.toi;
        c->m_friction = from.friction;
        c->m_restitution = from.restitution;
        c->m_tangentSpeed = from.tangentSpeed;

        cm.Link(c);
    }
}

void qxSnapshotApplier::Restorer::ApplySettings()
{
    const Image::Settings& s = m_image.settings;
    m_world.m_gravity = s.gravity;
    m_world.m_flags = s.flags;
    m_world.m_allowSleep = s.allowSleep;
    m_world.m_warmStarting = s.warmStarting;
    m_world.m_continuousPhysics = s.continuousPhysics;
    m_world.m_subStepping = s.subStepping;
    m_world.m_stepComplete = s.stepComplete;
    m_world.m_solverMode = s.solverMode;
    m_world.m_invDt0 = s.invDt0;
}

qxSnapshotResult qxSnapshotApplier::Restore(qxWorld& world, const qxSnapshotImage& image)
{
    if (world.IsLocked())
    {
        return Result(qxSnapshotStatus::worldLocked, "the world is locked (inside a step or a callback)");
    }
    Restorer restorer(world, image);
    qxSnapshotResult result = restorer.Check();
    if (result.Ok())
    {
        restorer.Apply();
    }
    return result;
}

qxSnapshotResult qxSnapshotApplier::Build(const qxSnapshotImage& image, std::unique_ptr<qxWorld>* out)
{
    out->reset();
    std::unique_ptr<qxWorld> world(new qxWorld(image.settings.gravity));

    // Oldest first, as each list puts the newest at its head. Bodies are made inactive, so that no proxy is made
    // before the snapshot's own; every value is then the snapshot's.
    std::vector<qxBody*> bodies(image.bodies.size());
    for (size_t i = image.bodies.size(); i-- > 0;)
    {
        qxBodyDef def;
        def.type = image.bodies[i].type;
        def.active = false;
        bodies[i] = world->CreateBody(&def);
        if (bodies[i] == nullptr)
        {
            return Result(qxSnapshotStatus::refused, qxSnapshotFormat::Message("body %zu could not be made", i));
        }
    }
    for (size_t i = 0; i < image.bodies.size(); ++i)
    {
        const Image::Body& b = image.bodies[i];
        for (int32 k = b.fixtureCount; k-- > 0;)
        {
            const int32 fi = b.firstFixture + k;
            const Image::Shape& s = image.fixtures[size_t(fi)].shape;
            // A shape of the kind made from the snapshot's bytes, which the fixture clones.
            std::unique_ptr<qxShape> shape;
            qxShapeKinds::WithType(s.type,
                                   [&](auto* tag)
                                   {
                                       using Kind = std::remove_pointer_t<decltype(tag)>;
                                       shape.reset(new Kind);
                                   });
            FillShape(image, s, shape.get(), true);
            qxFixtureDef def;
            def.shape = shape.get();
            if (bodies[i]->CreateFixture(&def) == nullptr)
            {
                return Result(qxSnapshotStatus::refused, qxSnapshotFormat::Message("fixture %d could not be made", fi));
            }
        }
    }

    std::vector<qxJoint*> joints(image.joints.size(), nullptr);
    for (size_t i = image.joints.size(); i-- > 0;)
    {
        const Image::Joint& ij = image.joints[i];
        qxJoint* made = nullptr;
        bool valid = false;
        qxJointKinds::WithType(ij.type,
                               [&](auto* tag)
                               {
                                   using Kind = std::remove_pointer_t<decltype(tag)>;
                                   typename Kind::Def def;
                                   def.bodyA = bodies[size_t(ij.bodyA)];
                                   def.bodyB = bodies[size_t(ij.bodyB)];
                                   def.collideConnected = ij.collideConnected;
                                   qxByteReader r(image.jointBytes.data() + ij.firstByte, ij.byteCount);
                                   auto jointAt = [&joints](int32 index) { return joints[size_t(index)]; };
                                   qxSnapshotJoint::DefinitionReader<Kind, decltype(jointAt)> reader{def, r, jointAt};
                                   qxSnapshotJoint::Visit<Kind>(reader);
                                   valid = qxIsValid(&def);
                                   if (valid)
                                   {
                                       made = world->CreateJoint(&def);
                                   }
                               });
        if (!valid)
        {
            return Result(qxSnapshotStatus::malformed,
                          qxSnapshotFormat::Message("joint %zu's fields make a definition the engine refuses", i));
        }
        if (made == nullptr)
        {
            return Result(qxSnapshotStatus::refused, qxSnapshotFormat::Message("joint %zu could not be made", i));
        }
        joints[i] = made;
    }

    qxSnapshotResult result = Restore(*world, image);
    if (result.Ok())
    {
        *out = std::move(world);
    }
    return result;
}
