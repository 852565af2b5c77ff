#include "tests/support/WorldFixture.h"

#include <cmath>
#include <sstream>

#include "scenes/framework/WorldHash.h"

#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/joints/qxJoint.h"

namespace qxtest
{
namespace
{
bool Finite(float x)
{
    return std::isfinite(x);
}

// Both components must pass, so one NaN or infinity is enough to reject the vector.
bool Finite(const qxVec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}
} // namespace

// Describes the first non-finite number in the world's state; empty when everything is finite.
std::string FirstNonFinite(const qxWorld* world)
{
    std::ostringstream out;
    // Counts places in the world's body list, which is the number the message reports.
    int32 index = 0;
    for (const qxBody* b = world->GetBodyList(); b; b = b->GetNext(), ++index)
    {
        const qxSweep& s = b->GetSweep();
        const qxTransform& xf = b->GetTransform();
        // The sweep is tested along with the transform, because a bad number may sit in the
        // centres or the starting angle while the position still looks normal.
        const bool ok = Finite(xf.position) && Finite(xf.rotation.sine) && Finite(xf.rotation.cosine) &&
                        Finite(s.center0) && Finite(s.center) && Finite(s.localCenter) && Finite(s.angle0) &&
                        Finite(s.angle) && Finite(b->GetLinearVelocity()) && Finite(b->GetAngularVelocity()) &&
                        Finite(b->GetMass()) && Finite(b->GetInertia());
        if (!ok)
        {
            // Only part of what was tested is printed: a bad sweep centre, starting angle or
            // rotation stops here even when the printed numbers are all finite.
            out << "body " << index << " (type " << int(b->GetType()) << ") p=(" << xf.position.x << ", "
                << xf.position.y << ") a=" << s.angle << " v=(" << b->GetLinearVelocity().x << ", "
                << b->GetLinearVelocity().y << ") w=" << b->GetAngularVelocity() << " m=" << b->GetMass()
                << " I=" << b->GetInertia();
            return out.str();
        }
        for (const qxFixture* f = b->GetFixtureList(); f; f = f->GetNext())
        {
            for (int32 i = 0; i < f->GetProxyCount(); ++i)
            {
                const qxAABB& box = f->GetAABB(i);
                if (!Finite(box.lower) || !Finite(box.upper))
                {
                    out << "body " << index << " fixture box not finite";
                    return out.str();
                }
            }
        }
    }
    for (const qxContact* c = world->GetContactList(); c; c = c->GetNext())
    {
        const qxManifold* m = c->GetManifold();
        // With a pointCount of zero the loop body never runs, so the manifold's normal and local
        // point are tested only when there is at least one point.
        for (int32 i = 0; i < m->pointCount; ++i)
        {
            const qxManifoldPoint& mp = m->points[i];
            if (!Finite(mp.localPoint) || !Finite(mp.normalImpulse) || !Finite(mp.tangentImpulse) ||
                !Finite(m->localNormal) || !Finite(m->localPoint))
            {
                return "contact manifold not finite";
            }
        }
    }
    // Starts again from zero, so the number reported below is a place in the joint list.
    index = 0;
    for (const qxJoint* j = world->GetJointList(); j; j = j->GetNext(), ++index)
    {
        // The 60 passed in is the reciprocal of kTimeStep, so it has to change if the step length
        // does.
        if (!Finite(j->GetReactionForce(60.0f)) || !Finite(j->GetReactionTorque(60.0f)) || !Finite(j->GetAnchorA()) ||
            !Finite(j->GetAnchorB()))
        {
            out << "joint " << index << " (type " << int(j->GetType()) << ") not finite";
            return out.str();
        }
    }
    return std::string();
}

// The height goes into the edge's end points and not into the body's position, which keeps its
// default.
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
    // The definition holds only the address of the local box, so the box has to stay in scope
    // until CreateFixture returns.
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

// Row i holds rows - i boxes, so 10 rows make 10 + 9 + ... + 1 = 55 boxes. With zero or fewer rows
// only the ground is added.
void AddPyramid(qxWorld* world, int32 rows)
{
    AddGround(world, 40.0f, 0.0f);

    const float a = 0.5f;
    qxVec2 x(-7.0f, 0.75f);
    // The sideways shift per row is half the 1.125 spacing within a row, which centres each box
    // over the gap below. Boxes are 1 wide and 1 high, so they start 0.125 apart sideways and 0.25
    // apart in height, and the lowest row starts 0.25 above the ground. The pile therefore has to
    // settle before it can rest.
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

// Sixty steps advance the world by about one second; a count of zero or less leaves it untouched.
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

// Body type is not looked at, so a static body counts too if its flag is set.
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
