// From a JSON document to a new world. Every member is read through type checks (FieldReader): an element with a
// value of a type its key does not take is skipped, like an element the format cannot build, and reading goes on.
#include "serializer/Serivo.h"

#include <cstdio>
#include <memory>

#include "serializer/FieldReader.h"
#include "serializer/HexFloat.h"

using serivo::FieldReader;

namespace
{
const int64_t kInt32Min = -2147483647 - 1;
const int64_t kInt32Max = 2147483647;

// The first shape key present and not null, in the order a reader takes them.
const char* const kShapeKeys[] = {"circle", "edge", "loop", "chain", "polygon"};

// Smallest positive mass or rotational inertia a document may hold. The engine inverts both and the joint solvers
// multiply the inverses together; from smaller ones on those products overflow and the bodies turn into NaN.
const float kSmallestMass = 1.0e-12f;

bool UsableMass(float mass)
{
    return !(mass > 0.0f && mass < kSmallestMass);
}

// Segments shorter than the engine's linear tolerance have no usable direction: the collision routines divide by
// their length. An edge, chain or loop with such a segment is refused.
bool SegmentsLongEnough(const std::vector<qxVec2>& vertices, bool closed)
{
    const float shortest = qx_linearTolerance * qx_linearTolerance;
    const size_t count = vertices.size();
    for (size_t i = 0; i + 1 < count + (closed ? 1 : 0); ++i)
    {
        if (qxDistanceSquared(vertices[i], vertices[(i + 1) % count]) <= shortest)
        {
            return false;
        }
    }
    return true;
}

// The two local anchors most joint kinds store.
template <typename Def> void ReadAnchors(FieldReader& joint, Def* def)
{
    def->localAnchorA = joint.Vector("anchorA");
    def->localAnchorB = joint.Vector("anchorB");
}

bool IsGear(const Json::Value& element)
{
    const Json::Value* type = FieldReader(element).Find("type");
    return type != nullptr && type->isString() && type->asString() == "gear";
}

// The shape of a fixture object, or null when the shape object cannot be built.
std::unique_ptr<qxShape> ReadShape(const char* key, const Json::Value& value)
{
    FieldReader shape(value);
    const std::string kind = key;
    if (kind == "circle")
    {
        std::unique_ptr<qxCircleShape> circle(new qxCircleShape);
        circle->m_radius = shape.Length("radius", 0.0f);
        circle->m_p = shape.Vector("center");
        return shape.Ok() ? std::move(circle) : nullptr;
    }
    if (kind == "edge")
    {
        std::unique_ptr<qxEdgeShape> edge(new qxEdgeShape);
        const qxVec2 vertex1 = shape.Vector("vertex1");
        const qxVec2 vertex2 = shape.Vector("vertex2");
        if (!SegmentsLongEnough({vertex1, vertex2}, false))
        {
            return nullptr;
        }
        edge->Set(vertex1, vertex2);
        edge->m_hasVertex0 = shape.Boolean("hasVertex0", false);
        edge->m_hasVertex3 = shape.Boolean("hasVertex3", false);
        if (edge->m_hasVertex0)
        {
            edge->m_vertex0 = shape.Vector("vertex0");
        }
        if (edge->m_hasVertex3)
        {
            edge->m_vertex3 = shape.Vector("vertex3");
        }
        return shape.Ok() ? std::move(edge) : nullptr;
    }
    if (kind == "polygon")
    {
        // The polygon keeps no more than its capacity of vertices.
        const std::vector<qxVec2> vertices = shape.Vertices("vertices", size_t(qx_polygonVertexCapacity));
        if (!shape.Ok())
        {
            return nullptr;
        }
        std::unique_ptr<qxPolygonShape> polygon(new qxPolygonShape);
        polygon->Set(vertices.data(), int32(vertices.size()));
        return polygon;
    }

    const bool loop = kind == "loop";
    const std::vector<qxVec2> vertices = shape.Vertices("vertices", size_t(kInt32Max));
    const bool hasPrev = loop ? false : shape.Boolean("hasPrevVertex", false);
    const bool hasNext = loop ? false : shape.Boolean("hasNextVertex", false);
    const qxVec2 prev = hasPrev ? shape.Vector("prevVertex") : qxVec2(0.0f, 0.0f);
    const qxVec2 next = hasNext ? shape.Vector("nextVertex") : qxVec2(0.0f, 0.0f);
    // A chain needs one segment, a loop a triangle; the shape cannot be made from fewer vertices.
    const size_t fewest = loop ? 3 : 2;
    if (!shape.Ok() || vertices.size() < fewest || !SegmentsLongEnough(vertices, loop))
    {
        return nullptr;
    }
    std::unique_ptr<qxChainShape> chain(new qxChainShape);
    if (loop)
    {
        chain->CreateLoop(vertices.data(), int32(vertices.size()));
        return chain;
    }
    chain->CreateChain(vertices.data(), int32(vertices.size()));
    if (hasPrev)
    {
        chain->SetPrevVertex(prev);
    }
    if (hasNext)
    {
        chain->SetNextVertex(next);
    }
    return chain;
}
} // namespace

float Serivo::hexToFloat(const std::string& text)
{
    float value = 0.0f;
    serivo::HexToFloat(text, &value);
    return value;
}

float Serivo::jsonToFloat(const char* name, const Json::Value& object, float defaultValue)
{
    FieldReader reader(object);
    const float value = reader.Scalar(name, defaultValue);
    return reader.Ok() ? value : defaultValue;
}

qxVec2 Serivo::jsonToVec(const char* name, const Json::Value& object, int index, qxVec2 defaultValue)
{
    FieldReader reader(object);
    if (index < 0)
    {
        if (reader.Find(name) == nullptr)
        {
            return defaultValue;
        }
        const qxVec2 v = reader.Vector(name);
        return reader.Ok() ? v : defaultValue;
    }
    const std::vector<qxVec2> vertices = reader.Vertices(name, size_t(index) + 1);
    return reader.Ok() && size_t(index) < vertices.size() ? vertices[size_t(index)] : defaultValue;
}

qxWorld* Serivo::j2qxWorld(const Json::Value& value)
{
    if (!value.isObject())
    {
        return nullptr;
    }
    return buildWorld(value);
}

qxWorld* Serivo::buildWorld(const Json::Value& value)
{
    m_readBodies.clear();
    m_readJoints.clear();

    // World settings of a type the format does not give read as their defaults: the world itself is never skipped.
    FieldReader settings(value);
    qxWorld* world = new qxWorld(settings.Vector("gravity"));
    world->SetAllowSleeping(settings.Boolean("allowSleep", false));
    const bool autoClearForces = settings.Boolean("autoClearForces", false);
    const bool warmStarting = settings.Boolean("warmStarting", false);
    const bool continuousPhysics = settings.Boolean("continuousPhysics", false);
    const bool subStepping = settings.Boolean("subStepping", false);
    world->SetAutoClearForces(autoClearForces);
    world->SetWarmStarting(warmStarting);
    world->SetContinuousPhysics(continuousPhysics);
    world->SetSubStepping(subStepping);

    if (!autoClearForces)
    {
        say("Note: world is not set to auto clear forces.\n");
    }
    if (warmStarting)
    {
        say("Note: world is set to use warm starting.\n");
    }
    if (continuousPhysics)
    {
        say("Note: world is set to use continuous physics.\n");
    }
    if (subStepping)
    {
        say("Note: world is set to use sub stepping.\n");
    }
    if (!autoClearForces || warmStarting || continuousPhysics || subStepping)
    {
        say("Recreated behaviour may differ from original.\n");
    }

    // A skipped body keeps its entry (null), so that joints still name bodies by their document positions.
    serivo::ForEachElement(settings.Array("body"),
                           [&](const Json::Value& body) { m_readBodies.push_back(j2qxBody(world, body)); });
    const Json::Value* joints = settings.Array("joint");
    serivo::ForEachElement(joints,
                           [&](const Json::Value& joint)
                           {
                               if (!IsGear(joint))
                               {
                                   m_readJoints.push_back(j2qxJoint(world, joint));
                               }
                           });
    serivo::ForEachElement(joints,
                           [&](const Json::Value& joint)
                           {
                               if (IsGear(joint))
                               {
                                   m_readJoints.push_back(j2qxJoint(world, joint));
                               }
                           });
    return world;
}

qxBody* Serivo::j2qxBody(qxWorld* world, const Json::Value& value)
{
    FieldReader body(value);
    qxBodyDef def;
    def.type = qxBodyType(body.Integer("type", 0, 0, 2));
    def.position = body.Vector("position");
    def.angle = body.Scalar("angle", 0.0f);
    def.linearVelocity = body.Vector("linearVelocity");
    def.angularVelocity = body.Scalar("angularVelocity", 0.0f);
    def.linearDamping = body.Scalar("linearDamping", 0.0f);
    def.angularDamping = body.Scalar("angularDamping", 0.0f);
    def.gravityScale = body.Scalar("gravityScale", 1.0f);
    def.bullet = body.Boolean("bullet", false);
    def.allowSleep = body.Boolean("allowSleep", true);
    def.awake = body.Boolean("awake", false);
    def.active = body.Boolean("active", true);
    def.fixedRotation = body.Boolean("fixedRotation", false);

    qxMassData massData;
    massData.mass = body.Scalar("massData-mass", 0.0f);
    massData.center = body.Vector("massData-center");
    massData.I = body.Scalar("massData-I", 0.0f);
    // Damping divides the velocity by 1 + step * damping, which a negative damping can make 0.
    if (!UsableMass(massData.mass) || !UsableMass(massData.I) || !qxIsValid(massData) || def.linearDamping < 0.0f ||
        def.angularDamping < 0.0f)
    {
        body.Fail();
    }

    const std::string name = body.String("name");
    const Json::Value* fixtures = body.Array("fixture");
    if (!body.Ok())
    {
        return nullptr;
    }

    // What the engine would refuse (and stop at, in builds with assertions) is a document error here.
    if (!qxIsValid(def))
    {
        return nullptr;
    }
    qxBody* created = world->CreateBody(&def);
    if (created == nullptr)
    {
        return nullptr;
    }
    if (!name.empty())
    {
        m_bodyNames[created] = name;
    }
    serivo::ForEachElement(fixtures, [&](const Json::Value& fixture) { j2qxFixture(created, fixture); });
    created->SetMassData(&massData);
    return created;
}

qxFixture* Serivo::j2qxFixture(qxBody* body, const Json::Value& value)
{
    if (value.isNull())
    {
        return nullptr;
    }
    FieldReader fixture(value);
    qxFixtureDef def;
    def.restitution = fixture.Scalar("restitution", 0.0f);
    def.friction = fixture.Scalar("friction", 0.0f);
    def.density = fixture.Scalar("density", 0.0f);
    def.isSensor = fixture.Boolean("sensor", false);
    def.filter.categoryBits = uint16(fixture.Integer("filter-categoryBits", 0x0001, 0, 0xFFFF));
    def.filter.maskBits = uint16(fixture.Integer("filter-maskBits", 0xFFFF, 0, 0xFFFF));
    def.filter.groupIndex = int16(fixture.Integer("filter-groupIndex", 0, -32768, 32767));
    const std::string name = fixture.String("name");

    std::unique_ptr<qxShape> shape;
    for (const char* key : kShapeKeys)
    {
        const Json::Value* shapeValue = fixture.Find(key);
        if (shapeValue != nullptr)
        {
            shape = ReadShape(key, *shapeValue);
            if (shape == nullptr)
            {
                fixture.Fail();
            }
            break;
        }
    }
    if (!fixture.Ok() || shape == nullptr)
    {
        return nullptr;
    }

    // A negative density has no meaning; a tiny positive one gives a mass the engine cannot invert. Contacts mix
    // frictions by the square root of their product, so one negative friction makes it NaN.
    qxMassData massData;
    shape->ComputeMass(&massData, def.density);
    if (def.density < 0.0f || def.friction < 0.0f || !UsableMass(massData.mass) || !UsableMass(massData.I))
    {
        return nullptr;
    }
    def.shape = shape.get();
    if (!qxIsValid(def))
    {
        return nullptr;
    }
    qxFixture* created = body->CreateFixture(&def);
    if (created != nullptr && !name.empty())
    {
        m_fixtureNames[created] = name;
    }
    return created;
}

bool Serivo::readJointBodies(const Json::Value& value, qxBody** bodyA, qxBody** bodyB) const
{
    FieldReader joint(value);
    const int64_t indexA = joint.Integer("bodyA", 0, kInt32Min, kInt32Max);
    const int64_t indexB = joint.Integer("bodyB", 0, kInt32Min, kInt32Max);
    const int64_t count = int64_t(m_readBodies.size());
    if (!joint.Ok() || indexA < 0 || indexA >= count || indexB < 0 || indexB >= count)
    {
        return false;
    }
    *bodyA = m_readBodies[size_t(indexA)];
    *bodyB = m_readBodies[size_t(indexB)];
    // A position whose body element was skipped names no body.
    return *bodyA != nullptr && *bodyB != nullptr;
}

qxJoint* Serivo::readGearTarget(const Json::Value& value, const char* key) const
{
    FieldReader gear(value);
    const int64_t index = gear.Integer(key, 0, kInt32Min, kInt32Max);
    if (!gear.Ok() || index < 0 || index >= int64_t(m_readJoints.size()))
    {
        return nullptr;
    }
    qxJoint* joint = m_readJoints[size_t(index)];
    // A gear couples only hinges and sliders; an empty entry couples nothing.
    if (joint == nullptr || (joint->GetType() != revoluteJoint && joint->GetType() != prismaticJoint))
    {
        return nullptr;
    }
    return joint;
}

qxJoint* Serivo::j2qxJoint(qxWorld* world, const Json::Value& value)
{
    qxBody* bodyA = nullptr;
    qxBody* bodyB = nullptr;
    if (!value.isObject() || !readJointBodies(value, &bodyA, &bodyB))
    {
        return nullptr;
    }

    FieldReader joint(value);
    const std::string type = joint.String("type");

    qxRevoluteJointDef revolute;
    qxPrismaticJointDef prismatic;
    qxDistanceJointDef distance;
    qxPulleyJointDef pulley;
    qxMouseJointDef mouse;
    qxGearJointDef gear;
    qxWheelJointDef wheel;
    qxWeldJointDef weld;
    qxFrictionJointDef friction;
    qxRopeJointDef rope;
    qxJointDef* def = nullptr;
    qxVec2 mouseTarget(0.0f, 0.0f);

    if (type == "revolute")
    {
        ReadAnchors(joint, &revolute);
        revolute.referenceAngle = joint.Scalar("refAngle", 0.0f);
        revolute.enableLimit = joint.Boolean("enableLimit", false);
        revolute.lowerAngle = joint.Scalar("lowerLimit", 0.0f);
        revolute.upperAngle = joint.Scalar("upperLimit", 0.0f);
        revolute.enableMotor = joint.Boolean("enableMotor", false);
        revolute.motorSpeed = joint.Scalar("motorSpeed", 0.0f);
        revolute.maxMotorTorque = joint.Scalar("maxMotorTorque", 0.0f);
        def = &revolute;
    }
    else if (type == "prismatic")
    {
        ReadAnchors(joint, &prismatic);
        // Older documents name the axis "localAxis1".
        prismatic.localAxisA = joint.Vector(joint.Find("localAxisA") != nullptr ? "localAxisA" : "localAxis1");
        prismatic.referenceAngle = joint.Scalar("refAngle", 0.0f);
        prismatic.enableLimit = joint.Boolean("enableLimit", false);
        prismatic.lowerTranslation = joint.Length("lowerLimit", 0.0f);
        prismatic.upperTranslation = joint.Length("upperLimit", 0.0f);
        prismatic.enableMotor = joint.Boolean("enableMotor", false);
        prismatic.maxMotorForce = joint.Scalar("maxMotorForce", 0.0f);
        prismatic.motorSpeed = joint.Scalar("motorSpeed", 0.0f);
        def = &prismatic;
    }
    else if (type == "distance")
    {
        ReadAnchors(joint, &distance);
        distance.length = joint.Length("length", 0.0f);
        distance.frequencyHz = joint.Scalar("frequency", 0.0f);
        distance.dampingRatio = joint.Scalar("dampingRatio", 0.0f);
        def = &distance;
    }
    else if (type == "pulley")
    {
        pulley.groundAnchorA = joint.Vector("groundAnchorA");
        pulley.groundAnchorB = joint.Vector("groundAnchorB");
        ReadAnchors(joint, &pulley);
        pulley.lengthA = joint.Length("lengthA", 0.0f);
        pulley.lengthB = joint.Length("lengthB", 0.0f);
        pulley.ratio = joint.Scalar("ratio", 0.0f);
        def = &pulley;
    }
    else if (type == "mouse")
    {
        // Created at the stored anchor, so that body B's local anchor lands on it; the target is set afterwards.
        mouse.target = joint.Vector("anchorB");
        mouse.maxForce = joint.Scalar("maxForce", 0.0f);
        mouse.frequencyHz = joint.Scalar("frequency", 0.0f);
        mouse.dampingRatio = joint.Scalar("dampingRatio", 0.0f);
        mouseTarget = joint.Vector("target");
        def = &mouse;
    }
    else if (type == "gear")
    {
        gear.joint1 = readGearTarget(value, "joint1");
        gear.joint2 = readGearTarget(value, "joint2");
        gear.ratio = joint.Scalar("ratio", 0.0f);
        if (gear.joint1 == nullptr || gear.joint2 == nullptr)
        {
            return nullptr;
        }
        def = &gear;
    }
    else if (type == "wheel")
    {
        ReadAnchors(joint, &wheel);
        wheel.localAxisA = joint.Vector("localAxisA");
        // The wheel uses its axis as given, and its solver steps assume a length near 1: from a squared length of 2
        // on, each correction overshoots more than it corrects and the bodies fly apart into NaN.
        if (wheel.localAxisA.LengthSquared() >= 2.0f)
        {
            joint.Fail();
        }
        wheel.enableMotor = joint.Boolean("enableMotor", false);
        wheel.motorSpeed = joint.Scalar("motorSpeed", 0.0f);
        wheel.maxMotorTorque = joint.Scalar("maxMotorTorque", 0.0f);
        wheel.frequencyHz = joint.Scalar("springFrequency", 0.0f);
        wheel.dampingRatio = joint.Scalar("springDampingRatio", 0.0f);
        def = &wheel;
    }
    else if (type == "weld")
    {
        ReadAnchors(joint, &weld);
        // "refAngle" is written but not read back.
        weld.referenceAngle = 0.0f;
        def = &weld;
    }
    else if (type == "friction")
    {
        ReadAnchors(joint, &friction);
        friction.maxForce = joint.Scalar("maxForce", 0.0f);
        friction.maxTorque = joint.Scalar("maxTorque", 0.0f);
        def = &friction;
    }
    else if (type == "rope")
    {
        ReadAnchors(joint, &rope);
        rope.maxLength = joint.Length("maxLength", 0.0f);
        def = &rope;
    }

    const bool collideConnected = joint.Boolean("collideConnected", false);
    const std::string name = joint.String("name");
    if (def == nullptr || !joint.Ok())
    {
        return nullptr;
    }

    def->bodyA = bodyA;
    def->bodyB = bodyB;
    def->collideConnected = collideConnected;
    if (!qxIsValid(def))
    {
        return nullptr;
    }
    qxJoint* created = world->CreateJoint(def);
    if (created == nullptr)
    {
        return nullptr;
    }
    if (created->GetType() == mouseJoint)
    {
        static_cast<qxMouseJoint*>(created)->SetTarget(mouseTarget);
    }
    if (!name.empty())
    {
        m_jointNames[created] = name;
    }
    return created;
}
