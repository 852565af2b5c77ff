#include "scenes/OneSidedPlatform.h"

#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using OneSidedPlatformFixture = SceneFixture<OneSidedPlatform>;

} // namespace

TEST_F(OneSidedPlatformFixture, BuildsPlatformAndCharacter)
{
    EXPECT_EQ(scene->m_radius, 0.5f);
    EXPECT_EQ(scene->m_top, 10.5f);
    const qxBody* platform = scene->m_platform->GetBody();
    EXPECT_EQ(platform->GetType(), staticBody);
    EXPECT_EQ(platform->GetPosition().y, 10.0f);
    const qxPolygonShape* box = static_cast<const qxPolygonShape*>(scene->m_platform->GetShape());
    EXPECT_EQ(box->m_vertices[2].x, 3.0f);
    EXPECT_EQ(box->m_vertices[2].y, 0.5f);

    const qxBody* character = scene->m_character->GetBody();
    EXPECT_EQ(character->GetType(), dynamicBody);
    EXPECT_EQ(character->GetPosition().y, 12.0f);
    EXPECT_EQ(character->GetLinearVelocity().y, -50.0f);
    EXPECT_TRUE(character->IsAwake());
    EXPECT_EQ(scene->m_character->GetShape()->m_radius, 0.5f);
    EXPECT_FLOAT_EQ(character->GetMass(), 20.0f * qx_pi * 0.25f);
}

TEST_F(OneSidedPlatformFixture, HoldsFromAboveLetsThroughFromBelow)
{
    // Where the character starts and how fast it moves up; where it comes to rest.
    struct Case
    {
        const char* what;
        float y, vy;
        float restY;
    };
    const float onPlatform = 11.0f;
    const float onGround = 0.5f;
    const Case cases[] = {
        {"thrown down from above", 12.0f, -50.0f, onPlatform},
        {"resting on the top face", 11.0f, 0.0f, onPlatform},
        {"centre just over the threshold", 10.99f, 0.0f, onPlatform},
        {"sunk into the platform", 10.9f, 0.0f, onGround},
        {"jumping up through it", 5.0f, 15.0f, onPlatform},
        {"jumping short of it", 5.0f, 5.0f, onGround},
    };
    for (const Case& c : cases)
    {
        Rebuild();
        qxBody* character = scene->m_character->GetBody();
        character->SetTransform(qxVec2(0.0f, c.y), 0.0f);
        character->SetLinearVelocity(qxVec2(0.0f, c.vy));

        float highest = c.y;
        for (int i = 0; i < 240; ++i)
        {
            Step();
            highest = std::max(highest, character->GetPosition().y);
        }
        EXPECT_NEAR(character->GetPosition().y, c.restY, 0.02f) << c.what;
        EXPECT_NEAR(character->GetLinearVelocity().y, 0.0f, 0.01f) << c.what;

        if (c.vy > 0.0f)
        {
            // Nothing slowed it on the way up: it rose as high as free flight takes it.
            const float dt = 1.0f / 60.0f;
            EXPECT_NEAR(highest, c.y + c.vy * c.vy / 20.0f, c.vy * dt) << c.what;
        }
    }
}

TEST_F(OneSidedPlatformFixture, OtherBodiesCollideWithTheUnderside)
{
    // A bomb thrown up at the platform's underside bounces off it.
    scene->LaunchBomb(qxVec2(0.0f, 5.0f), qxVec2(0.0f, 20.0f));
    qxBody* bomb = scene->m_bombBody;
    float highest = 0.0f;
    for (int i = 0; i < 120; ++i)
    {
        Step();
        highest = std::max(highest, bomb->GetPosition().y);
    }
    EXPECT_LT(highest, 9.5f - 0.3f + 0.02f);
    EXPECT_LT(bomb->GetPosition().y, 1.0f);
}

TEST_F(OneSidedPlatformFixture, PreSolveDisablesOnlyThePlatformCharacterContactBelowTheThreshold)
{
    qxBody* character = scene->m_character->GetBody();
    character->SetTransform(qxVec2(0.0f, 11.0f), 0.0f);
    character->SetLinearVelocity(qxVec2(0.0f, 0.0f));
    Step();

    qxContact* contact = nullptr;
    for (qxContact* c = scene->m_world->GetContactList(); c != nullptr; c = c->GetNext())
    {
        if (c->IsTouching())
        {
            contact = c;
        }
    }
    ASSERT_NE(contact, nullptr);

    const float threshold = scene->m_top + scene->m_radius - 3.0f * qx_linearTolerance;
    struct Case
    {
        float y;
        bool enabled;
    };
    for (const Case& c : {Case{11.0f, true}, Case{threshold, true}, Case{threshold - 1e-4f, false}, Case{9.0f, false}})
    {
        character->SetTransform(qxVec2(0.0f, c.y), 0.0f);
        contact->SetEnabled(true);
        scene->PreSolve(contact, contact->GetManifold());
        EXPECT_EQ(contact->IsEnabled(), c.enabled) << c.y;
    }
}
