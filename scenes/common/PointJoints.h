#pragma once

#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "engine/joints/qxWeldJoint.h"

// Joints placed by one world point, as chains, beams and hinged parts are built.

// A hinge at anchor with no limit and no motor; the two bodies do not collide with each other.
inline qxRevoluteJoint* CreateRevoluteAt(qxWorld* world, qxBody* bodyA, qxBody* bodyB, const qxVec2& anchor)
{
    qxRevoluteJointDef jd;
    jd.Initialize(bodyA, bodyB, anchor);
    return static_cast<qxRevoluteJoint*>(world->CreateJoint(&jd));
}

// A weld at anchor; a frequency of 0 makes it rigid, above 0 the relative angle springs back.
inline qxWeldJoint* CreateWeldAt(qxWorld* world, qxBody* bodyA, qxBody* bodyB, const qxVec2& anchor,
                                 float frequencyHz = 0.0f, float dampingRatio = 0.0f)
{
    qxWeldJointDef jd;
    jd.Initialize(bodyA, bodyB, anchor);
    jd.frequencyHz = frequencyHz;
    jd.dampingRatio = dampingRatio;
    return static_cast<qxWeldJoint*>(world->CreateJoint(&jd));
}
