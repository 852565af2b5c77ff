#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "engine/qorvath.h"
#include "tests/support/DumpCompiler.h"
#include "tests/support/EveryJointField.h"
#include "tests/support/WebAssemblyLimits.h"

namespace
{
// Each kind's fields as its public definition names them, in the dump's order, with their JSON keys ("" where the
// document carries none) and Python names: what the kind's description must list.
struct FieldNames
{
    std::string name;
    std::string key;
    std::string python;
};

struct KindFields
{
    qxJointType type;
    std::vector<FieldNames> fields;
};

const std::vector<KindFields>& Expected()
{
    static const std::vector<KindFields> kinds = {
        {revoluteJoint,
         {{"localAnchorA", "anchorA", "local_anchor_a"},
          {"localAnchorB", "anchorB", "local_anchor_b"},
          {"referenceAngle", "refAngle", "reference_angle"},
          {"enableLimit", "enableLimit", "enable_limit"},
          {"lowerAngle", "lowerLimit", "lower_angle"},
          {"upperAngle", "upperLimit", "upper_angle"},
          {"enableMotor", "enableMotor", "enable_motor"},
          {"motorSpeed", "motorSpeed", "motor_speed"},
          {"maxMotorTorque", "maxMotorTorque", "max_motor_torque"}}},
        {prismaticJoint,
         {{"localAnchorA", "anchorA", "local_anchor_a"},
          {"localAnchorB", "anchorB", "local_anchor_b"},
          {"localAxisA", "localAxisA", "local_axis_a"},
          {"referenceAngle", "refAngle", "reference_angle"},
          {"enableLimit", "enableLimit", "enable_limit"},
          {"lowerTranslation", "lowerLimit", "lower_translation"},
          {"upperTranslation", "upperLimit", "upper_translation"},
          {"enableMotor", "enableMotor", "enable_motor"},
          {"motorSpeed", "motorSpeed", "motor_speed"},
          {"maxMotorForce", "maxMotorForce", "max_motor_force"}}},
        {distanceJoint,
         {{"localAnchorA", "anchorA", "local_anchor_a"},
          {"localAnchorB", "anchorB", "local_anchor_b"},
          {"length", "length", "length"},
          {"frequencyHz", "frequency", "frequency_hz"},
          {"dampingRatio", "dampingRatio", "damping_ratio"}}},
        {pulleyJoint,
         {{"groundAnchorA", "groundAnchorA", "ground_anchor_a"},
          {"groundAnchorB", "groundAnchorB", "ground_anchor_b"},
          {"localAnchorA", "anchorA", "local_anchor_a"},
          {"localAnchorB", "anchorB", "local_anchor_b"},
          {"lengthA", "lengthA", "length_a"},
          {"lengthB", "lengthB", "length_b"},
          {"ratio", "ratio", "ratio"}}},
        {mouseJoint,
         {{"target", "anchorB", "target"},
          {"maxForce", "maxForce", "max_force"},
          {"frequencyHz", "frequency", "frequency_hz"},
          {"dampingRatio", "dampingRatio", "damping_ratio"}}},
        {gearJoint, {{"joint1", "joint1", "joint1"}, {"joint2", "joint2", "joint2"}, {"ratio", "ratio", "ratio"}}},
        {wheelJoint,
         {{"localAnchorA", "anchorA", "local_anchor_a"},
          {"localAnchorB", "anchorB", "local_anchor_b"},
          {"localAxisA", "localAxisA", "local_axis_a"},
          {"enableMotor", "enableMotor", "enable_motor"},
          {"motorSpeed", "motorSpeed", "motor_speed"},
          {"maxMotorTorque", "maxMotorTorque", "max_motor_torque"},
          {"frequencyHz", "springFrequency", "frequency_hz"},
          {"dampingRatio", "springDampingRatio", "damping_ratio"}}},
        {weldJoint,
         {{"localAnchorA", "anchorA", "local_anchor_a"},
          {"localAnchorB", "anchorB", "local_anchor_b"},
          {"referenceAngle", "refAngle", "reference_angle"},
          {"frequencyHz", "", "frequency_hz"},
          {"dampingRatio", "", "damping_ratio"}}},
        {frictionJoint,
         {{"localAnchorA", "anchorA", "local_anchor_a"},
          {"localAnchorB", "anchorB", "local_anchor_b"},
          {"maxForce", "maxForce", "max_force"},
          {"maxTorque", "maxTorque", "max_torque"}}},
        {ropeJoint,
         {{"localAnchorA", "anchorA", "local_anchor_a"},
          {"localAnchorB", "anchorB", "local_anchor_b"},
          {"maxLength", "maxLength", "max_length"}}},
    };
    return kinds;
}

struct ListNames
{
    std::vector<FieldNames> fields;
    template <typename F> void Field(const F& field)
    {
        fields.push_back({field.name, field.key != nullptr ? field.key : "", field.python});
    }
    template <typename S> void State(const S&) {}
};

TEST(JointFields, EveryKindDescribesTheFieldsOfItsDefinitionUnderTheirNames)
{
    int kinds = 0;
    qxJointKinds::ForEach(
        [&](auto* tag)
        {
            using Joint = std::remove_pointer_t<decltype(tag)>;
            ++kinds;
            ListNames described;
            Joint::Describe(described);
            const KindFields* expected = nullptr;
            for (const KindFields& kind : Expected())
            {
                expected = kind.type == Joint::s_kind.type ? &kind : expected;
            }
            ASSERT_NE(nullptr, expected) << Joint::s_kind.name;
            ASSERT_EQ(expected->fields.size(), described.fields.size()) << Joint::s_kind.name;
            for (size_t i = 0; i < described.fields.size(); ++i)
            {
                SCOPED_TRACE(std::string(Joint::s_kind.name) + "." + expected->fields[i].name);
                EXPECT_EQ(expected->fields[i].name, described.fields[i].name);
                EXPECT_EQ(expected->fields[i].key, described.fields[i].key);
                EXPECT_EQ(expected->fields[i].python, described.fields[i].python);
            }
        });
    EXPECT_EQ(int(Expected().size()), kinds);
}

TEST(JointFields, EveryFieldSetAwayFromItsDefaultShowsInTheDump)
{
    QX_SKIP_WITHOUT_STDOUT_CAPTURE();
    qxJointKinds::ForEach(
        [](auto* tag)
        {
            using Joint = std::remove_pointer_t<decltype(tag)>;
            if (Joint::s_kind.type == mouseJoint)
            {
                return;
            }
            SCOPED_TRACE(Joint::s_kind.name);
            qxtest::EveryFieldWorld<Joint> every;
            ASSERT_NE(nullptr, every.joint);
            const auto dumped = qxtest::DumpedFields(qxtest::CaptureDump(every.world.get()), Joint::s_kind.defName);
            for (const std::string& name : every.names)
            {
                ASSERT_EQ(1u, dumped.count(name)) << name;
                EXPECT_EQ(every.expected.at(name), dumped.at(name)) << name;
            }
            // The definition's head: its bodies and collideConnected.
            EXPECT_EQ(" = bool(1);", dumped.at("collideConnected"));
            EXPECT_EQ(every.names.size() + 3, dumped.size());
        });
}

TEST(JointFields, MouseJointHoldsEveryFieldSetAwayFromItsDefault)
{
    qxtest::EveryFieldWorld<qxMouseJoint> every;
    ASSERT_NE(nullptr, every.joint);
    const qxMouseJoint* mouse = static_cast<const qxMouseJoint*>(every.joint);
    // The mouse joint writes no dump of its own, so its getters are read back instead.
    EXPECT_EQ(qxtest::DumpValue(mouse->GetTarget()), every.expected.at("target"));
    EXPECT_EQ(qxtest::DumpValue(mouse->GetMaxForce()), every.expected.at("maxForce"));
    EXPECT_EQ(qxtest::DumpValue(mouse->GetFrequency()), every.expected.at("frequencyHz"));
    EXPECT_EQ(qxtest::DumpValue(mouse->GetDampingRatio()), every.expected.at("dampingRatio"));
}

TEST(JointFields, DefinitionsStartFromTheirDocumentedDefaults)
{
    // A few defaults scenes and users rely on, read through the public members.
    EXPECT_EQ(revoluteJoint, qxRevoluteJointDef().type);
    EXPECT_EQ(1.0f, qxDistanceJointDef().length);
    EXPECT_EQ(1.0f, qxPrismaticJointDef().localAxisA.x);
    EXPECT_EQ(0.7f, qxWheelJointDef().dampingRatio);
    EXPECT_EQ(2.0f, qxWheelJointDef().frequencyHz);
    EXPECT_EQ(5.0f, qxMouseJointDef().frequencyHz);
    EXPECT_EQ(-1.0f, qxPulleyJointDef().groundAnchorA.x);
    EXPECT_TRUE(qxPulleyJointDef().collideConnected);
    EXPECT_EQ(1.0f, qxRopeJointDef().localAnchorB.x);
    EXPECT_EQ(nullptr, qxGearJointDef().joint1);
    EXPECT_EQ(1.0f, qxGearJointDef().ratio);
}

} // namespace
