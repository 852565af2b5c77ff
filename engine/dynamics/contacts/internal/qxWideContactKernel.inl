// The wide contact solver's batch kernels, written once for a lane type. qxWideContactSolver.cpp includes this
// file inside a namespace per width, after defining `Lane` (qxLane1, qxLane4 or qxLane8), `Mask` and
// QX_KERNEL (the function attributes of that width). Each lane runs the scalar solver's arithmetic for its own
// constraint, operation for operation (see qxContactSolver.cpp).

constexpr int32 W = Lane::width;

#include "engine/dynamics/contacts/internal/qxLaneTrig.inl"

/// A field of the batch as lanes.
QX_KERNEL inline Lane Field(const float* batch, int32 field)
{
    return qxLoad(batch + field * W, Lane{});
}

QX_KERNEL inline Lane PointField(const float* batch, int32 point, int32 field)
{
    return Field(batch, qx_widePoint0 + point * qx_widePointFieldCount + field);
}

QX_KERNEL inline void StorePointField(float* batch, int32 point, int32 field, Lane value)
{
    qxStore(batch + (qx_widePoint0 + point * qx_widePointFieldCount + field) * W, value);
}

/// The velocities of one side of the batch's constraints.
struct Velocities
{
    Lane vx, vy, w;
};

QX_KERNEL inline Velocities Gather(const qxSolverVelocity* velocities, const int32* indices)
{
    alignas(32) float x[W], y[W], w[W];
    for (int32 l = 0; l < W; ++l)
    {
        const qxSolverVelocity& v = velocities[indices[l]];
        x[l] = v.linear.x;
        y[l] = v.linear.y;
        w[l] = v.angular;
    }
    return {qxLoad(x, Lane{}), qxLoad(y, Lane{}), qxLoad(w, Lane{})};
}

QX_KERNEL inline void Scatter(qxSolverVelocity* velocities, const int32* indices, const int32* writes,
                              const Velocities& v)
{
    alignas(32) float x[W], y[W], w[W];
    qxStore(x, v.vx);
    qxStore(y, v.vy);
    qxStore(w, v.w);
    for (int32 l = 0; l < W; ++l)
    {
        if (writes[l] != 0)
        {
            velocities[indices[l]] = {qxVec2(x[l], y[l]), w[l]};
        }
    }
}

/// Body A's reaction to the impulse (px, py) with angular part cross(rA, P): qxApplyImpulseA.
QX_KERNEL inline void ApplyA(Velocities& a, Lane m, Lane i, Lane px, Lane py, Lane angular)
{
    a.vx = a.vx - m * px;
    a.vy = a.vy - m * py;
    a.w = a.w - i * angular;
}

/// qxApplyImpulseB.
QX_KERNEL inline void ApplyB(Velocities& b, Lane m, Lane i, Lane px, Lane py, Lane angular)
{
    b.vx = b.vx + m * px;
    b.vy = b.vy + m * py;
    b.w = b.w + i * angular;
}

/// qxCross(r, P).
QX_KERNEL inline Lane Cross(Lane rx, Lane ry, Lane px, Lane py)
{
    return rx * py - ry * px;
}

/// Relative velocity at a point: vB + cross(wB, rB) - vA - cross(wA, rA).
QX_KERNEL inline void RelativeVelocity(const Velocities& a, const Velocities& b, Lane rAx, Lane rAy, Lane rBx, Lane rBy,
                                       Lane& dvx, Lane& dvy)
{
    dvx = b.vx + (-b.w) * rBy - a.vx - (-a.w) * rAy;
    dvy = b.vy + b.w * rBx - a.vy - a.w * rAx;
}

/// Warm starting of batches [begin, end).
QX_KERNEL void WarmStartBatches(const qxWideBatchSet& set, qxSolverVelocity* velocities, int32 begin, int32 end)
{
    for (int32 batch = begin; batch < end; ++batch)
    {
        const float* f = set.Floats(batch);
        const int32* lanes = set.Lanes(batch);
        int32 pointCount = set.pointCounts[batch];

        Lane mA = Field(f, qx_wideInvMassA), iA = Field(f, qx_wideInvIA);
        Lane mB = Field(f, qx_wideInvMassB), iB = Field(f, qx_wideInvIB);
        Velocities a = Gather(velocities, lanes + qx_wideIndexA * W);
        Velocities b = Gather(velocities, lanes + qx_wideIndexB * W);

        Lane nx = Field(f, qx_wideNormalX), ny = Field(f, qx_wideNormalY);
        // cross(normal, 1).
        Lane tx = ny, ty = -nx;

        for (int32 j = 0; j < pointCount; ++j)
        {
            Lane normalImpulse = PointField(f, j, qx_wideNormalImpulse);
            Lane tangentImpulse = PointField(f, j, qx_wideTangentImpulse);
            Lane px = normalImpulse * nx + tangentImpulse * tx;
            Lane py = normalImpulse * ny + tangentImpulse * ty;
            ApplyA(a, mA, iA, px, py, Cross(PointField(f, j, qx_wideRAX), PointField(f, j, qx_wideRAY), px, py));
            ApplyB(b, mB, iB, px, py, Cross(PointField(f, j, qx_wideRBX), PointField(f, j, qx_wideRBY), px, py));
        }

        Scatter(velocities, lanes + qx_wideIndexA * W, lanes + qx_wideWritesA * W, a);
        Scatter(velocities, lanes + qx_wideIndexB * W, lanes + qx_wideWritesB * W, b);
    }
}

/// One velocity iteration over batches [begin, end): friction, then the normal point or the two-point block.
QX_KERNEL void SolveBatches(const qxWideBatchSet& set, qxSolverVelocity* velocities, int32 begin, int32 end)
{
    const Lane zero = qxSplat(0.0f, Lane{});

    for (int32 batch = begin; batch < end; ++batch)
    {
        float* f = set.Floats(batch);
        const int32* lanes = set.Lanes(batch);
        int32 pointCount = set.pointCounts[batch];

        Lane mA = Field(f, qx_wideInvMassA), iA = Field(f, qx_wideInvIA);
        Lane mB = Field(f, qx_wideInvMassB), iB = Field(f, qx_wideInvIB);
        Velocities a = Gather(velocities, lanes + qx_wideIndexA * W);
        Velocities b = Gather(velocities, lanes + qx_wideIndexB * W);

        Lane nx = Field(f, qx_wideNormalX), ny = Field(f, qx_wideNormalY);
        Lane tx = ny, ty = -nx;
        Lane friction = Field(f, qx_wideFriction);
        Lane tangentSpeed = Field(f, qx_wideTangentSpeed);

        Lane rAx[2], rAy[2], rBx[2], rBy[2], normalImpulse[2];
        for (int32 j = 0; j < pointCount; ++j)
        {
            rAx[j] = PointField(f, j, qx_wideRAX);
            rAy[j] = PointField(f, j, qx_wideRAY);
            rBx[j] = PointField(f, j, qx_wideRBX);
            rBy[j] = PointField(f, j, qx_wideRBY);
            normalImpulse[j] = PointField(f, j, qx_wideNormalImpulse);

            Lane dvx, dvy;
            RelativeVelocity(a, b, rAx[j], rAy[j], rBx[j], rBy[j], dvx, dvy);

            Lane vt = dvx * tx + dvy * ty - tangentSpeed;
            Lane lambda = PointField(f, j, qx_wideTangentMass) * (-vt);

            Lane maxFriction = friction * normalImpulse[j];
            Lane tangentImpulse = PointField(f, j, qx_wideTangentImpulse);
            Lane newImpulse = qxLaneMax(-maxFriction, qxLaneMin(tangentImpulse + lambda, maxFriction));
            lambda = newImpulse - tangentImpulse;
            StorePointField(f, j, qx_wideTangentImpulse, newImpulse);

            Lane px = lambda * tx, py = lambda * ty;
            ApplyA(a, mA, iA, px, py, Cross(rAx[j], rAy[j], px, py));
            ApplyB(b, mB, iB, px, py, Cross(rBx[j], rBy[j], px, py));
        }

        if (pointCount == 1)
        {
            Lane dvx, dvy;
            RelativeVelocity(a, b, rAx[0], rAy[0], rBx[0], rBy[0], dvx, dvy);

            Lane vn = dvx * nx + dvy * ny;
            Lane lambda = (-PointField(f, 0, qx_wideNormalMass)) * (vn - PointField(f, 0, qx_wideVelocityBias));

            Lane newImpulse = qxLaneMax(normalImpulse[0] + lambda, zero);
            lambda = newImpulse - normalImpulse[0];
            StorePointField(f, 0, qx_wideNormalImpulse, newImpulse);

            Lane px = lambda * nx, py = lambda * ny;
            ApplyA(a, mA, iA, px, py, Cross(rAx[0], rAy[0], px, py));
            ApplyB(b, mB, iB, px, py, Cross(rBx[0], rBy[0], px, py));
        }
        else
        {
            // The two-point block: every active set at once, then the first that holds, in the scalar order.
            Lane ax = normalImpulse[0], ay = normalImpulse[1];

            Lane dv1x, dv1y, dv2x, dv2y;
            RelativeVelocity(a, b, rAx[0], rAy[0], rBx[0], rBy[0], dv1x, dv1y);
            RelativeVelocity(a, b, rAx[1], rAy[1], rBx[1], rBy[1], dv2x, dv2y);

            Lane vn1 = dv1x * nx + dv1y * ny;
            Lane vn2 = dv2x * nx + dv2y * ny;

            Lane kxx = Field(f, qx_wideKXX), kxy = Field(f, qx_wideKXY);
            Lane kyx = Field(f, qx_wideKYX), kyy = Field(f, qx_wideKYY);

            Lane bx = vn1 - PointField(f, 0, qx_wideVelocityBias);
            Lane by = vn2 - PointField(f, 1, qx_wideVelocityBias);
            bx = bx - (kxx * ax + kyx * ay);
            by = by - (kxy * ax + kyy * ay);

            // Both points active.
            Lane x1x = -(Field(f, qx_wideMassXX) * bx + Field(f, qx_wideMassYX) * by);
            Lane x1y = -(Field(f, qx_wideMassXY) * bx + Field(f, qx_wideMassYY) * by);
            Mask both = qxGreaterEqual(x1x, zero) & qxGreaterEqual(x1y, zero);

            // Only the first point.
            Lane x2x = (-PointField(f, 0, qx_wideNormalMass)) * bx;
            Lane x2vn2 = kxy * x2x + by;
            Mask first = qxGreaterEqual(x2x, zero) & qxGreaterEqual(x2vn2, zero);

            // Only the second point.
            Lane x3y = (-PointField(f, 1, qx_wideNormalMass)) * by;
            Lane x3vn1 = kyx * x3y + bx;
            Mask second = qxGreaterEqual(x3y, zero) & qxGreaterEqual(x3vn1, zero);

            // Neither point.
            Mask neither = qxGreaterEqual(bx, zero) & qxGreaterEqual(by, zero);

            Lane xx = qxSelect(both, x1x, qxSelect(first, x2x, zero));
            Lane xy = qxSelect(both, x1y, qxSelect(first, zero, qxSelect(second, x3y, zero)));
            // No case holds: the impulses and velocities stay as they are.
            Mask solved = both | first | second | neither;

            Lane dx = xx - ax, dy = xy - ay;
            Lane p1x = dx * nx, p1y = dx * ny;
            Lane p2x = dy * nx, p2y = dy * ny;
            Lane px = p1x + p2x, py = p1y + p2y;

            Velocities newA = a, newB = b;
            ApplyA(newA, mA, iA, px, py, Cross(rAx[0], rAy[0], p1x, p1y) + Cross(rAx[1], rAy[1], p2x, p2y));
            ApplyB(newB, mB, iB, px, py, Cross(rBx[0], rBy[0], p1x, p1y) + Cross(rBx[1], rBy[1], p2x, p2y));

            a = {qxSelect(solved, newA.vx, a.vx), qxSelect(solved, newA.vy, a.vy), qxSelect(solved, newA.w, a.w)};
            b = {qxSelect(solved, newB.vx, b.vx), qxSelect(solved, newB.vy, b.vy), qxSelect(solved, newB.w, b.w)};
            StorePointField(f, 0, qx_wideNormalImpulse, qxSelect(solved, xx, ax));
            StorePointField(f, 1, qx_wideNormalImpulse, qxSelect(solved, xy, ay));
        }

        Scatter(velocities, lanes + qx_wideIndexA * W, lanes + qx_wideWritesA * W, a);
        Scatter(velocities, lanes + qx_wideIndexB * W, lanes + qx_wideWritesB * W, b);
    }
}

QX_KERNEL inline Lane PositionField(const float* batch, int32 field)
{
    return qxLoad(batch + field * W, Lane{});
}

/// The centres and angles of one side of the batch's constraints.
struct Positions
{
    Lane cx, cy, a;
};

QX_KERNEL inline Positions GatherPositions(const qxSolverPosition* positions, const int32* indices)
{
    alignas(32) float x[W], y[W], a[W];
    for (int32 l = 0; l < W; ++l)
    {
        const qxSolverPosition& p = positions[indices[l]];
        x[l] = p.center.x;
        y[l] = p.center.y;
        a[l] = p.angle;
    }
    return {qxLoad(x, Lane{}), qxLoad(y, Lane{}), qxLoad(a, Lane{})};
}

QX_KERNEL inline void ScatterPositions(qxSolverPosition* positions, const int32* indices, const int32* writes,
                                       const Positions& p)
{
    alignas(32) float x[W], y[W], a[W];
    qxStore(x, p.cx);
    qxStore(y, p.cy);
    qxStore(a, p.a);
    for (int32 l = 0; l < W; ++l)
    {
        if (writes[l] != 0)
        {
            positions[indices[l]] = {qxVec2(x[l], y[l]), a[l]};
        }
    }
}

/// A body's transform at its current centre and angle: the rotation and the origin c - R * localCenter.
struct Frame
{
    Lane c, s, px, py;
};

QX_KERNEL inline Frame FrameOf(const Positions& p, Lane localCenterX, Lane localCenterY)
{
    Frame f;
    LaneSinCos(p.a, f.s, f.c);
    f.px = p.cx - (f.c * localCenterX - f.s * localCenterY);
    f.py = p.cy - (f.s * localCenterX + f.c * localCenterY);
    return f;
}

/// One position iteration over batches [begin, end), the sequential solver's per-point correction in each lane;
/// true when no corrected point was deeper than three times the linear slop.
QX_KERNEL bool SolvePositionBatches(const qxWideBatchSet& set, qxSolverPosition* positions, int32 begin, int32 end)
{
    const Lane zero = qxSplat(0.0f, Lane{});
    const Lane rate = qxSplat(qx_positionCorrectionRate, Lane{});
    const Lane slop = qxSplat(qx_linearTolerance, Lane{});
    const Lane maxCorrection = qxSplat(-qx_linearCorrectionLimit, Lane{});
    const Lane deepest = qxSplat(-3.0f * qx_linearTolerance, Lane{});
    const Lane epsilon = qxSplat(qx_epsilon, Lane{});
    const Lane half = qxSplat(0.5f, Lane{});
    Mask okay = qxGreaterEqual(zero, zero);

    for (int32 batch = begin; batch < end; ++batch)
    {
        const float* f = set.Floats(batch);
        const float* p = set.PositionFloats(batch);
        const int32* lanes = set.Lanes(batch);
        const int32 pointCount = set.positionPointCounts[batch];

        Lane mA = Field(f, qx_wideInvMassA), iA = Field(f, qx_wideInvIA);
        Lane mB = Field(f, qx_wideInvMassB), iB = Field(f, qx_wideInvIB);
        Positions a = GatherPositions(positions, lanes + qx_wideIndexA * W);
        Positions b = GatherPositions(positions, lanes + qx_wideIndexB * W);

        Lane centerAX = PositionField(p, qx_widePosLocalCenterAX), centerAY = PositionField(p, qx_widePosLocalCenterAY);
        Lane centerBX = PositionField(p, qx_widePosLocalCenterBX), centerBY = PositionField(p, qx_widePosLocalCenterBY);
        Lane normalX = PositionField(p, qx_widePosLocalNormalX), normalY = PositionField(p, qx_widePosLocalNormalY);
        Lane planeLocalX = PositionField(p, qx_widePosLocalPointX);
        Lane planeLocalY = PositionField(p, qx_widePosLocalPointY);
        Lane radiusA = PositionField(p, qx_widePosRadiusA), radiusB = PositionField(p, qx_widePosRadiusB);
        Lane type = PositionField(p, qx_widePosType);
        Lane lanePoints = PositionField(p, qx_widePosPointCount);
        Mask circles = qxEqual(type, zero);
        Mask faceB = qxEqual(type, qxSplat(2.0f, Lane{}));

        // Each point sees the bodies as moved by the previous one.
        for (int32 j = 0; j < pointCount; ++j)
        {
            Frame fa = FrameOf(a, centerAX, centerAY);
            Frame fb = FrameOf(b, centerBX, centerBY);

            // The body whose face (or, for circles, whose centre) holds the plane, and the other.
            Frame plane = {qxSelect(faceB, fb.c, fa.c), qxSelect(faceB, fb.s, fa.s), qxSelect(faceB, fb.px, fa.px),
                           qxSelect(faceB, fb.py, fa.py)};
            Frame clip = {qxSelect(faceB, fa.c, fb.c), qxSelect(faceB, fa.s, fb.s), qxSelect(faceB, fa.px, fb.px),
                          qxSelect(faceB, fa.py, fb.py)};

            Lane planeX = (plane.c * planeLocalX - plane.s * planeLocalY) + plane.px;
            Lane planeY = (plane.s * planeLocalX + plane.c * planeLocalY) + plane.py;
            Lane clipLocalX = PositionField(p, qx_widePosLocalPoint0X + 2 * j);
            Lane clipLocalY = PositionField(p, qx_widePosLocalPoint0Y + 2 * j);
            Lane clipX = (clip.c * clipLocalX - clip.s * clipLocalY) + clip.px;
            Lane clipY = (clip.s * clipLocalX + clip.c * clipLocalY) + clip.py;
            Lane dx = clipX - planeX, dy = clipY - planeY;

            // Circles: the normal between the centres (left as it is when they coincide); faces: the face's.
            Lane length = qxLaneSqrt(dx * dx + dy * dy);
            Lane inverse = qxSplat(1.0f, Lane{}) / length;
            Mask coincide = qxLess(length, epsilon);
            Lane circleX = qxSelect(coincide, dx, dx * inverse), circleY = qxSelect(coincide, dy, dy * inverse);
            Lane faceX = plane.c * normalX - plane.s * normalY, faceY = plane.s * normalX + plane.c * normalY;
            Lane nx = qxSelect(circles, circleX, faceX), ny = qxSelect(circles, circleY, faceY);

            Lane separation = ((dx * nx + dy * ny) - radiusA) - radiusB;
            Lane pointX = qxSelect(circles, half * (planeX + clipX), clipX);
            Lane pointY = qxSelect(circles, half * (planeY + clipY), clipY);
            // From A to B.
            nx = qxSelect(faceB, -nx, nx);
            ny = qxSelect(faceB, -ny, ny);

            // Lanes with fewer points skip this one.
            Mask active = qxLess(qxSplat(static_cast<float>(j), Lane{}), lanePoints);
            separation = qxSelect(active, separation, zero);
            okay = okay & qxGreaterEqual(separation, deepest);

            Lane rAx = pointX - a.cx, rAy = pointY - a.cy;
            Lane rBx = pointX - b.cx, rBy = pointY - b.cy;

            // Allow a little overlap (the slop) and correct at most a bounded amount at a time.
            Lane C = qxLaneMax(maxCorrection, qxLaneMin(rate * (separation + slop), zero));
            Lane rnA = Cross(rAx, rAy, nx, ny);
            Lane rnB = Cross(rBx, rBy, nx, ny);
            Lane K = ((mA + mB) + iA * rnA * rnA) + iB * rnB * rnB;
            Lane impulse = qxSelect(qxLess(zero, K) & active, (-C) / K, zero);

            Lane px = impulse * nx, py = impulse * ny;
            a.cx = a.cx - mA * px;
            a.cy = a.cy - mA * py;
            a.a = a.a - iA * Cross(rAx, rAy, px, py);
            b.cx = b.cx + mB * px;
            b.cy = b.cy + mB * py;
            b.a = b.a + iB * Cross(rBx, rBy, px, py);
        }

        ScatterPositions(positions, lanes + qx_wideIndexA * W, lanes + qx_wideWritesA * W, a);
        ScatterPositions(positions, lanes + qx_wideIndexB * W, lanes + qx_wideWritesB * W, b);
    }
    return qxAll(okay);
}
