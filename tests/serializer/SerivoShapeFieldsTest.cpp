// Every field of every shape kind, set away from its default, through a JSON document and back.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <type_traits>

#include "serializer/Serivo.h"
#include "tests/serializer/support/SerializerWorlds.h"
#include "tests/support/EveryShapeField.h"

namespace
{
// What the format by design does not carry: an edge's skin radius, the same for every edge, reads back as the
// default. The README lists the same loss.
const std::set<std::string> kNotCarried = {"edge.m_radius"};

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

template <typename Shape> struct CompareFields
{
    const Shape& original;
    const Shape& reread;
    std::set<std::string> lost;

    template <typename T> void Field(const qxShapeField<Shape, T>& field)
    {
        if (!SameBits(original.*field.member, reread.*field.member))
        {
            lost.insert(std::string(Shape::s_kind.name) + "." + field.name);
        }
    }
    void Vertices(const qxShapeVertices<Shape>& list)
    {
        const int32 count = list.count(original);
        bool same = count == list.count(reread);
        for (int32 i = 0; same && i < count; ++i)
        {
            same = SameBits(list.points(original)[i], list.points(reread)[i]);
        }
        if (!same)
        {
            lost.insert(std::string(Shape::s_kind.name) + "." + list.key);
        }
    }
};

TEST(SerivoShapeFields, EveryFieldOfEveryShapeComesBackExceptWhatTheFormatDoesNotCarry)
{
    for (bool plain : {false, true})
    {
        std::set<std::string> lost;
        qxShapeKinds::ForEach(
            [&](auto* tag)
            {
                using Shape = std::remove_pointer_t<decltype(tag)>;
                SCOPED_TRACE(std::string(Shape::s_kind.name) + (plain ? " plain" : " hex"));
                qxtest::EveryShapeFieldWorld<Shape> every;
                ASSERT_NE(nullptr, every.fixture);

                Serivo serializer(plain);
                const std::string text = serializer.writeToString(every.world.get());
                qxWorld* read = nullptr;
                qxtest::CapturedOutput([&] { read = serializer.readFromString(text); });
                ASSERT_NE(nullptr, read);
                ASSERT_NE(nullptr, read->GetBodyList());
                const qxFixture* back = read->GetBodyList()->GetFixtureList();
                ASSERT_NE(nullptr, back);
                ASSERT_EQ(Shape::s_kind.type, back->GetType());

                CompareFields<Shape> compare{*static_cast<const Shape*>(every.fixture->GetShape()),
                                             *static_cast<const Shape*>(back->GetShape()),
                                             {}};
                Shape::Describe(compare);
                lost.insert(compare.lost.begin(), compare.lost.end());
                delete read;
            });
        EXPECT_EQ(kNotCarried, lost) << (plain ? "plain" : "hex");
    }
}
} // namespace
