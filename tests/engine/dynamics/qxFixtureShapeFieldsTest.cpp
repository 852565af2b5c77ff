#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "engine/qorvath.h"
#include "tests/support/DumpCompiler.h"
#include "tests/support/EveryJointField.h"
#include "tests/support/EveryShapeField.h"
#include "tests/support/WebAssemblyLimits.h"

namespace
{
// Each shape kind's fields as its class names them, in the dump's order, with their JSON keys ("" where the
// document carries none) and the Python names of the fixture's attributes: what the kind's description must list.
struct FieldNames
{
    std::string name;
    std::string key;
    std::string python;
};

struct KindFields
{
    qxShape::Type type;
    std::vector<FieldNames> fields;
};

const std::vector<KindFields> kExpected = {
    {qxShape::circle, {{"m_radius", "radius", "radius"}, {"m_p", "center", "center"}}},
    {qxShape::edge,
     {{"m_radius", "", "radius"},
      {"m_vertex0", "vertex0", "vertex0"},
      {"m_vertex1", "vertex1", "vertex1"},
      {"m_vertex2", "vertex2", "vertex2"},
      {"m_vertex3", "vertex3", "vertex3"},
      {"m_hasVertex0", "hasVertex0", "has_vertex0"},
      {"m_hasVertex3", "hasVertex3", "has_vertex3"}}},
    {qxShape::polygon, {{"vertices", "vertices", "vertices"}}},
    {qxShape::chain,
     {{"vertices", "vertices", "vertices"},
      {"m_prevVertex", "prevVertex", "prev_vertex"},
      {"m_nextVertex", "nextVertex", "next_vertex"},
      {"m_hasPrevVertex", "hasPrevVertex", "has_prev_vertex"},
      {"m_hasNextVertex", "hasNextVertex", "has_next_vertex"}}},
};

template <typename Shape> struct ListNames
{
    std::vector<FieldNames> fields;
    template <typename T> void Field(const qxShapeField<Shape, T>& field)
    {
        fields.push_back({field.name, field.key != nullptr ? field.key : "", field.python});
    }
    void Vertices(const qxShapeVertices<Shape>& list) { fields.push_back({list.key, list.key, list.python}); }
};

TEST(ShapeFields, EveryKindDescribesItsFieldsUnderTheirNames)
{
    int kinds = 0;
    qxShapeKinds::ForEach(
        [&](auto* tag)
        {
            using Shape = std::remove_pointer_t<decltype(tag)>;
            ++kinds;
            ListNames<Shape> described;
            Shape::Describe(described);
            const KindFields& expected = kExpected.at(size_t(Shape::s_kind.type));
            ASSERT_EQ(expected.type, Shape::s_kind.type);
            ASSERT_EQ(expected.fields.size(), described.fields.size()) << Shape::s_kind.name;
            for (size_t i = 0; i < described.fields.size(); ++i)
            {
                SCOPED_TRACE(std::string(Shape::s_kind.name) + "." + expected.fields[i].name);
                EXPECT_EQ(expected.fields[i].name, described.fields[i].name);
                EXPECT_EQ(expected.fields[i].key, described.fields[i].key);
                EXPECT_EQ(expected.fields[i].python, described.fields[i].python);
            }
        });
    EXPECT_EQ(int(qxShape::typeCount), kinds);
}

// The lines the fixture dump must write for each field of the shape, in order.
template <typename Shape> struct ExpectedLines
{
    const Shape& shape;
    std::vector<std::string> lines;
    template <typename T> void Field(const qxShapeField<Shape, T>& field)
    {
        lines.push_back("    shape." + std::string(field.name) + qxtest::DumpValue(shape.*field.member));
    }
    void Vertices(const qxShapeVertices<Shape>& list)
    {
        const int32 count = list.count(shape);
        ASSERT_EQ(4, count);
        for (int32 i = 0; i < count; ++i)
        {
            lines.push_back("    vs[" + std::to_string(i) + "]" + qxtest::DumpValue(list.points(shape)[i]));
        }
        lines.push_back("    shape." + std::string(list.dumpBuilder) + "(vs, 4);");
    }
};

TEST(ShapeFields, EveryFieldSetAwayFromItsDefaultShowsInTheFixtureDump)
{
    QX_SKIP_WITHOUT_STDOUT_CAPTURE();
    qxShapeKinds::ForEach(
        [](auto* tag)
        {
            using Shape = std::remove_pointer_t<decltype(tag)>;
            SCOPED_TRACE(Shape::s_kind.name);
            qxtest::EveryShapeFieldWorld<Shape> every;
            ASSERT_NE(nullptr, every.fixture);
            const Shape& shape = *static_cast<const Shape*>(every.fixture->GetShape());
            ExpectedLines<Shape> expected{shape, {}};
            Shape::Describe(expected);
            const std::string dump = qxtest::CaptureDump(every.world.get());
            size_t at = dump.find("    " + std::string(Shape::s_kind.dumpName) + " shape;\n");
            ASSERT_NE(std::string::npos, at);
            for (const std::string& line : expected.lines)
            {
                const size_t next = dump.find(line + "\n", at);
                ASSERT_NE(std::string::npos, next) << line;
                at = next + line.size();
            }
            EXPECT_NE(std::string::npos, dump.find("    fd.shape = &shape;\n", at));
        });
}
} // namespace
