#pragma once

#include "engine/dynamics/internal/qxSnapshotBytes.h"
#include "engine/foundation/qxInputCheck.h"
#include "engine/joints/qxJoint.h"

// The values kinds describe, as a snapshot holds them: float as its bits, bool and limit state as one byte, vectors
// and matrices as their floats column by column.
namespace qxSnapshotValue
{

inline void Put(qxByteWriter& w, float v)
{
    w.F32(v);
}
inline void Put(qxByteWriter& w, bool v)
{
    w.Bool(v);
}
inline void Put(qxByteWriter& w, int32 v)
{
    w.I32(v);
}
inline void Put(qxByteWriter& w, const qxVec2& v)
{
    w.Vec2(v);
}
inline void Put(qxByteWriter& w, const qxVec3& v)
{
    w.F32(v.x);
    w.F32(v.y);
    w.F32(v.z);
}
inline void Put(qxByteWriter& w, const qxMat22& m)
{
    w.Vec2(m.colX);
    w.Vec2(m.colY);
}
inline void Put(qxByteWriter& w, const qxMat33& m)
{
    Put(w, m.colX);
    Put(w, m.colY);
    Put(w, m.colZ);
}
inline void Put(qxByteWriter& w, qxLimitState v)
{
    w.U8(static_cast<uint8_t>(v));
}

// Reads a value into v; false for one the engine must not be given (not finite, not 0 or 1, no limit state).
inline bool Get(qxByteReader& r, float& v)
{
    v = r.F32();
    return qxIsValid(v);
}
// The reader of a count checks its range.
inline bool Get(qxByteReader& r, int32& v)
{
    v = r.I32();
    return true;
}
inline bool Get(qxByteReader& r, bool& v)
{
    const uint8_t b = r.U8();
    v = b != 0;
    return b <= 1;
}
inline bool Get(qxByteReader& r, qxVec2& v)
{
    return Get(r, v.x) && Get(r, v.y);
}
inline bool Get(qxByteReader& r, qxVec3& v)
{
    return Get(r, v.x) && Get(r, v.y) && Get(r, v.z);
}
inline bool Get(qxByteReader& r, qxMat22& m)
{
    return Get(r, m.colX) && Get(r, m.colY);
}
inline bool Get(qxByteReader& r, qxMat33& m)
{
    return Get(r, m.colX) && Get(r, m.colY) && Get(r, m.colZ);
}
inline bool Get(qxByteReader& r, qxLimitState& v)
{
    const uint8_t b = r.U8();
    v = b <= equalLimits ? static_cast<qxLimitState>(b) : inactiveLimit;
    return b <= equalLimits;
}

} // namespace qxSnapshotValue
