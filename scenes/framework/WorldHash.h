#pragma once

#include "engine/dynamics/qxWorld.h"

#include <cstdint>

// A bit-exact digest of every body's position, angle, velocities and awake flag, in body-list order: two worlds
// that moved identically give the same value, and any difference in any of those floats shows.
uint64_t WorldHash(const qxWorld* world);
