#pragma once

#include "engine/collision/qxCollision.h"
#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/dynamics/qxWorldCallbacks.h"
#include "engine/joints/qxMouseJoint.h"
#include "scenes/framework/Camera.h"
#include "scenes/framework/Random.h"
#include "scenes/framework/SceneDraw.h"

#include <cstdlib>
#include <string>
#include <vector>

class Test;

// One line of a scene's own keys in the help: the characters that act (each one a key) and what they do.
struct SceneKey
{
    const char* keys;
    const char* action;
};

// A key list as the help shows it: runs of three or more in a row as a range ("1-5"), the rest one by one ("a/d").
std::string SceneKeyLabel(const char* keys);

// What the control panel edits and every step reads. Flags are ints because the panel's check boxes write ints.
struct Settings
{
    qxVec2 cameraCenter = ViewCenterHome();
    float stepHz = 60.0f;
    int velocityIters = 8;
    int positionIters = 3;
    int showShapes = 1;
    int showJoints = 1;
    int showAabbs = 0;
    int showContactPoints = 0;
    int showContactNormals = 0;
    int showContactImpulses = 0;
    int showFrictionImpulses = 0;
    int showCentersOfMass = 0;
    int showStatistics = 0;
    int showProfile = 0;
    int warmStarting = 1;
    int continuousCollision = 1;
    int subStepping = 0;
    int allowSleep = 1;
    int paused = 0;
    int singleStep = 0;
};

// The debug-draw layers the panel's switches select (each switch is 0 or 1).
inline uint32 DrawFlagsOf(const Settings& settings)
{
    uint32 flags = 0;
    flags += settings.showShapes * qxDraw::shapesFlag;
    flags += settings.showJoints * qxDraw::jointsFlag;
    flags += settings.showAabbs * qxDraw::aabbsFlag;
    flags += settings.showCentersOfMass * qxDraw::centerOfMassFlag;
    return flags;
}

// One contact point seen in pre-solve.
struct RecordedContact
{
    qxFixture* fixtureA;
    qxFixture* fixtureB;
    qxVec2 normal;
    qxVec2 position;
    qxPointState state;
    float normalImpulse;
    float tangentImpulse;
};

constexpr int k_contactPointCapacity = 2048;
constexpr int k_randomLimit = 32767;
constexpr int k_textTop = 30;
constexpr int k_textLineHeight = 15;

// Random numbers for the scenes, all from the testbed's one random sequence (never seeded here).
inline float RandomSigned()
{
    float r = static_cast<float>(RandomNext() & 0x7FFF) / static_cast<float>(k_randomLimit);
    return 2.0f * r - 1.0f;
}

inline float RandomRange(float lo, float hi)
{
    float r = static_cast<float>(RandomNext() & 0x7FFF) / static_cast<float>(k_randomLimit);
    return (hi - lo) * r + lo;
}

// Defined with the catalog: an unmasked draw in [0, 1].
float rnd_1();

// Clears the harness's drag joint when the world destroys it, and tells the scene about every other joint.
class DestructionListener : public qxDestructionListener
{
public:
    void SayGoodbye(qxJoint* joint) override;
    void SayGoodbye(qxFixture* fixture) override { (void)fixture; }

    Test* owner = nullptr;
};

// Finds the first dynamic fixture whose shape contains the query point.
class QueryCallback : public qxQueryCallback
{
public:
    explicit QueryCallback(const qxVec2& point) : m_queryPoint(point) {}

    bool ReportFixture(qxFixture* fixture) override;

    qxVec2 m_queryPoint;
    qxFixture* m_hitFixture = nullptr;
};

// Base of every scene: owns the world, records pre-solve contact points, drags bodies, launches bombs,
// and writes the overlays.
class Test : public qxContactListener
{
public:
    Test();
    ~Test() override;

    void BeginContact(qxContact* contact) override { (void)contact; }
    void EndContact(qxContact* contact) override { (void)contact; }
    void PreSolve(qxContact* contact, const qxManifold* oldManifold) override;
    using qxContactListener::PostSolve;

    virtual void Step(Settings* settings);
    virtual void Keyboard(unsigned char key) { (void)key; }
    // Every key Keyboard acts on, for the help; a scene that overrides Keyboard lists its keys here.
    virtual std::vector<SceneKey> Keys() const { return {}; }
    virtual void KeyboardUp(unsigned char key) { (void)key; }
    virtual void MouseDown(const qxVec2& p);
    virtual void MouseUp(const qxVec2& p);
    virtual void JointDestroyed(qxJoint* joint) { (void)joint; }
    // Separate from the listener's slot (const contact); the world never calls it.
    virtual void PostSolve(const qxContact* contact, const qxContactImpulse* impulse)
    {
        (void)contact;
        (void)impulse;
    }

    void DrawTitle(int x, int y, const char* title);
    void MouseMove(const qxVec2& p);
    void ShiftMouseDown(const qxVec2& p);
    void SpawnBomb(const qxVec2& worldPt);
    void CompleteBombSpawn(const qxVec2& p);
    void LaunchBomb();
    void LaunchBomb(const qxVec2& position, const qxVec2& velocity);

    qxBody* m_ground;
    RecordedContact m_contactPoints[k_contactPointCapacity];
    int m_contactPointCount;
    DestructionListener m_jointWatcher;
    SceneDraw m_renderer;
    int m_textY;
    qxWorld* m_world;
    qxBody* m_bombBody;
    qxMouseJoint* m_dragJoint;
    qxVec2 m_bombSpawnPoint;
    bool m_bombSpawning;
    qxVec2 m_mouseWorld;
    int m_stepIndex;
    qxProfile m_profilePeak;
    qxProfile m_profileSum;

private:
    void WriteLine(const char* text);

    // The steps of Step, in the order it takes them.
    float ApplySettings(Settings* settings);
    void DrawStatistics();
    void TrackProfile();
    void DrawProfile();
    void DrawMouseAids();
    void DrawContactPoints(const Settings& settings);
};
