#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/dynamics/contacts/internal/qxSolverLanes.h"
#include "engine/dynamics/contacts/internal/qxWideContactSolver.h"
#include "engine/foundation/qxTrig.h"

// The lane sine and cosine, compiled here at each width as the solvers compile it.
namespace laneTrig1
{
using Lane = qxLane1;
using Mask = qxMask1;
constexpr int32 W = 1;
#define QX_KERNEL
#include "engine/dynamics/contacts/internal/qxLaneTrig.inl"
#undef QX_KERNEL
} // namespace laneTrig1

#if defined(__SSE2__)
namespace laneTrig4
{
using Lane = qxLane4;
using Mask = qxMask4;
constexpr int32 W = 4;
#define QX_KERNEL
#include "engine/dynamics/contacts/internal/qxLaneTrig.inl"
#undef QX_KERNEL
} // namespace laneTrig4
#endif

#if defined(QX_HAVE_AVX2_LANES)
namespace laneTrig8
{
using Lane = qxLane8;
using Mask = qxMask8;
constexpr int32 W = 8;
#define QX_KERNEL QX_AVX2
#include "engine/dynamics/contacts/internal/qxLaneTrig.inl"
#undef QX_KERNEL
QX_AVX2 void SinCos8(const float* angles, float* sines, float* cosines)
{
    Lane s, c;
    LaneSinCos(qxLoad(angles, Lane{}), s, c);
    qxStore(sines, s);
    qxStore(cosines, c);
}
} // namespace laneTrig8
#endif

namespace
{
uint32 Bits(float f)
{
    uint32 b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Angles over the whole reduced range and its edges, and the ones that take qxSinCos.
std::vector<float> Angles()
{
    std::vector<float> angles = {0.0f,
                                 -0.0f,
                                 0.78539816f,
                                 -0.78539816f,
                                 1.5707964f,
                                 3.1415927f,
                                 -3.1415927f,
                                 8191.99f,
                                 -8191.99f,
                                 8192.0f,
                                 -8192.0f,
                                 1.0e5f,
                                 -3.0e7f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(),
                                 1.0e-30f};
    for (int32 i = 0; i < 200000; ++i)
    {
        angles.push_back(-8200.0f + 16400.0f * (static_cast<float>(i) / 200000.0f));
    }
    for (int32 i = 0; i < 20000; ++i)
    {
        angles.push_back(-7.0f + 14.0f * (static_cast<float>(i) / 20000.0f));
    }
    while (angles.size() % 8 != 0)
    {
        angles.push_back(0.5f);
    }
    return angles;
}
} // namespace

TEST(LaneTrig, IsCloseToTheEngineSinCosAndExactWhereItDefersToIt)
{
    for (float angle : Angles())
    {
        qxLane1 s, c;
        laneTrig1::LaneSinCos(qxLane1{angle}, s, c);
        float sine, cosine;
        qxSinCos(angle, &sine, &cosine);
        if (!(std::fabs(angle) < 8192.0f))
        {
            EXPECT_EQ(Bits(s.v), Bits(sine)) << angle;
            EXPECT_EQ(Bits(c.v), Bits(cosine)) << angle;
            continue;
        }
        // About two float steps near one.
        EXPECT_NEAR(s.v, sine, 2.5e-7f) << angle;
        EXPECT_NEAR(c.v, cosine, 2.5e-7f) << angle;
        EXPECT_LE(s.v * s.v + c.v * c.v, 1.000001f) << angle;
    }
}

TEST(LaneTrig, EveryWidthGivesTheSameBits)
{
    const std::vector<float> angles = Angles();
    std::vector<float> s1(angles.size()), c1(angles.size());
    for (size_t i = 0; i < angles.size(); ++i)
    {
        qxLane1 s, c;
        laneTrig1::LaneSinCos(qxLane1{angles[i]}, s, c);
        s1[i] = s.v;
        c1[i] = c.v;
    }
#if defined(__SSE2__)
    for (size_t i = 0; i < angles.size(); i += 4)
    {
        qxLane4 s, c;
        laneTrig4::LaneSinCos(qxLoad(&angles[i], qxLane4{}), s, c);
        float sines[4], cosines[4];
        qxStore(sines, s);
        qxStore(cosines, c);
        for (int32 l = 0; l < 4; ++l)
        {
            ASSERT_EQ(Bits(sines[l]), Bits(s1[i + l])) << angles[i + l];
            ASSERT_EQ(Bits(cosines[l]), Bits(c1[i + l])) << angles[i + l];
        }
    }
#endif
#if defined(QX_HAVE_AVX2_LANES)
    if (qxGetSupportedSolverLanes() == qxSolverLanes::avx2)
    {
        for (size_t i = 0; i < angles.size(); i += 8)
        {
            float sines[8], cosines[8];
            laneTrig8::SinCos8(&angles[i], sines, cosines);
            for (int32 l = 0; l < 8; ++l)
            {
                ASSERT_EQ(Bits(sines[l]), Bits(s1[i + l])) << angles[i + l];
                ASSERT_EQ(Bits(cosines[l]), Bits(c1[i + l])) << angles[i + l];
            }
        }
    }
#endif
}
