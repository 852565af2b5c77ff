#include "engine/foundation/qxMath.h"

const qxVec2 qxVec2_zero(0.0f, 0.0f);

qxVec3 qxMat33::Solve33(const qxVec3& b) const
{
    float det = qxDot(colX, qxCross(colY, colZ));
    if (det != 0.0f)
    {
        det = 1.0f / det;
    }
    qxVec3 x;
    x.x = det * qxDot(b, qxCross(colY, colZ));
    x.y = det * qxDot(colX, qxCross(b, colZ));
    x.z = det * qxDot(colX, qxCross(colY, b));
    return x;
}

// The upper-left block as a 2x2 matrix, so that the 2x2 operations are written once.
static qxMat22 qxUpperLeft22(const qxMat33& A)
{
    return qxMat22(qxVec2(A.colX.x, A.colX.y), qxVec2(A.colY.x, A.colY.y));
}

qxVec2 qxMat33::Solve22(const qxVec2& b) const
{
    return qxUpperLeft22(*this).Solve(b);
}

void qxMat33::GetInverse22(qxMat33* out) const
{
    qxMat22 inverse = qxUpperLeft22(*this).GetInverse();
    out->colX = qxVec3(inverse.colX.x, inverse.colX.y, 0.0f);
    out->colY = qxVec3(inverse.colY.x, inverse.colY.y, 0.0f);
    out->colZ.SetZero();
}

void qxMat33::GetSymInverse33(qxMat33* out) const
{
    float det = qxDot(colX, qxCross(colY, colZ));
    if (det != 0.0f)
    {
        det = 1.0f / det;
    }

    float a11 = colX.x, a12 = colY.x, a13 = colZ.x;
    float a22 = colY.y, a23 = colZ.y;
    float a33 = colZ.z;

    out->colX.x = det * (a22 * a33 - a23 * a23);
    out->colX.y = det * (a13 * a23 - a12 * a33);
    out->colX.z = det * (a12 * a23 - a13 * a22);

    out->colY.x = out->colX.y;
    out->colY.y = det * (a11 * a33 - a13 * a13);
    out->colY.z = det * (a13 * a12 - a11 * a23);

    out->colZ.x = out->colX.z;
    out->colZ.y = out->colY.z;
    out->colZ.z = det * (a11 * a22 - a12 * a12);
}

void qxSweep::GetTransform(qxTransform* out, float beta) const
{
    out->position = (1.0f - beta) * center0 + beta * center;
    float a = (1.0f - beta) * angle0 + beta * angle;
    out->rotation.SetAngle(a);

    // The sweep follows the centre of mass; the transform places the body origin.
    out->position -= qxMul(out->rotation, localCenter);
}

void qxSweep::Advance(float alpha)
{
    assert(alpha0 < 1.0f);
    float beta = (alpha - alpha0) / (1.0f - alpha0);
    center0 = beta * center + (1.0f - beta) * center0;
    angle0 = (1.0f - beta) * angle0 + beta * angle;
    alpha0 = alpha;
}

void qxSweep::NormalizeAngles()
{
    const float twoPi = 2.0f * qx_pi;
    float d = twoPi * floorf(angle0 / twoPi);
    angle0 -= d;
    angle -= d;
}
