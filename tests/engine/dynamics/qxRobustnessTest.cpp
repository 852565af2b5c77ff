// Bad and extreme input must give a defined outcome: no crash, no endless loop, no NaN or infinity that spreads
// through a world. Random worlds are built and abused from fixed seeds, so every failure reproduces exactly.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/collision/qxCollision.h"
#include "engine/collision/qxDistance.h"
#include "engine/collision/qxTimeOfImpact.h"
#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxDistanceJoint.h"
#include "engine/joints/qxFrictionJoint.h"
#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxMouseJoint.h"
#include "engine/joints/qxPrismaticJoint.h"
#include "engine/joints/qxPulleyJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "engine/joints/qxRopeJoint.h"
#include "engine/joints/qxWeldJoint.h"
#include "engine/joints/qxWheelJoint.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/WorldFixture.h"

namespace
{
// splitmix64: the same sequence on every platform and standard library.
class Random
{
public:
    explicit Random(uint64_t seed) : m_state(seed) {}

    uint64_t Next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // In [0, n).
    int32 Index(int32 n) { return int32(Next() % uint64_t(n)); }
    // In [0, 1).
    float Unit() { return float(Next() >> 40) * (1.0f / 16777216.0f); }
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    bool Chance(float p) { return Unit() < p; }
    qxVec2 Vec(float lo, float hi) { return qxVec2(Range(lo, hi), Range(lo, hi)); }

private:
    uint64_t m_state;
};

bool Finite(float x)
{
    return std::isfinite(x);
}

bool Finite(const qxVec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

using qxtest::FirstNonFinite;

std::vector<qxBody*> Bodies(qxWorld* world)
{
    std::vector<qxBody*> bodies;
    for (qxBody* b = world->GetBodyList(); b; b = b->GetNext())
    {
        bodies.push_back(b);
    }
    return bodies;
}

std::vector<qxJoint*> Joints(qxWorld* world)
{
    std::vector<qxJoint*> joints;
    for (qxJoint* j = world->GetJointList(); j; j = j->GetNext())
    {
        joints.push_back(j);
    }
    return joints;
}

bool Touches(const qxJoint* joint, const qxBody* body)
{
    return joint->GetBodyA() == body || joint->GetBodyB() == body;
}

// A gear must go before the joints it couples; destroying a body destroys its joints, so drop the gears first.
void DestroyGearsOn(qxWorld* world, const qxBody* body, const qxJoint* joint)
{
    for (qxJoint* j : Joints(world))
    {
        if (j->GetType() != gearJoint)
        {
            continue;
        }
        qxGearJoint* gear = static_cast<qxGearJoint*>(j);
        const qxJoint* j1 = gear->GetJoint1();
        const qxJoint* j2 = gear->GetJoint2();
        const bool hit = (joint != nullptr && (j1 == joint || j2 == joint)) ||
                         (body != nullptr && (Touches(j1, body) || Touches(j2, body) || Touches(gear, body)));
        if (hit)
        {
            world->DestroyJoint(gear);
        }
    }
}

// One shape of a random kind and size, from thin slivers and specks to very large pieces.
void AddRandomFixture(Random& rnd, qxBody* body)
{
    qxFixtureDef fd;
    fd.density = rnd.Chance(0.15f) ? 0.0f : rnd.Range(0.1f, 5.0f);
    fd.friction = rnd.Range(0.0f, 1.0f);
    fd.restitution = rnd.Chance(0.2f) ? rnd.Range(0.0f, 1.0f) : 0.0f;
    fd.isSensor = rnd.Chance(0.1f);
    fd.filter.groupIndex = int16(rnd.Index(5) - 2);
    fd.filter.categoryBits = uint16(1u << rnd.Index(4));
    fd.filter.maskBits = rnd.Chance(0.8f) ? uint16(0xFFFF) : uint16(rnd.Next() & 0xFFFF);

    // From a centimetre speck to a 40 m slab.
    const float scales[] = {0.01f, 0.05f, 0.3f, 1.0f, 3.0f, 40.0f};
    const float scale = scales[rnd.Index(6)];
    const qxVec2 offset = rnd.Chance(0.3f) ? rnd.Vec(-scale, scale) : qxVec2(0.0f, 0.0f);

    switch (rnd.Index(8))
    {
    case 0:
    case 1:
    {
        qxCircleShape circle;
        circle.m_radius = rnd.Chance(0.1f) ? 0.0f : scale * rnd.Range(0.2f, 1.0f);
        circle.m_p = offset;
        fd.shape = &circle;
        body->CreateFixture(&fd);
        break;
    }
    case 2:
    case 3:
    {
        qxPolygonShape box;
        float hx = scale * rnd.Range(0.2f, 1.0f);
        float hy = scale * rnd.Range(0.2f, 1.0f);
        if (rnd.Chance(0.3f))
        {
            hy = qxMax(0.01f * hx, 0.005f); // sliver
        }
        box.SetAsBox(hx, hy, offset, rnd.Range(-3.0f, 3.0f));
        fd.shape = &box;
        body->CreateFixture(&fd);
        break;
    }
    case 4:
    case 5:
    {
        qxVec2 points[qx_polygonVertexCapacity];
        const int32 count = 3 + rnd.Index(qx_polygonVertexCapacity - 2);
        for (int32 i = 0; i < count; ++i)
        {
            points[i] = offset + rnd.Vec(-scale, scale);
        }
        if (rnd.Chance(0.2f))
        {
            // Nearly collinear: a long thin triangle fan.
            for (int32 i = 0; i < count; ++i)
            {
                points[i].y = offset.y + 1e-4f * scale * rnd.Unit();
            }
        }
        qxPolygonShape polygon;
        polygon.Set(points, count);
        fd.shape = &polygon;
        body->CreateFixture(&fd);
        break;
    }
    case 6:
    {
        qxEdgeShape edge;
        const qxVec2 v1 = offset + rnd.Vec(-scale, scale);
        const qxVec2 v2 = rnd.Chance(0.2f) ? v1 : offset + rnd.Vec(-scale, scale);
        edge.Set(v1, v2);
        fd.shape = &edge;
        body->CreateFixture(&fd);
        break;
    }
    default:
    {
        qxVec2 points[6];
        const int32 count = 2 + rnd.Index(5);
        for (int32 i = 0; i < count; ++i)
        {
            points[i] = offset + qxVec2(scale * float(i), scale * rnd.Range(-1.0f, 1.0f));
        }
        qxChainShape chain;
        if (count >= 3 && rnd.Chance(0.5f))
        {
            chain.CreateLoop(points, count);
        }
        else
        {
            chain.CreateChain(points, count);
        }
        fd.shape = &chain;
        body->CreateFixture(&fd);
        break;
    }
    }
}

qxBody* AddRandomBody(Random& rnd, qxWorld* world)
{
    qxBodyDef bd;
    const int32 kind = rnd.Index(10);
    bd.type = kind < 7 ? dynamicBody : (kind < 9 ? kinematicBody : staticBody);
    bd.position = rnd.Vec(-30.0f, 30.0f);
    bd.angle = rnd.Range(-10.0f, 10.0f);
    const float speeds[] = {0.0f, 5.0f, 100.0f, 2000.0f};
    bd.linearVelocity = rnd.Vec(-1.0f, 1.0f);
    bd.linearVelocity *= speeds[rnd.Index(4)];
    bd.angularVelocity = rnd.Range(-1.0f, 1.0f) * speeds[rnd.Index(4)];
    bd.linearDamping = rnd.Chance(0.2f) ? rnd.Range(0.0f, 5.0f) : 0.0f;
    bd.angularDamping = rnd.Chance(0.2f) ? rnd.Range(0.0f, 5.0f) : 0.0f;
    bd.bullet = rnd.Chance(0.2f);
    bd.fixedRotation = rnd.Chance(0.1f);
    bd.allowSleep = rnd.Chance(0.8f);
    bd.awake = rnd.Chance(0.9f);
    bd.active = rnd.Chance(0.95f);
    bd.gravityScale = rnd.Chance(0.1f) ? rnd.Range(-2.0f, 2.0f) : 1.0f;
    qxBody* body = world->CreateBody(&bd);
    const int32 fixtures = rnd.Index(4); // none at times: a bare body
    for (int32 i = 0; i < fixtures; ++i)
    {
        AddRandomFixture(rnd, body);
    }
    return body;
}

qxBody* PickBody(Random& rnd, const std::vector<qxBody*>& bodies)
{
    return bodies.empty() ? nullptr : bodies[rnd.Index(int32(bodies.size()))];
}

void AddRandomJoint(Random& rnd, qxWorld* world)
{
    std::vector<qxBody*> bodies = Bodies(world);
    if (bodies.size() < 2)
    {
        return;
    }
    // Joints link neighbours: a light body hinged tens of metres from its centre makes the solver's matrices so
    // ill-conditioned that its velocities overflow the float range, which no solver of this kind survives.
    qxBody* a = PickBody(rnd, bodies);
    std::vector<qxBody*> near;
    for (qxBody* b : bodies)
    {
        bool joined = false;
        for (const qxJointLink* link = a->GetJointList(); link; link = link->next)
        {
            joined = joined || link->other == b;
        }
        // One joint per pair: two joints fighting over one pair (a hinge and a slider, say) is a contradiction
        // the position solver cannot settle, and its corrections grow without bound.
        if (b != a && !joined && qxDistance(a->GetPosition(), b->GetPosition()) < 4.0f)
        {
            near.push_back(b);
        }
    }
    qxBody* b = PickBody(rnd, near);
    if (b == nullptr)
    {
        return;
    }
    const qxVec2 pa = a->GetPosition();
    const qxVec2 pb = b->GetPosition();
    // Anchors at the same point at times: zero-length distance and rope joints, coincident pulley anchors.
    const qxVec2 anchor = rnd.Chance(0.2f) ? pa : pa + rnd.Vec(-1.0f, 1.0f);
    const qxVec2 axis = rnd.Chance(0.1f) ? qxVec2(0.0f, 0.0f) : rnd.Vec(-1.0f, 1.0f);
    const bool collide = rnd.Chance(0.3f);

    switch (rnd.Index(10))
    {
    case 0:
    {
        qxRevoluteJointDef jd;
        jd.Initialize(a, b, anchor);
        jd.enableLimit = rnd.Chance(0.5f);
        jd.lowerAngle = rnd.Range(-2.0f, 0.5f);
        jd.upperAngle = rnd.Chance(0.2f) ? jd.lowerAngle : rnd.Range(-0.5f, 2.0f);
        jd.enableMotor = rnd.Chance(0.5f);
        jd.motorSpeed = rnd.Range(-50.0f, 50.0f);
        jd.maxMotorTorque = rnd.Range(0.0f, 1e4f);
        jd.collideConnected = collide;
        world->CreateJoint(&jd);
        break;
    }
    case 1:
    {
        qxPrismaticJointDef jd;
        jd.Initialize(a, b, anchor, axis);
        jd.enableLimit = rnd.Chance(0.5f);
        jd.lowerTranslation = rnd.Range(-2.0f, 0.5f);
        jd.upperTranslation = rnd.Chance(0.2f) ? jd.lowerTranslation : rnd.Range(-0.5f, 2.0f);
        jd.enableMotor = rnd.Chance(0.5f);
        jd.motorSpeed = rnd.Range(-50.0f, 50.0f);
        jd.maxMotorForce = rnd.Range(0.0f, 1e4f);
        jd.collideConnected = collide;
        world->CreateJoint(&jd);
        break;
    }
    case 2:
    {
        qxDistanceJointDef jd;
        jd.Initialize(a, b, anchor, rnd.Chance(0.2f) ? anchor : pb);
        jd.frequencyHz = rnd.Chance(0.5f) ? 0.0f : rnd.Range(0.1f, 30.0f);
        jd.dampingRatio = rnd.Range(0.0f, 2.0f);
        jd.collideConnected = collide;
        world->CreateJoint(&jd);
        break;
    }
    case 3:
    {
        qxPulleyJointDef jd;
        const qxVec2 ga = pa + qxVec2(0.0f, rnd.Range(0.0f, 5.0f));
        const qxVec2 gb = pb + qxVec2(0.0f, rnd.Range(0.0f, 5.0f));
        jd.Initialize(a, b, ga, gb, anchor, pb, rnd.Range(0.2f, 5.0f));
        jd.collideConnected = collide;
        world->CreateJoint(&jd);
        break;
    }
    case 4:
    {
        qxMouseJointDef jd;
        jd.bodyA = a;
        jd.bodyB = b;
        jd.target = pb + rnd.Vec(-2.0f, 2.0f);
        jd.maxForce = rnd.Range(0.0f, 1e5f);
        jd.frequencyHz = rnd.Chance(0.1f) ? 0.0f : rnd.Range(0.5f, 30.0f);
        jd.dampingRatio = rnd.Range(0.0f, 2.0f);
        world->CreateJoint(&jd);
        break;
    }
    case 5:
    {
        qxWheelJointDef jd;
        jd.Initialize(a, b, anchor, axis);
        jd.enableMotor = rnd.Chance(0.5f);
        jd.motorSpeed = rnd.Range(-50.0f, 50.0f);
        jd.maxMotorTorque = rnd.Range(0.0f, 1e4f);
        jd.frequencyHz = rnd.Chance(0.3f) ? 0.0f : rnd.Range(0.1f, 30.0f);
        jd.dampingRatio = rnd.Range(0.0f, 2.0f);
        jd.collideConnected = collide;
        world->CreateJoint(&jd);
        break;
    }
    case 6:
    {
        qxWeldJointDef jd;
        jd.Initialize(a, b, anchor);
        jd.frequencyHz = rnd.Chance(0.5f) ? 0.0f : rnd.Range(0.1f, 30.0f);
        jd.dampingRatio = rnd.Range(0.0f, 2.0f);
        jd.collideConnected = collide;
        world->CreateJoint(&jd);
        break;
    }
    case 7:
    {
        qxFrictionJointDef jd;
        jd.Initialize(a, b, anchor);
        jd.maxForce = rnd.Range(0.0f, 1e3f);
        jd.maxTorque = rnd.Range(0.0f, 1e3f);
        jd.collideConnected = collide;
        world->CreateJoint(&jd);
        break;
    }
    case 8:
    {
        qxRopeJointDef jd;
        jd.bodyA = a;
        jd.bodyB = b;
        jd.localAnchorA = a->GetLocalPoint(anchor);
        jd.localAnchorB.SetZero();
        jd.maxLength = rnd.Chance(0.2f) ? 0.0f : rnd.Range(0.1f, 10.0f);
        jd.collideConnected = collide;
        world->CreateJoint(&jd);
        break;
    }
    default:
    {
        // A gear over two hinges or sliders; its bodies are the second bodies of the joints it couples.
        std::vector<qxJoint*> candidates;
        for (qxJoint* j : Joints(world))
        {
            if (j->GetType() == revoluteJoint || j->GetType() == prismaticJoint)
            {
                candidates.push_back(j);
            }
        }
        if (candidates.size() < 2)
        {
            break;
        }
        qxJoint* j1 = candidates[rnd.Index(int32(candidates.size()))];
        qxJoint* j2 = candidates[rnd.Index(int32(candidates.size()))];
        if (j1 == j2 || j1->GetBodyB() == j2->GetBodyB())
        {
            break;
        }
        qxGearJointDef jd;
        jd.joint1 = j1;
        jd.joint2 = j2;
        jd.bodyA = j1->GetBodyB();
        jd.bodyB = j2->GetBodyB();
        jd.ratio = rnd.Chance(0.1f) ? 0.0f : rnd.Range(-3.0f, 3.0f);
        world->CreateJoint(&jd);
        break;
    }
    }
}

// One random change between steps.
void Mutate(Random& rnd, qxWorld* world)
{
    std::vector<qxBody*> bodies = Bodies(world);
    qxBody* body = PickBody(rnd, bodies);
    switch (rnd.Index(17))
    {
    case 0:
        AddRandomBody(rnd, world);
        break;
    case 1:
        AddRandomJoint(rnd, world);
        break;
    case 2:
        if (body != nullptr)
        {
            DestroyGearsOn(world, body, nullptr);
            world->DestroyBody(body);
        }
        break;
    case 3:
    {
        std::vector<qxJoint*> joints = Joints(world);
        if (!joints.empty())
        {
            qxJoint* joint = joints[rnd.Index(int32(joints.size()))];
            DestroyGearsOn(world, nullptr, joint);
            // The gear itself may just have gone.
            for (qxJoint* j = world->GetJointList(); j; j = j->GetNext())
            {
                if (j == joint)
                {
                    world->DestroyJoint(joint);
                    break;
                }
            }
        }
        break;
    }
    case 4:
        if (body != nullptr && body->GetFixtureList() != nullptr)
        {
            body->DestroyFixture(body->GetFixtureList());
        }
        break;
    case 5:
        if (body != nullptr)
        {
            AddRandomFixture(rnd, body);
        }
        break;
    case 6:
        if (body != nullptr)
        {
            // A jointed body moves only a little: kilometres from its partner, the lever arm overflows the solver.
            const float reach[] = {1.0f, 1e4f, 1e6f, 1e9f};
            const int32 choices = body->GetJointList() != nullptr ? 1 : 4;
            body->SetTransform(reach[rnd.Index(choices)] * rnd.Vec(-1.0f, 1.0f), rnd.Range(-1e3f, 1e3f));
        }
        break;
    case 7:
        if (body != nullptr)
        {
            body->SetType(qxBodyType(rnd.Index(3)));
        }
        break;
    case 8:
        if (body != nullptr)
        {
            body->SetActive(!body->IsActive());
        }
        break;
    case 9:
        if (body != nullptr && body->GetFixtureList() != nullptr)
        {
            qxFilter filter;
            filter.groupIndex = int16(rnd.Index(5) - 2);
            filter.categoryBits = uint16(1u << rnd.Index(4));
            filter.maskBits = uint16(rnd.Next() & 0xFFFF);
            body->GetFixtureList()->SetFilterData(filter);
        }
        break;
    case 10:
        if (body != nullptr && body->GetFixtureList() != nullptr)
        {
            qxFixture* f = body->GetFixtureList();
            f->SetSensor(!f->IsSensor());
        }
        break;
    case 11:
        if (body != nullptr)
        {
            const float speeds[] = {1.0f, 100.0f, 1e4f};
            const float speed = speeds[rnd.Index(3)];
            body->SetLinearVelocity(rnd.Vec(-speed, speed));
            body->SetAngularVelocity(rnd.Range(-speed, speed));
        }
        break;
    case 12:
        if (body != nullptr)
        {
            body->ApplyLinearImpulse(rnd.Vec(-1e3f, 1e3f), body->GetWorldCenter() + rnd.Vec(-1.0f, 1.0f));
            body->ApplyTorque(rnd.Range(-1e4f, 1e4f));
            body->ApplyForce(rnd.Vec(-1e4f, 1e4f), body->GetPosition());
        }
        break;
    case 13:
        if (body != nullptr)
        {
            body->SetBullet(!body->IsBullet());
            body->SetAwake(rnd.Chance(0.5f));
        }
        break;
    case 14:
        if (body != nullptr && body->GetFixtureList() != nullptr)
        {
            body->GetFixtureList()->SetDensity(rnd.Chance(0.3f) ? 0.0f : rnd.Range(0.1f, 10.0f));
            body->ResetMassData();
        }
        break;
    case 15:
        // A mouse joint's target yanked far away.
        for (qxJoint* j = world->GetJointList(); j; j = j->GetNext())
        {
            if (j->GetType() == mouseJoint)
            {
                qxMouseJoint* mouse = static_cast<qxMouseJoint*>(j);
                mouse->SetTarget(mouse->GetTarget() + rnd.Vec(-1e3f, 1e3f));
                break;
            }
        }
        break;
    default:
        world->SetAllowSleeping(rnd.Chance(0.7f));
        world->SetWarmStarting(rnd.Chance(0.8f));
        world->SetContinuousPhysics(rnd.Chance(0.8f));
        world->SetSubStepping(rnd.Chance(0.2f));
        break;
    }
}

void BuildStatics(Random& rnd, qxWorld* world)
{
    qxtest::AddGround(world, 60.0f, -20.0f);

    qxBodyDef bd;
    qxBody* box = world->CreateBody(&bd);
    const qxVec2 loop[] = {qxVec2(-50.0f, -25.0f), qxVec2(50.0f, -25.0f), qxVec2(50.0f, 60.0f), qxVec2(-50.0f, 60.0f)};
    qxChainShape chain;
    chain.CreateLoop(loop, 4);
    box->CreateFixture(&chain, 0.0f);

    for (int32 i = 0; i < 3; ++i)
    {
        qxPolygonShape plate;
        plate.SetAsBox(rnd.Range(1.0f, 8.0f), 0.05f, rnd.Vec(-30.0f, 30.0f), rnd.Range(-1.0f, 1.0f));
        box->CreateFixture(&plate, 0.0f);
    }
}

struct FuzzRun
{
    uint64_t seed;
    int32 bodies;
    int32 joints;
    int32 steps;
};

// Steps a random world with random changes and awkward step arguments. Stops at the first non-finite state and
// says where it happened.
std::string RunFuzz(const FuzzRun& run)
{
    Random rnd(run.seed);
    std::unique_ptr<qxWorld> world(new qxWorld(qxVec2(0.0f, -10.0f)));
    RecordingListener listener;
    world->SetContactListener(&listener);
    world->SetDestructionListener(&listener);

    BuildStatics(rnd, world.get());
    for (int32 i = 0; i < run.bodies; ++i)
    {
        AddRandomBody(rnd, world.get());
    }
    for (int32 i = 0; i < run.joints; ++i)
    {
        AddRandomJoint(rnd, world.get());
    }

    const float steps[] = {1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 30.0f, 0.0f, -1.0f / 60.0f, 1e-6f, 0.25f};
    for (int32 step = 0; step < run.steps; ++step)
    {
        if (rnd.Chance(0.5f))
        {
            Mutate(rnd, world.get());
        }
        const float dt = steps[rnd.Index(8)];
        const int32 velocityIterations = rnd.Chance(0.1f) ? 0 : 1 + rnd.Index(10);
        const int32 positionIterations = rnd.Chance(0.1f) ? 0 : 1 + rnd.Index(5);
        world->Step(dt, velocityIterations, positionIterations);
        listener.Clear();

        const std::string fault = FirstNonFinite(world.get());
        if (!fault.empty())
        {
            std::ostringstream out;
            out << "seed " << run.seed << " step " << step << " dt " << dt << ": " << fault;
            return out.str();
        }
    }

    // The world is still usable: queries, rays and a dump run over whatever is left.
    struct CountQuery : qxQueryCallback
    {
        bool ReportFixture(qxFixture*) override
        {
            ++count;
            return true;
        }
        int32 count = 0;
    } query;
    qxAABB everywhere;
    everywhere.lower.Set(-1e10f, -1e10f);
    everywhere.upper.Set(1e10f, 1e10f);
    world->QueryAABB(&query, everywhere);

    struct AllRays : qxRayCastCallback
    {
        float ReportFixture(qxFixture*, const qxVec2& point, const qxVec2& normal, float fraction) override
        {
            finite = finite && Finite(point) && Finite(normal) && Finite(fraction);
            return 1.0f;
        }
        bool finite = true;
    } rays;
    world->RayCast(&rays, qxVec2(-100.0f, -7.0f), qxVec2(100.0f, 13.0f));
    if (!rays.finite)
    {
        return "ray cast reported a non-finite hit";
    }
    return std::string();
}

class RandomWorldTest : public ::testing::TestWithParam<FuzzRun>
{
};

TEST_P(RandomWorldTest, StaysFiniteAndTerminates)
{
    EXPECT_EQ("", RunFuzz(GetParam()));
}

// Dense piles with many joints, and long sparse runs with many changes.
const FuzzRun kFuzzRuns[] = {
    {1, 30, 10, 150}, {2, 30, 10, 150},  {3, 30, 10, 150},  {4, 30, 10, 150},  {5, 30, 10, 150},
    {6, 30, 10, 150}, {7, 30, 10, 150},  {8, 30, 10, 150},  {9, 60, 30, 80},   {10, 60, 30, 80},
    {11, 60, 30, 80}, {12, 60, 30, 80},  {13, 10, 4, 400},  {14, 10, 4, 400},  {15, 10, 4, 400},
    {16, 10, 4, 400}, {17, 20, 20, 200}, {18, 20, 20, 200}, {19, 20, 20, 200}, {20, 20, 20, 200},
};

INSTANTIATE_TEST_SUITE_P(Seeds, RandomWorldTest, ::testing::ValuesIn(kFuzzRuns),
                         [](const ::testing::TestParamInfo<FuzzRun>& info)
                         { return "seed" + std::to_string(info.param.seed); });

// ---------------------------------------------------------------------------------------------------------------
// Degenerate shapes

bool FinitePolygon(const qxPolygonShape& polygon)
{
    if (polygon.m_count < 3 || polygon.m_count > qx_polygonVertexCapacity || !Finite(polygon.m_centroid))
    {
        return false;
    }
    for (int32 i = 0; i < polygon.m_count; ++i)
    {
        if (!Finite(polygon.m_vertices[i]) || !Finite(polygon.m_normals[i]))
        {
            return false;
        }
    }
    return true;
}

struct PolygonCase
{
    const char* name;
    qxVec2 points[4];
    int32 count;
};

// Input that a careless caller may hand to Set. Each must give a usable polygon with finite mass properties.
const PolygonCase kAwkwardPolygons[] = {
    {"collinear", {qxVec2(0.0f, 0.0f), qxVec2(1.0f, 0.0f), qxVec2(2.0f, 0.0f), qxVec2(3.0f, 0.0f)}, 4},
    {"coincident", {qxVec2(1.0f, 1.0f), qxVec2(1.0f, 1.0f), qxVec2(1.0f, 1.0f)}, 3},
    {"two distinct", {qxVec2(0.0f, 0.0f), qxVec2(1.0f, 0.0f), qxVec2(1.0f, 0.0f), qxVec2(0.0f, 0.0f)}, 4},
    {"nearly collinear", {qxVec2(0.0f, 0.0f), qxVec2(1.0f, 0.0f), qxVec2(0.5f, 1e-6f)}, 3},
    {"needle", {qxVec2(0.0f, 0.0f), qxVec2(4.0f, 0.0f), qxVec2(4.0f, 1e-5f), qxVec2(0.0f, 1e-5f)}, 4},
    {"centimetre", {qxVec2(0.0f, 0.0f), qxVec2(0.01f, 0.0f), qxVec2(0.0f, 0.01f)}, 3},
    {"off the origin", {qxVec2(100.0f, 100.0f), qxVec2(101.0f, 100.0f), qxVec2(100.0f, 101.0f)}, 3},
};

TEST(RobustnessShapes, AwkwardPolygonInputGivesFiniteGeometryAndMass)
{
    for (const PolygonCase& c : kAwkwardPolygons)
    {
        SCOPED_TRACE(c.name);
        qxPolygonShape polygon;
        polygon.Set(c.points, c.count);
        ASSERT_TRUE(FinitePolygon(polygon));
        EXPECT_TRUE(polygon.Validate());

        qxMassData md;
        polygon.ComputeMass(&md, 1.0f);
        EXPECT_TRUE(Finite(md.mass) && Finite(md.center) && Finite(md.I));
        EXPECT_GE(md.mass, 0.0f);
    }
}

// Such polygons fall onto ground, onto each other and into a chain without poisoning the world.
TEST(RobustnessShapes, AwkwardPolygonsAndSpecksSettleOnGround)
{
    qxWorld world(qxVec2(0.0f, -10.0f));
    qxtest::AddGround(&world, 40.0f, 0.0f);

    float x = -15.0f;
    for (const PolygonCase& c : kAwkwardPolygons)
    {
        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position.Set(x, 3.0f);
        bd.angle = 0.3f;
        qxBody* body = world.CreateBody(&bd);
        qxVec2 local[4];
        for (int32 i = 0; i < c.count; ++i)
        {
            // Centred near the body origin so that every body starts above the ground.
            local[i] = c.points[i] - c.points[0];
        }
        qxPolygonShape polygon;
        polygon.Set(local, c.count);
        body->CreateFixture(&polygon, 1.0f);
        x += 4.0f;
    }
    // Radius-zero circles: points with the fallback unit mass.
    for (int32 i = 0; i < 3; ++i)
    {
        qxtest::AddCircle(&world, qxVec2(float(i) * 0.001f, 6.0f + float(i) * 0.001f), 0.0f);
    }

    qxtest::StepWorld(&world, 240);
    EXPECT_EQ("", FirstNonFinite(&world));
    for (const qxBody* b = world.GetBodyList(); b; b = b->GetNext())
    {
        // Nothing falls through the ground or flies off.
        EXPECT_GT(b->GetPosition().y, -1.0f);
        EXPECT_LT(b->GetPosition().y, 10.0f);
    }
}

// The centroid is summed about the body origin; some kilometres away the triangle areas cancel to zero and the
// centroid becomes infinite. The polygon and edge colliders read it; the body must still land and rest.
TEST(RobustnessShapes, PolygonFarFromItsBodyOriginHasAFiniteCentroid)
{
    const qxVec2 points[] = {qxVec2(5000.0f, 5000.0f), qxVec2(5001.0f, 5000.0f), qxVec2(5001.0f, 5001.0f),
                             qxVec2(5000.0f, 5001.0f)};
    qxPolygonShape polygon;
    polygon.Set(points, 4);
    EXPECT_TRUE(FinitePolygon(polygon));
    EXPECT_NEAR(5000.5f, polygon.m_centroid.x, 0.01f);
    EXPECT_NEAR(5000.5f, polygon.m_centroid.y, 0.01f);

    qxWorld world(qxVec2(0.0f, -10.0f));
    qxtest::AddGround(&world, 40.0f, 4999.0f);
    qxBodyDef bd;
    bd.type = dynamicBody;
    bd.position.Set(-5000.5f, 0.5f);
    qxBody* body = world.CreateBody(&bd);
    body->CreateFixture(&polygon, 1.0f);
    qxtest::StepWorld(&world, 120);
    EXPECT_EQ("", FirstNonFinite(&world));
    // Resting on the ground's skin: the square's bottom at 4999 + 0.02.
    EXPECT_NEAR(-0.98f, body->GetPosition().y, 0.02f);
}

TEST(RobustnessShapes, ZeroLengthEdgeCollidesWithoutNaN)
{
    qxEdgeShape edge;
    edge.Set(qxVec2(1.0f, 1.0f), qxVec2(1.0f, 1.0f));
    qxTransform identity;
    identity.SetIdentity();

    qxCircleShape circle;
    circle.m_radius = 0.5f;
    qxPolygonShape box;
    box.SetAsBox(0.5f, 0.5f);

    // On the point, beside it and well away.
    const qxVec2 places[] = {qxVec2(1.0f, 1.0f), qxVec2(1.3f, 1.2f), qxVec2(1.0f, 1.5f), qxVec2(5.0f, 5.0f)};
    for (const qxVec2& place : places)
    {
        const qxTransform xf(place, qxRot(0.4f));
        qxManifold m;
        qxCollideEdgeAndCircle(&m, &edge, identity, &circle, xf);
        for (int32 i = 0; i < m.pointCount; ++i)
        {
            EXPECT_TRUE(Finite(m.points[i].localPoint) && Finite(m.localNormal) && Finite(m.localPoint));
        }
        qxCollideEdgeAndPolygon(&m, &edge, identity, &box, xf);
        for (int32 i = 0; i < m.pointCount; ++i)
        {
            EXPECT_TRUE(Finite(m.points[i].localPoint) && Finite(m.localNormal) && Finite(m.localPoint));
        }
    }

    // A ray through the point finds nothing to hit: the edge has no face.
    qxRayCastInput in;
    in.p1.Set(0.0f, 1.0f);
    in.p2.Set(2.0f, 1.0f);
    in.maxFraction = 1.0f;
    qxRayCastOutput out;
    EXPECT_FALSE(edge.RayCast(&out, in, identity, 0));
}

// Bodies dropped on a chain with repeated points, and on an edge of no length.
class RepeatedChainPointTest : public WorldFixture
{
protected:
    // A chain along y = 0 whose point (-5, 0) is given twice, and a point edge at (3, 2).
    void BuildGround()
    {
        qxBodyDef bd;
        qxBody* ground = World()->CreateBody(&bd);
        const qxVec2 points[] = {qxVec2(-20.0f, 0.0f), qxVec2(-5.0f, 0.0f), qxVec2(-5.0f, 0.0f), qxVec2(20.0f, 0.0f)};
        qxChainShape chain;
        chain.CreateChain(points, 4);
        ground->CreateFixture(&chain, 0.0f);

        qxEdgeShape dot;
        dot.Set(qxVec2(3.0f, 2.0f), qxVec2(3.0f, 2.0f));
        ground->CreateFixture(&dot, 0.0f);
    }

    // Circles may still roll; boxes must have come to rest.
    void ExpectAllOnTheChain(bool resting)
    {
        EXPECT_EQ("", FirstNonFinite(World()));
        for (const qxBody* b = World()->GetBodyList(); b; b = b->GetNext())
        {
            if (b->GetType() == dynamicBody)
            {
                EXPECT_GT(b->GetPosition().y, 0.0f) << "at x " << b->GetPosition().x;
                if (resting)
                {
                    EXPECT_LT(b->GetLinearVelocity().Length(), 0.5f);
                }
            }
        }
    }
};

// Circles over the repeated point, on either side of it and on the point edge.
TEST_F(RepeatedChainPointTest, CirclesRestOnRepeatedPointsAndPointEdges)
{
    BuildGround();
    const float xs[] = {-10.0f, -5.0f, -4.8f, 0.0f, 3.0f};
    for (float x : xs)
    {
        AddCircle(qxVec2(x + 0.05f, 3.0f), 0.3f);
    }
    Step(300);
    ExpectAllOnTheChain(false);
}

// A repeated chain point gives the next segment a neighbour of no length; the polygon collider then loses that
// segment's side, and boxes anywhere on the segment fall through it (those at -4.8 and 0 here), not just near
// the repeated point.
TEST_F(RepeatedChainPointTest, BoxesRestOnEverySegmentNextToARepeatedPoint)
{
    BuildGround();
    const float xs[] = {-10.0f, -5.2f, -5.0f, -4.8f, 0.0f, 3.0f};
    for (float x : xs)
    {
        AddBox(qxVec2(x, 1.0f), 0.4f, 0.4f);
    }
    Step(300);
    ExpectAllOnTheChain(true);
}

// A loop of two points is one segment there and back, each the other's neighbour at both ends.
TEST_F(RepeatedChainPointTest, BoxesAndCirclesRestOnALoopOfTwoPoints)
{
    qxBodyDef bd;
    qxBody* ground = World()->CreateBody(&bd);
    const qxVec2 points[] = {qxVec2(-10.0f, 0.0f), qxVec2(10.0f, 0.0f)};
    qxChainShape loop;
    loop.CreateLoop(points, 2);
    ground->CreateFixture(&loop, 0.0f);

    const float xs[] = {-8.0f, -3.0f, 0.0f, 4.0f};
    for (float x : xs)
    {
        AddBox(qxVec2(x, 1.0f), 0.4f, 0.4f);
        AddCircle(qxVec2(x, 3.0f), 0.3f);
    }
    Step(300);
    EXPECT_EQ("", FirstNonFinite(World()));
    for (const qxBody* b = World()->GetBodyList(); b; b = b->GetNext())
    {
        if (b->GetType() == dynamicBody && b->GetFixtureList()->GetType() == qxShape::polygon)
        {
            EXPECT_NEAR(0.41f, b->GetPosition().y, 0.02f) << "at x " << b->GetPosition().x;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Queries

struct CollectRays : qxRayCastCallback
{
    float ReportFixture(qxFixture*, const qxVec2& point, const qxVec2& normal, float fraction) override
    {
        ++hits;
        finite = finite && Finite(point) && Finite(normal) && Finite(fraction);
        return 1.0f;
    }
    int32 hits = 0;
    bool finite = true;
};

struct CollectBoxes : qxQueryCallback
{
    bool ReportFixture(qxFixture*) override
    {
        ++hits;
        return true;
    }
    int32 hits = 0;
};

class RobustnessQueryTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        AddGround();
        AddBox(qxVec2(0.0f, 1.0f), 0.5f, 0.5f);
        AddCircle(qxVec2(2.0f, 1.0f), 0.5f);
        qxBodyDef bd;
        qxBody* body = World()->CreateBody(&bd);
        qxEdgeShape edge;
        edge.Set(qxVec2(4.0f, 0.0f), qxVec2(5.0f, 1.0f));
        body->CreateFixture(&edge, 0.0f);
        const qxVec2 points[] = {qxVec2(6.0f, 0.0f), qxVec2(7.0f, 1.0f), qxVec2(8.0f, 0.0f)};
        qxChainShape chain;
        chain.CreateChain(points, 3);
        body->CreateFixture(&chain, 0.0f);
        Step(1);
    }
};

// A ray of no length has no direction; from inside, on the surface or outside a shape it hits nothing.
TEST_F(RobustnessQueryTest, ZeroLengthRaysHitNothing)
{
    const qxVec2 starts[] = {qxVec2(0.0f, 1.0f), qxVec2(0.5f, 1.0f), qxVec2(2.0f, 1.0f), qxVec2(2.5f, 1.0f),
                             qxVec2(4.5f, 0.5f), qxVec2(7.0f, 1.0f), qxVec2(0.0f, 0.0f), qxVec2(30.0f, 30.0f)};
    for (const qxVec2& p : starts)
    {
        CollectRays rays;
        World()->RayCast(&rays, p, p);
        EXPECT_EQ(0, rays.hits) << p.x << ", " << p.y;
    }

    // Straight to every shape kind, fixture by fixture.
    qxRayCastInput in;
    in.p1.Set(0.5f, 1.0f);
    in.p2 = in.p1;
    in.maxFraction = 1.0f;
    for (const qxBody* b = World()->GetBodyList(); b; b = b->GetNext())
    {
        for (const qxFixture* f = b->GetFixtureList(); f; f = f->GetNext())
        {
            for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child)
            {
                qxRayCastOutput out;
                EXPECT_FALSE(f->RayCast(&out, in, child));
            }
        }
    }
}

// A box with lower above upper: the query ends, reports what the box test accepts, and changes nothing.
TEST_F(RobustnessQueryTest, InvertedQueryBoxesEndAndReportNothing)
{
    const uint64_t before = qxtest::HashWorld(World());
    const qxAABB boxes[] = {
        {qxVec2(10.0f, 10.0f), qxVec2(-10.0f, -10.0f)}, // both axes inverted, around everything
        {qxVec2(10.0f, -10.0f), qxVec2(-10.0f, 10.0f)}, // x inverted
        {qxVec2(-10.0f, 10.0f), qxVec2(10.0f, -10.0f)}, // y inverted
    };
    for (const qxAABB& box : boxes)
    {
        // The box overlap test decides, as for any other box: an inverted axis still spans whatever crosses its
        // whole inverted range (the 80 m ground here).
        int32 expected = 0;
        for (const qxBody* b = World()->GetBodyList(); b; b = b->GetNext())
        {
            for (const qxFixture* f = b->GetFixtureList(); f; f = f->GetNext())
            {
                for (int32 i = 0; i < f->GetProxyCount(); ++i)
                {
                    expected += qxTestOverlap(box, f->GetAABB(i)) ? 1 : 0;
                }
            }
        }
        CollectBoxes query;
        World()->QueryAABB(&query, box);
        EXPECT_EQ(expected, query.hits);
    }
    EXPECT_EQ(before, qxtest::HashWorld(World()));

    // A point box on a shape is not inverted and finds it.
    CollectBoxes point;
    World()->QueryAABB(&point, qxAABB{qxVec2(0.0f, 1.0f), qxVec2(0.0f, 1.0f)});
    EXPECT_EQ(1, point.hits);
}

// ---------------------------------------------------------------------------------------------------------------
// Distance and time of impact between shapes in the same place

TEST(RobustnessDistance, CoincidentShapesAreAtDistanceZero)
{
    qxCircleShape circle;
    circle.m_radius = 0.5f;
    qxCircleShape point;
    point.m_radius = 0.0f;
    qxPolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    qxEdgeShape edge;
    edge.Set(qxVec2(-0.5f, 0.0f), qxVec2(0.5f, 0.0f));
    const qxShape* shapes[] = {&circle, &point, &box, &edge};

    const qxTransform xf(qxVec2(3.0f, -2.0f), qxRot(0.7f));
    for (const qxShape* a : shapes)
    {
        for (const qxShape* b : shapes)
        {
            qxDistanceInput input;
            input.proxyA.Set(a, 0);
            input.proxyB.Set(b, 0);
            input.transformA = xf;
            input.transformB = xf;
            input.useRadii = true;
            qxSimplexCache cache;
            cache.count = 0;
            qxDistanceOutput output;
            qxDistance(&output, &cache, &input);
            EXPECT_EQ(0.0f, output.distance);
            EXPECT_TRUE(Finite(output.pointA) && Finite(output.pointB));
            EXPECT_TRUE(qxTestOverlap(a, 0, b, 0, xf, xf));

            // Still or moving together, the pair touches at once.
            for (int32 moving = 0; moving < 2; ++moving)
            {
                qxTOIInput toi;
                toi.proxyA = input.proxyA;
                toi.proxyB = input.proxyB;
                toi.sweepA.localCenter.SetZero();
                toi.sweepA.center0 = xf.position;
                toi.sweepA.center = moving ? xf.position + qxVec2(5.0f, 0.0f) : xf.position;
                toi.sweepA.angle0 = 0.7f;
                toi.sweepA.angle = moving ? 3.0f : 0.7f;
                toi.sweepA.alpha0 = 0.0f;
                toi.sweepB = toi.sweepA;
                toi.tMax = 1.0f;
                qxTOIOutput out;
                qxTimeOfImpact(&out, &toi);
                EXPECT_TRUE(out.state == qxTOIOutput::toiOverlapped || out.state == qxTOIOutput::toiTouching)
                    << int(out.state);
                EXPECT_TRUE(Finite(out.t));
                EXPECT_GE(out.t, 0.0f);
                EXPECT_LE(out.t, 1.0f);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Awkward steps

// Zero and negative steps change no body; zero iterations still integrate; the pile is the same as a world that
// was never handed the awkward steps.
TEST(RobustnessStep, ZeroAndNegativeStepsAndZeroIterationsAreHarmless)
{
    auto build = [](qxWorld* world)
    {
        qxtest::AddGround(world);
        qxtest::AddPyramid(world, 4);
        qxBody* bullet = qxtest::AddCircle(world, qxVec2(-10.0f, 1.0f), 0.1f);
        bullet->SetBullet(true);
        bullet->SetLinearVelocity(qxVec2(300.0f, 0.0f));
    };
    qxWorld world(qxVec2(0.0f, -10.0f));
    build(&world);
    qxWorld twin(qxVec2(0.0f, -10.0f));
    build(&twin);

    qxtest::StepWorld(&world, 10);
    qxtest::StepWorld(&twin, 10);
    const uint64_t before = qxtest::HashWorld(&world);
    world.Step(-1.0f / 60.0f, 8, 3);
    world.Step(-1e30f, 8, 3);
    world.Step(0.0f, 8, 3);
    world.Step(0.0f, 0, 0);
    EXPECT_EQ(before, qxtest::HashWorld(&world));

    // The awkward steps left nothing behind: both worlds go on alike.
    qxtest::StepWorld(&world, 30);
    qxtest::StepWorld(&twin, 30);
    EXPECT_EQ(qxtest::HashWorld(&twin), qxtest::HashWorld(&world));

    // No iterations: bodies move freely through one another but stay finite.
    for (int32 i = 0; i < 60; ++i)
    {
        world.Step(1.0f / 60.0f, 0, 0);
    }
    EXPECT_EQ("", FirstNonFinite(&world));
}

// Very fast and fast-spinning bodies, a bullet at the speed of a rifle round among them: the speed limit per step
// holds and nothing tunnels out of a closed box.
TEST(RobustnessStep, ExtremeSpeedsAndSpinsStayInsideAClosedBox)
{
    qxWorld world(qxVec2(0.0f, -10.0f));
    qxBodyDef bd;
    qxBody* ground = world.CreateBody(&bd);
    const qxVec2 loop[] = {qxVec2(-10.0f, 0.0f), qxVec2(10.0f, 0.0f), qxVec2(10.0f, 20.0f), qxVec2(-10.0f, 20.0f)};
    qxChainShape chain;
    chain.CreateLoop(loop, 4);
    ground->CreateFixture(&chain, 0.0f);

    Random rnd(99);
    for (int32 i = 0; i < 20; ++i)
    {
        qxBody* body = i % 2 == 0 ? qxtest::AddBox(&world, rnd.Vec(-8.0f, 8.0f) + qxVec2(0.0f, 10.0f), 0.3f, 0.2f)
                                  : qxtest::AddCircle(&world, rnd.Vec(-8.0f, 8.0f) + qxVec2(0.0f, 10.0f), 0.25f);
        body->SetLinearVelocity(1e4f * rnd.Vec(-1.0f, 1.0f));
        body->SetAngularVelocity(rnd.Range(-1e5f, 1e5f));
        body->SetBullet(i % 4 == 0);
    }

    for (int32 i = 0; i < 180; ++i)
    {
        world.Step(1.0f / 60.0f, 8, 3);
        ASSERT_EQ("", FirstNonFinite(&world)) << "step " << i;
    }
    for (const qxBody* b = world.GetBodyList(); b; b = b->GetNext())
    {
        if (b == ground)
        {
            continue;
        }
        const qxVec2 p = b->GetPosition();
        EXPECT_TRUE(-10.0f < p.x && p.x < 10.0f && 0.0f < p.y && p.y < 20.0f) << p.x << ", " << p.y;
    }
}

// From a hundredth of a millimetre to a hundred kilometres, boxes, circles and hull polygons land beside a normal
// box and keep finite state. (Far beyond this range a body's mass or inertia leaves the float range.)
TEST(RobustnessStep, BodiesFromSpecksToMountainsStayFinite)
{
    const float sizes[] = {1e-5f, 1e-3f, 1e3f, 1e5f};
    for (float h : sizes)
    {
        for (int32 kind = 0; kind < 3; ++kind)
        {
            SCOPED_TRACE(testing::Message() << "size " << h << " kind " << kind);
            qxWorld world(qxVec2(0.0f, -10.0f));
            qxtest::AddGround(&world);
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(0.0f, 2.0f * h + 1.0f);
            bd.angle = 0.3f;
            qxBody* body = world.CreateBody(&bd);
            if (kind == 0)
            {
                qxPolygonShape box;
                box.SetAsBox(h, h);
                body->CreateFixture(&box, 1.0f);
            }
            else if (kind == 1)
            {
                qxCircleShape circle;
                circle.m_radius = h;
                body->CreateFixture(&circle, 1.0f);
            }
            else
            {
                const qxVec2 points[] = {qxVec2(0.0f, 0.0f), qxVec2(h, 0.0f), qxVec2(h, h), qxVec2(0.0f, h)};
                qxPolygonShape square;
                square.Set(points, 4);
                body->CreateFixture(&square, 1.0f);
            }
            qxtest::AddBox(&world, qxVec2(0.3f, 0.5f), 0.5f, 0.5f);
            for (int32 i = 0; i < 120; ++i)
            {
                qxtest::StepWorld(&world, 1);
                ASSERT_EQ("", FirstNonFinite(&world)) << "step " << i;
            }
        }
    }
}

// Bodies sent to the far ends of the float range and back: the broad-phase copes and the world stays finite.
TEST(RobustnessStep, BodiesSentToTheEndsOfTheFloatRangeStayFinite)
{
    const float reaches[] = {1e12f, 1e20f, 1e30f, 3e38f};
    for (float far : reaches)
    {
        SCOPED_TRACE(far);
        qxWorld world(qxVec2(0.0f, -10.0f));
        qxtest::AddGround(&world);
        qxBody* box = qxtest::AddBox(&world, qxVec2(0.0f, 1.0f), 0.5f, 0.5f);
        qxBody* ball = qxtest::AddCircle(&world, qxVec2(2.0f, 1.0f), 0.5f);
        qxtest::AddBox(&world, qxVec2(5.0f, 1.0f), 0.5f, 0.5f);
        qxtest::StepWorld(&world, 5);

        box->SetTransform(qxVec2(far, -far), 1.0f);
        ball->SetTransform(qxVec2(-far, far), 2.0f);
        qxtest::StepWorld(&world, 60);
        EXPECT_EQ("", FirstNonFinite(&world));

        // Back home onto the ground, and the ball out again.
        box->SetTransform(qxVec2(0.0f, 3.0f), 0.0f);
        ball->SetTransform(qxVec2(far, -far), 0.0f);
        qxtest::StepWorld(&world, 90);
        EXPECT_EQ("", FirstNonFinite(&world));
        EXPECT_NEAR(0.5f, box->GetPosition().y, 0.05f);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Degenerate joints

// Joints with no length, no axis, inverted limits, no softness or no mass to act on. Each joins a falling box
// either to the static ground (still colliding with it) or to a bare body (no fixtures: unit mass, no inertia),
// and the pair must stay finite and keep to the ground's side of the world.
class DegenerateJointTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        m_ground = AddGround();
        m_box = AddBox(qxVec2(0.0f, 4.0f), 0.5f, 0.5f);
        m_box->SetAngularVelocity(3.0f);
        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position.Set(1.0f, 4.0f);
        m_bare = World()->CreateBody(&bd);
    }

    void ExpectFiniteAfterSteps()
    {
        for (int32 i = 0; i < 180; ++i)
        {
            World()->Step(i % 7 == 3 ? 0.25f : qxtest::kTimeStep, qxtest::kVelocityIterations,
                          qxtest::kPositionIterations);
            ASSERT_EQ("", FirstNonFinite(World())) << "step " << i;
        }
        EXPECT_GT(m_box->GetPosition().y, -1.0f);
    }

    qxBody* m_ground = nullptr;
    qxBody* m_box = nullptr;
    qxBody* m_bare = nullptr;
};

TEST_F(DegenerateJointTest, ZeroLengthDistanceRopeAndPulley)
{
    const qxVec2 p = m_box->GetPosition();
    qxDistanceJointDef stiff;
    stiff.Initialize(m_ground, m_box, p, p);
    stiff.collideConnected = true;
    ASSERT_NE(nullptr, World()->CreateJoint(&stiff));
    qxDistanceJointDef soft;
    soft.Initialize(m_bare, m_box, p, p);
    soft.frequencyHz = 4.0f;
    soft.dampingRatio = 0.0f;
    ASSERT_NE(nullptr, World()->CreateJoint(&soft));
    qxRopeJointDef rope;
    rope.bodyA = m_bare;
    rope.bodyB = m_box;
    rope.localAnchorA.SetZero();
    rope.localAnchorB.SetZero();
    rope.maxLength = 0.0f;
    ASSERT_NE(nullptr, World()->CreateJoint(&rope));
    qxPulleyJointDef pulley;
    // Both ropes of no length: the anchors hang right at the ground anchors.
    pulley.Initialize(m_bare, m_box, m_bare->GetPosition(), p, m_bare->GetPosition(), p, 1.0f);
    ASSERT_NE(nullptr, World()->CreateJoint(&pulley));
    ExpectFiniteAfterSteps();
}

TEST_F(DegenerateJointTest, AxisOfNoLengthAndInvertedLimits)
{
    const qxVec2 p = m_box->GetPosition();
    qxPrismaticJointDef slider;
    slider.Initialize(m_ground, m_box, p, qxVec2(0.0f, 0.0f));
    slider.collideConnected = true;
    slider.enableLimit = true;
    slider.lowerTranslation = 1.0f;
    slider.upperTranslation = -1.0f;
    slider.enableMotor = true;
    slider.maxMotorForce = 100.0f;
    slider.motorSpeed = 5.0f;
    qxJoint* sliderJoint = World()->CreateJoint(&slider);
    ASSERT_NE(nullptr, sliderJoint);

    qxWheelJointDef wheel;
    wheel.Initialize(m_bare, m_box, p, qxVec2(0.0f, 0.0f));
    wheel.enableMotor = true;
    wheel.maxMotorTorque = 100.0f;
    wheel.motorSpeed = -4.0f;
    ASSERT_NE(nullptr, World()->CreateJoint(&wheel));

    qxRevoluteJointDef hinge;
    hinge.Initialize(m_ground, m_bare, m_bare->GetPosition());
    hinge.enableLimit = true;
    hinge.lowerAngle = 0.5f;
    hinge.upperAngle = -0.5f;
    hinge.enableMotor = true;
    hinge.maxMotorTorque = 10.0f;
    qxJoint* hingeJoint = World()->CreateJoint(&hinge);
    ASSERT_NE(nullptr, hingeJoint);

    // A gear over them that turns nothing.
    qxGearJointDef gear;
    gear.joint1 = hingeJoint;
    gear.joint2 = sliderJoint;
    gear.bodyA = hingeJoint->GetBodyB();
    gear.bodyB = sliderJoint->GetBodyB();
    gear.ratio = 0.0f;
    ASSERT_NE(nullptr, World()->CreateJoint(&gear));
    ExpectFiniteAfterSteps();
}

TEST_F(DegenerateJointTest, NoSoftnessNoForceAndNothingToTurn)
{
    const qxVec2 p = m_box->GetPosition();
    qxMouseJointDef mouse;
    mouse.bodyA = m_ground;
    mouse.bodyB = m_box;
    mouse.collideConnected = true;
    mouse.target = p;
    mouse.maxForce = 0.0f;
    mouse.frequencyHz = 0.0f;
    mouse.dampingRatio = 0.0f;
    ASSERT_NE(nullptr, World()->CreateJoint(&mouse));

    // Welded and rubbed against bodies with no inertia: the angular rows have no mass.
    qxWeldJointDef weld;
    weld.Initialize(m_ground, m_bare, m_bare->GetPosition());
    weld.frequencyHz = 5.0f;
    weld.dampingRatio = 0.0f;
    ASSERT_NE(nullptr, World()->CreateJoint(&weld));
    qxFrictionJointDef friction;
    friction.Initialize(m_bare, m_box, p);
    friction.maxForce = 0.0f;
    friction.maxTorque = 1e6f;
    ASSERT_NE(nullptr, World()->CreateJoint(&friction));

    // A kinematic pair joined to each other: no mass on either side.
    qxBody* k1 = AddBox(qxVec2(-5.0f, 5.0f), 0.5f, 0.5f, kinematicBody);
    qxBody* k2 = AddBox(qxVec2(-4.0f, 5.0f), 0.5f, 0.5f, kinematicBody);
    k1->SetLinearVelocity(qxVec2(1.0f, 0.0f));
    k2->SetAngularVelocity(2.0f);
    qxRevoluteJointDef kinematicHinge;
    kinematicHinge.Initialize(k1, k2, qxVec2(-4.5f, 5.0f));
    kinematicHinge.enableLimit = true;
    ASSERT_NE(nullptr, World()->CreateJoint(&kinematicHinge));
    qxPrismaticJointDef kinematicSlider;
    kinematicSlider.Initialize(k1, k2, qxVec2(-4.5f, 5.0f), qxVec2(0.0f, 1.0f));
    kinematicSlider.enableLimit = true;
    ASSERT_NE(nullptr, World()->CreateJoint(&kinematicSlider));
    ExpectFiniteAfterSteps();
}

} // namespace
