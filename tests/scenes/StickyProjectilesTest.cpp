#include "scenes/StickyProjectiles.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

// Records how many hits the step had collected before it turned them into joints or fixtures.
class CountingStickyProjectiles : public kestro_StickyProjectiles
{
public:
    void PreSolve(qxContact* contact, const qxManifold* oldManifold) override
    {
        kestro_StickyProjectiles::PreSolve(contact, oldManifold);
        mostHits = std::max(mostHits, m_collisionsToProcess.size());
    }

    size_t mostHits = 0;
};

class StickyProjectilesFixture : public SceneFixture<CountingStickyProjectiles>
{
protected:
    void SetUp() override
    {
        g_showArrowGraphic = true;
        SceneFixture<CountingStickyProjectiles>::SetUp();
    }

    // Fires the loaded arrow and puts it at p with the given angle and velocity.
    qxBody* FireAndPlace(const qxVec2& p, float angle, const qxVec2& v)
    {
        scene->Keyboard('q');
        qxBody* arrow = scene->m_firedArrows.back();
        arrow->SetTransform(p, angle);
        arrow->SetLinearVelocity(v);
        return arrow;
    }

    // An arrow pointing down with its tip just inside the floor's skin, falling at speed.
    qxBody* OntoFloor(float x, float speed)
    {
        return FireAndPlace(qxVec2(x, 1.0f + 0.6f + 0.003f), -0.5f * qx_pi, qxVec2(0.0f, -speed));
    }

    // A dynamic target like the hanging ones, free: a 1 x 8 box of medium hardness.
    qxBody* AddTarget(const qxVec2& p)
    {
        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position = p;
        qxBody* target = scene->m_world->CreateBody(&bd);
        qxPolygonShape box;
        box.SetAsBox(0.5f, 4.0f);
        qxFixtureDef fd;
        fd.shape = &box;
        fd.density = 2.0f;
        fd.userData = &scene->m_hardnessMedium;
        target->CreateFixture(&fd);
        return target;
    }

    const qxWeldJoint* WeldOf(const qxBody* arrow)
    {
        for (qxJoint* j = scene->m_world->GetJointList(); j != nullptr; j = j->GetNext())
        {
            if (j->GetType() == weldJoint && j->GetBodyB() == arrow)
            {
                return static_cast<const qxWeldJoint*>(j);
            }
        }
        return nullptr;
    }

    const std::string& Line(size_t i) { return recorder.lines.at(i).text; }
};

} // namespace

TEST_F(StickyProjectilesFixture, BuildsRoomLauncherTargetsAndOneLoadedArrow)
{
    EXPECT_EQ(scene->m_launchSpeed, 50.0f);
    EXPECT_TRUE(scene->m_stickWithWeld);
    EXPECT_EQ(scene->m_hardnessSoft, 1.0f);
    EXPECT_EQ(scene->m_hardnessMedium, 5.0f);
    EXPECT_EQ(scene->m_hardnessHard, 100.0f);
    EXPECT_TRUE(scene->m_firedArrows.empty());

    // The room on the harness's ground: hardness by wall, newest fixture first.
    const float* expected[4] = {&scene->m_hardnessMedium, &scene->m_hardnessHard, &scene->m_hardnessMedium,
                                &scene->m_hardnessMedium};
    int i = 0;
    for (const qxFixture* f = scene->m_ground->GetFixtureList(); f != nullptr; f = f->GetNext(), ++i)
    {
        ASSERT_LT(i, 4);
        EXPECT_EQ(f->GetUserData(), expected[i]) << i;
    }
    EXPECT_EQ(i, 4);

    EXPECT_EQ(scene->m_launcherWheel->GetPosition().x, -35.0f);
    EXPECT_EQ(scene->m_launcherWheel->GetFixtureList()->GetUserData(), nullptr);
    EXPECT_EQ(scene->m_movingTarget->GetType(), kinematicBody);
    EXPECT_EQ(scene->m_movingTarget->GetFixtureList()->GetUserData(), &scene->m_hardnessMedium);

    // Wheel, four targets, the ball, the loaded arrow and the harness's ground.
    EXPECT_EQ(scene->m_world->GetBodyCount(), 1 + 1 + 4 + 1 + 1);
    EXPECT_EQ(CountJoints(scene->m_world, revoluteJoint), 1);
    EXPECT_EQ(CountJoints(scene->m_world, distanceJoint), 2);

    const qxBody* arrow = scene->m_arrowBody;
    EXPECT_EQ(arrow->GetGravityScale(), 0.0f);
    EXPECT_EQ(arrow->GetAngularDamping(), 3.0f);
    EXPECT_EQ(arrow->GetFixtureList()->GetUserData(), nullptr);
    const qxPolygonShape* shape = static_cast<const qxPolygonShape*>(arrow->GetFixtureList()->GetShape());
    ASSERT_EQ(shape->m_count, 4);
    // The hull starts at the tip, so the two side points are at 1 and 3.
    EXPECT_EQ(shape->m_vertices[0].x, 0.6f);
    EXPECT_EQ(shape->m_vertices[1].y, 0.1f);
    EXPECT_EQ(shape->m_vertices[3].y, -0.1f);
    EXPECT_TRUE(StickyProjectilesDebugDraw::LooksLikeArrow(shape->m_vertices, shape->m_count));
}

TEST_F(StickyProjectilesFixture, LoadedArrowWaitsAtTheWheelAndFiringLaunchesIt)
{
    scene->m_launcherWheel->SetTransform(scene->m_launcherWheel->GetPosition(), 0.3f);
    Step();
    qxBody* loaded = scene->m_arrowBody;
    const qxVec2 rim = scene->m_launcherWheel->GetWorldPoint(qxVec2(3.5f, 0.0f));
    EXPECT_NEAR(loaded->GetPosition().x, rim.x, 1e-4f);
    EXPECT_NEAR(loaded->GetPosition().y, rim.y, 1e-4f);
    EXPECT_NEAR(loaded->GetAngle(), scene->m_launcherWheel->GetAngle(), 1e-5f);

    scene->Keyboard('q');
    ASSERT_EQ(scene->m_firedArrows.size(), 1u);
    EXPECT_EQ(scene->m_firedArrows[0], loaded);
    EXPECT_NE(scene->m_arrowBody, loaded);
    EXPECT_EQ(loaded->GetGravityScale(), 1.0f);
    EXPECT_TRUE(loaded->IsAwake());
    const qxVec2 muzzle = scene->m_launcherWheel->GetWorldPoint(qxVec2(3.0f, 0.0f));
    const qxVec2 v = scene->m_launcherWheel->GetWorldVector(qxVec2(50.0f, 0.0f));
    EXPECT_EQ(loaded->GetPosition().x, muzzle.x);
    EXPECT_EQ(loaded->GetPosition().y, muzzle.y);
    EXPECT_EQ(loaded->GetLinearVelocity().x, v.x);
    EXPECT_EQ(loaded->GetLinearVelocity().y, v.y);
    EXPECT_EQ(loaded->GetAngularVelocity(), 0.0f);
    EXPECT_EQ(scene->m_arrowBody->GetPosition().x, 0.0f);
    EXPECT_EQ(scene->m_arrowBody->GetPosition().y, 5.0f);
}

TEST_F(StickyProjectilesFixture, KeysAndOverlayLines)
{
    scene->Keyboard('a');
    scene->Keyboard('a');
    scene->Keyboard('s');
    EXPECT_EQ(scene->m_launchSpeed, 50.0f * 1.02f * 1.02f * 0.98f);
    scene->Keyboard('z');
    EXPECT_EQ(scene->m_launchSpeed, 50.0f * 1.02f * 1.02f * 0.98f);

    settings.paused = 1;
    Step();
    const std::vector<std::string> weld = {"****PAUSED****",
                                           "Use q to fire an arrow",
                                           "Use a/s to change the launch velocity",
                                           "Use m to toggle stick-in mode",
                                           "Use w to toggle arrow draw",
                                           "Current launch velocity: 51.0",
                                           "Number of arrows: 0",
                                           "Current stick-in mode: weld joint"};
    EXPECT_EQ(recorder.Texts(), weld);
    for (size_t i = 0; i < recorder.lines.size(); ++i)
    {
        EXPECT_EQ(recorder.lines[i].x, 5);
        EXPECT_EQ(recorder.lines[i].y, 30 + 15 * static_cast<int>(i));
    }

    scene->Keyboard('m');
    scene->Keyboard('q');
    scene->Keyboard('q');
    Step();
    EXPECT_EQ(Line(6), "Number of arrows: 2");
    EXPECT_EQ(Line(7), "Current stick-in mode: create new fixture");
    scene->Keyboard('m');
    EXPECT_TRUE(scene->m_stickWithWeld);
}

TEST_F(StickyProjectilesFixture, ArrowGraphicSwitchIsGlobalAndSurvivesRestarts)
{
    EXPECT_TRUE(g_showArrowGraphic);
    scene->Keyboard('w');
    EXPECT_FALSE(g_showArrowGraphic);
    SetUp();
    g_showArrowGraphic = false;
    scene.reset(new CountingStickyProjectiles);
    EXPECT_FALSE(g_showArrowGraphic);
    scene->Keyboard('w');
    EXPECT_TRUE(g_showArrowGraphic);
    scene.reset();
    EXPECT_TRUE(g_showArrowGraphic);
}

TEST(StickyProjectilesDraw, OnlyNarrowFourOrMoreVertexPolygonsLookLikeArrows)
{
    qxVec2 arrow[4];
    kestro_StickyProjectiles::ArrowVertices(arrow);
    qxPolygonShape hull;
    hull.Set(arrow, 4);

    qxPolygonShape box;
    box.SetAsBox(0.5f, 4.0f);
    const qxVec2 triangle[3] = {qxVec2(-1.0f, 0.0f), qxVec2(1.0f, 0.0f), qxVec2(0.0f, 0.01f)};
    // Starting at the tail the side points are still at 1 and 3; starting at a side point they are not.
    const qxVec2 fromTail[4] = {hull.m_vertices[2], hull.m_vertices[3], hull.m_vertices[0], hull.m_vertices[1]};
    const qxVec2 fromSide[4] = {hull.m_vertices[1], hull.m_vertices[2], hull.m_vertices[3], hull.m_vertices[0]};
    const qxVec2 narrowBox[4] = {qxVec2(0.0f, 0.0f), qxVec2(0.2f, 0.0f), qxVec2(0.2f, 5.0f), qxVec2(0.0f, 5.0f)};

    struct Case
    {
        const char* what;
        const qxVec2* vertices;
        int count;
        bool arrow;
    };
    const Case cases[] = {
        {"arrow hull", hull.m_vertices, 4, true},          {"arrow from its tail", fromTail, 4, true},
        {"arrow from a side point", fromSide, 4, false},   {"target box", box.m_vertices, 4, false},
        {"narrow box, diagonal 1-3", narrowBox, 4, false}, {"flat triangle", triangle, 3, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(StickyProjectilesDebugDraw::LooksLikeArrow(c.vertices, c.count), c.arrow) << c.what;
    }
}

TEST_F(StickyProjectilesFixture, HitRecordsCompareByArrowAlone)
{
    qxBody* a = scene->m_launcherWheel;
    qxBody* b = scene->m_movingTarget;
    if (std::less<qxBody*>()(b, a))
    {
        std::swap(a, b);
    }
    using Info = kestro_StickyProjectiles::StickyInfo;
    EXPECT_TRUE((Info{a, b} == Info{a, a}));
    EXPECT_FALSE((Info{a, b} == Info{b, b}));
    EXPECT_TRUE((Info{a, b} < Info{b, a}));
    EXPECT_FALSE((Info{a, b} < Info{a, a}));
}

TEST_F(StickyProjectilesFixture, SticksOnlyAboveTheTargetsHardness)
{
    // The arrow touches a wall at the start of a step, moving into it.
    struct Case
    {
        const char* wall;
        float speed;
        bool sticks;
    };
    const Case cases[] = {
        {"floor", 4.9f, false}, {"floor", 5.1f, true},  {"floor", 40.0f, true}, {"left", 99.0f, false},
        {"left", 101.0f, true}, {"right", 4.0f, false}, {"right", 6.0f, true},
    };
    for (const Case& c : cases)
    {
        SetUp();
        const std::string wall = c.wall;
        qxBody* arrow = nullptr;
        if (wall == "floor")
        {
            arrow = OntoFloor(10.0f, c.speed);
        }
        else if (wall == "left")
        {
            arrow = FireAndPlace(qxVec2(-49.0f + 0.6f + 0.003f, 50.0f), qx_pi, qxVec2(-c.speed, 0.0f));
        }
        else
        {
            arrow = FireAndPlace(qxVec2(49.0f - 0.6f - 0.003f, 50.0f), 0.0f, qxVec2(c.speed, 0.0f));
        }
        Step();
        const qxWeldJoint* weld = WeldOf(arrow);
        EXPECT_EQ(weld != nullptr, c.sticks) << c.wall << " at " << c.speed;
        if (weld != nullptr)
        {
            // Rigid, from the wall's body to the arrow, anchored at the arrow's tip.
            EXPECT_EQ(weld->GetBodyA(), scene->m_ground);
            EXPECT_FALSE(weld->GetCollideConnected());
            EXPECT_EQ(weld->GetFrequency(), 0.0f);
            EXPECT_EQ(weld->GetDampingRatio(), 0.0f);
            EXPECT_NEAR(weld->GetLocalAnchorB().x, 0.6f, 1e-5f);
            EXPECT_NEAR(weld->GetLocalAnchorB().y, 0.0f, 1e-5f);
        }
    }
}

TEST_F(StickyProjectilesFixture, WeldKeepsTheArrowWhereItStuck)
{
    qxBody* arrow = OntoFloor(10.0f, 20.0f);
    Step();
    const qxWeldJoint* weld = WeldOf(arrow);
    ASSERT_NE(weld, nullptr);
    EXPECT_FLOAT_EQ(weld->GetReferenceAngle(), arrow->GetAngle());
    const qxVec2 stuck = arrow->GetPosition();
    Step(120);
    // Hanging from the floor by its tip, held rigid against gravity and its drag.
    EXPECT_NEAR(arrow->GetPosition().x, stuck.x, 0.01f);
    EXPECT_NEAR(arrow->GetPosition().y, stuck.y, 0.01f);
    EXPECT_NEAR(arrow->GetLinearVelocity().Length(), 0.0f, 0.01f);
    EXPECT_EQ(scene->m_firedArrows.size(), 1u);
}

TEST_F(StickyProjectilesFixture, OneArrowTouchingTwoWallsSticksOnce)
{
    // Lying on the floor against the left wall and sliding into it: two hits of one arrow in one step.
    const float y = 1.0f + 0.1f + 0.003f;
    for (bool weld : {true, false})
    {
        SetUp();
        scene->m_stickWithWeld = weld;
        const int groundFixtures = scene->m_ground->GetFixtureCount();
        qxBody* arrow = FireAndPlace(qxVec2(-49.0f + 0.6f + 0.003f, y), qx_pi, qxVec2(-200.0f, 0.0f));
        Step();
        EXPECT_GE(scene->mostHits, 2u);
        if (weld)
        {
            EXPECT_EQ(CountJoints(scene->m_world, weldJoint), 1);
            EXPECT_NE(WeldOf(arrow), nullptr);
        }
        else
        {
            EXPECT_EQ(scene->m_ground->GetFixtureCount(), groundFixtures + 1);
            EXPECT_FALSE(WorldHasBody(scene->m_world, arrow));
        }
        EXPECT_TRUE(scene->m_collisionsToProcess.empty());
    }
}

TEST_F(StickyProjectilesFixture, FixtureModeCountsOnlyFreeArrows)
{
    scene->Keyboard('m');
    // Three arrows in the air, well apart; each in turn is dropped onto the floor and sticks.
    std::vector<qxBody*> arrows;
    for (int i = 0; i < 3; ++i)
    {
        arrows.push_back(FireAndPlace(qxVec2(10.0f + 10.0f * static_cast<float>(i), 60.0f), 0.0f, qxVec2(0.0f, 0.0f)));
        arrows.back()->SetGravityScale(0.0f);
    }
    const int groundFixtures = scene->m_ground->GetFixtureCount();
    Step();
    EXPECT_EQ(Line(5), "Number of arrows: 3");
    for (int i = 0; i < 3; ++i)
    {
        arrows[i]->SetTransform(qxVec2(10.0f + 10.0f * static_cast<float>(i), 1.0f + 0.6f + 0.003f), -0.5f * qx_pi);
        arrows[i]->SetLinearVelocity(qxVec2(0.0f, -10.0f));
        Step();
        EXPECT_EQ(Line(5), "Number of arrows: " + std::to_string(2 - i));
        EXPECT_FALSE(WorldHasBody(scene->m_world, arrows[i]));
        EXPECT_EQ(scene->m_ground->GetFixtureCount(), groundFixtures + i + 1);

        // The new fixture is the arrow's polygon where the arrow was, without user data.
        const qxFixture* added = scene->m_ground->GetFixtureList();
        EXPECT_EQ(added->GetUserData(), nullptr);
        EXPECT_EQ(added->GetDensity(), 1.0f);
        const qxPolygonShape* p = static_cast<const qxPolygonShape*>(added->GetShape());
        ASSERT_EQ(p->m_count, 4);
        float lowest = 1e9f;
        for (int k = 0; k < 4; ++k)
        {
            lowest = std::min(lowest, p->m_vertices[k].y);
        }
        // Tip down, carried one step further by the arrow's fall before it became a fixture.
        EXPECT_NEAR(lowest, 1.003f - 10.0f / 60.0f, 0.02f);
    }
}

TEST_F(StickyProjectilesFixture, WeldModeCountsEveryFiredArrow)
{
    for (int i = 0; i < 3; ++i)
    {
        OntoFloor(-20.0f + 10.0f * static_cast<float>(i), 10.0f);
    }
    Step();
    EXPECT_EQ(CountJoints(scene->m_world, weldJoint), 3);
    EXPECT_EQ(Line(5), "Number of arrows: 3");
}

TEST_F(StickyProjectilesFixture, CirclesNeverStick)
{
    // The ball on the moving target is soft, and the bomb is a circle: neither sticks into anything.
    scene->LaunchBomb(qxVec2(10.0f, 1.0f + 0.3f + 0.003f), qxVec2(0.0f, -60.0f));
    Step(30);
    EXPECT_EQ(CountJoints(scene->m_world, weldJoint), 0);
    EXPECT_TRUE(WorldHasBody(scene->m_world, scene->m_bombBody));
}

TEST_F(StickyProjectilesFixture, DragIsZeroPointFirstAndAtTheTailSideways)
{
    qxBody* arrow = FireAndPlace(qxVec2(0.0f, 50.0f), 0.0f, qxVec2(30.0f, 0.0f));
    arrow->SetGravityScale(0.0f);
    kestro_StickyProjectiles::ApplyDrag(arrow);
    EXPECT_EQ(arrow->GetForce().x, 0.0f);
    EXPECT_EQ(arrow->GetForce().y, 0.0f);
    Step(10);
    // Point-first it keeps its speed exactly.
    EXPECT_EQ(arrow->GetLinearVelocity().x, 30.0f);
    EXPECT_EQ(arrow->GetLinearVelocity().y, 0.0f);

    // Sideways: (1 - 0) * 30^2 * 0.1 * mass, against the flight, at the tail.
    arrow->SetTransform(qxVec2(0.0f, 50.0f), 0.5f * qx_pi);
    arrow->SetLinearVelocity(qxVec2(30.0f, 0.0f));
    const qxVec2 before = arrow->GetForce();
    kestro_StickyProjectiles::ApplyDrag(arrow);
    const qxVec2 force = arrow->GetForce() - before;
    const float pointing = qxCos(0.5f * qx_pi);
    const float drag = (1.0f - pointing) * 900.0f * 0.1f * arrow->GetMass();
    EXPECT_FLOAT_EQ(force.x, -drag);
    EXPECT_EQ(force.y, 0.0f);
    // At the tail (below the centre when pointing up), so it turns the tip toward +x: clockwise.
    EXPECT_LT(arrow->GetTorque(), 0.0f);

    // At rest nothing happens.
    arrow->SetLinearVelocity(qxVec2(0.0f, 0.0f));
    const qxVec2 resting = arrow->GetForce();
    kestro_StickyProjectiles::ApplyDrag(arrow);
    EXPECT_EQ(arrow->GetForce().x, resting.x);
    EXPECT_EQ(arrow->GetForce().y, resting.y);
}

TEST_F(StickyProjectilesFixture, DragTurnsASidewaysArrowPointFirst)
{
    qxBody* arrow = FireAndPlace(qxVec2(0.0f, 60.0f), 0.5f * qx_pi, qxVec2(30.0f, 10.0f));
    const float speed = arrow->GetLinearVelocity().Length();
    // It swings round within a sixth of a second, then weathervanes about the flight direction as it settles.
    Step(10);
    qxVec2 v = arrow->GetLinearVelocity();
    v.Normalize();
    EXPECT_GT(qxDot(arrow->GetWorldVector(qxVec2(1.0f, 0.0f)), v), 0.5f);
    Step(90);
    v = arrow->GetLinearVelocity();
    v.Normalize();
    EXPECT_GT(qxDot(arrow->GetWorldVector(qxVec2(1.0f, 0.0f)), v), 0.99f);
    // It turned by slowing down.
    EXPECT_LT(arrow->GetLinearVelocity().Length(), speed);
    EXPECT_EQ(WeldOf(arrow), nullptr);
}

TEST_F(StickyProjectilesFixture, FiredArrowFliesPointFirstAndSticksInTheSoftTarget)
{
    scene->Keyboard('q');
    qxBody* arrow = scene->m_firedArrows.back();
    const qxWeldJoint* weld = nullptr;
    for (int i = 0; i < 120 && weld == nullptr; ++i)
    {
        Step();
        weld = WeldOf(arrow);
        if (weld == nullptr)
        {
            qxVec2 v = arrow->GetLinearVelocity();
            v.Normalize();
            // Gravity bends the path; the drag keeps the arrow's heading close behind it.
            EXPECT_GT(qxDot(arrow->GetWorldVector(qxVec2(1.0f, 0.0f)), v), 0.95f) << i;
        }
    }
    ASSERT_NE(weld, nullptr);
    // The tilted target at (0, 5) is the weld's first body. The contact was disabled for the step, so the
    // arrow flew on through the face for the rest of it: the tip is inside, at most one step's flight deep.
    const qxBody* target = weld->GetBodyA();
    EXPECT_EQ(target->GetType(), staticBody);
    EXPECT_EQ(target->GetPosition().x, 0.0f);
    EXPECT_EQ(target->GetFixtureList()->GetUserData(), &scene->m_hardnessSoft);
    const qxVec2 tip = arrow->GetWorldPoint(qxVec2(0.6f, 0.0f));
    const float face = -0.5f;
    EXPECT_GT(target->GetLocalPoint(tip).x, face);
    EXPECT_LT(target->GetLocalPoint(tip).x, face + 50.0f / 60.0f);
}

TEST_F(StickyProjectilesFixture, MovingTargetClosesTheGapInOneSecond)
{
    for (int i = 0; i < 5; ++i)
    {
        const qxVec2 before = scene->m_movingTarget->GetPosition();
        const float t = static_cast<float>(scene->m_stepIndex);
        Step();
        const qxVec2 wished(40.0f, 50.0f + 25.0f * qxSin(0.01f * t));
        EXPECT_EQ(scene->m_movingTarget->GetLinearVelocity().x, wished.x - before.x);
        EXPECT_EQ(scene->m_movingTarget->GetLinearVelocity().y, wished.y - before.y);
    }
    // Lagging a second behind a swing of 25 with a period of 628 steps, it moves up and down by about 21.
    float lowest = 50.0f, highest = 50.0f;
    for (int i = 0; i < 700; ++i)
    {
        Step();
        lowest = std::min(lowest, scene->m_movingTarget->GetPosition().y);
        highest = std::max(highest, scene->m_movingTarget->GetPosition().y);
        EXPECT_EQ(scene->m_movingTarget->GetPosition().x, 40.0f);
    }
    EXPECT_GT(highest, 68.0f);
    EXPECT_LT(highest, 75.0f);
    EXPECT_LT(lowest, 32.0f);
    EXPECT_GT(lowest, 25.0f);
}

TEST_F(StickyProjectilesFixture, WorldDrawsThroughTheSharedArrowDrawWithThePanelsLayers)
{
    settings.showAabbs = 1;
    settings.showJoints = 0;
    Step();
    EXPECT_EQ(spDebugDraw.GetFlags(), qxDraw::shapesFlag + qxDraw::aabbsFlag);
    EXPECT_EQ(scene->m_contactPointCount, 0);
}

// Fixture mode destroys the body that hits; these are the bodies the scene must keep or replace.
TEST_F(StickyProjectilesFixture, LoadedArrowKnockedIntoAWallIsReplaced)
{
    scene->Keyboard('m');
    // The wheel turned straight down puts the loaded arrow's tip into the floor.
    scene->m_launcherWheel->SetTransform(scene->m_launcherWheel->GetPosition(), -0.5f * qx_pi);
    qxBody* loaded = scene->m_arrowBody;
    loaded->SetLinearVelocity(qxVec2(0.0f, -10.0f));
    const int groundFixtures = scene->m_ground->GetFixtureCount();
    Step();
    EXPECT_EQ(scene->m_ground->GetFixtureCount(), groundFixtures + 1);
    EXPECT_TRUE(WorldHasBody(scene->m_world, scene->m_arrowBody));
    EXPECT_EQ(scene->m_arrowBody->GetGravityScale(), 0.0f);
    // The launcher carries on with the new arrow.
    scene->m_launcherWheel->SetTransform(scene->m_launcherWheel->GetPosition(), 0.0f);
    Step(5);
    scene->Keyboard('q');
    Step();
    EXPECT_EQ(scene->m_firedArrows.size(), 1u);
}

TEST_F(StickyProjectilesFixture, HitOnABodyThatBecameAFixtureInTheSameStepIsDropped)
{
    // A target box falling fast onto the floor while an arrow strikes its side in the same step. The hits are
    // handled in address order, so both orders are tried: the arrow's body made before the box, and after it.
    bool arrowFirst[2] = {false, false};
    for (int order = 0; order < 2; ++order)
    {
        SetUp();
        scene->Keyboard('m');
        qxBody* target = AddTarget(qxVec2(10.0f, 1.0f + 4.0f + 0.003f));
        target->SetLinearVelocity(qxVec2(0.0f, -10.0f));
        if (order == 1)
        {
            // Use up the arrow loaded before the box existed; the next one is made after it.
            FireAndPlace(qxVec2(-30.0f, 80.0f), 0.0f, qxVec2(0.0f, 0.0f))->SetGravityScale(0.0f);
        }
        qxBody* arrow = FireAndPlace(qxVec2(10.5f + 0.6f + 0.003f, 4.0f), qx_pi, qxVec2(-20.0f, 0.0f));
        arrowFirst[order] = std::less<qxBody*>()(arrow, target);
        const size_t others = scene->m_firedArrows.size() - 1;

        const int groundFixtures = scene->m_ground->GetFixtureCount();
        Step();
        EXPECT_GE(scene->mostHits, 2u);
        EXPECT_FALSE(WorldHasBody(scene->m_world, target));
        EXPECT_EQ(scene->m_ground->GetFixtureCount(), groundFixtures + 1);
        // Either the arrow joined the box before the box joined the floor, or its hit on the box was dropped.
        const bool arrowLeft = WorldHasBody(scene->m_world, arrow);
        EXPECT_EQ(arrowLeft, !arrowFirst[order]);
        EXPECT_EQ(scene->m_firedArrows.size(), others + (arrowLeft ? 1u : 0u));
        Step(30);
    }
    EXPECT_NE(arrowFirst[0], arrowFirst[1]);
}

TEST_F(StickyProjectilesFixture, MovingTargetHittingATargetStaysTheScenesBody)
{
    for (bool weld : {false, true})
    {
        SetUp();
        scene->m_stickWithWeld = weld;
        // Far below where it should be, it races up at about 40 m/s into a target box resting on it.
        scene->m_movingTarget->SetTransform(qxVec2(40.0f, 10.0f), 0.0f);
        AddTarget(qxVec2(40.0f, 10.0f + 8.0f - 0.003f));

        Step();
        EXPECT_GE(scene->mostHits, 1u);
        EXPECT_TRUE(WorldHasBody(scene->m_world, scene->m_movingTarget));
        EXPECT_EQ(CountJoints(scene->m_world, weldJoint), weld ? 1 : 0);
        Step(30);
        EXPECT_EQ(scene->m_movingTarget->GetPosition().x, 40.0f);
    }
}
