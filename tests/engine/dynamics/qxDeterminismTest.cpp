#include <gtest/gtest.h>

#include <cstring>

#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "tests/support/StandardWorlds.h"
#include "tests/support/WorldFixture.h"

namespace
{
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

TEST(Determinism, TwinWorldsStayBitIdenticalEveryStep)
{
    qxWorld w1(qxVec2(0.0f, -10.0f));
    qxWorld w2(qxVec2(0.0f, -10.0f));
    qxtest::BuildStandardWorld(&w1);
    qxtest::BuildStandardWorld(&w2);

    for (int step = 0; step < 300; ++step)
    {
        qxtest::StepWorld(&w1);
        qxtest::StepWorld(&w2);

        const qxBody* a = w1.GetBodyList();
        const qxBody* b = w2.GetBodyList();
        int index = 0;
        for (; a && b; a = a->GetNext(), b = b->GetNext(), ++index)
        {
            const bool same = SameBits(a->GetPosition().x, b->GetPosition().x) &&
                              SameBits(a->GetPosition().y, b->GetPosition().y) &&
                              SameBits(a->GetAngle(), b->GetAngle()) &&
                              SameBits(a->GetLinearVelocity().x, b->GetLinearVelocity().x) &&
                              SameBits(a->GetLinearVelocity().y, b->GetLinearVelocity().y) &&
                              SameBits(a->GetAngularVelocity(), b->GetAngularVelocity()) &&
                              SameBits(a->GetTransform().rotation.sine, b->GetTransform().rotation.sine) &&
                              SameBits(a->GetTransform().rotation.cosine, b->GetTransform().rotation.cosine) &&
                              a->IsAwake() == b->IsAwake();
            ASSERT_TRUE(same) << "step " << step << " body " << index;
        }
        ASSERT_EQ(nullptr, a);
        ASSERT_EQ(nullptr, b);
        ASSERT_EQ(w1.GetContactCount(), w2.GetContactCount()) << "step " << step;
    }
}

TEST(Determinism, StandardWorldHashAfter600Steps)
{
    qxWorld world(qxVec2(0.0f, -10.0f));
    qxtest::BuildStandardWorld(&world);
    qxtest::StepWorld(&world, 600);

    // Recorded once; every build type (debug, release, sanitizers) must reproduce it bit for bit.
    const uint64_t kExpected = 0xca2998feb06ab6dcull;
    EXPECT_EQ(kExpected, qxtest::HashWorld(&world)) << std::hex << qxtest::HashWorld(&world);

    // The scene still makes physical sense after 10 s: everything has come to rest above the ground.
    int awake = 0;
    for (const qxBody* b = world.GetBodyList(); b; b = b->GetNext())
    {
        if (b->GetType() == dynamicBody && !b->IsBullet())
        {
            EXPECT_GT(b->GetPosition().y, -1.0f);
        }
        awake += b->IsAwake() ? 1 : 0;
    }
    EXPECT_LT(awake, world.GetBodyCount());
}
} // namespace

namespace
{
// Hears everything and does nothing: its only effect is that the world has a listener and a filter of the user's.
class SilentListener : public qxContactListener
{
};
class PassingFilter : public qxContactFilter
{
};

// Columns of boxes settling on the ground, fast circles and a bullet: many time-of-impact events per step,
// between static and dynamic bodies and between dynamic ones.
void BuildImpactWorld(qxWorld* world)
{
    qxtest::AddGround(world, 60.0f);
    for (int c = 0; c < 24; ++c)
    {
        for (int r = 0; r < 6; ++r)
        {
            qxtest::AddBox(world, qxVec2(-36.0f + 3.0f * c, 0.6f + 1.05f * r), 0.5f, 0.5f);
        }
    }
    for (int i = 0; i < 10; ++i)
    {
        qxBody* ball = qxtest::AddCircle(world, qxVec2(-30.0f + 6.0f * i, 14.0f), 0.2f, dynamicBody, 2.0f, 0.3f);
        ball->SetLinearVelocity(qxVec2(i % 2 == 0 ? 40.0f : -40.0f, -90.0f));
    }
    qxBody* bullet = qxtest::AddCircle(world, qxVec2(-50.0f, 2.0f), 0.1f, dynamicBody, 5.0f);
    bullet->SetBullet(true);
    bullet->SetLinearVelocity(qxVec2(200.0f, 0.0f));
}
} // namespace

// The impact pass takes a shorter path when no code of the user's can run during it; with a listener and a
// filter installed it walks every contact each time. Both must give the same world, bit for bit.
TEST(Determinism, ImpactPassIsTheSameWithAndWithoutUserCallbacks)
{
    qxWorld plain(qxVec2(0.0f, -10.0f));
    qxWorld heard(qxVec2(0.0f, -10.0f));
    SilentListener listener;
    PassingFilter filter;
    heard.SetContactListener(&listener);
    heard.SetContactFilter(&filter);
    BuildImpactWorld(&plain);
    BuildImpactWorld(&heard);

    // The same scene without the impact pass ends elsewhere, so the comparison did cover impact events.
    qxWorld discrete(qxVec2(0.0f, -10.0f));
    discrete.SetContinuousPhysics(false);
    BuildImpactWorld(&discrete);

    for (int step = 0; step < 240; ++step)
    {
        qxtest::StepWorld(&plain);
        qxtest::StepWorld(&heard);
        qxtest::StepWorld(&discrete);
        ASSERT_EQ(qxtest::HashWorld(&plain), qxtest::HashWorld(&heard)) << "step " << step;
    }
    EXPECT_NE(qxtest::HashWorld(&plain), qxtest::HashWorld(&discrete));
}
