#pragma once

#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxRevoluteJoint.h"

// A launcher the user aims by dragging it round: a wheel of radius 2 and density 1 pinned to the ground at
// its centre, where a motor of speed 0 holds it wherever it is left.
inline qxBody* CreateLauncherWheel(qxWorld* world, qxBody* ground, const qxVec2& center, float friction)
{
    qxBodyDef bd;
    bd.type = dynamicBody;
    bd.position = center;
    qxBody* wheel = world->CreateBody(&bd);

    qxCircleShape circle;
    circle.m_radius = 2.0f;
    qxFixtureDef fd;
    fd.shape = &circle;
    fd.density = 1.0f;
    fd.friction = friction;
    wheel->CreateFixture(&fd);

    qxRevoluteJointDef jd;
    jd.bodyA = ground;
    jd.bodyB = wheel;
    jd.localAnchorA = center;
    jd.localAnchorB.SetZero();
    jd.enableMotor = true;
    jd.motorSpeed = 0.0f;
    jd.maxMotorTorque = 250.0f;
    world->CreateJoint(&jd);

    return wheel;
}
