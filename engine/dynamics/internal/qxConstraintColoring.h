#pragma once

#include "engine/foundation/qxSettings.h"

/// Colour of a constraint that found no free colour; such constraints are solved one by one after the colours.
constexpr int32 qx_overflowColor = -1;

/// Most colours a colouring may use (one bit each in a body's mask).
constexpr int32 qx_maxConstraintColors = 32;

/// Greedy graph colouring: constraint i joins bodies bodyA[i] and bodyB[i] (island indices, or -1 for a body the
/// constraint cannot move, such as a static one, which never makes two constraints conflict). Each constraint, in
/// the given order, takes the lowest of colorLimit colours that none of its bodies' earlier constraints holds, or
/// qx_overflowColor. So constraints of one colour share no movable body, and the colours depend only on the order.
/// bodyMasks is scratch for bodyCount bodies; colors receives count colours. Returns how many colours were used.
int32 qxColorConstraints(const int32* bodyA, const int32* bodyB, int32 count, int32 bodyCount, int32 colorLimit,
                         uint32* bodyMasks, int32* colors);
