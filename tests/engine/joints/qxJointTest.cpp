/*
 * Takes joints through the steps common to all kinds: a definition goes through the factory or the
 * world, the new joint is linked into the world's list and the lists of its two bodies, and
 * destruction unlinks it and returns its memory. InertJoint shows the base class state without any
 * constraint, while EveryKind prepares definitions that its tests create in turn. Tests that call
 * qxJoint::Create directly bypass the world, so those joints join no list and must be handed back
 * to the same allocator by hand. A gear needs its two coupled joints to exist first and to outlive
 * it.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/qxBlockAllocator.h"
#include "engine/joints/qxDistanceJoint.h"
#include "engine/joints/qxFrictionJoint.h"
#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxJoint.h"
#include "engine/joints/qxMouseJoint.h"
#include "engine/joints/qxPrismaticJoint.h"
#include "engine/joints/qxPulleyJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "engine/joints/qxRopeJoint.h"
#include "engine/joints/qxWeldJoint.h"
#include "engine/joints/qxWheelJoint.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/WebAssemblyLimits.h"

namespace
{
// A joint that constrains nothing, to look at what the base class does on its own.
class InertJoint : public qxJoint
{
public:
    // Adds no state of its own, so whatever a test reads after construction was set by the base
    // constructor.
    explicit InertJoint(const qxJointDef* def) : qxJoint(def) {}

    qxVec2 GetAnchorA() const override { return qxVec2(0.0f, 0.0f); }
    qxVec2 GetAnchorB() const override { return qxVec2(0.0f, 0.0f); }
    qxVec2 GetReactionForce(float) const override { return qxVec2(0.0f, 0.0f); }
    float GetReactionTorque(float) const override { return 0.0f; }

    // These overrides make the class concrete. The test never hands the joint to a world, so no
    // solver reaches them.
    void InitVelocityConstraints(const qxSolverData&) override {}
    void SolveVelocityConstraints(const qxSolverData&) override {}
    bool SolvePositionConstraints(const qxSolverData&) override { return true; }

    using qxJoint::m_collideConnected;
    using qxJoint::m_index;
    using qxJoint::m_islandFlag;
    using qxJoint::m_linkA;
    using qxJoint::m_linkB;
    using qxJoint::m_next;
    using qxJoint::m_prev;
};

// Adds nothing to WorldFixture; it names the suite and is the base of EveryKind.
class JointTest : public WorldFixture
{
};

TEST_F(JointTest, BaseIsBuiltFromTheDefinition)
{
    QX_SKIP_WITHOUT_STDOUT_CAPTURE();
    qxBody* a = AddCircle(qxVec2(0.0f, 0.0f), 0.5f);
    qxBody* b = AddCircle(qxVec2(2.0f, 0.0f), 0.5f);
    int tag = 7;
    qxJointDef def;
    // A borrowed tag: the constructor is called directly, not through the factory, so no weld
    // joint results and the base merely has to report the type back.
    def.type = weldJoint;
    def.bodyA = a;
    def.bodyB = b;
    def.userData = &tag;
    def.collideConnected = true;

    // Built on the stack and outside the world, so index, flag and links must still hold their
    // starting values and neither body knows about the joint.
    InertJoint j(&def);
    EXPECT_EQ(weldJoint, j.GetType());
    EXPECT_EQ(a, j.GetBodyA());
    EXPECT_EQ(b, j.GetBodyB());
    EXPECT_EQ(&tag, j.GetUserData());
    EXPECT_TRUE(j.m_collideConnected);
    EXPECT_EQ(0, j.m_index);
    EXPECT_FALSE(j.m_islandFlag);
    EXPECT_EQ(nullptr, j.m_prev);
    EXPECT_EQ(nullptr, j.m_next);
    EXPECT_EQ(nullptr, j.m_linkA.other);
    EXPECT_EQ(nullptr, j.m_linkA.joint);
    EXPECT_EQ(nullptr, j.m_linkA.prev);
    EXPECT_EQ(nullptr, j.m_linkB.next);
    EXPECT_TRUE(j.IsActive());
    // Only one of the two bodies is switched off, which is enough to make the joint inactive.
    b->SetActive(false);
    EXPECT_FALSE(j.IsActive());

    testing::internal::CaptureStdout();
    // The qualified name calls the base version directly, without virtual dispatch.
    j.qxJoint::Dump();
    EXPECT_EQ("// Dump is not supported for this joint type.\n", testing::internal::GetCapturedStdout());
}

TEST(JointFactory, UnknownTypesYieldNoJoint)
{
    qxBlockAllocator allocator;
    qxJointDef def;
    EXPECT_EQ(unknownJoint, def.type);
    EXPECT_EQ(nullptr, qxJoint::Create(&def, &allocator));
    // The valid kinds run from 1 to 10, so 11 is the first value past the end and -1 lies below
    // the range.
    def.type = static_cast<qxJointType>(11);
    EXPECT_EQ(nullptr, qxJoint::Create(&def, &allocator));
    def.type = static_cast<qxJointType>(-1);
    EXPECT_EQ(nullptr, qxJoint::Create(&def, &allocator));
    // The allocator is fresh, so a count still at zero shows that the three refusals reserved no
    // chunk.
    EXPECT_EQ(0, allocator.GetChunkCount());
}

TEST_F(JointTest, WorldRefusesUnknownTypesWithoutLinkingAnything)
{
    qxBody* a = AddCircle(qxVec2(0.0f, 0.0f), 0.5f);
    qxBody* b = AddCircle(qxVec2(2.0f, 0.0f), 0.5f);
    qxJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    // The type is left at its default, unknownJoint. A refusal has to come before any linking, or
    // the world and the bodies would hold entries for a joint that does not exist.
    EXPECT_EQ(nullptr, World()->CreateJoint(&def));
    EXPECT_EQ(0, World()->GetJointCount());
    EXPECT_EQ(nullptr, World()->GetJointList());
    EXPECT_EQ(nullptr, a->GetJointList());
    EXPECT_EQ(nullptr, b->GetJointList());
}

TEST(JointDefinitions, KindsAndCollideConnectedDefaults)
{
    struct Case
    {
        // Held by value as the base type: copying a derived definition in slices it down to the
        // common fields, which still carry what the derived constructor put there.
        qxJointDef def;
        qxJointType type;
        bool collideConnected;
    };
    const Case cases[] = {
        {qxRevoluteJointDef(), revoluteJoint, false}, {qxPrismaticJointDef(), prismaticJoint, false},
        {qxDistanceJointDef(), distanceJoint, false}, {qxPulleyJointDef(), pulleyJoint, true},
        {qxMouseJointDef(), mouseJoint, false},       {qxGearJointDef(), gearJoint, false},
        {qxWheelJointDef(), wheelJoint, false},       {qxWeldJointDef(), weldJoint, false},
        {qxFrictionJointDef(), frictionJoint, false}, {qxRopeJointDef(), ropeJoint, false},
    };
    // The rows stand in enum order starting at 1, so the counter also pins each kind's number.
    // Moving a row or inserting a kind in the middle breaks the match.
    int value = 1;
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.type, c.def.type);
        EXPECT_EQ(value, static_cast<int>(c.def.type));
        EXPECT_EQ(c.collideConnected, c.def.collideConnected) << c.type;
        EXPECT_EQ(nullptr, c.def.bodyA);
        EXPECT_EQ(nullptr, c.def.bodyB);
        EXPECT_EQ(nullptr, c.def.userData);
        ++value;
    }
    EXPECT_EQ(0, static_cast<int>(inactiveLimit));
    EXPECT_EQ(1, static_cast<int>(atLowerLimit));
    EXPECT_EQ(2, static_cast<int>(atUpperLimit));
    EXPECT_EQ(3, static_cast<int>(equalLimits));
}

// One valid definition of every kind between two dynamic bodies (and the ground for the gear's joints).
class EveryKind : public JointTest
{
protected:
    // Only fills in definitions and creates no joint, so each test decides what enters the world.
    // The bodies sit 2 m apart at height 3, and several kinds share the midpoint (0, 3) as their
    // anchor.
    EveryKind()
    {
        ground = AddGround();
        a = AddCircle(qxVec2(-1.0f, 3.0f), 0.5f);
        b = AddCircle(qxVec2(1.0f, 3.0f), 0.5f);

        revolute.Initialize(a, b, qxVec2(0.0f, 3.0f));
        prismatic.Initialize(a, b, qxVec2(0.0f, 3.0f), qxVec2(1.0f, 0.0f));
        distance.Initialize(a, b, a->GetPosition(), b->GetPosition());
        // The ground anchors are at height 6 and the bodies at height 3, so each side of the
        // pulley starts 3 m long.
        pulley.Initialize(a, b, qxVec2(-1.0f, 6.0f), qxVec2(1.0f, 6.0f), a->GetPosition(), b->GetPosition(), 1.0f);
        mouse.bodyA = a;
        mouse.bodyB = b;
        // The target starts on the centre of b, so the joint has nothing to pull at first.
        mouse.target = b->GetPosition();
        mouse.maxForce = 10.0f;
        wheel.Initialize(a, b, b->GetPosition(), qxVec2(0.0f, 1.0f));
        weld.Initialize(a, b, qxVec2(0.0f, 3.0f));
        friction.Initialize(a, b, qxVec2(0.0f, 3.0f));
        rope.bodyA = a;
        rope.bodyB = b;
        // Longer than the 2 m between the bodies, so the rope starts slack.
        rope.maxLength = 3.0f;
    }

    qxBody* ground;
    qxBody* a;
    qxBody* b;
    qxRevoluteJointDef revolute;
    qxPrismaticJointDef prismatic;
    qxDistanceJointDef distance;
    qxPulleyJointDef pulley;
    qxMouseJointDef mouse;
    qxWheelJointDef wheel;
    qxWeldJointDef weld;
    qxFrictionJointDef friction;
    qxRopeJointDef rope;
};

TEST_F(EveryKind, WorldLinksEachKindIntoAllThreeLists)
{
    // The gear is absent because it needs two existing joints; it has a test of its own.
    const qxJointDef* defs[] = {&revolute, &prismatic, &distance, &pulley, &mouse, &wheel, &weld, &friction, &rope};
    int count = 0;
    for (const qxJointDef* def : defs)
    {
        qxJoint* j = World()->CreateJoint(def);
        ASSERT_NE(nullptr, j) << def->type;
        ++count;
        EXPECT_EQ(def->type, j->GetType());
        EXPECT_EQ(count, World()->GetJointCount());
        // Newest first everywhere.
        EXPECT_EQ(j, World()->GetJointList());
        // Every definition joins the same pair, so both bodies' lists grow in step with the
        // world's. Each link names the body at the far end: b when seen from a, and a when seen
        // from b.
        EXPECT_EQ(j, a->GetJointList()->joint);
        EXPECT_EQ(b, a->GetJointList()->other);
        EXPECT_EQ(j, b->GetJointList()->joint);
        EXPECT_EQ(a, b->GetJointList()->other);
        EXPECT_EQ(a, j->GetBodyA());
        EXPECT_EQ(b, j->GetBodyB());
    }

    // Unlinking from the middle of every list keeps the others intact.
    qxJoint* middle = World()->GetJointList()->GetNext()->GetNext();
    // Two steps from the head of nine is the weld joint, with friction and rope before it and six
    // joints after it. From here on the pointer is compared but not followed.
    World()->DestroyJoint(middle);
    EXPECT_EQ(count - 1, World()->GetJointCount());
    int inWorld = 0;
    for (qxJoint* j = World()->GetJointList(); j; j = j->GetNext())
    {
        EXPECT_NE(middle, j);
        ++inWorld;
    }
    // The stored count and the walked list must agree: nine created, one destroyed, eight left.
    EXPECT_EQ(count - 1, inWorld);
    for (qxBody* body : {a, b})
    {
        int links = 0;
        const qxJointLink* prev = nullptr;
        for (const qxJointLink* link = body->GetJointList(); link; link = link->next)
        {
            EXPECT_NE(middle, link->joint);
            // Walking forward while checking the back pointers covers both directions: the first
            // link has no predecessor, and each later one must point at the link just visited.
            EXPECT_EQ(prev, link->prev);
            prev = link;
            ++links;
        }
        EXPECT_EQ(count - 1, links);
    }

    // The rest are solved without trouble, and go away with their bodies.
    Step(30);
    // All eight remaining joints hang on a, so destroying it must also clear their links out of
    // b's list.
    World()->DestroyBody(a);
    EXPECT_EQ(0, World()->GetJointCount());
    EXPECT_EQ(nullptr, b->GetJointList());
}

TEST_F(EveryKind, GearTakesItsBodiesFromTheCoupledJoints)
{
    qxBody* c = AddCircle(qxVec2(4.0f, 3.0f), 0.5f);
    qxRevoluteJointDef r1;
    // The ground is the first body of both revolute joints and the moving body the second. The
    // gear picks up those second bodies, a from joint1 and c from joint2.
    r1.Initialize(ground, a, a->GetPosition());
    qxJoint* j1 = World()->CreateJoint(&r1);
    qxRevoluteJointDef r2;
    r2.Initialize(ground, c, c->GetPosition());
    qxJoint* j2 = World()->CreateJoint(&r2);

    qxGearJointDef gear;
    gear.bodyA = b; // replaced by the joints' bodies
    gear.bodyB = b;
    gear.joint1 = j1;
    gear.joint2 = j2;
    qxJoint* g = World()->CreateJoint(&gear);
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(gearJoint, g->GetType());
    EXPECT_EQ(a, g->GetBodyA());
    EXPECT_EQ(c, g->GetBodyB());
    // Linked into the lists of the bodies it really joins.
    EXPECT_EQ(g, a->GetJointList()->joint);
    EXPECT_EQ(g, c->GetJointList()->joint);
    // Although the definition named b twice, nothing was linked there.
    EXPECT_EQ(nullptr, b->GetJointList());
    // The gear goes before the joints it refers to, and j1 moves back to the head of a's list.
    World()->DestroyJoint(g);
    EXPECT_EQ(j1, a->GetJointList()->joint);
}

TEST_F(EveryKind, DestroyReturnsEachRecordToItsSizeClass)
{
    // A separate allocator, used without the world, keeps other allocations from taking a freed
    // block between Destroy and the next Create.
    qxBlockAllocator allocator;
    qxGearJointDef gear;
    qxRevoluteJointDef r1;
    r1.Initialize(ground, a, a->GetPosition());
    qxRevoluteJointDef r2;
    r2.Initialize(ground, b, b->GetPosition());
    qxJoint* j1 = qxJoint::Create(&r1, &allocator);
    qxJoint* j2 = qxJoint::Create(&r2, &allocator);
    gear.joint1 = j1;
    gear.joint2 = j2;

    const qxJointDef* defs[] = {&revolute, &prismatic, &distance, &pulley,   &mouse,
                                &gear,     &wheel,     &weld,     &friction, &rope};
    for (const qxJointDef* def : defs)
    {
        qxJoint* first = qxJoint::Create(def, &allocator);
        ASSERT_NE(nullptr, first) << def->type;
        EXPECT_EQ(def->type, first->GetType());
        qxJoint::Destroy(first, &allocator);
        // The freed block is the next one handed out for the same kind (a pass-through build frees it to the heap).
        qxJoint* second = qxJoint::Create(def, &allocator);
        if (!qx_blockAllocatorPassThrough)
        {
            EXPECT_EQ(first, second) << def->type;
        }
        qxJoint::Destroy(second, &allocator);
    }
    // Released only after the loop, because the gear made there refers to both.
    qxJoint::Destroy(j2, &allocator);
    qxJoint::Destroy(j1, &allocator);
}

TEST_F(JointTest, JointToAnInactiveBodyIsLeftOutOfIslands)
{
    qxBodyDef bd;
    bd.position.Set(0.0f, 10.0f);
    bd.active = false;
    qxBody* hook = World()->CreateBody(&bd);
    qxBody* hanging = AddCircle(qxVec2(0.0f, 8.0f), 0.5f);
    // The control: it starts at the same height as the hanging body and no joint touches it.
    qxBody* free = AddCircle(qxVec2(5.0f, 8.0f), 0.5f);

    qxDistanceJointDef jd;
    // The rest length is taken from the positions, 10 - 8 = 2 m, the distance expected at the end.
    jd.Initialize(hook, hanging, hook->GetPosition(), hanging->GetPosition());
    qxJoint* j = World()->CreateJoint(&jd);
    ASSERT_NE(nullptr, j);
    EXPECT_FALSE(j->IsActive());

    Step(30);
    // The joint holds nothing: the body falls exactly like a free one.
    EXPECT_EQ(free->GetPosition().y, hanging->GetPosition().y);
    // More than 1 m below the start, which rules out equal heights merely because neither body
    // moved.
    EXPECT_LT(hanging->GetPosition().y, 7.0f);

    // Active again, the joint catches it.
    hook->SetActive(true);
    EXPECT_TRUE(j->IsActive());
    // The body is by now over 3 m below the hook, so the joint has to pull it back up to its 2 m
    // length, not just stop the fall.
    Step(120);
    EXPECT_NEAR(2.0f, qxDistance(hook->GetPosition(), hanging->GetPosition()), 0.05f);
}
} // namespace
