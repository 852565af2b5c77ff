#include "scenes/ConveyorBelt.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class ConveyorBeltFixture : public SceneFixture<ConveyorBelt>
{
protected:
    std::vector<qxBody*> Boxes()
    {
        std::vector<qxBody*> boxes;
        for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
        {
            if (b->GetType() == dynamicBody)
            {
                boxes.push_back(b);
            }
        }
        return boxes;
    }

    qxContact* BeltContact(const qxFixture* with, bool wanted)
    {
        for (qxContact* c = scene->m_world->GetContactList(); c != nullptr; c = c->GetNext())
        {
            const bool involves = c->GetFixtureA() == with || c->GetFixtureB() == with;
            if (c->IsTouching() && involves == wanted)
            {
                return c;
            }
        }
        return nullptr;
    }
};

} // namespace

TEST_F(ConveyorBeltFixture, BuildsBeltAndFiveBoxes)
{
    const qxBody* belt = scene->m_platform->GetBody();
    EXPECT_EQ(belt->GetType(), staticBody);
    EXPECT_EQ(belt->GetPosition().x, -5.0f);
    EXPECT_EQ(belt->GetPosition().y, 5.0f);
    EXPECT_FLOAT_EQ(scene->m_platform->GetFriction(), 0.8f);
    EXPECT_EQ(scene->m_platform->GetDensity(), 0.0f);
    const qxPolygonShape* box = static_cast<const qxPolygonShape*>(scene->m_platform->GetShape());
    EXPECT_EQ(box->m_vertices[2].x, 10.0f);
    EXPECT_EQ(box->m_vertices[2].y, 0.5f);

    std::vector<qxBody*> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 5u);
    // Newest first: x = -2, -4, ..., -10.
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        EXPECT_EQ(boxes[i]->GetPosition().x, -2.0f - 2.0f * static_cast<float>(i));
        EXPECT_EQ(boxes[i]->GetPosition().y, 7.0f);
        EXPECT_FLOAT_EQ(boxes[i]->GetMass(), 20.0f);
    }
    // Ground edge, belt, five boxes, and the harness's own ground.
    EXPECT_EQ(scene->m_world->GetBodyCount(), 1 + 1 + 1 + 5);
}

TEST_F(ConveyorBeltFixture, TangentSpeedFollowsTheBeltsSideOfTheContact)
{
    Step(30);
    qxContact* onBelt = BeltContact(scene->m_platform, true);
    qxContact* elsewhere = BeltContact(scene->m_platform, false);
    ASSERT_NE(onBelt, nullptr);

    // The belt is whichever fixture m_platform names: the same contact gives +5 or -5 by that side alone.
    struct Case
    {
        qxFixture* platform;
        float expected;
    };
    const Case cases[] = {
        {onBelt->GetFixtureA(), 5.0f},
        {onBelt->GetFixtureB(), -5.0f},
        {nullptr, 1.5f},
    };
    for (const Case& c : cases)
    {
        scene->m_platform = c.platform;
        onBelt->SetTangentSpeed(1.5f);
        scene->PreSolve(onBelt, onBelt->GetManifold());
        EXPECT_EQ(onBelt->GetTangentSpeed(), c.expected);
    }

    // The harness's recording still runs first.
    scene->m_contactPointCount = 0;
    scene->PreSolve(onBelt, onBelt->GetManifold());
    EXPECT_EQ(scene->m_contactPointCount, onBelt->GetManifold()->pointCount);

    if (elsewhere != nullptr)
    {
        elsewhere->SetTangentSpeed(0.25f);
        scene->PreSolve(elsewhere, elsewhere->GetManifold());
        EXPECT_EQ(elsewhere->GetTangentSpeed(), 0.25f);
    }
}

TEST_F(ConveyorBeltFixture, EveryBeltContactCarriesItsSpeedAfterAStep)
{
    Step(60);
    int beltContacts = 0;
    for (const qxContact* c = scene->m_world->GetContactList(); c != nullptr; c = c->GetNext())
    {
        if (!c->IsTouching())
        {
            continue;
        }
        if (c->GetFixtureA() == scene->m_platform)
        {
            ++beltContacts;
            EXPECT_EQ(c->GetTangentSpeed(), 5.0f);
        }
        else if (c->GetFixtureB() == scene->m_platform)
        {
            ++beltContacts;
            EXPECT_EQ(c->GetTangentSpeed(), -5.0f);
        }
        else
        {
            EXPECT_EQ(c->GetTangentSpeed(), 0.0f);
        }
    }
    EXPECT_GT(beltContacts, 0);
}

TEST_F(ConveyorBeltFixture, BoxesRideRightNoFasterThanTheBeltAndDropOffItsEnd)
{
    // Friction 0.4 accelerates them at 4 m/s^2 up to the belt's 5 m/s.
    Step(60);
    for (qxBody* b : Boxes())
    {
        EXPECT_GT(b->GetLinearVelocity().x, 1.0f);
        EXPECT_LE(b->GetLinearVelocity().x, 5.0f + 1e-3f);
    }

    // The belt ends at x = 5; after six seconds every box has left it for the ground beyond.
    Step(300);
    for (qxBody* b : Boxes())
    {
        EXPECT_GT(b->GetPosition().x, 5.0f);
        EXPECT_LT(b->GetPosition().y, 1.0f);
    }
}

TEST_F(ConveyorBeltFixture, WritesNoLinesOfItsOwn)
{
    Step();
    EXPECT_TRUE(recorder.lines.empty());
}
