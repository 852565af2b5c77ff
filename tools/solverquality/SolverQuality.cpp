// Prints a Markdown table of how the sequential and the wide contact solver behave on the same scenes: how long a
// pyramid takes to fall asleep and how deep its boxes sink, how far a column's top drifts, how far joints stretch,
// the kinetic energy left in a settled stack and the height a perfectly elastic ball keeps. Run it with no argument.
#include "engine/qorvath.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
// Sixty steps make one simulated second. The step counts in Measure depend on this: 120 steps are
// 2 s, 600 are 10 s and 900 are 15 s.
constexpr float kTimeStep = 1.0f / 60.0f;

// Passes the same 8 and 3 on every step, so both solver modes are compared under equal settings.
void Step(qxWorld* world, int steps = 1)
{
    for (int i = 0; i < steps; ++i)
    {
        world->Step(kTimeStep, 8, 3);
    }
}

// Takes half extents: 0.5 and 0.5 give a box 1 wide and 1 high, centred on (x, y).
qxBody* AddBox(qxWorld* world, float x, float y, float hw, float hh, qxBodyType type = dynamicBody,
               float density = 1.0f, float friction = 0.6f)
{
    qxBodyDef bd;
    bd.type = type;
    bd.position.Set(x, y);
    qxBody* body = world->CreateBody(&bd);
    qxPolygonShape shape;
    shape.SetAsBox(hw, hh);
    qxFixtureDef fd;
    fd.shape = &shape;
    fd.density = density;
    fd.friction = friction;
    body->CreateFixture(&fd);
    return body;
}

// Lays a flat edge along y = 0 from x = -40 to 40. The body is returned because the bridge is
// jointed to it at both ends and the ball scene changes its fixture's restitution.
qxBody* AddGround(qxWorld* world)
{
    qxBodyDef bd;
    qxBody* ground = world->CreateBody(&bd);
    qxEdgeShape edge;
    edge.Set(qxVec2(-40.0f, 0.0f), qxVec2(40.0f, 0.0f));
    ground->CreateFixture(&edge, 0.0f);
    return ground;
}

// Sets the mode before any body exists, so a scene runs under one solver from its first step. The
// caller owns the world.
std::unique_ptr<qxWorld> NewWorld(qxSolverMode mode)
{
    std::unique_ptr<qxWorld> world(new qxWorld(qxVec2(0.0f, -10.0f)));
    world->SetSolverMode(mode);
    return world;
}

// The deepest overlap of any touching contact, at the current positions, beyond the shapes' skins.
float MaxPenetration(qxWorld* world)
{
    float deepest = 0.0f;
    for (qxContact* c = world->GetContactList(); c != nullptr; c = c->GetNext())
    {
        // A listed contact need not be touching. Those are skipped, so a world without touching
        // contacts gives 0.
        if (!c->IsTouching())
        {
            continue;
        }
        const qxManifold* m = c->GetManifold();
        // Manifold points are stored relative to the bodies, so the current transforms carry them
        // to where the last step left the shapes.
        const qxTransform& xfA = c->GetFixtureA()->GetBody()->GetTransform();
        const qxTransform& xfB = c->GetFixtureB()->GetBody()->GetTransform();
        float radii = c->GetFixtureA()->GetShape()->m_radius + c->GetFixtureB()->GetShape()->m_radius;
        for (int j = 0; j < m->pointCount; ++j)
        {
            float separation = 0.0f;
            if (m->type == qxManifold::circles)
            {
                // A circle contact has a single point. Centres 0.9 apart with radii of 0.5 each
                // give 0.9 - 1.0 = -0.1, an overlap of 0.1.
                separation = (qxMul(xfB, m->points[0].localPoint) - qxMul(xfA, m->localPoint)).Length() - radii;
            }
            else
            {
                // The manifold type tells which body owns the reference face. That body supplies
                // the plane and its normal, the other one the points measured against it.
                const qxTransform& face = m->type == qxManifold::faceA ? xfA : xfB;
                const qxTransform& other = m->type == qxManifold::faceA ? xfB : xfA;
                qxVec2 normal = qxMul(face.rotation, m->localNormal);
                separation = qxDot(qxMul(other, m->points[j].localPoint) - qxMul(face, m->localPoint), normal) - radii;
            }
            // An overlap is a negative separation, hence the sign change. A gap comes out negative
            // here and cannot raise the maximum.
            deepest = qxMax(deepest, -separation);
        }
    }
    return deepest;
}

// Adds the linear and the rotational share of each body. A stack at perfect rest gives 0, so what
// remains is the solver's jitter.
float KineticEnergy(qxWorld* world)
{
    float energy = 0.0f;
    for (qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        qxVec2 v = b->GetLinearVelocity();
        float w = b->GetAngularVelocity();
        energy += 0.5f * b->GetMass() * qxDot(v, v) + 0.5f * b->GetInertia() * w * w;
    }
    return energy;
}

// Leaves static bodies out, so 0 means that everything able to move is asleep. The pyramid loop
// ends on that.
int AwakeCount(qxWorld* world)
{
    int awake = 0;
    for (qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        awake += b->GetType() != staticBody && b->IsAwake() ? 1 : 0;
    }
    return awake;
}

// A revolute joint that holds exactly has both anchors at one point, so their distance is its
// error. This would not suit a joint with a rest length.
float MaxJointSeparation(qxWorld* world)
{
    float most = 0.0f;
    for (qxJoint* j = world->GetJointList(); j != nullptr; j = j->GetNext())
    {
        most = qxMax(most, (j->GetAnchorB() - j->GetAnchorA()).Length());
    }
    return most;
}

// One solver's results, in metres, seconds and joules; main scales lengths and energy by 1000.
// bounceHeight is a plain ratio.
struct Figures
{
    float pyramidSleepSeconds;
    float pyramidPenetration;
    float columnDrift;
    float columnPenetration;
    float bridgeStretch;
    float chainStretch;
    float stackEnergy;
    float bounceHeight;
};

// Runs six scenes under one solver. Each has its own block and world, which is destroyed at the
// closing brace, so only the figures outlive a scene.
Figures Measure(qxSolverMode mode)
{
    // The braces zero every figure, which the running maxima below need as their starting value.
    Figures f{};
    {
        std::unique_ptr<qxWorld> world = NewWorld(mode);
        AddGround(world.get());
        for (int row = 0; row < 20; ++row)
        {
            for (int i = row; i < 20; ++i)
            {
                // Row r has 20 - r boxes, 210 in all. Each row shifts by 0.5625, half the spacing
                // of 1.125, so a box sits above the gap between two others. Rows are 1.25 apart,
                // so there is a gap of 0.25 to fall through.
                AddBox(world.get(), -7.0f + 0.5625f * row + 1.125f * (i - row), 0.75f + 1.25f * row, 0.5f, 0.5f,
                       dynamicBody, 5.0f, 0.2f);
            }
        }
        int step = 0;
        // The first step runs whatever the awake count says. A pyramid that never falls asleep
        // stops at 3600 steps and is reported as 60 s.
        for (; step < 3600 && (step == 0 || AwakeCount(world.get()) > 0); ++step)
        {
            Step(world.get());
            // Skips the first two seconds, when boxes are still landing and impacts would hide the
            // resting overlap.
            if (step >= 120)
            {
                f.pyramidPenetration = qxMax(f.pyramidPenetration, MaxPenetration(world.get()));
            }
        }
        f.pyramidSleepSeconds = step * kTimeStep;
    }
    {
        std::unique_ptr<qxWorld> world = NewWorld(mode);
        AddGround(world.get());
        qxBody* top = nullptr;
        for (int i = 0; i < 20; ++i)
        {
            top = AddBox(world.get(), 0.0f, 0.5f + i, 0.5f, 0.5f);
        }
        // A sleeping column would stop drifting, so sleep is switched off to keep the solver at
        // work for the full ten seconds.
        world->SetAllowSleeping(false);
        for (int step = 0; step < 600; ++step)
        {
            Step(world.get());
            if (step >= 120)
            {
                f.columnPenetration = qxMax(f.columnPenetration, MaxPenetration(world.get()));
            }
        }
        // The column is built at x = 0, so the top box's x is the drift itself.
        f.columnDrift = qxAbs(top->GetPosition().x);
    }
    {
        std::unique_ptr<qxWorld> world = NewWorld(mode);
        qxBody* ground = AddGround(world.get());
        qxBody* prev = ground;
        for (int i = 0; i < 30; ++i)
        {
            qxBody* plank = AddBox(world.get(), -14.5f + i, 5.0f, 0.5f, 0.125f, dynamicBody, 20.0f, 0.2f);
            qxRevoluteJointDef jd;
            // Plank i is 1 long and centred at -14.5 + i, so this joint sits at its left end,
            // where the previous plank stops. The first one ties to the ground body.
            jd.Initialize(prev, plank, qxVec2(-15.0f + i, 5.0f));
            world->CreateJoint(&jd);
            prev = plank;
        }
        qxRevoluteJointDef jd;
        // Closes the bridge: the last plank is centred at 14.5 and ends at x = 15.
        jd.Initialize(prev, ground, qxVec2(15.0f, 5.0f));
        world->CreateJoint(&jd);
        for (int i = 0; i < 10; ++i)
        {
            AddBox(world.get(), -6.0f + 1.2f * i, 6.0f, 0.4f, 0.4f, dynamicBody, 2.0f);
        }
        for (int step = 0; step < 600; ++step)
        {
            Step(world.get());
            f.bridgeStretch = qxMax(f.bridgeStretch, MaxJointSeparation(world.get()));
        }
    }
    {
        std::unique_ptr<qxWorld> world = NewWorld(mode);
        qxBodyDef bd;
        qxBody* prev = world->CreateBody(&bd);
        // The post reaches from y = -23 to -7 around x = 10. The chain starts level, 40 long, and
        // swings down from the origin on to it.
        AddBox(world.get(), 10.0f, -15.0f, 0.5f, 8.0f, staticBody);
        for (int i = 0; i < 40; ++i)
        {
            qxBody* link = AddBox(world.get(), 0.5f + i, 0.0f, 0.5f, 0.125f, dynamicBody, 20.0f, 0.2f);
            qxRevoluteJointDef jd;
            jd.Initialize(prev, link, qxVec2(1.0f * i, 0.0f));
            world->CreateJoint(&jd);
            prev = link;
        }
        for (int step = 0; step < 600; ++step)
        {
            Step(world.get());
            f.chainStretch = qxMax(f.chainStretch, MaxJointSeparation(world.get()));
        }
    }
    {
        std::unique_ptr<qxWorld> world = NewWorld(mode);
        world->SetAllowSleeping(false);
        AddGround(world.get());
        for (int i = 0; i < 10; ++i)
        {
            AddBox(world.get(), 0.0f, 0.5f + i, 0.5f, 0.5f);
        }
        // Five seconds to settle, so the maximum that follows covers the standing stack and not
        // its start.
        Step(world.get(), 300);
        for (int step = 0; step < 300; ++step)
        {
            Step(world.get());
            f.stackEnergy = qxMax(f.stackEnergy, KineticEnergy(world.get()));
        }
    }
    {
        std::unique_ptr<qxWorld> world = NewWorld(mode);
        AddGround(world.get())->GetFixtureList()->SetRestitution(1.0f);
        qxBodyDef bd;
        bd.type = dynamicBody;
        // The centre starts 5 above its resting height of 0.5. The peak formula below divides by
        // that 5, so the two must change together.
        bd.position.Set(0.0f, 5.5f);
        qxBody* ball = world->CreateBody(&bd);
        qxCircleShape circle;
        circle.m_radius = 0.5f;
        qxFixtureDef fd;
        fd.shape = &circle;
        fd.density = 1.0f;
        fd.restitution = 1.0f;
        ball->CreateFixture(&fd);
        // The lowest of the peaks after the first bounce, as a share of the drop height.
        float lowest = 1e9f;
        float prevV = 0.0f;
        for (int step = 0; step < 900; ++step)
        {
            Step(world.get());
            float v = ball->GetLinearVelocity().y;
            // A peak is the step where the speed turns from up to down. prevV starts at 0 and the
            // ball first falls, so the release does not count as one.
            if (prevV > 0.0f && v <= 0.0f)
            {
                // A peak at y = 5 gives (5 - 0.5) / 5 = 0.9.
                lowest = qxMin(lowest, (ball->GetPosition().y - 0.5f) / 5.0f);
            }
            prevV = v;
        }
        f.bounceHeight = lowest;
    }
    return f;
}
} // namespace

int main()
{
    Figures s = Measure(qxSolverMode::sequential);
    Figures w = Measure(qxSolverMode::wide);
    std::printf("| figure | sequential | wide |\n|---|---:|---:|\n");
    // The box counts and durations in these labels are plain text and have to follow any change to
    // the scenes in Measure.
    std::printf("| pyramid (210 boxes): time to sleep, s | %.2f | %.2f |\n", s.pyramidSleepSeconds,
                w.pyramidSleepSeconds);
    std::printf("| pyramid: deepest overlap after 2 s, mm | %.2f | %.2f |\n", 1000.0f * s.pyramidPenetration,
                1000.0f * w.pyramidPenetration);
    std::printf("| column of 20: top's sideways drift after 10 s, mm | %.1f | %.1f |\n", 1000.0f * s.columnDrift,
                1000.0f * w.columnDrift);
    std::printf("| column of 20: deepest overlap after 2 s, mm | %.2f | %.2f |\n", 1000.0f * s.columnPenetration,
                1000.0f * w.columnPenetration);
    std::printf("| loaded bridge (30 planks): largest joint gap, mm | %.1f | %.1f |\n", 1000.0f * s.bridgeStretch,
                1000.0f * w.bridgeStretch);
    std::printf("| chain (40 links) whipping on a post: largest joint gap, mm | %.1f | %.1f |\n",
                1000.0f * s.chainStretch, 1000.0f * w.chainStretch);
    std::printf("| settled stack of 10: largest kinetic energy over 5 s, mJ | %.4f | %.4f |\n", 1000.0f * s.stackEnergy,
                1000.0f * w.stackEnergy);
    std::printf("| restitution 1: lowest peak over 15 s, share of the drop | %.3f | %.3f |\n", s.bounceHeight,
                w.bounceHeight);
    return 0;
}
