#include "engine/dynamics/internal/qxIsland.h"

#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/contacts/internal/qxContactSolver.h"
#include "engine/dynamics/contacts/internal/qxWideContactSolver.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorldCallbacks.h"
#include "engine/foundation/qxStackAllocator.h"
#include "engine/foundation/qxTimer.h"
#include "engine/joints/internal/qxWideJointSolver.h"
#include "engine/joints/qxJoint.h"

#include <optional>

// The bytes of one of an owning island's arrays within its block, rounded up so the next array stays aligned.
static int32 qxIslandArrayBytes(int32 capacity, size_t elementSize)
{
    const int32 bytes = capacity * static_cast<int32>(elementSize);
    return (bytes + (qx_stackAlignment - 1)) & ~(qx_stackAlignment - 1);
}

qxIsland::qxIsland(int32 bodyCapacity, int32 contactCapacity, int32 jointCapacity, qxStackAllocator* allocator,
                   qxContactListener* listener)
{
    Reset(bodyCapacity, contactCapacity, jointCapacity, allocator, listener, true);

    // One block for the five arrays: an island is set up every step, and each allocation costs as much as a
    // tiny island's solve of one body.
    const int32 bodyBytes = qxIslandArrayBytes(bodyCapacity, sizeof(qxBody*));
    const int32 contactBytes = qxIslandArrayBytes(contactCapacity, sizeof(qxContact*));
    const int32 jointBytes = qxIslandArrayBytes(jointCapacity, sizeof(qxJoint*));
    const int32 velocityBytes = qxIslandArrayBytes(bodyCapacity, sizeof(qxSolverVelocity));
    const int32 positionBytes = qxIslandArrayBytes(bodyCapacity, sizeof(qxSolverPosition));
    char* block = static_cast<char*>(
        m_allocator->Allocate(bodyBytes + contactBytes + jointBytes + velocityBytes + positionBytes));
    m_bodies = reinterpret_cast<qxBody**>(block);
    block += bodyBytes;
    m_contacts = reinterpret_cast<qxContact**>(block);
    block += contactBytes;
    m_joints = reinterpret_cast<qxJoint**>(block);
    block += jointBytes;
    m_velocities = reinterpret_cast<qxSolverVelocity*>(block);
    block += velocityBytes;
    m_positions = reinterpret_cast<qxSolverPosition*>(block);
}

qxIsland::qxIsland(qxBody** bodies, int32 bodyCapacity, qxContact** contacts, int32 contactCapacity, qxJoint** joints,
                   int32 jointCapacity, qxSolverPosition* positions, qxSolverVelocity* velocities,
                   qxStackAllocator* allocator, qxContactListener* listener)
{
    Reset(bodyCapacity, contactCapacity, jointCapacity, allocator, listener, false);

    m_bodies = bodies;
    m_contacts = contacts;
    m_joints = joints;
    m_positions = positions;
    m_velocities = velocities;
}

void qxIsland::Reset(int32 bodyCapacity, int32 contactCapacity, int32 jointCapacity, qxStackAllocator* allocator,
                     qxContactListener* listener, bool ownsArrays)
{
    m_bodyCapacity = bodyCapacity;
    m_contactCapacity = contactCapacity;
    m_jointCapacity = jointCapacity;
    m_bodyCount = 0;
    m_contactCount = 0;
    m_jointCount = 0;

    m_allocator = allocator;
    m_listener = listener;
    m_ownsArrays = ownsArrays;
    m_shareStatic = false;
    m_impulses = nullptr;
    m_positionSolved = false;
}

qxIsland::~qxIsland()
{
    if (m_ownsArrays == false)
    {
        return;
    }

    // The block that starts with the bodies holds every array.
    m_allocator->Free(m_bodies);
}

bool qxIsland::IsSeed(const qxBody* body)
{
    if (body->m_flags & qxBody::islandFlag)
    {
        return false;
    }

    // Static bodies never seed an island.
    return body->IsAwake() && body->IsActive() && body->GetType() != staticBody;
}

void qxIsland::ReleaseStaticBodies()
{
    for (int32 i = 0; i < m_bodyCount; ++i)
    {
        qxBody* b = m_bodies[i];
        if (b->GetType() == staticBody)
        {
            b->m_flags &= ~qxBody::islandFlag;
        }
    }
}

void qxIsland::Add(qxBody* body)
{
    assert(m_bodyCount < m_bodyCapacity);
    body->m_islandIndex = m_bodyCount;
    m_bodies[m_bodyCount] = body;
    ++m_bodyCount;
}

// What the solver applied to one contact, as the listener hears it.
static qxContactImpulse qxImpulseOf(const qxContactVelocityConstraint& vc)
{
    qxContactImpulse impulse = {};
    impulse.count = vc.pointCount;
    for (int32 j = 0; j < vc.pointCount; ++j)
    {
        impulse.normalImpulses[j] = vc.points[j].normalImpulse;
        impulse.tangentImpulses[j] = vc.points[j].tangentImpulse;
    }
    return impulse;
}

// Caps the motion of one step so a huge velocity cannot carry a body far out of its broad-phase box.
static void qxIntegratePositions(qxSolverPosition* positions, qxSolverVelocity* velocities, int32 count, float h)
{
    for (int32 i = 0; i < count; ++i)
    {
        qxVec2 c = positions[i].center;
        float a = positions[i].angle;
        qxVec2 v = velocities[i].linear;
        float w = velocities[i].angular;

        qxVec2 translation = h * v;
        if (qxDot(translation, translation) > qx_translationLimitSquared)
        {
            float ratio = qx_translationLimit / translation.Length();
            v *= ratio;
        }

        float rotation = h * w;
        if (rotation * rotation > qx_rotationLimitSquared)
        {
            float ratio = qx_rotationLimit / qxAbs(rotation);
            w *= ratio;
        }

        c += h * v;
        a += h * w;

        positions[i].center = c;
        positions[i].angle = a;
        velocities[i].linear = v;
        velocities[i].angular = w;
    }
}

bool qxIsland::Solve(qxProfile* profile, const qxTimeStep& step, const qxVec2& gravity, bool allowSleep)
{
    float h = step.dt;

    // Islands solved at once had their indices kept while they were built.
    if (m_shareStatic == false)
    {
        RecordIslandIndices();
    }

    for (int32 i = 0; i < m_bodyCount; ++i)
    {
        qxBody* b = m_bodies[i];

        qxVec2 c = b->m_sweep.center;
        float a = b->m_sweep.angle;
        qxVec2 v = b->m_linearVelocity;
        float w = b->m_angularVelocity;

        // Start of the step for continuous collision.
        if (m_shareStatic == false || b->m_type != staticBody)
        {
            b->m_sweep.center0 = b->m_sweep.center;
            b->m_sweep.angle0 = b->m_sweep.angle;
            b->KeepStartRotation();
        }

        if (b->m_type == dynamicBody)
        {
            v += h * (b->m_gravityScale * gravity + b->m_invMass * b->m_force);
            w += h * b->m_invInertia * b->m_torque;

            // Clamped so that large damping stops the body instead of reversing it.
            v *= qxClamp(1.0f - h * b->m_linearDamping, 0.0f, 1.0f);
            w *= qxClamp(1.0f - h * b->m_angularDamping, 0.0f, 1.0f);
        }

        m_positions[i].center = c;
        m_positions[i].angle = a;
        m_velocities[i].linear = v;
        m_velocities[i].angular = w;
    }

    // The initialisation is timed from here on.
    qxOptionalTimer timer(profile != nullptr);

    qxSolverData solverData;
    solverData.step = step;
    solverData.positions = m_positions;
    solverData.velocities = m_velocities;

    // An island without contacts (a lone body, bodies joined by joints only) needs no contact solver: every
    // contact phase would be a walk of nothing after setting up empty arrays.
    std::optional<qxContactSolver> contactSolver;
    if (m_contactCount > 0)
    {
        qxContactSolverDef contactSolverDef;
        contactSolverDef.step = step;
        contactSolverDef.contacts = m_contacts;
        contactSolverDef.count = m_contactCount;
        contactSolverDef.positions = m_positions;
        contactSolverDef.velocities = m_velocities;
        contactSolverDef.allocator = m_allocator;
        contactSolver.emplace(&contactSolverDef);
        contactSolver->InitializeVelocityConstraints();
    }

    // The wide solver takes over the velocity iterations of the initialised constraints.
    std::optional<qxWideContactSolver> wideSolver;
    if (contactSolver && step.solverMode == qxSolverMode::wide)
    {
        wideSolver.emplace(&*contactSolver);
    }

    if (contactSolver && step.warmStarting)
    {
        wideSolver ? wideSolver->WarmStart() : contactSolver->WarmStart();
    }

    for (int32 i = 0; i < m_jointCount; ++i)
    {
        m_joints[i]->InitVelocityConstraints(solverData);
    }

    // In the wide mode revolute joints go into lanes too (an island without joints needs no solver for them), with
    // or without contacts beside them.
    std::optional<qxWideJointSolver> wideJoints;
    if (step.solverMode == qxSolverMode::wide && m_jointCount > 0)
    {
        wideJoints.emplace(m_joints, m_jointCount, m_bodyCount, m_allocator);
    }

    timer.Store(profile != nullptr ? &profile->solveInit : nullptr);

    timer.Reset();
    for (int32 i = 0; i < step.velocityIterations; ++i)
    {
        if (wideJoints)
        {
            wideJoints->SolveVelocityConstraints(solverData);
        }
        else
        {
            for (int32 j = 0; j < m_jointCount; ++j)
            {
                m_joints[j]->SolveVelocityConstraints(solverData);
            }
        }

        if (contactSolver)
        {
            wideSolver ? wideSolver->SolveVelocityConstraints() : contactSolver->SolveVelocityConstraints();
        }
    }

    if (wideJoints)
    {
        wideJoints->StoreImpulses();
    }
    if (wideSolver)
    {
        wideSolver->StoreImpulses();
    }
    if (contactSolver)
    {
        contactSolver->StoreImpulses();
    }
    timer.Store(profile != nullptr ? &profile->solveVelocity : nullptr);

    qxIntegratePositions(m_positions, m_velocities, m_bodyCount, h);

    timer.Reset();
    bool positionSolved = false;
    for (int32 i = 0; i < step.positionIterations; ++i)
    {
        bool contactsOkay = true;
        if (contactSolver)
        {
            contactsOkay =
                wideSolver ? wideSolver->SolvePositionConstraints() : contactSolver->SolvePositionConstraints();
        }

        bool jointsOkay = true;
        if (wideJoints)
        {
            jointsOkay = wideJoints->SolvePositionConstraints(solverData);
        }
        else
        {
            for (int32 j = 0; j < m_jointCount; ++j)
            {
                bool jointOkay = m_joints[j]->SolvePositionConstraints(solverData);
                jointsOkay = jointsOkay && jointOkay;
            }
        }

        if (contactsOkay && jointsOkay)
        {
            positionSolved = true;
            break;
        }
    }

    StoreBodies();

    timer.Store(profile != nullptr ? &profile->solvePosition : nullptr);
    m_positionSolved = positionSolved;

    if (contactSolver)
    {
        if (m_impulses != nullptr)
        {
            for (int32 i = 0; i < m_contactCount; ++i)
            {
                m_impulses[i] = qxImpulseOf(contactSolver->m_velocityConstraints[i]);
            }
            return false;
        }

        Report(contactSolver->m_velocityConstraints);
    }
    else if (m_impulses != nullptr)
    {
        return false;
    }

    return allowSleep && UpdateSleep(h);
}

bool qxIsland::UpdateSleep(float h)
{
    float minSleepTime = qx_maxFloat;

    const float linTolSqr = qx_linearSleepSpeed * qx_linearSleepSpeed;
    const float angTolSqr = qx_angularSleepSpeed * qx_angularSleepSpeed;

    for (int32 i = 0; i < m_bodyCount; ++i)
    {
        qxBody* b = m_bodies[i];
        if (b->GetType() == staticBody)
        {
            continue;
        }

        if ((b->m_flags & qxBody::allowSleepFlag) == 0 || b->m_angularVelocity * b->m_angularVelocity > angTolSqr ||
            qxDot(b->m_linearVelocity, b->m_linearVelocity) > linTolSqr)
        {
            b->m_sleepTime = 0.0f;
            minSleepTime = 0.0f;
        }
        else
        {
            b->m_sleepTime += h;
            minSleepTime = qxMin(minSleepTime, b->m_sleepTime);
        }
    }

    if (minSleepTime < qx_sleepDelay || m_positionSolved == false)
    {
        return false;
    }

    for (int32 i = 0; i < m_bodyCount; ++i)
    {
        if (m_shareStatic == false || m_bodies[i]->m_type != staticBody)
        {
            m_bodies[i]->SetAwake(false);
        }
    }
    return true;
}

void qxIsland::RecordIslandIndices()
{
    for (int32 i = 0; i < m_contactCount; ++i)
    {
        qxContact* c = m_contacts[i];
        c->m_islandIndexA = c->m_fixtureA->GetBody()->m_islandIndex;
        c->m_islandIndexB = c->m_fixtureB->GetBody()->m_islandIndex;
    }

    for (int32 i = 0; i < m_jointCount; ++i)
    {
        m_joints[i]->RecordIslandIndices();
    }
}

void qxIsland::ReplayStaticWrites(bool slept, const int32* statics, int32 staticCount)
{
    for (int32 k = 0; k < staticCount; ++k)
    {
        const int32 i = statics[k];
        qxBody* b = m_bodies[i];
        assert(b->m_type == staticBody);

        b->SetAwake(true);
        b->m_sweep.center0 = b->m_sweep.center;
        b->m_sweep.angle0 = b->m_sweep.angle;
        StoreBody(i);
        if (slept)
        {
            b->SetAwake(false);
        }
    }
}

void qxIsland::SolveTOI(const qxTimeStep& subStep, int32 toiIndexA, int32 toiIndexB)
{
    assert(toiIndexA < m_bodyCount);
    assert(toiIndexB < m_bodyCount);

    RecordIslandIndices();

    for (int32 i = 0; i < m_bodyCount; ++i)
    {
        qxBody* b = m_bodies[i];
        m_positions[i].center = b->m_sweep.center;
        m_positions[i].angle = b->m_sweep.angle;
        m_velocities[i].linear = b->m_linearVelocity;
        m_velocities[i].angular = b->m_angularVelocity;
    }

    qxContactSolverDef contactSolverDef;
    contactSolverDef.contacts = m_contacts;
    contactSolverDef.count = m_contactCount;
    contactSolverDef.allocator = m_allocator;
    contactSolverDef.step = subStep;
    contactSolverDef.positions = m_positions;
    contactSolverDef.velocities = m_velocities;
    qxContactSolver contactSolver(&contactSolverDef);

    for (int32 i = 0; i < subStep.positionIterations; ++i)
    {
        bool contactsOkay = contactSolver.SolveTOIPositionConstraints(toiIndexA, toiIndexB);
        if (contactsOkay)
        {
            break;
        }
    }

    // The corrected positions become the start of the rest of the step.
    m_bodies[toiIndexA]->m_sweep.center0 = m_positions[toiIndexA].center;
    m_bodies[toiIndexA]->m_sweep.angle0 = m_positions[toiIndexA].angle;
    m_bodies[toiIndexB]->m_sweep.center0 = m_positions[toiIndexB].center;
    m_bodies[toiIndexB]->m_sweep.angle0 = m_positions[toiIndexB].angle;

    // No warm start: the impulses were applied in the discrete step.
    contactSolver.InitializeVelocityConstraints();

    for (int32 i = 0; i < subStep.velocityIterations; ++i)
    {
        contactSolver.SolveVelocityConstraints();
    }

    // The impulses stay out of the manifolds: they belong to a partial step.

    float h = subStep.dt;

    qxIntegratePositions(m_positions, m_velocities, m_bodyCount, h);

    StoreBodies();

    Report(contactSolver.m_velocityConstraints);
}

void qxIsland::StoreBodies()
{
    for (int32 i = 0; i < m_bodyCount; ++i)
    {
        if (m_shareStatic == false || m_bodies[i]->m_type != staticBody)
        {
            StoreBody(i);
        }
    }
}

void qxIsland::StoreBody(int32 i)
{
    qxBody* body = m_bodies[i];
    // The rotation stays valid while the angle keeps its bits (static bodies, bodies at rest).
    const bool turned = qxSameBits(body->m_sweep.angle, m_positions[i].angle) == false;
    body->m_sweep.center = m_positions[i].center;
    body->m_sweep.angle = m_positions[i].angle;
    body->m_linearVelocity = m_velocities[i].linear;
    body->m_angularVelocity = m_velocities[i].angular;
    if (turned)
    {
        body->m_transform.rotation.SetAngle(body->m_sweep.angle);
    }
    body->m_transform.position = body->m_sweep.center - qxMul(body->m_transform.rotation, body->m_sweep.localCenter);
}

void qxIsland::Report(const qxContactVelocityConstraint* constraints)
{
    if (m_listener == nullptr)
    {
        return;
    }

    for (int32 i = 0; i < m_contactCount; ++i)
    {
        qxContactImpulse impulse = qxImpulseOf(constraints[i]);
        m_listener->PostSolve(m_contacts[i], &impulse);
    }
}

void qxIsland::Report(const qxContactImpulse* impulses)
{
    if (m_listener == nullptr)
    {
        return;
    }

    for (int32 i = 0; i < m_contactCount; ++i)
    {
        m_listener->PostSolve(m_contacts[i], impulses + i);
    }
}
