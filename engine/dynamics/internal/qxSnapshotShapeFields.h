#pragma once

#include "engine/collision/shapes/qxShapeKinds.h"
#include "engine/dynamics/internal/qxSnapshotValues.h"

#include <cstring>
#include <vector>

// A shape's part of a snapshot: the state its kind's DescribeExactState lists, then the fields and the vertex list
// (a count, then the points) its Describe lists, each value in the order listed.
namespace qxSnapshotShape
{

using qxSnapshotValue::Get;
using qxSnapshotValue::Put;

template <typename Shape> struct Writer
{
    const Shape& shape;
    qxByteWriter& w;

    template <typename T> void Field(const qxShapeField<Shape, T>& field) { Put(w, shape.*field.member); }
    template <typename T, typename Owner> void Member(T Owner::*member) { Put(w, shape.*member); }
    void Vertices(const qxShapeVertices<Shape>& list)
    {
        const int32 count = list.count(shape);
        const qxVec2* points = list.points(shape);
        w.I32(count);
        for (int32 i = 0; i < count; ++i)
        {
            w.Vec2(points[i]);
        }
    }
    template <size_t N> void PerVertex(qxVec2 (Shape::*array)[N], int32 Shape::*count)
    {
        for (int32 i = 0; i < shape.*count; ++i)
        {
            w.Vec2((shape.*array)[i]);
        }
    }
};

// Reads a kind's bytes into a shape of that kind, the vertices to the bit where they were. A shape with as many
// vertices takes them as they are; an empty one (a new chain) is first built from them, with `build`, to make room.
// `valid` turns false for a value out of range and for a vertex count the shape cannot take.
template <typename Shape> struct Reader
{
    Shape& shape;
    qxByteReader& r;
    bool build;
    bool valid = true;
    int32 vertexCount = 0;

    template <typename T> void Field(const qxShapeField<Shape, T>& field)
    {
        valid = Get(r, shape.*field.member) && valid;
    }
    template <typename T, typename Owner> void Member(T Owner::*member) { valid = Get(r, shape.*member) && valid; }
    void Vertices(const qxShapeVertices<Shape>& list)
    {
        const int32 count = r.I32();
        if (r.Failed() || count < list.fewest || count > list.most || size_t(count) > r.Remaining() / 8)
        {
            valid = false;
            return;
        }
        std::vector<qxVec2> points(static_cast<size_t>(count));
        for (qxVec2& p : points)
        {
            valid = Get(r, p) && valid;
        }
        if (list.count(shape) != count && build && list.count(shape) == 0 && valid)
        {
            list.build(shape, points.data(), count);
        }
        if (list.count(shape) != count)
        {
            valid = false;
            return;
        }
        if (count > 0)
        {
            std::memcpy(const_cast<qxVec2*>(list.points(shape)), points.data(), size_t(count) * sizeof(qxVec2));
        }
        vertexCount = count;
    }
    template <size_t N> void PerVertex(qxVec2 (Shape::*array)[N], int32 Shape::*count)
    {
        const int32 n = shape.*count;
        if (n < 0 || n > int32(N))
        {
            valid = false;
            return;
        }
        for (int32 i = 0; i < n; ++i)
        {
            valid = Get(r, (shape.*array)[i]) && valid;
        }
    }
};

// The length of a shape's vertex list (0 for kinds without one).
template <typename Shape> struct VertexCounter
{
    const Shape& shape;
    int32 count = 0;

    template <typename F> void Field(const F&) {}
    template <typename T, typename Owner> void Member(T Owner::*) {}
    void Vertices(const qxShapeVertices<Shape>& list) { count = list.count(shape); }
    template <size_t N> void PerVertex(qxVec2 (Shape::*)[N], int32 Shape::*) {}
};

template <typename Shape, typename Visitor> void Visit(Visitor& visitor)
{
    Shape::DescribeExactState(visitor);
    Shape::Describe(visitor);
}

} // namespace qxSnapshotShape
