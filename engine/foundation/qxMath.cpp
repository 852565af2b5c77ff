#include "engine/foundation/qxMath.h"

#include <utility>

const qxVec2 qxVec2_zero(0.0f, 0.0f);

namespace
{
// Solves A X = B for an n x n matrix A (n <= 3, a[row][col]) and m right-hand sides (b[row][k]) by Gaussian
// elimination with complete pivoting, which never forms the products of n entries that cofactors do. The entries
// carry the rounding of their own making, so a pivot at the rounding level of the largest entry is no information:
// elimination stops there and the unknowns left get zero (the directions the float matrix cannot resolve get no
// impulse). False when not even one pivot is usable; X is then left alone.
template <int n, int m> bool qxSolveByElimination(float (&a)[n][n], float (&b)[n][m], float (&x)[n][m])
{
    int32 column[n];
    float largest = 0.0f;
    for (int32 i = 0; i < n; ++i)
    {
        column[i] = i;
        for (int32 j = 0; j < n; ++j)
        {
            largest = qxMax(largest, qxAbs(a[i][j]));
        }
    }
    const float negligible = 8.0f * qx_epsilon * largest;

    int32 rank = 0;
    for (int32 k = 0; k < n; ++k)
    {
        int32 pivotRow = k, pivotCol = k;
        for (int32 i = k; i < n; ++i)
        {
            for (int32 j = k; j < n; ++j)
            {
                if (qxAbs(a[i][j]) > qxAbs(a[pivotRow][pivotCol]))
                {
                    pivotRow = i;
                    pivotCol = j;
                }
            }
        }
        if (!(qxAbs(a[pivotRow][pivotCol]) > negligible))
        {
            break;
        }
        rank = k + 1;
        for (int32 j = 0; j < n; ++j)
        {
            std::swap(a[k][j], a[pivotRow][j]);
        }
        for (int32 j = 0; j < m; ++j)
        {
            std::swap(b[k][j], b[pivotRow][j]);
        }
        for (int32 i = 0; i < n; ++i)
        {
            std::swap(a[i][k], a[i][pivotCol]);
        }
        std::swap(column[k], column[pivotCol]);

        for (int32 i = k + 1; i < n; ++i)
        {
            float f = a[i][k] / a[k][k];
            for (int32 j = k; j < n; ++j)
            {
                a[i][j] -= f * a[k][j];
            }
            for (int32 j = 0; j < m; ++j)
            {
                b[i][j] -= f * b[k][j];
            }
        }
    }

    if (rank == 0)
    {
        return false;
    }
    for (int32 j = 0; j < m; ++j)
    {
        for (int32 k = n - 1; k >= rank; --k)
        {
            x[column[k]][j] = 0.0f;
        }
        for (int32 k = rank - 1; k >= 0; --k)
        {
            float sum = b[k][j];
            for (int32 i = k + 1; i < rank; ++i)
            {
                sum -= a[k][i] * x[column[i]][j];
            }
            x[column[k]][j] = sum / a[k][k];
        }
    }
    for (int32 i = 0; i < n; ++i)
    {
        for (int32 j = 0; j < m; ++j)
        {
            if (!qxIsValid(x[i][j]))
            {
                return false;
            }
        }
    }
    return true;
}

float qxDeterminantTerms(const qxMat33& A)
{
    const qxVec3 &c1 = A.colX, &c2 = A.colY, &c3 = A.colZ;
    return qxAbs(c1.x) * (qxAbs(c2.y * c3.z) + qxAbs(c2.z * c3.y)) +
           qxAbs(c1.y) * (qxAbs(c2.z * c3.x) + qxAbs(c2.x * c3.z)) +
           qxAbs(c1.z) * (qxAbs(c2.x * c3.y) + qxAbs(c2.y * c3.x));
}

// The matrix by rows, for the elimination.
void qxRows(const qxMat33& A, float (&a)[3][3])
{
    const qxVec3* cols[3] = {&A.colX, &A.colY, &A.colZ};
    for (int32 j = 0; j < 3; ++j)
    {
        a[0][j] = cols[j]->x;
        a[1][j] = cols[j]->y;
        a[2][j] = cols[j]->z;
    }
}
} // namespace

qxVec2 qxMat22::SolvePivoted(const qxVec2& b) const
{
    float a[2][2] = {{colX.x, colY.x}, {colX.y, colY.y}};
    float rhs[2][1] = {{b.x}, {b.y}};
    float x[2][1] = {{0.0f}, {0.0f}};
    if (!qxSolveByElimination(a, rhs, x))
    {
        return qxVec2(0.0f, 0.0f);
    }
    return qxVec2(x[0][0], x[1][0]);
}

qxMat22 qxMat22::GetInversePivoted() const
{
    float a[2][2] = {{colX.x, colY.x}, {colX.y, colY.y}};
    float rhs[2][2] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    float x[2][2] = {};
    qxMat22 inverse;
    inverse.SetZero();
    if (qxSolveByElimination(a, rhs, x))
    {
        inverse.colX.Set(x[0][0], x[1][0]);
        inverse.colY.Set(x[0][1], x[1][1]);
    }
    return inverse;
}

qxVec3 qxMat33::Solve33(const qxVec3& b) const
{
    float det = qxDot(colX, qxCross(colY, colZ));
    if (!qxIsTrustedDeterminant(det, qxDeterminantTerms(*this)))
    {
        float a[3][3];
        qxRows(*this, a);
        float rhs[3][1] = {{b.x}, {b.y}, {b.z}};
        float x[3][1] = {};
        if (!qxSolveByElimination(a, rhs, x))
        {
            return qxVec3(0.0f, 0.0f, 0.0f);
        }
        return qxVec3(x[0][0], x[1][0], x[2][0]);
    }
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

    float a11 = colX.x, a12 = colY.x, a13 = colZ.x;
    float a22 = colY.y, a23 = colZ.y;
    float a33 = colZ.z;

    if (!qxIsTrustedDeterminant(det, qxDeterminantTerms(*this)))
    {
        float a[3][3] = {{a11, a12, a13}, {a12, a22, a23}, {a13, a23, a33}};
        float rhs[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
        float x[3][3] = {};
        out->SetZero();
        if (qxSolveByElimination(a, rhs, x))
        {
            // Symmetric by construction, as the cofactors make it.
            out->colX = qxVec3(x[0][0], 0.5f * (x[1][0] + x[0][1]), 0.5f * (x[2][0] + x[0][2]));
            out->colY = qxVec3(out->colX.y, x[1][1], 0.5f * (x[2][1] + x[1][2]));
            out->colZ = qxVec3(out->colX.z, out->colY.z, x[2][2]);
        }
        return;
    }
    if (det != 0.0f)
    {
        det = 1.0f / det;
    }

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
    // Rescales alpha to the remaining interval: from alpha0 = 0.2 to alpha = 0.6, beta is 0.4 /
    // 0.8 = 0.5, halfway to the end pose.
    float beta = (alpha - alpha0) / (1.0f - alpha0);
    center0 = beta * center + (1.0f - beta) * center0;
    angle0 = (1.0f - beta) * angle0 + beta * angle;
    alpha0 = alpha;
}

void qxSweep::NormalizeAngles()
{
    const float twoPi = 2.0f * qx_pi;
    // floorf also handles negative angles: angle0 = -1 gives d = -2pi and becomes about 5.28.
    float d = twoPi * floorf(angle0 / twoPi);
    angle0 -= d;
    angle -= d;
}
