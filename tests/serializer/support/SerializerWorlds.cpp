/*
 * Builds the sample worlds that the serializer tests write, read back and compare with stored
 * documents, plus helpers for reading a file and making an empty scratch folder. Small helpers
 * place bodies and joints, and the world builders combine them: the rich world starts from the
 * shape world, then adds the joint bodies, one call for each joint kind, and two idle bodies.
 * Creation order matters, because worlds list the newest object first and documents refer to
 * bodies and joints by position. A world owns its bodies, fixtures and joints, so the bare
 * pointers passed around here are valid only while that world lives.
 */
#include "tests/serializer/support/SerializerWorlds.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "serializer/Serivo.h"

namespace qxtest
{
namespace
{
qxBody* AddBody(qxWorld* world, qxBodyType type, const qxVec2& position, float angle = 0.0f)
{
    qxBodyDef def;
    def.type = type;
    def.position = position;
    def.angle = angle;
    return world->CreateBody(&def);
}

// Built through the hull, so the vertices are already in the order a reader's polygon Set gives them.
qxFixture* AddPolygonBox(qxBody* body, float hx, float hy, float density)
{
    // Counter-clockwise from the lower left, as polygons need.
    const qxVec2 corners[] = {qxVec2(-hx, -hy), qxVec2(hx, -hy), qxVec2(hx, hy), qxVec2(-hx, hy)};
    qxPolygonShape box;
    box.Set(corners, 4);
    return body->CreateFixture(&box, density);
}

// Ground, then body A hanging at (-1, 3) and body B at (2, 4), both dynamic boxes.
struct JointBodies
{
    // Borrowed from the world they were created in, which must be the one later given to AddJoint.
    qxBody* ground;
    qxBody* a;
    qxBody* b;
};

JointBodies AddJointBodies(qxWorld* world)
{
    JointBodies bodies;
    bodies.ground = AddBody(world, staticBody, qxVec2(0.0f, 0.0f));
    bodies.a = AddBody(world, dynamicBody, qxVec2(-1.0f, 3.0f));
    AddPolygonBox(bodies.a, 0.5f, 0.25f, 2.0f);
    // The tilt of 0.25 radians gives body B a rotation that joint frames and reference angles have
    // to account for.
    bodies.b = AddBody(world, dynamicBody, qxVec2(2.0f, 4.0f), 0.25f);
    AddPolygonBox(bodies.b, 0.25f, 0.5f, 1.0f);
    return bodies;
}

// Creates the joint of the given kind and returns it. A kind matching none of the tests falls
// through to the rope at the end, so a new kind needs its own branch as well as an entry in
// JointKinds.
qxJoint* AddJoint(qxWorld* world, const std::string& kind, const JointBodies& bodies)
{
    qxBody* ground = bodies.ground;
    qxBody* a = bodies.a;
    qxBody* b = bodies.b;
    if (kind == "revolute")
    {
        qxRevoluteJointDef def;
        // Initialize converts the world point to an anchor on each body from their current poses,
        // so the bodies must be in place first.
        def.Initialize(a, b, qxVec2(0.5f, 3.5f));
        def.enableLimit = true;
        def.lowerAngle = -0.5f;
        def.upperAngle = 0.75f;
        def.enableMotor = true;
        def.motorSpeed = 1.5f;
        def.maxMotorTorque = 10.0f;
        return world->CreateJoint(&def);
    }
    if (kind == "prismatic")
    {
        qxPrismaticJointDef def;
        // The axis already has unit length: 0.36 + 0.64 = 1.
        def.Initialize(ground, b, qxVec2(2.0f, 4.0f), qxVec2(0.6f, 0.8f));
        def.enableLimit = true;
        def.lowerTranslation = -1.0f;
        def.upperTranslation = 2.5f;
        def.enableMotor = true;
        def.maxMotorForce = 50.0f;
        def.motorSpeed = -0.5f;
        return world->CreateJoint(&def);
    }
    if (kind == "distance")
    {
        qxDistanceJointDef def;
        // The anchors are 3 apart across and 1.25 up, so the rest length is the root of 10.5625,
        // exactly 3.25.
        def.Initialize(a, b, qxVec2(-1.0f, 3.25f), qxVec2(2.0f, 4.5f));
        def.frequencyHz = 4.0f;
        def.dampingRatio = 0.5f;
        return world->CreateJoint(&def);
    }
    if (kind == "pulley")
    {
        qxPulleyJointDef def;
        // The rope sides are 8 - 3.25 = 4.75 and 8 - 4.5 = 3.5 long, and with ratio 1.5 the total
        // is 4.75 + 1.5 * 3.5 = 10.
        def.Initialize(a, b, qxVec2(-1.0f, 8.0f), qxVec2(2.0f, 8.0f), qxVec2(-1.0f, 3.25f), qxVec2(2.0f, 4.5f), 1.5f);
        return world->CreateJoint(&def);
    }
    if (kind == "mouse")
    {
        qxMouseJointDef def;
        def.bodyA = ground;
        def.bodyB = b;
        def.target = qxVec2(2.25f, 4.25f);
        def.maxForce = 1000.0f;
        def.frequencyHz = 5.0f;
        def.dampingRatio = 0.7f;
        qxMouseJoint* mouse = static_cast<qxMouseJoint*>(world->CreateJoint(&def));
        // The first target fixed the anchor on body B when the joint was created. Moving it
        // afterwards makes anchor and target differ, so a document that kept only one of them
        // would show.
        mouse->SetTarget(qxVec2(3.0f, 5.0f));
        return mouse;
    }
    if (kind == "gear")
    {
        // A gear couples two existing joints, so both hinges are made first, each with the ground
        // as its first body. Only the gear is returned; this kind therefore adds three joints to
        // the world.
        qxRevoluteJointDef hingeA;
        hingeA.Initialize(ground, a, a->GetPosition());
        qxJoint* jointA = world->CreateJoint(&hingeA);
        qxRevoluteJointDef hingeB;
        hingeB.Initialize(ground, b, b->GetPosition());
        qxJoint* jointB = world->CreateJoint(&hingeB);
        qxGearJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.joint1 = jointA;
        def.joint2 = jointB;
        def.ratio = 2.0f;
        return world->CreateJoint(&def);
    }
    if (kind == "wheel")
    {
        qxWheelJointDef def;
        def.Initialize(a, b, qxVec2(2.0f, 4.0f), qxVec2(0.0f, 1.0f));
        def.enableMotor = true;
        def.motorSpeed = -3.0f;
        def.maxMotorTorque = 20.0f;
        def.frequencyHz = 4.0f;
        def.dampingRatio = 0.7f;
        return world->CreateJoint(&def);
    }
    if (kind == "weld")
    {
        qxWeldJointDef def;
        // Body B is turned by 0.25 and body A is not, so the weld has a reference angle other than
        // zero.
        def.Initialize(a, b, qxVec2(0.5f, 3.5f));
        return world->CreateJoint(&def);
    }
    if (kind == "friction")
    {
        qxFrictionJointDef def;
        def.Initialize(ground, a, a->GetPosition());
        def.maxForce = 10.0f;
        def.maxTorque = 1.0f;
        return world->CreateJoint(&def);
    }
    qxRopeJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA.Set(0.5f, 0.0f);
    def.localAnchorB.Set(0.0f, 0.5f);
    // The anchors start about 2.8 apart, so the rope is slack. This is also the one kind here that
    // sets collideConnected.
    def.maxLength = 4.0f;
    def.collideConnected = true;
    return world->CreateJoint(&def);
}
} // namespace

std::unique_ptr<qxWorld> EmptyWorld()
{
    return std::unique_ptr<qxWorld>(new qxWorld(qxVec2(0.0f, -10.0f)));
}

std::unique_ptr<qxWorld> DefaultStaticBodyWorld()
{
    std::unique_ptr<qxWorld> world = EmptyWorld();
    qxBodyDef def;
    world->CreateBody(&def);
    return world;
}

std::unique_ptr<qxWorld> ShapeWorld()
{
    std::unique_ptr<qxWorld> world = EmptyWorld();

    qxBody* ball = AddBody(world.get(), dynamicBody, qxVec2(1.0f, 5.0f));
    qxCircleShape circle;
    circle.m_radius = 0.5f;
    // An offset centre moves the ball's centre of mass away from the body origin.
    circle.m_p.Set(0.25f, 0.0f);
    ball->CreateFixture(&circle, 1.0f);

    qxBody* ledge = AddBody(world.get(), staticBody, qxVec2(0.0f, 0.0f));
    qxEdgeShape edge;
    edge.Set(qxVec2(-4.0f, 0.0f), qxVec2(4.0f, 0.0f));
    // Set marks both neighbour vertices as absent, so the flags and positions have to be filled in
    // after it.
    edge.m_hasVertex0 = true;
    edge.m_vertex0.Set(-5.0f, 1.0f);
    edge.m_hasVertex3 = true;
    edge.m_vertex3.Set(5.0f, 1.0f);
    ledge->CreateFixture(&edge, 0.0f);

    qxBody* track = AddBody(world.get(), staticBody, qxVec2(0.0f, -2.0f));
    const qxVec2 points[] = {qxVec2(-3.0f, 1.0f), qxVec2(0.0f, 0.0f), qxVec2(3.0f, 1.0f)};
    qxChainShape chain;
    chain.CreateChain(points, 3);
    // CreateChain also clears the neighbour vertices, so these two calls must follow it.
    chain.SetPrevVertex(qxVec2(-4.0f, 2.0f));
    chain.SetNextVertex(qxVec2(4.0f, 2.0f));
    track->CreateFixture(&chain, 0.0f);

    qxBody* block = AddBody(world.get(), dynamicBody, qxVec2(-1.0f, 2.0f), 0.5f);
    // The triangle's area is 1.5, so density 2 gives mass 3, with the centroid at (0, 0.5).
    const qxVec2 corners[] = {qxVec2(-1.0f, 0.0f), qxVec2(1.0f, 0.0f), qxVec2(0.0f, 1.5f)};
    qxPolygonShape triangle;
    triangle.Set(corners, 3);
    block->CreateFixture(&triangle, 2.0f);
    return world;
}

const std::vector<std::string>& JointKinds()
{
    // A static local, so the returned reference stays valid for the whole run. RichWorld creates
    // its joints in this order.
    static const std::vector<std::string> kinds = {"revolute", "prismatic", "distance", "pulley",   "mouse",
                                                   "gear",     "wheel",     "weld",     "friction", "rope"};
    return kinds;
}

std::unique_ptr<qxWorld> JointWorld(const std::string& kind)
{
    std::unique_ptr<qxWorld> world = EmptyWorld();
    AddJoint(world.get(), kind, AddJointBodies(world.get()));
    return world;
}

std::unique_ptr<qxWorld> RichWorld(Serivo* names)
{
    std::unique_ptr<qxWorld> world = ShapeWorld();
    // Both settings are the opposite of a new world's, so a reader that ignored them would be
    // noticed.
    world->SetSubStepping(true);
    world->SetAutoClearForces(false);
    int i = 0;
    // Done before the joint bodies exist, so just the four shape bodies get these names. The
    // newest comes first: 0 is the triangle block and 3 the ball.
    for (qxBody* body = world->GetBodyList(); body != nullptr; body = body->GetNext(), ++i)
    {
        names->setBodyName(body, ("shape body " + std::to_string(i)).c_str());
        names->setFixtureName(body->GetFixtureList(), ("shape " + std::to_string(i)).c_str());
    }

    const JointBodies bodies = AddJointBodies(world.get());
    bodies.a->SetLinearDamping(0.25f);
    bodies.a->SetAngularDamping(0.125f);
    bodies.a->SetGravityScale(-0.5f);
    bodies.a->SetBullet(true);
    bodies.b->SetLinearVelocity(qxVec2(1.5f, -0.75f));
    bodies.b->SetAngularVelocity(0.3f);
    bodies.b->SetSleepingAllowed(false);
    // A second fixture on body B makes the reversal of fixture arrays visible. Its density of zero
    // adds no mass.
    qxFixture* sensor = AddPolygonBox(bodies.b, 0.75f, 0.75f, 0.0f);
    sensor->SetSensor(true);
    qxFilter filter;
    filter.categoryBits = 0x0004;
    filter.maskBits = 0x00F3;
    filter.groupIndex = -3;
    sensor->SetFilterData(filter);
    sensor->SetRestitution(0.4f);
    sensor->SetFriction(0.0f);
    names->setFixtureName(sensor, "sensor");
    names->setBodyName(bodies.a, "arm");
    names->setBodyName(bodies.b, "hand");

    for (const std::string& kind : JointKinds())
    {
        // The ten kinds all act on the same bodies. With the gear's two unnamed hinges the world
        // ends up with 12 joints.
        qxJoint* joint = AddJoint(world.get(), kind, bodies);
        names->setJointName(joint, (kind + " joint").c_str());
    }
    // An asleep body and an inactive one.
    qxBody* idle = AddBody(world.get(), dynamicBody, qxVec2(8.0f, 1.0f));
    AddPolygonBox(idle, 0.5f, 0.5f, 1.0f);
    idle->SetAwake(false);
    qxBody* off = AddBody(world.get(), kinematicBody, qxVec2(-8.0f, 1.0f));
    AddPolygonBox(off, 0.5f, 0.5f, 1.0f);
    off->SetActive(false);
    return world;
}

std::string ReadFileText(const std::string& path)
{
    // A file that cannot be opened gives an empty string and no error, so callers see it as a text
    // that does not match.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string ScratchFolder(const std::string& name)
{
    const std::string folder = std::string(QX_BINARY_DIR) + "/serializer_scratch/" + name;
    // Deletes whatever an earlier run left under this name, so each caller needs a name of its
    // own.
    std::string command = "rm -rf '" + folder + "' && mkdir -p '" + folder + "'";
    if (std::system(command.c_str()) != 0)
    {
        // Marks the running test as failed but does not stop it; the path is still returned.
        ADD_FAILURE() << "cannot make " << folder;
    }
    return folder;
}
} // namespace qxtest
