#include "engine/collision/qxBroadPhase.h"

#include "engine/foundation/qxParallelThresholds.h"
#include "engine/foundation/qxTaskSystem.h"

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
    // Must come before the tree drops the proxy: an id left in the buffer would be queried by the
    // next CollectPairs after its node is gone.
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

// Does not look for an earlier entry, so one proxy can be buffered several times. That costs
// repeated queries but no repeated reports, since UpdatePairs skips equal pairs.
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
    // Scans to the end because the id may occur more than once. Entries are blanked rather than
    // removed, so m_moveCount still includes them and the collecting loops must skip e_nullProxy.
    for (int32 i = 0; i < m_moveCount; ++i)
    {
        if (m_moveBuffer[i] == proxyId)
        {
            m_moveBuffer[i] = e_nullProxy;
        }
    }
}

void qxBroadPhase::ReservePairs(int32 count)
{
    if (count <= m_pairCapacity)
    {
        return;
    }

    qxPair* oldBuffer = m_pairBuffer;
    // Doubles until the request fits: from 16, a request for 40 gives 64. Growing replaces the
    // buffer, so pointers into it do not outlive this call.
    while (m_pairCapacity < count)
    {
        m_pairCapacity *= 2;
    }
    m_pairBuffer = static_cast<qxPair*>(qxAlloc(m_pairCapacity * static_cast<int32>(sizeof(qxPair))));
    std::memcpy(m_pairBuffer, oldBuffer, static_cast<size_t>(m_pairCount) * sizeof(qxPair));
    qxFree(oldBuffer);
}

void qxBroadPhase::CollectPairs(qxTaskSystem* tasks)
{
    m_pairCount = 0;

    if (qxWorthParallel(tasks, m_moveCount, qxGetParallelThresholds().movedProxies))
    {
        // Slices of the move buffer query at once, each into its own buffer; joined in order they are the buffer
        // the one-by-one queries fill.
        int32 sliceCount = qxMin(tasks->GetWorkerCount() * 4, m_moveCount);
        if (static_cast<int32>(m_slicePairs.size()) < sliceCount)
        {
            m_slicePairs.resize(static_cast<size_t>(sliceCount));
        }
        const int32 moveCount = m_moveCount;
        qxParallelFor(*tasks, sliceCount, 1,
                      [this, sliceCount, moveCount](int32 begin, int32 end, int32)
                      {
                          for (int32 s = begin; s < end; ++s)
                          {
                              std::vector<qxPair>& pairs = m_slicePairs[static_cast<size_t>(s)];
                              pairs.clear();
                              QueryMoved(static_cast<int32>(int64_t(moveCount) * s / sliceCount),
                                         static_cast<int32>(int64_t(moveCount) * (s + 1) / sliceCount), &pairs);
                          }
                      });

        for (int32 s = 0; s < sliceCount; ++s)
        {
            const std::vector<qxPair>& pairs = m_slicePairs[static_cast<size_t>(s)];
            int32 count = static_cast<int32>(pairs.size());
            ReservePairs(m_pairCount + count);
            if (count > 0)
            {
                std::memcpy(m_pairBuffer + m_pairCount, pairs.data(), pairs.size() * sizeof(qxPair));
            }
            m_pairCount += count;
        }
    }
    else
    {
        for (int32 i = 0; i < m_moveCount; ++i)
        {
            m_queryProxyId = m_moveBuffer[i];
            if (m_queryProxyId == e_nullProxy)
            {
                continue;
            }

            // Query the tree with the fat box so that pairs which may touch before the box is remade are found.
            const qxAABB& fatAABB = m_tree.GetFatAABB(m_queryProxyId);
            m_tree.Query(this, fatAABB);
        }
    }

    m_moveCount = 0;

    // Through a lambda, so the comparison inlines into the sort: passed as a function pointer it stays an indirect
    // call in the WebAssembly build. Same comparison, same order.
    std::sort(m_pairBuffer, m_pairBuffer + m_pairCount,
              [](const qxPair& a, const qxPair& b) { return qxPairLessThan(a, b); });
}

// Writes only to the given vector and keeps the query id in a local collector; sharing
// m_queryProxyId or m_pairBuffer would make slices running at once overwrite each other.
void qxBroadPhase::QueryMoved(int32 begin, int32 end, std::vector<qxPair>* pairs) const
{
    // The same collection as QueryCallback, for one query proxy at a time.
    struct Collector
    {
        int32 queryProxyId;
        std::vector<qxPair>* pairs;
        bool QueryCallback(int32 proxyId)
        {
            if (proxyId != queryProxyId)
            {
                pairs->push_back({qxMin(proxyId, queryProxyId), qxMax(proxyId, queryProxyId)});
            }
            return true;
        }
    };

    for (int32 i = begin; i < end; ++i)
    {
        Collector collector{m_moveBuffer[i], pairs};
        if (collector.queryProxyId == e_nullProxy)
        {
            continue;
        }

        m_tree.Query(&collector, m_tree.GetFatAABB(collector.queryProxyId));
    }
}

bool qxBroadPhase::QueryCallback(int32 proxyId)
{
    // A proxy never pairs with itself.
    if (proxyId == m_queryProxyId)
    {
        return true;
    }

    ReservePairs(m_pairCount + 1);

    // The smaller id goes first so that both directions give the same pair: 7 finding 3 and 3
    // finding 7 are both stored as (3, 7).
    m_pairBuffer[m_pairCount].proxyIdA = qxMin(proxyId, m_queryProxyId);
    m_pairBuffer[m_pairCount].proxyIdB = qxMax(proxyId, m_queryProxyId);
    ++m_pairCount;

    return true;
}
