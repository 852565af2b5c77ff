/*
 * Turns JSON members into engine values with one sticky error flag. A getter that meets a
 * malformed member returns a fallback and clears m_ok, which no method sets back to true, so a
 * caller can read a whole element and test Ok once at the end. Find makes absent and null members
 * look alike. Vector and Vertices read their nested object through a second FieldReader and pass
 * its failure up to the outer one.
 */
#include "serializer/FieldReader.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "serializer/HexFloat.h"

namespace serivo
{
// Tests the stored type, unlike JsonCpp's isInt, which also accepts whole reals: 3.0 is a
// realValue and gives false here.
bool IsInteger(const Json::Value& value)
{
    return value.type() == Json::intValue || value.type() == Json::uintValue;
}

// Writes *number only on success. A string is always taken as a bit pattern: "3F800000" gives 1.0,
// while "10" is refused for its length. Large integers round to the nearest float, so 16777217
// becomes 16777216.
bool ReadNumber(const Json::Value& value, float* number, float limit)
{
    float result;
    switch (value.type())
    {
    case Json::intValue:
        result = float(value.asLargestInt());
        break;
    case Json::uintValue:
        result = float(value.asLargestUInt());
        break;
    case Json::realValue:
    {
        // The test below is negated so that a NaN, for which every <= is false, is refused as
        // well.
        const double wide = value.asDouble();
        // Narrowing a double beyond the float range is undefined; such a number is no engine float.
        if (!(std::fabs(wide) <= double(FLT_MAX)))
        {
            return false;
        }
        result = float(wide);
        break;
    }
    case Json::stringValue:
        if (!HexToFloat(value.asString(), &result))
        {
            return false;
        }
        break;
    default:
        return false;
    }
    // A hex pattern can spell an infinity or a NaN, which would spread through the whole world once stepped.
    if (!std::isfinite(result) || std::fabs(result) > limit)
    {
        return false;
    }
    *number = result;
    return true;
}

// Only a reference is kept, so the JSON value must outlive the reader.
FieldReader::FieldReader(const Json::Value& object) : m_object(object), m_ok(object.isObject()) {}

const Json::Value* FieldReader::Find(const char* key) const
{
    // JsonCpp's find raises an error on values such as arrays or strings, so the type is checked
    // first.
    if (!m_object.isObject())
    {
        return nullptr;
    }
    const Json::Value* member = m_object.find(key, key + std::char_traits<char>::length(key));
    if (member == nullptr || member->isNull())
    {
        return nullptr;
    }
    return member;
}

float FieldReader::Scalar(const char* key, float defaultValue)
{
    return Bounded(key, defaultValue, kScalarLimit);
}

float FieldReader::Length(const char* key, float defaultValue)
{
    return Bounded(key, defaultValue, kLengthLimit);
}

// The limit itself is still accepted: a length of 100000 passes, 100001 fails and yields the
// default.
float FieldReader::Bounded(const char* key, float defaultValue, float limit)
{
    const Json::Value* member = Find(key);
    float result = defaultValue;
    if (member != nullptr && !ReadNumber(*member, &result, limit))
    {
        m_ok = false;
        return defaultValue;
    }
    return result;
}

qxVec2 FieldReader::Vector(const char* key)
{
    const Json::Value* member = Find(key);
    // Any integer means the zero vector, whatever its value: 7 gives (0, 0), but 7.0 is a real and
    // falls through to the failure below.
    if (member == nullptr || IsInteger(*member))
    {
        return qxVec2(0.0f, 0.0f);
    }
    if (!member->isObject())
    {
        m_ok = false;
        return qxVec2(0.0f, 0.0f);
    }
    // A missing component counts as 0, so {"x": 3} gives (3, 0). A malformed one voids both: {"x":
    // 3, "y": true} gives (0, 0) and marks this reader as failed.
    FieldReader components(*member);
    qxVec2 v;
    v.x = components.Length("x", 0.0f);
    v.y = components.Length("y", 0.0f);
    if (!components.Ok())
    {
        m_ok = false;
        return qxVec2(0.0f, 0.0f);
    }
    return v;
}

bool FieldReader::Boolean(const char* key, bool defaultValue)
{
    const Json::Value* member = Find(key);
    if (member == nullptr)
    {
        return defaultValue;
    }
    if (!member->isBool())
    {
        m_ok = false;
        return defaultValue;
    }
    return member->asBool();
}

int64_t FieldReader::Integer(const char* key, int64_t defaultValue, int64_t lowest, int64_t highest)
{
    const Json::Value* member = Find(key);
    if (member == nullptr)
    {
        // The default is returned as it is, without the range test, so it may lie outside [lowest,
        // highest].
        return defaultValue;
    }
    // Checked before asLargestInt, which throws for a uint value beyond the int64 range.
    const bool fits = member->type() == Json::intValue ||
                      (member->type() == Json::uintValue && member->asLargestUInt() <= uint64_t(INT64_MAX));
    if (!fits)
    {
        m_ok = false;
        return defaultValue;
    }
    const int64_t value = member->asLargestInt();
    if (value < lowest || value > highest)
    {
        m_ok = false;
        return defaultValue;
    }
    return value;
}

std::string FieldReader::String(const char* key)
{
    const Json::Value* member = Find(key);
    if (member == nullptr)
    {
        return std::string();
    }
    if (!member->isString())
    {
        m_ok = false;
        return std::string();
    }
    return member->asString();
}

std::vector<qxVec2> FieldReader::Vertices(const char* key, size_t limit)
{
    std::vector<qxVec2> vertices;
    const Json::Value* list = Find(key);
    if (list == nullptr)
    {
        return vertices;
    }
    FieldReader lists(*list);
    const Json::Value* xs = lists.Array("x");
    const Json::Value* ys = lists.Array("y");
    // The x array sets the count. Extra y entries are ignored, too few are a failure, and without
    // x the result is empty with no failure, even if y has entries.
    const size_t count = xs != nullptr ? size_t(xs->size()) : 0;
    if (!lists.Ok() || (count > 0 && (ys == nullptr || ys->size() < count)))
    {
        m_ok = false;
        return vertices;
    }
    // With 5 entries in each array and a limit of 3, only the first 3 are read; a malformed entry
    // beyond them goes unnoticed.
    const size_t used = count < limit ? count : limit;
    vertices.resize(used);
    for (size_t i = 0; i < used; ++i)
    {
        const Json::ArrayIndex index = Json::ArrayIndex(i);
        if (!ReadNumber((*xs)[index], &vertices[i].x, kLengthLimit) ||
            !ReadNumber((*ys)[index], &vertices[i].y, kLengthLimit))
        {
            m_ok = false;
            // One bad coordinate empties the list, so callers get no partial shape.
            vertices.clear();
            return vertices;
        }
    }
    return vertices;
}

const Json::Value* FieldReader::Array(const char* key)
{
    const Json::Value* member = Find(key);
    if (member != nullptr && !member->isArray())
    {
        m_ok = false;
        return nullptr;
    }
    return member;
}
} // namespace serivo
