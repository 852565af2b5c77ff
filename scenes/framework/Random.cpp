#include "scenes/framework/Random.h"

#include <cstdint>

namespace
{

constexpr int k_degree = 31;
constexpr int k_separation = 3;

struct RandomState
{
    uint32_t table[k_degree];
    int front;
    int rear;

    explicit RandomState(unsigned seed) { Seed(seed); }

    void Seed(unsigned seed)
    {
        if (seed == 0)
        {
            seed = 1;
        }
        // The table starts as 16807^i * seed modulo 2^31 - 1 (Schrage's method; a seed of 2^31 or more is taken
        // as a negative 32-bit number, as glibc does), then 310 values are drawn and dropped.
        table[0] = seed;
        int32_t word = static_cast<int32_t>(seed);
        for (int i = 1; i < k_degree; ++i)
        {
            const int64_t hi = word / 127773;
            const int64_t lo = word % 127773;
            word = static_cast<int32_t>(16807 * lo - 2836 * hi);
            if (word < 0)
            {
                word += 2147483647;
            }
            table[i] = static_cast<uint32_t>(word);
        }
        front = k_separation;
        rear = 0;
        for (int i = 0; i < 10 * k_degree; ++i)
        {
            Next();
        }
    }

    int Next()
    {
        const uint32_t value = table[front] + table[rear];
        table[front] = value;
        front = front + 1 == k_degree ? 0 : front + 1;
        rear = rear + 1 == k_degree ? 0 : rear + 1;
        return static_cast<int>(value >> 1);
    }
};

RandomState& State()
{
    static RandomState state(1);
    return state;
}

} // namespace

void RandomSeed(unsigned seed)
{
    State().Seed(seed);
}

int RandomNext()
{
    return State().Next();
}
