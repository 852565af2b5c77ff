#include "scenes/framework/WorldHash.h"

#include "engine/dynamics/qxBody.h"

#include <cstring>

namespace
{
// FNV-1a over the raw bits.
struct Hasher
{
    void Bytes(const void* data, size_t size)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
        {
            value ^= p[i];
            value *= 1099511628211ull;
        }
    }

    void Float(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        Bytes(&bits, sizeof(bits));
    }

    uint64_t value = 14695981039346656037ull;
};
} // namespace

uint64_t WorldHash(const qxWorld* world)
{
    Hasher h;
    for (const qxBody* b = world->GetBodyList(); b; b = b->GetNext())
    {
        h.Float(b->GetPosition().x);
        h.Float(b->GetPosition().y);
        h.Float(b->GetAngle());
        h.Float(b->GetLinearVelocity().x);
        h.Float(b->GetLinearVelocity().y);
        h.Float(b->GetAngularVelocity());
        unsigned char awake = b->IsAwake() ? 1 : 0;
        h.Bytes(&awake, 1);
    }
    return h.value;
}
