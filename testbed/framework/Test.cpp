#include "testbed/framework/Test.h"

#include <algorithm>
#include <cstdio>

namespace
{

void ZeroProfile(qxProfile* p)
{
    p->step = 0.0f;
    p->collide = 0.0f;
    p->solve = 0.0f;
    p->solveInit = 0.0f;
    p->solveVelocity = 0.0f;
    p->solvePosition = 0.0f;
    p->broadphase = 0.0f;
    p->solveTOI = 0.0f;
}

} // namespace

// If the drag joint died with its body and the pointer stayed set, the next MouseMove or MouseUp
// would use a destroyed joint. Replacing a bomb that is being dragged is one way to get here.
void DestructionListener::SayGoodbye(qxJoint* joint)
{
    if (owner->m_dragJoint == joint)
    {
        owner->m_dragJoint = nullptr;
    }
    else
    {
        owner->JointDestroyed(joint);
    }
}

bool QueryCallback::ReportFixture(qxFixture* fixture)
{
    qxBody* body = fixture->GetBody();
    if (body->GetType() == dynamicBody)
    {
        // The query works on bounding boxes, so a reported fixture may still miss the point; the
        // exact shape test decides.
        if (fixture->TestPoint(m_queryPoint))
        {
            m_hitFixture = fixture;
            // The first dynamic fixture under the point wins.
            return false;
        }
    }
    // Returning true keeps the query going to the next candidate.
    return true;
}

// Runs before a derived scene's constructor, which can therefore use m_world and add bodies at
// once.
Test::Test()
{
    qxVec2 gravity(0.0f, -10.0f);
    m_world = new qxWorld(gravity);
    m_bombBody = nullptr;
    m_textY = k_textTop;
    m_dragJoint = nullptr;
    m_contactPointCount = 0;

    // The owner is set before the listener is registered, because SayGoodbye dereferences it
    // without a check.
    m_jointWatcher.owner = this;
    m_world->SetDestructionListener(&m_jointWatcher);
    m_world->SetContactListener(this);
    m_world->SetDebugDraw(&m_renderer);

    m_bombSpawning = false;
    m_stepIndex = 0;

    qxBodyDef bodyDef;
    // A body from an unchanged definition, given no fixture here; MouseDown uses it as the fixed
    // end of the drag joint.
    m_ground = m_world->CreateBody(&bodyDef);

    ZeroProfile(&m_profilePeak);
    ZeroProfile(&m_profileSum);

    m_bombSpawnPoint = qxVec2(0.0f, 0.0f);
    m_mouseWorld = qxVec2(0.0f, 0.0f);
}

Test::~Test()
{
    // Scenes' own destructors have already run, while the world still existed.
    delete m_world;
    // The ground, bomb and drag joint pointers refer to objects of the world, so none of them is
    // deleted separately.
    m_world = nullptr;
}

void Test::PreSolve(qxContact* contact, const qxManifold* oldManifold)
{
    const qxManifold* manifold = contact->GetManifold();
    if (manifold->pointCount == 0)
    {
        return;
    }

    qxFixture* fixtureA = contact->GetFixtureA();
    qxFixture* fixtureB = contact->GetFixtureB();

    qxPointState state1[qx_manifoldPointCapacity];
    qxPointState state2[qx_manifoldPointCapacity];
    // state2 describes the points of the new manifold, so its index i matches manifold->points[i]
    // in the loop below.
    qxGetPointStates(state1, state2, oldManifold, manifold);

    qxWorldManifold worldManifold;
    contact->GetWorldManifold(&worldManifold);

    // Points beyond the buffer's capacity are dropped: with 2047 recorded, a two-point manifold
    // stores its first point and loses its second.
    for (int32 i = 0; i < manifold->pointCount && m_contactPointCount < k_contactPointCapacity; ++i)
    {
        RecordedContact* cp = m_contactPoints + m_contactPointCount;
        cp->fixtureA = fixtureA;
        cp->fixtureB = fixtureB;
        cp->position = worldManifold.points[i];
        cp->normal = worldManifold.normal;
        cp->state = state2[i];
        cp->normalImpulse = manifold->points[i].normalImpulse;
        cp->tangentImpulse = manifold->points[i].tangentImpulse;
        ++m_contactPointCount;
    }
}

void Test::DrawTitle(int x, int y, const char* title)
{
    // Through "%s" so that a title can never act as a format.
    m_renderer.DrawString(x, y, "%s", title);
}

void Test::MouseDown(const qxVec2& p)
{
    m_mouseWorld = p;

    // A second press during a drag keeps the first joint; overwriting the pointer would leave that
    // joint in the world with nothing to release it.
    if (m_dragJoint != nullptr)
    {
        return;
    }

    // A tiny box around the point, 0.002 on a side, is enough to collect candidates for the exact
    // test.
    qxAABB aabb;
    qxVec2 d(0.001f, 0.001f);
    aabb.lower = p - d;
    aabb.upper = p + d;

    QueryCallback callback(p);
    m_world->QueryAABB(&callback, aabb);

    if (callback.m_hitFixture != nullptr)
    {
        qxBody* body = callback.m_hitFixture->GetBody();
        qxMouseJointDef md;
        md.bodyA = m_ground;
        md.bodyB = body;
        md.target = p;
        // Scaling by mass gives heavy and light bodies the same pull: a mass of 2 allows a force
        // of 2000, which is an acceleration of 1000 either way.
        md.maxForce = 1000.0f * body->GetMass();
        md.frequencyHz = 5.0f;
        md.dampingRatio = 0.7f;
        m_dragJoint = static_cast<qxMouseJoint*>(m_world->CreateJoint(&md));
        // A sleeping body has to be woken, or it would not follow the mouse.
        body->SetAwake(true);
    }
}

void Test::SpawnBomb(const qxVec2& worldPt)
{
    m_bombSpawnPoint = worldPt;
    m_bombSpawning = true;
}

// Works like a slingshot: the bomb flies from the press point away from the release point, faster
// the longer the pull. Pressing at (0, 10) and releasing at (-1, 9) gives the velocity (30, 30).
void Test::CompleteBombSpawn(const qxVec2& p)
{
    if (!m_bombSpawning)
    {
        return;
    }

    const float multiplier = 30.0f;
    qxVec2 vel = m_bombSpawnPoint - p;
    vel *= multiplier;
    LaunchBomb(m_bombSpawnPoint, vel);
    m_bombSpawning = false;
}

void Test::ShiftMouseDown(const qxVec2& p)
{
    m_mouseWorld = p;

    if (m_dragJoint != nullptr)
    {
        return;
    }

    SpawnBomb(p);
}

// Ends whichever action is in progress; with neither a drag nor an aimed bomb it does nothing.
void Test::MouseUp(const qxVec2& p)
{
    if (m_dragJoint != nullptr)
    {
        m_world->DestroyJoint(m_dragJoint);
        m_dragJoint = nullptr;
    }

    if (m_bombSpawning)
    {
        CompleteBombSpawn(p);
    }
}

void Test::MouseMove(const qxVec2& p)
{
    m_mouseWorld = p;

    if (m_dragJoint != nullptr)
    {
        m_dragJoint->SetTarget(p);
    }
}

void Test::LaunchBomb()
{
    qxVec2 p(RandomRange(-15.0f, 15.0f), 30.0f);
    // Aims at the origin from any start: (10, 30) gives the velocity (-50, -150), which would
    // arrive after 0.2 seconds without gravity.
    qxVec2 v = -5.0f * p;
    LaunchBomb(p, v);
}

void Test::LaunchBomb(const qxVec2& position, const qxVec2& velocity)
{
    // At most one launched bomb exists, so the previous one is removed first.
    if (m_bombBody != nullptr)
    {
        m_world->DestroyBody(m_bombBody);
        m_bombBody = nullptr;
    }

    qxBodyDef bd;
    bd.type = dynamicBody;
    bd.position = position;
    // At 60 steps a second a bomb moving at 150 covers 2.5 units per step, over four times its 0.6
    // diameter, and could otherwise pass through thin bodies.
    bd.bullet = true;
    m_bombBody = m_world->CreateBody(&bd);
    m_bombBody->SetLinearVelocity(velocity);

    qxCircleShape circle;
    circle.m_radius = 0.3f;

    qxFixtureDef fd;
    fd.shape = &circle;
    fd.density = 20.0f;
    fd.friction = 0.2f;
    fd.restitution = 0.0f;

    m_bombBody->CreateFixture(&fd);
}

void Test::WriteLine(const char* text)
{
    m_renderer.DrawString(5, m_textY, "%s", text);
    m_textY += k_textLineHeight;
}

void Test::Step(Settings* settings)
{
    float timeStep = settings->stepHz > 0.0f ? 1.0f / settings->stepHz : 0.0f;

    if (settings->paused)
    {
        if (settings->singleStep)
        {
            settings->singleStep = 0;
        }
        else
        {
            timeStep = 0.0f;
        }

        WriteLine("****PAUSED****");
    }

    m_renderer.SetFlags(DrawFlagsOf(*settings));

    m_world->SetAllowSleeping(settings->allowSleep > 0);
    m_world->SetWarmStarting(settings->warmStarting > 0);
    m_world->SetContinuousPhysics(settings->continuousCollision > 0);
    m_world->SetSubStepping(settings->subStepping > 0);

    m_contactPointCount = 0;

    m_world->Step(timeStep, settings->velocityIters, settings->positionIters);

    m_world->DrawDebugData();

    if (timeStep > 0.0f)
    {
        ++m_stepIndex;
    }

    if (settings->showStatistics)
    {
        int32 bodyCount = m_world->GetBodyCount();
        int32 contactCount = m_world->GetContactCount();
        int32 jointCount = m_world->GetJointCount();
        m_renderer.DrawString(5, m_textY, "bodies/contacts/joints = %d/%d/%d", bodyCount, contactCount, jointCount);
        m_textY += k_textLineHeight;

        int32 proxyCount = m_world->GetProxyCount();
        int32 height = m_world->GetTreeHeight();
        int32 balance = m_world->GetTreeBalance();
        float quality = m_world->GetTreeQuality();
        m_renderer.DrawString(5, m_textY, "proxies/height/balance/quality = %d/%d/%d/%g", proxyCount, height, balance,
                              quality);
        m_textY += k_textLineHeight;
    }

    // Track maximum profile times.
    {
        const qxProfile& p = m_world->GetProfile();
        m_profilePeak.step = std::max(m_profilePeak.step, p.step);
        m_profilePeak.collide = std::max(m_profilePeak.collide, p.collide);
        m_profilePeak.solve = std::max(m_profilePeak.solve, p.solve);
        m_profilePeak.solveInit = std::max(m_profilePeak.solveInit, p.solveInit);
        m_profilePeak.solveVelocity = std::max(m_profilePeak.solveVelocity, p.solveVelocity);
        m_profilePeak.solvePosition = std::max(m_profilePeak.solvePosition, p.solvePosition);
        m_profilePeak.solveTOI = std::max(m_profilePeak.solveTOI, p.solveTOI);
        m_profilePeak.broadphase = std::max(m_profilePeak.broadphase, p.broadphase);

        m_profileSum.step += p.step;
        m_profileSum.collide += p.collide;
        m_profileSum.solve += p.solve;
        m_profileSum.solveInit += p.solveInit;
        m_profileSum.solveVelocity += p.solveVelocity;
        m_profileSum.solvePosition += p.solvePosition;
        m_profileSum.solveTOI += p.solveTOI;
        m_profileSum.broadphase += p.broadphase;
    }

    if (settings->showProfile)
    {
        const qxProfile& p = m_world->GetProfile();

        qxProfile aveProfile;
        ZeroProfile(&aveProfile);
        if (m_stepIndex > 0)
        {
            const float steps = static_cast<float>(m_stepIndex);
            aveProfile.step = m_profileSum.step / steps;
            aveProfile.collide = m_profileSum.collide / steps;
            aveProfile.solve = m_profileSum.solve / steps;
            aveProfile.solveInit = m_profileSum.solveInit / steps;
            aveProfile.solveVelocity = m_profileSum.solveVelocity / steps;
            aveProfile.solvePosition = m_profileSum.solvePosition / steps;
            aveProfile.solveTOI = m_profileSum.solveTOI / steps;
            aveProfile.broadphase = m_profileSum.broadphase / steps;
        }

        struct ProfileLine
        {
            const char* format;
            float current;
            float average;
            float peak;
        };
        const ProfileLine lines[] = {
            {"step [ave] (max) = %5.2f [%6.2f] (%6.2f)", p.step, aveProfile.step, m_profilePeak.step},
            {"collide [ave] (max) = %5.2f [%6.2f] (%6.2f)", p.collide, aveProfile.collide, m_profilePeak.collide},
            {"solve [ave] (max) = %5.2f [%6.2f] (%6.2f)", p.solve, aveProfile.solve, m_profilePeak.solve},
            {"solve init [ave] (max) = %5.2f [%6.2f] (%6.2f)", p.solveInit, aveProfile.solveInit,
             m_profilePeak.solveInit},
            {"solve velocity [ave] (max) = %5.2f [%6.2f] (%6.2f)", p.solveVelocity, aveProfile.solveVelocity,
             m_profilePeak.solveVelocity},
            {"solve position [ave] (max) = %5.2f [%6.2f] (%6.2f)", p.solvePosition, aveProfile.solvePosition,
             m_profilePeak.solvePosition},
            {"solveTOI [ave] (max) = %5.2f [%6.2f] (%6.2f)", p.solveTOI, aveProfile.solveTOI, m_profilePeak.solveTOI},
            {"broad-phase [ave] (max) = %5.2f [%6.2f] (%6.2f)", p.broadphase, aveProfile.broadphase,
             m_profilePeak.broadphase},
        };
        for (const ProfileLine& line : lines)
        {
            char text[DebugDraw::k_textCapacity];
            snprintf(text, sizeof(text), line.format, line.current, line.average, line.peak);
            WriteLine(text);
        }
    }

    if (m_dragJoint != nullptr)
    {
        qxVec2 p1 = m_dragJoint->GetAnchorB();
        qxVec2 p2 = m_dragJoint->GetTarget();

        qxColor c;
        c.Set(0.0f, 1.0f, 0.0f);
        m_renderer.DrawPoint(p1, 4.0f, c);
        m_renderer.DrawPoint(p2, 4.0f, c);

        c.Set(0.8f, 0.8f, 0.8f);
        m_renderer.DrawSegment(p1, p2, c);
    }

    if (m_bombSpawning)
    {
        qxColor c;
        c.Set(0.0f, 0.0f, 1.0f);
        m_renderer.DrawPoint(m_bombSpawnPoint, 4.0f, c);

        c.Set(0.8f, 0.8f, 0.8f);
        m_renderer.DrawSegment(m_mouseWorld, m_bombSpawnPoint, c);
    }

    if (settings->showContactPoints)
    {
        const float axisScale = 0.3f;
        const float impulseScale = 0.1f;

        for (int32 i = 0; i < m_contactPointCount; ++i)
        {
            RecordedContact* point = m_contactPoints + i;

            if (point->state == pointAdded)
            {
                m_renderer.DrawPoint(point->position, 10.0f, qxColor(0.3f, 0.95f, 0.3f));
            }
            else if (point->state == pointPersisted)
            {
                m_renderer.DrawPoint(point->position, 5.0f, qxColor(0.3f, 0.3f, 0.95f));
            }

            if (settings->showContactNormals == 1)
            {
                qxVec2 p1 = point->position;
                qxVec2 p2 = p1 + axisScale * point->normal;
                m_renderer.DrawSegment(p1, p2, qxColor(0.9f, 0.9f, 0.9f));
            }
            else if (settings->showContactImpulses == 1)
            {
                qxVec2 p1 = point->position;
                qxVec2 p2 = p1 + impulseScale * point->normalImpulse * point->normal;
                m_renderer.DrawSegment(p1, p2, qxColor(0.9f, 0.9f, 0.3f));
            }

            if (settings->showFrictionImpulses == 1)
            {
                qxVec2 tangent = qxCross(point->normal, 1.0f);
                qxVec2 p1 = point->position;
                qxVec2 p2 = p1 + impulseScale * point->tangentImpulse * tangent;
                m_renderer.DrawSegment(p1, p2, qxColor(0.9f, 0.9f, 0.3f));
            }
        }
    }
}
