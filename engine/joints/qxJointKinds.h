#pragma once

#include "engine/foundation/qxKindList.h"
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

/// Every joint kind: the one list the factory, the serializer and the Python module take the kinds from.
using qxJointKinds = qxKindList<qxRevoluteJoint, qxPrismaticJoint, qxDistanceJoint, qxPulleyJoint, qxMouseJoint,
                                qxGearJoint, qxWheelJoint, qxWeldJoint, qxFrictionJoint, qxRopeJoint>;
