// Bad and extreme input must give a defined outcome: no crash, no endless loop, no NaN or infinity that spreads
// through a world. Random worlds are built and abused from fixed seeds, so every failure reproduces exactly.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/collision/qxCollision.h"
#include "engine/collision/qxDistance.h"
#include "engine/collision/qxTimeOfImpact.h"
#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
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
#include "tests/support/RecordingListener.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/SeededRandom.h"

namespace
{
using qxtest::Finite;
using qxtest::FirstNonFinite;
using qxtest::Random;

// Copies the world's linked list into a vector in list order. The pointers are borrowed, so an
// entry dangles once its body is destroyed. PickBody indexes into this order, so the order is part
// of what makes a seed replay the same way.
std::vector<qxBody*> Bodies(qxWorld* world)
{
    std::vector<qxBody*> bodies;
    for (qxBody* b = world->GetBodyList(); b; b = b->GetNext())
    {
        bodies.push_back(b);
    }
    return bodies;
}

// Takes a snapshot so that a caller can destroy joints while looping over the result. Walking the
// live list would read GetNext from a joint that has just been destroyed.
std::vector<qxJoint*> Joints(qxWorld* world)
{
    std::vector<qxJoint*> joints;
    for (qxJoint* j = world->GetJointList(); j; j = j->GetNext())
    {
        joints.push_back(j);
    }
    return joints;
}

bool Touches(const qxJoint* joint, const qxBody* body)
{
    return joint->GetBodyA() == body || joint->GetBodyB() == body;
}

// A gear must go before the joints it couples; destroying a body destroys its joints, so drop the gears first.
void DestroyGearsOn(qxWorld* world, const qxBody* body, const qxJoint* joint)
{
    // Only gears are destroyed in this loop. AddRandomJoint couples only hinges and sliders, so no
    // gear visited later can refer to one already gone.
    for (qxJoint* j : Joints(world))
    {
        if (j->GetType() != gearJoint)
        {
            continue;
        }
        qxGearJoint* gear = static_cast<qxGearJoint*>(j);
        const qxJoint* j1 = gear->GetJoint1();
        const qxJoint* j2 = gear->GetJoint2();
        // Callers pass either a body or a joint and null for the other. Checking the coupled
        // joints' bodies matters as well as the gear's own: if j1 links P to Q, the gear is
        // attached to Q, yet destroying P takes j1 with it and would leave the gear coupled to a
        // dead joint.
        const bool hit = (joint != nullptr && (j1 == joint || j2 == joint)) ||
                         (body != nullptr && (Touches(j1, body) || Touches(j2, body) || Touches(gear, body)));
        if (hit)
        {
            world->DestroyJoint(gear);
        }
    }
}

// One shape of a random kind and size, from thin slivers and specks to very large pieces.
void AddRandomFixture(Random& rnd, qxBody* body)
{
    // The definition outlives the switch below, but each shape lives only inside its own case.
    // CreateFixture therefore has to be called within that case, while fd.shape still points at a
    // live object.
    qxFixtureDef fd;
    fd.density = rnd.Chance(0.15f) ? 0.0f : rnd.Range(0.1f, 5.0f);
    fd.friction = rnd.Range(0.0f, 1.0f);
    fd.restitution = rnd.Chance(0.2f) ? rnd.Range(0.0f, 1.0f) : 0.0f;
    fd.isSensor = rnd.Chance(0.1f);
    // Index(5) - 2 gives -2 to 2, so negative, zero and positive groups all occur. The category is
    // a single bit out of four: 1, 2, 4 or 8.
    fd.filter.groupIndex = int16(rnd.Index(5) - 2);
    fd.filter.categoryBits = uint16(1u << rnd.Index(4));
    fd.filter.maskBits = rnd.Chance(0.8f) ? uint16(0xFFFF) : uint16(rnd.Next() & 0xFFFF);

    // From a centimetre speck to a 40 m slab.
    const float scales[] = {0.01f, 0.05f, 0.3f, 1.0f, 3.0f, 40.0f};
    const float scale = scales[rnd.Index(6)];
    const qxVec2 offset = rnd.Chance(0.3f) ? rnd.Vec(-scale, scale) : qxVec2(0.0f, 0.0f);

    // Circles, boxes and polygons own two case labels each and so come up twice as often as an
    // edge or a chain, which own one each.
    switch (rnd.Index(8))
    {
    case 0:
    case 1:
    {
        qxCircleShape circle;
        circle.m_radius = rnd.Chance(0.1f) ? 0.0f : scale * rnd.Range(0.2f, 1.0f);
        circle.m_p = offset;
        fd.shape = &circle;
        body->CreateFixture(&fd);
        break;
    }
    case 2:
    case 3:
    {
        qxPolygonShape box;
        float hx = scale * rnd.Range(0.2f, 1.0f);
        float hy = scale * rnd.Range(0.2f, 1.0f);
        if (rnd.Chance(0.3f))
        {
            // The floor keeps tiny slivers from vanishing: a half-width of 20 gives 0.2, while 0.3
            // would give 0.003 and is raised to 0.005.
            hy = qxMax(0.01f * hx, 0.005f); // sliver
        }
        box.SetAsBox(hx, hy, offset, rnd.Range(-3.0f, 3.0f));
        fd.shape = &box;
        body->CreateFixture(&fd);
        break;
    }
    case 4:
    case 5:
    {
        qxVec2 points[qx_polygonVertexCapacity];
        // Yields 3 up to qx_polygonVertexCapacity inclusive, so there are at least three points
        // and the array is never overrun.
        const int32 count = 3 + rnd.Index(qx_polygonVertexCapacity - 2);
        for (int32 i = 0; i < count; ++i)
        {
            points[i] = offset + rnd.Vec(-scale, scale);
        }
        if (rnd.Chance(0.2f))
        {
            // Nearly collinear: a long thin triangle fan.
            for (int32 i = 0; i < count; ++i)
            {
                // Only y is overwritten, and x keeps its random spread. At scale 40 the height
                // factor is 0.004 while x can span up to 80. At small scales the points nearly
                // share one height as well.
                points[i].y = offset.y + 1e-4f * scale * rnd.Unit();
            }
        }
        qxPolygonShape polygon;
        polygon.Set(points, count);
        fd.shape = &polygon;
        body->CreateFixture(&fd);
        break;
    }
    case 6:
    {
        qxEdgeShape edge;
        const qxVec2 v1 = offset + rnd.Vec(-scale, scale);
        // One edge in five has both ends at the same point, which gives it zero length and no
        // direction.
        const qxVec2 v2 = rnd.Chance(0.2f) ? v1 : offset + rnd.Vec(-scale, scale);
        edge.Set(v1, v2);
        fd.shape = &edge;
        body->CreateFixture(&fd);
        break;
    }
    default:
    {
        qxVec2 points[6];
        // Gives 2 to 6 points, which fits the array. Two points can only form an open chain, hence
        // the count test before CreateLoop.
        const int32 count = 2 + rnd.Index(5);
        for (int32 i = 0; i < count; ++i)
        {
            // x advances by scale per vertex while only y is random, so the chain runs steadily to
            // the right and neighbouring vertices cannot coincide.
            points[i] = offset + qxVec2(scale * float(i), scale * rnd.Range(-1.0f, 1.0f));
        }
        qxChainShape chain;
        if (count >= 3 && rnd.Chance(0.5f))
        {
            chain.CreateLoop(points, count);
        }
        else
        {
            chain.CreateChain(points, count);
        }
        fd.shape = &chain;
        body->CreateFixture(&fd);
        break;
    }
    }
}

// Adds a body with zero to three fixtures. Of the ten kinds, 0 to 6 are dynamic, 7 and 8 kinematic
// and 9 static, so about 70, 20 and 10 percent.
qxBody* AddRandomBody(Random& rnd, qxWorld* world)
{
    qxBodyDef bd;
    const int32 kind = rnd.Index(10);
    bd.type = kind < 7 ? dynamicBody : (kind < 9 ? kinematicBody : staticBody);
    bd.position = rnd.Vec(-30.0f, 30.0f);
    bd.angle = rnd.Range(-10.0f, 10.0f);
    // The tier is drawn separately for linear and angular velocity, so a body can stand still and
    // spin at up to 2000, or the reverse. Tier 0 leaves that part of the motion at rest.
    const float speeds[] = {0.0f, 5.0f, 100.0f, 2000.0f};
    bd.linearVelocity = rnd.Vec(-1.0f, 1.0f);
    bd.linearVelocity *= speeds[rnd.Index(4)];
    bd.angularVelocity = rnd.Range(-1.0f, 1.0f) * speeds[rnd.Index(4)];
    bd.linearDamping = rnd.Chance(0.2f) ? rnd.Range(0.0f, 5.0f) : 0.0f;
    bd.angularDamping = rnd.Chance(0.2f) ? rnd.Range(0.0f, 5.0f) : 0.0f;
    bd.bullet = rnd.Chance(0.2f);
    bd.fixedRotation = rnd.Chance(0.1f);
    bd.allowSleep = rnd.Chance(0.8f);
    bd.awake = rnd.Chance(0.9f);
    bd.active = rnd.Chance(0.95f);
    bd.gravityScale = rnd.Chance(0.1f) ? rnd.Range(-2.0f, 2.0f) : 1.0f;
    qxBody* body = world->CreateBody(&bd);
    const int32 fixtures = rnd.Index(4); // none at times: a bare body
    for (int32 i = 0; i < fixtures; ++i)
    {
        AddRandomFixture(rnd, body);
    }
    return body;
}

// Returns null for an empty list, without drawing a random number, so callers must test the result
// before using it.
qxBody* PickBody(Random& rnd, const std::vector<qxBody*>& bodies)
{
    return bodies.empty() ? nullptr : bodies[rnd.Index(int32(bodies.size()))];
}

// Makes one attempt at a joint and may add nothing: there may be fewer than two bodies, no
// suitable neighbour, or no usable pair for a gear. The number of calls is thus an upper bound on
// the number of joints created.
void AddRandomJoint(Random& rnd, qxWorld* world)
{
    std::vector<qxBody*> bodies = Bodies(world);
    if (bodies.size() < 2)
    {
        return;
    }
    // Joints link neighbours: a light body hinged tens of metres from its centre makes the solver's matrices so
    // ill-conditioned that its velocities overflow the float range, which no solver of this kind survives.
    qxBody* a = PickBody(rnd, bodies);
    // Collects the partners allowed for a. The 4 m limit is measured between body positions, not
    // between the surfaces of their shapes, so large bodies may overlap and still qualify or touch
    // and not qualify.
    std::vector<qxBody*> near;
    for (qxBody* b : bodies)
    {
        bool joined = false;
        for (const qxJointLink* link = a->GetJointList(); link; link = link->next)
        {
            joined = joined || link->other == b;
        }
        // One joint per pair: two joints fighting over one pair (a hinge and a slider, say) is a contradiction
        // the position solver cannot settle, and its corrections grow without bound.
        if (b != a && !joined && qxDistance(a->GetPosition(), b->GetPosition()) < 4.0f)
        {
            near.push_back(b);
        }
    }
    qxBody* b = PickBody(rnd, near);
    if (b == nullptr)
    {
        return;
    }
    const qxVec2 pa = a->GetPosition();
    const qxVec2 pb = b->GetPosition();
    // Anchors at the same point at times: zero-length distance and rope joints, coincident pulley anchors.
    const qxVec2 anchor = rnd.Chance(0.2f) ? pa : pa + rnd.Vec(-1.0f, 1.0f);
    // The zero axis gives sliders and wheels a direction that cannot be normalised. Anchor, axis
    // and collide are drawn before the joint kind is known, so they use up random numbers even for
    // kinds that ignore them; moving these draws would change what each seed builds.
    const qxVec2 axis = rnd.Chance(0.1f) ? qxVec2(0.0f, 0.0f) : rnd.Vec(-1.0f, 1.0f);
    const bool collide = rnd.Chance(0.3f);

    switch (rnd.Index(10))
    {
    case 0:
    {
        qxRevoluteJointDef jd;
        jd.Initialize(a, b, anchor);
        jd.enableLimit = rnd.Chance(0.5f);
        // The two ranges overlap, so the limits may come out reversed, such as a lower of 0.4 with
        // an upper of -0.3. One time in five they are equal, which leaves the hinge no room to
        // turn. The slider below draws its limits the same way.
        jd.lowerAngle = rnd.Range(-2.0f, 0.5f);
        jd.upperAngle = rnd.Chance(0.2f) ? jd.lowerAngle : rnd.Range(-0.5f, 2.0f);
        jd.enableMotor = rnd.Chance(0.5f);
        jd.motorSpeed = rnd.Range(-50.0f, 50.0f);
        jd.maxMotorTorque = rnd.Range(0.0f, 1e4f);
        jd.collideConnected = collide;
        world->CreateJoint(&jd);
        break;
    }
    case 1:
    {
        qxPrismaticJointDef jd;
        jd.Initialize(a, b, anchor, axis);
        jd.enableLimit = rnd.Chance(0.5f);
        jd.lowerTranslation = rnd.Range(-2.0f, 0.5f);
        jd.upperTranslation = rnd.Chance(0.2f) ? jd.lowerTranslation : rnd.Range(-0.5f, 2.0f);
        jd.enableMotor = rnd.Chance(0.5f);
        jd.motorSpeed = rnd.Range(-50.0f, 50.0f);
        jd.maxMotorForce = rnd.Range(0.0f, 1e4f);
        jd.collideConnected = collide;
        world->CreateJoint(&jd);
        break;
    }
    case 2:
    {
        qxDistanceJointDef jd;
        jd.Initialize(a, b, anchor, rnd.Chance(0.2f) ? anchor : pb);
        // Half of these joints get a frequency of exactly zero and the rest a positive one, so
        // both settings are exercised. The wheel and weld joints mix in zeros likewise.
        jd.frequencyHz = rnd.Chance(0.5f) ? 0.0f : rnd.Range(0.1f, 30.0f);
        jd.dampingRatio = rnd.Range(0.0f, 2.0f);
        jd.collideConnected = collide;
        world->CreateJoint(&jd);
        break;
    }
    case 3:
    {
        qxPulleyJointDef jd;
        // The ground anchors sit 0 to 5 above the bodies. The ratio passed below starts at 0.2, so
        // it is never zero or negative.
        const qxVec2 ga = pa + qxVec2(0.0f, rnd.Range(0.0f, 5.0f));
        const qxVec2 gb = pb + qxVec2(0.0f, rnd.Range(0.0f, 5.0f));
        jd.Initialize(a, b, ga, gb, anchor, pb, rnd.Range(0.2f, 5.0f));
        jd.collideConnected = collide;
        world->CreateJoint(&jd);
        break;
    }
    case 4:
    {
        // Both ends are ordinary random bodies. The target starts within 2 of b on each axis, and
        // Mutate may later drag it much further away.
        qxMouseJointDef jd;
        jd.bodyA = a;
        jd.bodyB = b;
        jd.target = pb + rnd.Vec(-2.0f, 2.0f);
        jd.maxForce = rnd.Range(0.0f, 1e5f);
        jd.frequencyHz = rnd.Chance(0.1f) ? 0.0f : rnd.Range(0.5f, 30.0f);
        jd.dampingRatio = rnd.Range(0.0f, 2.0f);
        world->CreateJoint(&jd);
        break;
    }
    case 5:
    {
        qxWheelJointDef jd;
        jd.Initialize(a, b, anchor, axis);
        jd.enableMotor = rnd.Chance(0.5f);
        jd.motorSpeed = rnd.Range(-50.0f, 50.0f);
        jd.maxMotorTorque = rnd.Range(0.0f, 1e4f);
        jd.frequencyHz = rnd.Chance(0.3f) ? 0.0f : rnd.Range(0.1f, 30.0f);
        jd.dampingRatio = rnd.Range(0.0f, 2.0f);
        jd.collideConnected = collide;
        world->CreateJoint(&jd);
        break;
    }
    case 6:
    {
        qxWeldJointDef jd;
        jd.Initialize(a, b, anchor);
        jd.frequencyHz = rnd.Chance(0.5f) ? 0.0f : rnd.Range(0.1f, 30.0f);
        jd.dampingRatio = rnd.Range(0.0f, 2.0f);
        jd.collideConnected = collide;
        world->CreateJoint(&jd);
        break;
    }
    case 7:
    {
        qxFrictionJointDef jd;
        jd.Initialize(a, b, anchor);
        jd.maxForce = rnd.Range(0.0f, 1e3f);
        jd.maxTorque = rnd.Range(0.0f, 1e3f);
        jd.collideConnected = collide;
        world->CreateJoint(&jd);
        break;
    }
    case 8:
    {
        qxRopeJointDef jd;
        jd.bodyA = a;
        jd.bodyB = b;
        // The anchor is a world point and has to be converted to a's local frame, because the
        // fields are filled in directly here without an Initialize call. On b the rope is tied to
        // the local origin.
        jd.localAnchorA = a->GetLocalPoint(anchor);
        jd.localAnchorB.SetZero();
        jd.maxLength = rnd.Chance(0.2f) ? 0.0f : rnd.Range(0.1f, 10.0f);
        jd.collideConnected = collide;
        world->CreateJoint(&jd);
        break;
    }
    default:
    {
        // A gear over two hinges or sliders; its bodies are the second bodies of the joints it couples.
        std::vector<qxJoint*> candidates;
        for (qxJoint* j : Joints(world))
        {
            if (j->GetType() == revoluteJoint || j->GetType() == prismaticJoint)
            {
                candidates.push_back(j);
            }
        }
        if (candidates.size() < 2)
        {
            break;
        }
        qxJoint* j1 = candidates[rnd.Index(int32(candidates.size()))];
        qxJoint* j2 = candidates[rnd.Index(int32(candidates.size()))];
        // The two picks are independent and can land on the same joint. Two different joints can
        // also share their second body, which would gear that body to itself. Either way the
        // attempt is dropped.
        if (j1 == j2 || j1->GetBodyB() == j2->GetBodyB())
        {
            break;
        }
        qxGearJointDef jd;
        jd.joint1 = j1;
        jd.joint2 = j2;
        // The gear ignores the a and b chosen above, which only decide whether this case is
        // reached. It can therefore link bodies more than 4 m apart, or a pair that already shares
        // a joint.
        jd.bodyA = j1->GetBodyB();
        jd.bodyB = j2->GetBodyB();
        jd.ratio = rnd.Chance(0.1f) ? 0.0f : rnd.Range(-3.0f, 3.0f);
        world->CreateJoint(&jd);
        break;
    }
    }
}

// One random change between steps.
void Mutate(Random& rnd, qxWorld* world)
{
    // The list holds every body, including the static box from BuildStatics, so the surroundings
    // can also be destroyed, moved or given another type. An emptied world yields a null body,
    // hence the null checks in the cases below.
    std::vector<qxBody*> bodies = Bodies(world);
    qxBody* body = PickBody(rnd, bodies);
    switch (rnd.Index(17))
    {
    case 0:
        AddRandomBody(rnd, world);
        break;
    case 1:
        AddRandomJoint(rnd, world);
        break;
    case 2:
        if (body != nullptr)
        {
            DestroyGearsOn(world, body, nullptr);
            world->DestroyBody(body);
        }
        break;
    case 3:
    {
        // The chosen joint serves only as an address until it is found again in the live list, so
        // it is not dereferenced if it has already been destroyed.
        std::vector<qxJoint*> joints = Joints(world);
        if (!joints.empty())
        {
            qxJoint* joint = joints[rnd.Index(int32(joints.size()))];
            DestroyGearsOn(world, nullptr, joint);
            // The gear itself may just have gone.
            for (qxJoint* j = world->GetJointList(); j; j = j->GetNext())
            {
                if (j == joint)
                {
                    world->DestroyJoint(joint);
                    // Leaving the loop at once is required: j is the joint just destroyed, and the
                    // loop step would call GetNext on it.
                    break;
                }
            }
        }
        break;
    }
    case 4:
        if (body != nullptr && body->GetFixtureList() != nullptr)
        {
            // Removes the head of the list only. Repeated hits can strip a body of all its
            // fixtures while it stays in the world.
            body->DestroyFixture(body->GetFixtureList());
        }
        break;
    case 5:
        if (body != nullptr)
        {
            AddRandomFixture(rnd, body);
        }
        break;
    case 6:
        if (body != nullptr)
        {
            // A jointed body moves only a little: kilometres from its partner, the lever arm overflows the solver.
            const float reach[] = {1.0f, 1e4f, 1e6f, 1e9f};
            // With one choice the index can only be 0, which selects a reach of 1. A body without
            // joints may draw any of the four, up to 1e9.
            const int32 choices = body->GetJointList() != nullptr ? 1 : 4;
            body->SetTransform(reach[rnd.Index(choices)] * rnd.Vec(-1.0f, 1.0f), rnd.Range(-1e3f, 1e3f));
        }
        break;
    case 7:
        if (body != nullptr)
        {
            // The cast relies on the three body types being numbered 0 to 2. The draw may also
            // repeat the current type, so setting an unchanged type is covered too.
            body->SetType(qxBodyType(rnd.Index(3)));
        }
        break;
    case 8:
        if (body != nullptr)
        {
            body->SetActive(!body->IsActive());
        }
        break;
    case 9:
        if (body != nullptr && body->GetFixtureList() != nullptr)
        {
            // The mask is fully random here, without the bias towards 0xFFFF used for new
            // fixtures, so a pair already in contact may lose its permission to collide.
            qxFilter filter;
            filter.groupIndex = int16(rnd.Index(5) - 2);
            filter.categoryBits = uint16(1u << rnd.Index(4));
            filter.maskBits = uint16(rnd.Next() & 0xFFFF);
            body->GetFixtureList()->SetFilterData(filter);
        }
        break;
    case 10:
        if (body != nullptr && body->GetFixtureList() != nullptr)
        {
            qxFixture* f = body->GetFixtureList();
            f->SetSensor(!f->IsSensor());
        }
        break;
    case 11:
        if (body != nullptr)
        {
            // At the top tier, the 0.25 step in RunFuzz asks for a move of up to 2500 per axis in
            // a single step.
            const float speeds[] = {1.0f, 100.0f, 1e4f};
            const float speed = speeds[rnd.Index(3)];
            body->SetLinearVelocity(rnd.Vec(-speed, speed));
            body->SetAngularVelocity(rnd.Range(-speed, speed));
        }
        break;
    case 12:
        if (body != nullptr)
        {
            // The impulse acts up to 1 away from the centre of mass on each axis, so it usually
            // adds spin as well as speed. The force acts at the body's position, which can differ
            // from the centre of mass when fixtures are offset.
            body->ApplyLinearImpulse(rnd.Vec(-1e3f, 1e3f), body->GetWorldCenter() + rnd.Vec(-1.0f, 1.0f));
            body->ApplyTorque(rnd.Range(-1e4f, 1e4f));
            body->ApplyForce(rnd.Vec(-1e4f, 1e4f), body->GetPosition());
        }
        break;
    case 13:
        if (body != nullptr)
        {
            body->SetBullet(!body->IsBullet());
            body->SetAwake(rnd.Chance(0.5f));
        }
        break;
    case 14:
        if (body != nullptr && body->GetFixtureList() != nullptr)
        {
            body->GetFixtureList()->SetDensity(rnd.Chance(0.3f) ? 0.0f : rnd.Range(0.1f, 10.0f));
            // Must follow SetDensity so that the new density reaches the body's mass. A density of
            // zero on the only fixture leaves a dynamic body with no mass from its shapes.
            body->ResetMassData();
        }
        break;
    case 15:
        // A mouse joint's target yanked far away.
        for (qxJoint* j = world->GetJointList(); j; j = j->GetNext())
        {
            if (j->GetType() == mouseJoint)
            {
                qxMouseJoint* mouse = static_cast<qxMouseJoint*>(j);
                // The shift is relative to the current target, so repeated hits add up and the
                // target can wander well beyond 1000. Only the first mouse joint in the list is
                // moved.
                mouse->SetTarget(mouse->GetTarget() + rnd.Vec(-1e3f, 1e3f));
                break;
            }
        }
        break;
    default:
        // The four switches are drawn independently and stay in force until this case comes up
        // again, so long stretches run under unusual combinations.
        world->SetAllowSleeping(rnd.Chance(0.7f));
        world->SetWarmStarting(rnd.Chance(0.8f));
        world->SetContinuousPhysics(rnd.Chance(0.8f));
        world->SetSubStepping(rnd.Chance(0.2f));
        break;
    }
}

void BuildStatics(Random& rnd, qxWorld* world)
{
    qxtest::AddGround(world, 60.0f, -20.0f);

    qxBodyDef bd;
    qxBody* box = world->CreateBody(&bd);
    // The loop spans 100 by 85. Random bodies start within 30 of the origin on each axis, so all
    // fit sideways, but those with y below -25 begin underneath its floor.
    const qxVec2 loop[] = {qxVec2(-50.0f, -25.0f), qxVec2(50.0f, -25.0f), qxVec2(50.0f, 60.0f), qxVec2(-50.0f, 60.0f)};
    qxChainShape chain;
    chain.CreateLoop(loop, 4);
    box->CreateFixture(&chain, 0.0f);

    for (int32 i = 0; i < 3; ++i)
    {
        qxPolygonShape plate;
        // The plates are only 0.1 thick. A body at speed 100 covers about 1.67 in a 1/60 step,
        // enough to pass a plate completely between two positions.
        plate.SetAsBox(rnd.Range(1.0f, 8.0f), 0.05f, rnd.Vec(-30.0f, 30.0f), rnd.Range(-1.0f, 1.0f));
        box->CreateFixture(&plate, 0.0f);
    }
}

// One test case. The joints value counts attempts, and steps is a maximum because a run ends early
// at the first fault.
struct FuzzRun
{
    uint64_t seed;
    int32 bodies;
    int32 joints;
    int32 steps;
};

// Steps a random world with random changes and awkward step arguments. Stops at the first non-finite state and
// says where it happened.
std::string RunFuzz(const FuzzRun& run)
{
    // This one generator drives the building, the changes and the step arguments. An added,
    // removed or reordered draw anywhere shifts all later values, and the existing seeds then
    // describe different worlds.
    Random rnd(run.seed);
    std::unique_ptr<qxWorld> world(new qxWorld(qxVec2(0.0f, -10.0f)));
    RecordingListener listener;
    world->SetContactListener(&listener);
    world->SetDestructionListener(&listener);

    BuildStatics(rnd, world.get());
    for (int32 i = 0; i < run.bodies; ++i)
    {
        AddRandomBody(rnd, world.get());
    }
    for (int32 i = 0; i < run.joints; ++i)
    {
        AddRandomJoint(rnd, world.get());
    }

    // Listing 1/60 three times gives it three chances in eight. Each other entry has one,
    // including a zero step, a negative step, a tiny one and a very long one.
    const float steps[] = {1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 30.0f, 0.0f, -1.0f / 60.0f, 1e-6f, 0.25f};
    for (int32 step = 0; step < run.steps; ++step)
    {
        if (rnd.Chance(0.5f))
        {
            Mutate(rnd, world.get());
        }
        const float dt = steps[rnd.Index(8)];
        // One step in ten runs with no velocity iterations; the others use 1 to 10. Position
        // iterations are drawn separately, so both can be zero in the same step.
        const int32 velocityIterations = rnd.Chance(0.1f) ? 0 : 1 + rnd.Index(10);
        const int32 positionIterations = rnd.Chance(0.1f) ? 0 : 1 + rnd.Index(5);
        world->Step(dt, velocityIterations, positionIterations);
        listener.Clear();

        // Checking after each step, not once at the end, pins the report to the step where a bad
        // value first appears, before it spreads to other bodies.
        const std::string fault = FirstNonFinite(world.get());
        if (!fault.empty())
        {
            std::ostringstream out;
            out << "seed " << run.seed << " step " << step << " dt " << dt << ": " << fault;
            return out.str();
        }
    }

    // The world is still usable: queries, rays and a dump run over whatever is left.
    struct CountQuery : qxQueryCallback
    {
        bool ReportFixture(qxFixture*) override
        {
            ++count;
            return true;
        }
        int32 count = 0;
    } query;
    qxAABB everywhere;
    // The box reaches ten times further than the 1e9 that Mutate may throw a body, so far-flung
    // bodies are still within its bounds.
    everywhere.lower.Set(-1e10f, -1e10f);
    everywhere.upper.Set(1e10f, 1e10f);
    world->QueryAABB(&query, everywhere);

    struct AllRays : qxRayCastCallback
    {
        float ReportFixture(qxFixture*, const qxVec2& point, const qxVec2& normal, float fraction) override
        {
            // The flag is sticky: after one bad hit it stays false, whatever later hits report.
            finite = finite && Finite(point) && Finite(normal) && Finite(fraction);
            return 1.0f;
        }
        bool finite = true;
    } rays;
    world->RayCast(&rays, qxVec2(-100.0f, -7.0f), qxVec2(100.0f, 13.0f));
    // The last step already passed the state check, so a failure here points at the ray cast's own
    // arithmetic or at data that check does not cover.
    if (!rays.finite)
    {
        return "ray cast reported a non-finite hit";
    }
    return std::string();
}

// Holds no state of its own. Each run builds its own world from its seed, so the cases can run
// alone or in any order.
class RandomWorldTest : public ::testing::TestWithParam<FuzzRun>
{
};

TEST_P(RandomWorldTest, StaysFiniteAndTerminates)
{
    // Comparing the text instead of a flag puts seed, step and fault straight into the failure
    // output. An endless loop trips no assertion; it shows up as a test that does not finish.
    EXPECT_EQ("", RunFuzz(GetParam()));
}

// Dense piles with many joints, and long sparse runs with many changes.
const FuzzRun kFuzzRuns[] = {
    {1, 30, 10, 150}, {2, 30, 10, 150},  {3, 30, 10, 150},  {4, 30, 10, 150},  {5, 30, 10, 150},
    {6, 30, 10, 150}, {7, 30, 10, 150},  {8, 30, 10, 150},  {9, 60, 30, 80},   {10, 60, 30, 80},
    {11, 60, 30, 80}, {12, 60, 30, 80},  {13, 10, 4, 400},  {14, 10, 4, 400},  {15, 10, 4, 400},
    {16, 10, 4, 400}, {17, 20, 20, 200}, {18, 20, 20, 200}, {19, 20, 20, 200}, {20, 20, 20, 200},
};

// The seed becomes the test name's suffix, as in seed7, so a failing run can be picked out with a
// filter. GoogleTest requires these names to be unique, so every entry in the table needs a
// different seed.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomWorldTest, ::testing::ValuesIn(kFuzzRuns),
                         [](const ::testing::TestParamInfo<FuzzRun>& info)
                         { return "seed" + std::to_string(info.param.seed); });

} // namespace
