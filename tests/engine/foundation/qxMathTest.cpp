#include "engine/foundation/qxMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Arguments come row by row, but the constructor takes columns, so they are regrouped here: a12
// lands in colY.x and a21 in colX.y.
qxMat33 Mat33(float a11, float a12, float a13, float a21, float a22, float a23, float a31, float a32, float a33)
{
    return qxMat33(qxVec3(a11, a21, a31), qxVec3(a12, a22, a32), qxVec3(a13, a23, a33));
}

// Row r, column c of a matrix stored by columns.
float At(const qxMat33& m, int r, int c)
{
    // Any index other than 0 or 1 selects the third column or component, so callers must keep r
    // and c within 0 to 2.
    const qxVec3& col = c == 0 ? m.colX : (c == 1 ? m.colY : m.colZ);
    return r == 0 ? col.x : (r == 1 ? col.y : col.z);
}

// Column c of a product is the left matrix applied to column c of the right one.
qxMat33 Product(const qxMat33& a, const qxMat33& b)
{
    return qxMat33(qxMul(a, b.colX), qxMul(a, b.colY), qxMul(a, b.colZ));
}

// The scalar triple product of the columns equals the determinant, and it reads all nine elements,
// including those below the diagonal.
float Det(const qxMat33& m)
{
    return qxDot(m.colX, qxCross(m.colY, m.colZ));
}

TEST(qxVec2, NormalizeKeepsShortVectorsAndScalesOthers)
{
    struct Case
    {
        qxVec2 in;
        float length;
        qxVec2 out;
    };
    // A length below qx_epsilon returns 0 and leaves the vector untouched, so 1e-8 stays 1e-8. A
    // length of exactly qx_epsilon is already normalized, which pins the comparison as strictly
    // less than.
    const Case cases[] = {
        {qxVec2(0.0f, 0.0f), 0.0f, qxVec2(0.0f, 0.0f)},     {qxVec2(1e-8f, 0.0f), 0.0f, qxVec2(1e-8f, 0.0f)},
        {qxVec2(0.0f, -1e-7f), 0.0f, qxVec2(0.0f, -1e-7f)}, {qxVec2(3.0f, 4.0f), 5.0f, qxVec2(0.6f, 0.8f)},
        {qxVec2(-2.0f, 0.0f), 2.0f, qxVec2(-1.0f, 0.0f)},   {qxVec2(qx_epsilon, 0.0f), qx_epsilon, qxVec2(1.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        qxVec2 v = c.in;
        EXPECT_EQ(v.Normalize(), c.length) << c.in.x << "," << c.in.y;
        EXPECT_FLOAT_EQ(v.x, c.out.x);
        EXPECT_FLOAT_EQ(v.y, c.out.y);
    }
}

TEST(qxVec2, OperatorsAndLengths)
{
    qxVec2 a(1.0f, 2.0f);
    qxVec2 b(-3.0f, 0.5f);
    qxVec2 s = a + b;
    qxVec2 d = a - b;
    qxVec2 m = 2.0f * a;
    qxVec2 n = -a;
    EXPECT_EQ(s.x, -2.0f);
    EXPECT_EQ(s.y, 2.5f);
    EXPECT_EQ(d.x, 4.0f);
    EXPECT_EQ(d.y, 1.5f);
    EXPECT_EQ(m.x, 2.0f);
    EXPECT_EQ(m.y, 4.0f);
    EXPECT_EQ(n.x, -1.0f);
    EXPECT_EQ(n.y, -2.0f);

    // The steps reduce to ((a + b) - a) * 2 = 2b, which is (-6, 1).
    qxVec2 c = a;
    c += b;
    c -= a;
    c *= 2.0f;
    EXPECT_EQ(c.x, -6.0f);
    EXPECT_EQ(c.y, 1.0f);
    c.SetZero();
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_EQ(c.y, 0.0f);
    c.Set(3.0f, -4.0f);
    EXPECT_EQ(c.Length(), 5.0f);
    EXPECT_EQ(c.LengthSquared(), 25.0f);
    EXPECT_EQ(qxDistance(a, b), (a - b).Length());
    // a - b is (4, 1.5), so the squared distance is 16 + 2.25.
    EXPECT_EQ(qxDistanceSquared(a, b), 18.25f);

    EXPECT_EQ(qxVec2_zero.x, 0.0f);
    EXPECT_EQ(qxVec2_zero.y, 0.0f);
}

TEST(qxVec2, DotAndCrossProducts)
{
    qxVec2 a(2.0f, 3.0f);
    qxVec2 b(5.0f, -7.0f);
    // The dot product is 2 * 5 + 3 * -7 = -11; the cross product is the scalar 2 * -7 - 3 * 5 =
    // -29.
    EXPECT_EQ(qxDot(a, b), -11.0f);
    EXPECT_EQ(qxCross(a, b), -29.0f);
    // With a scalar, argument order sets the turn: (v, s) gives (s * y, -s * x), a clockwise
    // quarter turn scaled by s, and (s, v) gives the counterclockwise one.
    qxVec2 as = qxCross(a, 2.0f);
    qxVec2 sa = qxCross(2.0f, a);
    EXPECT_EQ(as.x, 6.0f);
    EXPECT_EQ(as.y, -4.0f);
    EXPECT_EQ(sa.x, -6.0f);
    EXPECT_EQ(sa.y, 4.0f);
    // Both are perpendicular to a, pointing opposite ways.
    EXPECT_EQ(qxDot(as, a), 0.0f);
    EXPECT_EQ(qxDot(sa, a), 0.0f);

    qxVec3 x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f);
    qxVec3 z = qxCross(x, y);
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.y, 0.0f);
    EXPECT_EQ(z.z, 1.0f);
    qxVec3 u(1.0f, 2.0f, 3.0f), v(4.0f, 5.0f, 6.0f);
    qxVec3 w = qxCross(u, v);
    EXPECT_EQ(w.x, -3.0f);
    EXPECT_EQ(w.y, 6.0f);
    EXPECT_EQ(w.z, -3.0f);
    EXPECT_EQ(qxDot(u, v), 32.0f);

    // The first line gives 3u + v = (7, 11, 15). Adding v, taking off u and halving leaves (5, 7,
    // 9).
    qxVec3 e = 2.0f * u + v - (-u);
    e += v;
    e -= u;
    e *= 0.5f;
    EXPECT_EQ(e.x, 5.0f);
    EXPECT_EQ(e.y, 7.0f);
    EXPECT_EQ(e.z, 9.0f);
}

TEST(qxMath, MinMaxAbsClampOnFloatsIntsAndVectors)
{
    EXPECT_EQ(qxAbs(-2.5f), 2.5f);
    EXPECT_EQ(qxAbs(-3), 3);
    EXPECT_EQ(qxMin(2, -1), -1);
    EXPECT_EQ(qxMax(2.0f, -1.0f), 2.0f);
    EXPECT_EQ(qxClamp(5.0f, -1.0f, 1.0f), 1.0f);
    EXPECT_EQ(qxClamp(-5, -1, 1), -1);
    EXPECT_EQ(qxClamp(0.25f, -1.0f, 1.0f), 0.25f);

    qxVec2 a(1.0f, -4.0f), b(-2.0f, 3.0f);
    // The vector forms work on each component separately, so the minimum (-2, -4) mixes components
    // and is neither input.
    qxVec2 lo = qxMin(a, b), hi = qxMax(a, b), ab = qxAbs(a);
    EXPECT_EQ(lo.x, -2.0f);
    EXPECT_EQ(lo.y, -4.0f);
    EXPECT_EQ(hi.x, 1.0f);
    EXPECT_EQ(hi.y, 3.0f);
    EXPECT_EQ(ab.x, 1.0f);
    EXPECT_EQ(ab.y, 4.0f);
    qxVec2 c = qxClamp(qxVec2(5.0f, -5.0f), qxVec2(-1.0f, -1.0f), qxVec2(1.0f, 1.0f));
    EXPECT_EQ(c.x, 1.0f);
    EXPECT_EQ(c.y, -1.0f);
}

TEST(qxMath, IsValidRejectsNanAndInfinity)
{
    EXPECT_TRUE(qxIsValid(0.0f));
    // The largest finite magnitude must still pass; only values beyond it and NaN are rejected.
    EXPECT_TRUE(qxIsValid(-qx_maxFloat));
    EXPECT_FALSE(qxIsValid(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(qxIsValid(std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(qxIsValid(-std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(qxVec2(1.0f, 2.0f).IsValid());
    EXPECT_FALSE(qxVec2(1.0f, std::numeric_limits<float>::quiet_NaN()).IsValid());
}

TEST(qxMat22, InverseAndSolve)
{
    qxMat22 A(qxVec2(1.0f, 3.0f), qxVec2(2.0f, 4.0f)); // rows (1 2) and (3 4)
    qxMat22 B = A.GetInverse();
    // The determinant is 1 * 4 - 2 * 3 = -2, so the inverse has rows (-2 1) and (1.5 -0.5), which
    // floats hold exactly.
    EXPECT_EQ(B.colX.x, -2.0f);
    EXPECT_EQ(B.colY.x, 1.0f);
    EXPECT_EQ(B.colX.y, 1.5f);
    EXPECT_EQ(B.colY.y, -0.5f);

    qxVec2 x = A.Solve(qxVec2(5.0f, 6.0f));
    // Row by row, -4 + 2 * 4.5 = 5 and 3 * -4 + 4 * 4.5 = 6.
    EXPECT_EQ(x.x, -4.0f);
    EXPECT_EQ(x.y, 4.5f);
    qxVec2 back = qxMul(A, x);
    EXPECT_EQ(back.x, 5.0f);
    EXPECT_EQ(back.y, 6.0f);
    // Multiplying by the transpose dots each column with the vector: 1 + 3 = 4 and 2 + 4 = 6.
    qxVec2 t = qxMulT(A, qxVec2(1.0f, 1.0f));
    EXPECT_EQ(t.x, 4.0f);
    EXPECT_EQ(t.y, 6.0f);

    qxMat22 I;
    I.SetIdentity();
    EXPECT_EQ(I.colX.x, 1.0f);
    EXPECT_EQ(I.colY.x, 0.0f);
    EXPECT_EQ(I.colX.y, 0.0f);
    EXPECT_EQ(I.colY.y, 1.0f);
}

TEST(qxMat22, SingularMatrixInvertsAndSolvesToZero)
{
    // Proportional columns, a zero matrix and a single zero column: three ways to reach a
    // determinant of exactly 0.
    const qxMat22 singular[] = {
        qxMat22(qxVec2(1.0f, 2.0f), qxVec2(2.0f, 4.0f)),
        qxMat22(qxVec2(0.0f, 0.0f), qxVec2(0.0f, 0.0f)),
        qxMat22(qxVec2(3.0f, 0.0f), qxVec2(0.0f, 0.0f)),
    };
    for (const qxMat22& A : singular)
    {
        qxMat22 B = A.GetInverse();
        EXPECT_EQ(B.colX.x, 0.0f);
        EXPECT_EQ(B.colX.y, 0.0f);
        EXPECT_EQ(B.colY.x, 0.0f);
        EXPECT_EQ(B.colY.y, 0.0f);
        qxVec2 x = A.Solve(qxVec2(1.0f, 1.0f));
        EXPECT_EQ(x.x, 0.0f);
        EXPECT_EQ(x.y, 0.0f);
    }

    // Only an exactly zero determinant counts as singular.
    qxMat22 tiny(qxVec2(1e-10f, 0.0f), qxVec2(0.0f, 1e-10f));
    // The determinant is about 1e-20, far below qx_epsilon yet well within float range, so a
    // threshold test in place of the comparison with zero would break this case.
    qxVec2 x = tiny.Solve(qxVec2(1e-10f, 2e-10f));
    EXPECT_FLOAT_EQ(x.x, 1.0f);
    EXPECT_FLOAT_EQ(x.y, 2.0f);
}

TEST(qxMat33, Solve33MatchesTheRightHandSide)
{
    // Symmetric with determinant 40, so it is far from singular and the residual stays small.
    qxMat33 A = Mat33(4.0f, 1.0f, -2.0f, 1.0f, 3.0f, 0.5f, -2.0f, 0.5f, 5.0f);
    qxVec3 b(1.0f, -2.0f, 3.0f);
    qxVec3 x = A.Solve33(b);
    qxVec3 r = qxMul(A, x);
    EXPECT_NEAR(r.x, b.x, 1e-5f);
    EXPECT_NEAR(r.y, b.y, 1e-5f);
    EXPECT_NEAR(r.z, b.z, 1e-5f);

    qxMat33 Z;
    Z.SetZero();
    qxVec3 z = Z.Solve33(b);
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.y, 0.0f);
    EXPECT_EQ(z.z, 0.0f);

    // The second row is twice the first, so the determinant is 0, and these small integers make
    // that exact in floats.
    qxMat33 rankTwo = Mat33(1.0f, 2.0f, 3.0f, 2.0f, 4.0f, 6.0f, 0.0f, 1.0f, 1.0f);
    qxVec3 s = rankTwo.Solve33(b);
    EXPECT_EQ(s.x, 0.0f);
    EXPECT_EQ(s.y, 0.0f);
    EXPECT_EQ(s.z, 0.0f);
}

TEST(qxMat33, TwoByTwoBlockOperationsIgnoreTheThirdRowAndColumn)
{
    // The upper-left block is the matrix of the qxMat22 test and must give the same answers. The
    // 99s and the third row are there to spoil the result if they were read.
    qxMat33 A = Mat33(1.0f, 2.0f, 99.0f, 3.0f, 4.0f, -99.0f, 7.0f, 8.0f, 9.0f);
    qxVec2 x = A.Solve22(qxVec2(5.0f, 6.0f));
    EXPECT_EQ(x.x, -4.0f);
    EXPECT_EQ(x.y, 4.5f);
    qxVec2 m = qxMul22(A, x);
    EXPECT_EQ(m.x, 5.0f);
    EXPECT_EQ(m.y, 6.0f);

    // Filling with sevens first exposes any element that GetInverse22 leaves unwritten.
    qxMat33 out = Mat33(7, 7, 7, 7, 7, 7, 7, 7, 7);
    A.GetInverse22(&out);
    const float expected[3][3] = {{-2.0f, 1.0f, 0.0f}, {1.5f, -0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ(At(out, r, c), expected[r][c]) << r << "," << c;
        }
    }
}

TEST(qxMat33, GetInverse22OfIdentityAndOfSingularBlock)
{
    qxMat33 I = Mat33(1, 0, 0, 0, 1, 0, 0, 0, 1);
    qxMat33 out = Mat33(7, 7, 7, 7, 7, 7, 7, 7, 7);
    I.GetInverse22(&out);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            // The last diagonal element is expected to be 0, not 1: the output is a 2x2 inverse
            // padded with zeros, not a 3x3 inverse.
            EXPECT_EQ(At(out, r, c), (r == c && r < 2) ? 1.0f : 0.0f) << r << "," << c;
        }
    }

    // A singular upper-left block inverts to all zeros even with a full third row.
    qxMat33 S = Mat33(1, 2, 5, 2, 4, 6, 7, 8, 9);
    // The block's determinant is 1 * 4 - 2 * 2 = 0 while that of the whole matrix is -24, so the
    // zeros can only come from the block.
    qxVec2 x = S.Solve22(qxVec2(1.0f, 1.0f));
    EXPECT_EQ(x.x, 0.0f);
    EXPECT_EQ(x.y, 0.0f);
    out = Mat33(7, 7, 7, 7, 7, 7, 7, 7, 7);
    S.GetInverse22(&out);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ(At(out, r, c), 0.0f) << r << "," << c;
        }
    }
}

TEST(qxMat33, SymInverseReadsTheUpperTriangleOnly)
{
    qxMat33 S = Mat33(4.0f, 1.0f, -2.0f, 1.0f, 3.0f, 0.5f, -2.0f, 0.5f, 5.0f);
    qxMat33 inv;
    S.GetSymInverse33(&inv);
    // Comparing the product with the identity tests the inverse without spelling out its nine
    // values.
    qxMat33 P = Product(S, inv);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(At(P, r, c), r == c ? 1.0f : 0.0f, 1e-6f) << r << "," << c;
        }
    }

    // Changing the lower triangle changes only the determinant that scales the cofactors.
    qxMat33 N = S;
    // These three are the elements below the diagonal; the diagonal and upper triangle stay equal
    // to those of S.
    N.colX.y = 2.0f;
    N.colX.z = 1.0f;
    N.colY.z = -1.0f;
    qxMat33 invN;
    N.GetSymInverse33(&invN);
    // The cofactors are the same for both matrices, but each is divided by its own full
    // determinant. Here that is 40 for S and 62.5 for N, so the elements of invN are 0.64 times
    // those of inv.
    float ratio = Det(S) / Det(N);
    // With equal determinants the ratio would be 1, and the loop could not tell whether the lower
    // triangle enters the scale.
    ASSERT_NE(Det(N), Det(S));
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(At(invN, r, c), At(inv, r, c) * ratio, 1e-6f) << r << "," << c;
            EXPECT_EQ(At(invN, r, c), At(invN, c, r)) << "result is symmetric";
        }
    }
    // So for a non-symmetric input it is not the true inverse.
    qxMat33 Q = Product(N, invN);
    // The top row of N is unchanged, so Q's first element is the ratio 0.64. That alone is 0.36
    // away from 1, well past the limit.
    EXPECT_GT(qxAbs(At(Q, 1, 0)) + qxAbs(At(Q, 2, 0)) + qxAbs(At(Q, 2, 1)) + qxAbs(At(Q, 0, 0) - 1.0f), 0.1f);

    qxMat33 Z;
    Z.SetZero();
    // The sevens show that a zero determinant still writes zeros to the output instead of leaving
    // it as it was.
    qxMat33 invZ = Mat33(7, 7, 7, 7, 7, 7, 7, 7, 7);
    Z.GetSymInverse33(&invZ);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ(At(invZ, r, c), 0.0f);
        }
    }
}

// The mass matrix of a rigid weld holding a body of inverse mass m and inverse inertia i at lever arm r from the
// anchor, to a body that does not move (the point rows bordered by the angular row).
qxMat33 WeldMass(float m, float i, const qxVec2& r)
{
    return Mat33(m + i * r.y * r.y, -i * r.x * r.y, -i * r.y, -i * r.x * r.y, m + i * r.x * r.x, i * r.x, -i * r.y,
                 i * r.x, i);
}

// The solution of A x = b in double precision, from the float entries.
void SolveInDouble(const double (&A)[3][3], const double (&b)[3], double (&x)[3])
{
    auto det = [](const double(&M)[3][3]) {
        return M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) - M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
               M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
    };
    double d = det(A);
    for (int k = 0; k < 3; ++k)
    {
        double Ak[3][3];
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
            {
                Ak[r][c] = c == k ? b[r] : A[r][c];
            }
        }
        x[k] = det(Ak) / d;
    }
}

// Matrices whose determinant by cofactors cancels to rounding noise or overflows, though elimination solves them
// well in float: a 2 cm ball (1 kg/m^2) welded a metre from a fixed body, whose inverse inertia is 2e4 times its
// inverse mass, and entries so large that a product of three overflows.
TEST(qxMat33, SolvesWhereTheDeterminantIsLostInRounding)
{
    const float ballInvMass = 1.0f / (qx_pi * 1e-4f);
    const float ballInvInertia = ballInvMass / (0.5f * 1e-4f);
    struct Case
    {
        const char* name;
        qxMat33 K;
    };
    const Case cases[] = {
        {"ball at the arm's end, level", WeldMass(ballInvMass, ballInvInertia, qxVec2(-1.0f, 0.0f))},
        {"ball at the arm's end, turned", WeldMass(ballInvMass, ballInvInertia, qxVec2(-0.6f, -0.8f))},
        // As the weld met it, turning with the arm: here the cofactors' determinant comes out of the wrong size.
        {"ball at the arm's end, one step", Mat33(1128260.88f, -8388019.0f, 8463136.0f, -8388019.0f, 62540088.0f,
                                                  -63096932.0f, 8463136.0f, -63096932.0f, 63661980.0f)},
        {"products overflow", Mat33(3e13f, 1e13f, 0.0f, 1e13f, 2e13f, 1e12f, 0.0f, 1e12f, 4e13f)},
    };
    const qxVec3 b(1.5f, -2.0f, 0.75f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        double A[3][3], rhs[3] = {b.x, b.y, b.z}, expected[3];
        for (int r = 0; r < 3; ++r)
        {
            for (int col = 0; col < 3; ++col)
            {
                A[r][col] = At(c.K, r, col);
            }
        }
        SolveInDouble(A, rhs, expected);

        qxVec3 x = c.K.Solve33(b);
        const float got[3] = {x.x, x.y, x.z};
        qxMat33 inverse;
        c.K.GetSymInverse33(&inverse);
        qxVec3 y = qxMul(inverse, b);
        const float viaInverse[3] = {y.x, y.y, y.z};
        double scale = std::fabs(expected[0]) + std::fabs(expected[1]) + std::fabs(expected[2]);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(got[k], expected[k], 1e-3 * scale) << k;
            EXPECT_NEAR(viaInverse[k], expected[k], 1e-3 * scale) << k;
        }
    }

    // A prismatic joint's rows with lever arms of 100 m: the smallest eigenvalue (2.5e-5) lies below the rounding of
    // the largest entries (319), so the float matrix says nothing of that direction. The solve resolves the others
    // (the residual shrinks) and leaves it out instead of answering with an impulse of 8e4 from noise.
    qxMat33 levers = Mat33(109.784f, -1.05965f, -186.029f, -1.05965f, 0.0103238f, 1.81242f, -186.029f, 1.81242f,
                           319.205f);
    qxVec3 x = levers.Solve33(b);
    qxVec3 residual = qxMul(levers, x) - b;
    auto length = [](const qxVec3& v) { return std::sqrt(qxDot(v, v)); };
    EXPECT_LT(length(x), 1e3f * length(b));
    EXPECT_LT(length(residual), length(b));
}

// The same for the 2 x 2 solves: the point block of a revolute joint holding that ball a metre from its axle, and
// entries whose products overflow. Of a matrix singular to float precision only the direction it resolves is solved.
TEST(qxMat22, SolvesWhereTheDeterminantIsLostInRounding)
{
    const float m = 1.0f / (qx_pi * 1e-4f);
    const float i = m / (0.5f * 1e-4f);
    const qxVec2 r(-0.6f, -0.8f);
    struct Case
    {
        const char* name;
        qxMat22 K;
        qxVec2 b;
        double expected[2];
    };
    // Expected values from the exact inverse [[d, -b], [-c, a]] / (a d - b c) in double precision.
    auto exact = [](const qxMat22& K, const qxVec2& b, double (&x)[2]) {
        double a11 = K.colX.x, a12 = K.colY.x, a21 = K.colX.y, a22 = K.colY.y;
        double det = a11 * a22 - a12 * a21;
        x[0] = (a22 * b.x - a12 * b.y) / det;
        x[1] = (a11 * b.y - a21 * b.x) / det;
    };
    Case cases[] = {
        {"ball on a revolute", qxMat22(m + i * r.y * r.y, -i * r.x * r.y, -i * r.x * r.y, m + i * r.x * r.x),
         qxVec2(0.3f, -0.1f), {}},
        {"products overflow", qxMat22(3e20f, 1e20f, 1e20f, 2e20f), qxVec2(1.0f, 2.0f), {}},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        exact(c.K, c.b, c.expected);
        double scale = std::fabs(c.expected[0]) + std::fabs(c.expected[1]);
        qxVec2 x = c.K.Solve(c.b);
        qxVec2 y = qxMul(c.K.GetInverse(), c.b);
        EXPECT_NEAR(x.x, c.expected[0], 1e-3 * scale);
        EXPECT_NEAR(x.y, c.expected[1], 1e-3 * scale);
        EXPECT_NEAR(y.x, c.expected[0], 1e-3 * scale);
        EXPECT_NEAR(y.y, c.expected[1], 1e-3 * scale);
    }

    // Rows (1 1) and (1 1 + eps): cofactors would answer (1, -1) / eps; along (1, 1) the matrix is 2.
    qxMat22 nearlySingular(1.0f, 1.0f, 1.0f, 1.0f + qx_epsilon);
    qxVec2 x = nearlySingular.Solve(qxVec2(1.0f, 1.0f));
    EXPECT_NEAR(x.x + x.y, 1.0f, 1e-6f);
    EXPECT_LE(qxAbs(x.x - x.y), 1.0f);
    qxVec2 y = qxMul(nearlySingular.GetInverse(), qxVec2(1.0f, 1.0f));
    EXPECT_NEAR(y.x + y.y, 1.0f, 1e-6f);
}

TEST(qxRot, AxesAndComposition)
{
    qxRot q;
    q.SetAngle(0.3f);
    EXPECT_EQ(q.sine, qxSin(0.3f));
    EXPECT_EQ(q.cosine, qxCos(0.3f));
    EXPECT_EQ(q.GetXAxis().x, q.cosine);
    EXPECT_EQ(q.GetXAxis().y, q.sine);
    EXPECT_EQ(q.GetYAxis().x, -q.sine);
    EXPECT_EQ(q.GetYAxis().y, q.cosine);
    EXPECT_FLOAT_EQ(q.GetAngle(), 0.3f);

    qxRot r(1.1f);
    // Composition adds angles: 0.3 + 1.1 = 1.4.
    qxRot qr = qxMul(q, r);
    EXPECT_NEAR(qr.sine, qxSin(1.4f), 1e-6f);
    EXPECT_NEAR(qr.cosine, qxCos(1.4f), 1e-6f);
    // qxMulT applies the inverse of its first argument, so taking q off the composition leaves r.
    qxRot back = qxMulT(q, qr);
    EXPECT_NEAR(back.sine, r.sine, 1e-6f);
    EXPECT_NEAR(back.cosine, r.cosine, 1e-6f);
    qxRot self = qxMulT(q, q);
    // The sine is a difference of two equal products and cancels exactly; the cosine is a sum of
    // two rounded squares and may miss 1 by a little.
    EXPECT_EQ(self.sine, 0.0f);
    EXPECT_NEAR(self.cosine, 1.0f, 2.0f * qx_epsilon);

    qxRot id;
    id.SetIdentity();
    EXPECT_EQ(id.sine, 0.0f);
    EXPECT_EQ(id.cosine, 1.0f);

    qxVec2 v(2.0f, -1.0f);
    qxVec2 rv = qxMul(q, v);
    EXPECT_FLOAT_EQ(rv.Length(), v.Length());
    qxVec2 bv = qxMulT(q, rv);
    EXPECT_NEAR(bv.x, v.x, 1e-6f);
    EXPECT_NEAR(bv.y, v.y, 1e-6f);

    qxRot quarter;
    // The fields are set by hand because no float equals a quarter turn exactly, and the checks
    // below want exact 0 and 1.
    quarter.sine = 1.0f;
    quarter.cosine = 0.0f;
    qxVec2 turned = qxMul(quarter, qxVec2(1.0f, 0.0f));
    EXPECT_EQ(turned.x, 0.0f);
    EXPECT_EQ(turned.y, 1.0f);
}

// The engine's sine and cosine as computed when the program runs; the volatile pointers keep the compiler from
// evaluating them while it builds.
float (*volatile g_engineSin)(float) = qxSin;
float (*volatile g_engineCos)(float) = qxCos;

// Wraps SetAngle in an expression, so the table below can pass a literal angle and store the
// resulting rotation.
qxRot SetAngleOf(float angle)
{
    qxRot q;
    q.SetAngle(angle);
    return q;
}

// Does the same for the angle overload of qxTransform::Set. The position is arbitrary, since only
// the rotation is compared.
qxTransform TransformAt(float angle)
{
    qxTransform xf;
    xf.Set(qxVec2(1.0f, 2.0f), angle);
    return xf;
}

// A rotation holds the engine's own values even for an angle known while the program is built, where a compiler
// could otherwise substitute its own sine; the C library's differ from the engine's in the last bit for some
// angles (such as these), and builds would then step differently.
TEST(qxRot, AngleKnownAtBuildTimeGivesTheEnginesSineAndCosine)
{
    struct Case
    {
        float angle;
        qxRot viaSetAngle;
        qxRot viaConstructor;
        qxTransform viaTransformSet;
    };
    const Case cases[] = {
        {0.7001737356185913f, SetAngleOf(0.7001737356185913f), qxRot(0.7001737356185913f),
         TransformAt(0.7001737356185913f)},
        {-7.535916328430176f, SetAngleOf(-7.535916328430176f), qxRot(-7.535916328430176f),
         TransformAt(-7.535916328430176f)},
        {2.8469479084014893f, SetAngleOf(2.8469479084014893f), qxRot(2.8469479084014893f),
         TransformAt(2.8469479084014893f)},
        {0.5f, SetAngleOf(0.5f), qxRot(0.5f), TransformAt(0.5f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angle);
        float sine = g_engineSin(c.angle);
        float cosine = g_engineCos(c.angle);
        // A tolerance would hide the last-bit differences this test exists to catch, so the
        // comparisons are exact.
        EXPECT_EQ(c.viaSetAngle.sine, sine);
        EXPECT_EQ(c.viaSetAngle.cosine, cosine);
        EXPECT_EQ(c.viaConstructor.sine, sine);
        EXPECT_EQ(c.viaConstructor.cosine, cosine);
        EXPECT_EQ(c.viaTransformSet.rotation.sine, sine);
        EXPECT_EQ(c.viaTransformSet.rotation.cosine, cosine);
    }
}

TEST(qxTransform, PointsRoundTripAndCompositionAgrees)
{
    qxTransform A(qxVec2(1.0f, 2.0f), qxRot(0.7f));
    qxTransform B(qxVec2(-3.0f, 0.5f), qxRot(-1.9f));
    qxVec2 p(0.25f, -4.0f);

    qxVec2 q = qxMul(A, p);
    // A transform rotates first and then translates; the other order would give a different point.
    qxVec2 expected = qxMul(A.rotation, p) + A.position;
    EXPECT_EQ(q.x, expected.x);
    EXPECT_EQ(q.y, expected.y);
    qxVec2 back = qxMulT(A, q);
    EXPECT_NEAR(back.x, p.x, 1e-5f);
    EXPECT_NEAR(back.y, p.y, 1e-5f);

    // In a composition the right-hand transform acts first, so qxMul(A, B) must equal applying B
    // and then A.
    qxVec2 viaComposition = qxMul(qxMul(A, B), p);
    qxVec2 viaSteps = qxMul(A, qxMul(B, p));
    EXPECT_NEAR(viaComposition.x, viaSteps.x, 1e-5f);
    EXPECT_NEAR(viaComposition.y, viaSteps.y, 1e-5f);

    // A^-1 B maps B's frame into A's frame.
    qxVec2 relative = qxMul(qxMulT(A, B), p);
    qxVec2 direct = qxMulT(A, qxMul(B, p));
    EXPECT_NEAR(relative.x, direct.x, 1e-5f);
    EXPECT_NEAR(relative.y, direct.y, 1e-5f);

    qxTransform I;
    I.SetIdentity();
    qxVec2 same = qxMul(I, p);
    EXPECT_EQ(same.x, p.x);
    EXPECT_EQ(same.y, p.y);
}

// The shared sweep starts at alpha0 = 0, and its values make halfway points exact: centre (2, 0)
// and angle 1. The local centre is off the origin, so confusing the body origin with the centre of
// mass would show.
qxSweep MakeSweep()
{
    qxSweep s;
    s.localCenter.Set(0.5f, -0.25f);
    s.center0.Set(1.0f, 2.0f);
    s.center.Set(3.0f, -2.0f);
    s.angle0 = 0.5f;
    s.angle = 1.5f;
    s.alpha0 = 0.0f;
    return s;
}

TEST(qxSweep, TransformPlacesTheCentreOfMassAtTheEnds)
{
    qxSweep s = MakeSweep();
    const float betas[] = {0.0f, 0.5f, 1.0f};
    for (float beta : betas)
    {
        qxTransform xf;
        s.GetTransform(&xf, beta);
        // The transform's position is the body origin, not the centre of mass. Sending localCenter
        // through it recovers the centre, which is the point that moves in a straight line between
        // center0 and center.
        qxVec2 com = qxMul(xf, s.localCenter);
        qxVec2 expected = (1.0f - beta) * s.center0 + beta * s.center;
        EXPECT_NEAR(com.x, expected.x, 1e-6f) << beta;
        EXPECT_NEAR(com.y, expected.y, 1e-6f) << beta;
        float angle = (1.0f - beta) * s.angle0 + beta * s.angle;
        // The angle is interpolated here with the same expression as the sweep's, which makes
        // exact equality a fair demand.
        EXPECT_EQ(xf.rotation.sine, qxSin(angle));
        EXPECT_EQ(xf.rotation.cosine, qxCos(angle));
    }
}

TEST(qxSweep, AdvanceMovesTheStartOfTheSweep)
{
    qxSweep s = MakeSweep();
    // Advancing to the current alpha0 covers no distance, so nothing may change.
    s.Advance(0.0f);
    EXPECT_EQ(s.center0.x, 1.0f);
    EXPECT_EQ(s.center0.y, 2.0f);
    EXPECT_EQ(s.angle0, 0.5f);
    EXPECT_EQ(s.alpha0, 0.0f);

    // The start moves by the fraction (alpha - alpha0) / (1 - alpha0), here 0.5 / 1, to centre (2,
    // 0) and angle 1.
    s.Advance(0.5f);
    EXPECT_EQ(s.center0.x, 2.0f);
    EXPECT_EQ(s.center0.y, 0.0f);
    EXPECT_EQ(s.angle0, 1.0f);
    EXPECT_EQ(s.alpha0, 0.5f);

    // The end of the sweep does not move, and the remaining motion is now over [0.5, 1].
    EXPECT_EQ(s.center.x, 3.0f);
    // From 0.5 to 0.75 is half of the remaining interval, so the start moves halfway from (2, 0)
    // to (3, -2), not three quarters of the way.
    s.Advance(0.75f);
    EXPECT_EQ(s.center0.x, 2.5f);
    EXPECT_EQ(s.center0.y, -1.0f);
    EXPECT_EQ(s.angle0, 1.25f);

    qxSweep t = MakeSweep();
    // Setting alpha0 directly makes the same fraction zero at a non-zero alpha0: only the
    // difference counts.
    t.alpha0 = 0.5f;
    t.Advance(0.5f);
    EXPECT_EQ(t.center0.x, 1.0f);
    EXPECT_EQ(t.angle0, 0.5f);
}

TEST(qxSweep, NormalizeAnglesShiftsIntoOneTurnKeepingTheDifference)
{
    qxSweep s = MakeSweep();
    // One turn, 6.2831855, is added to both angles. Shifting angle0 alone would turn the small 0.1
    // rotation into nearly a full one.
    s.angle0 = -0.5f;
    s.angle = -0.4f;
    s.NormalizeAngles();
    EXPECT_FLOAT_EQ(s.angle0, 5.7831855f);
    EXPECT_FLOAT_EQ(s.angle, 5.8831855f);

    struct Case
    {
        float angle0, angle;
    };
    // Only angle0 has to land in the first turn. From (-20, -25), four turns are added to both,
    // giving about 5.13 and 0.13, while 6.3 stays as it is because its angle0 of 6.2 is in range.
    // Exactly minus one turn must become 0, not a full turn.
    const Case cases[] = {{0.0f, 1.0f},   {3.0f, 2.0f},     {6.2f, 6.3f},
                          {20.0f, 21.0f}, {-20.0f, -25.0f}, {-6.2831855f, 0.0f}};
    for (const Case& c : cases)
    {
        qxSweep t = MakeSweep();
        t.angle0 = c.angle0;
        t.angle = c.angle;
        t.NormalizeAngles();
        EXPECT_GE(t.angle0, 0.0f) << c.angle0;
        EXPECT_LT(t.angle0, 6.2831855f) << c.angle0;
        EXPECT_NEAR(t.angle - t.angle0, c.angle - c.angle0, 1e-5f) << c.angle0;
        // Whole turns leave the sine unchanged, so this catches a shift by any other amount.
        EXPECT_NEAR(qxSin(t.angle0), qxSin(c.angle0), 1e-5f) << c.angle0;
    }

    // Angles already in the first turn are left as they are.
    qxSweep u = MakeSweep();
    u.NormalizeAngles();
    EXPECT_EQ(u.angle0, 0.5f);
    EXPECT_EQ(u.angle, 1.5f);
}

#ifndef NDEBUG
// At alpha0 = 1 the divisor 1 - alpha0 is zero. Only an assertion guards this, so the test exists
// only in builds without NDEBUG.
TEST(qxSweepDeathTest, AdvanceRequiresAlpha0BelowOne)
{
    qxSweep s = MakeSweep();
    s.alpha0 = 1.0f;
    EXPECT_DEATH(s.Advance(1.0f), "alpha0");
}
#endif
} // namespace
