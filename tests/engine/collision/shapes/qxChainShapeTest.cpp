/*
 * Checks an open or closed line of segments that keeps its own array of vertices and hands out
 * each segment as an edge shape. CreateChain or CreateLoop fills the array; GetChildEdge then
 * builds child i from neighbouring vertices, and RayCast and ComputeAABB work on one child index
 * at a time. The tests cover how the ends are marked open or joined, and how clones, copies and
 * assignments keep separate arrays. The last test runs different checks in debug and release
 * builds.
 */
#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"

#include <gtest/gtest.h>

namespace
{
// Compares exactly, without a tolerance: the expected points are either plain copies or small sums
// that floats hold exactly.
void ExpectPoint(const qxVec2& actual, const qxVec2& expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
}

qxTransform Identity()
{
    qxTransform xf;
    xf.SetIdentity();
    return xf;
}

// Counter-clockwise from the origin, so segment 0 is the bottom, 1 the right side and 2 the top.
// The left side, from vertex 3 back to vertex 0, exists only when the points are made into a loop.
const qxVec2 k_square[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};

TEST(qxChainShape, StartsEmptyWithSkin)
{
    qxChainShape chain;
    EXPECT_EQ(chain.GetType(), qxShape::chain);
    EXPECT_EQ(chain.m_radius, qx_polygonSkin);
    EXPECT_EQ(chain.m_vertices, nullptr);
    EXPECT_EQ(chain.m_count, 0);
    EXPECT_FALSE(chain.m_hasPrevVertex);
    EXPECT_FALSE(chain.m_hasNextVertex);
}

// Child i runs from vertex i to vertex i + 1 and takes vertices i - 1 and i + 2 as its neighbours,
// so 4 vertices give 3 children. Only the first and last child can lack a neighbour.
TEST(qxChainShape, OpenChainHasOneChildPerSegmentAndOpenEnds)
{
    qxChainShape chain;
    chain.CreateChain(k_square, 4);
    ASSERT_EQ(chain.m_count, 4);
    EXPECT_NE(chain.m_vertices, k_square); // owns a copy
    EXPECT_EQ(chain.GetChildCount(), 3);
    EXPECT_FALSE(chain.m_hasPrevVertex);
    EXPECT_FALSE(chain.m_hasNextVertex);

    qxEdgeShape first, middle, last;
    chain.GetChildEdge(&first, 0);
    chain.GetChildEdge(&middle, 1);
    chain.GetChildEdge(&last, 2);

    EXPECT_EQ(first.GetType(), qxShape::edge);
    EXPECT_EQ(first.m_radius, chain.m_radius);
    ExpectPoint(first.m_vertex1, k_square[0]);
    ExpectPoint(first.m_vertex2, k_square[1]);
    EXPECT_FALSE(first.m_hasVertex0);
    EXPECT_TRUE(first.m_hasVertex3);
    ExpectPoint(first.m_vertex3, k_square[2]);

    EXPECT_TRUE(middle.m_hasVertex0);
    EXPECT_TRUE(middle.m_hasVertex3);
    ExpectPoint(middle.m_vertex0, k_square[0]);
    ExpectPoint(middle.m_vertex3, k_square[3]);

    ExpectPoint(last.m_vertex1, k_square[2]);
    ExpectPoint(last.m_vertex2, k_square[3]);
    EXPECT_TRUE(last.m_hasVertex0);
    EXPECT_FALSE(last.m_hasVertex3);
}

// Three vertices make two children. The previous point becomes vertex 0 of child 0, and the next
// point becomes vertex 3 of child 1, the last one.
TEST(qxChainShape, PrevAndNextVerticesJoinTheEnds)
{
    qxChainShape chain;
    chain.CreateChain(k_square, 3);
    chain.SetPrevVertex(qxVec2(-1.0f, 0.5f));
    chain.SetNextVertex(qxVec2(3.0f, 3.0f));
    EXPECT_TRUE(chain.m_hasPrevVertex);
    EXPECT_TRUE(chain.m_hasNextVertex);

    qxEdgeShape first, last;
    chain.GetChildEdge(&first, 0);
    chain.GetChildEdge(&last, 1);
    EXPECT_TRUE(first.m_hasVertex0);
    ExpectPoint(first.m_vertex0, qxVec2(-1.0f, 0.5f));
    EXPECT_TRUE(last.m_hasVertex3);
    ExpectPoint(last.m_vertex3, qxVec2(3.0f, 3.0f));
}

// A loop stores its first vertex again at the end, so 4 points become 5 vertices and 4 children.
// The previous and next points are then the real neighbours across the seam, vertices 3 and 1, not
// points set by the caller.
TEST(qxChainShape, LoopClosesBackToTheFirstVertex)
{
    qxChainShape chain;
    chain.CreateLoop(k_square, 4);
    ASSERT_EQ(chain.m_count, 5);
    EXPECT_EQ(chain.GetChildCount(), 4);
    ExpectPoint(chain.m_vertices[4], k_square[0]);
    ExpectPoint(chain.m_prevVertex, k_square[3]);
    ExpectPoint(chain.m_nextVertex, k_square[1]);

    qxEdgeShape first, last;
    chain.GetChildEdge(&first, 0);
    // Child 3 is the closing left side, from (0, 2) down to (0, 0).
    chain.GetChildEdge(&last, 3);
    EXPECT_TRUE(first.m_hasVertex0);
    ExpectPoint(first.m_vertex0, k_square[3]);
    ExpectPoint(last.m_vertex1, k_square[3]);
    ExpectPoint(last.m_vertex2, k_square[0]);
    EXPECT_TRUE(last.m_hasVertex3);
    ExpectPoint(last.m_vertex3, k_square[1]);

    // Every inner joint sees both neighbours: nothing is open.
    for (int32 i = 0; i < chain.GetChildCount(); ++i)
    {
        qxEdgeShape edge;
        chain.GetChildEdge(&edge, i);
        EXPECT_TRUE(edge.m_hasVertex0) << i;
        EXPECT_TRUE(edge.m_hasVertex3) << i;
    }
}

TEST(qxChainShape, ChildrenAreRayCastBoxedAndMasslessOneByOne)
{
    qxChainShape chain;
    chain.CreateChain(k_square, 4);
    qxTransform xf = Identity();

    // A ray down through x = 1 crosses only the bottom (child 0) and the top (child 2).
    qxRayCastInput input;
    input.p1.Set(1.0f, 3.0f);
    input.p2.Set(1.0f, -1.0f);
    input.maxFraction = 1.0f;
    qxRayCastOutput output;
    // The ray falls 4 units from y = 3. It meets the bottom at y = 0 after 3 of them, 0.75, and
    // the top at y = 2 after 1, 0.25. Child 1 lies on x = 2, parallel to the ray, and is missed.
    ASSERT_TRUE(chain.RayCast(&output, input, xf, 0));
    EXPECT_EQ(output.fraction, 0.75f);
    ExpectPoint(output.normal, qxVec2(0.0f, 1.0f));
    EXPECT_FALSE(chain.RayCast(&output, input, xf, 1));
    ASSERT_TRUE(chain.RayCast(&output, input, xf, 2));
    EXPECT_EQ(output.fraction, 0.25f);

    // Boxes have no skin added.
    qxAABB box;
    chain.ComputeAABB(&box, xf, 1);
    ExpectPoint(box.lower, qxVec2(2.0f, 0.0f));
    ExpectPoint(box.upper, qxVec2(2.0f, 2.0f));
    xf.position.Set(1.0f, -1.0f);
    // Child 2 runs from (2, 2) to (0, 2); moved by (1, -1) it spans (1, 1) to (3, 1), a box of
    // zero height.
    chain.ComputeAABB(&box, xf, 2);
    ExpectPoint(box.lower, qxVec2(1.0f, 1.0f));
    ExpectPoint(box.upper, qxVec2(3.0f, 1.0f));

    // A chain has no inside even where its segments surround a point: neither the middle of the
    // square nor a point on the bottom segment counts.
    EXPECT_FALSE(chain.TestPoint(Identity(), qxVec2(1.0f, 1.0f)));
    EXPECT_FALSE(chain.TestPoint(Identity(), qxVec2(1.0f, 0.0f)));

    qxMassData md;
    // Starts at a non-zero value so that the check below proves ComputeMass writes the zero
    // itself.
    md.mass = 9.0f;
    chain.ComputeMass(&md, 10.0f);
    EXPECT_EQ(md.mass, 0.0f);
    EXPECT_EQ(md.I, 0.0f);
    ExpectPoint(md.center, qxVec2(0.0f, 0.0f));
}

TEST(qxChainShape, CloneOwnsItsOwnVertexCopy)
{
    qxBlockAllocator allocator;
    qxChainShape chain;
    chain.CreateLoop(k_square, 4);

    qxShape* clone = chain.Clone(&allocator);
    ASSERT_EQ(clone->GetType(), qxShape::chain);
    qxChainShape* copy = static_cast<qxChainShape*>(clone);
    ASSERT_EQ(copy->m_count, chain.m_count);
    EXPECT_NE(copy->m_vertices, chain.m_vertices);
    for (int32 i = 0; i < chain.m_count; ++i)
    {
        ExpectPoint(copy->m_vertices[i], chain.m_vertices[i]);
    }
    EXPECT_TRUE(copy->m_hasPrevVertex);
    EXPECT_TRUE(copy->m_hasNextVertex);
    ExpectPoint(copy->m_prevVertex, chain.m_prevVertex);
    ExpectPoint(copy->m_nextVertex, chain.m_nextVertex);
    EXPECT_EQ(copy->GetChildCount(), 4);

    // Destroying the copy must leave the original intact (and free only the copy's array).
    clone->~qxShape();
    // The destructor has to run before the block goes back, and the size given is that of the
    // concrete class, not of qxShape.
    allocator.Free(clone, sizeof(qxChainShape));
    ExpectPoint(chain.m_vertices[2], k_square[2]);
}

// Chains copied by value each own their vertices: every copy is released once, and changing one
// leaves the others alone.
TEST(qxChainShape, CopiesOwnTheirVertices)
{
    qxChainShape original;
    original.CreateChain(k_square, 4);
    original.SetPrevVertex(qxVec2(-5.0f, 0.0f));

    qxChainShape copy(original);
    qxChainShape assigned;
    // Gives the target an array and joined ends of its own first, so the assignment has old state
    // to replace.
    assigned.CreateLoop(k_square, 3);
    assigned = original;
    // Self-assignment must keep the vertices: releasing the array before copying from it would
    // lose them. The loop below compares them with the original.
    assigned = assigned;

    for (const qxChainShape* c : {&copy, &assigned})
    {
        ASSERT_EQ(c->m_count, original.m_count);
        EXPECT_NE(c->m_vertices, original.m_vertices);
        EXPECT_TRUE(c->m_hasPrevVertex);
        ExpectPoint(c->m_prevVertex, qxVec2(-5.0f, 0.0f));
        for (int32 i = 0; i < original.m_count; ++i)
        {
            ExpectPoint(c->m_vertices[i], original.m_vertices[i]);
        }
    }
    copy.m_vertices[0].Set(9.0f, 9.0f);
    ExpectPoint(original.m_vertices[0], k_square[0]);

    // Copying a chain that was never created must keep the null array and the zero count.
    qxChainShape empty;
    qxChainShape emptyCopy(empty);
    EXPECT_EQ(emptyCopy.m_vertices, nullptr);
    EXPECT_EQ(emptyCopy.m_count, 0);
}

// A chain's vertices are made once. A second call is a caller error caught in debug builds; release builds
// drop the old array (leak checkers see no leak) and take the new vertices.
TEST(qxChainShape, SecondCreateDoesNotLeakTheFirstArray)
{
    qxChainShape chain;
    chain.CreateChain(k_square, 4);
#if GTEST_HAS_DEATH_TEST
    // In a debug build the call runs in a child process, so this chain keeps its first 4 vertices.
    // With NDEBUG the macro runs the call right here, and the release checks below depend on that.
    EXPECT_DEBUG_DEATH(chain.CreateLoop(k_square, 3), "m_vertices == nullptr");
#elif defined(NDEBUG)
    // Without death tests (WebAssembly has no fork) a release build runs the call, as EXPECT_DEBUG_DEATH would.
    chain.CreateLoop(k_square, 3);
#else
    GTEST_SKIP() << "the debug build's failed assertion needs a death test";
#endif
#ifdef NDEBUG
    // Three loop points plus the closing one also make 4, the same count as the first chain.
    // Vertex 3 tells them apart: it was (0, 2) before and is now (0, 0).
    ASSERT_EQ(chain.m_count, 4);
    EXPECT_EQ(chain.GetChildCount(), 3);
    ExpectPoint(chain.m_vertices[3], k_square[0]);
    EXPECT_TRUE(chain.m_hasPrevVertex);

    chain.CreateChain(k_square, 2);
    ASSERT_EQ(chain.m_count, 2);
    // CreateChain has to clear the flag that the loop left set, or the open chain would keep a
    // stale neighbour at its start.
    EXPECT_FALSE(chain.m_hasPrevVertex);
    ExpectPoint(chain.m_vertices[1], k_square[1]);
#endif
}
} // namespace
