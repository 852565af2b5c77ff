#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"

// Builders shared by the world tests. Shapes are made at the body origin unless said otherwise.
namespace qxtest
{
constexpr float kTimeStep = 1.0f / 60.0f;
constexpr int32 kVelocityIterations = 8;
constexpr int32 kPositionIterations = 3;

// A static body with one edge from (-halfWidth, y) to (halfWidth, y).
qxBody* AddGround(qxWorld* world, float halfWidth = 40.0f, float y = 0.0f);

// A body with one box fixture of the given half extents.
qxBody* AddBox(qxWorld* world, const qxVec2& position, float halfWidth, float halfHeight, qxBodyType type = dynamicBody,
               float density = 1.0f, float friction = 0.6f, float angle = 0.0f);

// A body with one circle fixture centred on the body origin.
qxBody* AddCircle(qxWorld* world, const qxVec2& position, float radius, qxBodyType type = dynamicBody,
                  float density = 1.0f, float restitution = 0.0f);

// The classic pyramid: `rows` rows of 0.5 m boxes resting on ground at y = 0.
void AddPyramid(qxWorld* world, int32 rows);

// Steps at 60 Hz with 8 velocity and 3 position iterations.
void StepWorld(qxWorld* world, int32 steps = 1);

// The world hash the command-line program prints (scenes/framework/WorldHash.h): every body's motion state, bit-exact.
uint64_t HashWorld(const qxWorld* world);

// Describes the first non-finite number in the world's state (bodies, their boxes, manifolds, joints); empty when
// everything is finite.
std::string FirstNonFinite(const qxWorld* world);

// Number of bodies whose awake flag is set.
int32 AwakeBodyCount(const qxWorld* world);
} // namespace qxtest

// A fresh world with gravity (0, -10) and the builders, for a test that makes one world per case inside a loop.
class WorldContext
{
public:
    WorldContext() : m_world(new qxWorld(qxVec2(0.0f, -10.0f))) {}

    qxWorld* World() { return m_world.get(); }

    qxBody* AddGround(float halfWidth = 40.0f, float y = 0.0f) { return qxtest::AddGround(World(), halfWidth, y); }
    qxBody* AddBox(const qxVec2& position, float halfWidth, float halfHeight, qxBodyType type = dynamicBody,
                   float density = 1.0f, float friction = 0.6f, float angle = 0.0f)
    {
        return qxtest::AddBox(World(), position, halfWidth, halfHeight, type, density, friction, angle);
    }
    qxBody* AddCircle(const qxVec2& position, float radius, qxBodyType type = dynamicBody, float density = 1.0f,
                      float restitution = 0.0f)
    {
        return qxtest::AddCircle(World(), position, radius, type, density, restitution);
    }

    void Step(int32 steps = 1) { qxtest::StepWorld(World(), steps); }

    std::unique_ptr<qxWorld> m_world;
};

// The same world context as a gtest fixture: a fresh world per test.
class WorldFixture : public ::testing::Test, public WorldContext
{
};
