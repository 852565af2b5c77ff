/*
 * Decides whether a shape's data can be used for collision. The public check tests the radius,
 * which all kinds share, then picks a helper by the stored type tag. The helpers test counts and
 * pointers before reading arrays, and finiteness before any geometric test. Nothing is repaired or
 * changed; the answer is just true or false.
 */
#include "engine/collision/shapes/qxShape.h"

#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/foundation/qxInputCheck.h"

static bool qxIsValidEdge(const qxEdgeShape& edge)
{
    // A neighbour is examined only when its flag is set, so stale coordinates behind a cleared
    // flag do not reject the edge.
    return qxIsValid(edge.m_vertex1) && qxIsValid(edge.m_vertex2) &&
           (!edge.m_hasVertex0 || qxIsValid(edge.m_vertex0)) && (!edge.m_hasVertex3 || qxIsValid(edge.m_vertex3));
}

static bool qxIsValidPolygon(const qxPolygonShape& polygon)
{
    // The count is checked first because it bounds the loop over the fixed arrays. A polygon that
    // was never given vertices has count 0 and fails here.
    if (polygon.m_count < 3 || polygon.m_count > qx_polygonVertexCapacity || !qxIsValid(polygon.m_centroid))
    {
        return false;
    }

    // Has to come before Validate, which rejects cross products below zero: a NaN compares false
    // there and would pass.
    for (int32 i = 0; i < polygon.m_count; ++i)
    {
        if (!qxIsValid(polygon.m_vertices[i]) || !qxIsValid(polygon.m_normals[i]))
        {
            return false;
        }
    }

    // Clockwise (a box of negative width) or reflex vertices turn the normals inward, and the colliders then push
    // bodies in: such a polygon cannot be collided.
    return polygon.Validate();
}

static bool qxIsValidChain(const qxChainShape& chain)
{
    // Two vertices make the first edge, so fewer leave nothing to collide. The null test keeps the
    // loop from reading through an empty pointer.
    if (chain.m_vertices == nullptr || chain.m_count < 2)
    {
        return false;
    }

    for (int32 i = 0; i < chain.m_count; ++i)
    {
        if (!qxIsValid(chain.m_vertices[i]))
        {
            return false;
        }
    }
    return (!chain.m_hasPrevVertex || qxIsValid(chain.m_prevVertex)) &&
           (!chain.m_hasNextVertex || qxIsValid(chain.m_nextVertex));
}

bool qxIsValid(const qxShape& shape)
{
    // The finite test is needed beside the sign test, since NaN < 0 is false. Zero is accepted.
    if (!qxIsValid(shape.m_radius) || shape.m_radius < 0.0f)
    {
        return false;
    }

    // The casts are unchecked, so m_type must match the object's real class.
    switch (shape.m_type)
    {
    case qxShape::circle:
        return qxIsValid(static_cast<const qxCircleShape&>(shape).m_p);
    case qxShape::edge:
        return qxIsValidEdge(static_cast<const qxEdgeShape&>(shape));
    case qxShape::polygon:
        return qxIsValidPolygon(static_cast<const qxPolygonShape&>(shape));
    case qxShape::chain:
        return qxIsValidChain(static_cast<const qxChainShape&>(shape));
    default:
        return false;
    }
}
