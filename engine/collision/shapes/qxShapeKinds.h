#pragma once

#include "engine/foundation/qxKindList.h"
#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"

/// Every shape kind: the one list the fixture dump, the serializer and the Python module take the kinds from.
using qxShapeKinds = qxKindList<qxCircleShape, qxEdgeShape, qxPolygonShape, qxChainShape>;
