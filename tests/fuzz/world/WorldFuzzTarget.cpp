// Fuzz target: the bytes are a program of world operations (bodies, fixtures with shapes of arbitrary floats,
// joints, destruction, steps, queries and ray casts whose callbacks destroy what they find, listeners that misuse
// the world). Numbers come either from a small range or as raw float bits. The engine refuses numbers that are not
// finite with an assertion in these builds, so the program hands such input only to the public checks and skips the
// call they refuse, exactly as a careful caller would; everything else goes to the world as it is. With
// QX_FUZZ_CHECK_FINITE set, the world must also hold finite numbers only after the program.

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/qorvath.h"

namespace
{
// Reads the fuzzer's bytes; past the end it yields zeros, so every input is a complete program.
class ByteReader
{
public:
    // Keeps the pointer without taking ownership, so the buffer has to outlive the reader.
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Done() const { return m_offset >= m_size; }

    // The offset stops at the size: once the input is used up, further calls return 0 and leave
    // the state alone, which is what lets an operation that runs dry halfway still finish.
    uint8_t Byte() { return m_offset < m_size ? m_data[m_offset++] : 0; }

    // Folds one byte into 0..count-1 by remainder, so byte 200 with count 12 gives 8. A count of
    // zero or less returns 0 without using a byte. Since a single byte is read, results above 255
    // are out of reach, whatever the count.
    int32 Index(int32 count) { return count > 0 ? int32(Byte()) % count : 0; }

    // Takes the low bit of one byte; after the end of the input it is false.
    bool Flag() { return (Byte() & 1) != 0; }

    // Mostly a number of moderate size; sometimes a special value, or raw float bits. Raw bits that make a finite
    // number are folded back to moderate size: what the world must refuse is what is not finite or is subnormal,
    // while finite numbers near the end of the float range overflow any arithmetic and are no test of it.
    float Number(float scale = 8.0f)
    {
        // The first byte picks the class of number: 0..229 a moderate value, 230..244 a table
        // entry, 245..255 raw bits. After the end of the input it reads as 0, so the result comes
        // from Moderate and is -scale, not zero.
        uint8_t kind = Byte();
        if (kind < 230)
        {
            return Moderate(scale);
        }
        if (kind < 245)
        {
            // The table holds 15 entries to match the 15 values of kind from 230 to 244; changing
            // its length means moving the 245 bound as well. 1e-40f and -1e-42f are subnormal. The
            // entries are returned as they stand, without the scale.
            static const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-3f, 0.25f, 1e-40f, -1e-42f,
                                             0.1f, -0.1f, 0.5f, 2.0f,  -2.0f, 3.0f,  -0.5f};
            return specials[kind - 230];
        }
        uint32_t bits =
            uint32_t(Byte()) | (uint32_t(Byte()) << 8) | (uint32_t(Byte()) << 16) | (uint32_t(Byte()) << 24);
        float value;
        // Copying the bytes reinterprets the bits as a float without breaking the aliasing rules.
        std::memcpy(&value, &bits, sizeof(value));
        // Zero and subnormals fail the FLT_MIN test and infinities and NaNs fail the first one, so
        // those are the values that reach the final return unchanged.
        if (std::isfinite(value) && std::fabs(value) >= FLT_MIN)
        {
            // Maps the low 16 bits to the range from -scale to just under scale. The bits of 1.0f,
            // 0x3F800000, have a low half of 0 and so become -8 at the default scale.
            return scale * (float(bits & 0xFFFF) - 32768.0f) / 32768.0f;
        }
        return value;
    }

    float Moderate(float scale)
    {
        int32 raw = int32(Byte()) | (int32(Byte()) << 8);
        // Two bytes give 0..65535, which is shifted and scaled to at least -scale and just under
        // scale: raw 32768 gives 0, and raw 49152 at scale 8 gives 4.
        return scale * (float(raw - 32768) / 32768.0f);
    }

    qxVec2 Vec(float scale = 8.0f)
    {
        // Both components go through named locals because C++ leaves the evaluation order of
        // constructor arguments open; the same input must give the same vector with any compiler.
        float x = Number(scale);
        float y = Number(scale);
        return qxVec2(x, y);
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_offset = 0;
};

// Subnormal numbers pass this test. Where they matter, the callers add qxIsNormalOrZero.
bool Finite(float x)
{
    return std::isfinite(x);
}

bool Finite(const qxVec2& v)
{
    return Finite(v.x) && Finite(v.y);
}

// Keeps the program's handles in step with the world: joints and fixtures go when the world says goodbye.
class Harness : public qxDestructionListener, public qxContactListener
{
public:
    // The harness keeps a reference to the reader, because the listener callbacks draw from the
    // same byte stream as the main loop.
    explicit Harness(ByteReader& in) : m_in(in), m_world(qxVec2(0.0f, -10.0f))
    {
        // Registered before the first body exists, so joints that go along with a destroyed body
        // are reported from the start.
        m_world.SetDestructionListener(this);
        m_world.SetContactListener(this);
    }

    // Decodes and runs the program one operation at a time, then steps the world a few more times.
    // The world's callbacks read bytes too, so what happens inside a step or query shifts the
    // meaning of the bytes that follow.
    void Run()
    {
        static const bool trace = std::getenv("QX_FUZZ_TRACE") != nullptr;
        // The cap bounds the time spent on a long input, and also keeps the handle lists below 256
        // entries, so that the one byte Index reads can reach each of them. The end of input is
        // tested between operations, not within one.
        for (int32 op = 0; op < 96 && !m_in.Done(); ++op)
        {
            // One byte picks the operation by remainder of 12, and repeated case labels act as
            // weights: byte 19 gives 7, a step. Values 10 and 11 fall to the default, Change.
            int32 kind = m_in.Index(12);
            if (trace)
            {
                std::fprintf(stderr, "op %d kind %d bodies %d joints %d\n", op, kind, m_world.GetBodyCount(),
                             m_world.GetJointCount());
                // The state is printed before the operation runs, so after a crash the last block
                // in the log describes the world that the failing operation was given.
                for (const qxBody* b = m_world.GetBodyList(); b; b = b->GetNext())
                {
                    std::fprintf(stderr, "  body type %d p=(%g, %g) a=%g v=(%g, %g) w=%g m=%g I=%g fixtures %d\n",
                                 int(b->GetType()), b->GetPosition().x, b->GetPosition().y, b->GetAngle(),
                                 b->GetLinearVelocity().x, b->GetLinearVelocity().y, b->GetAngularVelocity(),
                                 b->GetMass(), b->GetInertia(), b->GetFixtureCount());
                }
            }
            switch (kind)
            {
            case 0:
            case 1:
                CreateBody();
                break;
            case 2:
            case 3:
                CreateFixture();
                break;
            case 4:
                CreateJoint();
                break;
            case 5:
                Destroy();
                break;
            case 6:
            case 7:
                Step();
                break;
            case 8:
                Query();
                break;
            case 9:
                Ray();
                break;
            default:
                Change();
                break;
            }
        }
        // Lets edits made at the end of the program be simulated too. Contacts in these steps
        // still call Misuse, which reads any remaining bytes, or zeros once there are none.
        for (int32 i = 0; i < 4; ++i)
        {
            m_world.Step(1.0f / 60.0f, 8, 3);
        }

        // Memory errors, undefined behaviour and failed assertions end every run. A NaN that finite input can
        // still produce (extreme mass ratios in a joint, say) is looked for only when asked.
        static const bool checkFinite = std::getenv("QX_FUZZ_CHECK_FINITE") != nullptr;
        if (checkFinite)
        {
            CheckFinite();
        }
    }

    // A joint can go because one of its bodies was destroyed. Without this its pointer would stay
    // in m_joints and be handed to a later gear definition, setter or DestroyJoint call.
    void SayGoodbye(qxJoint* joint) override { Erase(m_joints, joint); }
    // Nothing to do, as no fixture pointers are stored; operations look fixtures up through their
    // body when they need one.
    void SayGoodbye(qxFixture*) override {}

    // Listeners try what a careless user does; the world is locked, so all of it must be ignored.
    void BeginContact(qxContact* contact) override { Misuse(contact); }
    void EndContact(qxContact* contact) override { Misuse(contact); }

    // The world's queries: the callbacks destroy part of what they find, which the world does when they end.
    bool ReportFixture(qxFixture* fixture)
    {
        // The flag is read before the continue decision below, and both are read on each call, so
        // a fixture costs two bytes here whichever way they fall.
        if (m_in.Flag())
        {
            RequestDestroy(fixture->GetBody());
        }
        // A remainder of 0 asks the box query to stop, roughly one time in eight. With the input
        // used up this is the answer at the first fixture.
        return m_in.Index(8) != 0;
    }

private:
    // Removes the item by moving the last one into its place, so the order of the list changes. An
    // absent item is ignored, which makes a second removal harmless. Only addresses are compared,
    // so the pointer may refer to an object that is already gone.
    template <typename T> static void Erase(std::vector<T*>& items, const T* item)
    {
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (items[i] == item)
            {
                items[i] = items.back();
                items.pop_back();
                return;
            }
        }
    }

    // Returns null when there are no bodies, and then uses no byte.
    qxBody* PickBody() { return m_bodies.empty() ? nullptr : m_bodies[size_t(m_in.Index(int32(m_bodies.size())))]; }

    void CreateBody()
    {
        qxBodyDef def;
        // The remainder of 3 is cast straight to the enum, so it relies on the body types having
        // the values 0 to 2.
        def.type = qxBodyType(m_in.Index(3));
        def.position = m_in.Vec(20.0f);
        def.angle = m_in.Number(4.0f);
        def.linearVelocity = m_in.Vec(30.0f);
        def.angularVelocity = m_in.Number(10.0f);
        def.linearDamping = m_in.Number(1.0f);
        def.angularDamping = m_in.Number(1.0f);
        def.gravityScale = m_in.Number(2.0f);
        def.bullet = m_in.Flag();
        def.fixedRotation = m_in.Flag();
        // Inactive about one time in eight, so most bodies take part in the simulation.
        def.active = m_in.Index(8) != 0;
        // The whole definition is read before it is judged, so a refused body uses the bytes of
        // its fields and the next operation starts behind them.
        if (!qxIsValid(def))
        {
            return;
        }
        qxBody* body = m_world.CreateBody(&def);
        // The handle is stored only for a body that was really created; the other operations use
        // the entries of m_bodies without a null test.
        if (body)
        {
            m_bodies.push_back(body);
        }
    }

    void CreateFixture()
    {
        qxBody* body = PickBody();
        if (body == nullptr)
        {
            return;
        }

        // The shapes are declared outside the switch because the chosen one is used through a
        // pointer until the end of the function.
        qxCircleShape circle;
        qxEdgeShape edge;
        qxPolygonShape polygon;
        qxChainShape chain;
        qxShape* shape = nullptr;
        switch (m_in.Index(5))
        {
        case 0:
            // The radius can be negative, zero or not finite; the check on the finished definition
            // decides whether it is used.
            circle.m_radius = m_in.Number(2.0f);
            circle.m_p = m_in.Vec(2.0f);
            shape = &circle;
            break;
        case 1:
        {
            qxVec2 v1 = m_in.Vec(10.0f);
            qxVec2 v2 = m_in.Vec(10.0f);
            edge.Set(v1, v2);
            shape = &edge;
            break;
        }
        case 2:
        {
            float hx = m_in.Number(2.0f);
            float hy = m_in.Number(2.0f);
            if (m_in.Flag())
            {
                polygon.SetAsBox(hx, hy);
            }
            else
            {
                qxVec2 center = m_in.Vec(2.0f);
                polygon.SetAsBox(hx, hy, center, m_in.Number(4.0f));
            }
            shape = &polygon;
            break;
        }
        case 3:
        {
            qxVec2 points[qx_polygonVertexCapacity + 2];
            // The count runs from 0 to the capacity plus 2, so both too few and too many points
            // are tried. The largest count exactly fills the array; the two sizes have to change
            // together.
            int32 count = m_in.Index(qx_polygonVertexCapacity + 3);
            for (int32 i = 0; i < count; ++i)
            {
                points[i] = m_in.Vec(2.0f);
            }
            polygon.Set(points, count);
            shape = &polygon;
            break;
        }
        default:
        {
            qxVec2 points[12];
            // Gives 2 to 12 points, the upper end being the array's size.
            int32 count = 2 + m_in.Index(11);
            for (int32 i = 0; i < count; ++i)
            {
                // Repeated points are common in hand-made chains.
                points[i] = (i > 0 && m_in.Index(4) == 0) ? points[i - 1] : m_in.Vec(10.0f);
            }
            // Loops are tried from three points up. For two points the flag is not read, so such a
            // chain uses one byte less.
            if (count >= 3 && m_in.Flag())
            {
                chain.CreateLoop(points, count);
            }
            else
            {
                chain.CreateChain(points, count);
            }
            shape = &chain;
            break;
        }
        }

        qxFixtureDef def;
        def.shape = shape;
        // Zero density gets a weight of its own, about one in four; otherwise the value may also
        // be negative.
        def.density = m_in.Index(4) == 0 ? 0.0f : m_in.Number(4.0f);
        def.friction = m_in.Number(1.0f);
        def.restitution = m_in.Number(1.0f);
        def.isSensor = m_in.Index(8) == 0;
        if (std::getenv("QX_FUZZ_TRACE"))
        {
            std::fprintf(stderr, "fixture kind %d radius %g density %g valid %d\n", int(shape->GetType()),
                         shape->m_radius, def.density, int(qxIsValid(def)));
            if (shape == &polygon)
            {
                for (int32 i = 0; i < polygon.m_count; ++i)
                {
                    std::fprintf(stderr, "  v (%.9g, %.9g) n (%.9g, %.9g)\n", polygon.m_vertices[i].x,
                                 polygon.m_vertices[i].y, polygon.m_normals[i].x, polygon.m_normals[i].y);
                }
            }
            if (shape == &edge)
            {
                std::fprintf(stderr, "  edge (%.9g, %.9g) (%.9g, %.9g)\n", edge.m_vertex1.x, edge.m_vertex1.y,
                             edge.m_vertex2.x, edge.m_vertex2.y);
            }
            if (shape == &circle)
            {
                std::fprintf(stderr, "  circle (%.9g, %.9g)\n", circle.m_p.x, circle.m_p.y);
            }
        }
        // The same check covers the shape and the material numbers. The new fixture's pointer is
        // dropped, since fixtures are found again through the body.
        if (qxIsValid(def))
        {
            body->CreateFixture(&def);
        }
    }

    void CreateJoint()
    {
        // Both picks can return the same body; the check on the finished definition has to deal
        // with that case.
        qxBody* a = PickBody();
        qxBody* b = PickBody();
        if (a == nullptr || b == nullptr)
        {
            return;
        }

        // Anchor and axis are read for each joint kind, used or not, so the byte that selects the
        // kind comes after the same reads whatever it selects.
        qxVec2 anchor = m_in.Vec(20.0f);
        qxVec2 axis = m_in.Vec(1.0f);
        // One definition of each kind lives here so that def can point at the chosen one after the
        // switch has ended.
        qxRevoluteJointDef revolute;
        qxPrismaticJointDef prismatic;
        qxDistanceJointDef distance;
        qxPulleyJointDef pulley;
        qxMouseJointDef mouse;
        qxGearJointDef gear;
        qxWheelJointDef wheel;
        qxWeldJointDef weld;
        qxFrictionJointDef friction;
        qxRopeJointDef rope;
        qxJointDef* def = nullptr;
        switch (m_in.Index(10))
        {
        case 0:
            revolute.Initialize(a, b, anchor);
            revolute.enableLimit = m_in.Flag();
            // The limits are drawn independently, so the lower one can be above the upper one.
            revolute.lowerAngle = m_in.Number(3.0f);
            revolute.upperAngle = m_in.Number(3.0f);
            revolute.enableMotor = m_in.Flag();
            revolute.motorSpeed = m_in.Number(10.0f);
            revolute.maxMotorTorque = m_in.Number(100.0f);
            def = &revolute;
            break;
        case 1:
            prismatic.Initialize(a, b, anchor, axis);
            prismatic.enableLimit = m_in.Flag();
            prismatic.lowerTranslation = m_in.Number(3.0f);
            prismatic.upperTranslation = m_in.Number(3.0f);
            prismatic.enableMotor = m_in.Flag();
            prismatic.motorSpeed = m_in.Number(10.0f);
            prismatic.maxMotorForce = m_in.Number(100.0f);
            def = &prismatic;
            break;
        case 2:
            distance.Initialize(a, b, anchor, m_in.Vec(20.0f));
            distance.frequencyHz = m_in.Number(8.0f);
            distance.dampingRatio = m_in.Number(2.0f);
            def = &distance;
            break;
        case 3:
        {
            // These two are read into locals first, leaving a single read inside the call below;
            // several reads among the arguments would have no fixed order.
            qxVec2 groundB = m_in.Vec(20.0f);
            qxVec2 anchorB = m_in.Vec(20.0f);
            pulley.Initialize(a, b, anchor, groundB, a->GetPosition(), anchorB, m_in.Number(3.0f));
            def = &pulley;
            break;
        }
        case 4:
            mouse.bodyA = a;
            mouse.bodyB = b;
            mouse.target = anchor;
            mouse.maxForce = m_in.Number(1000.0f);
            mouse.frequencyHz = m_in.Number(10.0f);
            mouse.dampingRatio = m_in.Number(2.0f);
            def = &mouse;
            break;
        case 5:
        {
            // A gear needs existing joints, and an empty list would leave nothing to index.
            // Returning here also keeps def from being used while null. The two picks below may be
            // the same joint.
            if (m_joints.empty())
            {
                return;
            }
            gear.joint1 = m_joints[size_t(m_in.Index(int32(m_joints.size())))];
            gear.joint2 = m_joints[size_t(m_in.Index(int32(m_joints.size())))];
            gear.ratio = m_in.Number(3.0f);
            def = &gear;
            break;
        }
        case 6:
            wheel.Initialize(a, b, anchor, axis);
            wheel.enableMotor = m_in.Flag();
            wheel.motorSpeed = m_in.Number(10.0f);
            wheel.maxMotorTorque = m_in.Number(100.0f);
            wheel.frequencyHz = m_in.Number(8.0f);
            wheel.dampingRatio = m_in.Number(2.0f);
            def = &wheel;
            break;
        case 7:
            weld.Initialize(a, b, anchor);
            weld.frequencyHz = m_in.Number(8.0f);
            weld.dampingRatio = m_in.Number(2.0f);
            def = &weld;
            break;
        case 8:
            friction.Initialize(a, b, anchor);
            friction.maxForce = m_in.Number(100.0f);
            friction.maxTorque = m_in.Number(100.0f);
            def = &friction;
            break;
        default:
            rope.bodyA = a;
            rope.bodyB = b;
            rope.localAnchorA = m_in.Vec(2.0f);
            rope.localAnchorB = m_in.Vec(2.0f);
            rope.maxLength = m_in.Number(10.0f);
            def = &rope;
            break;
        }
        // Each branch above has either set def or returned, so it is not null here.
        def->collideConnected = m_in.Flag();

        if (qxIsValid(def))
        {
            qxJoint* joint = m_world.CreateJoint(def);
            if (joint)
            {
                m_joints.push_back(joint);
            }
        }
    }

    // Outside a query the handle is dropped at once. During one, the body is noted in m_doomed and
    // stays in m_bodies until EndQuery. A body found several times is noted several times, which
    // Erase tolerates.
    void RequestDestroy(qxBody* body)
    {
        m_world.DestroyBody(body);
        if (m_queryDepth > 0)
        {
            m_doomed.push_back(body);
        }
        else
        {
            Erase(m_bodies, body);
        }
    }

    void Destroy()
    {
        switch (m_in.Index(3))
        {
        case 0:
            if (qxBody* body = PickBody())
            {
                RequestDestroy(body);
            }
            break;
        case 1:
            if (!m_joints.empty())
            {
                qxJoint* joint = m_joints[size_t(m_in.Index(int32(m_joints.size())))];
                // The handle is dropped before the joint goes; if SayGoodbye is called for it as
                // well, that second Erase finds nothing.
                Erase(m_joints, joint);
                m_world.DestroyJoint(joint);
            }
            break;
        default:
            if (qxBody* body = PickBody())
            {
                qxFixture* fixture = body->GetFixtureList();
                // Skips 0 to 3 fixtures. With two fixtures, a skip of 1 destroys the second, while
                // a skip of 2 or 3 runs off the list and destroys nothing.
                for (int32 skip = m_in.Index(4); fixture && skip > 0; --skip)
                {
                    fixture = fixture->GetNext();
                }
                if (fixture)
                {
                    body->DestroyFixture(fixture);
                }
            }
            break;
        }
    }

    void Step()
    {
        // Besides ordinary steps the table holds a zero, a negative and a very long one.
        static const float steps[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.0f, -1.0f / 60.0f, 1.0f / 240.0f, 0.5f};
        float dt = m_in.Index(4) == 0 ? m_in.Number(0.1f) : steps[m_in.Index(6)];
        // These settings stay on the world until the next Step operation, even when the time step
        // below is refused. Warm starting and continuous physics are off about one time in eight,
        // and sub-stepping is on about as often.
        m_world.SetWarmStarting(m_in.Index(8) != 0);
        m_world.SetContinuousPhysics(m_in.Index(8) != 0);
        m_world.SetSubStepping(m_in.Index(8) == 0);
        m_world.SetAllowSleeping(m_in.Flag());
        // Gives 0 to 9 velocity and 0 to 4 position iterations, so a solver pass may be left out
        // altogether.
        int32 velocityIterations = m_in.Index(10);
        int32 positionIterations = m_in.Index(5);
        if (std::getenv("QX_FUZZ_TRACE"))
        {
            std::fprintf(stderr, "step dt=%g iterations %d %d\n", dt, velocityIterations, positionIterations);
        }
        // Stricter than Finite: a subnormal step is held back as well.
        if (qxIsNormalOrZero(dt))
        {
            m_world.Step(dt, velocityIterations, positionIterations);
        }
    }

    struct QueryCallback : qxQueryCallback
    {
        bool ReportFixture(qxFixture* fixture) override { return harness->ReportFixture(fixture); }
        Harness* harness;
    };

    struct RayCallback : qxRayCastCallback
    {
        float ReportFixture(qxFixture* fixture, const qxVec2&, const qxVec2&, float fraction) override
        {
            static const float answers[] = {-1.0f, 0.0f, 1.0f};
            // Called for its side effect, the possible destruction of the body; its result is
            // dropped because a ray answers with a number. It still uses two bytes before the
            // choice below is read.
            harness->ReportFixture(fixture);
            int32 choice = harness->m_in.Index(4);
            // Three choices give the fixed answers and the fourth hands back the fraction of the
            // hit just reported.
            return choice < 3 ? answers[choice] : fraction;
        }
        Harness* harness;
    };

    // Must run after the world call has returned, as the doomed bodies are gone by then. The list
    // is cleared at once, because a body created later could get the same address and would then
    // lose its handle.
    void EndQuery()
    {
        --m_queryDepth;
        if (m_queryDepth == 0)
        {
            for (qxBody* body : m_doomed)
            {
                Erase(m_bodies, body);
            }
            m_doomed.clear();
        }
    }

    void Query()
    {
        QueryCallback callback;
        callback.harness = this;
        qxAABB box;
        qxVec2 a = m_in.Vec(30.0f);
        qxVec2 b = m_in.Vec(30.0f);
        // The corners can be drawn in any order: (3, -2) and (-1, 5) give lower (-1, -2) and upper
        // (3, 5).
        box.lower = qxMin(a, b);
        box.upper = qxMax(a, b);
        // The drawn points are tested rather than the box, since taking a minimum or maximum may
        // hide a NaN. Returning before the depth is raised keeps it balanced with EndQuery.
        if (!Finite(a) || !Finite(b))
        {
            return;
        }
        ++m_queryDepth;
        m_world.QueryAABB(&callback, box);
        EndQuery();
    }

    void Ray()
    {
        RayCallback callback;
        callback.harness = this;
        qxVec2 p1 = m_in.Vec(30.0f);
        qxVec2 p2 = m_in.Vec(30.0f);
        // Coinciding end points are let through; only values that are not finite are held back.
        if (!Finite(p1) || !Finite(p2))
        {
            return;
        }
        ++m_queryDepth;
        m_world.RayCast(&callback, p1, p2);
        EndQuery();
    }

    // One change through a setter, with the value checked as the engine checks it.
    void Change()
    {
        qxBody* body = PickBody();
        if (body == nullptr)
        {
            return;
        }

        qxVec2 v = m_in.Vec(20.0f);
        float x = m_in.Number(10.0f);
        int32 change = m_in.Index(10);
        if (std::getenv("QX_FUZZ_TRACE"))
        {
            std::fprintf(stderr, "change %d v=(%g, %g) x=%g\n", change, v.x, v.y, x);
        }
        switch (change)
        {
        case 0:
            if (Finite(v) && Finite(x))
            {
                body->SetTransform(v, x);
            }
            break;
        case 1:
            if (Finite(v) && Finite(x))
            {
                body->SetLinearVelocity(v);
                body->SetAngularVelocity(x);
            }
            break;
        case 2:
        {
            // Points taken from the body are as finite as the body is (see QX_FUZZ_CHECK_FINITE).
            qxVec2 impulsePoint = body->GetWorldCenter() + qxVec2(x, 0.0f);
            qxVec2 forcePoint = body->GetWorldPoint(qxVec2(0.0f, x));
            if (Finite(v) && Finite(x) && Finite(impulsePoint) && Finite(forcePoint))
            {
                body->ApplyLinearImpulse(v, impulsePoint);
                body->ApplyForce(v, forcePoint);
                body->ApplyTorque(x);
            }
            break;
        }
        case 3:
            body->SetActive(!body->IsActive());
            break;
        case 4:
            body->SetType(qxBodyType(m_in.Index(3)));
            break;
        case 5:
        {
            qxMassData data;
            data.mass = x;
            data.center = v;
            data.I = m_in.Number(10.0f);
            if (qxIsValid(data))
            {
                body->SetMassData(&data);
            }
            break;
        }
        case 6:
            body->SetAwake(m_in.Flag());
            body->SetBullet(m_in.Flag());
            break;
        case 7:
            if (Finite(v))
            {
                m_world.SetGravity(v);
            }
            break;
        case 8:
            if (qxFixture* f = body->GetFixtureList())
            {
                if (Finite(x))
                {
                    if (qxIsUsableDensity(*f->GetShape(), x))
                    {
                        f->SetDensity(x);
                    }
                    f->SetFriction(std::fabs(x));
                    body->ResetMassData();
                }
                f->SetSensor(m_in.Flag());
                qxFilter filter;
                filter.groupIndex = int16(m_in.Index(5) - 2);
                filter.maskBits = uint16(m_in.Byte() | 1);
                f->SetFilterData(filter);
            }
            break;
        default:
            if (Finite(x) && !m_joints.empty())
            {
                qxJoint* joint = m_joints[size_t(m_in.Index(int32(m_joints.size())))];
                if (joint->GetType() == revoluteJoint)
                {
                    static_cast<qxRevoluteJoint*>(joint)->SetMotorSpeed(x);
                }
                else if (joint->GetType() == gearJoint)
                {
                    static_cast<qxGearJoint*>(joint)->SetRatio(x);
                }
                else if (joint->GetType() == mouseJoint && Finite(v))
                {
                    static_cast<qxMouseJoint*>(joint)->SetTarget(v);
                }
            }
            break;
        }
    }

    // Calls the world directly instead of going through RequestDestroy: the refused calls must
    // leave the body alive, so its handle has to stay in m_bodies. Two of the six choices do
    // nothing; with the input used up the choice is 0, destroying the body.
    void Misuse(qxContact* contact)
    {
        qxBody* body = contact->GetFixtureA()->GetBody();
        switch (m_in.Index(6))
        {
        case 0:
            m_world.DestroyBody(body);
            break;
        case 1:
            body->DestroyFixture(contact->GetFixtureA());
            break;
        case 2:
            body->SetActive(false);
            break;
        case 3:
            m_world.Step(1.0f / 60.0f, 8, 3);
            break;
        default:
            break;
        }
    }

    void CheckFinite()
    {
        // Walks the world's own list rather than m_bodies, so the check does not depend on the
        // handles. Mass and inertia are printed but not tested.
        for (const qxBody* b = m_world.GetBodyList(); b; b = b->GetNext())
        {
            if (!Finite(b->GetPosition()) || !Finite(b->GetAngle()) || !Finite(b->GetLinearVelocity()) ||
                !Finite(b->GetAngularVelocity()))
            {
                std::fprintf(stderr, "non-finite body: type %d p=(%g, %g) a=%g v=(%g, %g) w=%g m=%g I=%g\n",
                             int(b->GetType()), b->GetPosition().x, b->GetPosition().y, b->GetAngle(),
                             b->GetLinearVelocity().x, b->GetLinearVelocity().y, b->GetAngularVelocity(), b->GetMass(),
                             b->GetInertia());
                // Aborting makes the fuzzer record the input as a failure, just like a crash.
                std::abort();
            }
        }
    }

    // Not owned; the reader has to outlive the harness.
    ByteReader& m_in;
    qxWorld m_world;
    std::vector<qxBody*> m_bodies;
    std::vector<qxJoint*> m_joints;
    // Bodies whose destruction was requested during the current query; empty between queries.
    std::vector<qxBody*> m_doomed;
    // Raised around each world query, so RequestDestroy can tell a call from a callback apart from
    // a direct one.
    int32 m_queryDepth = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // For finding where a NaN is born: QX_FUZZ_TRAP_NAN=1 turns the first invalid operation into SIGFPE.
    static const bool trapNaN = std::getenv("QX_FUZZ_TRAP_NAN") != nullptr;
    if (trapNaN)
    {
        // Works on the calling thread's floating-point environment, so repeating it for each input
        // changes nothing further.
        feenableexcept(FE_INVALID);
    }
    ByteReader in(data, size);
    // Each input gets a new world, so a failure can be replayed from its bytes alone. The reader
    // is declared first and therefore destroyed after the harness that refers to it.
    Harness harness(in);
    harness.Run();
    return 0;
}
