#include "engine/joints/qxDistanceJoint.h"
#include "scenes/framework/Test.h"

#include "FormatText.h"
#include "TextRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace
{

// A ground box with its top at y = 1 and one dynamic unit box above it.
class BoxScene : public Test
{
public:
    BoxScene()
    {
        qxBodyDef groundDef;
        groundDef.position.Set(0.0f, 0.0f);
        groundBody = m_world->CreateBody(&groundDef);
        qxPolygonShape groundShape;
        groundShape.SetAsBox(20.0f, 1.0f);
        groundBody->CreateFixture(&groundShape, 0.0f);

        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position.Set(0.0f, 5.0f);
        box = m_world->CreateBody(&bd);
        qxPolygonShape shape;
        shape.SetAsBox(0.5f, 0.5f);
        box->CreateFixture(&shape, 1.0f);

        m_renderer.SetTextSink(&recorder);
    }

    void JointDestroyed(qxJoint* joint) override { destroyed.push_back(joint); }

    qxBody* groundBody;
    qxBody* box;
    std::vector<qxJoint*> destroyed;
    TextRecorder recorder;
};

// Boxes resting side by side on one long ground box, far enough apart not to touch each other:
// every box gives two contact points.
class RowScene : public Test
{
public:
    explicit RowScene(int count)
    {
        qxBodyDef groundDef;
        qxBody* ground = m_world->CreateBody(&groundDef);
        qxPolygonShape groundShape;
        groundShape.SetAsBox(0.5f * count + 5.0f, 1.0f, qxVec2(0.5f * count, 0.0f), 0.0f);
        ground->CreateFixture(&groundShape, 0.0f);

        qxPolygonShape shape;
        shape.SetAsBox(0.4f, 0.4f);
        for (int i = 0; i < count; ++i)
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(static_cast<float>(i), 1.395f);
            m_world->CreateBody(&bd)->CreateFixture(&shape, 1.0f);
        }
        m_renderer.SetTextSink(&recorder);
    }

    TextRecorder recorder;
};

} // namespace

TEST(Harness, SceneKeyLabelsShowRunsAsRanges)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a", "a"},        {"ad", "a/d"}, {"ab", "a/b"}, {"12345", "1-5"}, {"qwe", "q/w/e"},
        {"abcx", "a-c/x"}, {",", ","},    {"aA", "a/A"}, {"", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(SceneKeyLabel(c.first), c.second) << c.first;
    }
}

TEST(Harness, ConstructionBuildsAnEmptyWorldWithGroundAndNoState)
{
    BoxScene scene;
    EXPECT_EQ(scene.m_textY, 30);
    EXPECT_EQ(scene.m_stepIndex, 0);
    EXPECT_EQ(scene.m_contactPointCount, 0);
    EXPECT_EQ(scene.m_dragJoint, nullptr);
    EXPECT_EQ(scene.m_bombBody, nullptr);
    EXPECT_FALSE(scene.m_bombSpawning);
    ASSERT_NE(scene.m_ground, nullptr);
    EXPECT_EQ(scene.m_ground->GetType(), staticBody);
    EXPECT_EQ(scene.m_ground->GetFixtureList(), nullptr);
    EXPECT_EQ(scene.m_ground->GetPosition().x, 0.0f);
    EXPECT_EQ(scene.m_ground->GetPosition().y, 0.0f);
    EXPECT_EQ(scene.m_world->GetGravity().x, 0.0f);
    EXPECT_EQ(scene.m_world->GetGravity().y, -10.0f);
    const qxProfile& peak = scene.m_profilePeak;
    EXPECT_EQ(peak.step + peak.collide + peak.solve + peak.solveTOI + peak.broadphase, 0.0f);
}

TEST(Harness, StepAdvancesTheWorldByOneOverHertz)
{
    BoxScene scene;
    Settings settings;
    scene.Step(&settings);
    EXPECT_EQ(scene.m_stepIndex, 1);
    EXPECT_FLOAT_EQ(scene.box->GetLinearVelocity().y, -10.0f / 60.0f);

    settings.stepHz = 30.0f;
    float v0 = scene.box->GetLinearVelocity().y;
    scene.Step(&settings);
    EXPECT_NEAR(scene.box->GetLinearVelocity().y - v0, -10.0f / 30.0f, 1e-5f);
}

TEST(Harness, PausedStepsAreZeroLengthUnlessSingleStepped)
{
    BoxScene scene;
    Settings settings;
    settings.paused = 1;

    for (int i = 0; i < 3; ++i)
    {
        scene.recorder.Clear();
        scene.m_textY = 30;
        scene.Step(&settings);
        ASSERT_FALSE(scene.recorder.lines.empty());
        EXPECT_EQ(scene.recorder.lines[0].text, "****PAUSED****");
        EXPECT_EQ(scene.recorder.lines[0].x, 5);
        EXPECT_EQ(scene.recorder.lines[0].y, 30);
    }
    EXPECT_EQ(scene.m_stepIndex, 0);
    EXPECT_EQ(scene.box->GetPosition().y, 5.0f);
    EXPECT_EQ(scene.m_textY, 45);

    settings.singleStep = 1;
    scene.recorder.Clear();
    scene.Step(&settings);
    EXPECT_EQ(settings.singleStep, 0);
    EXPECT_EQ(settings.paused, 1);
    EXPECT_EQ(scene.m_stepIndex, 1);
    EXPECT_TRUE(scene.recorder.Has("****PAUSED****"));
    EXPECT_FLOAT_EQ(scene.box->GetLinearVelocity().y, -10.0f / 60.0f);

    scene.Step(&settings);
    EXPECT_EQ(scene.m_stepIndex, 1);
}

TEST(Harness, NonPositiveHertzGivesZeroSteps)
{
    BoxScene scene;
    Settings settings;
    for (float hz : {0.0f, -5.0f})
    {
        settings.stepHz = hz;
        scene.Step(&settings);
    }
    EXPECT_EQ(scene.m_stepIndex, 0);
    EXPECT_EQ(scene.box->GetPosition().y, 5.0f);
}

TEST(Harness, OverlayLinesComeInOrderWithTheirTexts)
{
    BoxScene scene;
    Settings settings;
    settings.paused = 1;
    settings.showStatistics = 1;
    settings.showProfile = 1;
    scene.Step(&settings);

    const qxWorld* w = scene.m_world;
    const qxProfile& p = w->GetProfile();
    const qxProfile& m = scene.m_profilePeak;
    // No positive step yet: every average reads 0.00.
    const std::vector<std::string> expected = {
        "****PAUSED****",
        FormatText("bodies/contacts/joints = %d/%d/%d", 3, w->GetContactCount(), 0),
        FormatText("proxies/height/balance/quality = %d/%d/%d/%g", 2, w->GetTreeHeight(), w->GetTreeBalance(),
                   w->GetTreeQuality()),
        FormatText("step [ave] (max) = %5.2f [  0.00] (%6.2f)", p.step, m.step),
        FormatText("collide [ave] (max) = %5.2f [  0.00] (%6.2f)", p.collide, m.collide),
        FormatText("solve [ave] (max) = %5.2f [  0.00] (%6.2f)", p.solve, m.solve),
        FormatText("solve init [ave] (max) = %5.2f [  0.00] (%6.2f)", p.solveInit, m.solveInit),
        FormatText("solve velocity [ave] (max) = %5.2f [  0.00] (%6.2f)", p.solveVelocity, m.solveVelocity),
        FormatText("solve position [ave] (max) = %5.2f [  0.00] (%6.2f)", p.solvePosition, m.solvePosition),
        FormatText("solveTOI [ave] (max) = %5.2f [  0.00] (%6.2f)", p.solveTOI, m.solveTOI),
        FormatText("broad-phase [ave] (max) = %5.2f [  0.00] (%6.2f)", p.broadphase, m.broadphase),
    };
    ASSERT_EQ(scene.recorder.Texts(), expected);
    for (size_t i = 0; i < scene.recorder.lines.size(); ++i)
    {
        EXPECT_EQ(scene.recorder.lines[i].x, 5);
        EXPECT_EQ(scene.recorder.lines[i].y, 30 + 15 * static_cast<int>(i));
    }
    EXPECT_EQ(scene.m_textY, 30 + 15 * static_cast<int>(expected.size()));
}

TEST(Harness, ProfileAveragesDivideSumsByPositiveSteps)
{
    BoxScene scene;
    Settings settings;
    for (int i = 0; i < 5; ++i)
    {
        scene.Step(&settings);
    }
    settings.paused = 1;
    scene.Step(&settings);
    ASSERT_EQ(scene.m_stepIndex, 5);

    settings.paused = 0;
    settings.showProfile = 1;
    scene.recorder.Clear();
    scene.Step(&settings);

    const qxProfile& p = scene.m_world->GetProfile();
    const qxProfile& sum = scene.m_profileSum;
    const qxProfile& peak = scene.m_profilePeak;
    const float n = 6.0f;
    EXPECT_GE(peak.step, p.step);
    ASSERT_EQ(scene.recorder.lines.size(), 8u);
    EXPECT_EQ(scene.recorder.lines[0].text,
              FormatText("step [ave] (max) = %5.2f [%6.2f] (%6.2f)", p.step, sum.step / n, peak.step));
    EXPECT_EQ(scene.recorder.lines[7].text, FormatText("broad-phase [ave] (max) = %5.2f [%6.2f] (%6.2f)", p.broadphase,
                                                       sum.broadphase / n, peak.broadphase));
}

TEST(Harness, TitleIsDrawnVerbatimEvenWithPercentSigns)
{
    BoxScene scene;
    scene.DrawTitle(5, 15, "100%d %s done");
    ASSERT_EQ(scene.recorder.lines.size(), 1u);
    EXPECT_EQ(scene.recorder.lines[0].text, "100%d %s done");
    EXPECT_EQ(scene.recorder.lines[0].y, 15);
}

TEST(Harness, SpaceBombsReplaceEachOther)
{
    BoxScene scene;
    const int bodies = scene.m_world->GetBodyCount();

    RandomSeed(5);
    float r = static_cast<float>(RandomNext() & 0x7FFF) / 32767.0f;
    float x = 30.0f * r + -15.0f;
    RandomSeed(5);
    scene.LaunchBomb();
    qxBody* first = scene.m_bombBody;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPosition().x, x);
    EXPECT_EQ(first->GetPosition().y, 30.0f);
    EXPECT_EQ(first->GetLinearVelocity().x, -5.0f * x);
    EXPECT_EQ(first->GetLinearVelocity().y, -150.0f);
    EXPECT_TRUE(first->IsBullet());
    EXPECT_TRUE(first->IsAwake());
    EXPECT_EQ(first->GetType(), dynamicBody);

    const qxFixture* f = first->GetFixtureList();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetNext(), nullptr);
    EXPECT_EQ(f->GetShape()->GetType(), qxShape::circle);
    EXPECT_FLOAT_EQ(f->GetShape()->m_radius, 0.3f);
    EXPECT_FLOAT_EQ(f->GetDensity(), 20.0f);
    EXPECT_FLOAT_EQ(f->GetFriction(), 0.2f);
    EXPECT_FLOAT_EQ(f->GetRestitution(), 0.0f);
    EXPECT_FLOAT_EQ(first->GetMass(), 20.0f * qx_pi * 0.09f);

    scene.LaunchBomb();
    EXPECT_NE(scene.m_bombBody, nullptr);
    EXPECT_EQ(scene.m_world->GetBodyCount(), bodies + 1);
    int bullets = 0;
    for (qxBody* b = scene.m_world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        bullets += b->IsBullet() ? 1 : 0;
    }
    EXPECT_EQ(bullets, 1);
}

TEST(Harness, ShiftDragAimsAndReleaseFiresAwayFromTheReleasePoint)
{
    BoxScene scene;
    const qxVec2 start(-5.0f, 12.0f);
    const qxVec2 release(-7.0f, 10.5f);
    scene.ShiftMouseDown(start);
    EXPECT_TRUE(scene.m_bombSpawning);
    EXPECT_EQ(scene.m_bombSpawnPoint.x, start.x);
    scene.MouseMove(release);
    EXPECT_EQ(scene.m_mouseWorld.x, release.x);

    // A random bomb meanwhile does not end the aiming.
    scene.LaunchBomb();
    EXPECT_TRUE(scene.m_bombSpawning);

    scene.MouseUp(release);
    EXPECT_FALSE(scene.m_bombSpawning);
    ASSERT_NE(scene.m_bombBody, nullptr);
    EXPECT_EQ(scene.m_bombBody->GetPosition().x, start.x);
    EXPECT_EQ(scene.m_bombBody->GetPosition().y, start.y);
    EXPECT_FLOAT_EQ(scene.m_bombBody->GetLinearVelocity().x, 30.0f * (start.x - release.x));
    EXPECT_FLOAT_EQ(scene.m_bombBody->GetLinearVelocity().y, 30.0f * (start.y - release.y));

    // A release without aiming fires nothing.
    qxBody* bomb = scene.m_bombBody;
    scene.MouseUp(release);
    EXPECT_EQ(scene.m_bombBody, bomb);
}

TEST(Harness, DraggingADynamicBodyCreatesAndReleasesAMouseJoint)
{
    BoxScene scene;
    Settings settings;
    const qxVec2 grab(0.2f, 5.1f);
    scene.MouseDown(grab);
    ASSERT_NE(scene.m_dragJoint, nullptr);
    qxMouseJoint* joint = scene.m_dragJoint;
    EXPECT_EQ(scene.m_world->GetJointCount(), 1);
    EXPECT_EQ(joint->GetBodyA(), scene.m_ground);
    EXPECT_EQ(joint->GetBodyB(), scene.box);
    EXPECT_EQ(joint->GetTarget().x, grab.x);
    EXPECT_EQ(joint->GetTarget().y, grab.y);
    EXPECT_FLOAT_EQ(joint->GetMaxForce(), 1000.0f * scene.box->GetMass());
    EXPECT_FLOAT_EQ(joint->GetFrequency(), 5.0f);
    EXPECT_FLOAT_EQ(joint->GetDampingRatio(), 0.7f);

    // While dragging, another click and a shift-click do nothing.
    scene.MouseDown(grab);
    EXPECT_EQ(scene.m_dragJoint, joint);
    EXPECT_EQ(scene.m_world->GetJointCount(), 1);
    scene.ShiftMouseDown(grab);
    EXPECT_FALSE(scene.m_bombSpawning);

    // The body follows the target against gravity.
    const qxVec2 target(6.0f, 9.0f);
    scene.MouseMove(target);
    EXPECT_EQ(joint->GetTarget().x, target.x);
    for (int i = 0; i < 180; ++i)
    {
        scene.Step(&settings);
    }
    EXPECT_NEAR(joint->GetAnchorB().x, target.x, 0.1f);
    EXPECT_NEAR(joint->GetAnchorB().y, target.y, 0.1f);

    scene.MouseUp(target);
    EXPECT_EQ(scene.m_dragJoint, nullptr);
    EXPECT_EQ(scene.m_world->GetJointCount(), 0);
}

TEST(Harness, ClicksOnStaticBodiesOrNothingGrabNothing)
{
    BoxScene scene;
    for (const qxVec2& p : {qxVec2(3.0f, 0.5f), qxVec2(10.0f, 10.0f), qxVec2(0.0f, 5.55f)})
    {
        scene.MouseDown(p);
        EXPECT_EQ(scene.m_dragJoint, nullptr);
        EXPECT_EQ(scene.m_world->GetJointCount(), 0);
        EXPECT_EQ(scene.m_mouseWorld.x, p.x);
    }
}

TEST(Harness, DestroyingTheDraggedBodyClearsTheJointWithoutTellingTheScene)
{
    BoxScene scene;
    Settings settings;
    qxDistanceJointDef jd;
    jd.Initialize(scene.groundBody, scene.box, qxVec2(0.0f, 1.0f), scene.box->GetWorldCenter());
    qxJoint* rope = scene.m_world->CreateJoint(&jd);

    scene.MouseDown(scene.box->GetWorldCenter());
    ASSERT_NE(scene.m_dragJoint, nullptr);
    scene.m_world->DestroyBody(scene.box);
    EXPECT_EQ(scene.m_dragJoint, nullptr);
    ASSERT_EQ(scene.destroyed.size(), 1u);
    EXPECT_EQ(scene.destroyed[0], rope);

    // The next step draws no drag line and a release destroys nothing.
    scene.Step(&settings);
    scene.MouseUp(qxVec2(0.0f, 0.0f));
    EXPECT_EQ(scene.m_world->GetJointCount(), 0);
}

TEST(Harness, PreSolveRecordsPointsWithTheirStates)
{
    RowScene scene(3);
    Settings settings;
    settings.showContactPoints = 1;
    // Without the time-of-impact pass each contact is updated, and recorded, once per step.
    settings.continuousCollision = 0;
    scene.Step(&settings);
    ASSERT_EQ(scene.m_contactPointCount, 6);
    for (int i = 0; i < scene.m_contactPointCount; ++i)
    {
        const RecordedContact& cp = scene.m_contactPoints[i];
        EXPECT_EQ(cp.state, pointAdded);
        EXPECT_NEAR(std::fabs(cp.normal.y), 1.0f, 1e-5f);
        EXPECT_NEAR(cp.position.y, 1.0f, 0.02f);
        EXPECT_NE(cp.fixtureA, cp.fixtureB);
    }

    scene.Step(&settings);
    ASSERT_EQ(scene.m_contactPointCount, 6);
    for (int i = 0; i < scene.m_contactPointCount; ++i)
    {
        const RecordedContact& cp = scene.m_contactPoints[i];
        EXPECT_EQ(cp.state, pointPersisted);
        // Warm-started impulses from the previous step hold the boxes up.
        EXPECT_GT(cp.normalImpulse, 0.0f);
    }
}

TEST(Harness, RecordingStopsAtTheCapacity)
{
    RowScene scene(1100);
    Settings settings;
    scene.Step(&settings);
    EXPECT_EQ(scene.m_contactPointCount, k_contactPointCapacity);
    EXPECT_EQ(k_contactPointCapacity, 2048);
}

TEST(Harness, RestingBoxesComeToRestAndSleep)
{
    RowScene scene(4);
    Settings settings;
    for (int i = 0; i < 120; ++i)
    {
        scene.Step(&settings);
    }
    for (qxBody* b = scene.m_world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetType() == dynamicBody)
        {
            EXPECT_NEAR(b->GetPosition().y, 1.4f, 0.02f);
            EXPECT_FALSE(b->IsAwake());
        }
    }
}

TEST(Random, FunctionsStayInRangeAndFollowRand)
{
    RandomSeed(11);
    int raw = RandomNext();
    RandomSeed(11);
    float r = static_cast<float>(raw & 0x7FFF) / 32767.0f;
    EXPECT_EQ(RandomSigned(), 2.0f * r - 1.0f);

    for (int i = 0; i < 1000; ++i)
    {
        float s = RandomSigned();
        EXPECT_GE(s, -1.0f);
        EXPECT_LE(s, 1.0f);
        float v = RandomRange(-15.0f, 15.0f);
        EXPECT_GE(v, -15.0f);
        EXPECT_LE(v, 15.0f);
        float u = rnd_1();
        EXPECT_GE(u, 0.0f);
        EXPECT_LE(u, 1.0f);
    }
}

TEST(Harness, EveryTimerKeepsItsOwnPeakAndSumAndShowsThemInItsLine)
{
    struct Timer
    {
        const char* name;
        float qxProfile::*field;
    };
    const Timer timers[] = {
        {"step", &qxProfile::step},
        {"collide", &qxProfile::collide},
        {"solve", &qxProfile::solve},
        {"solve init", &qxProfile::solveInit},
        {"solve velocity", &qxProfile::solveVelocity},
        {"solve position", &qxProfile::solvePosition},
        {"solveTOI", &qxProfile::solveTOI},
        {"broad-phase", &qxProfile::broadphase},
    };

    // Enough bodies that the timers read more than zero; some steps paused (zero length), one bomb for the
    // impact pass.
    RowScene scene(60);
    scene.LaunchBomb(qxVec2(10.0f, 6.0f), qxVec2(0.0f, -200.0f));
    Settings settings;
    float sum[8] = {};
    float peak[8] = {};
    int positiveSteps = 0;
    for (int i = 0; i < 24; ++i)
    {
        settings.paused = i % 5 == 4 ? 1 : 0;
        settings.showProfile = i == 23 ? 1 : 0;
        scene.recorder.Clear();
        // As the shell does at the start of every frame.
        scene.m_textY = 30;
        scene.Step(&settings);
        positiveSteps += settings.paused ? 0 : 1;

        const qxProfile& p = scene.m_world->GetProfile();
        for (int t = 0; t < 8; ++t)
        {
            sum[t] += p.*timers[t].field;
            peak[t] = std::max(peak[t], p.*timers[t].field);
            EXPECT_EQ(scene.m_profileSum.*timers[t].field, sum[t]) << timers[t].name << " at step " << i;
            EXPECT_EQ(scene.m_profilePeak.*timers[t].field, peak[t]) << timers[t].name << " at step " << i;
        }
    }
    ASSERT_EQ(scene.m_stepIndex, positiveSteps);

    const qxProfile& p = scene.m_world->GetProfile();
    ASSERT_EQ(scene.recorder.lines.size(), 8u);
    for (int t = 0; t < 8; ++t)
    {
        const std::string format = std::string(timers[t].name) + " [ave] (max) = %5.2f [%6.2f] (%6.2f)";
        char text[256];
        snprintf(text, sizeof(text), format.c_str(), p.*timers[t].field, sum[t] / static_cast<float>(positiveSteps),
                 peak[t]);
        EXPECT_EQ(scene.recorder.lines[t].text, text);
        EXPECT_EQ(scene.recorder.lines[t].y, 30 + 15 * t);
    }
    // The timers measured something, so the table above compared more than zeros.
    EXPECT_GT(sum[0], 0.0f);
}

namespace
{

// Checks, inside each pre-solve call, that the harness appended exactly the points of the contact's manifold.
class PreSolveWatcher : public RowScene
{
public:
    PreSolveWatcher() : RowScene(3) {}

    void PreSolve(qxContact* contact, const qxManifold* oldManifold) override
    {
        const int before = m_contactPointCount;
        Test::PreSolve(contact, oldManifold);
        ++calls;

        const qxManifold* m = contact->GetManifold();
        qxWorldManifold wm;
        contact->GetWorldManifold(&wm);
        qxPointState state1[qx_manifoldPointCapacity];
        qxPointState state2[qx_manifoldPointCapacity];
        qxGetPointStates(state1, state2, oldManifold, m);

        EXPECT_EQ(m_contactPointCount - before, m->pointCount);
        for (int k = 0; k < m_contactPointCount - before; ++k)
        {
            const RecordedContact& cp = m_contactPoints[before + k];
            EXPECT_EQ(cp.fixtureA, contact->GetFixtureA());
            EXPECT_EQ(cp.fixtureB, contact->GetFixtureB());
            EXPECT_EQ(cp.normal.x, wm.normal.x);
            EXPECT_EQ(cp.normal.y, wm.normal.y);
            EXPECT_EQ(cp.position.x, wm.points[k].x);
            EXPECT_EQ(cp.position.y, wm.points[k].y);
            EXPECT_EQ(cp.state, state2[k]);
            EXPECT_EQ(cp.normalImpulse, m->points[k].normalImpulse);
            EXPECT_EQ(cp.tangentImpulse, m->points[k].tangentImpulse);
            sawImpulse = sawImpulse || cp.normalImpulse > 0.0f;
        }
    }

    int calls = 0;
    bool sawImpulse = false;
};

} // namespace

TEST(Harness, EachRecordIsItsManifoldPointAsPreSolveSeesIt)
{
    PreSolveWatcher scene;
    Settings settings;
    // With the impact pass on, some contacts are updated, and recorded, twice in a step.
    for (int i = 0; i < 10; ++i)
    {
        scene.Step(&settings);
    }
    EXPECT_GT(scene.calls, 0);
    EXPECT_TRUE(scene.sawImpulse);
}
