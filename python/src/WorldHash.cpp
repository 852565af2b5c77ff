/*
 * Folds the motion state of a world's bodies into one 64-bit number, so that two worlds can be
 * compared by a single value; a world without bodies gives the hash's start value.
 */
#include "python/src/WorldHash.h"

#include <cstring>

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"

namespace qxpy
{
namespace
{
class Fnv1a
{
public:
    void Add(const void* data, size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
        {
            // XOR first, then multiply, is the FNV-1a order; the product wraps modulo 2^64.
            m_value = (m_value ^ bytes[i]) * 1099511628211ull;
        }
    }

    // Works on the bit pattern, so 0.0 and -0.0 hash differently although they compare equal.
    void Add(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        Add(&bits, sizeof(bits));
    }

    uint64_t Value() const { return m_value; }

private:
    uint64_t m_value = 14695981039346656037ull;
};
} // namespace

uint64_t HashWorld(const qxWorld* world)
{
    Fnv1a h;
    for (const qxBody* b = world->GetBodyList(); b; b = b->GetNext())
    {
        for (float f : {b->GetPosition().x, b->GetPosition().y, b->GetAngle(), b->GetLinearVelocity().x,
                        b->GetLinearVelocity().y, b->GetAngularVelocity()})
        {
            h.Add(f);
        }
        const unsigned char awake = b->IsAwake() ? 1 : 0;
        h.Add(&awake, 1);
    }
    return h.Value();
}
} // namespace qxpy
