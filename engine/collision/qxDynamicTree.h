#pragma once

#include "engine/collision/qxCollision.h"
#include "engine/foundation/qxGrowableStack.h"

constexpr int32 qx_nullNode = -1;

// A node of the tree: a leaf holds a proxy's fat box, an inner node the union of its children.
struct qxTreeNode
{
    bool IsLeaf() const { return child1 == qx_nullNode; }

    qxAABB aabb;

    void* userData;

    // Nodes in the tree link to their parent; free nodes chain the free list.
    union
    {
        int32 parent;
        int32 next;
    };

    int32 child1;
    int32 child2;

    // Leaf 0, inner node 1 + max of its children, free node -1.
    int32 height;
};

// Bounding-volume hierarchy of fat boxes, balanced by rotations and searched with an explicit stack.
// Proxy ids are node indices and stay valid while the proxy lives.
class qxDynamicTree
{
public:
    qxDynamicTree();
    ~qxDynamicTree();

    qxDynamicTree(const qxDynamicTree&) = delete;
    qxDynamicTree& operator=(const qxDynamicTree&) = delete;

    // Stores box widened by qx_aabbMargin on every side.
    int32 CreateProxy(const qxAABB& box, void* userData);

    void DestroyProxy(int32 proxyId);

    // Re-inserts the proxy with a fresh fat box, led along the displacement, unless its fat box still
    // contains box. Returns true when the proxy was re-inserted.
    bool MoveProxy(int32 proxyId, const qxAABB& box, const qxVec2& displacement);

    void* GetUserData(int32 proxyId) const
    {
        assert(0 <= proxyId && proxyId < m_nodeCapacity);
        return m_nodes[proxyId].userData;
    }

    const qxAABB& GetFatAABB(int32 proxyId) const
    {
        assert(0 <= proxyId && proxyId < m_nodeCapacity);
        return m_nodes[proxyId].aabb;
    }

    // Calls callback->QueryCallback(proxyId) for every leaf whose fat box overlaps box (touching counts);
    // a false answer ends the query.
    template <typename T> void Query(T* callback, const qxAABB& box) const;
    template <typename T> void Query(T& callback, const qxAABB& box) const { Query(&callback, box); }

    // Calls callback->RayCastCallback(subInput, proxyId) for leaves the segment may cross. The answer 0
    // stops the cast, a positive answer clips the segment to that fraction, a negative one ignores the leaf.
    template <typename T> void RayCast(T* callback, const qxRayCastInput& input) const;
    template <typename T> void RayCast(T& callback, const qxRayCastInput& input) const { RayCast(&callback, input); }

    int32 GetHeight() const;

    // Largest height difference between the two children of any node higher than 1.
    int32 GetMaxBalance() const;

    // Sum of the perimeters of all nodes over the root's perimeter.
    float GetAreaRatio() const;

    // Rebuilds the tree greedily from its leaves, pairing the cheapest unions first.
    void RebuildBottomUp();

    int32 ComputeHeight(int32 nodeId) const;

    // Walks the whole structure, its metrics and the free list; true when all agree. Asserts in debug builds.
    bool Validate() const;

    int32 GetRoot() const { return m_root; }
    int32 GetNodeCount() const { return m_nodeCount; }
    int32 GetNodeCapacity() const { return m_nodeCapacity; }
    const qxTreeNode* GetNode(int32 nodeId) const
    {
        assert(0 <= nodeId && nodeId < m_nodeCapacity);
        return m_nodes + nodeId;
    }

private:
    // World snapshots read and restore the private state.
    friend class qxSnapshotWriter;
    friend class qxSnapshotApplier;

    int32 AllocateNode();
    void FreeNode(int32 nodeId);

    void InsertLeaf(int32 leaf);
    void RemoveLeaf(int32 leaf);

    int32 Balance(int32 iA);

    // Rebalances and refits every node from index up to the root.
    void Refit(int32 index);

    bool CheckStructure() const;

    int32 m_root;

    qxTreeNode* m_nodes;
    int32 m_nodeCount;
    int32 m_nodeCapacity;

    int32 m_freeList;
};

template <typename T> inline void qxDynamicTree::Query(T* callback, const qxAABB& box) const
{
    qxGrowableStack stack;
    stack.Push(m_root);

    while (stack.GetCount() > 0)
    {
        int32 nodeId = stack.Pop();
        if (nodeId == qx_nullNode)
        {
            continue;
        }

        const qxTreeNode* node = m_nodes + nodeId;

        // A callback that destroyed proxies freed the nodes it left on the stack.
        if (node->height < 0)
        {
            continue;
        }

        if (qxTestOverlap(node->aabb, box))
        {
            if (node->IsLeaf())
            {
                bool proceed = callback->QueryCallback(nodeId);
                if (proceed == false)
                {
                    return;
                }
            }
            else
            {
                stack.Push(node->child1);
                stack.Push(node->child2);
            }
        }
    }
}

template <typename T> inline void qxDynamicTree::RayCast(T* callback, const qxRayCastInput& input) const
{
    qxVec2 p1 = input.p1;
    qxVec2 p2 = input.p2;
    qxVec2 r = p2 - p1;
    r.Normalize();

    // v is perpendicular to the segment.
    qxVec2 v = qxCross(1.0f, r);
    qxVec2 absV = qxAbs(v);

    float maxFraction = input.maxFraction;

    qxAABB segmentAABB;
    {
        qxVec2 t = p1 + maxFraction * (p2 - p1);
        segmentAABB.lower = qxMin(p1, t);
        segmentAABB.upper = qxMax(p1, t);
    }

    qxGrowableStack stack;
    stack.Push(m_root);

    while (stack.GetCount() > 0)
    {
        int32 nodeId = stack.Pop();
        if (nodeId == qx_nullNode)
        {
            continue;
        }

        const qxTreeNode* node = m_nodes + nodeId;

        if (node->height < 0)
        {
            continue;
        }

        if (qxTestOverlap(node->aabb, segmentAABB) == false)
        {
            continue;
        }

        // Separating axis along the segment's normal: |dot(v, p1 - c)| > dot(|v|, h) means the line misses.
        qxVec2 c = node->aabb.GetCenter();
        qxVec2 h = node->aabb.GetExtents();
        float separation = qxAbs(qxDot(v, p1 - c)) - qxDot(absV, h);
        if (separation > 0.0f)
        {
            continue;
        }

        if (node->IsLeaf())
        {
            qxRayCastInput subInput;
            subInput.p1 = input.p1;
            subInput.p2 = input.p2;
            subInput.maxFraction = maxFraction;

            float value = callback->RayCastCallback(subInput, nodeId);

            if (value == 0.0f)
            {
                // The client has ended the cast.
                return;
            }

            if (value > 0.0f)
            {
                maxFraction = value;
                qxVec2 t = p1 + maxFraction * (p2 - p1);
                segmentAABB.lower = qxMin(p1, t);
                segmentAABB.upper = qxMax(p1, t);
            }
        }
        else
        {
            stack.Push(node->child1);
            stack.Push(node->child2);
        }
    }
}
