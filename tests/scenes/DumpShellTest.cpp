#include "scenes/DumpShell.h"

#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class DumpShellFixture : public SceneFixture<DumpShell>
{
protected:
    // The dumped bodies in creation order (the world lists them newest first, the harness's ground last).
    std::vector<qxBody*> Dumped()
    {
        std::vector<qxBody*> bodies;
        for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
        {
            if (b != scene->m_ground)
            {
                bodies.insert(bodies.begin(), b);
            }
        }
        return bodies;
    }

    qxPrismaticJoint* Slide()
    {
        for (qxJoint* j = scene->m_world->GetJointList(); j != nullptr; j = j->GetNext())
        {
            if (j->GetType() == prismaticJoint)
            {
                return static_cast<qxPrismaticJoint*>(j);
            }
        }
        return nullptr;
    }
};

} // namespace

TEST_F(DumpShellFixture, RebuildsTheDumpedBodies)
{
    EXPECT_EQ(scene->m_world->GetGravity().x, 0.0f);
    EXPECT_EQ(scene->m_world->GetGravity().y, 0.0f);
    std::vector<qxBody*> bodies = Dumped();
    ASSERT_EQ(bodies.size(), 3u);

    struct Row
    {
        qxBodyType type;
        float x, y, damping;
        int fixtures;
    };
    const Row rows[] = {
        {dynamicBody, 13.043478f, 2.5f, 0.5f, 1},
        {dynamicBody, 0.84782606f, 2.5f, 0.5f, 1},
        {staticBody, 0.0f, 0.0f, 0.0f, 4},
    };
    for (int i = 0; i < 3; ++i)
    {
        const qxBody* b = bodies[i];
        EXPECT_EQ(b->GetType(), rows[i].type) << i;
        EXPECT_EQ(b->GetPosition().x, rows[i].x) << i;
        EXPECT_EQ(b->GetPosition().y, rows[i].y) << i;
        EXPECT_EQ(b->GetAngle(), 0.0f) << i;
        EXPECT_EQ(b->GetLinearDamping(), rows[i].damping) << i;
        EXPECT_EQ(b->GetAngularDamping(), rows[i].damping) << i;
        EXPECT_EQ(b->GetGravityScale(), 1.0f) << i;
        EXPECT_TRUE(b->IsSleepingAllowed()) << i;
        EXPECT_TRUE(b->IsActive()) << i;
        EXPECT_FALSE(b->IsFixedRotation()) << i;
        EXPECT_FALSE(b->IsBullet()) << i;
        EXPECT_EQ(b->GetFixtureCount(), rows[i].fixtures) << i;
        for (const qxFixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext())
        {
            const bool edge = f->GetShape()->GetType() == qxShape::edge;
            EXPECT_EQ(f->GetShape()->GetType(), i == 2 ? qxShape::edge : qxShape::polygon);
            EXPECT_EQ(f->GetFriction(), edge ? 10.0f : 1.0f);
            EXPECT_EQ(f->GetRestitution(), edge ? 0.0f : 0.5f);
            EXPECT_EQ(f->GetDensity(), edge ? 0.0f : 10.0f);
            EXPECT_EQ(f->GetFilterData().categoryBits, 1);
            EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
            EXPECT_EQ(f->GetFilterData().groupIndex, 0);
            EXPECT_FALSE(f->IsSensor());
        }
    }

    // The plank's corners, and the box the static body draws round everything.
    const qxPolygonShape* plank = static_cast<const qxPolygonShape*>(bodies[0]->GetFixtureList()->GetShape());
    ASSERT_EQ(plank->m_count, 4);
    EXPECT_FLOAT_EQ(bodies[0]->GetMass(), 10.0f * 7.1f * 0.5f);
    qxAABB bounds;
    bounds.lower.Set(1e9f, 1e9f);
    bounds.upper.Set(-1e9f, -1e9f);
    for (const qxFixture* f = bodies[2]->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        const qxEdgeShape* e = static_cast<const qxEdgeShape*>(f->GetShape());
        EXPECT_FALSE(e->m_hasVertex0);
        EXPECT_FALSE(e->m_hasVertex3);
        bounds.lower = qxMin(bounds.lower, qxMin(e->m_vertex1, e->m_vertex2));
        bounds.upper = qxMax(bounds.upper, qxMax(e->m_vertex1, e->m_vertex2));
    }
    EXPECT_EQ(bounds.lower.x, 0.0f);
    EXPECT_EQ(bounds.lower.y, 0.0f);
    EXPECT_EQ(bounds.upper.x, 44.52174f);
    EXPECT_EQ(bounds.upper.y, 16.695652f);
}

TEST_F(DumpShellFixture, RebuildsTheSlideAndThePin)
{
    std::vector<qxBody*> bodies = Dumped();
    ASSERT_EQ(scene->m_world->GetJointCount(), 2);

    qxPrismaticJoint* slide = Slide();
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->GetBodyA(), bodies[1]);
    EXPECT_EQ(slide->GetBodyB(), bodies[0]);
    EXPECT_EQ(slide->GetLocalAnchorB().x, -12.195652f);
    EXPECT_FLOAT_EQ(slide->GetLocalAxisA().x, -1.0f);
    EXPECT_EQ(slide->GetLocalAxisA().y, 0.0f);
    EXPECT_TRUE(slide->IsLimitEnabled());
    EXPECT_EQ(slide->GetLowerLimit(), -20.0f);
    EXPECT_EQ(slide->GetUpperLimit(), 0.0f);
    EXPECT_TRUE(slide->IsMotorEnabled());
    EXPECT_EQ(slide->GetMaxMotorForce(), 10.0f);
    EXPECT_EQ(slide->GetMotorSpeed(), 0.0f);
    EXPECT_FALSE(slide->GetCollideConnected());

    const qxJoint* pin = scene->m_world->GetJointList();
    ASSERT_EQ(pin->GetType(), revoluteJoint);
    EXPECT_EQ(pin->GetBodyA(), bodies[1]);
    EXPECT_EQ(pin->GetBodyB(), bodies[2]);
    const qxRevoluteJoint* revolute = static_cast<const qxRevoluteJoint*>(pin);
    EXPECT_EQ(revolute->GetLocalAnchorB().x, 0.84782606f);
    EXPECT_EQ(revolute->GetLocalAnchorB().y, 2.5f);
    EXPECT_FALSE(revolute->IsLimitEnabled());
    EXPECT_FALSE(revolute->IsMotorEnabled());
}

TEST_F(DumpShellFixture, WithoutGravityNothingMoves)
{
    std::vector<qxBody*> bodies = Dumped();
    Step(120);
    // Only the joints' position correction of the printed values' rounding moves anything, and not visibly.
    EXPECT_NEAR(bodies[0]->GetPosition().x, 13.043478f, 1e-5f);
    EXPECT_NEAR(bodies[0]->GetPosition().y, 2.5f, 1e-5f);
    EXPECT_NEAR(bodies[1]->GetPosition().x, 0.84782606f, 1e-5f);
    EXPECT_NEAR(bodies[0]->GetAngle(), 0.0f, 1e-6f);
    EXPECT_NEAR(bodies[1]->GetAngle(), 0.0f, 1e-6f);
    EXPECT_FALSE(bodies[0]->IsAwake());
    EXPECT_TRUE(recorder.lines.empty());
}

TEST_F(DumpShellFixture, TheSlidesMotorBrakesThePlank)
{
    // Pushed along the slide at 5 m/s, the plank slows by its damping (a factor 1 - h c per step); the motor (force 10,
    // speed 0) takes off about force / mass per second more.
    float speeds[2];
    for (int motor = 0; motor < 2; ++motor)
    {
        Rebuild();
        qxBody* plank = Dumped()[0];
        Slide()->EnableMotor(motor == 1);
        plank->SetLinearVelocity(qxVec2(5.0f, 0.0f));
        Step(60);
        speeds[motor] = plank->GetLinearVelocity().x;
        EXPECT_NEAR(plank->GetLinearVelocity().y, 0.0f, 1e-3f);
        // The pin holds the slide's body where it is.
        EXPECT_NEAR(Dumped()[1]->GetPosition().x, 0.84782606f, 1e-3f);
    }
    const float damped = 5.0f * powf(1.0f - 0.5f / 60.0f, 60.0f);
    EXPECT_NEAR(speeds[0], damped, 0.01f);
    const float brake = 10.0f / (10.0f * 7.1f * 0.5f);
    EXPECT_GT(speeds[0] - speeds[1], 0.5f * brake);
    EXPECT_LT(speeds[0] - speeds[1], 1.0f * brake);
}
