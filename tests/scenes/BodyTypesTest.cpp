#include "scenes/BodyTypes.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

namespace
{

using BodyTypesFixture = SceneFixture<BodyTypes>;

const char* const k_keysLine = "Keys: (d) dynamic, (s) static, (k) kinematic";

} // namespace

TEST_F(BodyTypesFixture, PlatformOnASliderWithAnAttachmentAndAPayload)
{
    EXPECT_EQ(scene->m_world->GetJointCount(), 2);
    EXPECT_EQ(CountBodiesOfType(scene->m_world, dynamicBody), 3);
    EXPECT_EQ(scene->m_platform->GetType(), dynamicBody);
    EXPECT_EQ(scene->m_platform->GetPosition(), qxVec2(-4.0f, 5.0f));
    EXPECT_EQ(scene->m_attachment->GetPosition(), qxVec2(0.0f, 3.0f));
    EXPECT_EQ(scene->m_platformSpeed, 3.0f);
    // The platform's box lies level, from 0 to 8 right of the body origin.
    const qxAABB& box = scene->m_platform->GetFixtureList()->GetAABB(0);
    EXPECT_NEAR(box.lower.x, -4.0f, 0.03f);
    EXPECT_NEAR(box.upper.x, 4.0f, 0.03f);
    EXPECT_NEAR(box.upper.y - box.lower.y, 1.0f, 0.03f);
    EXPECT_FLOAT_EQ(scene->m_platform->GetFixtureList()->GetFriction(), 0.6f);
}

TEST_F(BodyTypesFixture, WritesItsKeyLineAfterTheHarness)
{
    settings.paused = 1;
    Step();
    EXPECT_EQ(ScreenLines(), (std::vector<std::string>{"****PAUSED****", k_keysLine}));
}

TEST_F(BodyTypesFixture, KeysSwitchThePlatformsType)
{
    struct Case
    {
        unsigned char key;
        qxBodyType type;
    };
    const Case cases[] = {{'s', staticBody},    {'k', kinematicBody}, {'d', dynamicBody},
                          {'k', kinematicBody}, {'x', kinematicBody}, {'s', staticBody}};
    for (const Case& c : cases)
    {
        scene->Keyboard(c.key);
        EXPECT_EQ(scene->m_platform->GetType(), c.type) << c.key;
        Step();
    }
    // The joints stay through every switch.
    EXPECT_EQ(scene->m_world->GetJointCount(), 2);
}

// 'k' on a static platform sets it moving left at speed 3, without turning.
TEST_F(BodyTypesFixture, KinematicFromStaticMovesLeftAtSpeedThree)
{
    scene->Keyboard('s');
    Step(10);
    scene->Keyboard('k');
    EXPECT_EQ(scene->m_platform->GetLinearVelocity(), qxVec2(-3.0f, 0.0f));
    EXPECT_EQ(scene->m_platform->GetAngularVelocity(), 0.0f);
    const float x0 = scene->m_platform->GetPosition().x;
    Step(60);
    EXPECT_NEAR(scene->m_platform->GetPosition().x, x0 - 3.0f, 1.0e-3f);
}

// The shuttle runs between x = -10 and 10, turning round just past each bound, for ever.
TEST_F(BodyTypesFixture, KinematicShuttleTurnsRoundAtBothBounds)
{
    scene->Keyboard('k');
    float lowest = 0.0f;
    float highest = 0.0f;
    int turns = 0;
    float lastVx = scene->m_platform->GetLinearVelocity().x;
    for (int frame = 0; frame < 1200; ++frame)
    {
        Step();
        const float x = scene->m_platform->GetPosition().x;
        const float vx = scene->m_platform->GetLinearVelocity().x;
        lowest = qxMin(lowest, x);
        highest = qxMax(highest, x);
        EXPECT_EQ(qxAbs(vx), 3.0f);
        turns += vx != lastVx ? 1 : 0;
        lastVx = vx;
        ASSERT_EQ(scene->m_platform->GetType(), kinematicBody);
    }
    // 20 seconds at 3 units per second: more than two full crossings of 20 units.
    EXPECT_GE(turns, 3);
    EXPECT_LT(lowest, -10.0f);
    EXPECT_GT(lowest, -10.1f);
    EXPECT_GT(highest, 10.0f);
    EXPECT_LT(highest, 10.1f);
    EXPECT_EQ(ScreenLines(), std::vector<std::string>{k_keysLine});
}

// A static platform holds the payload up; a dynamic one on its slider does too, held by its motors.
TEST_F(BodyTypesFixture, PayloadRestsOnTheStaticPlatform)
{
    scene->Keyboard('s');
    Step(300);
    qxBody* payload = scene->m_world->GetBodyList();
    EXPECT_NEAR(payload->GetPosition().y, 5.5f + 0.75f, 0.05f);
    EXPECT_TRUE(AllBodiesFinite(scene->m_world));
}
