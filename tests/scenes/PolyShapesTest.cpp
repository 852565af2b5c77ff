#include "scenes/PolyShapes.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

#include <cmath>

namespace
{

using PolyShapesFixture = SceneFixture<PolyShapes>;

// Counts the outlines drawn in the highlight colour.
class HighlightRecorder : public qxDraw
{
public:
    void DrawPolygon(const qxVec2* vertices, int32 vertexCount, const qxColor& color) override
    {
        (void)vertices;
        (void)vertexCount;
        Count(color);
    }
    void DrawSolidPolygon(const qxVec2*, int32, const qxColor&) override {}
    void DrawCircle(const qxVec2& center, float radius, const qxColor& color) override
    {
        (void)center;
        (void)radius;
        Count(color);
    }
    void DrawSolidCircle(const qxVec2&, float, const qxVec2&, const qxColor&) override {}
    void DrawSegment(const qxVec2&, const qxVec2&, const qxColor&) override {}
    void DrawTransform(const qxTransform&) override {}

    void Count(const qxColor& color)
    {
        if (color.r == 0.95f && color.g == 0.95f && color.b == 0.6f)
        {
            ++highlighted;
        }
    }

    int highlighted = 0;
};

// The scene's callback, noting which fixtures it counted.
class CountingCallback : public PolyShapesCallback
{
public:
    bool ReportFixture(qxFixture* fixture) override
    {
        const int32 before = m_hitCount;
        const bool more = PolyShapesCallback::ReportFixture(fixture);
        if (m_hitCount > before)
        {
            counted.push_back(fixture);
        }
        return more;
    }

    std::vector<qxFixture*> counted;
};

int Dropped(const PolyShapes& scene)
{
    int count = 0;
    for (qxBody* body : scene.m_dropped)
    {
        count += body != nullptr ? 1 : 0;
    }
    return count;
}

} // namespace

TEST_F(PolyShapesFixture, WritesItsThreeKeyLinesAfterTheHarness)
{
    EXPECT_EQ(scene->m_nextSlot, 0);
    EXPECT_EQ(Dropped(*scene), 0);
    Step();
    EXPECT_EQ(ScreenLines(),
              (std::vector<std::string>{"Press 1-5 to drop stuff", "Press 'a' to (de)activate some bodies",
                                        "Press 'd' to destroy a body"}));
    EXPECT_EQ(recorder.lines[2].y, 60);
}

TEST_F(PolyShapesFixture, DropShapesAreTwoTrianglesAnOctagonABoxAndACircle)
{
    EXPECT_EQ(scene->m_dropShapes[0].m_count, 3);
    EXPECT_EQ(scene->m_dropShapes[1].m_count, 3);
    EXPECT_EQ(scene->m_dropShapes[2].m_count, 8);
    EXPECT_EQ(scene->m_dropShapes[3].m_count, 4);
    EXPECT_EQ(scene->m_dropCircle.m_radius, 0.5f);

    // The octagon is regular, one unit across, standing on its bottom edge.
    const qxPolygonShape& octagon = scene->m_dropShapes[2];
    const float side = sqrtf(2.0f) / (2.0f + sqrtf(2.0f));
    for (int i = 0; i < 8; ++i)
    {
        const qxVec2 a = octagon.m_vertices[i];
        const qxVec2 b = octagon.m_vertices[(i + 1) % 8];
        EXPECT_NEAR(qxDistance(a, b), side, 1.0e-5f) << i;
        EXPECT_GE(a.y, 0.0f);
        EXPECT_LE(a.y, 1.0f + 1.0e-6f);
    }
    EXPECT_NEAR(octagon.m_centroid.x, 0.0f, 1.0e-6f);
    EXPECT_NEAR(octagon.m_centroid.y, 0.5f, 1.0e-6f);
}

TEST_F(PolyShapesFixture, EachKeyDropsItsShapeWithTwoDrawsXFirst)
{
    for (int k = 0; k < 5; ++k)
    {
        RandomSeed(100 + k);
        const float x = RandomRange(-2.0f, 2.0f);
        const float angle = RandomRange(-qx_pi, qx_pi);
        RandomSeed(100 + k);
        scene->Keyboard(static_cast<unsigned char>('1' + k));
        qxBody* body = scene->m_dropped[k];
        ASSERT_NE(body, nullptr) << k;
        EXPECT_EQ(body->GetPosition(), qxVec2(x, 10.0f)) << k;
        EXPECT_EQ(body->GetAngle(), angle) << k;
        EXPECT_EQ(body->GetAngularDamping(), k == 4 ? 0.02f : 0.0f) << k;
        const qxFixture* f = body->GetFixtureList();
        EXPECT_EQ(f->GetType(), k == 4 ? qxShape::circle : qxShape::polygon) << k;
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.3f);
        EXPECT_FLOAT_EQ(f->GetDensity(), 1.0f);
        if (k < 4)
        {
            EXPECT_EQ(static_cast<const qxPolygonShape*>(f->GetShape())->m_count, scene->m_dropShapes[k].m_count);
        }
    }
    EXPECT_EQ(scene->m_nextSlot, 5);
    scene->Keyboard('6');
    scene->Keyboard('0');
    EXPECT_EQ(scene->m_nextSlot, 5);
}

TEST_F(PolyShapesFixture, RingHoldsTwoHundredFiftySixAndReusesTheOldestSlot)
{
    for (int i = 0; i < 256; ++i)
    {
        scene->Keyboard('4');
    }
    EXPECT_EQ(scene->m_nextSlot, 0);
    scene->Keyboard('1');
    EXPECT_EQ(Dropped(*scene), 256);
    EXPECT_EQ(CountBodiesOfType(scene->m_world, dynamicBody), 256);
    EXPECT_EQ(scene->m_nextSlot, 1);
    EXPECT_EQ(scene->m_dropped[0]->GetFixtureList()->GetType(), qxShape::polygon);
    EXPECT_EQ(static_cast<const qxPolygonShape*>(scene->m_dropped[0]->GetFixtureList()->GetShape())->m_count, 3);
}

TEST_F(PolyShapesFixture, DDestroysTheLowestOccupiedSlotAndNothingWhenEmpty)
{
    scene->Keyboard('d');
    EXPECT_EQ(scene->m_world->GetBodyCount(), 2);
    for (int i = 0; i < 3; ++i)
    {
        scene->Keyboard('2');
    }
    scene->Keyboard('d');
    EXPECT_EQ(scene->m_dropped[0], nullptr);
    EXPECT_NE(scene->m_dropped[1], nullptr);
    scene->Keyboard('d');
    EXPECT_EQ(scene->m_dropped[1], nullptr);
    EXPECT_NE(scene->m_dropped[2], nullptr);
    EXPECT_EQ(CountBodiesOfType(scene->m_world, dynamicBody), 1);
    // The next drop goes on in the ring, not into the freed slots.
    scene->Keyboard('2');
    EXPECT_NE(scene->m_dropped[3], nullptr);
}

TEST_F(PolyShapesFixture, AToggleOnlyTheEvenSlots)
{
    for (int i = 0; i < 6; ++i)
    {
        scene->Keyboard('5');
    }
    scene->Keyboard('a');
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(scene->m_dropped[i]->IsActive(), i % 2 == 1) << i;
    }
    scene->Keyboard('a');
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_TRUE(scene->m_dropped[i]->IsActive()) << i;
    }
}

// Boxes resting on the ground in a row under the probe circle (centre (0, 1.1), radius 2): the five middle places
// overlap it, the sixth does not. The query counts every fixture that truly overlaps the probe, the ground edge
// included, and stops at four; of those, it outlines the polygons and circles, never the edge.
TEST_F(PolyShapesFixture, HighlightsAtMostFourShapesUnderTheProbe)
{
    const float places[6] = {0.0f, 1.1f, -1.1f, 2.2f, -2.2f, 3.3f};
    for (int count = 1; count <= 6; ++count)
    {
        Rebuild();
        for (int i = 0; i < count; ++i)
        {
            scene->Keyboard('4');
            scene->m_dropped[i]->SetTransform(qxVec2(places[i], 0.5f), 0.0f);
            scene->m_dropped[i]->SetLinearVelocity(qxVec2(0.0f, 0.0f));
        }
        Step();

        qxCircleShape probe;
        probe.m_radius = 2.0f;
        probe.m_p.Set(0.0f, 1.1f);
        qxTransform identity;
        identity.SetIdentity();
        int overlapping = 0;
        int boxesUnder = 0;
        for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
        {
            for (qxFixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext())
            {
                const bool under = qxTestOverlap(f->GetShape(), 0, &probe, 0, b->GetTransform(), identity);
                overlapping += under ? 1 : 0;
                boxesUnder += under && f->GetType() == qxShape::polygon ? 1 : 0;
            }
        }

        HighlightRecorder draw;
        CountingCallback callback;
        callback.m_probe = probe;
        callback.m_probeTransform = identity;
        callback.m_overlay = &draw;
        qxAABB aabb;
        probe.ComputeAABB(&aabb, identity, 0);
        scene->m_world->QueryAABB(&callback, aabb);

        int outlinable = 0;
        for (qxFixture* f : callback.counted)
        {
            outlinable += f->GetType() == qxShape::edge ? 0 : 1;
        }
        EXPECT_EQ(callback.m_hitCount, qxMin(overlapping, 4)) << count;
        EXPECT_EQ(draw.highlighted, outlinable) << count;
        EXPECT_LE(draw.highlighted, 4) << count;
        EXPECT_EQ(boxesUnder, qxMin(count, 5)) << count;
    }
}
