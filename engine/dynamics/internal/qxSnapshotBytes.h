#pragma once

#include "engine/collision/qxCollision.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Little-endian bytes out of and into a snapshot. The writer grows its buffer geometrically; the reader checks
// every read against the end and, once a read fails, answers zeros and stays failed, so that a caller may read a
// whole record and look once.
class qxByteWriter
{
public:
    explicit qxByteWriter(std::vector<uint8_t>* out) : m_out(out) {}

    void U8(uint8_t v) { Put(&v, 1); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void U16(uint16_t v) { PutLittle(v); }
    void I16(int16_t v) { PutLittle(static_cast<uint16_t>(v)); }
    void U32(uint32_t v) { PutLittle(v); }
    void I32(int32_t v) { PutLittle(static_cast<uint32_t>(v)); }
    void U64(uint64_t v) { PutLittle(v); }
    void F32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        PutLittle(bits);
    }
    void Vec2(const qxVec2& v)
    {
        F32(v.x);
        F32(v.y);
    }
    void Box(const qxAABB& box)
    {
        Vec2(box.lower);
        Vec2(box.upper);
    }

    size_t Size() const { return m_size; }
    // Writes a u32 at an earlier position (a section's length, known once its payload is written).
    void PatchU32(size_t at, uint32_t v);
    void PatchU64(size_t at, uint64_t v);
    // Drops the spare room the growth left.
    void Finish() { m_out->resize(m_size); }
    uint8_t* Data() { return m_out->data(); }

private:
    template <typename T> void PutLittle(T v)
    {
        uint8_t bytes[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i)
        {
            bytes[i] = static_cast<uint8_t>(v >> (8 * i));
        }
        Put(bytes, sizeof(T));
    }
    void Put(const uint8_t* bytes, size_t count)
    {
        if (m_size + count > m_out->size())
        {
            Grow(count);
        }
        std::memcpy(m_out->data() + m_size, bytes, count);
        m_size += count;
    }
    void Grow(size_t count);

    std::vector<uint8_t>* m_out;
    size_t m_size = 0;
};

class qxByteReader
{
public:
    qxByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t U8()
    {
        uint8_t v = 0;
        Get(&v, 1);
        return v;
    }
    uint16_t U16() { return GetLittle<uint16_t>(); }
    int16_t I16() { return static_cast<int16_t>(GetLittle<uint16_t>()); }
    uint32_t U32() { return GetLittle<uint32_t>(); }
    int32_t I32() { return static_cast<int32_t>(GetLittle<uint32_t>()); }
    uint64_t U64() { return GetLittle<uint64_t>(); }
    float F32()
    {
        const uint32_t bits = GetLittle<uint32_t>();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    qxVec2 Vec2()
    {
        qxVec2 v;
        v.x = F32();
        v.y = F32();
        return v;
    }
    qxAABB Box()
    {
        qxAABB box;
        box.lower = Vec2();
        box.upper = Vec2();
        return box;
    }

    bool Failed() const { return m_failed; }
    size_t Position() const { return m_position; }
    size_t Remaining() const { return m_failed ? 0 : m_size - m_position; }
    // Where the next read starts.
    const uint8_t* Cursor() const { return m_data + m_position; }
    bool AtEnd() const { return !m_failed && m_position == m_size; }
    // A reader over the next count bytes, which this one then skips; a failed one if fewer remain.
    qxByteReader Sub(size_t count);

private:
    template <typename T> T GetLittle()
    {
        uint8_t bytes[sizeof(T)] = {};
        Get(bytes, sizeof(T));
        T v = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
        {
            v = static_cast<T>(v | (static_cast<T>(bytes[i]) << (8 * i)));
        }
        return v;
    }
    void Get(uint8_t* bytes, size_t count)
    {
        if (m_failed || count > m_size - m_position)
        {
            m_failed = true;
            std::memset(bytes, 0, count);
            return;
        }
        std::memcpy(bytes, m_data + m_position, count);
        m_position += count;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
    bool m_failed = false;
};
