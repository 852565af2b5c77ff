#include "scenes/VerticalStack.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

namespace
{

using VerticalStackFixture = SceneFixture<VerticalStack>;

} // namespace

TEST_F(VerticalStackFixture, BuildsFiveColumnsOfSixteenNumberedBoxes)
{
    EXPECT_EQ(CountBodiesOfType(scene->m_world, dynamicBody), 80);
    EXPECT_EQ(scene->m_projectile, nullptr);
    const float columnX[5] = {0.0f, -10.0f, -5.0f, 5.0f, 10.0f};
    for (int n = 0; n < 80; ++n)
    {
        qxBody* box = scene->m_boxes[n];
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetUserData(), &scene->m_boxIds[n]);
        EXPECT_EQ(scene->m_boxIds[n], n);
        EXPECT_EQ(box->GetPosition().x, columnX[n / 16]) << n;
        EXPECT_EQ(box->GetPosition().y, 0.752f + 1.54f * static_cast<float>(n % 16)) << n;
        EXPECT_FLOAT_EQ(box->GetFixtureList()->GetFriction(), 0.3f);
        EXPECT_FLOAT_EQ(box->GetMass(), 1.0f);
    }
    // Floor and wall on one static body.
    qxBody* ground = FirstStaticBodyWithFixtures(scene->m_world);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->GetFixtureCount(), 2);
}

TEST_F(VerticalStackFixture, WritesItsKeyLineAfterTheHarness)
{
    settings.paused = 1;
    Step();
    EXPECT_EQ(ScreenLines(), (std::vector<std::string>{"****PAUSED****", "Press: (,) to launch a bullet."}));
    EXPECT_EQ(recorder.lines[1].y, 45);
}

TEST_F(VerticalStackFixture, CommaTwiceLeavesOneProjectile)
{
    scene->Keyboard(',');
    qxBody* first = scene->m_projectile;
    ASSERT_NE(first, nullptr);
    Step(5);
    scene->Keyboard(',');
    qxBody* second = scene->m_projectile;
    ASSERT_NE(second, nullptr);

    int bullets = 0;
    for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        bullets += b->IsBullet() ? 1 : 0;
    }
    EXPECT_EQ(bullets, 1);
    EXPECT_EQ(scene->m_world->GetBodyCount(), 2 + 80 + 1);
    EXPECT_TRUE(second->IsBullet());
    EXPECT_EQ(second->GetPosition(), qxVec2(-31.0f, 5.0f));
    EXPECT_EQ(second->GetLinearVelocity(), qxVec2(400.0f, 0.0f));
    const qxFixture* f = second->GetFixtureList();
    EXPECT_EQ(f->GetType(), qxShape::circle);
    EXPECT_FLOAT_EQ(f->GetShape()->m_radius, 0.25f);
    EXPECT_FLOAT_EQ(f->GetRestitution(), 0.05f);
    EXPECT_FLOAT_EQ(f->GetFriction(), 0.2f);
    EXPECT_FLOAT_EQ(f->GetDensity(), 20.0f);
}

TEST_F(VerticalStackFixture, OtherKeysDoNothing)
{
    for (unsigned char key : {'a', '.', ' ', '1'})
    {
        scene->Keyboard(key);
    }
    EXPECT_EQ(scene->m_projectile, nullptr);
    EXPECT_EQ(scene->m_world->GetBodyCount(), 82);
}

// Left alone the columns drop onto each other and stand: every top box ends near 15.5 (16 unit boxes) right
// above its column's foot.
TEST_F(VerticalStackFixture, ColumnsStandWhenLeftAlone)
{
    Step(600);
    for (int j = 0; j < 5; ++j)
    {
        const qxBody* foot = scene->m_boxes[16 * j];
        const qxBody* top = scene->m_boxes[16 * j + 15];
        EXPECT_NEAR(top->GetPosition().y, 15.5f, 0.2f) << j;
        EXPECT_NEAR(top->GetPosition().x, foot->GetPosition().x, 0.1f) << j;
    }
}

// The bullet at 400 units per second crosses 31 units to the first column within a tenth of a second and knocks
// the lower boxes out instead of tunnelling through them.
TEST_F(VerticalStackFixture, BulletKnocksTheFirstColumnOver)
{
    Step(60);
    scene->Keyboard(',');
    Step(120);
    float moved = 0.0f;
    for (int n = 0; n < 16; ++n)
    {
        moved = qxMax(moved, qxAbs(scene->m_boxes[16 + n]->GetPosition().x - (-10.0f)));
    }
    EXPECT_GT(moved, 1.0f);
    EXPECT_LT(scene->m_projectile->GetPosition().x, 20.0f);
}
