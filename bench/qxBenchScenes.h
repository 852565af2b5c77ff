// The worlds the benchmarks step, as plain descriptions (so that a peer engine can build the same ones), and
// their Qorvath build.
#pragma once

#include "engine/qorvath.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace qxbench
{

constexpr float kTimeStep = 1.0f / 60.0f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kFriction = 0.6f;
constexpr float kDensity = 1.0f;

// A world description shared by both engines: static segments and dynamic boxes and circles.
struct Segment
{
    float x1, y1, x2, y2;
};
struct Box
{
    float x, y, halfWidth, halfHeight;
};
struct Ball
{
    float x, y, radius;
};
struct Scene
{
    std::vector<Segment> ground;
    std::vector<Box> boxes;
    std::vector<Ball> balls;
    // A hanging chain: link i is boxes[chainFirst + i]; link 0 hangs from (chainPivotX, chainPivotY).
    int chainFirst = -1;
    int chainLinks = 0;
    float chainPivotX = 0.0f, chainPivotY = 0.0f;
    int BodyCount() const { return int(boxes.size() + balls.size()); }
};

inline Scene Pyramid()
{
    Scene s;
    s.ground.push_back({-40.0f, 0.0f, 40.0f, 0.0f});
    const int rows = 20;
    for (int row = 0; row < rows; ++row)
    {
        const int count = rows - row;
        for (int i = 0; i < count; ++i)
        {
            s.boxes.push_back({(i - 0.5f * (count - 1)) * 1.05f, 0.5f + row * 1.0f, 0.5f, 0.5f});
        }
    }
    return s;
}

// Columns of boxes standing on a wide ground.
inline Scene Grid(int bodies, int perColumn)
{
    Scene s;
    const int columns = (bodies + perColumn - 1) / perColumn;
    const float width = columns * 1.5f;
    s.ground.push_back({-0.5f * width - 10.0f, 0.0f, 0.5f * width + 10.0f, 0.0f});
    for (int c = 0; c < columns; ++c)
    {
        for (int r = 0; r < perColumn && int(s.boxes.size()) < bodies; ++r)
        {
            s.boxes.push_back({-0.5f * width + c * 1.5f, 0.5f + r * 1.0f, 0.5f, 0.5f});
        }
    }
    return s;
}

// Circles dropped in a grid over an open box; they pour in and pile up.
inline Scene Circles()
{
    Scene s;
    s.ground.push_back({-20.0f, 0.0f, 20.0f, 0.0f});
    s.ground.push_back({-20.0f, 0.0f, -20.0f, 40.0f});
    s.ground.push_back({20.0f, 0.0f, 20.0f, 40.0f});
    for (int i = 0; i < 1000; ++i)
    {
        const int row = i / 25, col = i % 25;
        s.balls.push_back({-18.0f + col * 1.5f + 0.3f * (row % 2), 2.0f + row * 1.2f, 0.5f});
    }
    return s;
}

inline Scene Chain()
{
    Scene s;
    s.chainFirst = 0;
    s.chainLinks = 40;
    s.chainPivotX = 0.0f;
    s.chainPivotY = 30.0f;
    // Horizontal links 1 m long, starting at the pivot, so the chain swings down.
    for (int i = 0; i < s.chainLinks; ++i)
    {
        s.boxes.push_back({0.5f + i * 1.0f, 30.0f, 0.5f, 0.125f});
    }
    return s;
}

// A dynamic body's place after some steps.
struct Pose
{
    double x, y, angle;
};

// ---- Qorvath ----------------------------------------------------------------------------------

// How a Qorvath world is set up beyond its scene. Every Qorvath world of this file is made through one of
// these, so a variant (another solver mode, a number of workers) is one more entry in QorvathConfigs(), and
// its label is the first part of its benchmarks' names ("<label>/<world>").
struct QorvathConfig
{
    const char* label;
    void (*setUp)(qxWorld* world);
};

inline const std::vector<QorvathConfig>& QorvathConfigs()
{
    static const std::vector<QorvathConfig> configs = {
        {"qorvath", [](qxWorld*) {}},
        {"qorvath_wide", [](qxWorld* world) { world->SetSolverMode(qxSolverMode::wide); }},
    };
    return configs;
}

struct QorvathWorld
{
    std::unique_ptr<qxWorld> world;

    QorvathWorld(const Scene& s, const QorvathConfig& config)
    {
        world.reset(new qxWorld(qxVec2(0.0f, -10.0f)));
        world->SetAllowSleeping(false);
        // Nothing here reads the profile (the peer keeps none).
        world->SetProfiling(false);
        config.setUp(world.get());
        qxBodyDef groundDef;
        qxBody* ground = world->CreateBody(&groundDef);
        for (const Segment& g : s.ground)
        {
            qxEdgeShape edge;
            edge.Set(qxVec2(g.x1, g.y1), qxVec2(g.x2, g.y2));
            qxFixtureDef fd;
            fd.shape = &edge;
            fd.friction = kFriction;
            ground->CreateFixture(&fd);
        }
        std::vector<qxBody*> boxes;
        for (const Box& b : s.boxes)
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(b.x, b.y);
            qxBody* body = world->CreateBody(&bd);
            qxPolygonShape shape;
            shape.SetAsBox(b.halfWidth, b.halfHeight);
            qxFixtureDef fd;
            fd.shape = &shape;
            fd.density = kDensity;
            fd.friction = kFriction;
            body->CreateFixture(&fd);
            boxes.push_back(body);
        }
        for (const Ball& b : s.balls)
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(b.x, b.y);
            qxBody* body = world->CreateBody(&bd);
            qxCircleShape shape;
            shape.m_radius = b.radius;
            qxFixtureDef fd;
            fd.shape = &shape;
            fd.density = kDensity;
            fd.friction = kFriction;
            body->CreateFixture(&fd);
        }
        qxBody* previous = ground;
        for (int i = 0; i < s.chainLinks; ++i)
        {
            qxRevoluteJointDef jd;
            jd.Initialize(previous, boxes[s.chainFirst + i], qxVec2(s.chainPivotX + i * 1.0f, s.chainPivotY));
            world->CreateJoint(&jd);
            previous = boxes[s.chainFirst + i];
        }
    }

    void Step() { world->Step(kTimeStep, kVelocityIterations, kPositionIterations); }

    // The body list starts with the newest body; the scene's order is the reverse.
    std::vector<Pose> Poses() const
    {
        std::vector<Pose> poses;
        for (const qxBody* b = world->GetBodyList(); b; b = b->GetNext())
        {
            if (b->GetType() == dynamicBody)
            {
                poses.push_back({b->GetPosition().x, b->GetPosition().y, b->GetAngle()});
            }
        }
        std::reverse(poses.begin(), poses.end());
        return poses;
    }
};

// The scene as a Qorvath world of the default set-up, without sleeping.
inline std::unique_ptr<qxWorld> BuildWorld(const Scene& s)
{
    return std::move(QorvathWorld(s, QorvathConfigs().front()).world);
}
} // namespace qxbench
