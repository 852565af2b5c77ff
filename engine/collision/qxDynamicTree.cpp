/*
 * Keeps a binary tree of boxes in one growing array, addressing nodes by index so that proxy ids
 * survive when the array moves. Each slot is either part of the tree or on a free list, with
 * height -1 marking the free ones. Adding, removing or moving a leaf changes the links near it,
 * then climbs from there to the root, rotating uneven nodes and recomputing heights and boxes.
 * Rebuilding instead discards the inner nodes and pairs the leaves again from the bottom. The
 * structure check verifies both the tree and the free list against the node count.
 */
#include "engine/collision/qxDynamicTree.h"

#include <cstring>

namespace
{
constexpr int32 qx_treeInitialCapacity = 16;

// Links slots first to capacity - 1 into a list in index order and marks them free. The range must
// hold at least one slot, because the last one is written without a test. The zeroed slots have
// child1 equal to 0, so IsLeaf() cannot tell them apart from live nodes; height -1 does.
void qxChainFreeNodes(qxTreeNode* nodes, int32 first, int32 capacity)
{
    for (int32 i = first; i < capacity - 1; ++i)
    {
        nodes[i].next = i + 1;
        nodes[i].height = -1;
    }
    nodes[capacity - 1].next = qx_nullNode;
    nodes[capacity - 1].height = -1;
}

// Both corners move outward, so width and height each grow by twice qx_aabbMargin. Small motions
// then stay inside the stored box and MoveProxy can return early.
qxAABB qxFatten(const qxAABB& box)
{
    qxVec2 r(qx_aabbMargin, qx_aabbMargin);
    qxAABB fat;
    fat.lower = box.lower - r;
    fat.upper = box.upper + r;
    return fat;
}

// Cost of pushing a leaf with box leafAABB into child: a leaf child gets a new parent, an inner child only grows.
float qxDescendCost(const qxTreeNode& child, const qxAABB& leafAABB, float inheritanceCost)
{
    qxAABB aabb;
    aabb.Combine(leafAABB, child.aabb);
    if (child.IsLeaf())
    {
        // The new parent does not exist yet, so its whole perimeter is added cost.
        return aabb.GetPerimeter() + inheritanceCost;
    }

    float oldArea = child.aabb.GetPerimeter();
    float newArea = aabb.GetPerimeter();
    // An inner child's old perimeter is already part of the tree's cost, so just the growth
    // counts: from 6 to 9 adds 3. The result is a lower bound, as deeper levels may add more.
    return (newArea - oldArea) + inheritanceCost;
}
} // namespace

qxDynamicTree::qxDynamicTree()
{
    m_root = qx_nullNode;

    m_nodeCapacity = qx_treeInitialCapacity;
    m_nodeCount = 0;
    m_nodes = static_cast<qxTreeNode*>(qxAlloc(m_nodeCapacity * static_cast<int32>(sizeof(qxTreeNode))));
    std::memset(static_cast<void*>(m_nodes), 0, static_cast<size_t>(m_nodeCapacity) * sizeof(qxTreeNode));

    // Links the slots only after zeroing, which would otherwise wipe the links and the -1 heights.
    qxChainFreeNodes(m_nodes, 0, m_nodeCapacity);
    m_freeList = 0;
}

qxDynamicTree::~qxDynamicTree()
{
    // The tree never owns user data.
    qxFree(m_nodes);
}

// Takes the head of the free list, doubling the array when the list is empty. Growth moves the
// array, so a qxTreeNode pointer or reference obtained before this call may dangle afterwards;
// callers hold indices and form pointers again.
int32 qxDynamicTree::AllocateNode()
{
    if (m_freeList == qx_nullNode)
    {
        // With no free slot every slot is in use, which is why copying the first m_nodeCount nodes
        // below keeps them all.
        assert(m_nodeCount == m_nodeCapacity);

        // Indices stay valid across the move; only the array's address changes.
        qxTreeNode* oldNodes = m_nodes;
        m_nodeCapacity *= 2;
        m_nodes = static_cast<qxTreeNode*>(qxAlloc(m_nodeCapacity * static_cast<int32>(sizeof(qxTreeNode))));
        std::memcpy(static_cast<void*>(m_nodes), oldNodes, static_cast<size_t>(m_nodeCount) * sizeof(qxTreeNode));
        std::memset(static_cast<void*>(m_nodes + m_nodeCount), 0,
                    static_cast<size_t>(m_nodeCapacity - m_nodeCount) * sizeof(qxTreeNode));
        qxFree(oldNodes);

        // Just the new upper half is chained. Growing from 16 to 32 links slots 16 to 31, and the
        // list starts at 16.
        qxChainFreeNodes(m_nodes, m_nodeCount, m_nodeCapacity);
        m_freeList = m_nodeCount;
    }

    int32 nodeId = m_freeList;
    // next shares storage with parent, so it must be read before parent is set on the next line.
    m_freeList = m_nodes[nodeId].next;
    m_nodes[nodeId].parent = qx_nullNode;
    m_nodes[nodeId].child1 = qx_nullNode;
    m_nodes[nodeId].child2 = qx_nullNode;
    m_nodes[nodeId].height = 0;
    m_nodes[nodeId].userData = nullptr;
    ++m_nodeCount;
    return nodeId;
}

// Puts the node at the head of the list, so the slot freed last is reused first and an old proxy
// id can soon name another node. Writing next overwrites parent, so callers must read the parent
// link beforehand. Height -1 also lets a running Query or RayCast skip the node if it is still on
// their stack.
void qxDynamicTree::FreeNode(int32 nodeId)
{
    assert(0 <= nodeId && nodeId < m_nodeCapacity);
    assert(0 < m_nodeCount);
    m_nodes[nodeId].next = m_freeList;
    m_nodes[nodeId].height = -1;
    m_freeList = nodeId;
    --m_nodeCount;
}

int32 qxDynamicTree::CreateProxy(const qxAABB& box, void* userData)
{
    // Allocation comes first because it may move the array that the following lines write to.
    int32 proxyId = AllocateNode();

    m_nodes[proxyId].aabb = qxFatten(box);
    m_nodes[proxyId].userData = userData;
    m_nodes[proxyId].height = 0;

    InsertLeaf(proxyId);

    return proxyId;
}

void qxDynamicTree::DestroyProxy(int32 proxyId)
{
    assert(0 <= proxyId && proxyId < m_nodeCapacity);
    assert(m_nodes[proxyId].IsLeaf() && m_nodes[proxyId].height == 0);

    // Unlinking needs the leaf's parent link, which FreeNode would overwrite, so this order
    // matters.
    RemoveLeaf(proxyId);
    FreeNode(proxyId);
}

bool qxDynamicTree::MoveProxy(int32 proxyId, const qxAABB& box, const qxVec2& displacement)
{
    assert(0 <= proxyId && proxyId < m_nodeCapacity);
    assert(m_nodes[proxyId].IsLeaf() && m_nodes[proxyId].height == 0);

    if (m_nodes[proxyId].aabb.Contains(box))
    {
        return false;
    }

    // The leaf must leave the tree before its box changes, since its ancestors' boxes were built
    // from the old one. Its slot is not freed, so the proxy id and user data stay the same.
    RemoveLeaf(proxyId);

    qxAABB b = qxFatten(box);

    // Lead the box along the motion so that the next steps likely stay inside it.
    qxVec2 d = qx_aabbDisplacementFactor * displacement;

    // Only the side facing the motion is extended. With d.x = -0.4 a lower.x of 1.0 becomes 0.6
    // and upper.x stays; a zero displacement adds nothing.
    if (d.x < 0.0f)
    {
        b.lower.x += d.x;
    }
    else
    {
        b.upper.x += d.x;
    }

    if (d.y < 0.0f)
    {
        b.lower.y += d.y;
    }
    else
    {
        b.upper.y += d.y;
    }

    m_nodes[proxyId].aabb = b;

    InsertLeaf(proxyId);
    return true;
}

void qxDynamicTree::InsertLeaf(int32 leaf)
{
    if (m_root == qx_nullNode)
    {
        m_root = leaf;
        m_nodes[m_root].parent = qx_nullNode;
        return;
    }

    // Find the best sibling by the perimeter cost of the boxes the insertion would create or enlarge.
    qxAABB leafAABB = m_nodes[leaf].aabb;
    // Walks down from the root until it meets a leaf or a node where pairing here is cheaper than
    // both descents. For example, a node of perimeter 8 that grows to 12 has cost 24 and
    // inheritance 8. A leaf child with union 10 costs 18, an inner child growing by 3 costs 11, so
    // the walk enters the inner child.
    int32 index = m_root;
    while (m_nodes[index].IsLeaf() == false)
    {
        int32 child1 = m_nodes[index].child1;
        int32 child2 = m_nodes[index].child2;

        float area = m_nodes[index].aabb.GetPerimeter();

        qxAABB combinedAABB;
        combinedAABB.Combine(m_nodes[index].aabb, leafAABB);
        float combinedArea = combinedAABB.GetPerimeter();

        // Cost of creating a new parent for this node and the new leaf.
        float cost = 2.0f * combinedArea;

        // Minimum cost of pushing the leaf further down the tree.
        float inheritanceCost = 2.0f * (combinedArea - area);

        float cost1 = qxDescendCost(m_nodes[child1], leafAABB, inheritanceCost);
        float cost2 = qxDescendCost(m_nodes[child2], leafAABB, inheritanceCost);

        // Stopping needs a strictly lower cost than both children; on a tie the walk goes on down.
        if (cost < cost1 && cost < cost2)
        {
            break;
        }

        // Equal costs descend into child2.
        if (cost1 < cost2)
        {
            index = child1;
        }
        else
        {
            index = child2;
        }
    }

    int32 sibling = index;

    int32 oldParent = m_nodes[sibling].parent;
    // May move the node array, so everything around it works with indices and a copied leaf box.
    int32 newParent = AllocateNode();
    m_nodes[newParent].parent = oldParent;
    m_nodes[newParent].userData = nullptr;
    m_nodes[newParent].aabb.Combine(leafAABB, m_nodes[sibling].aabb);
    // The leaf has height 0, so the sibling alone decides the new parent's height.
    m_nodes[newParent].height = m_nodes[sibling].height + 1;

    if (oldParent != qx_nullNode)
    {
        if (m_nodes[oldParent].child1 == sibling)
        {
            m_nodes[oldParent].child1 = newParent;
        }
        else
        {
            m_nodes[oldParent].child2 = newParent;
        }
    }
    else
    {
        // The sibling was the root, so the new parent replaces it.
        m_root = newParent;
    }

    m_nodes[newParent].child1 = sibling;
    m_nodes[newParent].child2 = leaf;
    m_nodes[sibling].parent = newParent;
    m_nodes[leaf].parent = newParent;

    // Starts at the new parent itself, because the sibling may be a tall subtree: a sibling of
    // height 2 beside a leaf of height 0 already needs a rotation.
    Refit(m_nodes[leaf].parent);
}

// Takes the leaf and its parent out of the tree, as an inner node must have two children. The
// leaf's own slot stays allocated, for MoveProxy to reinsert or DestroyProxy to free.
void qxDynamicTree::RemoveLeaf(int32 leaf)
{
    // A leaf at the root has no parent to remove, and the tree becomes empty.
    if (leaf == m_root)
    {
        m_root = qx_nullNode;
        return;
    }

    int32 parent = m_nodes[leaf].parent;
    // Read before FreeNode(parent), which reuses this field for the free list.
    int32 grandParent = m_nodes[parent].parent;
    int32 sibling = m_nodes[parent].child1 == leaf ? m_nodes[parent].child2 : m_nodes[parent].child1;

    if (grandParent != qx_nullNode)
    {
        // The sibling takes the parent's place.
        if (m_nodes[grandParent].child1 == parent)
        {
            m_nodes[grandParent].child1 = sibling;
        }
        else
        {
            m_nodes[grandParent].child2 = sibling;
        }
        m_nodes[sibling].parent = grandParent;
        FreeNode(parent);

        Refit(grandParent);
    }
    else
    {
        // The sibling's subtree is unchanged and has no ancestors left, so no refit is needed.
        m_root = sibling;
        m_nodes[sibling].parent = qx_nullNode;
        FreeNode(parent);
    }
}

void qxDynamicTree::Refit(int32 index)
{
    while (index != qx_nullNode)
    {
        // Balance may put another node in this place, so the index it returns is the one to refit
        // and climb from. Children are refitted before their parents, so the heights read here are
        // current.
        index = Balance(index);

        int32 child1 = m_nodes[index].child1;
        int32 child2 = m_nodes[index].child2;

        assert(child1 != qx_nullNode);
        assert(child2 != qx_nullNode);

        // Recomputed from both children rather than just enlarged, so boxes and heights also
        // shrink after a removal.
        m_nodes[index].height = 1 + qxMax(m_nodes[child1].height, m_nodes[child2].height);
        m_nodes[index].aabb.Combine(m_nodes[child1].aabb, m_nodes[child2].aabb);

        index = m_nodes[index].parent;
    }
}

// Performs a left or right rotation if node A is imbalanced; returns the node now at A's place.
int32 qxDynamicTree::Balance(int32 iA)
{
    assert(iA != qx_nullNode);

    // These pointers hold for the whole method because nothing in it allocates a node.
    qxTreeNode* A = m_nodes + iA;
    // Below height 2 no child pair can differ by more than 1. During a refit A's stored height may
    // still be the old one, so the decision below uses the children's heights instead.
    if (A->IsLeaf() || A->height < 2)
    {
        return iA;
    }

    int32 iB = A->child1;
    int32 iC = A->child2;
    assert(0 <= iB && iB < m_nodeCapacity);
    assert(0 <= iC && iC < m_nodeCapacity);

    qxTreeNode* B = m_nodes + iB;
    qxTreeNode* C = m_nodes + iC;

    // Positive when the child2 side is higher. A difference of 1 is tolerated; beyond that the
    // higher child is an inner node, so it has two children to work with.
    int32 balance = C->height - B->height;

    // Rotate C up.
    if (balance > 1)
    {
        int32 iF = C->child1;
        int32 iG = C->child2;
        qxTreeNode* F = m_nodes + iF;
        qxTreeNode* G = m_nodes + iG;
        assert(0 <= iF && iF < m_nodeCapacity);
        assert(0 <= iG && iG < m_nodeCapacity);

        // Swap A and C.
        C->child1 = iA;
        // C must take over A's parent before A's parent is overwritten with C.
        C->parent = A->parent;
        A->parent = iC;

        if (C->parent != qx_nullNode)
        {
            if (m_nodes[C->parent].child1 == iA)
            {
                m_nodes[C->parent].child1 = iC;
            }
            else
            {
                assert(m_nodes[C->parent].child2 == iA);
                m_nodes[C->parent].child2 = iC;
            }
        }
        else
        {
            m_root = iC;
        }

        // The higher grandchild stays under C.
        if (F->height > G->height)
        {
            // The lower grandchild fills the slot C left under A. With B 0, C 2, F 1 and G 0, A
            // drops to height 1 and C gets 2, where A had 3. A's box and height are set before
            // C's, which are computed from them.
            C->child2 = iF;
            A->child2 = iG;
            G->parent = iA;
            A->aabb.Combine(B->aabb, G->aabb);
            C->aabb.Combine(A->aabb, F->aabb);

            A->height = 1 + qxMax(B->height, G->height);
            C->height = 1 + qxMax(A->height, F->height);
        }
        else
        {
            // Also taken when F and G are equally high. With B 0 and both at 1, A gets 2 and C
            // gets 3: the subtree is no lower, but the difference under its top falls to 1.
            C->child2 = iG;
            A->child2 = iF;
            F->parent = iA;
            A->aabb.Combine(B->aabb, F->aabb);
            C->aabb.Combine(A->aabb, G->aabb);

            A->height = 1 + qxMax(B->height, F->height);
            C->height = 1 + qxMax(A->height, G->height);
        }

        return iC;
    }

    // Rotate B up.
    if (balance < -1)
    {
        int32 iD = B->child1;
        int32 iE = B->child2;
        qxTreeNode* D = m_nodes + iD;
        qxTreeNode* E = m_nodes + iE;
        assert(0 <= iD && iD < m_nodeCapacity);
        assert(0 <= iE && iE < m_nodeCapacity);

        // Swap A and B.
        B->child1 = iA;
        // Mirror of the other rotation: B inherits A's parent before A is hung under B.
        B->parent = A->parent;
        A->parent = iB;

        if (B->parent != qx_nullNode)
        {
            if (m_nodes[B->parent].child1 == iA)
            {
                m_nodes[B->parent].child1 = iB;
            }
            else
            {
                assert(m_nodes[B->parent].child2 == iA);
                m_nodes[B->parent].child2 = iB;
            }
        }
        else
        {
            m_root = iB;
        }

        // The higher grandchild stays under B and the lower one takes B's former slot, child1 of
        // A. With C 1, D 1 and E 2, A becomes 2 and B 3, one less than A had before.
        if (D->height > E->height)
        {
            B->child2 = iD;
            A->child1 = iE;
            E->parent = iA;
            A->aabb.Combine(C->aabb, E->aabb);
            B->aabb.Combine(A->aabb, D->aabb);

            A->height = 1 + qxMax(C->height, E->height);
            B->height = 1 + qxMax(A->height, D->height);
        }
        else
        {
            B->child2 = iE;
            A->child1 = iD;
            D->parent = iA;
            A->aabb.Combine(C->aabb, D->aabb);
            B->aabb.Combine(A->aabb, E->aabb);

            A->height = 1 + qxMax(C->height, D->height);
            B->height = 1 + qxMax(A->height, E->height);
        }

        return iB;
    }

    return iA;
}

int32 qxDynamicTree::GetHeight() const
{
    if (m_root == qx_nullNode)
    {
        return 0;
    }

    return m_nodes[m_root].height;
}

// The sum includes the root itself, so a tree with a single proxy gives 1 when its perimeter is
// not zero. Larger values mean more box perimeter for a search to test.
float qxDynamicTree::GetAreaRatio() const
{
    if (m_root == qx_nullNode)
    {
        return 0.0f;
    }

    const qxTreeNode* root = m_nodes + m_root;
    float rootArea = root->aabb.GetPerimeter();

    float totalArea = 0.0f;
    for (int32 i = 0; i < m_nodeCapacity; ++i)
    {
        const qxTreeNode* node = m_nodes + i;
        if (node->height < 0)
        {
            // Free node.
            continue;
        }

        totalArea += node->aabb.GetPerimeter();
    }

    return totalArea / rootArea;
}

int32 qxDynamicTree::GetMaxBalance() const
{
    int32 maxBalance = 0;
    for (int32 i = 0; i < m_nodeCapacity; ++i)
    {
        const qxTreeNode* node = m_nodes + i;
        // Skips free nodes, leaves, and nodes of height 1, whose children are both leaves and so
        // differ by 0.
        if (node->height <= 1)
        {
            continue;
        }

        assert(node->IsLeaf() == false);

        int32 child1 = node->child1;
        int32 child2 = node->child2;
        int32 balance = qxAbs(m_nodes[child2].height - m_nodes[child1].height);
        maxBalance = qxMax(maxBalance, balance);
    }

    return maxBalance;
}

// Derives the height from the child links alone, ignoring the stored heights, so it can be
// compared with GetHeight. Recursion goes as deep as the subtree is high.
int32 qxDynamicTree::ComputeHeight(int32 nodeId) const
{
    assert(0 <= nodeId && nodeId < m_nodeCapacity);
    const qxTreeNode* node = m_nodes + nodeId;

    if (node->IsLeaf())
    {
        return 0;
    }

    int32 height1 = ComputeHeight(node->child1);
    int32 height2 = ComputeHeight(node->child2);
    return 1 + qxMax(height1, height2);
}

// Leaves keep their slots, boxes and user data, so proxy ids remain valid. Each round compares all
// remaining pairs, so the total work grows with the cube of the leaf count; 100 leaves already
// mean 4950 pairs in the first round.
void qxDynamicTree::RebuildBottomUp()
{
    int32* nodes = static_cast<int32*>(qxAlloc(m_nodeCount * static_cast<int32>(sizeof(int32))));
    int32 count = 0;

    // Collect the leaves and free the inner nodes.
    for (int32 i = 0; i < m_nodeCapacity; ++i)
    {
        if (m_nodes[i].height < 0)
        {
            continue;
        }

        if (m_nodes[i].IsLeaf())
        {
            // Clears the link to an inner node that this loop frees.
            m_nodes[i].parent = qx_nullNode;
            nodes[count] = i;
            ++count;
        }
        else
        {
            FreeNode(i);
        }
    }

    // Each round replaces two entries with their new parent, so n leaves take n - 1 rounds. That
    // many inner nodes were freed above, so AllocateNode finds free slots for them.
    while (count > 1)
    {
        float minCost = qx_maxFloat;
        int32 iMin = -1, jMin = -1;
        for (int32 i = 0; i < count; ++i)
        {
            qxAABB aabbi = m_nodes[nodes[i]].aabb;

            for (int32 j = i + 1; j < count; ++j)
            {
                qxAABB aabbj = m_nodes[nodes[j]].aabb;
                qxAABB b;
                b.Combine(aabbi, aabbj);
                float cost = b.GetPerimeter();
                // The strict comparison keeps the first pair found among equal costs.
                if (cost < minCost)
                {
                    iMin = i;
                    jMin = j;
                    minCost = cost;
                }
            }
        }

        assert(iMin != -1 && jMin != -1);

        int32 index1 = nodes[iMin];
        int32 index2 = nodes[jMin];

        int32 parentIndex = AllocateNode();
        // Pointers are formed after AllocateNode, which is able to move the array.
        qxTreeNode* child1 = m_nodes + index1;
        qxTreeNode* child2 = m_nodes + index2;
        qxTreeNode* parent = m_nodes + parentIndex;
        parent->child1 = index1;
        parent->child2 = index2;
        parent->height = 1 + qxMax(child1->height, child2->height);
        parent->aabb.Combine(child1->aabb, child2->aabb);
        parent->parent = qx_nullNode;

        child1->parent = parentIndex;
        child2->parent = parentIndex;

        // Fills the gap at jMin with the last entry. iMin is below jMin and so is never the last
        // entry, which means the parent stored next is not lost when count shrinks.
        nodes[jMin] = nodes[count - 1];
        nodes[iMin] = parentIndex;
        --count;
    }

    // An empty tree has no entry to promote.
    m_root = count > 0 ? nodes[0] : qx_nullNode;
    qxFree(nodes);

    Validate();
}

// Walks from the root and then along the free list, checking index ranges before following links
// so that a damaged tree gives false. It does not check balance: RebuildBottomUp pairs by
// perimeter and may leave a lopsided tree.
bool qxDynamicTree::CheckStructure() const
{
    if (m_nodeCount < 0 || m_nodeCount > m_nodeCapacity)
    {
        return false;
    }

    int32 reached = 0;
    if (m_root != qx_nullNode)
    {
        if (m_root < 0 || m_root >= m_nodeCapacity || m_nodes[m_root].parent != qx_nullNode)
        {
            return false;
        }

        qxGrowableStack stack;
        stack.Push(m_root);
        while (stack.GetCount() > 0)
        {
            int32 index = stack.Pop();
            const qxTreeNode* node = m_nodes + index;

            // More nodes than exist means a cycle or a shared child.
            ++reached;
            if (reached > m_nodeCount)
            {
                return false;
            }

            if (node->IsLeaf())
            {
                // A leaf has neither child; a free node reached through a bad link also fails here
                // or at the child checks because of its height.
                if (node->child2 != qx_nullNode || node->height != 0)
                {
                    return false;
                }
                continue;
            }

            int32 child1 = node->child1;
            int32 child2 = node->child2;
            if (child1 < 0 || child1 >= m_nodeCapacity || child2 < 0 || child2 >= m_nodeCapacity || child1 == child2)
            {
                return false;
            }

            const qxTreeNode* n1 = m_nodes + child1;
            const qxTreeNode* n2 = m_nodes + child2;
            if (n1->parent != index || n2->parent != index || n1->height < 0 || n2->height < 0)
            {
                return false;
            }

            if (node->height != 1 + qxMax(n1->height, n2->height))
            {
                return false;
            }

            // The box must be exactly the union of the children's, not merely contain it.
            qxAABB aabb;
            aabb.Combine(n1->aabb, n2->aabb);
            // Exact float comparison works because the stored box comes from the same union of the
            // same child boxes.
            if (aabb.lower.x != node->aabb.lower.x || aabb.lower.y != node->aabb.lower.y ||
                aabb.upper.x != node->aabb.upper.x || aabb.upper.y != node->aabb.upper.y)
            {
                return false;
            }

            stack.Push(child1);
            stack.Push(child2);
        }
    }

    // Fewer reached than counted means that some allocated node is not linked to the root.
    if (reached != m_nodeCount)
    {
        return false;
    }

    int32 freeCount = 0;
    int32 freeIndex = m_freeList;
    while (freeIndex != qx_nullNode)
    {
        if (freeIndex < 0 || freeIndex >= m_nodeCapacity || m_nodes[freeIndex].height != -1)
        {
            return false;
        }
        ++freeCount;
        // The free list can hold no more than the unused slots, so this bound also ends the walk
        // if the list loops.
        if (freeCount > m_nodeCapacity - m_nodeCount)
        {
            return false;
        }
        freeIndex = m_nodes[freeIndex].next;
    }

    // A shorter list means that some slots are neither in the tree nor available for reuse.
    return freeCount == m_nodeCapacity - m_nodeCount;
}

bool qxDynamicTree::Validate() const
{
    // The check runs outside the assert, so the result is still computed and returned when asserts
    // are compiled out.
    bool valid = CheckStructure();
    assert(valid);
    return valid;
}
