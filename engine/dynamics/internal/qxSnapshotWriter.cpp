#include "engine/dynamics/internal/qxSnapshotWriter.h"

#include "engine/collision/internal/qxPairSet.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/internal/qxSnapshotBytes.h"
#include "engine/dynamics/internal/qxSnapshotFormat.h"
#include "engine/dynamics/internal/qxSnapshotJointFields.h"
#include "engine/dynamics/internal/qxSnapshotShapeFields.h"
#include "engine/dynamics/qxWorld.h"

#include <cassert>
#include <unordered_map>

namespace
{

// Opens a section; Close writes its length.
size_t OpenSection(qxByteWriter& w, uint32_t tag)
{
    w.U32(tag);
    w.U32(0);
    return w.Size();
}

void CloseSection(qxByteWriter& w, size_t start)
{
    w.PatchU32(start - 4, static_cast<uint32_t>(w.Size() - start));
}

void WriteShape(qxByteWriter& w, const qxShape& shape)
{
    w.U8(static_cast<uint8_t>(shape.m_type));
    const bool known =
        qxShapeKinds::WithType(shape.m_type,
                               [&](auto* tag)
                               {
                                   using Kind = std::remove_pointer_t<decltype(tag)>;
                                   qxSnapshotShape::Writer<Kind> writer{static_cast<const Kind&>(shape), w};
                                   qxSnapshotShape::Visit<Kind>(writer);
                               });
    assert(known);
    (void)known;
}

} // namespace

void qxSnapshotWriter::Write(const qxWorld& world, std::vector<uint8_t>* out)
{
    assert(!world.IsLocked());
    const qxContactManager& cm = world.m_contactManager;
    const qxBroadPhase& bp = cm.m_broadPhase;
    const qxDynamicTree& tree = bp.m_tree;

    // Room for the usual world at once, so that the buffer grows once at most.
    out->clear();
    out->resize(qxSnapshotFormat::headerSize + 256 + size_t(world.m_bodyCount) * 160 + size_t(cm.m_contactCount) * 130 +
                size_t(tree.m_nodeCapacity) * 34);
    qxByteWriter w(out);

    for (uint8_t b : qxSnapshotFormat::magic)
    {
        w.U8(b);
    }
    w.U32(qxSnapshotFormat::version);
    w.U32(0);
    w.U64(0);
    w.U64(0);

    size_t section = OpenSection(w, qxSnapshotFormat::worldTag);
    w.Vec2(world.m_gravity);
    w.I32(world.m_flags);
    w.Bool(world.m_allowSleep);
    w.Bool(world.m_warmStarting);
    w.Bool(world.m_continuousPhysics);
    w.Bool(world.m_subStepping);
    w.Bool(world.m_stepComplete);
    w.U8(static_cast<uint8_t>(world.m_solverMode));
    w.F32(world.m_invDt0);
    CloseSection(w, section);

    // Bodies with their fixtures; a fixture's index in the snapshot counts over all of them, and tree leaves and
    // contacts name fixtures by it.
    std::unordered_map<const qxFixture*, int32> fixtureIndex;
    fixtureIndex.reserve(size_t(world.m_bodyCount));
    section = OpenSection(w, qxSnapshotFormat::bodiesTag);
    w.I32(world.m_bodyCount);
    int32 fixtureCount = 0;
    for (const qxBody* b = world.m_bodyList; b != nullptr; b = b->m_next)
    {
        w.U8(static_cast<uint8_t>(b->m_type));
        w.U16(b->m_flags);
        w.I32(b->m_islandIndex);
        w.Vec2(b->m_transform.position);
        w.F32(b->m_transform.rotation.sine);
        w.F32(b->m_transform.rotation.cosine);
        w.Vec2(b->m_sweep.localCenter);
        w.Vec2(b->m_sweep.center0);
        w.Vec2(b->m_sweep.center);
        w.F32(b->m_sweep.angle0);
        w.F32(b->m_sweep.angle);
        w.F32(b->m_sweep.alpha0);
        w.Vec2(b->m_linearVelocity);
        w.F32(b->m_angularVelocity);
        w.Vec2(b->m_force);
        w.F32(b->m_torque);
        w.F32(b->m_mass);
        w.F32(b->m_invMass);
        w.F32(b->m_inertia);
        w.F32(b->m_invInertia);
        w.F32(b->m_linearDamping);
        w.F32(b->m_angularDamping);
        w.F32(b->m_gravityScale);
        w.F32(b->m_sleepTime);
        w.I32(b->m_fixtureCount);
        for (const qxFixture* f = b->m_fixtureList; f != nullptr; f = f->m_next)
        {
            fixtureIndex.emplace(f, fixtureCount);
            w.F32(f->m_density);
            w.F32(f->m_friction);
            w.F32(f->m_restitution);
            w.U16(f->m_filter.categoryBits);
            w.U16(f->m_filter.maskBits);
            w.I16(f->m_filter.groupIndex);
            w.Bool(f->m_isSensor);
            WriteShape(w, *f->m_shape);
            w.I32(f->m_proxyCount);
            for (int32 i = 0; i < f->m_proxyCount; ++i)
            {
                const qxFixtureProxy& proxy = f->m_proxies[i];
                w.Box(proxy.aabb);
                w.I32(proxy.proxyId);
            }
            ++fixtureCount;
        }
    }
    CloseSection(w, section);

    // Joints: the header every kind shares, then the kind's described fields and solver state.
    std::unordered_map<const qxJoint*, int32> jointIndex;
    if (world.m_gearCount > 0)
    {
        int32 i = 0;
        for (const qxJoint* j = world.m_jointList; j != nullptr; j = j->m_next)
        {
            jointIndex.emplace(j, i++);
        }
    }
    std::unordered_map<const qxBody*, int32> bodyIndex;
    if (world.m_jointCount > 0)
    {
        bodyIndex.reserve(size_t(world.m_bodyCount));
        int32 i = 0;
        for (const qxBody* b = world.m_bodyList; b != nullptr; b = b->m_next)
        {
            bodyIndex.emplace(b, i++);
        }
    }
    auto indexOfJoint = [&jointIndex](const qxJoint* joint) { return jointIndex.at(joint); };
    section = OpenSection(w, qxSnapshotFormat::jointsTag);
    w.I32(world.m_jointCount);
    for (const qxJoint* j = world.m_jointList; j != nullptr; j = j->m_next)
    {
        w.U8(static_cast<uint8_t>(j->m_type));
        w.I32(bodyIndex.at(j->m_bodyA));
        w.I32(bodyIndex.at(j->m_bodyB));
        w.Bool(j->m_collideConnected);
        const size_t start = w.Size();
        w.U32(0);
        qxJointKinds::WithType(j->m_type,
                               [&](auto* tag)
                               {
                                   using Kind = std::remove_pointer_t<decltype(tag)>;
                                   qxSnapshotJoint::Writer<Kind, decltype(indexOfJoint)> writer{
                                       *static_cast<const Kind*>(j), w, indexOfJoint};
                                   qxSnapshotJoint::Visit<Kind>(writer);
                               });
        w.PatchU32(start, static_cast<uint32_t>(w.Size() - start - 4));
    }
    CloseSection(w, section);

    // The tree node by node, free ones too, so that every proxy id and the order of later allocations stay.
    section = OpenSection(w, qxSnapshotFormat::treeTag);
    w.I32(tree.m_nodeCapacity);
    w.I32(tree.m_nodeCount);
    w.I32(tree.m_root);
    w.I32(tree.m_freeList);
    for (int32 i = 0; i < tree.m_nodeCapacity; ++i)
    {
        const qxTreeNode& node = tree.m_nodes[i];
        if (node.height < 0)
        {
            w.U8(qxSnapshotFormat::freeNode);
            w.I32(node.next);
        }
        else if (node.IsLeaf())
        {
            w.U8(qxSnapshotFormat::leafNode);
            w.Box(node.aabb);
            w.I32(node.parent);
            const qxFixtureProxy* proxy = static_cast<const qxFixtureProxy*>(node.userData);
            w.I32(fixtureIndex.at(proxy->fixture));
            w.I32(proxy->childIndex);
        }
        else
        {
            w.U8(qxSnapshotFormat::innerNode);
            w.Box(node.aabb);
            w.I32(node.parent);
            w.I32(node.child1);
            w.I32(node.child2);
            w.I32(node.height);
        }
    }
    CloseSection(w, section);

    section = OpenSection(w, qxSnapshotFormat::movesTag);
    w.I32(bp.m_moveCount);
    for (int32 i = 0; i < bp.m_moveCount; ++i)
    {
        w.I32(bp.m_moveBuffer[i]);
    }
    CloseSection(w, section);

    // The pair set's occupied and removed slots where they are.
    const qxPairSet& pairs = *cm.m_pairSet;
    section = OpenSection(w, qxSnapshotFormat::pairsTag);
    w.I32(pairs.m_capacity);
    w.I32(pairs.m_count);
    w.I32(pairs.m_tombstoneCount);
    const uint64_t empty = ~uint64_t(0);
    for (int32 i = 0; i < pairs.m_capacity; ++i)
    {
        if (pairs.m_slots[i] != empty)
        {
            w.U32(static_cast<uint32_t>(i));
            w.U64(pairs.m_slots[i]);
        }
    }
    CloseSection(w, section);

    section = OpenSection(w, qxSnapshotFormat::contactsTag);
    w.I32(cm.m_contactCount);
    for (const qxContact* c = cm.m_contactList; c != nullptr; c = c->m_next)
    {
        w.I32(fixtureIndex.at(c->m_fixtureA));
        w.I32(c->m_indexA);
        w.I32(fixtureIndex.at(c->m_fixtureB));
        w.I32(c->m_indexB);
        w.U32(c->m_flags);
        w.I32(c->m_islandIndexA);
        w.I32(c->m_islandIndexB);
        w.U64(c->m_pairKey);
        const qxManifold& m = c->m_manifold;
        w.U8(static_cast<uint8_t>(m.pointCount));
        // A manifold without points was never filled in beyond its count.
        if (m.pointCount > 0)
        {
            w.U8(static_cast<uint8_t>(m.type));
            w.Vec2(m.localNormal);
            w.Vec2(m.localPoint);
            for (int32 i = 0; i < m.pointCount; ++i)
            {
                w.Vec2(m.points[i].localPoint);
                w.F32(m.points[i].normalImpulse);
                w.F32(m.points[i].tangentImpulse);
                w.U32(m.points[i].id.key);
            }
        }
        w.I32(c->m_toiCount);
        w.F32(c->m_toi);
        w.F32(c->m_friction);
        w.F32(c->m_restitution);
        w.F32(c->m_tangentSpeed);
    }
    CloseSection(w, section);

    w.PatchU64(16, w.Size());
    w.PatchU64(24, qxSnapshotFormat::Checksum(w.Data() + qxSnapshotFormat::headerSize,
                                              w.Size() - qxSnapshotFormat::headerSize));
    w.Finish();
}
