// Every field of every joint kind, set away from its default, through a JSON document and back.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <type_traits>

#include "serializer/Serivo.h"
#include "tests/serializer/support/SerializerWorlds.h"
#include "tests/support/EveryJointField.h"

namespace
{
// What the format by design does not carry as the definition set it. A weld reads back with reference angle 0 and
// no spring; a pulley's document holds the rope lengths its bodies stand at, not those it was made with. The README
// lists the same losses.
const std::set<std::string> kNotCarried = {
    "weld.referenceAngle", "weld.frequencyHz", "weld.dampingRatio", "pulley.lengthA", "pulley.lengthB",
};

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}
bool SameBits(bool a, bool b)
{
    return a == b;
}
bool SameBits(const qxVec2& a, const qxVec2& b)
{
    return SameBits(a.x, b.x) && SameBits(a.y, b.y);
}
bool SameBits(const qxJoint* a, const qxJoint* b)
{
    return a->GetType() == b->GetType();
}

// Compares the live value of each field of the original joint with the one read back.
template <typename Joint> struct CompareFields
{
    const Joint& original;
    const Joint& reread;
    std::set<std::string> lost;

    template <typename F> void Field(const F& field)
    {
        const std::string name = std::string(Joint::s_kind.name) + "." + field.name;
        if (!SameBits(original.*field.live, reread.*field.live))
        {
            lost.insert(name);
        }
    }
    template <typename S> void State(const S&) {}
};

const qxJoint* FirstOfType(qxWorld* world, qxJointType type)
{
    for (const qxJoint* j = world->GetJointList(); j != nullptr; j = j->GetNext())
    {
        if (j->GetType() == type)
        {
            return j;
        }
    }
    return nullptr;
}

TEST(SerivoJointFields, EveryFieldOfEveryKindComesBackExceptWhatTheFormatDoesNotCarry)
{
    for (bool plain : {false, true})
    {
        std::set<std::string> lost;
        qxJointKinds::ForEach(
            [&](auto* tag)
            {
                using Joint = std::remove_pointer_t<decltype(tag)>;
                SCOPED_TRACE(std::string(Joint::s_kind.name) + (plain ? " plain" : " hex"));
                qxtest::EveryFieldWorld<Joint> every;
                ASSERT_NE(nullptr, every.joint);

                Serivo serializer(plain);
                const std::string text = serializer.writeToString(every.world.get());
                qxWorld* read = nullptr;
                qxtest::CapturedOutput([&] { read = serializer.readFromString(text); });
                ASSERT_NE(nullptr, read);
                const qxJoint* back = FirstOfType(read, Joint::s_kind.type);
                ASSERT_NE(nullptr, back);
                EXPECT_TRUE(back->GetCollideConnected());

                CompareFields<Joint> compare{
                    static_cast<const Joint&>(*every.joint), static_cast<const Joint&>(*back), {}};
                Joint::Describe(compare);
                lost.insert(compare.lost.begin(), compare.lost.end());
                delete read;
            });
        // Both ways: a field missing here came back, so the table (and the README) claim a loss that is not one.
        EXPECT_EQ(kNotCarried, lost) << (plain ? "plain" : "hex");
    }
}
} // namespace
