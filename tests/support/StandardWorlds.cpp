#include "tests/support/StandardWorlds.h"

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxDistanceJoint.h"
#include "engine/joints/qxFrictionJoint.h"
#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxMouseJoint.h"
#include "engine/joints/qxPrismaticJoint.h"
#include "engine/joints/qxPulleyJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "engine/joints/qxRopeJoint.h"
#include "engine/joints/qxWeldJoint.h"
#include "engine/joints/qxWheelJoint.h"
#include "tests/support/JointTestWorld.h"
#include "tests/support/WorldFixture.h"

namespace qxtest
{
// A pyramid, a pile of balls, a hanging chain of links and a bullet: contacts, joints, sleep and time of impact.
void BuildStandardWorld(qxWorld* world)
{
    qxtest::AddPyramid(world, 10);

    // A bin for the balls.
    qxtest::AddBox(world, qxVec2(6.5f, 3.0f), 0.25f, 3.0f, staticBody);
    qxtest::AddBox(world, qxVec2(11.0f, 3.0f), 0.25f, 3.0f, staticBody);
    for (int i = 0; i < 12; ++i)
    {
        qxtest::AddCircle(world, qxVec2(8.0f + 0.3f * (i % 3), 2.0f + 1.1f * i), 0.5f, dynamicBody, 1.0f, 0.2f);
    }

    qxBodyDef bd;
    bd.position.Set(-15.0f, 12.0f);
    qxBody* anchor = world->CreateBody(&bd);
    qxBody* prev = anchor;
    for (int i = 0; i < 8; ++i)
    {
        qxBody* link = qxtest::AddBox(world, qxVec2(-14.5f + 1.0f * i, 12.0f), 0.5f, 0.125f, dynamicBody, 20.0f, 0.2f);
        qxRevoluteJointDef jd;
        jd.Initialize(prev, link, qxVec2(-15.0f + 1.0f * i, 12.0f));
        world->CreateJoint(&jd);
        prev = link;
    }

    qxBody* bullet = qxtest::AddCircle(world, qxVec2(-30.0f, 3.0f), 0.25f, dynamicBody, 5.0f);
    bullet->SetBullet(true);
    bullet->SetLinearVelocity(qxVec2(150.0f, 0.0f));
}

// Fixture-less bodies with set mass properties, centred off their origin: the joint solvers alone shape the motion.
static qxBody* AddMassBodyAt(qxWorld* world, const qxVec2& position, float angle, float mass, float inertia)
{
    return qxtest::AddMassBody(world, position, mass, inertia, angle, false, qxVec2(0.1f, -0.05f));
}

// Every kind of joint, with limits, motors and springs switched on, in one world.
void BuildJointWorld(qxWorld* world)
{
    qxBody* ground = qxtest::AddBareGround(world);

    // Revolute pendulum with a limit and a weak motor.
    qxBody* arm = AddMassBodyAt(world, qxVec2(1.5f, 10.0f), 0.2f, 2.0f, 0.3f);
    qxRevoluteJointDef rd;
    rd.Initialize(ground, arm, qxVec2(0.0f, 10.0f));
    rd.enableLimit = true;
    rd.lowerAngle = -1.2f;
    rd.upperAngle = 0.4f;
    rd.enableMotor = true;
    rd.motorSpeed = 0.7f;
    rd.maxMotorTorque = 5.0f;
    world->CreateJoint(&rd);

    // Prismatic slide on a slanted axis with both limits and a motor.
    qxBody* slider = AddMassBodyAt(world, qxVec2(4.0f, 6.0f), 0.0f, 1.0f, 0.2f);
    qxPrismaticJointDef pd;
    pd.Initialize(ground, slider, slider->GetPosition(), qxVec2(1.0f, 2.0f));
    pd.enableLimit = true;
    pd.lowerTranslation = -1.5f;
    pd.upperTranslation = 0.5f;
    pd.enableMotor = true;
    pd.motorSpeed = 1.0f;
    pd.maxMotorForce = 4.0f;
    world->CreateJoint(&pd);

    // A soft and a rigid distance joint in a chain.
    qxBody* bob1 = AddMassBodyAt(world, qxVec2(-3.0f, 8.0f), 0.0f, 1.0f, 0.1f);
    qxBody* bob2 = AddMassBodyAt(world, qxVec2(-4.5f, 7.0f), 0.3f, 0.5f, 0.05f);
    qxDistanceJointDef dd;
    dd.Initialize(ground, bob1, qxVec2(-3.0f, 10.0f), bob1->GetPosition());
    dd.frequencyHz = 2.0f;
    dd.dampingRatio = 0.3f;
    world->CreateJoint(&dd);
    qxDistanceJointDef dd2;
    dd2.Initialize(bob1, bob2, qxVec2(-3.1f, 8.0f), qxVec2(-4.4f, 7.1f));
    world->CreateJoint(&dd2);

    // A rope that starts slack and is caught.
    qxBody* hanging = AddMassBodyAt(world, qxVec2(-7.0f, 9.0f), 0.0f, 1.0f, 0.1f);
    qxRopeJointDef ropeDef;
    ropeDef.bodyA = ground;
    ropeDef.bodyB = hanging;
    ropeDef.localAnchorA.Set(-7.0f, 10.0f);
    ropeDef.localAnchorB.Set(0.2f, 0.0f);
    ropeDef.maxLength = 2.0f;
    world->CreateJoint(&ropeDef);

    // Unequal loads on a pulley with ratio 1.5.
    qxBody* loadA = AddMassBodyAt(world, qxVec2(8.0f, 5.0f), 0.0f, 1.0f, 0.1f);
    qxBody* loadB = AddMassBodyAt(world, qxVec2(11.0f, 4.0f), 0.0f, 1.2f, 0.1f);
    qxPulleyJointDef pulleyDef;
    pulleyDef.Initialize(loadA, loadB, qxVec2(8.0f, 9.0f), qxVec2(11.0f, 9.0f), qxVec2(8.0f, 5.5f), qxVec2(11.0f, 4.5f),
                         1.5f);
    world->CreateJoint(&pulleyDef);

    // A gear between a revolute gear wheel and a prismatic rack.
    qxBody* gearWheel = AddMassBodyAt(world, qxVec2(0.0f, -5.0f), 0.0f, 1.0f, 0.5f);
    qxRevoluteJointDef gwd;
    gwd.Initialize(ground, gearWheel, qxVec2(0.0f, -5.0f));
    qxJoint* wheelPin = world->CreateJoint(&gwd);
    qxBody* rack = AddMassBodyAt(world, qxVec2(2.0f, -6.0f), 0.0f, 0.5f, 0.1f);
    qxPrismaticJointDef rackDef;
    rackDef.Initialize(ground, rack, rack->GetPosition(), qxVec2(0.0f, 1.0f));
    qxJoint* rackSlide = world->CreateJoint(&rackDef);
    qxGearJointDef gearDef;
    gearDef.bodyA = gearWheel;
    gearDef.bodyB = rack;
    gearDef.joint1 = wheelPin;
    gearDef.joint2 = rackSlide;
    gearDef.ratio = 2.0f;
    world->CreateJoint(&gearDef);

    // A driven wheel on a sprung axle under a chassis swinging on a pin.
    qxBody* chassis = AddMassBodyAt(world, qxVec2(-10.0f, 0.0f), 0.1f, 3.0f, 1.0f);
    qxRevoluteJointDef chassisPin;
    chassisPin.Initialize(ground, chassis, qxVec2(-10.0f, 0.5f));
    world->CreateJoint(&chassisPin);
    qxBody* tyre = AddMassBodyAt(world, qxVec2(-10.5f, -1.0f), 0.0f, 0.5f, 0.1f);
    qxWheelJointDef wd;
    wd.Initialize(chassis, tyre, tyre->GetPosition(), qxVec2(0.0f, 1.0f));
    wd.enableMotor = true;
    wd.motorSpeed = -5.0f;
    wd.maxMotorTorque = 2.0f;
    wd.frequencyHz = 4.0f;
    wd.dampingRatio = 0.5f;
    world->CreateJoint(&wd);

    // A soft weld and a rigid weld hanging from the chassis.
    qxBody* flap = AddMassBodyAt(world, qxVec2(-8.0f, 0.0f), 0.0f, 0.5f, 0.05f);
    qxWeldJointDef weldDef;
    weldDef.Initialize(chassis, flap, qxVec2(-8.5f, 0.0f));
    weldDef.frequencyHz = 3.0f;
    weldDef.dampingRatio = 0.2f;
    world->CreateJoint(&weldDef);
    qxBody* plate = AddMassBodyAt(world, qxVec2(-12.0f, 0.5f), 0.4f, 0.5f, 0.05f);
    qxWeldJointDef rigidWeld;
    rigidWeld.Initialize(chassis, plate, qxVec2(-11.5f, 0.3f));
    world->CreateJoint(&rigidWeld);

    // A spinning puck braked by friction against the chassis, strongly enough to carry its weight.
    qxBody* puck = AddMassBodyAt(world, qxVec2(-10.0f, 2.0f), 0.0f, 0.4f, 0.02f);
    puck->SetLinearVelocity(qxVec2(2.0f, 1.0f));
    puck->SetAngularVelocity(6.0f);
    qxFrictionJointDef fd;
    fd.Initialize(chassis, puck, puck->GetWorldCenter());
    fd.maxForce = 10.0f;
    fd.maxTorque = 0.3f;
    world->CreateJoint(&fd);

    // A body dragged toward a target off to the side.
    qxBody* dragged = AddMassBodyAt(world, qxVec2(5.0f, -2.0f), 0.5f, 1.0f, 0.2f);
    qxMouseJointDef md;
    md.bodyA = ground;
    md.bodyB = dragged;
    md.target.Set(5.2f, -1.9f);
    md.maxForce = 40.0f;
    qxMouseJoint* mouse = static_cast<qxMouseJoint*>(world->CreateJoint(&md));
    mouse->SetTarget(qxVec2(7.0f, 0.0f));
}

} // namespace qxtest
