#ifndef QXPY_WORLD_HASH_H
#define QXPY_WORLD_HASH_H

#include <cstdint>

class qxWorld;

namespace qxpy
{
// FNV-1a over the raw bits of every body's position, angle, velocities and awake flag, in list order: any
// difference in any float shows.
uint64_t HashWorld(const qxWorld* world);
} // namespace qxpy

#endif
