#pragma once

#include "engine/collision/shapes/qxShape.h"
#include "engine/foundation/qxFieldUnit.h"

/// One field of a shape kind, declared once in the kind's `Describe`: the member, its names in the dump (the
/// member's own), the JSON document and Python (a read-only attribute of a fixture of that kind). T is float, bool
/// or qxVec2.
///
/// The JSON document writes the member under `key` and reads it back, unless the field says otherwise: no key (not
/// carried) or `onlyWith` (written and read only while that flag of the shape is set; a flag that is its own
/// `onlyWith` is written only when true).
template <typename Shape, typename T> struct qxShapeField
{
    const char* name;
    T Shape::*member;
    const char* key;
    const char* python;
    const char* doc;
    qxFieldUnit unit = qxFieldUnit::other;
    bool Shape::*onlyWith = nullptr;

    qxShapeField Metres() const
    {
        qxShapeField f = *this;
        f.unit = qxFieldUnit::metres;
        return f;
    }
    qxShapeField OnlyWith(bool Shape::*flag) const
    {
        qxShapeField f = *this;
        f.onlyWith = flag;
        return f;
    }
};

/// The vertex list of a polygon or a chain: how to read it from the shape and build the shape from it, how the dump
/// writes it, and its key in the JSON document (two parallel arrays "x" and "y").
template <typename Shape> struct qxShapeVertices
{
    const char* key;
    const char* python;
    const char* doc;
    const qxVec2* (*points)(const Shape& shape);
    int32 (*count)(const Shape& shape);
    /// Builds a new shape from the points; `fewest` are needed for it.
    void (*build)(Shape& shape, const qxVec2* points, int32 count);
    int32 fewest;
    /// The most the shape keeps; a document's further vertices are dropped.
    int32 most;
    /// The dump's source: the call that builds the shape, and the size of the array it declares (0: the count).
    const char* dumpBuilder;
    int32 dumpArraySize;
    /// Neighbouring vertices are segments, which must have a direction.
    bool segments;
    /// A fixture key whose vertex list builds the shape closed with `buildClosed`; its other fields are not read.
    const char* closedKey = nullptr;
    void (*buildClosed)(Shape& shape, const qxVec2* points, int32 count) = nullptr;
};

/// The name and the dump's type of a shape kind.
struct qxShapeKindInfo
{
    qxShape::Type type;
    /// The shape's class as the dump writes it.
    const char* dumpName;
    /// The kind's key in a JSON fixture and its name in Python.
    const char* name;
};

/// The fixture dump's lines for a shape, driven by its kind's `Describe`.
template <typename Shape> struct qxShapeDumpLines
{
    const Shape& shape;
    void Line(const char* name, float value) { qxLog("    shape.%s = %.15lef;\n", name, value); }
    void Line(const char* name, bool value) { qxLog("    shape.%s = bool(%d);\n", name, value); }
    void Line(const char* name, const qxVec2& v) { qxLog("    shape.%s.Set(%.15lef, %.15lef);\n", name, v.x, v.y); }
    template <typename T> void Field(const qxShapeField<Shape, T>& field) { Line(field.name, shape.*field.member); }
    void Vertices(const qxShapeVertices<Shape>& list)
    {
        const qxVec2* points = list.points(shape);
        const int32 count = list.count(shape);
        qxLog("    qxVec2 vs[%d];\n", list.dumpArraySize != 0 ? list.dumpArraySize : count);
        for (int32 i = 0; i < count; ++i)
        {
            qxLog("    vs[%d].Set(%.15lef, %.15lef);\n", i, points[i].x, points[i].y);
        }
        qxLog("    shape.%s(vs, %d);\n", list.dumpBuilder, count);
    }
};

template <typename Shape> void qxDumpShape(const Shape& shape)
{
    qxLog("    %s shape;\n", Shape::s_kind.dumpName);
    qxShapeDumpLines<Shape> lines{shape};
    Shape::Describe(lines);
}
