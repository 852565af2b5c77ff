#include "cli/WorldSummary.h"

#include "scenes/framework/WorldHash.h"

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"

#include <cinttypes>

WorldCounts CountWorld(const qxWorld* world)
{
    WorldCounts counts;
    counts.bodies = world->GetBodyCount();
    counts.joints = world->GetJointCount();
    counts.contacts = world->GetContactCount();
    for (const qxBody* b = world->GetBodyList(); b; b = b->GetNext())
    {
        // Fixtures hang off their bodies, so the total comes from walking each body's list,
        // starting from the struct's zero default.
        for (const qxFixture* f = b->GetFixtureList(); f; f = f->GetNext())
        {
            ++counts.fixtures;
        }
    }
    return counts;
}

void PrintWorldSummary(std::FILE* out, const qxWorld* world)
{
    const WorldCounts counts = CountWorld(world);
    std::fprintf(out, "bodies/contacts/joints = %d/%d/%d\n", counts.bodies, counts.contacts, counts.joints);
    std::fprintf(out, "fixtures = %d\n", counts.fixtures);
    // Zero padding keeps the width fixed: 0x1f prints as fourteen zeros and then 1f.
    std::fprintf(out, "world hash = %016" PRIx64 "\n", WorldHash(world));
}

void PrintStepping(std::FILE* out, int steps, float hz)
{
    std::fprintf(out, "%d steps at %g Hz\n", steps, static_cast<double>(hz));
}
