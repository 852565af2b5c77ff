// From a JSON document to a new world. Every member is read through type checks (FieldReader): an element with a
// value of a type its key does not take is skipped, like an element the format cannot build, and reading goes on.
#include "serializer/Serivo.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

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

// The described fields of one joint kind, from its JSON object into its definition. A number or vector the element
// lacks reads as 0, a flag as false; a field the document does not read back keeps the definition's default. State
// the kind restores is read here too (a malformed value skips the element) and given to the joint once it exists.
template <typename Joint, typename GearTarget> struct JointFieldReader
{
    FieldReader& joint;
    typename Joint::Def& def;
    GearTarget gearTarget;
    std::vector<std::function<void(Joint&)>>& restores;

    float Get(const char* key, float*, qxFieldUnit unit)
    {
        return unit == qxFieldUnit::metres ? joint.Length(key, 0.0f) : joint.Scalar(key, 0.0f);
    }
    bool Get(const char* key, bool*, qxFieldUnit) { return joint.Boolean(key, false); }
    qxVec2 Get(const char* key, qxVec2*, qxFieldUnit) { return joint.Vector(key); }
    qxJoint* Get(const char* key, qxJoint**, qxFieldUnit)
    {
        qxJoint* target = gearTarget(key);
        if (target == nullptr)
        {
            joint.Fail();
        }
        return target;
    }

    template <typename F> void Field(const F& field)
    {
        if (field.key == nullptr || !field.readBack)
        {
            return;
        }
        const char* key = field.olderKey != nullptr && joint.Find(field.key) == nullptr ? field.olderKey : field.key;
        auto value = Get(key, &(def.*field.def), field.unit);
        if (field.accepts != nullptr && !field.accepts(value))
        {
            joint.Fail();
        }
        def.*field.def = value;
    }
    template <typename S> void State(const S& state)
    {
        if (state.restore == nullptr)
        {
            return;
        }
        using T = std::remove_cv_t<std::remove_reference_t<decltype(state.written(std::declval<const Joint&>()))>>;
        const T value = Get(state.key, static_cast<T*>(nullptr), qxFieldUnit::other);
        restores.push_back([value, restore = state.restore](Joint& created) { restore(created, value); });
    }
};

bool IsGear(const Json::Value& element)
{
    const Json::Value* type = FieldReader(element).Find("type");
    return type != nullptr && type->isString() && type->asString() == "gear";
}

// The described fields of one shape kind, from its JSON object into a new shape. The vertex list comes first, as
// it builds the shape; then the flags, since a field carried only with a flag is read only when the document sets
// it; then the rest. A number or vector the object lacks reads as 0, a flag as false.
template <typename Shape> struct ShapeFieldReader
{
    FieldReader& reader;
    Shape& shape;
    // Read as the closed form of the shape (its vertex list's closed key): the list alone.
    bool closed;
    enum Pass
    {
        vertexPass,
        flagPass,
        valuePass
    } pass;
    bool built = true;

    float Get(const char* key, float*, qxFieldUnit unit)
    {
        return unit == qxFieldUnit::metres ? reader.Length(key, 0.0f) : reader.Scalar(key, 0.0f);
    }
    bool Get(const char* key, bool*, qxFieldUnit) { return reader.Boolean(key, false); }
    qxVec2 Get(const char* key, qxVec2*, qxFieldUnit) { return reader.Vector(key); }

    template <typename T> void Field(const qxShapeField<Shape, T>& field)
    {
        const bool flag = std::is_same<T, bool>::value;
        if (field.key == nullptr || closed || pass != (flag ? flagPass : valuePass) ||
            (!flag && field.onlyWith != nullptr && !(shape.*field.onlyWith)))
        {
            return;
        }
        shape.*field.member = Get(field.key, &(shape.*field.member), field.unit);
    }
    void Vertices(const qxShapeVertices<Shape>& list)
    {
        if (pass != vertexPass)
        {
            return;
        }
        const std::vector<qxVec2> vertices = reader.Vertices(list.key, size_t(list.most));
        // A chain needs one segment, a loop a triangle; the shape cannot be made from fewer vertices.
        const size_t fewest = size_t(list.fewest) + (closed ? 1 : 0);
        if (!reader.Ok() || vertices.size() < fewest || (list.segments && !SegmentsLongEnough(vertices, closed)))
        {
            built = false;
            return;
        }
        (closed ? list.buildClosed : list.build)(shape, vertices.data(), int32(vertices.size()));
    }
};

// An edge's own segment; the segments of a vertex list are checked as it is read.
bool SegmentsUsable(const qxEdgeShape& edge)
{
    return SegmentsLongEnough({edge.m_vertex1, edge.m_vertex2}, false);
}
template <typename Shape> bool SegmentsUsable(const Shape&)
{
    return true;
}

template <typename Shape> std::unique_ptr<qxShape> ReadDescribedShape(const Json::Value& value, bool closed)
{
    FieldReader reader(value);
    std::unique_ptr<Shape> shape(new Shape);
    ShapeFieldReader<Shape> fields{reader, *shape, closed, ShapeFieldReader<Shape>::vertexPass};
    Shape::Describe(fields);
    if (!fields.built)
    {
        return nullptr;
    }
    fields.pass = ShapeFieldReader<Shape>::flagPass;
    Shape::Describe(fields);
    fields.pass = ShapeFieldReader<Shape>::valuePass;
    Shape::Describe(fields);
    if (!reader.Ok() || !SegmentsUsable(*shape))
    {
        return nullptr;
    }
    return shape;
}

// The closed key of a kind's vertex list, or null.
template <typename Shape> struct ClosedKey
{
    const char* key = nullptr;
    template <typename F> void Field(const F&) {}
    void Vertices(const qxShapeVertices<Shape>& list) { key = list.closedKey; }
};

// The shape of a fixture object under one of the shape keys, or null when the shape object cannot be built.
std::unique_ptr<qxShape> ReadShape(const char* key, const Json::Value& value)
{
    std::unique_ptr<qxShape> shape;
    qxShapeKinds::ForEach(
        [&](auto* kind)
        {
            using Shape = std::remove_pointer_t<decltype(kind)>;
            ClosedKey<Shape> closedKey;
            Shape::Describe(closedKey);
            const bool closed = closedKey.key != nullptr && std::strcmp(closedKey.key, key) == 0;
            if (closed || std::strcmp(Shape::s_kind.name, key) == 0)
            {
                shape = ReadDescribedShape<Shape>(value, closed);
            }
        });
    return shape;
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
    const std::string name = joint.String("name");
    auto gearTarget = [&](const char* key) { return readGearTarget(value, key); };

    qxJoint* created = nullptr;
    qxJointKinds::WithName(type.c_str(),
                           [&](auto* kind)
                           {
                               using Joint = std::remove_pointer_t<decltype(kind)>;
                               typename Joint::Def def;
                               std::vector<std::function<void(Joint&)>> restores;
                               JointFieldReader<Joint, decltype(gearTarget)> fields{joint, def, gearTarget, restores};
                               Joint::Describe(fields);
                               def.bodyA = bodyA;
                               def.bodyB = bodyB;
                               def.collideConnected = joint.Boolean("collideConnected", false);
                               // What the engine would refuse is a document error here.
                               if (!joint.Ok() || !qxIsValid(static_cast<const qxJointDef*>(&def)))
                               {
                                   return;
                               }
                               created = world->CreateJoint(&def);
                               for (size_t i = 0; created != nullptr && i < restores.size(); ++i)
                               {
                                   restores[i](*static_cast<Joint*>(created));
                               }
                           });
    if (created == nullptr)
    {
        return nullptr;
    }
    if (!name.empty())
    {
        m_jointNames[created] = name;
    }
    return created;
}
