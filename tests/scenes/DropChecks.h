#pragma once

#include "scenes/framework/Test.h"

#include <gtest/gtest.h>

#include <cstdlib>

// What keys '1' to '5' of the ray scenes drop: the shape and, for the circle, a slow spin-down.
struct DropCase
{
    unsigned char key;
    qxShape::Type type;
    int vertexCount;
    float angularDamping;
};

const DropCase k_dropCases[] = {
    {'1', qxShape::polygon, 3, 0.0f}, {'2', qxShape::polygon, 3, 0.0f}, {'3', qxShape::polygon, 8, 0.0f},
    {'4', qxShape::polygon, 4, 0.0f}, {'5', qxShape::circle, 0, 0.02f},
};

// Presses the case's key with the generator seeded and checks the body that lands in `slot`: placed by exactly three
// draws (x in [-10, 10], y in [lowY, highY], then the angle in [-pi, pi]), one fixture of the case's shape with
// friction 0.3 and the given density. Returns the body.
template <typename Scene>
qxBody* ExpectDroppedFromThreeDraws(Scene* scene, const DropCase& c, unsigned seed, int slot, float lowY, float highY,
                                    qxBodyType type, float density)
{
    RandomSeed(seed);
    float x = RandomRange(-10.0f, 10.0f);
    float y = RandomRange(lowY, highY);
    float angle = RandomRange(-qx_pi, qx_pi);
    const int next = RandomNext();
    RandomSeed(seed);
    scene->Keyboard(c.key);
    EXPECT_EQ(RandomNext(), next) << "three draws, no more";

    qxBody* body = scene->m_bodies[slot];
    EXPECT_NE(body, nullptr) << c.key;
    if (body == nullptr)
    {
        return nullptr;
    }
    EXPECT_EQ(body->GetType(), type) << c.key;
    EXPECT_EQ(body->GetPosition().x, x) << c.key;
    EXPECT_EQ(body->GetPosition().y, y) << c.key;
    EXPECT_EQ(body->GetAngle(), angle) << c.key;
    EXPECT_EQ(body->GetAngularDamping(), c.angularDamping) << c.key;
    EXPECT_EQ(body->GetFixtureCount(), 1) << c.key;
    const qxFixture* f = body->GetFixtureList();
    EXPECT_EQ(f->GetType(), c.type) << c.key;
    EXPECT_FLOAT_EQ(f->GetFriction(), 0.3f) << c.key;
    EXPECT_EQ(f->GetDensity(), density) << c.key;
    if (c.type == qxShape::polygon)
    {
        EXPECT_EQ(static_cast<const qxPolygonShape*>(f->GetShape())->m_count, c.vertexCount) << c.key;
    }
    else
    {
        EXPECT_EQ(f->GetShape()->m_radius, 0.5f) << c.key;
    }
    EXPECT_EQ(scene->m_bodyIndex, slot + 1) << c.key;
    return body;
}
