// The whole public engine: a program needs only this header and the qorvath library.
#ifndef QORVATH_H
#define QORVATH_H

#include "engine/foundation/qxBlockAllocator.h"
#include "engine/foundation/qxGrowableStack.h"
#include "engine/foundation/qxInputCheck.h"
#include "engine/foundation/qxMath.h"
#include "engine/foundation/qxSettings.h"
#include "engine/foundation/qxStackAllocator.h"
#include "engine/foundation/qxTimer.h"

#include "engine/collision/qxBroadPhase.h"
#include "engine/collision/qxCollision.h"
#include "engine/collision/qxDistance.h"
#include "engine/collision/qxDynamicTree.h"
#include "engine/collision/qxEPCollider.h"
#include "engine/collision/qxTimeOfImpact.h"

#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/collision/shapes/qxShape.h"

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxContactManager.h"
#include "engine/dynamics/qxDraw.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxIsland.h"
#include "engine/dynamics/qxSolverImpulse.h"
#include "engine/dynamics/qxTimeStep.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/dynamics/qxWorldCallbacks.h"

#include "engine/dynamics/contacts/qxChainAndCircleContact.h"
#include "engine/dynamics/contacts/qxChainAndPolygonContact.h"
#include "engine/dynamics/contacts/qxCircleContact.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/contacts/qxContactSolver.h"
#include "engine/dynamics/contacts/qxEdgeAndCircleContact.h"
#include "engine/dynamics/contacts/qxEdgeAndPolygonContact.h"
#include "engine/dynamics/contacts/qxPolygonAndCircleContact.h"
#include "engine/dynamics/contacts/qxPolygonContact.h"

#include "engine/joints/qxDistanceJoint.h"
#include "engine/joints/qxFrictionJoint.h"
#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxJoint.h"
#include "engine/joints/qxJointSolverBodies.h"
#include "engine/joints/qxMouseJoint.h"
#include "engine/joints/qxPrismaticJoint.h"
#include "engine/joints/qxPulleyJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "engine/joints/qxRopeJoint.h"
#include "engine/joints/qxWeldJoint.h"
#include "engine/joints/qxWheelJoint.h"

#endif
