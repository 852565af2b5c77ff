// Fuzz target: the bytes are a snapshot. A snapshot that starts with the magic has its length and checksum made to
// agree with the bytes first, so that changes reach the sections behind them. A snapshot the reader refuses must
// leave no world; one it accepts must make a world that writes the very same bytes back, steps, restores in place
// from the same bytes and writes them back again.

#include "engine/dynamics/internal/qxSnapshotFormat.h"
#include "engine/qorvath.h"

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

    for (int i = 0; i < 3; ++i)
    {
        world->Step(1.0f / 60.0f, 8, 3);
    }
    Require(qxRestoreSnapshot(*world, bytes.data(), bytes.size()).Ok(), "the world it made refuses it in place");
    Require(qxSaveSnapshot(*world) == bytes, "restored in place it does not write itself back");
    for (int i = 0; i < 3; ++i)
    {
        world->Step(1.0f / 60.0f, 8, 3);
    }
    return 0;
}
