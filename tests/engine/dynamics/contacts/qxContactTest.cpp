/*
 * After a check of the mixing functions, tests single contacts between two fixtures, then the
 * mixed materials in a stepped world. The first group makes contacts by hand from bodies in a
 * gravity-free world that is not stepped: a test places two bodies, makes a contact, moves a body
 * with SetTransform and calls Update again, so what an update reports can be compared with the
 * state the previous one left. The second group drops or slides bodies on a floor edge and
 * compares heights and speeds with the motion their materials should give. Contacts made by hand
 * must go back to their allocator while their bodies still exist.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/foundation/qxBlockAllocator.h"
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

namespace
{
// Friction is the root of the product, so 0.2 and 0.8 give sqrt(0.16) = 0.4 and one frictionless
// side makes the pair frictionless. Restitution takes the larger value in either argument order.
// The check against sqrtf is exact; the one against 0.4f allows for rounding.
TEST(ContactMixing, FrictionIsTheGeometricMeanAndRestitutionTheMaximum)
{
    EXPECT_FLOAT_EQ(qxMixFriction(0.2f, 0.8f), 0.4f);
    EXPECT_EQ(qxMixFriction(0.2f, 0.8f), sqrtf(0.2f * 0.8f));
    EXPECT_EQ(qxMixFriction(0.0f, 0.9f), 0.0f);
    EXPECT_EQ(qxMixFriction(0.5f, 0.5f), 0.5f);
    EXPECT_EQ(qxMixRestitution(0.1f, 0.7f), 0.7f);
    EXPECT_EQ(qxMixRestitution(0.7f, 0.1f), 0.7f);
    EXPECT_EQ(qxMixRestitution(0.0f, 0.0f), 0.0f);
}

// Contacts made straight from fixtures, outside the contact manager, so each update is under the test's control.
class ContactTest : public ::testing::Test
{
protected:
    ContactTest() : world(qxVec2(0.0f, 0.0f)) {}

    // A destructor's body runs before the members are torn down, so the allocator, the world and
    // its bodies are still alive here. Destroying a contact that has points wakes its two bodies,
    // so it needs them.
    ~ContactTest() override
    {
        for (qxContact* c : made)
        {
            qxContact::Destroy(c, &allocator);
        }
    }

    // Returns null when the two shape types have no contact kind, such as edge against edge, and
    // records only real contacts. The result may hold the fixtures in the other order than the
    // arguments.
    qxContact* Make(qxFixture* a, int32 indexA, qxFixture* b, int32 indexB)
    {
        qxContact* c = qxContact::Create(a, indexA, b, indexB, &allocator);
        if (c)
        {
            made.push_back(c);
        }
        return c;
    }

    qxBody* MakeBody(qxBodyType type, const qxVec2& position, float angle = 0.0f)
    {
        qxBodyDef bd;
        bd.type = type;
        bd.position = position;
        bd.angle = angle;
        return world.CreateBody(&bd);
    }

    // Builds a sample of each shape and points the definition at the requested one; the samples
    // are locals and live just past the CreateFixture call. Box and circle reach 0.5 from their
    // centre, so one placed straight above another overlaps it when the centres are less than 1
    // apart.
    qxFixture* AddShape(qxBody* body, qxShape::Type type, float friction = 0.2f, float restitution = 0.0f,
                        bool sensor = false)
    {
        qxCircleShape circle;
        circle.m_radius = 0.5f;
        qxEdgeShape edge;
        edge.Set(qxVec2(-2.0f, 0.0f), qxVec2(2.0f, 0.0f));
        qxPolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        qxChainShape chain;
        // Four vertices give three child edges: child 0 spans x from -3 to -1, child 1 from -1 to
        // 1 and child 2 from 1 to 3.
        const qxVec2 vs[4] = {qxVec2(-3.0f, 0.0f), qxVec2(-1.0f, 0.0f), qxVec2(1.0f, 0.0f), qxVec2(3.0f, 0.0f)};
        chain.CreateChain(vs, 4);

        qxFixtureDef fd;
        fd.friction = friction;
        fd.restitution = restitution;
        fd.isSensor = sensor;
        switch (type)
        {
        case qxShape::circle:
            fd.shape = &circle;
            break;
        case qxShape::edge:
            fd.shape = &edge;
            break;
        case qxShape::polygon:
            fd.shape = &box;
            break;
        default:
            fd.shape = &chain;
            break;
        }
        return body->CreateFixture(&fd);
    }

    // Declared before the world and so destroyed after it. Create and Destroy must both be given
    // this allocator.
    qxBlockAllocator allocator;
    qxWorld world;
    std::vector<qxContact*> made;
    RecordingListener rec;
};

// Runs all sixteen ordered pairs of types. The four made up only of edges and chains have no
// contact. For two different types the fixture order is fixed whatever the argument order: a
// circle is B, and a polygon is B against an edge or a chain.
TEST_F(ContactTest, RegistryPicksTheKindAndOrdersTheFixtures)
{
    const qxShape::Type types[] = {qxShape::circle, qxShape::edge, qxShape::polygon, qxShape::chain};
    struct Expect
    {
        bool exists;
        bool swapped;
    };
    // [type of the first argument][type of the second]; a swapped contact has the second argument as fixture A.
    const Expect table[4][4] = {
        /* circle  */ {{true, false}, {true, true}, {true, true}, {true, true}},
        /* edge    */ {{true, false}, {false, false}, {true, false}, {false, false}},
        /* polygon */ {{true, false}, {true, true}, {true, false}, {true, true}},
        /* chain   */ {{true, false}, {false, false}, {true, false}, {false, false}},
    };
    qxBody* a = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    qxBody* b = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            qxFixture* first = AddShape(a, types[i]);
            qxFixture* second = AddShape(b, types[j]);
            // Chains keep the child indices; the other kinds have a single child and store 0.
            int32 firstIndex = types[i] == qxShape::chain ? 2 : 7;
            // 7 and 9 are not valid children of a one-child shape, so reading back 0 in the kinds
            // without a chain shows that the argument was not stored.
            int32 secondIndex = types[j] == qxShape::chain ? 1 : 9;
            qxContact* c = Make(first, firstIndex, second, secondIndex);
            const Expect& e = table[i][j];
            ASSERT_EQ(c != nullptr, e.exists) << i << " " << j;
            if (c == nullptr)
            {
                continue;
            }
            qxFixture* expectA = e.swapped ? second : first;
            qxFixture* expectB = e.swapped ? first : second;
            int32 indexA = e.swapped ? secondIndex : firstIndex;
            EXPECT_EQ(c->GetFixtureA(), expectA) << i << " " << j;
            EXPECT_EQ(c->GetFixtureB(), expectB) << i << " " << j;
            // A chain contact keeps both indices as passed, even that of its one-child partner. A
            // polygon given first with 7 and a chain given second with 1 are swapped, so index A
            // is 1 and index B is 7.
            bool chainKind = expectA->GetType() == qxShape::chain;
            EXPECT_EQ(c->GetChildIndexA(), chainKind ? indexA : 0) << i << " " << j;
            EXPECT_EQ(c->GetChildIndexB(), chainKind ? (e.swapped ? firstIndex : secondIndex) : 0) << i << " " << j;
            // Shape A is never of a later kind than shape B in the kinds that exist.
            EXPECT_TRUE(expectB->GetType() == qxShape::circle || expectB->GetType() == qxShape::polygon);
        }
    }
}

TEST_F(ContactTest, NewContactState)
{
    qxBody* a = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    qxBody* b = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    qxContact* c = Make(AddShape(a, qxShape::polygon, 0.2f, 0.1f), 0, AddShape(b, qxShape::polygon, 0.8f, 0.7f), 0);
    ASSERT_NE(c, nullptr);
    // Equality rather than a bit test: no touching or filter bit may be set before the contact has
    // been updated or flagged.
    EXPECT_EQ(c->GetFlags(), uint32(qxContact::enabledFlag));
    EXPECT_TRUE(c->IsEnabled());
    EXPECT_FALSE(c->IsTouching());
    EXPECT_EQ(c->GetManifold()->pointCount, 0);
    EXPECT_EQ(c->GetNext(), nullptr);
    EXPECT_EQ(c->GetToiCount(), 0);
    EXPECT_EQ(c->GetTangentSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(c->GetFriction(), 0.4f);
    EXPECT_EQ(c->GetRestitution(), 0.7f);

    // A friction of 2 is kept as given, with no clamp at 1. The overrides stay until the resets
    // compute the mix again from the fixtures, which still hold their own values.
    c->SetFriction(2.0f);
    c->SetRestitution(0.0f);
    c->SetTangentSpeed(3.0f);
    EXPECT_EQ(c->GetFriction(), 2.0f);
    EXPECT_EQ(c->GetTangentSpeed(), 3.0f);
    c->ResetFriction();
    c->ResetRestitution();
    EXPECT_EQ(c->GetFriction(), qxMixFriction(0.2f, 0.8f));
    EXPECT_EQ(c->GetRestitution(), 0.7f);

    c->FlagForFiltering();
    EXPECT_NE(c->GetFlags() & qxContact::filterFlag, 0u);
}

// A manifold point keeps its impulses across an update only if its id key was in the old manifold;
// a new key starts from zero. Otherwise the solver would be warm started with impulses that belong
// to another feature.
TEST_F(ContactTest, UpdateCarriesImpulsesOnlyForPersistingFeatures)
{
    qxBody* ground = MakeBody(staticBody, qxVec2(0.0f, 0.0f));
    qxFixture* floor = AddShape(ground, qxShape::polygon);
    qxBody* box = MakeBody(dynamicBody, qxVec2(0.2f, 0.95f));
    qxFixture* top = AddShape(box, qxShape::polygon);
    qxContact* c = Make(floor, 0, top, 0);
    ASSERT_NE(c, nullptr);

    c->Update(nullptr);
    qxManifold* m = c->GetManifold();
    ASSERT_EQ(m->pointCount, 2);
    for (int32 i = 0; i < m->pointCount; ++i)
    {
        EXPECT_EQ(m->points[i].normalImpulse, 0.0f);
        EXPECT_EQ(m->points[i].tangentImpulse, 0.0f);
    }

    // Unchanged, slid a little (same features), turned a quarter (the same square, other vertex numbers).
    struct Move
    {
        qxVec2 position;
        float angle;
    };
    const Move moves[] = {
        {qxVec2(0.2f, 0.95f), 0.0f}, {qxVec2(0.1f, 0.96f), 0.0f}, {qxVec2(0.1f, 0.96f), 0.5f * qx_pi}};
    int carried = 0;
    int fresh = 0;
    float next = 1.0f;
    for (const Move& move : moves)
    {
        std::map<uint32, std::pair<float, float>> old;
        for (int32 i = 0; i < m->pointCount; ++i)
        {
            // The stored values all differ and the tangent one has the opposite sign, so an
            // impulse copied to the wrong point or field fails the comparison. The first move
            // stores 1 and 2, the second 3 and 4.
            m->points[i].normalImpulse = next;
            m->points[i].tangentImpulse = -next;
            next += 1.0f;
            old[m->points[i].id.key] = std::make_pair(m->points[i].normalImpulse, m->points[i].tangentImpulse);
        }
        box->SetTransform(move.position, move.angle);
        c->Update(nullptr);
        ASSERT_GT(m->pointCount, 0);
        for (int32 i = 0; i < m->pointCount; ++i)
        {
            auto it = old.find(m->points[i].id.key);
            if (it != old.end())
            {
                ++carried;
                EXPECT_EQ(m->points[i].normalImpulse, it->second.first);
                EXPECT_EQ(m->points[i].tangentImpulse, it->second.second);
            }
            else
            {
                ++fresh;
                EXPECT_EQ(m->points[i].normalImpulse, 0.0f);
                EXPECT_EQ(m->points[i].tangentImpulse, 0.0f);
            }
        }
    }
    // Both paths were taken.
    EXPECT_GE(carried, 4);
    // The unchanged and the slid box keep two points each, which makes the four carried ones; the
    // quarter turn is there to supply a fresh key. Without these counts, one branch could go
    // untested unnoticed.
    EXPECT_GE(fresh, 1);
}

// Update switches the contact on before it calls PreSolve, so disabling lasts for one update and a
// listener has to repeat it each time. Both entry states are true although the first call left the
// contact disabled.
TEST_F(ContactTest, ContactDisabledInPreSolveIsEnabledAgainAtTheNextUpdate)
{
    qxBody* ground = MakeBody(staticBody, qxVec2(0.0f, 0.0f));
    qxBody* box = MakeBody(dynamicBody, qxVec2(0.0f, 0.95f));
    qxContact* c = Make(AddShape(ground, qxShape::polygon), 0, AddShape(box, qxShape::polygon), 0);
    ASSERT_NE(c, nullptr);

    std::vector<bool> enabledOnEntry;
    rec.onPreSolve = [&](qxContact* contact, const qxManifold*)
    {
        enabledOnEntry.push_back(contact->IsEnabled());
        contact->SetEnabled(false);
    };
    c->Update(&rec);
    EXPECT_FALSE(c->IsEnabled());
    c->Update(&rec);
    EXPECT_FALSE(c->IsEnabled());
    ASSERT_EQ(enabledOnEntry.size(), 2u);
    EXPECT_TRUE(enabledOnEntry[0]);
    EXPECT_TRUE(enabledOnEntry[1]);

    rec.onPreSolve = nullptr;
    c->Update(&rec);
    EXPECT_TRUE(c->IsEnabled());
    EXPECT_EQ(rec.Sequence(), "begin presolve presolve presolve");
}

TEST_F(ContactTest, PreSolveSeesTheNewManifoldAndTheOldOne)
{
    qxBody* ground = MakeBody(staticBody, qxVec2(0.0f, 0.0f));
    qxBody* ball = MakeBody(dynamicBody, qxVec2(0.0f, 0.95f));
    qxContact* c = Make(AddShape(ground, qxShape::polygon), 0, AddShape(ball, qxShape::circle), 0);
    ASSERT_NE(c, nullptr);

    c->Update(&rec);
    c->Update(&rec);
    // At height 3 the ball is clear of the box's top at 0.5, so this update ends the contact and
    // calls no PreSolve. Events are then read by index: 0 is begin, 1 and 2 the presolves, 3 the
    // end.
    ball->SetTransform(qxVec2(0.0f, 3.0f), 0.0f);
    c->Update(&rec);
    ASSERT_EQ(rec.Sequence(), "begin presolve presolve end");
    EXPECT_EQ(rec.events[1].pointCount, 1);
    EXPECT_EQ(rec.events[1].oldPointCount, 0);
    EXPECT_TRUE(rec.events[1].touching);
    EXPECT_EQ(rec.events[2].oldPointCount, 1);
    // The end is reported with the contact already not touching.
    EXPECT_FALSE(rec.events[3].touching);
    EXPECT_EQ(rec.events[3].pointCount, 0);
}

// A sensor contact has a touching state with begin and end events, but no manifold points, no
// PreSolve and no effect on sleep. The ball is put to sleep before each update that changes the
// touching state, so that a wake would show.
TEST_F(ContactTest, SensorReportsOverlapOnlyAndWakesNobody)
{
    qxBody* ground = MakeBody(staticBody, qxVec2(0.0f, 0.0f));
    qxBody* ball = MakeBody(dynamicBody, qxVec2(0.0f, 0.95f));
    qxContact* c = Make(AddShape(ground, qxShape::polygon, 0.2f, 0.0f, true), 0, AddShape(ball, qxShape::circle), 0);
    ASSERT_NE(c, nullptr);

    ball->SetAwake(false);
    c->Update(&rec);
    EXPECT_TRUE(c->IsTouching());
    EXPECT_EQ(c->GetManifold()->pointCount, 0);
    EXPECT_FALSE(ball->IsAwake());
    c->Update(&rec);
    ball->SetTransform(qxVec2(0.0f, 1.2f), 0.0f);
    // Moving it let the world find its own pair, which woke the ball; the update itself must not.
    ball->SetAwake(false);
    c->Update(&rec);
    EXPECT_FALSE(c->IsTouching());
    EXPECT_FALSE(ball->IsAwake());
    EXPECT_EQ(rec.Sequence(), "begin end");
}

// Circles of radius 0.5 with centres 0.9 apart overlap by 0.1. The change of the touching state
// wakes the bodies, not touching itself; if every update woke them, a resting pile could not fall
// asleep.
TEST_F(ContactTest, TouchingChangeOfASolidContactWakesBothBodies)
{
    qxBody* a = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    qxBody* b = MakeBody(dynamicBody, qxVec2(0.9f, 0.0f));
    qxContact* c = Make(AddShape(a, qxShape::circle), 0, AddShape(b, qxShape::circle), 0);
    ASSERT_NE(c, nullptr);

    a->SetAwake(false);
    b->SetAwake(false);
    c->Update(nullptr);
    EXPECT_TRUE(a->IsAwake());
    EXPECT_TRUE(b->IsAwake());

    // Still touching: no change, nobody woken.
    a->SetAwake(false);
    b->SetAwake(false);
    c->Update(nullptr);
    EXPECT_FALSE(a->IsAwake());
    EXPECT_FALSE(b->IsAwake());

    // Destroying a contact with points wakes the bodies.
    made.clear();
    // The list was emptied just before, since the fixture's destructor would otherwise destroy
    // this contact a second time.
    qxContact::Destroy(c, &allocator);
    EXPECT_TRUE(a->IsAwake());
    EXPECT_TRUE(b->IsAwake());
}

TEST_F(ContactTest, WorldManifoldPointsFromAToB)
{
    qxBody* ground = MakeBody(staticBody, qxVec2(0.0f, 0.0f));
    qxBody* box = MakeBody(dynamicBody, qxVec2(0.0f, 0.99f));
    qxContact* c = Make(AddShape(ground, qxShape::polygon), 0, AddShape(box, qxShape::polygon), 0);
    ASSERT_NE(c, nullptr);
    c->Update(nullptr);
    ASSERT_EQ(c->GetManifold()->pointCount, 2);
    qxWorldManifold wm;
    c->GetWorldManifold(&wm);
    EXPECT_NEAR(wm.normal.x, 0.0f, 1e-6f);
    EXPECT_NEAR(wm.normal.y, 1.0f, 1e-6f);
    // Midway between the surfaces: the faces at 0.5 and 0.49 plus their skins.
    EXPECT_NEAR(wm.points[0].y, 0.495f, 1e-5f);
    // With equal skins s the midpoint is ((0.5 + s) + (0.49 - s)) / 2 = 0.495, so the skin drops
    // out.
    EXPECT_NEAR(wm.points[1].y, 0.495f, 1e-5f);
}

TEST_F(ContactTest, ChainContactCollidesOnlyItsOwnChildEdge)
{
    qxBody* ground = MakeBody(staticBody, qxVec2(0.0f, 0.0f));
    qxFixture* chain = AddShape(ground, qxShape::chain);
    // A ball over the middle child (x from -1 to 1), resting on it.
    qxBody* ball = MakeBody(dynamicBody, qxVec2(0.0f, 0.5f));
    qxFixture* circle = AddShape(ball, qxShape::circle);

    struct Case
    {
        int32 child;
        int32 points;
    };
    // The ball touches y = 0 at x = 0, inside child 1. The neighbours end at x = -1 and x = 1,
    // about 1.12 from the ball's centre and so beyond its radius of 0.5.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 0}};
    for (const Case& k : cases)
    {
        qxContact* c = Make(circle, 0, chain, k.child);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetFixtureA(), chain);
        EXPECT_EQ(c->GetChildIndexA(), k.child);
        c->Update(nullptr);
        EXPECT_EQ(c->GetManifold()->pointCount, k.points) << k.child;
    }
}

// A floor edge and bodies dropped on it, for the physical checks of the mixed materials.
struct MaterialScene
{
    // The floor body keeps the definition's defaults, static and at the origin, with its edge on y
    // = 0. Gravity of 10 m/s² is the value the expected speeds are worked out from.
    MaterialScene(float floorFriction, float floorRestitution) : world(qxVec2(0.0f, -10.0f))
    {
        qxBodyDef bd;
        qxBody* ground = world.CreateBody(&bd);
        qxEdgeShape edge;
        edge.Set(qxVec2(-50.0f, 0.0f), qxVec2(50.0f, 0.0f));
        qxFixtureDef fd;
        fd.shape = &edge;
        fd.friction = floorFriction;
        fd.restitution = floorRestitution;
        ground->CreateFixture(&fd);
    }

    qxBody* Drop(const qxShape& shape, const qxVec2& position, float friction, float restitution)
    {
        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position = position;
        qxBody* body = world.CreateBody(&bd);
        qxFixtureDef fd;
        fd.shape = &shape;
        fd.density = 1.0f;
        fd.friction = friction;
        fd.restitution = restitution;
        body->CreateFixture(&fd);
        return body;
    }

    void Step(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            qxtest::StepWorld(&world, 1);
        }
    }

    qxWorld world;
};

TEST(MaterialPhysics, TheBouncierFixtureSetsTheRebound)
{
    struct Case
    {
        float ballRestitution;
        float floorRestitution;
        float minPeak, maxPeak;
    };
    // Centre dropped from 2.5 m, 2 m above the floor. Restitution 1 on either side brings it back near the
    // drop height; none on both sides leaves it lying on the floor.
    const Case cases[] = {{1.0f, 0.0f, 2.2f, 2.6f}, {0.0f, 1.0f, 2.2f, 2.6f}, {0.0f, 0.0f, 0.0f, 0.6f}};
    for (const Case& k : cases)
    {
        MaterialScene scene(0.2f, k.floorRestitution);
        qxCircleShape circle;
        circle.m_radius = 0.5f;
        qxBody* ball = scene.Drop(circle, qxVec2(0.0f, 2.5f), 0.2f, k.ballRestitution);

        // The ball starts at the height it is meant to return to, so heights count only once it
        // has moved upward. Without a rebound the peak stays 0, which the last case accepts.
        bool bounced = false;
        float peak = 0.0f;
        for (int i = 0; i < 150; ++i)
        {
            scene.Step(1);
            bounced = bounced || ball->GetLinearVelocity().y > 0.0f;
            if (bounced)
            {
                peak = qxMax(peak, ball->GetPosition().y);
            }
            // Never below the floor.
            EXPECT_GT(ball->GetPosition().y, 0.5f - 0.05f);
        }
        EXPECT_GE(peak, k.minPeak) << k.ballRestitution << " " << k.floorRestitution;
        EXPECT_LE(peak, k.maxPeak) << k.ballRestitution << " " << k.floorRestitution;
    }
}

TEST(MaterialPhysics, SlidingBoxDeceleratesByTheMixedFriction)
{
    struct Case
    {
        float boxFriction;
        float floorFriction;
    };
    const Case cases[] = {{0.5f, 0.5f}, {0.2f, 0.8f}, {0.0f, 0.9f}};
    for (const Case& k : cases)
    {
        MaterialScene scene(k.floorFriction, 0.0f);
        qxPolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        qxBody* body = scene.Drop(box, qxVec2(0.0f, 0.5f), k.boxFriction, 0.0f);
        // Let it settle before pushing it.
        scene.Step(10);
        body->SetLinearVelocity(qxVec2(8.0f, 0.0f));
        const int steps = 30;
        scene.Step(steps);
        // Coulomb friction: v = v0 - mu g t with mu the geometric mean.
        float mu = sqrtf(k.boxFriction * k.floorFriction);
        // For friction 0.2 against 0.8, mu is 0.4; with a step of 1/60 s, thirty steps take 0.4 *
        // 10 * 0.5 = 2 m/s off and leave 6. The roughest case still keeps 5.5 m/s, so the box does
        // not stop and the formula holds for the whole slide.
        float expected = 8.0f - mu * 10.0f * steps * qxtest::kTimeStep;
        EXPECT_NEAR(body->GetLinearVelocity().x, expected, 0.1f) << k.boxFriction << " " << k.floorFriction;
    }
}

TEST(MaterialPhysics, ContactDisabledInEveryPreSolveLetsTheBoxFallThrough)
{
    MaterialScene scene(0.2f, 0.0f);
    RecordingListener rec;
    // The listener has to disable the contact at every update. A disabled contact is left out of
    // the solve, which is why no postSolve is recorded.
    rec.onPreSolve = [](qxContact* contact, const qxManifold*) { contact->SetEnabled(false); };
    scene.world.SetContactListener(&rec);
    qxPolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    qxBody* body = scene.Drop(box, qxVec2(0.0f, 1.0f), 0.2f, 0.0f);
    scene.Step(60);
    // A free fall of one second from height 1 ends near 1 - 5 = -4, so a box held up by the floor
    // at any time would not get this low.
    EXPECT_LT(body->GetPosition().y, -2.0f);
    EXPECT_GT(rec.Count(RecordingListener::preSolve), 0);
    EXPECT_EQ(rec.Count(RecordingListener::postSolve), 0);
}

} // namespace
