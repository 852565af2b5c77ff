// The wide contact solver's batch kernels, written once for a lane type. qxWideContactSolver.cpp includes this
// file inside a namespace per width, after defining `Lane` (qxLane1, qxLane4 or qxLane8), `Mask` and
// QX_KERNEL (the function attributes of that width). Each lane runs the scalar solver's arithmetic for its own
// constraint, operation for operation (see qxContactSolver.cpp).

constexpr int32 W = Lane::width;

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
