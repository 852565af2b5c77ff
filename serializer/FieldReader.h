#pragma once

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

#include "engine/foundation/qxInputCheck.h"
#include "engine/foundation/qxMath.h"

namespace serivo
{
// Reads the members of one document object by the format's rules and notes any member whose JSON type the format
// does not give for its key, or whose number no engine float can hold. The caller then skips the element. Reads go
// through type checks only, so no value can make JsonCpp throw.
class FieldReader
{
public:
    // A value that is not an object counts as a bad element with no members.
    explicit FieldReader(const Json::Value& object);

    // False once any member read so far was malformed.
    bool Ok() const { return m_ok; }
    void Fail() { m_ok = false; }

    // The member, or null when it is absent or JSON null.
    const Json::Value* Find(const char* key) const;

    // A scalar float within kScalarLimit; the default when absent.
    float Scalar(const char* key, float defaultValue);
    // A scalar float that is a distance or a coordinate, within kLengthLimit; the default when absent.
    float Length(const char* key, float defaultValue);
    // A vector: absent or any integer is (0, 0), else an object of two scalar floats within kLengthLimit.
    qxVec2 Vector(const char* key);
    // true/false; the default when absent.
    bool Boolean(const char* key, bool defaultValue);
    // A JSON integer within [lowest, highest]; the default when absent.
    int64_t Integer(const char* key, int64_t defaultValue, int64_t lowest, int64_t highest);
    // A string; "" when absent.
    std::string String(const char* key);
    // The vertex list object[key] (two parallel arrays "x" and "y"), at most `limit` vertices of it, with
    // coordinates within kLengthLimit.
    std::vector<qxVec2> Vertices(const char* key, size_t limit);
    // An array member, or null when absent; anything else is malformed.
    const Json::Value* Array(const char* key);

private:
    float Bounded(const char* key, float defaultValue, float limit);

    const Json::Value& m_object;
    bool m_ok;
};

// Largest coordinate or distance a document may hold, in metres. The engine works in floats at the scale of
// metres; far beyond this its geometry loses the precision its tolerances need and the collision routines fail
// their own checks, so such an element is refused like a malformed one.
const float kLengthLimit = 1.0e5f;
// Largest magnitude of any other number (a mass, an angle, a speed, a force): the engine's working range, beyond
// which it refuses a number (and stops at it, in builds with assertions).
const float kScalarLimit = qx_inputMagnitudeLimit;

// A JSON integer (as the parser stores numbers written without fraction or exponent).
bool IsInteger(const Json::Value& value);
// One float by the format's rule: integer, 8-digit hex string or other number; false for any other type and for
// values that are not finite floats.
bool ReadNumber(const Json::Value& value, float* number, float limit = FLT_MAX);
// Elements 0, 1, ... of an array up to its end or its first null element; nothing for a null pointer.
template <typename Visit> void ForEachElement(const Json::Value* array, Visit visit)
{
    if (array == nullptr)
    {
        return;
    }
    for (Json::ArrayIndex i = 0; i < array->size() && !(*array)[i].isNull(); ++i)
    {
        visit((*array)[i]);
    }
}
} // namespace serivo
