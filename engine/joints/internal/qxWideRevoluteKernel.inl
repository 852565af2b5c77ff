// The wide joint solver's kernels for revolute joints that pin a point, written once for a lane type and included
// inside a namespace per width after `Lane`, `Mask` and QX_KERNEL are defined (see qxWideJointSolver.cpp). Each
// lane runs qxRevoluteJoint's point-row arithmetic for its own joint, operation for operation.

constexpr int32 W = Lane::width;

#include "engine/dynamics/contacts/internal/qxLaneTrig.inl"

QX_KERNEL inline Lane JointField(const float* batch, int32 field)
{
    return qxLoad(batch + field * W, Lane{});
}

struct Body
{
    Lane x, y, a;
};

QX_KERNEL inline Body GatherBodies(const float* base, int32 stride, const int32* indices)
{
    alignas(32) float x[W], y[W], a[W];
    for (int32 l = 0; l < W; ++l)
    {
        const float* p = base + indices[l] * stride;
        x[l] = p[0];
        y[l] = p[1];
        a[l] = p[2];
    }
    return {qxLoad(x, Lane{}), qxLoad(y, Lane{}), qxLoad(a, Lane{})};
}

QX_KERNEL inline void ScatterBodies(float* base, int32 stride, const int32* indices, const int32* writes, const Body& b)
{
    alignas(32) float x[W], y[W], a[W];
    qxStore(x, b.x);
    qxStore(y, b.y);
    qxStore(a, b.a);
    for (int32 l = 0; l < W; ++l)
    {
        if (writes[l] != 0)
        {
            float* p = base + indices[l] * stride;
            p[0] = x[l];
            p[1] = y[l];
            p[2] = a[l];
        }
    }
}

/// One velocity iteration of the point rows over every batch.
QX_KERNEL void SolveRevoluteVelocities(const qxWideJointSolver::Batches& set, qxSolverVelocity* velocities)
{
    static_assert(sizeof(qxSolverVelocity) == 3 * sizeof(float), "velocities are three floats");
    float* base = reinterpret_cast<float*>(velocities);
    for (int32 batch = 0; batch < set.count; ++batch)
    {
        float* f = set.floats + batch * qx_wideJointFieldCount * W;
        const int32* lanes = set.lanes + batch * qx_wideJointLaneFieldCount * W;
        Body a = GatherBodies(base, 3, lanes + qx_wideJointIndexA * W);
        Body b = GatherBodies(base, 3, lanes + qx_wideJointIndexB * W);

        Lane mA = JointField(f, qx_wideJointInvMassA), iA = JointField(f, qx_wideJointInvIA);
        Lane mB = JointField(f, qx_wideJointInvMassB), iB = JointField(f, qx_wideJointInvIB);
        Lane rAx = JointField(f, qx_wideJointRAX), rAy = JointField(f, qx_wideJointRAY);
        Lane rBx = JointField(f, qx_wideJointRBX), rBy = JointField(f, qx_wideJointRBY);

        // Cdot = vB + cross(wB, rB) - vA - cross(wA, rA), and the impulse K^-1 (-Cdot) by cofactors.
        Lane cdotX = b.x + (-b.a) * rBy - a.x - (-a.a) * rAy;
        Lane cdotY = b.y + b.a * rBx - a.y - a.a * rAx;
        Lane bx = -cdotX, by = -cdotY;
        Lane inverse = JointField(f, qx_wideJointInverseDet);
        Lane a11 = JointField(f, qx_wideJointK11), a12 = JointField(f, qx_wideJointK12);
        Lane a21 = JointField(f, qx_wideJointK21), a22 = JointField(f, qx_wideJointK22);
        Lane px = inverse * (a22 * bx - a12 * by);
        Lane py = inverse * (a11 * by - a21 * bx);

        qxStore(f + qx_wideJointImpulseX * W, JointField(f, qx_wideJointImpulseX) + px);
        qxStore(f + qx_wideJointImpulseY * W, JointField(f, qx_wideJointImpulseY) + py);

        a.x = a.x - mA * px;
        a.y = a.y - mA * py;
        a.a = a.a - iA * (rAx * py - rAy * px);
        b.x = b.x + mB * px;
        b.y = b.y + mB * py;
        b.a = b.a + iB * (rBx * py - rBy * px);

        ScatterBodies(base, 3, lanes + qx_wideJointIndexA * W, lanes + qx_wideJointWritesA * W, a);
        ScatterBodies(base, 3, lanes + qx_wideJointIndexB * W, lanes + qx_wideJointWritesB * W, b);
    }
}

/// One position iteration of the point rows over every batch; true when every joint's gap is within the slop.
QX_KERNEL bool SolveRevolutePositions(const qxWideJointSolver::Batches& set, qxSolverPosition* positions)
{
    static_assert(sizeof(qxSolverPosition) == 3 * sizeof(float), "positions are three floats");
    float* base = reinterpret_cast<float*>(positions);
    const Lane zero = qxSplat(0.0f, Lane{});
    const Lane one = qxSplat(1.0f, Lane{});
    const Lane slop = qxSplat(qx_linearTolerance, Lane{});
    const Lane linearLimit = qxSplat(qx_linearCorrectionLimit, Lane{});
    const Lane angularLimit = qxSplat(qx_angularCorrectionLimit, Lane{});
    const Lane trust = qxSplat(1024.0f * qx_epsilon, Lane{});
    const Lane largest = qxSplat(qx_maxFloat, Lane{});
    Mask okay = qxGreaterEqual(zero, zero);

    for (int32 batch = 0; batch < set.count; ++batch)
    {
        const float* f = set.floats + batch * qx_wideJointFieldCount * W;
        const int32* lanes = set.lanes + batch * qx_wideJointLaneFieldCount * W;
        Body a = GatherBodies(base, 3, lanes + qx_wideJointIndexA * W);
        Body b = GatherBodies(base, 3, lanes + qx_wideJointIndexB * W);

        Lane mA = JointField(f, qx_wideJointInvMassA), iA = JointField(f, qx_wideJointInvIA);
        Lane mB = JointField(f, qx_wideJointInvMassB), iB = JointField(f, qx_wideJointInvIB);

        Lane sA, cA, sB, cB;
        LaneSinCos(a.a, sA, cA);
        LaneSinCos(b.a, sB, cB);
        Lane lAx = JointField(f, qx_wideJointArmAX), lAy = JointField(f, qx_wideJointArmAY);
        Lane lBx = JointField(f, qx_wideJointArmBX), lBy = JointField(f, qx_wideJointArmBY);
        Lane rAx = cA * lAx - sA * lAy, rAy = sA * lAx + cA * lAy;
        Lane rBx = cB * lBx - sB * lBy, rBy = sB * lBx + cB * lBy;

        Lane Cx = b.x + rBx - a.x - rAx;
        Lane Cy = b.y + rBy - a.y - rAy;
        Lane error = qxLaneSqrt(Cx * Cx + Cy * Cy);
        okay = okay & qxGreaterEqual(slop, error);

        Lane k11 = mA + mB + iA * rAy * rAy + iB * rBy * rBy;
        Lane k12 = (-iA) * rAx * rAy - iB * rBx * rBy;
        Lane k22 = mA + mB + iA * rAx * rAx + iB * rBx * rBx;

        // K.Solve(C) by cofactors where the determinant can be trusted; elsewhere the scalar solve decides.
        Lane det = k11 * k22 - k12 * k12;
        Lane inverse = qxSelect(qxEqual(det, zero), det, one / det);
        Lane ix = -(inverse * (k22 * Cx - k12 * Cy));
        Lane iy = -(inverse * (k11 * Cy - k12 * Cx));
        Lane p1 = k11 * k22, p2 = k12 * k12;
        Lane terms = qxLaneMax(p1, -p1) + qxLaneMax(p2, -p2);
        Mask trusted = qxGreaterEqual(largest, terms) &
                       (qxEqual(det, zero) | qxGreaterEqual(qxLaneMax(det, -det), trust * terms));
        if (qxAll(trusted) == false)
        {
            alignas(32) float e11[W], e12[W], e22[W], ex[W], ey[W], outX[W], outY[W];
            qxStore(e11, k11);
            qxStore(e12, k12);
            qxStore(e22, k22);
            qxStore(ex, Cx);
            qxStore(ey, Cy);
            for (int32 l = 0; l < W; ++l)
            {
                qxVec2 solved = -qxMat22(e11[l], e12[l], e12[l], e22[l]).Solve(qxVec2(ex[l], ey[l]));
                outX[l] = solved.x;
                outY[l] = solved.y;
            }
            ix = qxLoad(outX, Lane{});
            iy = qxLoad(outY, Lane{});
        }

        Lane LA = rAx * iy - rAy * ix;
        Lane LB = rBx * iy - rBy * ix;

        // qxLimitPositionStep: no body moved further than the linear limit nor turned further than the angular.
        Lane linear = qxLaneMax(mA, mB);
        Lane moveSquared = linear * linear * (ix * ix + iy * iy);
        Lane fraction = qxSelect(qxLess(linearLimit * linearLimit, moveSquared),
                                 linearLimit / qxLaneSqrt(moveSquared), one);
        Lane turn = qxLaneMax(iA * qxLaneMax(LA, -LA), iB * qxLaneMax(LB, -LB));
        fraction = qxSelect(qxLess(angularLimit, turn), qxLaneMin(fraction, angularLimit / turn), fraction);
        Mask shrink = qxLess(fraction, one);
        ix = qxSelect(shrink, ix * fraction, ix);
        iy = qxSelect(shrink, iy * fraction, iy);
        LA = qxSelect(shrink, LA * fraction, LA);
        LB = qxSelect(shrink, LB * fraction, LB);

        a.x = a.x - mA * ix;
        a.y = a.y - mA * iy;
        a.a = a.a - iA * LA;
        b.x = b.x + mB * ix;
        b.y = b.y + mB * iy;
        b.a = b.a + iB * LB;

        ScatterBodies(base, 3, lanes + qx_wideJointIndexA * W, lanes + qx_wideJointWritesA * W, a);
        ScatterBodies(base, 3, lanes + qx_wideJointIndexB * W, lanes + qx_wideJointWritesB * W, b);
    }
    return qxAll(okay);
}
