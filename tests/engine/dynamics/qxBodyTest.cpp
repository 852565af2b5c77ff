/*
 * Exercises a body through its public calls: how a definition becomes a body, how mass, centre and
 * inertia follow the fixtures or given mass data, what wakes a body and what sleep clears, and how
 * changes of type, activity, transform and fixtures reach the world's proxies and contacts. Where
 * it matters, results are read before the next Step, since some effects are immediate while
 * others, such as the contacts of a reactivated body, wait for it. A recording listener shows
 * which contact events a call causes. Structural calls made inside a contact callback show that a
 * locked world refuses them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/WebAssemblyLimits.h"

namespace
{
class BodyTest : public WorldFixture
{
protected:
    // The body starts without fixtures, so a test can set velocities or mass data before the first
    // shape changes the mass.
    qxBody* MakeBody(qxBodyType type, const qxVec2& position, float angle = 0.0f)
    {
        qxBodyDef bd;
        bd.type = type;
        bd.position = position;
        bd.angle = angle;
        return World()->CreateBody(&bd);
    }

    // The centre is in the body's own coordinates. Density 0 adds a shape for collision and leaves
    // a mass set earlier alone; a positive density makes the body recompute its mass from its
    // fixtures.
    qxFixture* AddBoxFixture(qxBody* body, float hx, float hy, float density, const qxVec2& center = qxVec2(0.0f, 0.0f))
    {
        qxPolygonShape box;
        box.SetAsBox(hx, hy, center, 0.0f);
        return body->CreateFixture(&box, density);
    }
};

TEST_F(BodyTest, DefinitionDefaults)
{
    qxBodyDef bd;
    EXPECT_EQ(bd.type, staticBody);
    EXPECT_EQ(bd.position.x, 0.0f);
    EXPECT_EQ(bd.position.y, 0.0f);
    EXPECT_EQ(bd.angle, 0.0f);
    EXPECT_EQ(bd.linearVelocity.x, 0.0f);
    EXPECT_EQ(bd.angularVelocity, 0.0f);
    EXPECT_EQ(bd.linearDamping, 0.0f);
    EXPECT_EQ(bd.angularDamping, 0.0f);
    EXPECT_TRUE(bd.allowSleep);
    EXPECT_TRUE(bd.awake);
    EXPECT_FALSE(bd.fixedRotation);
    EXPECT_FALSE(bd.bullet);
    EXPECT_TRUE(bd.active);
    EXPECT_EQ(bd.userData, nullptr);
    EXPECT_EQ(bd.gravityScale, 1.0f);
    // The numbers matter because Dump writes the type as a number, so renumbering the enum would
    // change the dumped text.
    EXPECT_EQ(int(staticBody), 0);
    EXPECT_EQ(int(kinematicBody), 1);
    EXPECT_EQ(int(dynamicBody), 2);
}

TEST_F(BodyTest, ConstructionCopiesTheDefinition)
{
    int tag = 0;
    qxBodyDef bd;
    bd.type = dynamicBody;
    bd.position.Set(1.0f, 2.0f);
    bd.angle = 0.5f;
    bd.linearVelocity.Set(3.0f, -1.0f);
    bd.angularVelocity = 0.25f;
    bd.linearDamping = 0.1f;
    bd.angularDamping = 0.2f;
    bd.allowSleep = false;
    // The body is created asleep and still keeps the velocities of the definition, as the checks
    // below show. SetAwake(false) on an existing body clears them instead.
    bd.awake = false;
    bd.bullet = true;
    bd.gravityScale = -2.0f;
    bd.userData = &tag;
    qxBody* body = World()->CreateBody(&bd);

    EXPECT_EQ(body->GetType(), dynamicBody);
    EXPECT_EQ(body->GetPosition().x, 1.0f);
    EXPECT_EQ(body->GetPosition().y, 2.0f);
    EXPECT_EQ(body->GetAngle(), 0.5f);
    // Exact equality, because the transform's rotation has to come from the same qxSin and qxCos.
    // It is held beside the angle, and the two must agree.
    EXPECT_EQ(body->GetTransform().rotation.sine, qxSin(0.5f));
    EXPECT_EQ(body->GetTransform().rotation.cosine, qxCos(0.5f));
    EXPECT_EQ(body->GetWorldCenter().x, 1.0f);
    // The sweep starts at the body's present place and angle, so a new body carries no motion from
    // before its creation.
    EXPECT_EQ(body->GetSweep().center0.y, 2.0f);
    EXPECT_EQ(body->GetSweep().angle0, 0.5f);
    EXPECT_EQ(body->GetSweep().alpha0, 0.0f);
    EXPECT_EQ(body->GetLinearVelocity().x, 3.0f);
    EXPECT_EQ(body->GetAngularVelocity(), 0.25f);
    EXPECT_EQ(body->GetLinearDamping(), 0.1f);
    EXPECT_EQ(body->GetAngularDamping(), 0.2f);
    EXPECT_EQ(body->GetGravityScale(), -2.0f);
    EXPECT_FALSE(body->IsSleepingAllowed());
    EXPECT_FALSE(body->IsAwake());
    EXPECT_TRUE(body->IsBullet());
    EXPECT_TRUE(body->IsActive());
    EXPECT_FALSE(body->IsFixedRotation());
    EXPECT_EQ(body->GetUserData(), &tag);
    EXPECT_EQ(body->GetWorld(), World());
    EXPECT_EQ(body->GetFixtureList(), nullptr);
    EXPECT_EQ(body->GetFixtureCount(), 0);
    EXPECT_EQ(body->GetContactList(), nullptr);
    EXPECT_EQ(body->GetJointList(), nullptr);
}

// A dynamic body without any mass falls back to 1, which keeps divisions by the mass defined;
// static and kinematic bodies report 0. ResetMassData must arrive at the same values as the
// construction did.
TEST_F(BodyTest, MassWithoutFixturesFollowsTheType)
{
    struct Case
    {
        qxBodyType type;
        float mass;
    };
    const Case cases[] = {{staticBody, 0.0f}, {kinematicBody, 0.0f}, {dynamicBody, 1.0f}};
    for (const Case& c : cases)
    {
        qxBody* body = MakeBody(c.type, qxVec2(1.0f, 1.0f));
        EXPECT_EQ(body->GetMass(), c.mass) << c.type;
        EXPECT_EQ(body->GetInertia(), 0.0f) << c.type;
        body->ResetMassData();
        EXPECT_EQ(body->GetMass(), c.mass) << c.type;
        EXPECT_EQ(body->GetInertia(), 0.0f) << c.type;
        EXPECT_EQ(body->GetLocalCenter().x, 0.0f);
        EXPECT_EQ(body->GetWorldCenter().x, 1.0f);
    }
}

TEST_F(BodyTest, DensityZeroFixtureGivesFallbackMass)
{
    qxBody* body = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    // The box sits at x = 3 but has no mass to weight that place with. The body therefore gets the
    // fallback mass at its origin, with no inertia, instead of a centre at 3.
    AddBoxFixture(body, 1.0f, 1.0f, 0.0f, qxVec2(3.0f, 0.0f));
    body->ResetMassData();

    qxMassData md;
    body->GetMassData(&md);
    EXPECT_EQ(md.mass, 1.0f);
    EXPECT_EQ(md.I, 0.0f);
    EXPECT_EQ(md.center.x, 0.0f);
    EXPECT_EQ(md.center.y, 0.0f);
}

TEST_F(BodyTest, CreateFixtureRecomputesMassOnlyForPositiveDensity)
{
    qxBody* body = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    qxMassData custom;
    custom.mass = 5.0f;
    custom.center.Set(0.0f, 0.0f);
    custom.I = 2.0f;
    body->SetMassData(&custom);

    // Zero density leaves the custom mass and inertia in place, although the body now has a
    // fixture.
    AddBoxFixture(body, 0.5f, 0.5f, 0.0f);
    EXPECT_EQ(body->GetMass(), 5.0f);
    EXPECT_EQ(body->GetInertia(), 2.0f);

    // This box has area 1 and density 2. Its arrival rebuilds the mass from the fixtures alone, so
    // the result is 2 and not 5 + 2.
    AddBoxFixture(body, 0.5f, 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(body->GetMass(), 2.0f);
}

TEST_F(BodyTest, CompoundBodyMassCentreAndInertia)
{
    qxBody* body = MakeBody(dynamicBody, qxVec2(10.0f, 5.0f), 0.5f * qx_pi);
    // Unit squares: mass 1 at (3, 0) and mass 2 at the origin, so the centre is (1, 0).
    AddBoxFixture(body, 0.5f, 0.5f, 1.0f, qxVec2(3.0f, 0.0f));
    AddBoxFixture(body, 0.5f, 0.5f, 2.0f);

    EXPECT_FLOAT_EQ(body->GetMass(), 3.0f);
    EXPECT_NEAR(body->GetLocalCenter().x, 1.0f, 1e-6f);
    EXPECT_NEAR(body->GetLocalCenter().y, 0.0f, 1e-6f);
    // The body is turned a quarter: the centre lies one unit above the origin.
    EXPECT_NEAR(body->GetWorldCenter().x, 10.0f, 1e-5f);
    EXPECT_NEAR(body->GetWorldCenter().y, 6.0f, 1e-5f);
    // Parallel axes: m/6 for each square plus m d^2 about the centre.
    const float aboutCentre = 1.0f / 6.0f + 2.0f / 6.0f + 1.0f * 4.0f + 2.0f * 1.0f;
    // GetInertia answers about the body's origin, not its centre of mass. The squares give 0.5 + 4
    // + 2 = 6.5 about the centre, and 3 kg at distance 1 from the origin add 3, so 9.5 is
    // expected.
    EXPECT_NEAR(body->GetInertia(), aboutCentre + 3.0f * 1.0f, 1e-4f);

    qxMassData md;
    body->GetMassData(&md);
    EXPECT_EQ(md.mass, body->GetMass());
    EXPECT_EQ(md.I, body->GetInertia());
}

TEST_F(BodyTest, ResetMassKeepsTheVelocityOfTheOrigin)
{
    qxBody* body = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    // The velocities are set while the centre of mass still lies on the origin. The fixture added
    // next moves the centre, and since the linear velocity a body reports is that of its centre,
    // it has to be converted.
    body->SetAngularVelocity(2.0f);
    body->SetLinearVelocity(qxVec2(1.0f, 0.0f));
    AddBoxFixture(body, 0.5f, 0.5f, 1.0f, qxVec2(0.0f, 1.0f));

    // The centre moved to (0, 1): v_centre = v_origin + w x r = (1, 0) + 2 x (0, 1) = (-1, 0).
    EXPECT_NEAR(body->GetLinearVelocity().x, -1.0f, 1e-6f);
    EXPECT_NEAR(body->GetLinearVelocity().y, 0.0f, 1e-6f);
    qxVec2 origin = body->GetLinearVelocityFromWorldPoint(body->GetPosition());
    EXPECT_NEAR(origin.x, 1.0f, 1e-6f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-6f);
}

TEST_F(BodyTest, FixedRotationBodyDoesNotTurn)
{
    qxBodyDef bd;
    bd.type = dynamicBody;
    bd.fixedRotation = true;
    qxBody* body = World()->CreateBody(&bd);
    // The box measures 2 by 1, so density 1 gives mass 2, with its centre at distance 1 from the
    // origin.
    AddBoxFixture(body, 1.0f, 0.5f, 1.0f, qxVec2(1.0f, 0.0f));

    EXPECT_TRUE(body->IsFixedRotation());
    EXPECT_FLOAT_EQ(body->GetMass(), 2.0f);
    // No inertia about the centre; only the point mass shifted to the origin remains.
    EXPECT_FLOAT_EQ(body->GetInertia(), 2.0f * 1.0f);

    qxMassData md;
    md.mass = 3.0f;
    md.center.Set(0.0f, 0.0f);
    md.I = 7.0f;
    // The inertia of 7 is dropped because the rotation is fixed, and with the centre now on the
    // origin there is no offset term left to report.
    body->SetMassData(&md);
    EXPECT_EQ(body->GetInertia(), 0.0f);

    body->ApplyTorque(100.0f);
    body->ApplyAngularImpulse(50.0f);
    EXPECT_EQ(body->GetAngularVelocity(), 0.0f);
    Step(30);
    EXPECT_EQ(body->GetAngle(), 0.0f);
    EXPECT_EQ(body->GetAngularVelocity(), 0.0f);
}

TEST_F(BodyTest, SetMassDataRules)
{
    struct Case
    {
        float mass;
        float expectedMass;
    };
    // A mass of zero or below is replaced by 1 rather than refused, and the centre and the inertia
    // are still taken over.
    const Case cases[] = {{4.0f, 4.0f}, {0.0f, 1.0f}, {-3.0f, 1.0f}};
    for (const Case& c : cases)
    {
        qxBody* body = MakeBody(dynamicBody, qxVec2(1.0f, 0.0f));
        qxMassData md;
        md.mass = c.mass;
        md.center.Set(0.0f, 2.0f);
        // Large enough for each case: the part about the centre is I - m * 2 * 2, which is 20 - 16
        // = 4 for mass 4 and 20 - 4 = 16 for mass 1. A value that left nothing there would lock
        // the rotation.
        md.I = 20.0f;
        body->SetMassData(&md);

        EXPECT_EQ(body->GetMass(), c.expectedMass) << c.mass;
        EXPECT_EQ(body->GetLocalCenter().y, 2.0f);
        EXPECT_EQ(body->GetWorldCenter().x, 1.0f);
        EXPECT_EQ(body->GetWorldCenter().y, 2.0f);
        // The start of the sweep moves to the new centre as well, so the change is not taken for
        // motion.
        EXPECT_EQ(body->GetSweep().center0.y, 2.0f);
        // The inertia given is about the origin and comes back the same.
        EXPECT_FLOAT_EQ(body->GetInertia(), 20.0f) << c.mass;
    }

    // Bodies that are not dynamic ignore mass data.
    qxBody* kinematic = MakeBody(kinematicBody, qxVec2(0.0f, 0.0f));
    qxMassData md;
    md.mass = 4.0f;
    md.center.Set(1.0f, 0.0f);
    md.I = 3.0f;
    kinematic->SetMassData(&md);
    EXPECT_EQ(kinematic->GetMass(), 0.0f);
    EXPECT_EQ(kinematic->GetLocalCenter().x, 0.0f);
}

TEST_F(BodyTest, SetMassDataZeroInertiaLeavesRotationLocked)
{
    qxBody* body = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    qxMassData md;
    md.mass = 2.0f;
    md.center.Set(0.0f, 0.0f);
    md.I = 0.0f;
    body->SetMassData(&md);
    body->ApplyAngularImpulse(10.0f);
    EXPECT_EQ(body->GetAngularVelocity(), 0.0f);
    // The impulse passes 5 above the centre and would spin a body that had inertia. Here only the
    // speed changes: 2 / 2 = 1.
    body->ApplyLinearImpulse(qxVec2(2.0f, 0.0f), qxVec2(0.0f, 5.0f));
    EXPECT_EQ(body->GetLinearVelocity().x, 1.0f);
    EXPECT_EQ(body->GetAngularVelocity(), 0.0f);
}

TEST_F(BodyTest, InertiaNotAboveThePointMassTermGivesNoRotation)
{
    // The inertia given is about the origin; about the centre it is I - m |c|^2, which must stay positive.
    struct Case
    {
        float I;
        float expectedSpin; // angular velocity after a unit angular impulse
    };
    // Mass 2 at distance 1 makes the offset term 2. Inertia 6 leaves 4 about the centre, so a unit
    // impulse gives 1 / 4; inertia 2 leaves 0 and inertia 1 leaves -1, and both lock the rotation
    // while mass and centre are kept.
    const Case cases[] = {{6.0f, 0.25f}, {2.0f, 0.0f}, {1.0f, 0.0f}};
    for (const Case& c : cases)
    {
        qxBody* body = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
        qxMassData md;
        md.mass = 2.0f;
        md.center.Set(1.0f, 0.0f);
        md.I = c.I;
        body->SetMassData(&md);
        body->ApplyAngularImpulse(1.0f);
        EXPECT_EQ(body->GetAngularVelocity(), c.expectedSpin) << c.I;
        EXPECT_EQ(body->GetMass(), 2.0f);
        EXPECT_EQ(body->GetLocalCenter().x, 1.0f);
    }
}

TEST_F(BodyTest, SmallFixtureFarFromTheOriginKeepsTheBodyFinite)
{
    // About the origin the inertia is dominated by m |c|^2; taking that away again cancels to zero or below in floats.
    qxBody* ground = MakeBody(staticBody, qxVec2(1000.0f, 0.0f));
    AddBoxFixture(ground, 5.0f, 0.5f, 0.0f);
    qxBody* body = MakeBody(dynamicBody, qxVec2(0.0f, 1.0f));
    qxCircleShape circle;
    circle.m_radius = 0.1f;
    // The disc's mass is about 0.0314, so the offset term is about 31416, where neighbouring
    // floats lie roughly 0.002 apart. Its own inertia, near 0.00016, vanishes in the sum and
    // cannot be recovered by the subtraction.
    circle.m_p.Set(1000.0f, 0.0f);
    body->CreateFixture(&circle, 1.0f);

    body->ApplyAngularImpulse(1.0f);
    EXPECT_EQ(body->GetAngularVelocity(), 0.0f);
    body->SetAngularVelocity(0.0f);

    // It falls onto the ground and stays there, without NaNs.
    Step(120);
    EXPECT_TRUE(std::isfinite(body->GetPosition().x));
    EXPECT_TRUE(std::isfinite(body->GetAngle()));
    EXPECT_EQ(body->GetAngle(), 0.0f);
    // The ground's top is at 0.5 and the disc's radius is 0.1. The world centre is checked because
    // the body's origin is 1000 to the side of the disc.
    EXPECT_NEAR(body->GetWorldCenter().y, 0.6f, 2.0f * qx_linearTolerance);
}

TEST_F(BodyTest, ForcesAndImpulsesActOnDynamicBodiesOnly)
{
    for (qxBodyType type : {staticBody, kinematicBody})
    {
        qxBody* body = MakeBody(type, qxVec2(0.0f, 0.0f));
        // Put to sleep first, because a body that is already awake could not show whether a call
        // woke it.
        body->SetAwake(false);
        body->ApplyForce(qxVec2(1.0f, 0.0f), qxVec2(0.0f, 1.0f));
        body->ApplyTorque(1.0f);
        body->ApplyLinearImpulse(qxVec2(1.0f, 0.0f), qxVec2(0.0f, 1.0f));
        body->ApplyAngularImpulse(1.0f);
        EXPECT_FALSE(body->IsAwake()) << type;
        EXPECT_EQ(body->GetForce().x, 0.0f);
        EXPECT_EQ(body->GetTorque(), 0.0f);
        EXPECT_EQ(body->GetLinearVelocity().x, 0.0f);
        EXPECT_EQ(body->GetAngularVelocity(), 0.0f);
    }

    qxBody* body = MakeBody(dynamicBody, qxVec2(1.0f, 1.0f));
    qxMassData md;
    md.mass = 2.0f;
    md.center.Set(0.0f, 0.0f);
    md.I = 4.0f;
    // With mass 2 and inertia 4 the quotients below, such as 4 / 2 and 2 / 4, are exact in binary
    // and can be compared with EXPECT_EQ.
    body->SetMassData(&md);

    body->SetAwake(false);
    body->ApplyForce(qxVec2(3.0f, 0.0f), qxVec2(1.0f, 3.0f));
    EXPECT_TRUE(body->IsAwake());
    EXPECT_EQ(body->GetForce().x, 3.0f);
    // (point - centre) x force = (0, 2) x (3, 0) = -6.
    EXPECT_EQ(body->GetTorque(), -6.0f);
    body->ApplyTorque(1.5f);
    EXPECT_EQ(body->GetTorque(), -4.5f);

    body->SetAwake(false);
    body->ApplyLinearImpulse(qxVec2(0.0f, 4.0f), qxVec2(2.0f, 1.0f));
    EXPECT_TRUE(body->IsAwake());
    EXPECT_EQ(body->GetLinearVelocity().y, 2.0f);
    // (1, 0) x (0, 4) = 4, over inertia 4.
    EXPECT_EQ(body->GetAngularVelocity(), 1.0f);

    // Sleep clears the spin of 1 left by the impulse before, so the next result is 2 / 4 = 0.5 and
    // not 1.5.
    body->SetAwake(false);
    body->ApplyAngularImpulse(2.0f);
    EXPECT_TRUE(body->IsAwake());
    EXPECT_EQ(body->GetAngularVelocity(), 0.5f);
}

TEST_F(BodyTest, VelocitySettersWakeOnlyForNonZeroValues)
{
    qxBody* body = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    body->SetAwake(false);
    // Zero must not wake the body, or code that clears velocities at every step would keep it from
    // staying asleep. The sign does not matter: the negative values below do wake it.
    body->SetLinearVelocity(qxVec2(0.0f, 0.0f));
    body->SetAngularVelocity(0.0f);
    EXPECT_FALSE(body->IsAwake());
    body->SetLinearVelocity(qxVec2(0.0f, -1.0f));
    EXPECT_TRUE(body->IsAwake());
    body->SetAwake(false);
    body->SetAngularVelocity(-0.5f);
    EXPECT_TRUE(body->IsAwake());
    EXPECT_EQ(body->GetAngularVelocity(), -0.5f);

    qxBody* kinematic = MakeBody(kinematicBody, qxVec2(0.0f, 0.0f));
    kinematic->SetAwake(false);
    kinematic->SetLinearVelocity(qxVec2(2.0f, 0.0f));
    EXPECT_TRUE(kinematic->IsAwake());
    EXPECT_EQ(kinematic->GetLinearVelocity().x, 2.0f);

    qxBody* ground = MakeBody(staticBody, qxVec2(0.0f, 0.0f));
    // A static body drops the velocity instead of storing it, so nothing could start to move it if
    // it became dynamic later.
    ground->SetLinearVelocity(qxVec2(2.0f, 0.0f));
    ground->SetAngularVelocity(1.0f);
    EXPECT_EQ(ground->GetLinearVelocity().x, 0.0f);
    EXPECT_EQ(ground->GetAngularVelocity(), 0.0f);
}

TEST_F(BodyTest, FallingAsleepClearsMotion)
{
    qxBody* body = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    body->SetLinearVelocity(qxVec2(1.0f, 2.0f));
    body->SetAngularVelocity(3.0f);
    body->ApplyForce(qxVec2(1.0f, 0.0f), qxVec2(0.0f, 1.0f));
    // Velocities go together with the force and torque gathered so far, so nothing left over acts
    // on the body when it is woken.
    body->SetAwake(false);
    EXPECT_FALSE(body->IsAwake());
    EXPECT_EQ(body->GetLinearVelocity().x, 0.0f);
    EXPECT_EQ(body->GetLinearVelocity().y, 0.0f);
    EXPECT_EQ(body->GetAngularVelocity(), 0.0f);
    EXPECT_EQ(body->GetForce().x, 0.0f);
    EXPECT_EQ(body->GetTorque(), 0.0f);
}

TEST_F(BodyTest, PointAndVectorConversionsRoundTrip)
{
    qxBody* body = MakeBody(dynamicBody, qxVec2(2.0f, -1.0f), 0.5f * qx_pi);
    // A quarter turn takes (1, 0) to (0, 1), and adding the position (2, -1) gives (2, 0). The
    // vector conversions further down turn only and leave the position out: (0, 1) becomes (-1,
    // 0).
    qxVec2 w = body->GetWorldPoint(qxVec2(1.0f, 0.0f));
    EXPECT_NEAR(w.x, 2.0f, 1e-6f);
    EXPECT_NEAR(w.y, 0.0f, 1e-6f);
    qxVec2 l = body->GetLocalPoint(w);
    EXPECT_NEAR(l.x, 1.0f, 1e-6f);
    EXPECT_NEAR(l.y, 0.0f, 1e-6f);
    qxVec2 v = body->GetWorldVector(qxVec2(0.0f, 1.0f));
    EXPECT_NEAR(v.x, -1.0f, 1e-6f);
    qxVec2 lv = body->GetLocalVector(v);
    EXPECT_NEAR(lv.y, 1.0f, 1e-6f);
}

TEST_F(BodyTest, ShouldCollideNeedsADynamicBody)
{
    const qxBodyType types[] = {staticBody, kinematicBody, dynamicBody};
    for (qxBodyType a : types)
    {
        for (qxBodyType b : types)
        {
            qxBody* bodyA = MakeBody(a, qxVec2(0.0f, 0.0f));
            qxBody* bodyB = MakeBody(b, qxVec2(0.0f, 0.0f));
            // Five of the nine ordered pairs contain a dynamic body. Both directions are asked
            // because the answer must not depend on which body receives the call.
            bool expected = a == dynamicBody || b == dynamicBody;
            EXPECT_EQ(bodyA->ShouldCollide(bodyB), expected) << a << " " << b;
            EXPECT_EQ(bodyB->ShouldCollide(bodyA), expected) << a << " " << b;
        }
    }
}

TEST_F(BodyTest, ShouldCollideHonoursJointsBetweenTheBodies)
{
    for (bool collideConnected : {false, true})
    {
        qxBody* a = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
        qxBody* b = MakeBody(dynamicBody, qxVec2(1.0f, 0.0f));
        qxBody* c = MakeBody(dynamicBody, qxVec2(2.0f, 0.0f));
        qxRevoluteJointDef jd;
        jd.Initialize(a, b, qxVec2(0.5f, 0.0f));
        jd.collideConnected = collideConnected;
        // Asserted because in the pass with collideConnected true a failed creation would give the
        // same answers and go unnoticed.
        ASSERT_NE(World()->CreateJoint(&jd), nullptr);

        EXPECT_EQ(a->ShouldCollide(b), collideConnected);
        EXPECT_EQ(b->ShouldCollide(a), collideConnected);
        // Only the joined pair is affected.
        EXPECT_TRUE(a->ShouldCollide(c));
        EXPECT_TRUE(c->ShouldCollide(b));
    }
}

TEST_F(BodyTest, DynamicToStaticStopsTheBodyAndDropsItsContacts)
{
    RecordingListener rec;
    World()->SetContactListener(&rec);
    AddGround();
    // The ground's surface is at y = 0, so a box of half size 0.5 at height 0.49 overlaps it by
    // 0.01 and touches in the first step. The ball below hangs clear of both and adds no contact.
    qxBody* box = MakeBody(dynamicBody, qxVec2(0.0f, 0.49f));
    AddBoxFixture(box, 0.5f, 0.5f, 1.0f);
    qxBody* ball = MakeBody(dynamicBody, qxVec2(5.0f, 3.0f));
    qxCircleShape circle;
    circle.m_radius = 0.5f;
    ball->CreateFixture(&circle, 1.0f);

    Step();
    ASSERT_EQ(World()->GetContactCount(), 1);
    ASSERT_TRUE(World()->GetContactList()->IsTouching());
    // Drops the events of the first step, so the sequence checked later holds only what SetType
    // causes.
    rec.Clear();

    // Velocity and force are made nonzero first, so the zeros read after SetType come from the
    // change of type and not from a body at rest.
    box->SetAngularVelocity(1.0f);
    box->SetLinearVelocity(qxVec2(1.0f, 1.0f));
    box->ApplyForce(qxVec2(5.0f, 0.0f), box->GetWorldCenter());
    box->SetType(staticBody);

    EXPECT_EQ(box->GetType(), staticBody);
    EXPECT_EQ(box->GetLinearVelocity().x, 0.0f);
    EXPECT_EQ(box->GetLinearVelocity().y, 0.0f);
    EXPECT_EQ(box->GetAngularVelocity(), 0.0f);
    EXPECT_EQ(box->GetForce().x, 0.0f);
    EXPECT_EQ(box->GetMass(), 0.0f);
    // The start and the end of the sweep coincide, so no motion from the last step stays with the
    // body once it is static.
    EXPECT_EQ(box->GetSweep().center0.x, box->GetSweep().center.x);
    EXPECT_EQ(box->GetSweep().center0.y, box->GetSweep().center.y);
    EXPECT_EQ(box->GetSweep().angle0, box->GetSweep().angle);
    // The contact goes within SetType, without waiting for a step, and because it was touching the
    // listener hears its end.
    EXPECT_EQ(box->GetContactList(), nullptr);
    EXPECT_EQ(World()->GetContactCount(), 0);
    EXPECT_EQ(rec.Sequence(), "end");

    // Static against static never gets a contact again.
    Step();
    EXPECT_EQ(World()->GetContactCount(), 0);

    // Back to dynamic: awake, mass recomputed, resting contact found again.
    box->SetAwake(false);
    box->SetType(dynamicBody);
    EXPECT_TRUE(box->IsAwake());
    EXPECT_FLOAT_EQ(box->GetMass(), 1.0f);
    EXPECT_GT(box->GetInertia(), 0.0f);
    Step();
    EXPECT_EQ(World()->GetContactCount(), 1);
}

TEST_F(BodyTest, SetTypeWithTheSameTypeChangesNothing)
{
    qxBody* box = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    AddBoxFixture(box, 0.5f, 0.5f, 1.0f);
    box->SetLinearVelocity(qxVec2(1.0f, 0.0f));
    box->SetAwake(false);
    // A real change of type wakes the body, so staying asleep shows that the call did nothing.
    box->SetType(dynamicBody);
    EXPECT_FALSE(box->IsAwake());
}

TEST_F(BodyTest, KinematicBodyHasNoMassAndMovesByItsVelocity)
{
    qxBody* body = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    AddBoxFixture(body, 0.5f, 0.5f, 1.0f, qxVec2(1.0f, 0.0f));
    // The box at x = 1 had moved the centre of mass there. A kinematic body has no mass, so its
    // centre goes back to the origin along with the mass and the inertia.
    body->SetType(kinematicBody);
    EXPECT_EQ(body->GetMass(), 0.0f);
    EXPECT_EQ(body->GetInertia(), 0.0f);
    EXPECT_EQ(body->GetLocalCenter().x, 0.0f);

    body->SetLinearVelocity(qxVec2(1.0f, 0.0f));
    Step(60);
    // No gravity on a kinematic body: one second at 1 m/s.
    EXPECT_NEAR(body->GetPosition().x, 1.0f, 1e-4f);
    EXPECT_EQ(body->GetPosition().y, 0.0f);
}

TEST_F(BodyTest, SetActiveRemovesAndRestoresProxiesAndContacts)
{
    RecordingListener rec;
    World()->SetContactListener(&rec);
    AddGround();
    qxBody* box = MakeBody(dynamicBody, qxVec2(0.0f, 0.49f));
    qxFixture* fixture = AddBoxFixture(box, 0.5f, 0.5f, 1.0f);
    Step();
    ASSERT_EQ(World()->GetContactCount(), 1);
    ASSERT_EQ(World()->GetProxyCount(), 2);
    rec.Clear();

    // The proxy and the contact are removed within the call, which leaves the ground's proxy as
    // the only one. The touching contact is reported as ended.
    box->SetActive(false);
    EXPECT_FALSE(box->IsActive());
    EXPECT_EQ(fixture->GetProxyCount(), 0);
    EXPECT_EQ(World()->GetProxyCount(), 1);
    EXPECT_EQ(World()->GetContactCount(), 0);
    EXPECT_EQ(box->GetContactList(), nullptr);
    EXPECT_EQ(rec.Sequence(), "end");

    // An inactive body does not move.
    qxVec2 p = box->GetPosition();
    Step(10);
    EXPECT_EQ(box->GetPosition().y, p.y);

    // Repeating the state changes nothing. Removing the proxies again would take the count below
    // the ground's one.
    box->SetActive(false);
    EXPECT_EQ(World()->GetProxyCount(), 1);

    box->SetActive(true);
    EXPECT_TRUE(box->IsActive());
    EXPECT_EQ(fixture->GetProxyCount(), 1);
    EXPECT_EQ(World()->GetProxyCount(), 2);
    // Proxies are back as soon as the call returns, but contacts are not: the next step pairs
    // them.
    EXPECT_EQ(World()->GetContactCount(), 0);
    Step();
    EXPECT_EQ(World()->GetContactCount(), 1);
}

TEST_F(BodyTest, DeactivatedBodyKeepsItsJoints)
{
    qxBody* a = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    qxBody* b = MakeBody(dynamicBody, qxVec2(1.0f, 0.0f));
    qxRevoluteJointDef jd;
    jd.Initialize(a, b, qxVec2(0.5f, 0.0f));
    qxJoint* joint = World()->CreateJoint(&jd);
    ASSERT_NE(joint, nullptr);
    // Only one end is deactivated, and both bodies must still list the joint, since joints do not
    // depend on proxies.
    a->SetActive(false);
    ASSERT_NE(a->GetJointList(), nullptr);
    EXPECT_EQ(a->GetJointList()->joint, joint);
    EXPECT_EQ(b->GetJointList()->joint, joint);
    EXPECT_EQ(World()->GetJointCount(), 1);
}

TEST_F(BodyTest, InactiveBodyCreatesFixturesWithoutProxies)
{
    qxBodyDef bd;
    bd.type = dynamicBody;
    bd.active = false;
    qxBody* body = World()->CreateBody(&bd);
    qxFixture* f = AddBoxFixture(body, 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(f->GetProxyCount(), 0);
    EXPECT_EQ(World()->GetProxyCount(), 0);
    // Mass comes from the fixtures and not from their proxies, so it is right even before the body
    // is activated.
    EXPECT_FLOAT_EQ(body->GetMass(), 1.0f);
    // The fixture has no proxy at this point, so its removal must not rely on one being there.
    body->DestroyFixture(f);
    EXPECT_EQ(body->GetFixtureCount(), 0);
}

TEST_F(BodyTest, SetTransformFindsContactsBeforeReturning)
{
    AddGround();
    qxBody* box = MakeBody(dynamicBody, qxVec2(0.0f, 10.0f));
    qxFixture* fixture = AddBoxFixture(box, 0.5f, 0.5f, 1.0f);
    Step();
    ASSERT_EQ(World()->GetContactCount(), 0);

    // Unlike SetActive, SetTransform looks for new pairs itself, so the count is 1 without a step.
    // At height 0.4 and turned by 0.25 the box reaches below the ground's surface.
    box->SetTransform(qxVec2(1.0f, 0.4f), 0.25f);
    EXPECT_EQ(World()->GetContactCount(), 1);
    EXPECT_EQ(box->GetPosition().x, 1.0f);
    EXPECT_EQ(box->GetPosition().y, 0.4f);
    EXPECT_EQ(box->GetAngle(), 0.25f);
    EXPECT_EQ(box->GetSweep().angle0, 0.25f);
    // The sweep's start is placed on the new centre, so no path from the old place remains.
    EXPECT_EQ(box->GetSweep().center0.x, box->GetWorldCenter().x);
    EXPECT_EQ(box->GetSweep().center0.y, box->GetWorldCenter().y);

    // The stored box is the box at the new place only: nothing of the old place is swept in.
    qxAABB expected;
    fixture->GetShape()->ComputeAABB(&expected, box->GetTransform(), 0);
    const qxAABB& stored = fixture->GetAABB(0);
    EXPECT_EQ(stored.lower.x, expected.lower.x);
    EXPECT_EQ(stored.lower.y, expected.lower.y);
    EXPECT_EQ(stored.upper.x, expected.upper.x);
    EXPECT_EQ(stored.upper.y, expected.upper.y);
}

TEST_F(BodyTest, SetTransformMovesTheCentreOfMassWithTheBody)
{
    qxBody* body = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    AddBoxFixture(body, 0.5f, 0.5f, 1.0f, qxVec2(1.0f, 0.0f));
    body->SetTransform(qxVec2(3.0f, 4.0f), 0.5f * qx_pi);
    // The local centre (1, 0) turned a quarter is (0, 1), and adding the position (3, 4) gives (3,
    // 5).
    EXPECT_NEAR(body->GetWorldCenter().x, 3.0f, 1e-6f);
    EXPECT_NEAR(body->GetWorldCenter().y, 5.0f, 1e-6f);
}

TEST_F(BodyTest, SynchronizeFixturesSweepsTheStepsMotion)
{
    qxBody* body = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    qxFixture* fixture = AddBoxFixture(body, 0.5f, 0.5f, 1.0f);
    body->SetLinearVelocity(qxVec2(60.0f, 0.0f));
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    Step();

    // One step moves the box one metre; the stored box covers the start and the end.
    const qxAABB& stored = fixture->GetAABB(0);
    // The lower side belongs to the start at x = 0 and the upper one to the end at x = 1. Each is
    // widened by the skin alone, so a further margin in the stored box would fail here.
    EXPECT_NEAR(stored.lower.x, -0.5f - qx_polygonSkin, 1e-5f);
    EXPECT_NEAR(stored.upper.x, 1.5f + qx_polygonSkin, 1e-5f);
    EXPECT_NEAR(body->GetPosition().x, 1.0f, 1e-5f);
}

TEST_F(BodyTest, AdvanceMovesToAFractionOfTheStep)
{
    qxBody* body = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    body->SetLinearVelocity(qxVec2(60.0f, 0.0f));
    body->SetAngularVelocity(6.0f);
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    // Switched off so that the body has just the plain step behind it when Advance reads the
    // sweep.
    World()->SetContinuousPhysics(false);
    Step();
    ASSERT_NEAR(body->GetPosition().x, 1.0f, 1e-5f);
    // Start of the step at alpha0 = 0, end at 1: halfway is half a metre and half the turn.
    body->Advance(0.5f);
    EXPECT_NEAR(body->GetPosition().x, 0.5f, 1e-5f);
    // At 6 rad/s a step of 1/60 s turns the body by 0.1, so half of it is 0.05.
    EXPECT_NEAR(body->GetAngle(), 0.05f, 1e-6f);
    EXPECT_EQ(body->GetSweep().alpha0, 0.5f);
    // Advance moves the start of the sweep up to the new place, and alpha0 records that half of
    // the step is used. A later call then goes on from here instead of from the beginning of the
    // step.
    EXPECT_EQ(body->GetSweep().center.x, body->GetSweep().center0.x);
    EXPECT_EQ(body->GetTransform().rotation.sine, qxSin(body->GetSweep().angle));
}

TEST_F(BodyTest, DestroyFixtureFromTheMiddleOfTheList)
{
    qxBody* body = MakeBody(dynamicBody, qxVec2(0.0f, 0.0f));
    qxFixture* first = AddBoxFixture(body, 0.5f, 0.5f, 1.0f, qxVec2(-2.0f, 0.0f));
    qxFixture* middle = AddBoxFixture(body, 0.5f, 0.5f, 1.0f, qxVec2(0.0f, 0.0f));
    qxFixture* last = AddBoxFixture(body, 0.5f, 0.5f, 2.0f, qxVec2(2.0f, 0.0f));
    // New fixtures go to the head, so the list reads last, middle, first. Removing the middle one
    // tests the mending of its neighbour's link, while removing last afterwards tests the move of
    // the head.
    ASSERT_EQ(body->GetFixtureList(), last);
    EXPECT_EQ(World()->GetProxyCount(), 3);

    body->DestroyFixture(middle);
    EXPECT_EQ(body->GetFixtureCount(), 2);
    EXPECT_EQ(body->GetFixtureList(), last);
    EXPECT_EQ(last->GetNext(), first);
    EXPECT_EQ(first->GetNext(), nullptr);
    EXPECT_EQ(World()->GetProxyCount(), 2);
    // Mass 1 at x = -2 and 2 at x = 2.
    EXPECT_FLOAT_EQ(body->GetMass(), 3.0f);
    // (1 * -2 + 2 * 2) / 3 = 2 / 3, so destroying a fixture recomputes the centre as well as the
    // mass.
    EXPECT_NEAR(body->GetLocalCenter().x, 2.0f / 3.0f, 1e-6f);

    body->DestroyFixture(last);
    body->DestroyFixture(first);
    EXPECT_EQ(body->GetFixtureList(), nullptr);
    // With the fixtures gone the dynamic body is back at its fallback mass, as if newly made.
    EXPECT_EQ(body->GetMass(), 1.0f);
    EXPECT_EQ(World()->GetProxyCount(), 0);
}

TEST_F(BodyTest, DestroyFixtureDropsOnlyItsOwnContacts)
{
    RecordingListener rec;
    World()->SetContactListener(&rec);
    World()->SetDestructionListener(&rec);
    AddGround();
    qxBody* body = MakeBody(dynamicBody, qxVec2(0.0f, 0.49f));
    // The two boxes stand 3 apart, so each has its own contact with the ground, and removing one
    // shows whether the other is spared.
    qxFixture* left = AddBoxFixture(body, 0.5f, 0.5f, 1.0f, qxVec2(-2.0f, 0.0f));
    AddBoxFixture(body, 0.5f, 0.5f, 1.0f, qxVec2(2.0f, 0.0f));
    Step();
    ASSERT_EQ(World()->GetContactCount(), 2);
    rec.Clear();

    body->DestroyFixture(left);
    EXPECT_EQ(World()->GetContactCount(), 1);
    // Only the touching contact's end: the destruction listener hears of fixtures only when bodies go.
    EXPECT_EQ(rec.Sequence(), "end");
    ASSERT_NE(body->GetContactList(), nullptr);
    // Which side of a contact a fixture lands on can depend on the shape types, so both sides are
    // checked.
    EXPECT_NE(body->GetContactList()->contact->GetFixtureA(), left);
    EXPECT_NE(body->GetContactList()->contact->GetFixtureB(), left);
}

TEST_F(BodyTest, StructuralCallsAreRefusedWhileTheWorldIsLocked)
{
    RecordingListener rec;
    World()->SetContactListener(&rec);
    AddGround();
    qxBody* box = MakeBody(dynamicBody, qxVec2(0.0f, 0.49f));
    qxFixture* boxFixture = AddBoxFixture(box, 0.5f, 0.5f, 1.0f);

    bool called = false;
    // Starts out non-null, so the null read at the end shows that CreateFixture was called and
    // refused.
    qxFixture* created = boxFixture;
    rec.onBegin = [&](qxContact*)
    {
        called = true;
        EXPECT_TRUE(World()->IsLocked());
        // Each of the calls here would change fixtures, contacts, place or mass while the world is
        // in the middle of updating its contacts. They must return without effect, and
        // CreateFixture must return null.
        qxCircleShape circle;
        circle.m_radius = 1.0f;
        created = box->CreateFixture(&circle, 1.0f);
        box->DestroyFixture(boxFixture);
        box->SetTransform(qxVec2(5.0f, 5.0f), 1.0f);
        box->SetType(staticBody);
        qxMassData md;
        md.mass = 10.0f;
        md.center.Set(0.0f, 0.0f);
        md.I = 1.0f;
        box->SetMassData(&md);
    };
    // A zero time step updates the contacts without moving anything, so the values checked below
    // could change only through the callback.
    World()->Step(0.0f, 8, 3);

    ASSERT_TRUE(called);
    EXPECT_EQ(created, nullptr);
    EXPECT_EQ(box->GetFixtureCount(), 1);
    EXPECT_EQ(box->GetFixtureList(), boxFixture);
    EXPECT_EQ(box->GetPosition().x, 0.0f);
    EXPECT_EQ(box->GetType(), dynamicBody);
    EXPECT_FLOAT_EQ(box->GetMass(), 1.0f);
    EXPECT_FALSE(World()->IsLocked());
}

TEST_F(BodyTest, SetActiveIsRefusedWhileTheWorldIsLocked)
{
    RecordingListener rec;
    World()->SetContactListener(&rec);
    AddGround();
    qxBody* box = MakeBody(dynamicBody, qxVec2(0.0f, 0.49f));
    AddBoxFixture(box, 0.5f, 0.5f, 1.0f);
    qxBodyDef bd;
    bd.type = dynamicBody;
    bd.position.Set(5.0f, 0.49f);
    // An inactive body with a fixture but no proxy: had SetActive(true) gone through in the
    // callback, the world would count three proxies instead of two.
    bd.active = false;
    qxBody* dormant = World()->CreateBody(&bd);
    AddBoxFixture(dormant, 0.5f, 0.5f, 1.0f);

    // Deactivating would destroy the very contact being updated.
    rec.onBegin = [&](qxContact*)
    {
        box->SetActive(false);
        dormant->SetActive(true);
    };
    World()->Step(0.0f, 8, 3);

    // The presolve after begin belongs to the same contact, so it outlived the refused
    // SetActive(false). No end is recorded either.
    EXPECT_EQ(rec.Sequence(), "begin presolve");
    EXPECT_TRUE(box->IsActive());
    EXPECT_FALSE(dormant->IsActive());
    EXPECT_EQ(World()->GetContactCount(), 1);
    EXPECT_EQ(World()->GetProxyCount(), 2);

    // Between steps the same calls go through.
    rec.onBegin = nullptr;
    box->SetActive(false);
    dormant->SetActive(true);
    EXPECT_FALSE(box->IsActive());
    EXPECT_TRUE(dormant->IsActive());
    // The box's contact went with its proxy. The body that was dormant now has a proxy, but its
    // contact with the ground has to wait for a step; the two proxies are the ground's and its
    // own.
    EXPECT_EQ(World()->GetContactCount(), 0);
    EXPECT_EQ(World()->GetProxyCount(), 2);
}

TEST_F(BodyTest, BoxDroppedOnGroundComesToRestOnTheSurface)
{
    AddGround();
    qxBody* box = MakeBody(dynamicBody, qxVec2(0.0f, 4.0f));
    AddBoxFixture(box, 0.5f, 0.5f, 1.0f);
    int steps = 0;
    // The bound turns a box that stays awake into a failed check instead of an endless loop.
    while (box->IsAwake() && steps < 600)
    {
        Step();
        ++steps;
    }
    EXPECT_FALSE(box->IsAwake());
    // It rests on its face, within the skins of the two shapes.
    EXPECT_NEAR(box->GetPosition().y, 0.5f, 2.0f * qx_polygonSkin + qx_linearTolerance);
    EXPECT_NEAR(box->GetAngle(), 0.0f, 1e-3f);
}

TEST_F(BodyTest, DumpWritesTheBodyAndItsFixtures)
{
    QX_SKIP_WITHOUT_STDOUT_CAPTURE();
    qxBodyDef bd;
    bd.type = dynamicBody;
    // The values chosen here are exact in binary, so their digits end in zeros. The default
    // friction of 0.2 is not, and is printed as 2.000000029802322e-01.
    bd.position.Set(1.0f, 2.0f);
    bd.angle = 0.5f;
    bd.linearVelocity.Set(0.25f, -1.5f);
    bd.angularVelocity = 2.0f;
    bd.linearDamping = 0.75f;
    bd.fixedRotation = true;
    qxBody* body = World()->CreateBody(&bd);
    qxCircleShape circle;
    circle.m_radius = 0.5f;
    circle.m_p.Set(0.25f, 0.0f);
    body->CreateFixture(&circle, 0.0f);

    // Dump writes to standard output, so the capture starts just before it and ends right after.
    // The macro at the top skips the test where capturing does not work.
    testing::internal::CaptureStdout();
    body->Dump();
    std::string text = testing::internal::GetCapturedStdout();

    // The text is compared as a whole, so spacing and line order are part of the format. Flags are
    // printed as nonzero numbers such as bool(16), which become true when the text is compiled.
    const std::string expected = "{\n"
                                 "  qxBodyDef bd;\n"
                                 "  bd.type = qxBodyType(2);\n"
                                 "  bd.position.Set(1.000000000000000e+00f, 2.000000000000000e+00f);\n"
                                 "  bd.angle = 5.000000000000000e-01f;\n"
                                 "  bd.linearVelocity.Set(2.500000000000000e-01f, -1.500000000000000e+00f);\n"
                                 "  bd.angularVelocity = 2.000000000000000e+00f;\n"
                                 "  bd.linearDamping = 7.500000000000000e-01f;\n"
                                 "  bd.angularDamping = 0.000000000000000e+00f;\n"
                                 "  bd.allowSleep = bool(4);\n"
                                 "  bd.awake = bool(2);\n"
                                 "  bd.fixedRotation = bool(16);\n"
                                 "  bd.bullet = bool(0);\n"
                                 "  bd.active = bool(32);\n"
                                 "  bd.gravityScale = 1.000000000000000e+00f;\n"
                                 "  bodies[0] = m_world->CreateBody(&bd);\n"
                                 "\n"
                                 "  {\n"
                                 "    qxFixtureDef fd;\n"
                                 "    fd.friction = 2.000000029802322e-01f;\n"
                                 "    fd.restitution = 0.000000000000000e+00f;\n"
                                 "    fd.density = 0.000000000000000e+00f;\n"
                                 "    fd.isSensor = bool(0);\n"
                                 "    fd.filter.categoryBits = uint16(1);\n"
                                 "    fd.filter.maskBits = uint16(65535);\n"
                                 "    fd.filter.groupIndex = int16(0);\n"
                                 "    qxCircleShape shape;\n"
                                 "    shape.m_radius = 5.000000000000000e-01f;\n"
                                 "    shape.m_p.Set(2.500000000000000e-01f, 0.000000000000000e+00f);\n"
                                 "\n"
                                 "    fd.shape = &shape;\n"
                                 "\n"
                                 "    bodies[0]->CreateFixture(&fd);\n"
                                 "  }\n"
                                 "}\n";
    EXPECT_EQ(text, expected);
}

} // namespace
