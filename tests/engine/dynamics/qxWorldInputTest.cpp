// Numbers that are not finite, and other input no world can hold, are refused where they enter: builds with
// assertions stop at the call, other builds return null from creation and leave a setter's value as it was. Each case
// runs on the same small world with every joint kind; with assertions off, the world must then step exactly as a
// world that never saw the call (the same bit-exact hash), so nothing of the bad input got in.

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <limits>
#include <vector>

#include "engine/foundation/qxBlockAllocator.h"
#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxDistanceJoint.h"
#include "engine/joints/qxFrictionJoint.h"
#include "engine/joints/qxGearJoint.h"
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
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
const float kSubnormal = FLT_MIN / 1024.0f;
// Finite, but far beyond the working range.
const float kHuge = 3.4e38f;

// Ground, a resting box, and one joint of every kind between dynamic bodies spread along the ground.
struct Scene
{
    // The order of construction matters: each body must exist before a joint names it, and the
    // gear comes after the two joints it couples. Nothing here may vary from run to run, because
    // the hashes of separately built scenes are compared bit for bit.
    Scene() : world(qxVec2(0.0f, -10.0f))
    {
        ground = qxtest::AddGround(&world);
        // Half extents of 0.5 around y = 0.5 put the bottom of the box at y = 0, so it starts at
        // rest. The body and fixture setter cases act on this box.
        box = qxtest::AddBox(&world, qxVec2(0.0f, 0.5f), 0.5f, 0.5f);
        fixture = box->GetFixtureList();

        qxBody* b[12];
        for (int32 i = 0; i < 12; ++i)
        {
            // The centres run from x = -22 to x = 22 in steps of 4. With a radius of 0.4,
            // neighbours start 3.2 apart, so no circle begins in contact with another or with the
            // box around x = 0.
            b[i] = qxtest::AddCircle(&world, qxVec2(-22.0f + 4.0f * float(i), 3.0f), 0.4f);
        }

        qxRevoluteJointDef rd;
        // The anchor is 1 above the centre of the circle at (-22, 3), so the joint holds the body
        // off centre.
        rd.Initialize(ground, b[0], qxVec2(-22.0f, 4.0f));
        rd.enableMotor = true;
        rd.maxMotorTorque = 10.0f;
        revolute = static_cast<qxRevoluteJoint*>(world.CreateJoint(&rd));

        qxPrismaticJointDef pd;
        pd.Initialize(ground, b[1], b[1]->GetPosition(), qxVec2(1.0f, 0.0f));
        // The limit is switched on with a range of 1 to either side of the start, so the limit
        // values have a part in the steps that are hashed.
        pd.enableLimit = true;
        pd.lowerTranslation = -1.0f;
        pd.upperTranslation = 1.0f;
        prismatic = static_cast<qxPrismaticJoint*>(world.CreateJoint(&pd));

        // The gear refers to the two joints above, so both must have been created by now. It
        // couples the turn of one circle with the slide of the next.
        qxGearJointDef gd;
        gd.bodyA = b[0];
        gd.bodyB = b[1];
        gd.joint1 = revolute;
        gd.joint2 = prismatic;
        gd.ratio = 2.0f;
        gear = static_cast<qxGearJoint*>(world.CreateJoint(&gd));

        qxDistanceJointDef dd;
        dd.Initialize(b[2], b[3], b[2]->GetPosition(), b[3]->GetPosition());
        dd.frequencyHz = 2.0f;
        dd.dampingRatio = 0.5f;
        distance = static_cast<qxDistanceJoint*>(world.CreateJoint(&dd));

        qxMouseJointDef md;
        md.bodyA = ground;
        md.bodyB = b[4];
        // The target is a world point, not an offset: this circle starts at (-6, 3), so the target
        // is (-5.5, 4).
        md.target = b[4]->GetPosition() + qxVec2(0.5f, 1.0f);
        md.maxForce = 50.0f;
        mouse = static_cast<qxMouseJoint*>(world.CreateJoint(&md));

        qxWheelJointDef wd;
        // The wheel joint and the weld below share b[6], so a change to either joint also reaches
        // the bodies of the other and shows in the hash.
        wd.Initialize(b[5], b[6], b[6]->GetPosition(), qxVec2(0.0f, 1.0f));
        wd.frequencyHz = 4.0f;
        wheel = static_cast<qxWheelJoint*>(world.CreateJoint(&wd));

        qxWeldJointDef ed;
        // The weld anchor is the midpoint of the two centres: (2, 3) and (6, 3) give (4, 3).
        ed.Initialize(b[6], b[7], 0.5f * (b[6]->GetPosition() + b[7]->GetPosition()));
        ed.frequencyHz = 3.0f;
        weld = static_cast<qxWeldJoint*>(world.CreateJoint(&ed));

        qxFrictionJointDef fd;
        fd.Initialize(ground, b[8], b[8]->GetPosition());
        fd.maxForce = 1.0f;
        fd.maxTorque = 1.0f;
        friction = static_cast<qxFrictionJoint*>(world.CreateJoint(&fd));

        qxRopeJointDef od;
        od.bodyA = b[8];
        od.bodyB = b[9];
        // The centres of these two circles start 4 apart, more than this length. The rope also
        // hangs on the circle that the friction joint holds, so these two joints influence each
        // other.
        od.maxLength = 3.0f;
        rope = static_cast<qxRopeJoint*>(world.CreateJoint(&od));

        qxPulleyJointDef ud;
        // Each ground anchor is straight above its circle: x = 18 and x = 22 are the starting
        // positions of b[10] and b[11], and y = 8 is 5 above them.
        ud.Initialize(b[10], b[11], qxVec2(18.0f, 8.0f), qxVec2(22.0f, 8.0f), b[10]->GetPosition(),
                      b[11]->GetPosition(), 1.5f);
        pulley = static_cast<qxPulleyJoint*>(world.CreateJoint(&ud));
    }

    // The world holds the bodies, fixtures and joints that the pointers below refer to. They are
    // valid only while this member lives and while nothing destroys their objects, so a case that
    // destroyed one would leave a dangling pointer here.
    qxWorld world;
    qxBody* ground;
    qxBody* box;
    qxFixture* fixture;
    qxRevoluteJoint* revolute;
    qxPrismaticJoint* prismatic;
    qxGearJoint* gear;
    qxDistanceJoint* distance;
    qxMouseJoint* mouse;
    qxWheelJoint* wheel;
    qxWeldJoint* weld;
    qxFrictionJoint* friction;
    qxRopeJoint* rope;
    qxPulleyJoint* pulley;
};

// One row of the table. The test builds a new Scene for each row, so a row may leave its scene
// changed without affecting the next.
struct InputCase
{
    const char* name;
    // Makes the bad call, with whatever valid setup it needs. With assertions on it runs in the
    // child process of a death test, so its effects never reach the Scene of the parent.
    std::function<void(Scene&)> misuse;
};

// The comparison counts only without assertions, since otherwise the call has died before it
// returns. It is used for creation calls; setters return nothing to compare, so for them the hash
// has to show the refusal.
#define EXPECT_REFUSED(expr) EXPECT_EQ(nullptr, (expr))

// A valid starting point for the helpers below, placed well above the scene. Because it is
// accepted as it stands, a refusal after one field is spoiled can be put down to that field.
qxBodyDef DynamicDef()
{
    qxBodyDef def;
    def.type = dynamicBody;
    def.position.Set(0.0f, 10.0f);
    return def;
}

// The spoiler runs on a complete, valid definition just before the call and should change one
// field only; with two bad fields, the case would still pass if one of the checks were lost.
void CreateBodyWith(Scene& s, const std::function<void(qxBodyDef&)>& spoil)
{
    qxBodyDef def = DynamicDef();
    spoil(def);
    EXPECT_REFUSED(s.world.CreateBody(&def));
}

// The definition keeps only the address of the shape. Callers may pass a temporary such as
// qxCircleShape(), because it lives until the end of the full expression and so outlasts this
// call.
void CreateFixtureWith(Scene& s, const qxShape& shape, const std::function<void(qxFixtureDef&)>& spoil)
{
    qxFixtureDef def;
    def.shape = &shape;
    // A density above zero gives the shape a mass to compute, which the case of the oversized
    // circle depends on.
    def.density = 1.0f;
    spoil(def);
    EXPECT_REFUSED(s.box->CreateFixture(&def));
}

// For cases where the shape itself is at fault: the spoiler is empty, so the rest of the
// definition stays valid.
void CreateFixtureOf(Scene& s, const qxShape& shape)
{
    CreateFixtureWith(s, shape, [](qxFixtureDef&) {});
}

// Builds a good box first and then overwrites one vertex directly. The vertex count and whatever
// else SetAsBox worked out remain those of the good box, so the bad coordinate is the only thing
// left to refuse.
qxPolygonShape BoxWithVertex(const qxVec2& v)
{
    qxPolygonShape polygon;
    polygon.SetAsBox(0.5f, 0.5f);
    polygon.m_vertices[2] = v;
    return polygon;
}

// A revolute definition between two fresh bodies, spoiled before it is handed over.
template <typename Def> void CreateJointWith(Scene& s, Def def, const std::function<void(Def&)>& spoil)
{
    // Def can be any joint definition with bodyA and bodyB. Callers must name it explicitly, since
    // it cannot be deduced from an empty brace list or from a lambda. The two bodies are distinct
    // and valid, so the refusal has to come from the spoiled number. They stay in the world after
    // the refusal, and the test has to remove them.
    qxBodyDef bd = DynamicDef();
    def.bodyA = s.world.CreateBody(&bd);
    bd.position.Set(1.0f, 10.0f);
    def.bodyB = s.world.CreateBody(&bd);
    spoil(def);
    EXPECT_REFUSED(s.world.CreateJoint(&def));
}

// A valid set of mass values. Each SetMassData case spoils one of them, so the other values cannot
// be the reason for the refusal.
qxMassData UnitMass()
{
    qxMassData data;
    data.mass = 1.0f;
    data.center.Set(0.0f, 0.0f);
    data.I = 1.0f;
    return data;
}

qxCircleShape Ball()
{
    qxCircleShape circle;
    circle.m_radius = 0.5f;
    return circle;
}

// A contact between the box and the ground made outside the world, so that its setters can be tried without
// stepping; a refused value leaves the contact's own.
void SpoilContact(Scene& s, const std::function<void(qxContact*)>& spoil)
{
    qxBlockAllocator allocator;
    qxContact* contact = qxContact::Create(s.fixture, 0, s.ground->GetFixtureList(), 0, &allocator);
    ASSERT_NE(nullptr, contact);
    const float friction = contact->GetFriction();
    const float restitution = contact->GetRestitution();
    const float speed = contact->GetTangentSpeed();
    spoil(contact);
    EXPECT_EQ(friction, contact->GetFriction());
    EXPECT_EQ(restitution, contact->GetRestitution());
    EXPECT_EQ(speed, contact->GetTangentSpeed());
    qxContact::Destroy(contact, &allocator);
}

const std::vector<InputCase>& Cases()
{
    static const std::vector<InputCase> cases = {
        // Body definitions.
        {"body position NaN", [](Scene& s) { CreateBodyWith(s, [](qxBodyDef& d) { d.position.x = kNaN; }); }},
        {"body position infinite", [](Scene& s) { CreateBodyWith(s, [](qxBodyDef& d) { d.position.y = -kInf; }); }},
        {"body angle NaN", [](Scene& s) { CreateBodyWith(s, [](qxBodyDef& d) { d.angle = kNaN; }); }},
        {"body velocity infinite",
         [](Scene& s) { CreateBodyWith(s, [](qxBodyDef& d) { d.linearVelocity.x = kInf; }); }},
        {"body spin NaN", [](Scene& s) { CreateBodyWith(s, [](qxBodyDef& d) { d.angularVelocity = kNaN; }); }},
        {"body damping NaN", [](Scene& s) { CreateBodyWith(s, [](qxBodyDef& d) { d.linearDamping = kNaN; }); }},
        {"body angular damping infinite",
         [](Scene& s) { CreateBodyWith(s, [](qxBodyDef& d) { d.angularDamping = kInf; }); }},
        {"body gravity scale NaN", [](Scene& s) { CreateBodyWith(s, [](qxBodyDef& d) { d.gravityScale = kNaN; }); }},
        {"body of no known type",
         [](Scene& s) { CreateBodyWith(s, [](qxBodyDef& d) { d.type = static_cast<qxBodyType>(3); }); }},

        // Body setters.
        {"SetTransform position NaN", [](Scene& s) { s.box->SetTransform(qxVec2(kNaN, 0.0f), 0.0f); }},
        {"SetTransform angle infinite", [](Scene& s) { s.box->SetTransform(qxVec2(0.0f, 0.5f), kInf); }},
        {"SetLinearVelocity NaN", [](Scene& s) { s.box->SetLinearVelocity(qxVec2(0.0f, kNaN)); }},
        {"SetAngularVelocity infinite", [](Scene& s) { s.box->SetAngularVelocity(kInf); }},
        {"ApplyForce NaN", [](Scene& s) { s.box->ApplyForce(qxVec2(kNaN, 1.0f), s.box->GetWorldCenter()); }},
        {"ApplyForce at an infinite point",
         [](Scene& s) { s.box->ApplyForce(qxVec2(1.0f, 1.0f), qxVec2(kInf, 0.0f)); }},
        {"ApplyTorque NaN", [](Scene& s) { s.box->ApplyTorque(kNaN); }},
        {"ApplyLinearImpulse infinite",
         [](Scene& s) { s.box->ApplyLinearImpulse(qxVec2(kInf, 0.0f), s.box->GetWorldCenter()); }},
        {"ApplyLinearImpulse at a NaN point",
         [](Scene& s) { s.box->ApplyLinearImpulse(qxVec2(1.0f, 0.0f), qxVec2(0.0f, kNaN)); }},
        {"ApplyAngularImpulse NaN", [](Scene& s) { s.box->ApplyAngularImpulse(kNaN); }},
        {"SetGravityScale NaN", [](Scene& s) { s.box->SetGravityScale(kNaN); }},
        {"SetLinearDamping infinite", [](Scene& s) { s.box->SetLinearDamping(kInf); }},
        {"SetAngularDamping NaN", [](Scene& s) { s.box->SetAngularDamping(kNaN); }},
        {"SetMassData mass NaN",
         [](Scene& s)
         {
             qxMassData data = UnitMass();
             data.mass = kNaN;
             s.box->SetMassData(&data);
         }},
        {"SetMassData mass below the float range",
         [](Scene& s)
         {
             qxMassData data = UnitMass();
             data.mass = kSubnormal;
             s.box->SetMassData(&data);
         }},
        {"SetMassData centre infinite",
         [](Scene& s)
         {
             qxMassData data = UnitMass();
             data.center.x = kInf;
             s.box->SetMassData(&data);
         }},
        {"SetMassData inertia NaN",
         [](Scene& s)
         {
             qxMassData data = UnitMass();
             data.I = kNaN;
             s.box->SetMassData(&data);
         }},
        {"SetType of no known type", [](Scene& s) { s.box->SetType(static_cast<qxBodyType>(3)); }},

        // World.
        {"SetGravity NaN", [](Scene& s) { s.world.SetGravity(qxVec2(0.0f, kNaN)); }},
        {"Step NaN", [](Scene& s) { s.world.Step(kNaN, 8, 3); }},
        {"Step infinite", [](Scene& s) { s.world.Step(kInf, 8, 3); }},
        {"Step subnormal", [](Scene& s) { s.world.Step(kSubnormal, 8, 3); }},

        // Fixture definitions and shapes.
        {"fixture without a shape",
         [](Scene& s)
         {
             qxFixtureDef def;
             EXPECT_REFUSED(s.box->CreateFixture(&def));
         }},
        {"fixture friction NaN",
         [](Scene& s) { CreateFixtureWith(s, qxCircleShape(), [](qxFixtureDef& d) { d.friction = kNaN; }); }},
        {"fixture friction below zero",
         [](Scene& s) { CreateFixtureWith(s, qxCircleShape(), [](qxFixtureDef& d) { d.friction = -0.1f; }); }},
        {"fixture restitution infinite",
         [](Scene& s) { CreateFixtureWith(s, qxCircleShape(), [](qxFixtureDef& d) { d.restitution = kInf; }); }},
        {"fixture density NaN",
         [](Scene& s) { CreateFixtureWith(s, qxCircleShape(), [](qxFixtureDef& d) { d.density = kNaN; }); }},
        {"circle radius NaN",
         [](Scene& s)
         {
             qxCircleShape circle;
             circle.m_radius = kNaN;
             CreateFixtureOf(s, circle);
         }},
        {"circle radius below zero",
         [](Scene& s)
         {
             qxCircleShape circle;
             circle.m_radius = -1.0f;
             CreateFixtureOf(s, circle);
         }},
        {"circle centre infinite",
         [](Scene& s)
         {
             qxCircleShape circle;
             circle.m_radius = 0.5f;
             circle.m_p.Set(kInf, 0.0f);
             CreateFixtureOf(s, circle);
         }},
        {"circle too large for its mass",
         [](Scene& s)
         {
             qxCircleShape circle;
             circle.m_radius = 1e30f;
             CreateFixtureOf(s, circle);
         }},
        {"polygon vertex NaN", [](Scene& s) { CreateFixtureOf(s, BoxWithVertex(qxVec2(kNaN, 0.5f))); }},
        {"polygon vertex infinite", [](Scene& s) { CreateFixtureOf(s, BoxWithVertex(qxVec2(0.5f, kInf))); }},
        {"polygon never set", [](Scene& s) { CreateFixtureOf(s, qxPolygonShape()); }},
        {"polygon clockwise (a box of negative width)",
         [](Scene& s)
         {
             qxPolygonShape polygon;
             polygon.SetAsBox(-0.5f, 0.5f, qxVec2(0.0f, 1.0f), 0.3f);
             CreateFixtureOf(s, polygon);
         }},
        {"edge vertex infinite",
         [](Scene& s)
         {
             qxEdgeShape edge;
             edge.Set(qxVec2(0.0f, 0.0f), qxVec2(kInf, 1.0f));
             CreateFixtureOf(s, edge);
         }},
        {"edge neighbour NaN",
         [](Scene& s)
         {
             qxEdgeShape edge;
             edge.Set(qxVec2(0.0f, 0.0f), qxVec2(1.0f, 1.0f));
             edge.m_vertex0.Set(kNaN, 0.0f);
             edge.m_hasVertex0 = true;
             CreateFixtureOf(s, edge);
         }},
        {"chain without vertices", [](Scene& s) { CreateFixtureOf(s, qxChainShape()); }},
        {"chain vertex NaN",
         [](Scene& s)
         {
             const qxVec2 points[3] = {qxVec2(0.0f, 0.0f), qxVec2(1.0f, kNaN), qxVec2(2.0f, 0.0f)};
             qxChainShape chain;
             chain.CreateChain(points, 3);
             CreateFixtureOf(s, chain);
         }},

        // Fixture setters.
        {"SetDensity NaN", [](Scene& s) { s.fixture->SetDensity(kNaN); }},
        {"SetFriction infinite", [](Scene& s) { s.fixture->SetFriction(kInf); }},
        {"SetFriction below zero", [](Scene& s) { s.fixture->SetFriction(-1.0f); }},
        {"SetRestitution NaN", [](Scene& s) { s.fixture->SetRestitution(kNaN); }},

        // Joint definitions: bodies.
        {"joint on one body",
         [](Scene& s)
         {
             qxRevoluteJointDef def;
             def.bodyA = def.bodyB = s.box;
             EXPECT_REFUSED(s.world.CreateJoint(&def));
         }},
        {"joint without body A",
         [](Scene& s)
         {
             qxDistanceJointDef def;
             def.bodyB = s.box;
             EXPECT_REFUSED(s.world.CreateJoint(&def));
         }},
        {"joint without body B",
         [](Scene& s)
         {
             qxWeldJointDef def;
             def.bodyA = s.box;
             EXPECT_REFUSED(s.world.CreateJoint(&def));
         }},
        {"gear without its first joint",
         [](Scene& s)
         {
             qxGearJointDef def;
             def.joint2 = s.prismatic;
             EXPECT_REFUSED(s.world.CreateJoint(&def));
         }},
        {"gear on a joint it cannot couple",
         [](Scene& s)
         {
             qxGearJointDef def;
             def.joint1 = s.revolute;
             def.joint2 = s.distance;
             EXPECT_REFUSED(s.world.CreateJoint(&def));
         }},
        {"gear whose joints move the same body",
         [](Scene& s)
         {
             qxGearJointDef def;
             def.joint1 = s.revolute;
             def.joint2 = s.revolute;
             EXPECT_REFUSED(s.world.CreateJoint(&def));
         }},

        // Joint definitions: numbers.
        {"revolute anchor NaN",
         [](Scene& s) { CreateJointWith<qxRevoluteJointDef>(s, {}, [](auto& d) { d.localAnchorA.x = kNaN; }); }},
        {"revolute limit infinite",
         [](Scene& s) { CreateJointWith<qxRevoluteJointDef>(s, {}, [](auto& d) { d.upperAngle = kInf; }); }},
        {"prismatic axis NaN",
         [](Scene& s) { CreateJointWith<qxPrismaticJointDef>(s, {}, [](auto& d) { d.localAxisA.y = kNaN; }); }},
        {"prismatic motor speed infinite",
         [](Scene& s) { CreateJointWith<qxPrismaticJointDef>(s, {}, [](auto& d) { d.motorSpeed = -kInf; }); }},
        {"distance length NaN",
         [](Scene& s) { CreateJointWith<qxDistanceJointDef>(s, {}, [](auto& d) { d.length = kNaN; }); }},
        {"distance frequency infinite",
         [](Scene& s) { CreateJointWith<qxDistanceJointDef>(s, {}, [](auto& d) { d.frequencyHz = kInf; }); }},
        {"distance frequency subnormal",
         [](Scene& s) { CreateJointWith<qxDistanceJointDef>(s, {}, [](auto& d) { d.frequencyHz = kSubnormal; }); }},
        {"distance damping NaN",
         [](Scene& s) { CreateJointWith<qxDistanceJointDef>(s, {}, [](auto& d) { d.dampingRatio = kNaN; }); }},
        {"pulley ratio NaN",
         [](Scene& s) { CreateJointWith<qxPulleyJointDef>(s, {}, [](auto& d) { d.ratio = kNaN; }); }},
        {"pulley ground anchor infinite",
         [](Scene& s) { CreateJointWith<qxPulleyJointDef>(s, {}, [](auto& d) { d.groundAnchorB.x = kInf; }); }},
        {"mouse target infinite",
         [](Scene& s) { CreateJointWith<qxMouseJointDef>(s, {}, [](auto& d) { d.target.y = kInf; }); }},
        {"mouse damping NaN",
         [](Scene& s) { CreateJointWith<qxMouseJointDef>(s, {}, [](auto& d) { d.dampingRatio = kNaN; }); }},
        {"gear ratio NaN",
         [](Scene& s)
         {
             qxGearJointDef def;
             def.joint1 = s.revolute;
             def.joint2 = s.prismatic;
             def.ratio = kNaN;
             EXPECT_REFUSED(s.world.CreateJoint(&def));
         }},
        {"wheel axis infinite",
         [](Scene& s) { CreateJointWith<qxWheelJointDef>(s, {}, [](auto& d) { d.localAxisA.x = kInf; }); }},
        {"wheel frequency NaN",
         [](Scene& s) { CreateJointWith<qxWheelJointDef>(s, {}, [](auto& d) { d.frequencyHz = kNaN; }); }},
        {"weld reference angle NaN",
         [](Scene& s) { CreateJointWith<qxWeldJointDef>(s, {}, [](auto& d) { d.referenceAngle = kNaN; }); }},
        {"friction force infinite",
         [](Scene& s) { CreateJointWith<qxFrictionJointDef>(s, {}, [](auto& d) { d.maxForce = kInf; }); }},
        {"rope length NaN",
         [](Scene& s) { CreateJointWith<qxRopeJointDef>(s, {}, [](auto& d) { d.maxLength = kNaN; }); }},

        // Joint setters.
        {"revolute SetLimits NaN", [](Scene& s) { s.revolute->SetLimits(kNaN, 1.0f); }},
        {"revolute SetMotorSpeed infinite", [](Scene& s) { s.revolute->SetMotorSpeed(kInf); }},
        {"revolute SetMaxMotorTorque NaN", [](Scene& s) { s.revolute->SetMaxMotorTorque(kNaN); }},
        {"prismatic SetLimits infinite", [](Scene& s) { s.prismatic->SetLimits(-1.0f, kInf); }},
        {"prismatic SetMaxMotorForce NaN", [](Scene& s) { s.prismatic->SetMaxMotorForce(kNaN); }},
        {"prismatic SetMotorSpeed NaN", [](Scene& s) { s.prismatic->SetMotorSpeed(kNaN); }},
        {"gear SetRatio infinite", [](Scene& s) { s.gear->SetRatio(kInf); }},
        {"distance SetLength NaN", [](Scene& s) { s.distance->SetLength(kNaN); }},
        {"distance SetFrequency infinite", [](Scene& s) { s.distance->SetFrequency(kInf); }},
        {"distance SetDampingRatio NaN", [](Scene& s) { s.distance->SetDampingRatio(kNaN); }},
        {"mouse SetTarget NaN", [](Scene& s) { s.mouse->SetTarget(qxVec2(kNaN, 0.0f)); }},
        {"mouse SetMaxForce infinite", [](Scene& s) { s.mouse->SetMaxForce(kInf); }},
        {"mouse SetFrequency NaN", [](Scene& s) { s.mouse->SetFrequency(kNaN); }},
        {"wheel SetMotorSpeed NaN", [](Scene& s) { s.wheel->SetMotorSpeed(kNaN); }},
        {"wheel SetMaxMotorTorque infinite", [](Scene& s) { s.wheel->SetMaxMotorTorque(kInf); }},
        {"wheel SetSpringFrequencyHz NaN", [](Scene& s) { s.wheel->SetSpringFrequencyHz(kNaN); }},
        {"wheel SetSpringDampingRatio infinite", [](Scene& s) { s.wheel->SetSpringDampingRatio(kInf); }},
        {"weld SetFrequency NaN", [](Scene& s) { s.weld->SetFrequency(kNaN); }},
        {"weld SetFrequency subnormal", [](Scene& s) { s.weld->SetFrequency(kSubnormal); }},
        {"weld SetDampingRatio infinite", [](Scene& s) { s.weld->SetDampingRatio(kInf); }},
        {"friction SetMaxForce NaN", [](Scene& s) { s.friction->SetMaxForce(kNaN); }},
        {"friction SetMaxTorque infinite", [](Scene& s) { s.friction->SetMaxTorque(kInf); }},

        // Contact setters (from a listener's pre-solve).
        {"contact SetFriction NaN", [](Scene& s) { SpoilContact(s, [](qxContact* c) { c->SetFriction(kNaN); }); }},
        {"contact SetFriction below zero",
         [](Scene& s) { SpoilContact(s, [](qxContact* c) { c->SetFriction(-1.0f); }); }},
        {"contact SetRestitution NaN",
         [](Scene& s) { SpoilContact(s, [](qxContact* c) { c->SetRestitution(kNaN); }); }},
        {"contact SetTangentSpeed NaN",
         [](Scene& s) { SpoilContact(s, [](qxContact* c) { c->SetTangentSpeed(kNaN); }); }},
        {"contact SetTangentSpeed huge",
         [](Scene& s) { SpoilContact(s, [](qxContact* c) { c->SetTangentSpeed(1e20f); }); }},

        // Bodies of another world.
        {"joint to a body of another world",
         [](Scene& s)
         {
             qxWorld other(qxVec2(0.0f, -10.0f));
             qxBodyDef bd = DynamicDef();
             qxRevoluteJointDef def;
             def.Initialize(s.box, other.CreateBody(&bd), qxVec2(0.0f, 5.0f));
             EXPECT_REFUSED(s.world.CreateJoint(&def));
         }},
        {"gear coupling joints of another world",
         [](Scene& s)
         {
             qxWorld other(qxVec2(0.0f, -10.0f));
             qxBodyDef bd;
             qxBody* ground = other.CreateBody(&bd);
             bd = DynamicDef();
             qxRevoluteJointDef rd;
             rd.Initialize(ground, other.CreateBody(&bd), qxVec2(0.0f, 10.0f));
             qxGearJointDef def;
             def.joint1 = other.CreateJoint(&rd);
             def.joint2 = s.prismatic;
             EXPECT_REFUSED(s.world.CreateJoint(&def));
         }},

        // Finite numbers beyond the working range.
        {"body velocity huge", [](Scene& s) { CreateBodyWith(s, [](qxBodyDef& d) { d.linearVelocity.y = kHuge; }); }},
        {"body spin huge", [](Scene& s) { CreateBodyWith(s, [](qxBodyDef& d) { d.angularVelocity = -1e38f; }); }},
        {"body gravity scale huge", [](Scene& s) { CreateBodyWith(s, [](qxBodyDef& d) { d.gravityScale = 1e38f; }); }},
        {"body damping below zero", [](Scene& s) { CreateBodyWith(s, [](qxBodyDef& d) { d.linearDamping = -60.0f; }); }},
        {"body angular damping below zero",
         [](Scene& s) { CreateBodyWith(s, [](qxBodyDef& d) { d.angularDamping = -1.0f; }); }},
        {"SetLinearVelocity huge", [](Scene& s) { s.box->SetLinearVelocity(qxVec2(kHuge, 0.0f)); }},
        {"SetAngularVelocity huge", [](Scene& s) { s.box->SetAngularVelocity(1e38f); }},
        {"ApplyForce huge", [](Scene& s) { s.box->ApplyForce(qxVec2(0.0f, 1e20f), s.box->GetWorldCenter()); }},
        {"ApplyTorque huge", [](Scene& s) { s.box->ApplyTorque(kHuge); }},
        {"ApplyLinearImpulse huge",
         [](Scene& s) { s.box->ApplyLinearImpulse(qxVec2(1e30f, 0.0f), s.box->GetWorldCenter()); }},
        {"ApplyAngularImpulse huge", [](Scene& s) { s.box->ApplyAngularImpulse(1e38f); }},
        {"SetGravityScale huge", [](Scene& s) { s.box->SetGravityScale(1e38f); }},
        {"SetLinearDamping below zero", [](Scene& s) { s.box->SetLinearDamping(-60.0f); }},
        {"SetAngularDamping below zero", [](Scene& s) { s.box->SetAngularDamping(-1.0f); }},
        {"SetGravity huge", [](Scene& s) { s.world.SetGravity(qxVec2(0.0f, -1e38f)); }},
        {"SetMassData mass too light to solve",
         [](Scene& s)
         {
             qxMassData data = UnitMass();
             data.mass = 1e-20f;
             s.box->SetMassData(&data);
         }},
        {"fixture density huge",
         [](Scene& s) { CreateFixtureWith(s, qxCircleShape(), [](qxFixtureDef& d) { d.density = 1e38f; }); }},
        {"fixture density subnormal",
         [](Scene& s) { CreateFixtureWith(s, Ball(), [](qxFixtureDef& d) { d.density = 3.6e-40f; }); }},
        {"fixture density giving a mass too light to solve",
         [](Scene& s) { CreateFixtureWith(s, Ball(), [](qxFixtureDef& d) { d.density = 1e-38f; }); }},
        {"fixture density below zero",
         [](Scene& s) { CreateFixtureWith(s, qxCircleShape(), [](qxFixtureDef& d) { d.density = -1.0f; }); }},
        {"fixture friction huge",
         [](Scene& s) { CreateFixtureWith(s, qxCircleShape(), [](qxFixtureDef& d) { d.friction = 1e20f; }); }},
        {"fixture restitution huge",
         [](Scene& s) { CreateFixtureWith(s, qxCircleShape(), [](qxFixtureDef& d) { d.restitution = 1e38f; }); }},
        {"SetDensity subnormal", [](Scene& s) { s.fixture->SetDensity(3.6e-40f); }},
        {"SetDensity huge", [](Scene& s) { s.fixture->SetDensity(1e38f); }},
        {"SetDensity below zero", [](Scene& s) { s.fixture->SetDensity(-1.0f); }},
        {"SetFriction huge", [](Scene& s) { s.fixture->SetFriction(1e20f); }},
        {"SetRestitution huge", [](Scene& s) { s.fixture->SetRestitution(kHuge); }},
        {"revolute motor torque huge",
         [](Scene& s) { CreateJointWith<qxRevoluteJointDef>(s, {}, [](auto& d) { d.maxMotorTorque = 3e38f; }); }},
        {"revolute motor speed huge",
         [](Scene& s) { CreateJointWith<qxRevoluteJointDef>(s, {}, [](auto& d) { d.motorSpeed = 1e38f; }); }},
        {"prismatic motor force huge",
         [](Scene& s) { CreateJointWith<qxPrismaticJointDef>(s, {}, [](auto& d) { d.maxMotorForce = 1e38f; }); }},
        {"distance frequency huge",
         [](Scene& s) { CreateJointWith<qxDistanceJointDef>(s, {}, [](auto& d) { d.frequencyHz = 1e20f; }); }},
        {"weld frequency huge",
         [](Scene& s) { CreateJointWith<qxWeldJointDef>(s, {}, [](auto& d) { d.frequencyHz = 1e20f; }); }},
        {"wheel damping below zero",
         [](Scene& s) { CreateJointWith<qxWheelJointDef>(s, {}, [](auto& d) { d.dampingRatio = -1.9f; }); }},
        {"distance SetDampingRatio below zero", [](Scene& s) { s.distance->SetDampingRatio(-0.5f); }},
        {"weld damping huge",
         [](Scene& s) { CreateJointWith<qxWeldJointDef>(s, {}, [](auto& d) { d.dampingRatio = 1e20f; }); }},
        {"mouse frequency huge",
         [](Scene& s) { CreateJointWith<qxMouseJointDef>(s, {}, [](auto& d) { d.frequencyHz = 1e20f; }); }},
        {"mouse force huge",
         [](Scene& s) { CreateJointWith<qxMouseJointDef>(s, {}, [](auto& d) { d.maxForce = 1e38f; }); }},
        {"wheel motor torque huge",
         [](Scene& s) { CreateJointWith<qxWheelJointDef>(s, {}, [](auto& d) { d.maxMotorTorque = 3e38f; }); }},
        {"wheel frequency huge",
         [](Scene& s) { CreateJointWith<qxWheelJointDef>(s, {}, [](auto& d) { d.frequencyHz = 1e20f; }); }},
        {"friction force huge",
         [](Scene& s) { CreateJointWith<qxFrictionJointDef>(s, {}, [](auto& d) { d.maxForce = 3e38f; }); }},
        {"pulley ratio huge",
         [](Scene& s) { CreateJointWith<qxPulleyJointDef>(s, {}, [](auto& d) { d.ratio = 1e38f; }); }},
        {"gear ratio huge",
         [](Scene& s)
         {
             qxGearJointDef def;
             def.joint1 = s.revolute;
             def.joint2 = s.prismatic;
             def.ratio = 1e20f;
             EXPECT_REFUSED(s.world.CreateJoint(&def));
         }},
        {"revolute SetMaxMotorTorque huge", [](Scene& s) { s.revolute->SetMaxMotorTorque(3e38f); }},
        {"revolute SetMotorSpeed huge", [](Scene& s) { s.revolute->SetMotorSpeed(-1e38f); }},
        {"prismatic SetMaxMotorForce huge", [](Scene& s) { s.prismatic->SetMaxMotorForce(kHuge); }},
        {"prismatic SetMotorSpeed huge", [](Scene& s) { s.prismatic->SetMotorSpeed(1e20f); }},
        {"gear SetRatio huge", [](Scene& s) { s.gear->SetRatio(1e20f); }},
        {"distance SetFrequency huge", [](Scene& s) { s.distance->SetFrequency(1e20f); }},
        {"mouse SetMaxForce huge", [](Scene& s) { s.mouse->SetMaxForce(3e38f); }},
        {"mouse SetFrequency huge", [](Scene& s) { s.mouse->SetFrequency(1e20f); }},
        {"wheel SetMotorSpeed huge", [](Scene& s) { s.wheel->SetMotorSpeed(1e20f); }},
        {"wheel SetMaxMotorTorque huge", [](Scene& s) { s.wheel->SetMaxMotorTorque(3e38f); }},
        {"wheel SetSpringFrequencyHz huge", [](Scene& s) { s.wheel->SetSpringFrequencyHz(1e20f); }},
        {"weld SetFrequency huge", [](Scene& s) { s.weld->SetFrequency(1e20f); }},
        {"friction SetMaxForce huge", [](Scene& s) { s.friction->SetMaxForce(3e38f); }},
        {"friction SetMaxTorque huge", [](Scene& s) { s.friction->SetMaxTorque(kHuge); }},
    };
    return cases;
}

// The result for a scene that saw no bad call. The step count must equal the one in the test
// below, or no case could match.
uint64_t ReferenceHash()
{
    Scene scene;
    qxtest::StepWorld(&scene.world, 60);
    return qxtest::HashWorld(&scene.world);
}

#ifdef NDEBUG
// A constant instead of conditional code in the test, so the branch that uses it is compiled in
// both kinds of build. It has to follow NDEBUG, because EXPECT_DEBUG_DEATH decides by the same
// macro whether to expect a death or simply run the statement.
constexpr bool kAssertions = false;
#else
constexpr bool kAssertions = true;
#endif

// Runs every row against its own Scene. With assertions on, the death and its message are the
// whole check. Without them, the call returns, leftover bodies are removed, and the scene must
// reach the reference hash after the same number of steps.
TEST(WorldInputDeathTest, EachBadInputStopsABuildWithAssertionsOrChangesNothing)
{
    const uint64_t reference = ReferenceHash();

    for (const InputCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        // Taken before the bad call, so that the counts afterwards show whether it left anything
        // behind.
        const int32 bodies = scene.world.GetBodyCount();
        const int32 joints = scene.world.GetJointCount();
        const int32 fixtures = scene.box->GetFixtureCount();

        // With assertions the call dies at the check; without, it runs here and must be refused.
        EXPECT_DEBUG_DEATH(c.misuse(scene), "input refused");

        // With assertions on, the bad call ran in a child process and this scene never saw it, so
        // comparing it would prove nothing.
        if (!kAssertions)
        {
            // The spoiled joint cases make two bodies of their own first; drop those to compare the rest.
            while (scene.world.GetBodyCount() > bodies)
            {
                // Relies on new bodies standing at the head of the list. After a joint case there
                // are 16 bodies instead of 14, and two passes remove the two newest. If they were
                // added at the tail, this would destroy bodies of the scene and the hash would
                // differ.
                scene.world.DestroyBody(scene.world.GetBodyList());
            }
            // A joint accepted between the two extra bodies would already have gone with them, and
            // EXPECT_REFUSED reports that one. This count finds a joint left on the bodies of the
            // scene.
            EXPECT_EQ(joints, scene.world.GetJointCount());
            // Looking at the box is enough, since the fixture cases all try to add to it.
            EXPECT_EQ(fixtures, scene.box->GetFixtureCount());

            qxtest::StepWorld(&scene.world, 60);
            EXPECT_EQ("", qxtest::FirstNonFinite(&scene.world));
            // For setters and for Step this is the check that matters, as they return no result: a
            // stored value or an extra step that changed the motion would change the hash.
            EXPECT_EQ(reference, qxtest::HashWorld(&scene.world));
        }
    }
}

// Input at the edges of the working range is accepted, and the world stays finite however hard it is pushed: the
// spring and motor rows, the lightest bodies, the largest speeds, loads and gravity.
TEST(WorldInput, InputAtTheEdgesOfTheRangeKeepsTheWorldFinite)
{
    const float edge = qx_inputMagnitudeLimit;
    auto eachBody = [](Scene& s, const std::function<void(qxBody*)>& change)
    {
        for (qxBody* b = s.world.GetBodyList(); b; b = b->GetNext())
        {
            change(b);
        }
    };
    auto springs = [](Scene& s, float hz, float damping)
    {
        s.distance->SetFrequency(hz);
        s.distance->SetDampingRatio(damping);
        s.weld->SetFrequency(hz);
        s.weld->SetDampingRatio(damping);
        s.wheel->SetSpringFrequencyHz(hz);
        s.wheel->SetSpringDampingRatio(damping);
        s.mouse->SetFrequency(hz);
        s.mouse->SetDampingRatio(damping);
    };
    const std::vector<InputCase> cases = {
        {"largest speeds and spins",
         [edge, eachBody](Scene& s)
         {
             eachBody(s,
                      [edge](qxBody* b)
                      {
                          b->SetLinearVelocity(qxVec2(edge, -edge));
                          b->SetAngularVelocity(edge);
                      });
         }},
        {"largest forces, torques and impulses",
         [edge, eachBody](Scene& s)
         {
             eachBody(s,
                      [edge](qxBody* b)
                      {
                          b->ApplyForce(qxVec2(edge, edge), b->GetWorldPoint(qxVec2(1.0f, 0.0f)));
                          b->ApplyTorque(-edge);
                          b->ApplyLinearImpulse(qxVec2(-edge, edge), b->GetWorldPoint(qxVec2(0.0f, 1.0f)));
                          b->ApplyAngularImpulse(edge);
                      });
         }},
        {"largest gravity and gravity scale",
         [edge, eachBody](Scene& s)
         {
             s.world.SetGravity(qxVec2(edge, -edge));
             eachBody(s, [edge](qxBody* b) { b->SetGravityScale(edge); });
         }},
        {"strongest motors at the largest speeds",
         [edge](Scene& s)
         {
             s.revolute->SetMaxMotorTorque(edge);
             s.revolute->SetMotorSpeed(edge);
             s.prismatic->EnableMotor(true);
             s.prismatic->SetMaxMotorForce(edge);
             s.prismatic->SetMotorSpeed(-edge);
             s.wheel->EnableMotor(true);
             s.wheel->SetMaxMotorTorque(edge);
             s.wheel->SetMotorSpeed(edge);
             s.mouse->SetMaxForce(edge);
             s.friction->SetMaxForce(edge);
             s.friction->SetMaxTorque(edge);
             s.gear->SetRatio(edge);
         }},
        {"stiffest springs", [edge, springs](Scene& s) { springs(s, edge, edge); }},
        {"stiffest undamped springs", [edge, springs](Scene& s) { springs(s, edge, 0.0f); }},
        {"weakest undamped springs", [springs](Scene& s) { springs(s, 1e-19f, 0.0f); }},
        {"weakest springs on the smallest normal frequency", [springs](Scene& s) { springs(s, FLT_MIN, FLT_MIN); }},
        {"lightest bodies",
         [eachBody](Scene& s)
         {
             eachBody(s,
                      [](qxBody* b)
                      {
                          qxMassData data = UnitMass();
                          data.mass = qx_minBodyMass;
                          data.I = qx_minBodyMass;
                          b->SetMassData(&data);
                      });
         }},
        {"lightest and densest fixtures",
         [edge, eachBody](Scene& s)
         {
             bool light = true;
             eachBody(s,
                      [edge, &light](qxBody* b)
                      {
                          if (b->GetType() != dynamicBody)
                          {
                              return;
                          }
                          qxCircleShape circle;
                          circle.m_radius = 0.4f;
                          // The lightest density the circle takes: its mass is the lightest a body may have.
                          const float lightest = qx_minBodyMass / (qx_pi * 0.4f * 0.4f) * 1.001f;
                          b->GetFixtureList()->SetDensity(light ? lightest : edge);
                          b->ResetMassData();
                          light = !light;
                      });
         }},
    };

    for (const InputCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        c.misuse(scene);
        for (int32 i = 0; i < 120; ++i)
        {
            scene.world.Step(1.0f / 60.0f, 8, 3);
            ASSERT_EQ("", qxtest::FirstNonFinite(&scene.world)) << "step " << i;
        }
    }
}

// The same checks pass finite input through untouched: every definition the scene is built from is valid.
TEST(WorldInput, FiniteInputIsAccepted)
{
    Scene scene;
    EXPECT_EQ(10, scene.world.GetJointCount());
    EXPECT_EQ(14, scene.world.GetBodyCount());

    // Zero, the largest float and the smallest normal one are numbers a world can hold.
    qxBodyDef def = DynamicDef();
    def.linearDamping = FLT_MAX;
    def.angularVelocity = -FLT_MIN;
    def.gravityScale = 0.0f;
    EXPECT_NE(nullptr, scene.world.CreateBody(&def));

    qxMassData data = UnitMass();
    data.mass = qx_minBodyMass;
    scene.box->SetMassData(&data);
    EXPECT_EQ(qx_minBodyMass, scene.box->GetMass());
    data.mass = 0.0f; // the fallback mass, not a refusal
    scene.box->SetMassData(&data);
    EXPECT_EQ(1.0f, scene.box->GetMass());

    scene.world.Step(0.0f, 8, 3);
    scene.world.Step(-1.0f / 60.0f, 8, 3);
    EXPECT_EQ("", qxtest::FirstNonFinite(&scene.world));
}
} // namespace
