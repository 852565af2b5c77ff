#include "engine/collision/qxBroadPhase.h"

#include <cstring>

namespace
{
constexpr int32 qx_broadPhaseInitialCapacity = 16;
} // namespace

qxBroadPhase::qxBroadPhase()
{
    m_proxyCount = 0;

    m_pairCapacity = qx_broadPhaseInitialCapacity;
    m_pairCount = 0;
    m_pairBuffer = static_cast<qxPair*>(qxAlloc(m_pairCapacity * static_cast<int32>(sizeof(qxPair))));

    m_moveCapacity = qx_broadPhaseInitialCapacity;
    m_moveCount = 0;
    m_moveBuffer = static_cast<int32*>(qxAlloc(m_moveCapacity * static_cast<int32>(sizeof(int32))));

    m_queryProxyId = e_nullProxy;
}

qxBroadPhase::~qxBroadPhase()
{
    qxFree(m_moveBuffer);
    qxFree(m_pairBuffer);
}

int32 qxBroadPhase::CreateProxy(const qxAABB& box, void* userData)
{
    int32 proxyId = m_tree.CreateProxy(box, userData);
    ++m_proxyCount;
    BufferMove(proxyId);
    return proxyId;
}

void qxBroadPhase::DestroyProxy(int32 proxyId)
{
    UnBufferMove(proxyId);
    --m_proxyCount;
    m_tree.DestroyProxy(proxyId);
}

void qxBroadPhase::MoveProxy(int32 proxyId, const qxAABB& box, const qxVec2& displacement)
{
    bool buffer = m_tree.MoveProxy(proxyId, box, displacement);
    if (buffer)
    {
        BufferMove(proxyId);
    }
}

void qxBroadPhase::TouchProxy(int32 proxyId)
{
    BufferMove(proxyId);
}

void qxBroadPhase::BufferMove(int32 proxyId)
{
    if (m_moveCount == m_moveCapacity)
    {
        int32* oldBuffer = m_moveBuffer;
        m_moveCapacity *= 2;
        m_moveBuffer = static_cast<int32*>(qxAlloc(m_moveCapacity * static_cast<int32>(sizeof(int32))));
        std::memcpy(m_moveBuffer, oldBuffer, static_cast<size_t>(m_moveCount) * sizeof(int32));
        qxFree(oldBuffer);
    }

    m_moveBuffer[m_moveCount] = proxyId;
    ++m_moveCount;
}

void qxBroadPhase::UnBufferMove(int32 proxyId)
{
    for (int32 i = 0; i < m_moveCount; ++i)
    {
        if (m_moveBuffer[i] == proxyId)
        {
            m_moveBuffer[i] = e_nullProxy;
        }
    }
}

bool qxBroadPhase::QueryCallback(int32 proxyId)
{
    // A proxy never pairs with itself.
    if (proxyId == m_queryProxyId)
    {
        return true;
    }

    if (m_pairCount == m_pairCapacity)
    {
        qxPair* oldBuffer = m_pairBuffer;
        m_pairCapacity *= 2;
        m_pairBuffer = static_cast<qxPair*>(qxAlloc(m_pairCapacity * static_cast<int32>(sizeof(qxPair))));
        std::memcpy(m_pairBuffer, oldBuffer, static_cast<size_t>(m_pairCount) * sizeof(qxPair));
        qxFree(oldBuffer);
    }

    m_pairBuffer[m_pairCount].proxyIdA = qxMin(proxyId, m_queryProxyId);
    m_pairBuffer[m_pairCount].proxyIdB = qxMax(proxyId, m_queryProxyId);
    ++m_pairCount;

    return true;
}
