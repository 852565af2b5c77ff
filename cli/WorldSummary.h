#pragma once

#include "engine/dynamics/qxWorld.h"

#include <cstdio>

// What a world holds, counted.
struct WorldCounts
{
    int bodies = 0;
    int fixtures = 0;
    int joints = 0;
    int contacts = 0;
};

WorldCounts CountWorld(const qxWorld* world);

// The lines every subcommand ends with: "bodies/contacts/joints = b/c/j" (the testbed's statistics line),
// "fixtures = f" and "world hash = <16 hex digits>".
void PrintWorldSummary(std::FILE* out, const qxWorld* world);

// "<steps> steps at <hz> Hz".
void PrintStepping(std::FILE* out, int steps, float hz);
