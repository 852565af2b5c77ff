#pragma once

#include <type_traits>

#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"

/// A list of shape kinds; ForEach calls f(static_cast<Kind*>(nullptr)) for each, in order.
template <typename... Kinds> struct qxShapeKindList
{
    template <typename F> static void ForEach(F&& f) { (f(static_cast<Kinds*>(nullptr)), ...); }
};

/// Every shape kind: the one list the fixture dump, the serializer and the Python module take the kinds from.
using qxShapeKinds = qxShapeKindList<qxCircleShape, qxEdgeShape, qxPolygonShape, qxChainShape>;

/// Calls f(static_cast<Kind*>(nullptr)) for the kind of that type; false when the type is no shape kind.
template <typename F> bool qxWithShapeKind(qxShape::Type type, F&& f)
{
    bool found = false;
    qxShapeKinds::ForEach(
        [&](auto* tag)
        {
            if (!found && std::remove_pointer_t<decltype(tag)>::s_kind.type == type)
            {
                found = true;
                f(tag);
            }
        });
    return found;
}
