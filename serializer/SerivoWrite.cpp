// From a live world to the JSON document.
#include "serializer/Serivo.h"

#include <cstdio>

#include "serializer/HexFloat.h"

namespace
{
// The label includes its own slashes because JsonCpp accepts only comment text that starts with
// one. Whatever is neither static nor kinematic is labelled dynamic.
const char* BodyTypeComment(qxBodyType type)
{
    switch (type)
    {
    case staticBody:
        return "//static";
    case kinematicBody:
        return "//kinematic";
    default:
        return "//dynamic";
    }
}

// The result becomes the "type" value of a joint object. Null marks a kind the writer does not
// know, and qxj(qxJoint*) tests for it before storing, so a new joint kind needs both a name here
// and a case in writeJointMembers.
const char* JointTypeName(qxJointType type)
{
    switch (type)
    {
    case revoluteJoint:
        return "revolute";
    case prismaticJoint:
        return "prismatic";
    case distanceJoint:
        return "distance";
    case pulleyJoint:
        return "pulley";
    case mouseJoint:
        return "mouse";
    case gearJoint:
        return "gear";
    case wheelJoint:
        return "wheel";
    case weldJoint:
        return "weld";
    case frictionJoint:
        return "friction";
    case ropeJoint:
        return "rope";
    default:
        return nullptr;
    }
}
} // namespace

std::string Serivo::floatToHex(float value)
{
    return serivo::FloatToHex(value);
}

// The same key can end up holding an integer, a real number or a hex string, so a reader must
// accept each form. The tests for 0 and 1 come before the mode check: 1.0 is written as 1 in both
// modes, while 0.5 becomes a real number in plain mode and a string otherwise.
void Serivo::floatToJson(const char* name, float value, Json::Value& object)
{
    if (value == 0.0f)
    {
        object[name] = 0;
    }
    else if (value == 1.0f)
    {
        object[name] = 1;
    }
    else if (m_writePlainFloats)
    {
        object[name] = double(value);
    }
    else
    {
        object[name] = serivo::FloatToHex(value);
    }
}

// Array elements follow a different rule from floatToJson: plain mode gives a real number even for
// 0, and hex mode shortens 0 but not 1. In hex mode 1.0 is thus the integer 1 in a named field but
// a string in a vertex array.
Json::Value Serivo::vertexValue(float value) const
{
    if (m_writePlainFloats)
    {
        return Json::Value(double(value));
    }
    if (value == 0.0f)
    {
        return Json::Value(0);
    }
    return Json::Value(serivo::FloatToHex(value));
}

// An index of 0 or more sets one element of a vertex list, held as two parallel arrays: (1, 2) at
// index 0 and (3, 4) at index 1 give x = [1, 3] and y = [2, 4]. A negative index writes a single
// vector, which is the number 0 when both parts are zero and an object otherwise, so a reader must
// check which it got.
void Serivo::vecToJson(const char* name, qxVec2 v, Json::Value& object, int index)
{
    if (index >= 0)
    {
        const Json::ArrayIndex i = Json::ArrayIndex(index);
        object[name]["x"][i] = vertexValue(v.x);
        object[name]["y"][i] = vertexValue(v.y);
    }
    else if (v.x == 0.0f && v.y == 0.0f)
    {
        object[name] = 0;
    }
    else
    {
        Json::Value vector(Json::objectValue);
        floatToJson("x", v.x, vector);
        floatToJson("y", v.y, vector);
        object[name] = vector;
    }
}

// The order of the vertices is kept. With a count of 0 nothing is touched, so the key is missing
// rather than holding empty arrays.
void Serivo::writeVertices(const char* name, const qxVec2* vertices, int32 count, Json::Value& object)
{
    for (int32 i = 0; i < count; ++i)
    {
        vecToJson(name, vertices[i], object, i);
    }
}

// Bodies are written before joints because a joint refers to its bodies by their place in the
// "body" array, which m_bodyIndexes records on the way. A world without joints has no "joint" key,
// and likewise for bodies.
Json::Value Serivo::qxj(qxWorld* world)
{
    // The maps are keyed by pointer, so entries left from an earlier call could match a new object
    // at a reused address and give it a wrong number.
    m_bodyIndexes.clear();
    m_jointIndexes.clear();

    Json::Value value(Json::objectValue);
    vecToJson("gravity", world->GetGravity(), value);
    value["allowSleep"] = world->GetAllowSleeping();
    value["autoClearForces"] = world->GetAutoClearForces();
    value["warmStarting"] = world->GetWarmStarting();
    value["continuousPhysics"] = world->GetContinuousPhysics();
    value["subStepping"] = world->GetSubStepping();

    int32 i = 0;
    for (qxBody* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        m_bodyIndexes[body] = i;
        value["body"][Json::ArrayIndex(i)] = qxj(body);
        ++i;
    }

    // Gear joints come last, so that both joints a gear couples already have their numbers.
    i = 0;
    // The counter runs on across both passes, so a joint's number is its array place and not its
    // place in the world's list: a list of gear, revolute, weld is written as revolute 0, weld 1,
    // gear 2.
    for (int pass = 0; pass < 2; ++pass)
    {
        const bool gears = pass == 1;
        for (qxJoint* joint = world->GetJointList(); joint != nullptr; joint = joint->GetNext())
        {
            if ((joint->GetType() == gearJoint) != gears)
            {
                continue;
            }
            value["joint"][Json::ArrayIndex(i)] = qxj(joint);
            m_jointIndexes[joint] = i;
            ++i;
        }
    }
    return value;
}

Json::Value Serivo::qxj(qxBody* body)
{
    Json::Value value(Json::objectValue);
    const std::string name = getBodyName(body);
    if (!name.empty())
    {
        value["name"] = name;
    }
    value["type"] = int(body->GetType());
    // The comment is attached to the stored value, so the number must be assigned first. It only
    // helps people reading the document; the number is the data.
    value["type"].setComment(std::string(BodyTypeComment(body->GetType())), Json::commentAfterOnSameLine);

    vecToJson("position", body->GetPosition(), value);
    floatToJson("angle", body->GetAngle(), value);
    vecToJson("linearVelocity", body->GetLinearVelocity(), value);
    floatToJson("angularVelocity", body->GetAngularVelocity(), value);

    // From here to fixedRotation a key is written only when the value differs from what its test
    // names, so a reader must supply the same defaults: damping 0, gravity scale 1, sleeping
    // allowed, active, and the rest false. A missing "awake" key therefore stands for a body that
    // was not awake.
    if (body->GetLinearDamping() != 0.0f)
    {
        floatToJson("linearDamping", body->GetLinearDamping(), value);
    }
    if (body->GetAngularDamping() != 0.0f)
    {
        floatToJson("angularDamping", body->GetAngularDamping(), value);
    }
    if (body->GetGravityScale() != 1.0f)
    {
        floatToJson("gravityScale", body->GetGravityScale(), value);
    }
    if (body->IsBullet())
    {
        value["bullet"] = true;
    }
    if (!body->IsSleepingAllowed())
    {
        value["allowSleep"] = false;
    }
    if (body->IsAwake())
    {
        value["awake"] = true;
    }
    if (!body->IsActive())
    {
        value["active"] = false;
    }
    if (body->IsFixedRotation())
    {
        value["fixedRotation"] = true;
    }

    // Mass data is taken from the body, not worked out from fixture densities. Each part is tested
    // by itself, so any of the three keys can be missing without the others.
    const float mass = body->GetMass();
    const qxVec2 center = body->GetLocalCenter();
    const float inertia = body->GetInertia();
    if (mass != 0.0f)
    {
        floatToJson("massData-mass", mass, value);
    }
    if (center.x != 0.0f || center.y != 0.0f)
    {
        vecToJson("massData-center", center, value);
    }
    if (inertia != 0.0f)
    {
        floatToJson("massData-I", inertia, value);
    }

    Json::ArrayIndex i = 0;
    for (qxFixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        value["fixture"][i++] = qxj(fixture);
    }
    return value;
}

Json::Value Serivo::qxj(qxFixture* fixture)
{
    Json::Value value(Json::objectValue);
    if (fixture->GetRestitution() != 0.0f)
    {
        floatToJson("restitution", fixture->GetRestitution(), value);
    }
    if (fixture->GetFriction() != 0.0f)
    {
        floatToJson("friction", fixture->GetFriction(), value);
    }
    if (fixture->GetDensity() != 0.0f)
    {
        floatToJson("density", fixture->GetDensity(), value);
    }
    if (fixture->IsSensor())
    {
        value["sensor"] = true;
    }

    // The values tested against are the defaults a reader must restore: category 1, a mask with
    // the low 16 bits set, and group 0. A category of 0x0004 is written as the decimal number 4.
    const qxFilter& filter = fixture->GetFilterData();
    if (filter.categoryBits != 0x0001)
    {
        value["filter-categoryBits"] = int(filter.categoryBits);
    }
    if (filter.maskBits != 0xFFFF)
    {
        value["filter-maskBits"] = int(filter.maskBits);
    }
    if (filter.groupIndex != 0)
    {
        value["filter-groupIndex"] = int(filter.groupIndex);
    }

    const std::string name = getFixtureName(fixture);
    if (!name.empty())
    {
        value["name"] = name;
    }

    // The key that holds the shape is also what tells a reader its kind, since writeShape puts no
    // type inside. An unknown shape is reported and leaves the fixture without a shape key.
    const qxShape* shape = fixture->GetShape();
    switch (shape->GetType())
    {
    case qxShape::circle:
        value["circle"] = writeShape(shape);
        break;
    case qxShape::edge:
        value["edge"] = writeShape(shape);
        break;
    case qxShape::chain:
        value["chain"] = writeShape(shape);
        break;
    case qxShape::polygon:
        value["polygon"] = writeShape(shape);
        break;
    default:
        std::printf("Unknown shape type : %d\n", int(shape->GetType()));
        break;
    }
    return value;
}

Json::Value Serivo::writeShape(const qxShape* shape)
{
    Json::Value value(Json::objectValue);
    switch (shape->GetType())
    {
    case qxShape::circle:
    {
        const qxCircleShape* circle = static_cast<const qxCircleShape*>(shape);
        floatToJson("radius", circle->m_radius, value);
        vecToJson("center", circle->m_p, value);
        break;
    }
    case qxShape::edge:
    {
        const qxEdgeShape* edge = static_cast<const qxEdgeShape*>(shape);
        vecToJson("vertex1", edge->m_vertex1, value);
        vecToJson("vertex2", edge->m_vertex2, value);
        // The neighbouring vertices count only when their flags are set, so flag and point are
        // written together or not at all.
        if (edge->m_hasVertex0)
        {
            value["hasVertex0"] = true;
            vecToJson("vertex0", edge->m_vertex0, value);
        }
        if (edge->m_hasVertex3)
        {
            value["hasVertex3"] = true;
            vecToJson("vertex3", edge->m_vertex3, value);
        }
        break;
    }
    case qxShape::chain:
    {
        const qxChainShape* chain = static_cast<const qxChainShape*>(shape);
        writeVertices("vertices", chain->m_vertices, chain->m_count, value);
        if (chain->m_hasPrevVertex)
        {
            value["hasPrevVertex"] = true;
            vecToJson("prevVertex", chain->m_prevVertex, value);
        }
        if (chain->m_hasNextVertex)
        {
            value["hasNextVertex"] = true;
            vecToJson("nextVertex", chain->m_nextVertex, value);
        }
        break;
    }
    case qxShape::polygon:
    {
        const qxPolygonShape* polygon = static_cast<const qxPolygonShape*>(shape);
        writeVertices("vertices", polygon->m_vertices, polygon->m_count, value);
        break;
    }
    default:
        break;
    }
    return value;
}

// Writes what the joint kinds share, then leaves the rest to writeJointMembers. The body numbers
// come from m_bodyIndexes, so the world's body loop must have run first.
Json::Value Serivo::qxj(qxJoint* joint)
{
    Json::Value value(Json::objectValue);
    value["bodyA"] = lookupBodyIndex(joint->GetBodyA());
    value["bodyB"] = lookupBodyIndex(joint->GetBodyB());
    if (joint->GetCollideConnected())
    {
        value["collideConnected"] = true;
    }
    const std::string name = getJointName(joint);
    if (!name.empty())
    {
        value["name"] = name;
    }

    const char* type = JointTypeName(joint->GetType());
    // An unknown kind returns with its bodies, flag and name but no type. The world loop still
    // gives it a place and a number, so the numbers of later joints stay equal to their array
    // places.
    if (type == nullptr)
    {
        std::printf("Unknown joint type not stored in snapshot : %d\n", int(joint->GetType()));
        return value;
    }
    value["type"] = type;
    writeJointMembers(joint, value);
    return value;
}

void Serivo::writeJointMembers(qxJoint* joint, Json::Value& value)
{
    qxBody* bodyA = joint->GetBodyA();
    qxBody* bodyB = joint->GetBodyB();
    // Every kind but the mouse and the gear stores both anchors, each in its own body's frame.
    if (joint->GetType() != mouseJoint && joint->GetType() != gearJoint)
    {
        vecToJson("anchorA", bodyA->GetLocalPoint(joint->GetAnchorA()), value);
        vecToJson("anchorB", bodyB->GetLocalPoint(joint->GetAnchorB()), value);
    }

    switch (joint->GetType())
    {
    case revoluteJoint:
    {
        qxRevoluteJoint* revolute = static_cast<qxRevoluteJoint*>(joint);
        // The reference angle is worked back from the current pose by taking the joint angle out
        // of the difference between the bodies: with A at 0.5, B at 2.0 and a joint angle of 0.25
        // it is 1.25.
        floatToJson("refAngle", bodyB->GetAngle() - bodyA->GetAngle() - revolute->GetJointAngle(), value);
        floatToJson("jointSpeed", revolute->GetJointSpeed(), value);
        value["enableLimit"] = revolute->IsLimitEnabled();
        floatToJson("lowerLimit", revolute->GetLowerLimit(), value);
        floatToJson("upperLimit", revolute->GetUpperLimit(), value);
        value["enableMotor"] = revolute->IsMotorEnabled();
        floatToJson("motorSpeed", revolute->GetMotorSpeed(), value);
        floatToJson("maxMotorTorque", revolute->GetMaxMotorTorque(), value);
        break;
    }
    case prismaticJoint:
    {
        qxPrismaticJoint* prismatic = static_cast<qxPrismaticJoint*>(joint);
        vecToJson("localAxisA", prismatic->GetLocalAxisA(), value);
        floatToJson("refAngle", prismatic->GetReferenceAngle(), value);
        value["enableLimit"] = prismatic->IsLimitEnabled();
        floatToJson("lowerLimit", prismatic->GetLowerLimit(), value);
        floatToJson("upperLimit", prismatic->GetUpperLimit(), value);
        value["enableMotor"] = prismatic->IsMotorEnabled();
        floatToJson("maxMotorForce", prismatic->GetMaxMotorForce(), value);
        floatToJson("motorSpeed", prismatic->GetMotorSpeed(), value);
        break;
    }
    case distanceJoint:
    {
        qxDistanceJoint* distance = static_cast<qxDistanceJoint*>(joint);
        floatToJson("length", distance->GetLength(), value);
        floatToJson("frequency", distance->GetFrequency(), value);
        floatToJson("dampingRatio", distance->GetDampingRatio(), value);
        break;
    }
    case pulleyJoint:
    {
        qxPulleyJoint* pulley = static_cast<qxPulleyJoint*>(joint);
        const qxVec2 groundA = pulley->GetGroundAnchorA();
        const qxVec2 groundB = pulley->GetGroundAnchorB();
        vecToJson("groundAnchorA", groundA, value);
        vecToJson("groundAnchorB", groundB, value);
        // Each length is measured from the ground anchor to the body's present anchor, so it
        // depends on where the bodies are now: a ground anchor at (0, 4) and a body anchor at (3,
        // 0) give 5.
        floatToJson("lengthA", (pulley->GetAnchorA() - groundA).Length(), value);
        floatToJson("lengthB", (pulley->GetAnchorB() - groundB).Length(), value);
        floatToJson("ratio", pulley->GetRatio(), value);
        break;
    }
    case mouseJoint:
    {
        qxMouseJoint* mouse = static_cast<qxMouseJoint*>(joint);
        vecToJson("target", mouse->GetTarget(), value);
        // This anchor is stored as GetAnchorB returns it, without the GetLocalPoint step the other
        // kinds take, so a reader must treat the key differently for a mouse joint.
        vecToJson("anchorB", mouse->GetAnchorB(), value);
        floatToJson("maxForce", mouse->GetMaxForce(), value);
        floatToJson("frequency", mouse->GetFrequency(), value);
        floatToJson("dampingRatio", mouse->GetDampingRatio(), value);
        break;
    }
    case gearJoint:
    {
        qxGearJoint* gear = static_cast<qxGearJoint*>(joint);
        // Both lookups rely on the world loop having already entered the coupled joints in
        // m_jointIndexes, which is why gears wait for the second pass.
        value["joint1"] = lookupJointIndex(gear->GetJoint1());
        value["joint2"] = lookupJointIndex(gear->GetJoint2());
        // Always a real number, in either float mode.
        value["ratio"] = double(gear->GetRatio());
        break;
    }
    case wheelJoint:
    {
        qxWheelJoint* wheel = static_cast<qxWheelJoint*>(joint);
        vecToJson("localAxisA", wheel->GetLocalAxisA(), value);
        value["enableMotor"] = wheel->IsMotorEnabled();
        floatToJson("motorSpeed", wheel->GetMotorSpeed(), value);
        floatToJson("maxMotorTorque", wheel->GetMaxMotorTorque(), value);
        floatToJson("springFrequency", wheel->GetSpringFrequencyHz(), value);
        floatToJson("springDampingRatio", wheel->GetSpringDampingRatio(), value);
        break;
    }
    case weldJoint:
    {
        qxWeldJoint* weld = static_cast<qxWeldJoint*>(joint);
        floatToJson("refAngle", weld->GetReferenceAngle(), value);
        break;
    }
    case frictionJoint:
    {
        qxFrictionJoint* friction = static_cast<qxFrictionJoint*>(joint);
        floatToJson("maxForce", friction->GetMaxForce(), value);
        floatToJson("maxTorque", friction->GetMaxTorque(), value);
        break;
    }
    case ropeJoint:
    {
        qxRopeJoint* rope = static_cast<qxRopeJoint*>(joint);
        floatToJson("maxLength", rope->GetMaxLength(), value);
        break;
    }
    default:
        break;
    }
}
