#include "scenes/framework/Test.h"
#include "scenes/Conveyors.h"

#include "SceneQueries.h"
#include "TextRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace
{

class ConveyorsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene.reset(new kestro_Conveyors);
        scene->m_renderer.SetTextSink(&recorder);
    }

    qxBody* Polygon()
    {
        for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
        {
            if (b->GetFixtureList() != nullptr && b->GetFixtureList()->GetUserData() == &scene->m_polygonConveyor)
            {
                return b;
            }
        }
        return nullptr;
    }

    qxBody* Room() { return FirstStaticBodyWithFixtures(scene->m_world); }

    const qxContact* ContactOf(const qxBody* body, const void* otherUserData)
    {
        for (const qxContact* c = scene->m_world->GetContactList(); c != nullptr; c = c->GetNext())
        {
            const qxFixture* a = c->GetFixtureA();
            const qxFixture* b = c->GetFixtureB();
            if (!c->IsTouching())
            {
                continue;
            }
            if ((a->GetBody() == body && b->GetUserData() == otherUserData) ||
                (b->GetBody() == body && a->GetUserData() == otherUserData))
            {
                return c;
            }
        }
        return nullptr;
    }

    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            recorder.Clear();
            scene->m_textY = 30;
            scene->Step(&settings);
        }
    }

    std::unique_ptr<kestro_Conveyors> scene;
    Settings settings;
    TextRecorder recorder;
};

} // namespace

TEST_F(ConveyorsFixture, BuildsRoomBeltsBodiesAndBoxes)
{
    EXPECT_EQ(scene->m_world->GetBodyCount(), 1 + 2 + 1 + 25);
    qxBody* room = Room();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->GetFixtureCount(), 6);

    int chains = 0;
    for (const qxFixture* f = room->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        if (f->GetShape()->GetType() == qxShape::chain)
        {
            ++chains;
            EXPECT_FLOAT_EQ(f->GetFriction(), 0.9f);
            const qxChainShape* chain = static_cast<const qxChainShape*>(f->GetShape());
            ASSERT_EQ(chain->m_count, 30);
            const bool upper = f->GetUserData() == &scene->m_upperChainConveyor;
            EXPECT_TRUE(upper || f->GetUserData() == &scene->m_lowerChainConveyor);
            const float x0 = upper ? -19.0f : -9.0f;
            EXPECT_EQ(chain->m_vertices[0].x, x0);
            EXPECT_EQ(chain->m_vertices[29].x, x0 + 29.0f);
            EXPECT_NEAR(chain->m_vertices[0].y, (upper ? 30.0f : 20.0f) + 0.5f * qxSin(-19.0f), 1e-5f);
        }
        else
        {
            EXPECT_EQ(f->GetUserData(), nullptr);
        }
    }
    EXPECT_EQ(chains, 2);

    qxBody* circle = scene->m_circleBody;
    EXPECT_TRUE(circle->IsFixedRotation());
    EXPECT_FALSE(circle->IsSleepingAllowed());
    EXPECT_EQ(circle->GetPosition().x, -5.0f);
    EXPECT_EQ(circle->GetFixtureList()->GetUserData(), &scene->m_circleConveyor);
    qxBody* polygon = Polygon();
    ASSERT_NE(polygon, nullptr);
    EXPECT_FALSE(polygon->IsFixedRotation());
    EXPECT_FALSE(polygon->IsSleepingAllowed());
    EXPECT_EQ(polygon->GetPosition().x, 5.0f);

    EXPECT_EQ(scene->m_upperChainConveyor.surfaceSpeed, 6.0f);
    EXPECT_EQ(scene->m_lowerChainConveyor.surfaceSpeed, -4.0f);
    EXPECT_EQ(scene->m_circleConveyor.surfaceSpeed, 0.0f);
    EXPECT_FLOAT_EQ(scene->m_circleConveyor.minAngle, -0.75f * qx_pi);
    EXPECT_FLOAT_EQ(scene->m_circleConveyor.maxAngle, -0.25f * qx_pi);
}

TEST(ConveyorSurface, DirectionsStrictlyInsideTheBoundsGetTheSpeed)
{
    const ConveyorSegment belt = {-qx_pi, qx_pi, 6.0f};
    const ConveyorSegment down = {-3.0f * qx_pi / 4.0f, -qx_pi / 4.0f, 5.0f};
    struct Case
    {
        const ConveyorSegment* segment;
        qxVec2 direction;
        float speed;
    };
    const Case cases[] = {
        {&belt, qxVec2(1.0f, 0.0f), 6.0f},   {&belt, qxVec2(0.0f, 1.0f), 6.0f},  {&belt, qxVec2(0.0f, -1.0f), 6.0f},
        {&belt, qxVec2(-1.0f, 1e-3f), 6.0f}, {&belt, qxVec2(-1.0f, 0.0f), 0.0f}, {&belt, qxVec2(-1.0f, -0.0f), 0.0f},
        {&down, qxVec2(0.0f, -1.0f), 5.0f},  {&down, qxVec2(0.3f, -1.0f), 5.0f}, {&down, qxVec2(1.0f, -1.0f), 0.0f},
        {&down, qxVec2(0.0f, 1.0f), 0.0f},   {&down, qxVec2(1.0f, 0.0f), 0.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(kestro_Conveyors::SurfaceSpeed(*c.segment, c.direction), c.speed)
            << c.direction.x << ", " << c.direction.y;
    }
}

TEST_F(ConveyorsFixture, KeysSetAndClearTheSurfaceSpeeds)
{
    struct Case
    {
        unsigned char key;
        bool down;
        float polygon, circle;
    };
    const Case cases[] = {
        {'a', true, -5.0f, 0.0f}, {'d', true, 5.0f, 0.0f},  {'q', true, 5.0f, -5.0f}, {'e', true, 5.0f, 5.0f},
        {'a', true, -5.0f, 5.0f}, {'d', false, 0.0f, 5.0f}, {'q', false, 0.0f, 0.0f}, {'z', true, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        if (c.down)
        {
            scene->Keyboard(c.key);
        }
        else
        {
            scene->KeyboardUp(c.key);
        }
        EXPECT_EQ(scene->m_polygonConveyor.surfaceSpeed, c.polygon) << c.key;
        EXPECT_EQ(scene->m_circleConveyor.surfaceSpeed, c.circle) << c.key;
    }
}

TEST_F(ConveyorsFixture, CircleOnABeltGetsBothSpeedsSummed)
{
    qxBody* circle = scene->m_circleBody;
    const float x = -10.0f;
    circle->SetTransform(qxVec2(x, 30.0f + 0.5f * qxSin(x) + 1.99f), 0.0f);

    struct Case
    {
        unsigned char key;
        float expected;
    };
    for (const Case& c : {Case{0, 6.0f}, Case{'e', 11.0f}, Case{'q', 1.0f}})
    {
        if (c.key != 0)
        {
            scene->Keyboard(c.key);
        }
        Step();
        const qxContact* contact = ContactOf(circle, &scene->m_upperChainConveyor);
        ASSERT_NE(contact, nullptr);
        EXPECT_FLOAT_EQ(contact->GetTangentSpeed(), c.expected) << c.key;
    }
}

TEST_F(ConveyorsFixture, PolygonOnTheFloorMovesOnlyByItsOwnSurface)
{
    qxBody* polygon = Polygon();
    polygon->SetTransform(qxVec2(5.0f, 1.0f + 2.0f - 0.005f), 0.0f);
    scene->Keyboard('a');
    Step();
    const qxContact* contact = ContactOf(polygon, nullptr);
    ASSERT_NE(contact, nullptr);
    EXPECT_FLOAT_EQ(contact->GetTangentSpeed(), -5.0f);

    scene->KeyboardUp('d');
    Step();
    EXPECT_FLOAT_EQ(ContactOf(polygon, nullptr)->GetTangentSpeed(), 0.0f);
}

TEST_F(ConveyorsFixture, JumpKeyAddsTheSameImpulseEveryPress)
{
    qxBody* circle = scene->m_circleBody;
    const float mass = circle->GetMass();
    EXPECT_FLOAT_EQ(mass, qx_pi * 4.0f);
    const float vy0 = circle->GetLinearVelocity().y;
    scene->Keyboard('w');
    EXPECT_FLOAT_EQ(circle->GetLinearVelocity().y, vy0 + 150.0f / mass);
    scene->Keyboard('w');
    EXPECT_FLOAT_EQ(circle->GetLinearVelocity().y, vy0 + 2.0f * (150.0f / mass));
    EXPECT_EQ(circle->GetAngularVelocity(), 0.0f);
}

TEST_F(ConveyorsFixture, TextComesFirstAndNoPointsAreRecorded)
{
    settings.paused = 1;
    Step();
    ASSERT_GE(recorder.lines.size(), 2u);
    EXPECT_EQ(recorder.lines[0].text, "Use q/w/e to control circle, a/d to control polygon");
    EXPECT_EQ(recorder.lines[0].y, 30);
    EXPECT_EQ(recorder.lines[1].text, "****PAUSED****");
    EXPECT_EQ(recorder.lines[1].y, 45);

    settings.paused = 0;
    Step(90);
    EXPECT_GT(scene->m_world->GetContactCount(), 0);
    EXPECT_EQ(scene->m_contactPointCount, 0);
}

TEST_F(ConveyorsFixture, BeltsCarryBoxesAndTheCircleDrivesItself)
{
    // The circle lands on the floor within 1.5 s; then "e" drives it right for a second, short of the trapezoid.
    Step(90);
    scene->Keyboard('e');
    Step(60);

    // The upper belt runs right at 6: the boxes riding it go right.
    float sum = 0.0f;
    int riding = 0;
    for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetType() == dynamicBody && b != scene->m_circleBody && b != Polygon() &&
            ContactOf(b, &scene->m_upperChainConveyor) != nullptr)
        {
            sum += b->GetLinearVelocity().x;
            ++riding;
        }
    }
    ASSERT_GT(riding, 0);
    EXPECT_GT(sum / riding, 3.0f);
    EXPECT_LT(sum / riding, 7.0f);

    // "e" drives the circle, resting on the floor, to the right.
    EXPECT_GT(scene->m_circleBody->GetLinearVelocity().x, 1.0f);
    scene->KeyboardUp('e');
    scene->Keyboard('q');
    Step(60);
    EXPECT_LT(scene->m_circleBody->GetLinearVelocity().x, -1.0f);
}

TEST_F(ConveyorsFixture, RoomBodiesAndBoxesHaveTheirShapesAndPlaces)
{
    // The room's four boxes: (half-width, half-height, centre), all axis-aligned.
    struct Box
    {
        float hx, hy, cx, cy;
    };
    const Box walls[] = {{20.0f, 1.0f, 0.0f, 0.0f},
                         {20.0f, 1.0f, 0.0f, 40.0f},
                         {1.0f, 20.0f, -20.0f, 20.0f},
                         {1.0f, 20.0f, 20.0f, 20.0f}};
    int found = 0;
    for (const qxFixture* f = Room()->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        if (f->GetShape()->GetType() != qxShape::polygon)
        {
            continue;
        }
        const qxPolygonShape* p = static_cast<const qxPolygonShape*>(f->GetShape());
        for (const Box& w : walls)
        {
            if (p->m_centroid.x == w.cx && p->m_centroid.y == w.cy)
            {
                ++found;
                EXPECT_EQ(p->m_vertices[0].x, w.cx - w.hx);
                EXPECT_EQ(p->m_vertices[0].y, w.cy - w.hy);
                EXPECT_EQ(p->m_vertices[2].x, w.cx + w.hx);
                EXPECT_EQ(p->m_vertices[2].y, w.cy + w.hy);
                EXPECT_FLOAT_EQ(f->GetFriction(), 0.8f);
            }
        }
    }
    EXPECT_EQ(found, 4);

    // The trapezoid and the circle share one fixture definition.
    const qxFixture* trapezoid = Polygon()->GetFixtureList();
    const qxPolygonShape* t = static_cast<const qxPolygonShape*>(trapezoid->GetShape());
    ASSERT_EQ(t->m_count, 4);
    const qxVec2 corners[4] = {qxVec2(-2.4f, -2.0f), qxVec2(2.4f, -2.0f), qxVec2(2.0f, 2.0f), qxVec2(-2.0f, 2.0f)};
    for (const qxVec2& c : corners)
    {
        bool has = false;
        for (int i = 0; i < t->m_count; ++i)
        {
            has = has || (t->m_vertices[i].x == c.x && t->m_vertices[i].y == c.y);
        }
        EXPECT_TRUE(has) << c.x << ", " << c.y;
    }
    const qxFixture* circle = scene->m_circleBody->GetFixtureList();
    EXPECT_EQ(circle->GetShape()->m_radius, 2.0f);
    for (const qxFixture* f : {trapezoid, circle})
    {
        EXPECT_EQ(f->GetDensity(), 1.0f);
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.8f);
        EXPECT_EQ(f->GetRestitution(), 0.0f);
    }
    EXPECT_EQ(scene->m_circleBody->GetPosition().y, 10.0f);
    EXPECT_EQ(Polygon()->GetPosition().y, 10.0f);

    // Twenty-five boxes in five columns, rising by a sixth of a unit per box.
    int boxes = 0;
    bool placed[25] = {};
    for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetType() != dynamicBody || b == scene->m_circleBody || b == Polygon())
        {
            continue;
        }
        ++boxes;
        const qxFixture* f = b->GetFixtureList();
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.9f);
        EXPECT_EQ(f->GetDensity(), 3.0f);
        EXPECT_FLOAT_EQ(b->GetMass(), 3.0f * 0.8f * 1.0f);
        for (int i = 0; i < 25; ++i)
        {
            const float x = fmodf(static_cast<float>(i), 5.0f) - 18.5f;
            const float y = static_cast<float>(i) / 6.0f + 32.5f;
            if (b->GetPosition().x == x && b->GetPosition().y == y)
            {
                placed[i] = true;
            }
        }
    }
    EXPECT_EQ(boxes, 25);
    for (int i = 0; i < 25; ++i)
    {
        EXPECT_TRUE(placed[i]) << "box " << i;
    }
}
