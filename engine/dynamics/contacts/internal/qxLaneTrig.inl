// Sine and cosine of each lane, for the wide solvers' position passes. Included, like the kernels, inside a
// namespace per width after `Lane`, `Mask` and QX_KERNEL are defined.
//
// Single precision, plain IEEE operations only (no fused multiply-add, no table), in a fixed order: each lane gets
// the same bits at every width, on every platform, which is all the wide mode's determinism needs. The values are
// within a couple of float steps of qxSinCos's, not always equal to them; the rotation a body keeps after the step
// is still qxSinCos's. Angles of 8192 and beyond, and non-finite ones, take qxSinCos itself, lane by lane.

/// pi/2 in three parts: the first two have few enough significant bits that their products with a quadrant count
/// below 2^13 are exact.
constexpr float kLaneHalfPi1 = 1.5703125f;
constexpr float kLaneHalfPi2 = 4.837512969970703125e-4f;
constexpr float kLaneHalfPi3 = 7.54978995489188216e-8f;
constexpr float kLaneTrigLimit = 8192.0f;

QX_KERNEL inline void LaneSinCos(Lane angle, Lane& sine, Lane& cosine)
{
    const Lane x = angle;
    // Adding 1.5 * 2^23 rounds angle * 2/pi to an integer, held in the sum's low bits (two's complement for
    // negative counts).
    const Lane magic = qxSplat(12582912.0f, Lane{});
    const Lane shifted = x * qxSplat(0.636619772367581343f, Lane{}) + magic;
    const Lane n = shifted - magic;
    Lane r = x - n * qxSplat(kLaneHalfPi1, Lane{});
    r = r - n * qxSplat(kLaneHalfPi2, Lane{});
    r = r - n * qxSplat(kLaneHalfPi3, Lane{});

    // Minimax polynomials on |r| <= pi/4.
    const Lane z = r * r;
    const Lane sinPoly = (qxSplat(-1.9515295891e-4f, Lane{}) * z + qxSplat(8.3321608736e-3f, Lane{})) * z +
                         qxSplat(-1.6666654611e-1f, Lane{});
    const Lane sinR = r + (sinPoly * z) * r;
    const Lane cosPoly = (qxSplat(2.443315711809948e-5f, Lane{}) * z + qxSplat(-1.388731625493765e-3f, Lane{})) * z +
                         qxSplat(4.166664568298827e-2f, Lane{});
    const Lane cosR = (qxSplat(1.0f, Lane{}) - qxSplat(0.5f, Lane{}) * z) + (cosPoly * z) * z;

    // Odd quadrants swap the two; the sine is negative in quadrants 2 and 3, the cosine in 1 and 2.
    const Mask odd = qxBitSet(shifted, 0);
    const Mask high = qxBitSet(shifted, 1);
    const Lane s = qxSelect(odd, cosR, sinR);
    const Lane c = qxSelect(odd, sinR, cosR);
    sine = qxSelect(high, -s, s);
    cosine = qxSelect(odd ^ high, -c, c);

    // The reduction above holds for small angles only (and is false on NaN).
    const Mask small = qxLess(qxLaneMax(x, -x), qxSplat(kLaneTrigLimit, Lane{}));
    if (qxAll(small) == false)
    {
        alignas(32) float a[W], sl[W], cl[W];
        qxStore(a, x);
        qxStore(sl, sine);
        qxStore(cl, cosine);
        for (int32 l = 0; l < W; ++l)
        {
            if (!(std::fabs(a[l]) < kLaneTrigLimit))
            {
                qxSinCos(a[l], sl + l, cl + l);
            }
        }
        sine = qxLoad(sl, Lane{});
        cosine = qxLoad(cl, Lane{});
    }
}
