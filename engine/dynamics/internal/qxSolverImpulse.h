#pragma once

#include "engine/foundation/qxMath.h"

// The solvers' one way of applying an impulse to a constraint's two bodies: body A takes the reaction (-P, -L),
// body B the impulse (P, L). P is the linear impulse and L the angular one, usually cross(r, P) for the arm r from
// the centre of mass, plus any impulse of a pure angular row. Each helper does the arithmetic it replaces
// operation for operation, so results stay bit for bit the same. In the position pass the same helpers move
// centres and angles by position impulses.

/// Body A's reaction: v -= m * P, w -= i * L (m the inverse mass, i the inverse inertia).
inline void qxApplyImpulseA(qxVec2& v, float& w, float m, float i, const qxVec2& P, float L)
{
    v -= m * P;
    w -= i * L;
}

/// Body B's impulse: v += m * P, w += i * L (m the inverse mass, i the inverse inertia).
inline void qxApplyImpulseB(qxVec2& v, float& w, float m, float i, const qxVec2& P, float L)
{
    v += m * P;
    w += i * L;
}

/// A pure angular impulse L: body A's spin loses iA * L, body B's gains iB * L.
inline void qxApplyAngularImpulse(float& wA, float iA, float& wB, float iB, float L)
{
    wA -= iA * L;
    wB += iB * L;
}
