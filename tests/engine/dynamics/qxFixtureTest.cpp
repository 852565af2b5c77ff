/*
 * Drives fixtures through a real world: creation from a definition, broad-phase proxies, geometry
 * queries, the sensor and filter switches, and the text that Dump prints. Shapes are locals that a
 * body clones into its fixtures. The contact tests share a pattern: overlap a box with a floor,
 * step once so that the contact exists, change the fixture, then step again. That order matters,
 * because a changed sensor or filter setting shows in the contact only after a later collision
 * pass.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/WebAssemblyLimits.h"

namespace
{
class FixtureTest : public WorldFixture
{
protected:
    // Leaves the body without fixtures, so each test attaches just the shape it is about. The
    // definition is a local that has to last only for the CreateBody call.
    qxBody* MakeBody(qxBodyType type, const qxVec2& position, float angle = 0.0f)
    {
        qxBodyDef bd;
        bd.type = type;
        bd.position = position;
        bd.angle = angle;
        return World()->CreateBody(&bd);
    }
};

// Dump writes to standard output, so its text is caught by redirecting that stream around this one
// call. The capture is global to the process and cannot be nested, so no other capture may be
// active. The index is expected back in the text as the subscript of bodies[...].
std::string DumpOf(qxFixture* fixture, int bodyIndex)
{
    testing::internal::CaptureStdout();
    fixture->Dump(bodyIndex);
    return testing::internal::GetCapturedStdout();
}

TEST_F(FixtureTest, DefinitionAndFilterDefaults)
{
    qxFixtureDef fd;
    EXPECT_EQ(fd.shape, nullptr);
    EXPECT_EQ(fd.userData, nullptr);
    EXPECT_EQ(fd.friction, 0.2f);
    EXPECT_EQ(fd.restitution, 0.0f);
    EXPECT_EQ(fd.density, 0.0f);
    EXPECT_FALSE(fd.isSensor);
    EXPECT_EQ(fd.filter.categoryBits, 0x0001);
    EXPECT_EQ(fd.filter.maskBits, 0xFFFF);
    EXPECT_EQ(fd.filter.groupIndex, 0);
}

TEST_F(FixtureTest, CreateCopiesTheDefinitionAndClonesTheShape)
{
    qxBody* body = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    // Only the address of this local counts: it goes in as user data and is compared as a pointer.
    int tag = 0;
    qxCircleShape circle;
    circle.m_radius = 0.5f;
    qxFixtureDef fd;
    fd.shape = &circle;
    fd.userData = &tag;
    fd.friction = 0.7f;
    fd.restitution = 0.3f;
    fd.density = 2.0f;
    fd.isSensor = true;
    fd.filter.categoryBits = 0x0004;
    fd.filter.maskBits = 0x00F0;
    fd.filter.groupIndex = -7;
    qxFixture* f = body->CreateFixture(&fd);

    // Changing the source after creation separates a clone from a shared shape: the fixture must
    // still read 0.5 while the local circle now reads 3.
    circle.m_radius = 3.0f;
    ASSERT_NE(f->GetShape(), &circle);
    EXPECT_EQ(f->GetShape()->m_radius, 0.5f);
    EXPECT_EQ(f->GetType(), qxShape::circle);
    EXPECT_EQ(f->GetUserData(), &tag);
    EXPECT_EQ(f->GetFriction(), 0.7f);
    EXPECT_EQ(f->GetRestitution(), 0.3f);
    EXPECT_EQ(f->GetDensity(), 2.0f);
    EXPECT_TRUE(f->IsSensor());
    EXPECT_EQ(f->GetFilterData().categoryBits, 0x0004);
    EXPECT_EQ(f->GetFilterData().maskBits, 0x00F0);
    EXPECT_EQ(f->GetFilterData().groupIndex, -7);
    EXPECT_EQ(f->GetBody(), body);
    EXPECT_EQ(f->GetNext(), nullptr);
    EXPECT_EQ(body->GetFixtureList(), f);
    EXPECT_EQ(body->GetFixtureCount(), 1);
}

TEST_F(FixtureTest, OneProxyPerChildEachPointingBack)
{
    qxBody* ground = MakeBody(staticBody, qxVec2(0.0f, 0.0f));
    // Five vertices of an open chain give four edges, so the fixture has children 0 to 3 and needs
    // one proxy for each.
    const qxVec2 vs[5] = {qxVec2(0.0f, 0.0f), qxVec2(1.0f, 0.0f), qxVec2(2.0f, 1.0f), qxVec2(3.0f, 1.0f),
                          qxVec2(4.0f, 0.0f)};
    qxChainShape chain;
    chain.CreateChain(vs, 5);
    qxFixture* f = ground->CreateFixture(&chain, 0.0f);

    // Fatal on purpose: the loop below indexes four proxies and would read past the array if there
    // were fewer.
    ASSERT_EQ(f->GetProxyCount(), 4);
    EXPECT_EQ(World()->GetProxyCount(), 4);
    const qxFixtureProxy* proxies = f->GetProxies();
    for (int32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(proxies[i].fixture, f);
        EXPECT_EQ(proxies[i].childIndex, i);
        EXPECT_GE(proxies[i].proxyId, 0);
        // The shape computes the reference box from the same transform and child index, so the
        // fixture's box can be compared for exact equality, with no tolerance for a margin.
        qxAABB expected;
        f->GetShape()->ComputeAABB(&expected, ground->GetTransform(), i);
        EXPECT_EQ(f->GetAABB(i).lower.x, expected.lower.x);
        EXPECT_EQ(f->GetAABB(i).upper.y, expected.upper.y);
    }
    // Destroying the fixture must take all four proxies out of the broad phase, not just the
    // first.
    ground->DestroyFixture(f);
    EXPECT_EQ(World()->GetProxyCount(), 0);
}

TEST_F(FixtureTest, QueriesUseTheBodyTransform)
{
    qxBody* body = MakeBody(dynamicBody, qxVec2(5.0f, 0.0f), 0.5f * qx_pi);
    qxPolygonShape box;
    // Half extents 2 and 0.5 turned by a quarter around (5, 0) cover x from 4.5 to 5.5 and y from
    // -2 to 2. The point (6.9, 0) would lie inside only if the rotation were ignored, since the
    // unturned box spans x from 3 to 7.
    box.SetAsBox(2.0f, 0.5f);
    qxFixture* f = body->CreateFixture(&box, 3.0f);

    // Turned a quarter: the long side runs along y.
    EXPECT_TRUE(f->TestPoint(qxVec2(5.0f, 1.9f)));
    EXPECT_FALSE(f->TestPoint(qxVec2(6.9f, 0.0f)));

    // The ray runs along y = 1 from x = 0 to 10 and meets the left face at x = 4.5, hence the
    // fraction 4.5 / 10 = 0.45 and a normal facing back along the ray. A ray cast in body space
    // without turning the result back would give another normal.
    qxRayCastInput input;
    input.p1.Set(0.0f, 1.0f);
    input.p2.Set(10.0f, 1.0f);
    input.maxFraction = 1.0f;
    qxRayCastOutput output;
    ASSERT_TRUE(f->RayCast(&output, input, 0));
    EXPECT_NEAR(output.fraction, 0.45f, 1e-5f);
    EXPECT_NEAR(output.normal.x, -1.0f, 1e-5f);

    qxMassData md;
    f->GetMassData(&md);
    // Density 3 times the full size 4 by 1 gives 12; the position and angle of the body play no
    // part in the mass.
    EXPECT_FLOAT_EQ(md.mass, 3.0f * 4.0f * 1.0f);
}

TEST_F(FixtureTest, SetSensorWakesTheBodyOnlyWhenTheSwitchChanges)
{
    qxBody* body = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    qxCircleShape circle;
    circle.m_radius = 0.5f;
    qxFixture* f = body->CreateFixture(&circle, 1.0f);

    // No step runs in this test, so the awake flag can change only through the calls made here.
    body->SetAwake(false);
    // A fixture made from a shape and a density starts as a solid one, so this sets the value it
    // already has and must not wake the body.
    f->SetSensor(false);
    EXPECT_FALSE(body->IsAwake());
    f->SetSensor(true);
    EXPECT_TRUE(body->IsAwake());
    EXPECT_TRUE(f->IsSensor());
    // Put to sleep again so that the repeated SetSensor(true) can be told apart from the call that
    // really switched.
    body->SetAwake(false);
    f->SetSensor(true);
    EXPECT_FALSE(body->IsAwake());
}

TEST_F(FixtureTest, SensorSwitchedOnKeepsTheContactWithoutPoints)
{
    RecordingListener rec;
    World()->SetContactListener(&rec);
    qxBody* ground = MakeBody(staticBody, qxVec2(0.0f, 0.0f));
    qxPolygonShape floor;
    floor.SetAsBox(5.0f, 0.5f);
    ground->CreateFixture(&floor, 0.0f);
    // The floor's top is at y = 0.5 and the box's bottom at 0.95 - 0.5 = 0.45, so the two overlap
    // by 0.05 from the start.
    qxBody* box = MakeBody(dynamicBody, qxVec2(0.0f, 0.95f));
    qxPolygonShape shape;
    shape.SetAsBox(0.5f, 0.5f);
    qxFixture* f = box->CreateFixture(&shape, 1.0f);

    // With zero time neither gravity nor velocity can move the box, so the collision pass sees
    // exactly the overlap set up above.
    World()->Step(0.0f, 8, 3);
    ASSERT_EQ(World()->GetContactCount(), 1);
    qxContact* contact = World()->GetContactList();
    ASSERT_GT(contact->GetManifold()->pointCount, 0);
    EXPECT_EQ(rec.Sequence(), "begin presolve");
    // Drops the events of the first touch, so that the later check covers only what the sensor
    // switch causes.
    rec.Clear();

    f->SetSensor(true);
    World()->Step(0.0f, 8, 3);
    ASSERT_EQ(World()->GetContactCount(), 1);
    // The same pointer shows that the contact was updated in place, not destroyed and made anew.
    EXPECT_EQ(World()->GetContactList(), contact);
    EXPECT_TRUE(contact->IsTouching());
    EXPECT_EQ(contact->GetManifold()->pointCount, 0);
    // Still touching: no new begin, and sensors get no pre-solve.
    EXPECT_EQ(rec.Sequence(), "");
}

TEST_F(FixtureTest, SetFilterDataReevaluatesExistingContacts)
{
    RecordingListener rec;
    World()->SetContactListener(&rec);
    qxBody* ground = MakeBody(staticBody, qxVec2(0.0f, 0.0f));
    qxPolygonShape floor;
    floor.SetAsBox(5.0f, 0.5f);
    ground->CreateFixture(&floor, 0.0f);
    qxBody* box = MakeBody(dynamicBody, qxVec2(0.0f, 0.95f));
    qxPolygonShape shape;
    shape.SetAsBox(0.5f, 0.5f);
    qxFixture* f = box->CreateFixture(&shape, 1.0f);

    World()->Step(0.0f, 8, 3);
    ASSERT_EQ(World()->GetContactCount(), 1);
    rec.Clear();

    // A mask of zero shares no bit with any category, and the group index stays 0, so the pair is
    // refused even though the floor would still accept the box.
    qxFilter none;
    none.maskBits = 0;
    f->SetFilterData(none);
    EXPECT_EQ(f->GetFilterData().maskBits, 0);
    // The contact is only flagged; it goes at the next collision pass.
    EXPECT_EQ(World()->GetContactCount(), 1);
    EXPECT_TRUE((World()->GetContactList()->GetFlags() & qxContact::filterFlag) != 0);
    // The refused pair was touching, so its removal has to be reported as an end, with no
    // pre-solve before it.
    World()->Step(0.0f, 8, 3);
    EXPECT_EQ(World()->GetContactCount(), 0);
    EXPECT_EQ(rec.Sequence(), "end");
    rec.Clear();

    // Restoring the filter finds the pair again at the next contact search, which ends the step; the
    // step after that reports the touch.
    f->SetFilterData(qxFilter());
    // No contact exists while this step solves, so nothing holds the box up. It starts 0.05 deep
    // in the floor and falls further, so the overlap is still there for the search at the end.
    Step();
    EXPECT_EQ(World()->GetContactCount(), 1);
    EXPECT_EQ(rec.Sequence(), "");
    Step();
    EXPECT_EQ(rec.Sequence(), "begin presolve");
}

TEST_F(FixtureTest, FilterChangeThatStillCollidesKeepsTheContact)
{
    qxBody* ground = MakeBody(staticBody, qxVec2(0.0f, 0.0f));
    qxPolygonShape floor;
    floor.SetAsBox(5.0f, 0.5f);
    ground->CreateFixture(&floor, 0.0f);
    qxBody* box = MakeBody(dynamicBody, qxVec2(0.0f, 0.95f));
    qxPolygonShape shape;
    shape.SetAsBox(0.5f, 0.5f);
    qxFixture* f = box->CreateFixture(&shape, 1.0f);
    World()->Step(0.0f, 8, 3);
    qxContact* contact = World()->GetContactList();
    // The pointer is kept for an identity check after the filter change, so there has to be a
    // contact to begin with.
    ASSERT_NE(contact, nullptr);

    // Only the category changes, from bit 1 to bit 2. The floor's default mask 0xFFFF includes
    // both and the box's own mask is still full, so the pair passes again.
    qxFilter other;
    other.categoryBits = 0x0002;
    f->SetFilterData(other);
    World()->Step(0.0f, 8, 3);
    EXPECT_EQ(World()->GetContactCount(), 1);
    EXPECT_EQ(World()->GetContactList(), contact);
    // The flag asks for one new filter check; a cleared flag shows that the collision pass made
    // the check and kept the contact.
    EXPECT_EQ(contact->GetFlags() & qxContact::filterFlag, 0u);
}

TEST_F(FixtureTest, RefilterWithoutContactsOrProxiesIsHarmless)
{
    qxBodyDef bd;
    bd.type = dynamicBody;
    // An inactive body gets no proxies for its fixtures, as the count at the end confirms, so
    // refiltering finds neither a contact to flag nor a proxy to touch.
    bd.active = false;
    qxBody* body = World()->CreateBody(&bd);
    qxCircleShape circle;
    circle.m_radius = 1.0f;
    qxFixture* f = body->CreateFixture(&circle, 1.0f);
    f->Refilter();
    f->SetFilterData(qxFilter());
    EXPECT_EQ(World()->GetProxyCount(), 0);
}

TEST_F(FixtureTest, DumpWritesEachShapeKind)
{
    QX_SKIP_WITHOUT_STDOUT_CAPTURE();
    qxBody* body = MakeBody(staticBody, qxVec2(0.0f, 0.0f));
    // Friction is the default 0.2f, shown as the nearest float with 15 digits after the point,
    // which is enough to read back the same float. The mask 0xFFFF appears in decimal as 65535.
    const std::string header = "    qxFixtureDef fd;\n"
                               "    fd.friction = 2.000000029802322e-01f;\n"
                               "    fd.restitution = 0.000000000000000e+00f;\n"
                               "    fd.density = 0.000000000000000e+00f;\n"
                               "    fd.isSensor = bool(0);\n"
                               "    fd.filter.categoryBits = uint16(1);\n"
                               "    fd.filter.maskBits = uint16(65535);\n"
                               "    fd.filter.groupIndex = int16(0);\n";
    // The subscript 3 is the index handed to DumpOf for each of the shapes below.
    const std::string footer = "\n"
                               "    fd.shape = &shape;\n"
                               "\n"
                               "    bodies[3]->CreateFixture(&fd);\n";

    qxEdgeShape edge;
    edge.Set(qxVec2(-1.0f, 0.0f), qxVec2(1.0f, 0.5f));
    // Only the vertex after the edge is set. The expected text still lists both neighbour
    // vertices, with the flags telling which one counts, so vertex0 appears as zeros with bool(0).
    edge.m_vertex3.Set(2.0f, 0.0f);
    edge.m_hasVertex3 = true;
    EXPECT_EQ(DumpOf(body->CreateFixture(&edge, 0.0f), 3),
              header +
                  "    qxEdgeShape shape;\n"
                  "    shape.m_radius = 9.999999776482582e-03f;\n"
                  "    shape.m_vertex0.Set(0.000000000000000e+00f, 0.000000000000000e+00f);\n"
                  "    shape.m_vertex1.Set(-1.000000000000000e+00f, 0.000000000000000e+00f);\n"
                  "    shape.m_vertex2.Set(1.000000000000000e+00f, 5.000000000000000e-01f);\n"
                  "    shape.m_vertex3.Set(2.000000000000000e+00f, 0.000000000000000e+00f);\n"
                  "    shape.m_hasVertex0 = bool(0);\n"
                  "    shape.m_hasVertex3 = bool(1);\n" +
                  footer);

    // The array is always declared with room for eight vertices.
    qxPolygonShape triangle;
    const qxVec2 ts[3] = {qxVec2(0.0f, 0.0f), qxVec2(1.0f, 0.0f), qxVec2(0.0f, 1.0f)};
    triangle.Set(ts, 3);
    std::string polygonLines = "    qxPolygonShape shape;\n"
                               "    qxVec2 vs[8];\n";
    // The expected lines come from the stored vertices, not from ts, so the check does not depend
    // on the order in which Set keeps them.
    for (int32 i = 0; i < triangle.m_count; ++i)
    {
        char line[128];
        // Uses the same 15-digit form as the literal expectations, since the dump is compared
        // character by character.
        snprintf(line, sizeof(line), "    vs[%d].Set(%.15ef, %.15ef);\n", i, triangle.m_vertices[i].x,
                 triangle.m_vertices[i].y);
        polygonLines += line;
    }
    polygonLines += "    shape.Set(vs, 3);\n";
    EXPECT_EQ(DumpOf(body->CreateFixture(&triangle, 0.0f), 3), header + polygonLines + footer);

    qxChainShape chain;
    const qxVec2 cs[2] = {qxVec2(0.0f, 0.0f), qxVec2(1.0f, 0.0f)};
    chain.CreateChain(cs, 2);
    // The setter stores the vertex and raises its flag, so the dump shows bool(1). The next vertex
    // is assigned directly below, which gives it a known value but leaves its flag at bool(0).
    // Unlike the polygon's array, the chain's is declared at its real length of 2.
    chain.SetPrevVertex(qxVec2(-1.0f, 0.5f));
    chain.m_nextVertex.Set(0.0f, 0.0f);
    EXPECT_EQ(DumpOf(body->CreateFixture(&chain, 0.0f), 3),
              header +
                  "    qxChainShape shape;\n"
                  "    qxVec2 vs[2];\n"
                  "    vs[0].Set(0.000000000000000e+00f, 0.000000000000000e+00f);\n"
                  "    vs[1].Set(1.000000000000000e+00f, 0.000000000000000e+00f);\n"
                  "    shape.CreateChain(vs, 2);\n"
                  "    shape.m_prevVertex.Set(-1.000000000000000e+00f, 5.000000000000000e-01f);\n"
                  "    shape.m_nextVertex.Set(0.000000000000000e+00f, 0.000000000000000e+00f);\n"
                  "    shape.m_hasPrevVertex = bool(1);\n"
                  "    shape.m_hasNextVertex = bool(0);\n" +
                  footer);
}

TEST_F(FixtureTest, DumpWritesMaterialAndFilterValues)
{
    QX_SKIP_WITHOUT_STDOUT_CAPTURE();
    qxBody* body = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    qxCircleShape circle;
    circle.m_radius = 1.0f;
    qxFixtureDef fd;
    fd.shape = &circle;
    // 0.5, 0.25 and 2 are exact in binary, so their printed digits end in plain zeros.
    fd.friction = 0.5f;
    fd.restitution = 0.25f;
    fd.density = 2.0f;
    fd.isSensor = true;
    // The top bit tests the signedness of the output: 0x8000 must come out as 32768, while a
    // signed 16-bit value would give -32768. The group index is signed and has to keep its minus
    // sign.
    fd.filter.categoryBits = 0x8000;
    fd.filter.maskBits = 0xFFFE;
    fd.filter.groupIndex = -3;
    std::string text = DumpOf(body->CreateFixture(&fd), 0);
    // Matches this block as one unbroken run, so the order of the lines counts too. The shape
    // lines are not compared here, and the whole dump is shown on failure.
    EXPECT_NE(text.find("    fd.friction = 5.000000000000000e-01f;\n"
                        "    fd.restitution = 2.500000000000000e-01f;\n"
                        "    fd.density = 2.000000000000000e+00f;\n"
                        "    fd.isSensor = bool(1);\n"
                        "    fd.filter.categoryBits = uint16(32768);\n"
                        "    fd.filter.maskBits = uint16(65534);\n"
                        "    fd.filter.groupIndex = int16(-3);\n"),
              std::string::npos)
        << text;
}

} // namespace
