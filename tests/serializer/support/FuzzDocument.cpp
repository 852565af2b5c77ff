#include "tests/serializer/support/FuzzDocument.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "serializer/Serivo.h"

namespace qxtest
{
void FuzzDocument(const uint8_t* data, size_t size)
{
    Serivo serializer(true);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<qxWorld> world(serializer.readFromString(text));
    if (world == nullptr)
    {
        return;
    }
    for (int i = 0; i < 4; ++i)
    {
        world->Step(1.0f / 60.0f, 8, 3);
    }
    // With QX_FUZZ_FINITE set, a world the reader accepted must also stay finite. That holds for the cases the reader
    // guards against (see the README), not for every extreme the engine's arithmetic can be driven to, so it is a
    // tool for finding such cases rather than part of the bounded run.
    static const bool checkFinite = std::getenv("QX_FUZZ_FINITE") != nullptr;
    for (const qxBody* b = checkFinite ? world->GetBodyList() : nullptr; b != nullptr; b = b->GetNext())
    {
        const qxVec2& p = b->GetPosition();
        const qxVec2& v = b->GetLinearVelocity();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(b->GetAngle()) || !std::isfinite(v.x) ||
            !std::isfinite(v.y) || !std::isfinite(b->GetAngularVelocity()))
        {
            std::fprintf(stderr, "non-finite body state after stepping\n");
            std::abort();
        }
    }
    for (bool plain : {true, false})
    {
        Serivo writer(plain);
        std::unique_ptr<qxWorld> again(writer.readFromString(writer.writeToString(world.get())));
        if (again != nullptr)
        {
            again->Step(1.0f / 60.0f, 8, 3);
        }
    }
}
} // namespace qxtest
