// The dump of a world as compilable source.
#include "engine/dynamics/qxWorld.h"

#include "engine/collision/qxCollision.h"
#include "engine/collision/qxTimeOfImpact.h"
#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/contacts/internal/qxContactSolver.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxDraw.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/internal/qxIsland.h"
#include "engine/foundation/qxParallelThresholds.h"
#include "engine/foundation/qxTaskSystem.h"
#include "engine/foundation/qxTimer.h"
#include "engine/foundation/qxInputCheck.h"
#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxJoint.h"
#include "engine/joints/qxPulleyJoint.h"

#include <atomic>
#include <new>
void qxWorld::Dump()
{
    if (IsLocked())
    {
        return;
    }

    qxLog("qxVec2 g(%.15lef, %.15lef);\n", m_gravity.x, m_gravity.y);
    qxLog("m_world->SetGravity(g);\n");

    qxLog("qxBody** bodies = (qxBody**)qxAlloc(%d * sizeof(qxBody*));\n", m_bodyCount);
    qxLog("qxJoint** joints = (qxJoint**)qxAlloc(%d * sizeof(qxJoint*));\n", m_jointCount);
    int32 i = 0;
    for (qxBody* b = m_bodyList; b; b = b->m_next)
    {
        b->m_islandIndex = i;
        b->Dump();
        ++i;
    }

    i = 0;
    for (qxJoint* j = m_jointList; j; j = j->m_next)
    {
        j->m_index = i;
        ++i;
    }

    // Gear joints last: they refer to other joints by dump index.
    for (qxJoint* j = m_jointList; j; j = j->m_next)
    {
        if (j->m_type == gearJoint)
        {
            continue;
        }

        qxLog("{\n");
        j->Dump();
        qxLog("}\n");
    }

    for (qxJoint* j = m_jointList; j; j = j->m_next)
    {
        if (j->m_type != gearJoint)
        {
            continue;
        }

        qxLog("{\n");
        j->Dump();
        qxLog("}\n");
    }

    qxLog("qxFree(joints);\n");
    qxLog("qxFree(bodies);\n");
    qxLog("joints = NULL;\n");
    qxLog("bodies = NULL;\n");
}
