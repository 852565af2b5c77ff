#pragma once

#include "engine/foundation/qxSettings.h"
#include "engine/foundation/qxTrig.h"

#include <cmath>
#include <cstring>

// True for a finite float (neither NaN nor infinite).
inline bool qxIsValid(float x)
{
    return std::isfinite(x);
}

// True when the two floats have the same bits: a value computed from one is the value computed from the other.
inline bool qxSameBits(float a, float b)
{
    uint32 bitsA, bitsB;
    std::memcpy(&bitsA, &a, sizeof bitsA);
    std::memcpy(&bitsB, &b, sizeof bitsB);
    return bitsA == bitsB;
}

struct qxVec2
{
    qxVec2() = default;
    qxVec2(float xIn, float yIn) : x(xIn), y(yIn) {}

    void SetZero()
    {
        x = 0.0f;
        y = 0.0f;
    }

    void Set(float x_, float y_)
    {
        x = x_;
        y = y_;
    }

    qxVec2 operator-() const { return qxVec2(-x, -y); }

    void operator+=(const qxVec2& v)
    {
        x += v.x;
        y += v.y;
    }

    void operator-=(const qxVec2& v)
    {
        x -= v.x;
        y -= v.y;
    }

    void operator*=(float a)
    {
        x *= a;
        y *= a;
    }

    float Length() const { return sqrtf(x * x + y * y); }

    // Saves the square root when lengths are only compared, provided the other side is squared
    // too.
    float LengthSquared() const { return x * x + y * y; }

    // Leaves vectors shorter than qx_epsilon untouched and reports 0 for them.
    float Normalize()
    {
        float length = sqrtf(x * x + y * y);
        if (length < qx_epsilon)
        {
            return 0.0f;
        }
        float invLength = 1.0f / length;
        x *= invLength;
        y *= invLength;
        return length;
    }

    bool IsValid() const { return qxIsValid(x) && qxIsValid(y); }

    float x, y;
};

struct qxVec3
{
    qxVec3() = default;
    qxVec3(float xIn, float yIn, float zIn) : x(xIn), y(yIn), z(zIn) {}

    void SetZero()
    {
        x = 0.0f;
        y = 0.0f;
        z = 0.0f;
    }

    void Set(float x_, float y_, float z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }

    qxVec3 operator-() const { return qxVec3(-x, -y, -z); }

    void operator+=(const qxVec3& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
    }

    void operator-=(const qxVec3& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
    }

    void operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
    }

    float x, y, z;
};

// A small matrix's determinant is a sum of products; far below the sum of their magnitudes (or with that sum
// overflowed) it is mostly rounding, and a solve by cofactors would divide by the noise. A determinant of exactly
// zero stays the singular case.
inline bool qxIsTrustedDeterminant(float det, float termMagnitudeSum)
{
    constexpr float trust = 1024.0f * qx_epsilon;
    return std::isfinite(termMagnitudeSum) && (det == 0.0f || std::fabs(det) >= trust * termMagnitudeSum);
}

inline bool qxIsTrustedDeterminant(float det, float term1, float term2)
{
    return qxIsTrustedDeterminant(det, std::fabs(term1) + std::fabs(term2));
}

struct qxMat22
{
    qxMat22() = default;
    qxMat22(const qxVec2& c1, const qxVec2& c2) : colX(c1), colY(c2) {}
    // Takes the entries row by row although storage is by column: (1, 2, 3, 4) gives colX = (1, 3)
    // and colY = (2, 4).
    qxMat22(float a11, float a12, float a21, float a22) : colX(a11, a21), colY(a12, a22) {}

    void Set(const qxVec2& c1, const qxVec2& c2)
    {
        colX = c1;
        colY = c2;
    }

    void SetIdentity()
    {
        colX.x = 1.0f;
        colY.x = 0.0f;
        colX.y = 0.0f;
        colY.y = 1.0f;
    }

    void SetZero()
    {
        colX.x = 0.0f;
        colY.x = 0.0f;
        colX.y = 0.0f;
        colY.y = 0.0f;
    }

    // A singular matrix (determinant exactly 0) inverts to the zero matrix.
    qxMat22 GetInverse() const
    {
        float a = colX.x, b = colY.x, c = colX.y, d = colY.y;
        qxMat22 B;
        float det = a * d - b * c;
        if (!qxIsTrustedDeterminant(det, a * d, b * c))
        {
            return GetInversePivoted();
        }
        if (det != 0.0f)
        {
            det = 1.0f / det;
        }
        B.colX.x = det * d;
        B.colY.x = -det * b;
        B.colX.y = -det * c;
        B.colY.y = det * a;
        return B;
    }

    // Solves A * x = b; a singular matrix yields (0, 0).
    qxVec2 Solve(const qxVec2& b) const
    {
        float a11 = colX.x, a12 = colY.x, a21 = colX.y, a22 = colY.y;
        float det = a11 * a22 - a12 * a21;
        if (!qxIsTrustedDeterminant(det, a11 * a22, a12 * a21))
        {
            return SolvePivoted(b);
        }
        if (det != 0.0f)
        {
            det = 1.0f / det;
        }
        qxVec2 x;
        x.x = det * (a22 * b.x - a12 * b.y);
        x.y = det * (a11 * b.y - a21 * b.x);
        return x;
    }

    // Gaussian elimination with complete pivoting, for a matrix whose determinant rounding has swamped: what the
    // float matrix cannot resolve gets zero, and a matrix with nothing to resolve solves and inverts to zero.
    qxVec2 SolvePivoted(const qxVec2& b) const;
    qxMat22 GetInversePivoted() const;

    qxVec2 colX, colY;
};

struct qxMat33
{
    qxMat33() = default;
    qxMat33(const qxVec3& c1, const qxVec3& c2, const qxVec3& c3) : colX(c1), colY(c2), colZ(c3) {}

    void SetZero()
    {
        colX.SetZero();
        colY.SetZero();
        colZ.SetZero();
    }

    // Solves A * x = b; a singular matrix yields the zero vector. Like qxMat22, a matrix whose determinant is lost
    // in rounding is solved by elimination instead.
    qxVec3 Solve33(const qxVec3& b) const;

    // Solves the upper-left 2x2 block against b.
    qxVec2 Solve22(const qxVec2& b) const;

    // Inverse of the upper-left 2x2 block; the third row and column are zero.
    void GetInverse22(qxMat33* out) const;

    // Inverse of a symmetric matrix: the cofactors read the upper triangle only.
    void GetSymInverse33(qxMat33* out) const;

    qxVec3 colX, colY, colZ;
};

struct qxRot
{
    qxRot() = default;

    explicit qxRot(float angle) { SetAngle(angle); }

    // The sine and cosine of the angle, from the engine's own qxSinCos so that every platform gets the same bits.
    void SetAngle(float angle) { qxSinCos(angle, &sine, &cosine); }

    void SetIdentity()
    {
        sine = 0.0f;
        cosine = 1.0f;
    }

    // The angle comes back within one turn around zero, so whole turns are lost: a rotation set
    // from 7 radians reads as about 0.717.
    float GetAngle() const { return qxAtan2(sine, cosine); }

    qxVec2 GetXAxis() const { return qxVec2(cosine, sine); }

    qxVec2 GetYAxis() const { return qxVec2(-sine, cosine); }

    // The pair must keep sine² + cosine² = 1. The qxMulT functions use the transpose as the
    // inverse, which holds only for unit length.
    float sine, cosine;
};

// Maps local coordinates to the outer frame: a point is rotated about the local origin, then moved
// by position.
struct qxTransform
{
    qxTransform() = default;
    qxTransform(const qxVec2& positionIn, const qxRot& rotationIn) : position(positionIn), rotation(rotationIn) {}

    void SetIdentity()
    {
        position.SetZero();
        rotation.SetIdentity();
    }

    void Set(const qxVec2& positionIn, float angle)
    {
        position = positionIn;
        rotation.SetAngle(angle);
    }

    qxVec2 position;
    qxRot rotation;
};

// Motion of a body over one step, used by time of impact.
struct qxSweep
{
    // Transform at fraction beta in [0, 1] between alpha0 and the end of the step.
    void GetTransform(qxTransform* out, float beta) const;

    // Moves the start of the sweep forward to alpha; requires alpha0 < 1.
    void Advance(float alpha);

    // Shifts angle0 into [0, 2pi) keeping angle - angle0.
    void NormalizeAngles();

    // Centre of mass in the body's own frame; GetTransform rotates it and subtracts it to find the
    // body origin.
    qxVec2 localCenter;
    // Centre of mass at the start (center0) and at the end (center) of the remaining motion.
    qxVec2 center0, center;
    // These are interpolated linearly, so they must not be wrapped separately: going from 3.1 to
    // 3.2 must not become a nearly full turn backwards. NormalizeAngles shifts both by the same
    // amount.
    float angle0, angle;
    // Fraction of the step that center0 and angle0 stand for; Advance updates all three together.
    float alpha0;
};

extern const qxVec2 qxVec2_zero;

inline float qxDot(const qxVec2& a, const qxVec2& b)
{
    return a.x * b.x + a.y * b.y;
}

// The z component of the 3D cross product: positive when b lies counter-clockwise from a, so (1,
// 0) with (0, 1) gives 1.
inline float qxCross(const qxVec2& a, const qxVec2& b)
{
    return a.x * b.y - a.y * b.x;
}

// Turns a clockwise by a right angle and scales it by s: (1, 0) with s = 1 gives (0, -1). Swapping
// the arguments flips the sign.
inline qxVec2 qxCross(const qxVec2& a, float s)
{
    return qxVec2(s * a.y, -s * a.x);
}

// Turns a counter-clockwise by a right angle and scales it by s. With s as an angular velocity,
// this is the velocity of a point at offset a: s = 2 and (1, 0) give (0, 2).
inline qxVec2 qxCross(float s, const qxVec2& a)
{
    return qxVec2(-s * a.y, s * a.x);
}

inline qxVec2 operator+(const qxVec2& a, const qxVec2& b)
{
    return qxVec2(a.x + b.x, a.y + b.y);
}

inline qxVec2 operator-(const qxVec2& a, const qxVec2& b)
{
    return qxVec2(a.x - b.x, a.y - b.y);
}

inline qxVec2 operator*(float s, const qxVec2& a)
{
    return qxVec2(s * a.x, s * a.y);
}

inline qxVec2 qxMul(const qxMat22& A, const qxVec2& v)
{
    return qxVec2(A.colX.x * v.x + A.colY.x * v.y, A.colX.y * v.x + A.colY.y * v.y);
}

// Multiplies by the transpose, which undoes qxMul only when the columns are perpendicular and of
// unit length.
inline qxVec2 qxMulT(const qxMat22& A, const qxVec2& v)
{
    return qxVec2(qxDot(v, A.colX), qxDot(v, A.colY));
}

inline float qxDistance(const qxVec2& a, const qxVec2& b)
{
    qxVec2 c = a - b;
    return c.Length();
}

inline float qxDistanceSquared(const qxVec2& a, const qxVec2& b)
{
    qxVec2 c = a - b;
    return qxDot(c, c);
}

inline qxVec3 operator*(float s, const qxVec3& a)
{
    return qxVec3(s * a.x, s * a.y, s * a.z);
}

inline qxVec3 operator+(const qxVec3& a, const qxVec3& b)
{
    return qxVec3(a.x + b.x, a.y + b.y, a.z + b.z);
}

inline qxVec3 operator-(const qxVec3& a, const qxVec3& b)
{
    return qxVec3(a.x - b.x, a.y - b.y, a.z - b.z);
}

inline float qxDot(const qxVec3& a, const qxVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Perpendicular to both inputs, and zero when they are parallel. The order matters: swapping a and
// b negates the result.
inline qxVec3 qxCross(const qxVec3& a, const qxVec3& b)
{
    return qxVec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline qxVec3 qxMul(const qxMat33& A, const qxVec3& v)
{
    return v.x * A.colX + v.y * A.colY + v.z * A.colZ;
}

// Uses only the upper-left 2x2 block, ignoring the third row and column.
inline qxVec2 qxMul22(const qxMat33& A, const qxVec2& v)
{
    return qxVec2(A.colX.x * v.x + A.colY.x * v.y, A.colX.y * v.x + A.colY.y * v.y);
}

// The angle-sum identities: the result turns by the angle of q plus that of r. It is not
// renormalised, so rounding errors build up over long chains of products.
inline qxRot qxMul(const qxRot& q, const qxRot& r)
{
    qxRot qr;
    qr.sine = q.sine * r.cosine + q.cosine * r.sine;
    qr.cosine = q.cosine * r.cosine - q.sine * r.sine;
    return qr;
}

// The angle-difference identities: the result turns by the angle of r minus that of q, which is r
// seen from the frame of q.
inline qxRot qxMulT(const qxRot& q, const qxRot& r)
{
    qxRot qr;
    qr.sine = q.cosine * r.sine - q.sine * r.cosine;
    qr.cosine = q.cosine * r.cosine + q.sine * r.sine;
    return qr;
}

inline qxVec2 qxMul(const qxRot& q, const qxVec2& v)
{
    return qxVec2(q.cosine * v.x - q.sine * v.y, q.sine * v.x + q.cosine * v.y);
}

// Rotates by the opposite angle, undoing qxMul with the same q.
inline qxVec2 qxMulT(const qxRot& q, const qxVec2& v)
{
    return qxVec2(q.cosine * v.x + q.sine * v.y, -q.sine * v.x + q.cosine * v.y);
}

// With a quarter turn and position (10, 0), the point (1, 0) rotates to (0, 1) and lands at (10,
// 1).
inline qxVec2 qxMul(const qxTransform& T, const qxVec2& v)
{
    float x = (T.rotation.cosine * v.x - T.rotation.sine * v.y) + T.position.x;
    float y = (T.rotation.sine * v.x + T.rotation.cosine * v.y) + T.position.y;
    return qxVec2(x, y);
}

// Undoes qxMul in reverse order, so the translation must come off before the rotation: (10, 1)
// from the example above becomes (0, 1), then (1, 0).
inline qxVec2 qxMulT(const qxTransform& T, const qxVec2& v)
{
    float px = v.x - T.position.x;
    float py = v.y - T.position.y;
    float x = (T.rotation.cosine * px + T.rotation.sine * py);
    float y = (-T.rotation.sine * px + T.rotation.cosine * py);
    return qxVec2(x, y);
}

// Applying C equals applying B first and then A, so B's position has to be rotated into A's frame
// before A's position is added.
inline qxTransform qxMul(const qxTransform& A, const qxTransform& B)
{
    qxTransform C;
    C.rotation = qxMul(A.rotation, B.rotation);
    C.position = qxMul(A.rotation, B.position) + A.position;
    return C;
}

// The pose of B relative to A: it takes B's local points straight to A's local frame. When A
// equals B the position is zero.
inline qxTransform qxMulT(const qxTransform& A, const qxTransform& B)
{
    qxTransform C;
    C.rotation = qxMulT(A.rotation, B.rotation);
    C.position = qxMulT(A.rotation, B.position - A.position);
    return C;
}

// Zero takes the negated branch, so a float 0 comes back as -0, which still compares equal to 0.
template <typename T> inline T qxAbs(T a)
{
    return a > T(0) ? a : -a;
}

inline qxVec2 qxAbs(const qxVec2& a)
{
    return qxVec2(qxAbs(a.x), qxAbs(a.y));
}

// A comparison with NaN is false, so b is returned: a NaN in a is dropped, while one in b is
// passed on. qxMax behaves the same way.
template <typename T> inline T qxMin(T a, T b)
{
    return a < b ? a : b;
}

inline qxVec2 qxMin(const qxVec2& a, const qxVec2& b)
{
    return qxVec2(qxMin(a.x, b.x), qxMin(a.y, b.y));
}

template <typename T> inline T qxMax(T a, T b)
{
    return a > b ? a : b;
}

inline qxVec2 qxMax(const qxVec2& a, const qxVec2& b)
{
    return qxVec2(qxMax(a.x, b.x), qxMax(a.y, b.y));
}

// The lower bound is applied last and wins when the bounds cross: a = 5, low = 10, high = 3 gives
// 10. With ordered bounds, a NaN in a comes out as high.
template <typename T> inline T qxClamp(T a, T low, T high)
{
    return qxMax(low, qxMin(a, high));
}

inline qxVec2 qxClamp(const qxVec2& a, const qxVec2& low, const qxVec2& high)
{
    return qxMax(low, qxMin(a, high));
}

template <typename T> inline void qxSwap(T& a, T& b)
{
    T tmp = a;
    a = b;
    b = tmp;
}
