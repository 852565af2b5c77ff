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

// The described fields and state of one joint kind, into its JSON object.
template <typename Joint> struct JointFieldWriter
{
    Serivo& serivo;
    const Joint& joint;
    Json::Value& value;

    void Put(const char* key, float number, bool alwaysReal)
    {
        if (alwaysReal)
        {
            value[key] = double(number);
        }
        else
        {
            serivo.floatToJson(key, number, value);
        }
    }
    void Put(const char* key, bool flag, bool) { value[key] = flag; }
    void Put(const char* key, const qxVec2& v, bool) { serivo.vecToJson(key, v, value); }
    void Put(const char* key, qxJoint* other, bool) { value[key] = serivo.lookupJointIndex(other); }

    template <typename F> void Field(const F& field)
    {
        if (field.key != nullptr)
        {
            Put(field.key, field.writtenAs != nullptr ? field.writtenAs(joint) : joint.*field.live, field.alwaysReal);
        }
    }
    template <typename S> void State(const S& state) { Put(state.key, state.written(joint), false); }
};

// The described fields of one shape kind, into its JSON object.
template <typename Shape> struct ShapeFieldWriter
{
    Serivo& serivo;
    const Shape& shape;
    Json::Value& value;

    void Put(const char* key, float number) { serivo.floatToJson(key, number, value); }
    void Put(const char* key, bool flag) { value[key] = flag; }
    void Put(const char* key, const qxVec2& v) { serivo.vecToJson(key, v, value); }

    template <typename F> void Field(const F& field)
    {
        if (field.key != nullptr && (field.onlyWith == nullptr || shape.*field.onlyWith))
        {
            Put(field.key, shape.*field.member);
        }
    }
    void Vertices(const qxShapeVertices<Shape>& list)
    {
        const qxVec2* points = list.points(shape);
        for (int32 i = 0, count = list.count(shape); i < count; ++i)
        {
            serivo.vecToJson(list.key, points[i], value, int(i));
        }
    }
};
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

    const qxShape* shape = fixture->GetShape();
    const bool known =
        qxShapeKinds::WithType(shape->GetType(),
                               [&](auto* kind)
                               {
                                   using Shape = std::remove_pointer_t<decltype(kind)>;
                                   Json::Value shapeValue(Json::objectValue);
                                   ShapeFieldWriter<Shape> writer{*this, *static_cast<const Shape*>(shape), shapeValue};
                                   Shape::Describe(writer);
                                   value[Shape::s_kind.name] = shapeValue;
                               });
    if (!known)
    {
        std::printf("Unknown shape type : %d\n", int(shape->GetType()));
    }
    return value;
}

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

    const bool known =
        qxJointKinds::WithType(joint->GetType(),
                               [&](auto* kind)
                               {
                                   using Joint = std::remove_pointer_t<decltype(kind)>;
                                   value["type"] = Joint::s_kind.name;
                                   JointFieldWriter<Joint> writer{*this, *static_cast<Joint*>(joint), value};
                                   Joint::Describe(writer);
                               });
    if (!known)
    {
        std::printf("Unknown joint type not stored in snapshot : %d\n", int(joint->GetType()));
    }
    return value;
}
