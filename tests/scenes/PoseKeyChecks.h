#pragma once

#include "scenes/framework/Test.h"

#include <gtest/gtest.h>

#include <memory>

// The scenes that hold box B themselves steer it with the same keys; each key is checked on a fresh scene: the pose
// moves by the key's step, and B's transform is rebuilt from the pose after every key, handled or not.
template <typename Scene> void ExpectPoseKeysSteerB()
{
    struct Case
    {
        unsigned char key;
        float dx, dy, dAngle;
    };
    const Case cases[] = {
        {'a', -0.1f, 0.0f, 0.0f}, {'d', 0.1f, 0.0f, 0.0f},        {'s', 0.0f, -0.1f, 0.0f},
        {'w', 0.0f, 0.1f, 0.0f},  {'q', 0.0f, 0.0f, 0.31415927f}, {'e', 0.0f, 0.0f, -0.31415927f},
        {'A', 0.0f, 0.0f, 0.0f},  {'x', 0.0f, 0.0f, 0.0f},        {'1', 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<Scene> scene(new Scene);
        const qxVec2 p0 = scene->m_positionB;
        const float a0 = scene->m_angleB;
        scene->Keyboard(c.key);
        EXPECT_EQ(scene->m_positionB.x, p0.x + c.dx) << c.key;
        EXPECT_EQ(scene->m_positionB.y, p0.y + c.dy) << c.key;
        EXPECT_EQ(scene->m_angleB, a0 + c.dAngle) << c.key;

        // Set behind the scene's back, the pose reaches the transform with the next key.
        scene->m_positionB.Set(1.0f, 2.0f);
        scene->m_angleB = 0.75f;
        scene->Keyboard(c.key);
        qxTransform expected;
        expected.Set(scene->m_positionB, scene->m_angleB);
        EXPECT_EQ(scene->m_transformB.position.x, expected.position.x) << c.key;
        EXPECT_EQ(scene->m_transformB.position.y, expected.position.y) << c.key;
        EXPECT_EQ(scene->m_transformB.rotation.sine, expected.rotation.sine) << c.key;
        EXPECT_EQ(scene->m_transformB.rotation.cosine, expected.rotation.cosine) << c.key;
    }
}
