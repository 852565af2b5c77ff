#include "engine/dynamics/internal/qxSnapshotBytes.h"

void qxByteWriter::Grow(size_t count)
{
    size_t capacity = m_out->size() < 256 ? 256 : m_out->size();
    while (capacity < m_size + count)
    {
        capacity *= 2;
    }
    m_out->resize(capacity);
}

void qxByteWriter::PatchU32(size_t at, uint32_t v)
{
    for (size_t i = 0; i < 4; ++i)
    {
        (*m_out)[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

void qxByteWriter::PatchU64(size_t at, uint64_t v)
{
    for (size_t i = 0; i < 8; ++i)
    {
        (*m_out)[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

qxByteReader qxByteReader::Sub(size_t count)
{
    if (m_failed || count > m_size - m_position)
    {
        m_failed = true;
        qxByteReader failed(m_data, 0);
        failed.m_failed = true;
        return failed;
    }
    qxByteReader sub(m_data + m_position, count);
    m_position += count;
    return sub;
}
