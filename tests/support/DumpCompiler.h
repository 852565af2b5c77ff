#pragma once

// Header-only describer plus a compile-and-run helper for dumped worlds. The generated program includes this
// header too (for DescribeWorld), so it must depend on nothing but the engine and the standard library.

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxJoint.h"

namespace qxtest
{
inline void AppendLine(std::string* out, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

inline void AppendLine(std::string* out, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n > 0)
    {
        out->append(buffer, static_cast<size_t>(n) < sizeof(buffer) ? static_cast<size_t>(n) : sizeof(buffer) - 1);
    }
    out->push_back('\n');
}

// Position of a body in the order DescribeWorld lists bodies.
inline int BodyDescribeIndex(const qxWorld* world, const qxBody* body, bool reversed)
{
    int index = 0;
    int found = -1;
    for (const qxBody* b = world->GetBodyList(); b; b = b->GetNext())
    {
        if (b == body)
        {
            found = index;
        }
        ++index;
    }
    if (found < 0)
    {
        return -1;
    }
    return reversed ? index - 1 - found : found;
}

// -0 prints differently from 0 but is the same value.
inline float Unsigned0(float x)
{
    return x == 0.0f ? 0.0f : x;
}

// Text of bodies, fixtures, shapes and joints with exact floats (%a). When `reversed`, every list is read
// back to front: a world rebuilt from its dump holds each list in the opposite order. Velocities are left
// out: a body whose fixtures move its centre of mass away from its origin adjusts its velocity when rebuilt.
// Polygon vertices are listed from the lowest-leftmost one, since rebuilding runs the hull again.
inline std::string DescribeWorld(const qxWorld* world, bool reversed)
{
    std::string out;
    const qxVec2 g = world->GetGravity();
    AppendLine(&out, "gravity %a %a bodies %d joints %d", g.x, g.y, world->GetBodyCount(), world->GetJointCount());

    // Collect the bodies in the order they are to be described.
    const int bodyCount = world->GetBodyCount();
    const qxBody** bodies = new const qxBody*[bodyCount > 0 ? bodyCount : 1];
    int n = 0;
    for (const qxBody* b = world->GetBodyList(); b; b = b->GetNext())
    {
        bodies[n++] = b;
    }

    for (int k = 0; k < n; ++k)
    {
        const qxBody* b = bodies[reversed ? n - 1 - k : k];
        AppendLine(&out, "body type %d pos %a %a angle %a", b->GetType(), b->GetPosition().x, b->GetPosition().y,
                   b->GetAngle());
        AppendLine(&out, "  damping %a %a gravityScale %a", b->GetLinearDamping(), b->GetAngularDamping(),
                   b->GetGravityScale());
        AppendLine(&out, "  awake %d sleep %d bullet %d fixedRotation %d active %d fixtures %d", b->IsAwake(),
                   b->IsSleepingAllowed(), b->IsBullet(), b->IsFixedRotation(), b->IsActive(), b->GetFixtureCount());

        const int fixtureCount = b->GetFixtureCount();
        const qxFixture** fixtures = new const qxFixture*[fixtureCount > 0 ? fixtureCount : 1];
        int m = 0;
        for (const qxFixture* f = b->GetFixtureList(); f; f = f->GetNext())
        {
            fixtures[m++] = f;
        }
        for (int q = 0; q < m; ++q)
        {
            const qxFixture* f = fixtures[reversed ? m - 1 - q : q];
            const qxFilter& filter = f->GetFilterData();
            AppendLine(&out, "  fixture friction %a restitution %a density %a sensor %d filter %u %u %d",
                       f->GetFriction(), f->GetRestitution(), f->GetDensity(), f->IsSensor(),
                       static_cast<unsigned>(filter.categoryBits), static_cast<unsigned>(filter.maskBits),
                       static_cast<int>(filter.groupIndex));
            const qxShape* shape = f->GetShape();
            switch (shape->GetType())
            {
            case qxShape::circle:
            {
                const qxCircleShape* s = static_cast<const qxCircleShape*>(shape);
                AppendLine(&out, "    circle r %a p %a %a", s->m_radius, s->m_p.x, s->m_p.y);
            }
            break;
            case qxShape::edge:
            {
                const qxEdgeShape* s = static_cast<const qxEdgeShape*>(shape);
                AppendLine(&out, "    edge r %a v0 %a %a v1 %a %a v2 %a %a v3 %a %a has %d %d", s->m_radius,
                           s->m_vertex0.x, s->m_vertex0.y, s->m_vertex1.x, s->m_vertex1.y, s->m_vertex2.x,
                           s->m_vertex2.y, s->m_vertex3.x, s->m_vertex3.y, s->m_hasVertex0, s->m_hasVertex3);
            }
            break;
            case qxShape::polygon:
            {
                const qxPolygonShape* s = static_cast<const qxPolygonShape*>(shape);
                AppendLine(&out, "    polygon r %a count %d centroid %a %a", s->m_radius, s->m_count, s->m_centroid.x,
                           s->m_centroid.y);
                int first = 0;
                for (int i = 1; i < s->m_count; ++i)
                {
                    const qxVec2& v = s->m_vertices[i];
                    const qxVec2& f0 = s->m_vertices[first];
                    if (v.y < f0.y || (v.y == f0.y && v.x < f0.x))
                    {
                        first = i;
                    }
                }
                for (int k = 0; k < s->m_count; ++k)
                {
                    const int i = (first + k) % s->m_count;
                    AppendLine(&out, "      v %a %a n %a %a", s->m_vertices[i].x, s->m_vertices[i].y,
                               Unsigned0(s->m_normals[i].x), Unsigned0(s->m_normals[i].y));
                }
            }
            break;
            case qxShape::chain:
            {
                const qxChainShape* s = static_cast<const qxChainShape*>(shape);
                AppendLine(&out, "    chain r %a count %d prev %a %a next %a %a has %d %d", s->m_radius, s->m_count,
                           s->m_prevVertex.x, s->m_prevVertex.y, s->m_nextVertex.x, s->m_nextVertex.y,
                           s->m_hasPrevVertex, s->m_hasNextVertex);
                for (int i = 0; i < s->m_count; ++i)
                {
                    AppendLine(&out, "      v %a %a", s->m_vertices[i].x, s->m_vertices[i].y);
                }
            }
            break;
            default:
                AppendLine(&out, "    unknown shape");
                break;
            }
        }
        delete[] fixtures;
    }
    delete[] bodies;

    const int jointCount = world->GetJointCount();
    const qxJoint** joints = new const qxJoint*[jointCount > 0 ? jointCount : 1];
    int jn = 0;
    for (const qxJoint* j = world->GetJointList(); j; j = j->GetNext())
    {
        joints[jn++] = j;
    }
    for (int k = 0; k < jn; ++k)
    {
        const qxJoint* j = joints[reversed ? jn - 1 - k : k];
        qxVec2 a = j->GetAnchorA();
        qxVec2 b = j->GetAnchorB();
        AppendLine(&out, "joint type %d bodies %d %d collide %d anchorA %a %a anchorB %a %a", j->GetType(),
                   BodyDescribeIndex(world, j->GetBodyA(), reversed), BodyDescribeIndex(world, j->GetBodyB(), reversed),
                   j->GetCollideConnected(), a.x, a.y, b.x, b.y);
    }
    delete[] joints;

    return out;
}

struct DumpProgramResult
{
    bool compiled = false;
    int exitCode = -1;
    std::string compilerOutput;
    // What the program printed: DescribeWorld of the rebuilt world, then whatever `extraMain` printed.
    std::string output;
};

// Everything world->Dump() writes through qxLog.
std::string CaptureDump(qxWorld* world);

// Where to find the compiler and the engine under test.
struct DumpToolchain
{
    std::string compiler;
    std::string flags;
    std::string sourceDir;
    std::string binaryDir;
    std::string library;
};

#if defined(QX_TEST_CXX) && defined(QX_TEST_CXX_FLAGS) && defined(QX_SOURCE_DIR) && defined(QX_BINARY_DIR) &&          \
    defined(QX_LIBRARY_FILE)
// The build passes these definitions to each test executable only, so they are read here, in the test's own unit.
inline DumpToolchain TestToolchain()
{
    DumpToolchain t;
    t.compiler = QX_TEST_CXX;
    t.flags = QX_TEST_CXX_FLAGS;
    t.sourceDir = QX_SOURCE_DIR;
    t.binaryDir = QX_BINARY_DIR;
    t.library = QX_LIBRARY_FILE;
    return t;
}
#endif

// Compiles the dump text as the body of a scene method (with `m_world` in scope) into a program linked against
// the engine library, runs it, and returns what it printed. `extraMain` is placed in main after the description
// and may use `qxWorld* world` to print more. `name` keeps the files of concurrent tests apart.
DumpProgramResult CompileAndRunDump(const DumpToolchain& toolchain, const std::string& name,
                                    const std::string& dumpText, const std::string& extraMain = std::string());
} // namespace qxtest
