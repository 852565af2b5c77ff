#include "scenes/framework/Test.h"

#include <algorithm>
#include <cstdio>

namespace
{

// The profile's fields, in the order the overlay lists them, with their labels.
struct ProfileField
{
    const char* label;
    float qxProfile::*field;
};

const ProfileField k_profileFields[] = {
    {"step", &qxProfile::step},
    {"collide", &qxProfile::collide},
    {"solve", &qxProfile::solve},
    {"solve init", &qxProfile::solveInit},
    {"solve velocity", &qxProfile::solveVelocity},
    {"solve position", &qxProfile::solvePosition},
    {"solveTOI", &qxProfile::solveTOI},
    {"broad-phase", &qxProfile::broadphase},
};

void ZeroProfile(qxProfile* p)
{
    for (const ProfileField& f : k_profileFields)
    {
        p->*f.field = 0.0f;
    }
}

} // namespace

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
        if (fixture->TestPoint(m_queryPoint))
        {
            m_hitFixture = fixture;
            // The first dynamic fixture under the point wins.
            return false;
        }
    }
    return true;
}

Test::Test()
{
    qxVec2 gravity(0.0f, -10.0f);
    m_world = new qxWorld(gravity);
    m_bombBody = nullptr;
    m_textY = k_textTop;
    m_dragJoint = nullptr;
    m_contactPointCount = 0;

    m_jointWatcher.owner = this;
    m_world->SetDestructionListener(&m_jointWatcher);
    m_world->SetContactListener(this);
    m_world->SetDebugDraw(&m_renderer);

    m_bombSpawning = false;
    m_stepIndex = 0;

    qxBodyDef bodyDef;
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
    qxGetPointStates(state1, state2, oldManifold, manifold);

    qxWorldManifold worldManifold;
    contact->GetWorldManifold(&worldManifold);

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

    if (m_dragJoint != nullptr)
    {
        return;
    }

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
        md.maxForce = 1000.0f * body->GetMass();
        md.frequencyHz = 5.0f;
        md.dampingRatio = 0.7f;
        m_dragJoint = static_cast<qxMouseJoint*>(m_world->CreateJoint(&md));
        body->SetAwake(true);
    }
}

void Test::SpawnBomb(const qxVec2& worldPt)
{
    m_bombSpawnPoint = worldPt;
    m_bombSpawning = true;
}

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
    qxVec2 v = -5.0f * p;
    LaunchBomb(p, v);
}

void Test::LaunchBomb(const qxVec2& position, const qxVec2& velocity)
{
    if (m_bombBody != nullptr)
    {
        m_world->DestroyBody(m_bombBody);
        m_bombBody = nullptr;
    }

    qxBodyDef bd;
    bd.type = dynamicBody;
    bd.position = position;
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
    float timeStep = ApplySettings(settings);

    m_contactPointCount = 0;

    m_world->Step(timeStep, settings->velocityIters, settings->positionIters);

    m_world->DrawDebugData();

    if (timeStep > 0.0f)
    {
        ++m_stepIndex;
    }

    if (settings->showStatistics)
    {
        DrawStatistics();
    }

    TrackProfile();

    if (settings->showProfile)
    {
        DrawProfile();
    }

    DrawMouseAids();

    if (settings->showContactPoints)
    {
        DrawContactPoints(*settings);
    }
}

// The time step the settings ask for (zero while paused, unless single-stepping), with the drawing layers and the
// world's switches set from them.
float Test::ApplySettings(Settings* settings)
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

    return timeStep;
}

void Test::DrawStatistics()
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

// Keeps each profile field's peak and running sum, whether or not the profile is shown.
void Test::TrackProfile()
{
    const qxProfile& p = m_world->GetProfile();
    for (const ProfileField& f : k_profileFields)
    {
        m_profilePeak.*f.field = std::max(m_profilePeak.*f.field, p.*f.field);
        m_profileSum.*f.field += p.*f.field;
    }
}

// One line per profile field: this step, the average over the steps taken, and the peak.
void Test::DrawProfile()
{
    const qxProfile& p = m_world->GetProfile();
    const float steps = static_cast<float>(m_stepIndex);
    for (const ProfileField& f : k_profileFields)
    {
        float average = m_stepIndex > 0 ? m_profileSum.*f.field / steps : 0.0f;
        char text[SceneDraw::k_textCapacity];
        snprintf(text, sizeof(text), "%s [ave] (max) = %5.2f [%6.2f] (%6.2f)", f.label, p.*f.field, average,
                 m_profilePeak.*f.field);
        WriteLine(text);
    }
}

// The dragged point and its target, and the bomb being aimed.
void Test::DrawMouseAids()
{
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
}

// The points recorded in pre-solve: added and persisting ones, and their normals or impulses as chosen.
void Test::DrawContactPoints(const Settings& settings)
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

        if (settings.showContactNormals == 1)
        {
            qxVec2 p1 = point->position;
            qxVec2 p2 = p1 + axisScale * point->normal;
            m_renderer.DrawSegment(p1, p2, qxColor(0.9f, 0.9f, 0.9f));
        }
        else if (settings.showContactImpulses == 1)
        {
            qxVec2 p1 = point->position;
            qxVec2 p2 = p1 + impulseScale * point->normalImpulse * point->normal;
            m_renderer.DrawSegment(p1, p2, qxColor(0.9f, 0.9f, 0.3f));
        }

        if (settings.showFrictionImpulses == 1)
        {
            qxVec2 tangent = qxCross(point->normal, 1.0f);
            qxVec2 p1 = point->position;
            qxVec2 p2 = p1 + impulseScale * point->tangentImpulse * tangent;
            m_renderer.DrawSegment(p1, p2, qxColor(0.9f, 0.9f, 0.3f));
        }
    }
}

std::string SceneKeyLabel(const char* keys)
{
    std::string label;
    for (const char* k = keys; *k != '\0';)
    {
        const char* run = k;
        while (run[1] != '\0' && run[1] == run[0] + 1)
        {
            ++run;
        }
        if (!label.empty())
        {
            label += '/';
        }
        if (run - k >= 2)
        {
            label += *k;
            label += '-';
            label += *run;
            k = run + 1;
        }
        else
        {
            label += *k;
            ++k;
        }
    }
    return label;
}
