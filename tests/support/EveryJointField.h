// A world holding one joint of a kind with every field its kind describes set away from its default, and the dump
// lines those values must give. Shared by the dump check and the JSON round trip of every field.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/qorvath.h"

namespace qxtest
{
// The value a dump line shows for a field, after "jd.<name>".
inline std::string DumpValue(float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), " = %.15lef;", double(value));
    return text;
}
inline std::string DumpValue(bool value)
{
    return value ? " = bool(1);" : " = bool(0);";
}
inline std::string DumpValue(const qxVec2& v)
{
    char text[96];
    std::snprintf(text, sizeof(text), ".Set(%.15lef, %.15lef);", double(v.x), double(v.y));
    return text;
}

// "jd.<name>" to the rest of the line, for the block of the joint whose definition type is defName.
inline std::map<std::string, std::string> DumpedFields(const std::string& dump, const std::string& defName)
{
    std::map<std::string, std::string> fields;
    const size_t start = dump.find("  " + defName + " jd;\n");
    if (start == std::string::npos)
    {
        return fields;
    }
    const size_t end = dump.find("CreateJoint(&jd);", start);
    size_t line = dump.find('\n', start) + 1;
    while (line < end)
    {
        const size_t next = dump.find('\n', line);
        const std::string text = dump.substr(line, next - line);
        const size_t name = text.find("jd.");
        if (name != std::string::npos)
        {
            const size_t stop = text.find_first_of(" .", name + 3);
            fields[text.substr(name + 3, stop - name - 3)] = text.substr(stop);
        }
        line = next + 1;
    }
    return fields;
}

// Sets each described field to a value no default has and that every kind accepts, distinct from field to field,
// and notes the dump text each must give.
template <typename Joint> struct NonDefaultFields
{
    typename Joint::Def& def;
    qxJoint* joint1;
    qxJoint* joint2;
    std::map<std::string, std::string> expected;
    std::vector<std::string> names;
    std::map<std::string, const qxJoint*> coupled;
    int count = 0;

    float Next(float*) { return 0.375f + 0.25f * float(count); }
    bool Next(bool*) { return true; }
    qxVec2 Next(qxVec2*) { return qxVec2(0.5f + float(count), -0.75f - 0.5f * float(count)); }

    // Axes are kept as given only at unit length.
    template <typename T> void Adjust(const char*, T*) {}
    void Adjust(const char* name, qxVec2* value)
    {
        if (std::string(name) == "localAxisA")
        {
            *value = qxVec2(0.0f, 1.0f);
        }
    }

    template <typename F> void Field(const F& field)
    {
        names.push_back(field.name);
        auto value = Next(&(def.*field.def));
        Adjust(field.name, &value);
        def.*field.def = value;
        expected[field.name] = DumpValue(value);
        ++count;
    }
    void Field(const qxJointField<qxGearJointDef, qxGearJoint, qxJoint*>& field)
    {
        names.push_back(field.name);
        def.*field.def = count == 0 ? joint1 : joint2;
        coupled[field.name] = def.*field.def;
        ++count;
    }
    template <typename S> void State(const S&) {}
};

// Three bodies at the origin (the first static) and, for a gear, the hinge and slider it couples; then the joint.
template <typename Joint> struct EveryFieldWorld
{
    std::unique_ptr<qxWorld> world{new qxWorld(qxVec2(0.0f, -10.0f))};
    std::map<std::string, std::string> expected;
    std::vector<std::string> names;
    qxJoint* joint = nullptr;

    EveryFieldWorld()
    {
        qxBodyDef bodyDef;
        qxBody* ground = world->CreateBody(&bodyDef);
        bodyDef.type = dynamicBody;
        qxBody* wheel = world->CreateBody(&bodyDef);
        qxBody* slider = world->CreateBody(&bodyDef);
        qxCircleShape circle;
        circle.m_radius = 0.5f;
        wheel->CreateFixture(&circle, 1.0f);
        slider->CreateFixture(&circle, 1.0f);

        qxJoint* hinge = nullptr;
        qxJoint* slide = nullptr;
        if (Joint::s_kind.type == gearJoint)
        {
            qxRevoluteJointDef hingeDef;
            hingeDef.bodyA = ground;
            hingeDef.bodyB = wheel;
            hinge = world->CreateJoint(&hingeDef);
            qxPrismaticJointDef slideDef;
            slideDef.bodyA = ground;
            slideDef.bodyB = slider;
            slide = world->CreateJoint(&slideDef);
        }

        typename Joint::Def def;
        NonDefaultFields<Joint> fields{def, hinge, slide, {}, {}, {}};
        Joint::Describe(fields);
        def.bodyA = Joint::s_kind.type == gearJoint ? wheel : ground;
        def.bodyB = Joint::s_kind.type == gearJoint ? slider : wheel;
        def.collideConnected = true;
        joint = world->CreateJoint(&def);
        expected = fields.expected;
        names = fields.names;
        // The dump numbers joints in the order of the world's list.
        for (const auto& [name, coupledJoint] : fields.coupled)
        {
            int index = 0;
            for (const qxJoint* j = world->GetJointList(); j != nullptr && j != coupledJoint; j = j->GetNext())
            {
                ++index;
            }
            expected[name] = " = joints[" + std::to_string(index) + "];";
        }
    }
};
} // namespace qxtest
