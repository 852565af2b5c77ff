#pragma once

#include "engine/foundation/qxSettings.h"

#include <cstring>

constexpr int32 qx_growableStackInitial = 256;

// Stack of int32 with qx_growableStackInitial entries in place; moves to the heap when it overflows,
// so shallow tree walks never touch the heap.
class qxGrowableStack
{
public:
    qxGrowableStack() : m_stack(m_array), m_count(0), m_capacity(qx_growableStackInitial) {}

    ~qxGrowableStack()
    {
        if (m_stack != m_array)
        {
            qxFree(m_stack);
            m_stack = nullptr;
        }
    }

    qxGrowableStack(const qxGrowableStack&) = delete;
    qxGrowableStack& operator=(const qxGrowableStack&) = delete;

    void Push(int32 element)
    {
        if (m_count == m_capacity)
        {
            int32* old = m_stack;
            m_capacity *= 2;
            m_stack = static_cast<int32*>(qxAlloc(m_capacity * static_cast<int32>(sizeof(int32))));
            std::memcpy(m_stack, old, static_cast<size_t>(m_count) * sizeof(int32));
            if (old != m_array)
            {
                qxFree(old);
            }
        }

        m_stack[m_count] = element;
        ++m_count;
    }

    // Requires a non-empty stack.
    int32 Pop()
    {
        assert(m_count > 0);
        --m_count;
        return m_stack[m_count];
    }

    int32 GetCount() const { return m_count; }

    int32 GetCapacity() const { return m_capacity; }

private:
    int32* m_stack;
    int32 m_array[qx_growableStackInitial];
    int32 m_count;
    int32 m_capacity;
};
