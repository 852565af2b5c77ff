#pragma once

#include "engine/collision/qxCollision.h"
#include "engine/collision/qxDynamicTree.h"

#include <algorithm>
#include <vector>

class qxTaskSystem;

struct qxPair
{
    int32 proxyIdA;
    int32 proxyIdB;
};

// Orders pairs by proxyIdA, then proxyIdB, so that duplicates end up side by side.
inline bool qxPairLessThan(const qxPair& pair1, const qxPair& pair2)
{
    if (pair1.proxyIdA < pair2.proxyIdA)
    {
        return true;
    }

    if (pair1.proxyIdA == pair2.proxyIdA)
    {
        return pair1.proxyIdB < pair2.proxyIdB;
    }

    return false;
}

// Finds candidate pairs: proxies created, moved out of their fat box or touched since the last update query
// the tree, and the overlaps found are reported once each.
class qxBroadPhase
{
public:
    enum
    {
        e_nullProxy = -1
    };

    qxBroadPhase();
    ~qxBroadPhase();

    qxBroadPhase(const qxBroadPhase&) = delete;
    qxBroadPhase& operator=(const qxBroadPhase&) = delete;

    int32 CreateProxy(const qxAABB& box, void* userData);

    void DestroyProxy(int32 proxyId);

    // Buffers the proxy for the next update only when its fat box had to be remade.
    void MoveProxy(int32 proxyId, const qxAABB& box, const qxVec2& displacement);

    // Buffers the proxy so that its pairs are looked for again at the next update.
    void TouchProxy(int32 proxyId);

    const qxAABB& GetFatAABB(int32 proxyId) const { return m_tree.GetFatAABB(proxyId); }

    void* GetUserData(int32 proxyId) const { return m_tree.GetUserData(proxyId); }

    // Overlap of the two fat boxes; touching boxes overlap.
    bool TestOverlap(int32 proxyIdA, int32 proxyIdB) const
    {
        const qxAABB& aabbA = m_tree.GetFatAABB(proxyIdA);
        const qxAABB& aabbB = m_tree.GetFatAABB(proxyIdB);
        return qxTestOverlap(aabbA, aabbB);
    }

    int32 GetProxyCount() const { return m_proxyCount; }

    // Reports every new overlapping pair once through callback->AddPair(userDataA, userDataB), the user data
    // of the smaller proxy id first, and empties the move buffer. With a task system the moved proxies' queries
    // may run at the same time (above a size where that pays); the pairs and their order stay the same.
    template <typename T> void UpdatePairs(T* callback, qxTaskSystem* tasks = nullptr);
    template <typename T> void UpdatePairs(T& callback) { UpdatePairs(&callback); }

    template <typename T> void Query(T* callback, const qxAABB& box) const { m_tree.Query(callback, box); }
    template <typename T> void Query(T& callback, const qxAABB& box) const { m_tree.Query(&callback, box); }

    template <typename T> void RayCast(T* callback, const qxRayCastInput& input) const
    {
        m_tree.RayCast(callback, input);
    }
    template <typename T> void RayCast(T& callback, const qxRayCastInput& input) const
    {
        m_tree.RayCast(&callback, input);
    }

    int32 GetTreeHeight() const { return m_tree.GetHeight(); }
    int32 GetTreeBalance() const { return m_tree.GetMaxBalance(); }
    float GetTreeQuality() const { return m_tree.GetAreaRatio(); }

    void BufferMove(int32 proxyId);
    void UnBufferMove(int32 proxyId);

    // Pair collection for the proxy being queried in UpdatePairs; never ends the query.
    bool QueryCallback(int32 proxyId);

    // The first half of UpdatePairs: every pair of a moved proxy into the pair buffer, sorted; empties the move
    // buffer.
    void CollectPairs(qxTaskSystem* tasks);

    const qxDynamicTree& GetTree() const { return m_tree; }
    int32 GetMoveCount() const { return m_moveCount; }
    int32 GetMoveCapacity() const { return m_moveCapacity; }
    int32 GetPairCapacity() const { return m_pairCapacity; }

private:
    // World snapshots read and restore the private state.
    friend class qxSnapshotWriter;
    friend class qxSnapshotApplier;

    // The queries of the moved proxies [begin, end) into pairs, for the parallel collection.
    void QueryMoved(int32 begin, int32 end, std::vector<qxPair>* pairs) const;
    void ReservePairs(int32 count);

    qxDynamicTree m_tree;

    int32 m_proxyCount;

    int32* m_moveBuffer;
    int32 m_moveCapacity;
    int32 m_moveCount;

    qxPair* m_pairBuffer;
    int32 m_pairCapacity;
    int32 m_pairCount;

    int32 m_queryProxyId;

    // One buffer per slice of the move buffer, kept between updates.
    std::vector<std::vector<qxPair>> m_slicePairs;
};

template <typename T> inline void qxBroadPhase::UpdatePairs(T* callback, qxTaskSystem* tasks)
{
    CollectPairs(tasks);

    // Both proxies of a pair may have moved and found each other: report each distinct pair once.
    int32 i = 0;
    while (i < m_pairCount)
    {
        const qxPair primaryPair = m_pairBuffer[i];
        void* userDataA = m_tree.GetUserData(primaryPair.proxyIdA);
        void* userDataB = m_tree.GetUserData(primaryPair.proxyIdB);

        callback->AddPair(userDataA, userDataB);
        ++i;

        while (i < m_pairCount)
        {
            const qxPair& pair = m_pairBuffer[i];
            if (pair.proxyIdA != primaryPair.proxyIdA || pair.proxyIdB != primaryPair.proxyIdB)
            {
                break;
            }
            ++i;
        }
    }
}
