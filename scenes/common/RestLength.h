#pragma once

#include "engine/dynamics/qxBody.h"
#include "engine/joints/qxDistanceJoint.h"

// The length at which a distance joint made from this definition starts at rest: the present distance between
// its bodies' anchors in world coordinates.
inline float RestLength(const qxDistanceJointDef& jd)
{
    qxVec2 d = jd.bodyB->GetWorldPoint(jd.localAnchorB) - jd.bodyA->GetWorldPoint(jd.localAnchorA);
    return d.Length();
}
