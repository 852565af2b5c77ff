// A world holding one fixture of a shape kind with every field its kind describes set away from its default.
// Shared by the fixture dump check and the JSON round trip of every shape field.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/qorvath.h"

namespace qxtest
{
// Sets each described field to a value no default has and that the kind accepts, distinct from field to field.
template <typename Shape> struct NonDefaultShapeFields
{
    Shape& shape;
    std::vector<std::string> names;
    int count = 0;

    float Next(float*) { return 0.375f + 0.25f * float(count); }
    bool Next(bool*) { return true; }
    qxVec2 Next(qxVec2*) { return qxVec2(0.5f + float(count), -0.75f - 0.5f * float(count)); }

    template <typename T> void Field(const qxShapeField<Shape, T>& field)
    {
        names.push_back(field.name);
        shape.*field.member = Next(&(shape.*field.member));
        ++count;
    }
    void Vertices(const qxShapeVertices<Shape>& list)
    {
        names.push_back(list.key);
        // Convex and counter-clockwise, with segments far longer than any tolerance.
        const qxVec2 points[] = {qxVec2(-1.0f, -0.5f), qxVec2(1.5f, -0.5f), qxVec2(1.0f, 0.75f), qxVec2(-0.5f, 1.0f)};
        list.build(shape, points, 4);
        ++count;
    }
};

template <typename Shape> struct EveryShapeFieldWorld
{
    std::unique_ptr<qxWorld> world{new qxWorld(qxVec2(0.0f, -10.0f))};
    std::vector<std::string> names;
    qxFixture* fixture = nullptr;

    EveryShapeFieldWorld()
    {
        qxBodyDef bodyDef;
        qxBody* body = world->CreateBody(&bodyDef);
        Shape shape;
        NonDefaultShapeFields<Shape> fields{shape, {}};
        Shape::Describe(fields);
        names = fields.names;
        fixture = body->CreateFixture(&shape, 0.0f);
    }
};
} // namespace qxtest
