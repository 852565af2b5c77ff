#pragma once

#include "engine/collision/qxCollision.h"
#include "engine/collision/shapes/qxShape.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxSolverMode.h"
#include "engine/joints/qxJoint.h"

#include <cstdint>
#include <utility>
#include <vector>

// A snapshot read and checked, in plain values: what the reader makes and the applier puts into a world. Bodies,
// fixtures, joints and contacts are in the world's list order; a fixture's index counts over all bodies' fixtures
// in that order.
struct qxSnapshotImage
{
    struct Settings
    {
        qxVec2 gravity;
        int32 flags;
        bool allowSleep;
        bool warmStarting;
        bool continuousPhysics;
        bool subStepping;
        bool stepComplete;
        qxSolverMode solverMode;
        float invDt0;
    };

    struct Shape
    {
        qxShape::Type type;
        // The kind's own bytes, checked, in shapeBytes (see qxSnapshotShapeFields.h).
        size_t firstByte;
        size_t byteCount;
        // The length of its vertex list (polygons and chains; 0 for the others).
        int32 vertexCount;
    };

    struct Proxy
    {
        qxAABB aabb;
        int32 proxyId;
    };

    struct Fixture
    {
        float density;
        float friction;
        float restitution;
        qxFilter filter;
        bool isSensor;
        Shape shape;
        // The shape's child count.
        int32 childCount;
        // 0 for a fixture of an inactive body, else childCount, from firstProxy on in proxies.
        int32 proxyCount;
        int32 firstProxy;
    };

    struct Body
    {
        qxBodyType type;
        uint16 flags;
        int32 islandIndex;
        qxTransform transform;
        qxSweep sweep;
        qxVec2 linearVelocity;
        float angularVelocity;
        qxVec2 force;
        float torque;
        float mass, invMass;
        float inertia, invInertia;
        float linearDamping;
        float angularDamping;
        float gravityScale;
        float sleepTime;
        int32 firstFixture;
        int32 fixtureCount;
    };

    struct Joint
    {
        qxJointType type;
        int32 bodyA;
        int32 bodyB;
        bool collideConnected;
        // The kind's own fields, checked, in jointBytes (see qxSnapshotJointFields.h).
        size_t firstByte;
        size_t byteCount;
        // The joints a gear couples; -1 for other kinds.
        int32 joint1;
        int32 joint2;
    };

    struct Node
    {
        uint8_t kind;
        qxAABB aabb;
        // The parent in the tree, or the next free node.
        int32 parentOrNext;
        int32 child1;
        int32 child2;
        int32 height;
        // A leaf's proxy.
        int32 fixture;
        int32 child;
    };

    struct Contact
    {
        int32 fixtureA;
        int32 childA;
        int32 fixtureB;
        int32 childB;
        uint32 flags;
        int32 islandIndexA;
        int32 islandIndexB;
        uint64_t pairKey;
        qxManifold manifold;
        int32 toiCount;
        float toi;
        float friction;
        float restitution;
        float tangentSpeed;
    };

    Settings settings;
    std::vector<Body> bodies;
    std::vector<Fixture> fixtures;
    std::vector<Proxy> proxies;
    std::vector<uint8_t> shapeBytes;
    std::vector<Joint> joints;
    std::vector<uint8_t> jointBytes;

    int32 treeRoot;
    int32 treeFreeList;
    int32 treeNodeCount;
    std::vector<Node> nodes;

    std::vector<int32> moves;

    int32 pairCapacity;
    int32 pairCount;
    int32 pairTombstones;
    // (slot, key) of every slot that is not empty, in slot order.
    std::vector<std::pair<uint32_t, uint64_t>> pairSlots;

    std::vector<Contact> contacts;
};
