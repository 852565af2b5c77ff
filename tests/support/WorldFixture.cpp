#include "tests/support/WorldFixture.h"

#include "cli/WorldHash.h"

#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/qxFixture.h"

namespace qxtest
{
qxBody* AddGround(qxWorld* world, float halfWidth, float y)
{
    qxBodyDef bd;
    qxBody* ground = world->CreateBody(&bd);
    qxEdgeShape edge;
    edge.Set(qxVec2(-halfWidth, y), qxVec2(halfWidth, y));
    ground->CreateFixture(&edge, 0.0f);
    return ground;
}

qxBody* AddBox(qxWorld* world, const qxVec2& position, float halfWidth, float halfHeight, qxBodyType type,
               float density, float friction, float angle)
{
    qxBodyDef bd;
    bd.type = type;
    bd.position = position;
    bd.angle = angle;
    qxBody* body = world->CreateBody(&bd);

    qxPolygonShape box;
    box.SetAsBox(halfWidth, halfHeight);
    qxFixtureDef fd;
    fd.shape = &box;
    fd.density = density;
    fd.friction = friction;
    body->CreateFixture(&fd);
    return body;
}

qxBody* AddCircle(qxWorld* world, const qxVec2& position, float radius, qxBodyType type, float density,
                  float restitution)
{
    qxBodyDef bd;
    bd.type = type;
    bd.position = position;
    qxBody* body = world->CreateBody(&bd);

    qxCircleShape circle;
    circle.m_radius = radius;
    qxFixtureDef fd;
    fd.shape = &circle;
    fd.density = density;
    fd.restitution = restitution;
    body->CreateFixture(&fd);
    return body;
}

void AddPyramid(qxWorld* world, int32 rows)
{
    AddGround(world, 40.0f, 0.0f);

    const float a = 0.5f;
    qxVec2 x(-7.0f, 0.75f);
    qxVec2 deltaX(0.5625f, 1.25f);
    qxVec2 deltaY(1.125f, 0.0f);

    for (int32 i = 0; i < rows; ++i)
    {
        qxVec2 y = x;
        for (int32 j = i; j < rows; ++j)
        {
            AddBox(world, y, a, a, dynamicBody, 5.0f, 0.2f);
            y += deltaY;
        }
        x += deltaX;
    }
}

void StepWorld(qxWorld* world, int32 steps)
{
    for (int32 i = 0; i < steps; ++i)
    {
        world->Step(kTimeStep, kVelocityIterations, kPositionIterations);
    }
}

uint64_t HashWorld(const qxWorld* world)
{
    return WorldHash(world);
}

int32 AwakeBodyCount(const qxWorld* world)
{
    int32 count = 0;
    for (const qxBody* b = world->GetBodyList(); b; b = b->GetNext())
    {
        if (b->IsAwake())
        {
            ++count;
        }
    }
    return count;
}
} // namespace qxtest
