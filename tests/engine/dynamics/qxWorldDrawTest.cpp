/*
 * Checks which drawing calls a world makes for its debug view, in what order and with what points
 * and colours. The test class attaches a recording sink to the world, DrawDebugData fills the
 * sink's list, and the test reads that list back by index. The list keeps growing until a test
 * clears it, so a later draw in the same test can only be counted alone after a clear. Flags must
 * be set on the sink before drawing, because a sink without flags is expected to receive nothing.
 * Many of the indices rely on bodies, fixtures and joints being drawn newest first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/qxDraw.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/joints/qxDistanceJoint.h"
#include "engine/joints/qxMouseJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "engine/joints/qxWeldJoint.h"
#include "tests/support/WorldFixture.h"

namespace
{
// Records every drawing call with its points and colour.
class RecordingDraw : public qxDraw
{
public:
    // The order of these values matters: the layer order test uses them as an index into a string
    // of letters.
    enum Kind
    {
        polygon,
        solidPolygon,
        circle,
        solidCircle,
        segment,
        transform
    };

    // One recorded call. Fields that a kind does not use keep the neutral values Add gives them,
    // for instance radius 0 for a segment.
    struct Call
    {
        Kind kind;
        std::vector<qxVec2> points;
        float radius;
        qxVec2 axis;
        qxColor color;
        qxTransform xf;
    };

    void DrawPolygon(const qxVec2* vertices, int32 vertexCount, const qxColor& color) override
    {
        Add(polygon, vertices, vertexCount, color);
    }
    void DrawSolidPolygon(const qxVec2* vertices, int32 vertexCount, const qxColor& color) override
    {
        Add(solidPolygon, vertices, vertexCount, color);
    }
    void DrawCircle(const qxVec2& center, float radius, const qxColor& color) override
    {
        // The reference points into the calls vector, so it must be used before the next Add,
        // which may move the elements.
        Call& c = Add(circle, &center, 1, color);
        c.radius = radius;
    }
    void DrawSolidCircle(const qxVec2& center, float radius, const qxVec2& axis, const qxColor& color) override
    {
        Call& c = Add(solidCircle, &center, 1, color);
        c.radius = radius;
        c.axis = axis;
    }
    void DrawSegment(const qxVec2& p1, const qxVec2& p2, const qxColor& color) override
    {
        // The two ends are packed into an array so that Add can copy them like polygon vertices,
        // start first.
        const qxVec2 ps[2] = {p1, p2};
        Add(segment, ps, 2, color);
    }
    void DrawTransform(const qxTransform& xf) override
    {
        // A frame has no points. The null pointer with count 0 makes an empty range, and black is
        // only a filler colour.
        Call& c = Add(transform, nullptr, 0, qxColor(0.0f, 0.0f, 0.0f));
        c.xf = xf;
    }

    std::vector<Call> calls;

private:
    // Appends a call with its defaults filled in and returns the stored element, not the local
    // one, so that callers can still set radius, axis or transform on it.
    Call& Add(Kind kind, const qxVec2* ps, int32 count, const qxColor& color)
    {
        Call c;
        c.kind = kind;
        // Copies the points, since the caller's array may be gone by the time a test looks at
        // them.
        c.points.assign(ps, ps + count);
        c.radius = 0.0f;
        c.axis.SetZero();
        c.color = color;
        c.xf.SetIdentity();
        calls.push_back(c);
        return calls.back();
    }
};

// Compares red, green and blue exactly, so the drawing code must use the same float literals as
// the tests.
void ExpectColor(const qxColor& expected, const qxColor& actual)
{
    EXPECT_EQ(expected.r, actual.r);
    EXPECT_EQ(expected.g, actual.g);
    EXPECT_EQ(expected.b, actual.b);
}

class WorldDrawTest : public WorldFixture
{
protected:
    WorldDrawTest() { World()->SetDebugDraw(&draw); }
    RecordingDraw draw;
};

// Traces the flag word bit by bit: shapes 0x01 and joints 0x02 give 0x03, appending the mass
// centre bit 0x10 gives 0x13, and clearing shapes leaves 0x12.
TEST(DrawFlags, SetAppendClearAndGet)
{
    // Empty overrides are enough here because only the flag word is tested and nothing is drawn.
    struct Sink : qxDraw
    {
        void DrawPolygon(const qxVec2*, int32, const qxColor&) override {}
        void DrawSolidPolygon(const qxVec2*, int32, const qxColor&) override {}
        void DrawCircle(const qxVec2&, float, const qxColor&) override {}
        void DrawSolidCircle(const qxVec2&, float, const qxVec2&, const qxColor&) override {}
        void DrawSegment(const qxVec2&, const qxVec2&, const qxColor&) override {}
        void DrawTransform(const qxTransform&) override {}
    } sink;
    EXPECT_EQ(0u, sink.GetFlags());
    sink.SetFlags(qxDraw::shapesFlag | qxDraw::jointsFlag);
    EXPECT_EQ(0x0003u, sink.GetFlags());
    sink.AppendFlags(qxDraw::centerOfMassFlag);
    EXPECT_EQ(0x0013u, sink.GetFlags());
    sink.ClearFlags(qxDraw::shapesFlag);
    EXPECT_EQ(0x0012u, sink.GetFlags());
    // These two bits are not used in the steps above, so their values are pinned directly.
    EXPECT_EQ(0x0004u, static_cast<uint32>(qxDraw::aabbsFlag));
    EXPECT_EQ(0x0008u, static_cast<uint32>(qxDraw::pairsFlag));
}

// Three ways to draw nothing: no flags set, only the pairs flag set, and no sink attached.
TEST_F(WorldDrawTest, NothingWithoutSinkOrFlags)
{
    AddGround();
    AddBox(qxVec2(0.0f, 1.0f), 0.5f, 0.5f);
    World()->DrawDebugData();
    EXPECT_TRUE(draw.calls.empty());

    draw.SetFlags(qxDraw::pairsFlag);
    Step();
    World()->DrawDebugData();
    EXPECT_TRUE(draw.calls.empty());

    World()->SetDebugDraw(nullptr);
    // 0x1F turns on all five flags (1, 2, 4, 8 and 16), so the detached sink is the only thing
    // left that can explain an empty list.
    draw.SetFlags(0x1F);
    World()->DrawDebugData();
    EXPECT_TRUE(draw.calls.empty());
}

// Gives six circles different states and checks the colour chosen for each. The spacing of 3 along
// x lets a recorded call be matched to its body.
TEST_F(WorldDrawTest, ShapeColoursFollowBodyState)
{
    draw.SetFlags(qxDraw::shapesFlag);
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    // Created in this order; drawn newest first.
    qxBody* awake = AddCircle(qxVec2(0.0f, 0.0f), 0.5f);
    qxBody* asleep = AddCircle(qxVec2(3.0f, 0.0f), 0.5f);
    asleep->SetAwake(false);
    AddCircle(qxVec2(6.0f, 0.0f), 0.5f, kinematicBody);
    AddCircle(qxVec2(9.0f, 0.0f), 0.5f, staticBody);
    qxBody* inactiveStatic = AddCircle(qxVec2(12.0f, 0.0f), 0.5f, staticBody);
    // This static body shares its expected colour with the inactive dynamic one, which shows that
    // being inactive takes precedence over the body type.
    inactiveStatic->SetActive(false);
    qxBody* inactiveDynamic = AddCircle(qxVec2(15.0f, 0.0f), 0.5f);
    inactiveDynamic->SetActive(false);
    (void)awake;

    World()->DrawDebugData();
    ASSERT_EQ(6u, draw.calls.size());
    // Listed in drawing order: inactive dynamic, inactive static, static, kinematic, asleep,
    // awake.
    const qxColor expected[6] = {qxColor(0.5f, 0.5f, 0.3f), qxColor(0.5f, 0.5f, 0.3f), qxColor(0.5f, 0.9f, 0.5f),
                                 qxColor(0.5f, 0.5f, 0.9f), qxColor(0.6f, 0.6f, 0.6f), qxColor(0.9f, 0.7f, 0.7f)};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(RecordingDraw::solidCircle, draw.calls[i].kind);
        ExpectColor(expected[i], draw.calls[i].color);
        // Index 0 is the newest circle at x = 15 and index 5 the oldest at 15 - 15 = 0. These
        // values are exact in float.
        EXPECT_EQ(15.0f - 3.0f * i, draw.calls[i].points[0].x);
        EXPECT_EQ(0.5f, draw.calls[i].radius);
    }
}

TEST_F(WorldDrawTest, ShapesAreDrawnAtTheBodyTransform)
{
    draw.SetFlags(qxDraw::shapesFlag);
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    // A quarter turn makes a missed rotation visible: the circle's local centre (1, 0) lands near
    // (1, 3) for a body at (1, 2), not at (2, 2).
    const float angle = 0.5f * qx_pi;
    qxBody* body = AddBox(qxVec2(1.0f, 2.0f), 0.5f, 0.25f, dynamicBody, 1.0f, 0.6f, angle);
    qxCircleShape circle;
    circle.m_radius = 0.2f;
    circle.m_p.Set(1.0f, 0.0f);
    body->CreateFixture(&circle, 1.0f);

    World()->DrawDebugData();
    ASSERT_EQ(2u, draw.calls.size());
    const qxTransform& xf = body->GetTransform();

    // Newest fixture first: the circle, with its axis along the body's x axis.
    const RecordingDraw::Call& c = draw.calls[0];
    EXPECT_EQ(RecordingDraw::solidCircle, c.kind);
    // The expected point goes through qxMul with the body's own transform, so exact equality holds
    // only while the drawing code does the same arithmetic.
    const qxVec2 center = qxMul(xf, circle.m_p);
    EXPECT_EQ(center.x, c.points[0].x);
    EXPECT_EQ(center.y, c.points[0].y);
    EXPECT_EQ(xf.rotation.cosine, c.axis.x);
    EXPECT_EQ(xf.rotation.sine, c.axis.y);
    EXPECT_EQ(0.2f, c.radius);

    const RecordingDraw::Call& p = draw.calls[1];
    EXPECT_EQ(RecordingDraw::solidPolygon, p.kind);
    ASSERT_EQ(4u, p.points.size());
    // The circle was added last and heads the fixture list, so the box is the next one. The cast
    // depends on that order.
    const qxPolygonShape* box = static_cast<const qxPolygonShape*>(body->GetFixtureList()->GetNext()->GetShape());
    for (int i = 0; i < 4; ++i)
    {
        const qxVec2 v = qxMul(xf, box->m_vertices[i]);
        EXPECT_EQ(v.x, p.points[i].x);
        EXPECT_EQ(v.y, p.points[i].y);
    }
}

TEST_F(WorldDrawTest, EdgeAndChainShapes)
{
    draw.SetFlags(qxDraw::shapesFlag);
    qxBodyDef bd;
    // The body is raised by 1, so local and drawn y values differ and untransformed points would
    // be noticed.
    bd.position.Set(0.0f, 1.0f);
    qxBody* ground = World()->CreateBody(&bd);
    qxChainShape chain;
    const qxVec2 vs[4] = {qxVec2(0.0f, 0.0f), qxVec2(1.0f, 0.0f), qxVec2(2.0f, 1.0f), qxVec2(3.0f, 1.0f)};
    chain.CreateChain(vs, 4);
    ground->CreateFixture(&chain, 0.0f);
    qxEdgeShape edge;
    edge.Set(qxVec2(-2.0f, 0.0f), qxVec2(-1.0f, 0.5f));
    ground->CreateFixture(&edge, 0.0f);

    World()->DrawDebugData();
    const qxColor staticColor(0.5f, 0.9f, 0.5f);
    // The edge (newest), then for the chain of 4 vertices 3 segments each followed by a small circle.
    ASSERT_EQ(7u, draw.calls.size());
    EXPECT_EQ(RecordingDraw::segment, draw.calls[0].kind);
    EXPECT_EQ(-2.0f, draw.calls[0].points[0].x);
    EXPECT_EQ(1.0f, draw.calls[0].points[0].y);
    EXPECT_EQ(1.5f, draw.calls[0].points[1].y);
    // Segment i is call 1 + 2i and its circle call 2 + 2i, so i = 2 reads calls 5 and 6. Each
    // circle marks the start of its segment, which leaves the last chain vertex without one.
    for (int i = 0; i < 3; ++i)
    {
        const RecordingDraw::Call& s = draw.calls[1 + 2 * i];
        const RecordingDraw::Call& c = draw.calls[2 + 2 * i];
        EXPECT_EQ(RecordingDraw::segment, s.kind);
        EXPECT_EQ(vs[i].x, s.points[0].x);
        EXPECT_EQ(vs[i].y + 1.0f, s.points[0].y);
        EXPECT_EQ(vs[i + 1].x, s.points[1].x);
        EXPECT_EQ(RecordingDraw::circle, c.kind);
        EXPECT_EQ(vs[i].x, c.points[0].x);
        EXPECT_EQ(0.05f, c.radius);
        ExpectColor(staticColor, s.color);
        ExpectColor(staticColor, c.color);
    }
}

// Adds one joint at a time and counts the calls: one segment for a distance joint, none for a
// mouse joint and three for a revolute joint.
TEST_F(WorldDrawTest, JointsByKind)
{
    draw.SetFlags(qxDraw::jointsFlag);
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* ground = AddGround();
    qxBody* a = AddCircle(qxVec2(-3.0f, 4.0f), 0.5f);
    qxBody* b = AddCircle(qxVec2(3.0f, 4.0f), 0.5f);

    qxDistanceJointDef djd;
    djd.Initialize(a, b, qxVec2(-2.5f, 4.0f), qxVec2(2.5f, 4.0f));
    World()->CreateJoint(&djd);
    World()->DrawDebugData();
    ASSERT_EQ(1u, draw.calls.size());
    EXPECT_EQ(-2.5f, draw.calls[0].points[0].x);
    EXPECT_EQ(2.5f, draw.calls[0].points[1].x);
    ExpectColor(qxColor(0.5f, 0.8f, 0.8f), draw.calls[0].color);

    draw.calls.clear();
    qxMouseJointDef mjd;
    mjd.bodyA = ground;
    mjd.bodyB = a;
    mjd.target = a->GetPosition();
    mjd.maxForce = 100.0f;
    World()->CreateJoint(&mjd);
    World()->DrawDebugData();
    // The single call is the distance joint's again, so the mouse joint added nothing.
    EXPECT_EQ(1u, draw.calls.size());

    // Every other kind: body A origin to anchor A, anchor to anchor, body B origin to anchor B.
    draw.calls.clear();
    qxRevoluteJointDef rjd;
    rjd.Initialize(a, b, qxVec2(0.0f, 5.0f));
    qxJoint* rev = World()->CreateJoint(&rjd);
    World()->DrawDebugData();
    // The newest joint comes first: three calls for the revolute joint, none for the mouse joint,
    // then one for the distance joint.
    ASSERT_EQ(4u, draw.calls.size());
    const qxVec2 expected[3][2] = {{a->GetPosition(), rev->GetAnchorA()},
                                   {rev->GetAnchorA(), rev->GetAnchorB()},
                                   {b->GetPosition(), rev->GetAnchorB()}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(RecordingDraw::segment, draw.calls[i].kind);
        EXPECT_EQ(expected[i][0].x, draw.calls[i].points[0].x) << i;
        EXPECT_EQ(expected[i][0].y, draw.calls[i].points[0].y) << i;
        EXPECT_EQ(expected[i][1].x, draw.calls[i].points[1].x) << i;
        EXPECT_EQ(expected[i][1].y, draw.calls[i].points[1].y) << i;
        ExpectColor(qxColor(0.5f, 0.8f, 0.8f), draw.calls[i].color);
    }
}

TEST_F(WorldDrawTest, BoxesOnlyForActiveBodies)
{
    draw.SetFlags(qxDraw::aabbsFlag);
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* active = AddCircle(qxVec2(0.0f, 0.0f), 0.5f);
    qxBody* inactive = AddCircle(qxVec2(5.0f, 0.0f), 0.5f);
    inactive->SetActive(false);

    World()->DrawDebugData();
    // Two circles exist but only one box is drawn, so the inactive body is left out.
    ASSERT_EQ(1u, draw.calls.size());
    const RecordingDraw::Call& c = draw.calls[0];
    EXPECT_EQ(RecordingDraw::polygon, c.kind);
    ExpectColor(qxColor(0.9f, 0.3f, 0.9f), c.color);
    ASSERT_EQ(4u, c.points.size());
    const qxFixture* f = active->GetFixtureList();
    const qxAABB& box = World()->GetContactManager().m_broadPhase.GetFatAABB(f->GetProxies()[0].proxyId);
    // The broad-phase's fat box: the tight box widened by the margin.
    EXPECT_FLOAT_EQ(-0.5f - qx_aabbMargin, c.points[0].x);
    // The corners run counter-clockwise from the lower left: lower right, upper right, upper left.
    EXPECT_EQ(box.lower.x, c.points[0].x);
    EXPECT_EQ(box.lower.y, c.points[0].y);
    EXPECT_EQ(box.upper.x, c.points[1].x);
    EXPECT_EQ(box.lower.y, c.points[1].y);
    EXPECT_EQ(box.upper.x, c.points[2].x);
    EXPECT_EQ(box.upper.y, c.points[2].y);
    EXPECT_EQ(box.lower.x, c.points[3].x);
    EXPECT_EQ(box.upper.y, c.points[3].y);
}

// Turns on all five flags and reduces the recorded calls to a string, so that the order of the
// layers can be compared at once.
TEST_F(WorldDrawTest, CentresOfMassAndLayerOrder)
{
    draw.SetFlags(qxDraw::shapesFlag | qxDraw::jointsFlag | qxDraw::aabbsFlag | qxDraw::pairsFlag |
                  qxDraw::centerOfMassFlag);
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* a = AddCircle(qxVec2(0.0f, 0.0f), 0.5f);
    qxCircleShape offset;
    offset.m_radius = 0.5f;
    offset.m_p.Set(2.0f, 0.0f);
    // A second equal circle at local x = 2 moves the centre of mass to about x = 1, away from the
    // body's origin.
    a->CreateFixture(&offset, 1.0f);
    qxBody* b = AddCircle(qxVec2(5.0f, 0.0f), 0.5f);
    qxWeldJointDef wjd;
    wjd.Initialize(a, b, qxVec2(2.5f, 0.0f));
    World()->CreateJoint(&wjd);
    Step();

    World()->DrawDebugData();
    // 3 shapes, 3 joint segments, 3 boxes, 2 frames.
    std::string kinds;
    for (const RecordingDraw::Call& c : draw.calls)
    {
        // The letters follow the Kind values: P polygon, S solid polygon, c circle, O solid
        // circle, s segment, T transform. Reordering the enum would change the string.
        kinds += "PScOsT"[c.kind];
    }
    // Shapes come first, then joints, boxes and mass centres. The pairs flag is on as well but
    // adds no letter.
    EXPECT_EQ("OOOsssPPPTT", kinds);
    // Bodies are drawn newest first, so the last frame belongs to a, the older of the two.
    const RecordingDraw::Call& frameA = draw.calls.back();
    EXPECT_EQ(a->GetWorldCenter().x, frameA.xf.position.x);
    EXPECT_EQ(a->GetWorldCenter().y, frameA.xf.position.y);
    EXPECT_EQ(a->GetTransform().rotation.sine, frameA.xf.rotation.sine);
    // Shows that the frame sits at the centre of mass and not at the origin. Without the offset
    // circle the two would coincide.
    EXPECT_NE(a->GetPosition().x, frameA.xf.position.x);
}
} // namespace
