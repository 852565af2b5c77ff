// Fuzz target: the bytes are a snapshot. A snapshot that starts with the magic has its length and checksum made to
// agree with the bytes first, so that changes reach the sections behind them. A snapshot the reader refuses must
// leave no world; one it accepts must make a world that writes the very same bytes back, restores in place from the
// same bytes after a step and writes them back again. Only a world of moderate numbers is stepped: finite numbers
// near the end of the float range (a polygon a zettametre wide) are as valid in a snapshot as through the API, and
// overflow the step's arithmetic either way, which is no test of the reader.

#include "engine/dynamics/internal/qxSnapshotFormat.h"
#include "engine/qorvath.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

void Reseal(std::vector<uint8_t>* b)
{
    if (!qxLooksLikeSnapshot(b->data(), b->size()) || b->size() < qxSnapshotFormat::headerSize)
    {
        return;
    }
    const uint64_t length = b->size();
    const uint64_t checksum =
        qxSnapshotFormat::Checksum(b->data() + qxSnapshotFormat::headerSize, b->size() - qxSnapshotFormat::headerSize);
    for (size_t i = 0; i < 8; ++i)
    {
        (*b)[16 + i] = uint8_t(length >> (8 * i));
        (*b)[24 + i] = uint8_t(checksum >> (8 * i));
    }
}

// Every body's position and velocity, every proxy's box and every shape's own box within 10 km (or 10 km/s).
bool Moderate(const qxWorld& world)
{
    const float limit = 1e4f;
    auto within = [limit](const qxVec2& v) { return std::fabs(v.x) <= limit && std::fabs(v.y) <= limit; };
    for (const qxBody* b = world.GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (!within(b->GetPosition()) || !within(b->GetLinearVelocity()) || std::fabs(b->GetAngularVelocity()) > limit)
        {
            return false;
        }
        for (const qxFixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext())
        {
            for (int32 i = 0; i < f->GetProxyCount(); ++i)
            {
                if (!within(f->GetAABB(i).lower) || !within(f->GetAABB(i).upper))
                {
                    return false;
                }
            }
            const qxShape* shape = f->GetShape();
            for (int32 child = 0; child < shape->GetChildCount(); ++child)
            {
                qxAABB box;
                shape->ComputeAABB(&box, b->GetTransform(), child);
                if (!within(box.lower) || !within(box.upper))
                {
                    return false;
                }
            }
        }
    }
    return true;
}

void Require(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "snapshot fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    Reseal(&bytes);

    std::unique_ptr<qxWorld> world;
    const qxSnapshotResult result = qxWorldFromSnapshot(bytes.data(), bytes.size(), &world);
    if (!result.Ok())
    {
        Require(world == nullptr, "a refused snapshot left a world");
        Require(!result.message.empty(), "a refused snapshot without a message");
        return 0;
    }
    Require(world != nullptr, "an accepted snapshot made no world");
    Require(qxSaveSnapshot(*world) == bytes, "an accepted snapshot does not write itself back");

    const bool moderate = Moderate(*world);
    if (moderate)
    {
        world->Step(1.0f / 60.0f, 8, 3);
    }
    Require(qxRestoreSnapshot(*world, bytes.data(), bytes.size()).Ok(), "the world it made refuses it in place");
    Require(qxSaveSnapshot(*world) == bytes, "restored in place it does not write itself back");
    for (int i = 0; moderate && i < 3; ++i)
    {
        world->Step(1.0f / 60.0f, 8, 3);
    }
    return 0;
}
