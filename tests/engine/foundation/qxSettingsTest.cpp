/*
 * Pins the engine's tuning constants, version, allocation hooks and log function. Floats are
 * compared by bit pattern, because a change of one unit in the last place alters simulation
 * results while looking the same in print. Two tables drive the same check: one for the constants
 * themselves and one for products that engine code forms from them.
 */
#include "engine/foundation/qxSettings.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include "tests/support/WebAssemblyLimits.h"

namespace
{
// Copying the bytes is the well-defined way to view a float as an integer; a pointer cast would
// break the aliasing rules. Comparing bits also tells 0 from -0, which == does not.
uint32 Bits(float f)
{
    uint32 u;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}

// One row of either table; name is printed on failure, since the bits alone would not say which
// constant is off.
struct FloatConstant
{
    const char* name;
    float value;
    float expected;
};

// The decimals are the published values; each converts to exactly the float the engine must hold.
const FloatConstant kConstants[] = {
    {"qx_aabbMargin", qx_aabbMargin, 0.1f},
    {"qx_aabbDisplacementFactor", qx_aabbDisplacementFactor, 2.0f},
    {"qx_linearTolerance", qx_linearTolerance, 0.005f},
    {"qx_angularTolerance", qx_angularTolerance, 0.034906588f},
    {"qx_polygonSkin", qx_polygonSkin, 0.01f},
    {"qx_restitutionVelocityThreshold", qx_restitutionVelocityThreshold, 1.0f},
    {"qx_linearCorrectionLimit", qx_linearCorrectionLimit, 0.2f},
    {"qx_angularCorrectionLimit", qx_angularCorrectionLimit, 0.13962635f},
    {"qx_translationLimit", qx_translationLimit, 2.0f},
    {"qx_rotationLimit", qx_rotationLimit, 1.5707964f},
    {"qx_positionCorrectionRate", qx_positionCorrectionRate, 0.2f},
    {"qx_toiPositionCorrectionRate", qx_toiPositionCorrectionRate, 0.75f},
    {"qx_sleepDelay", qx_sleepDelay, 0.5f},
    {"qx_linearSleepSpeed", qx_linearSleepSpeed, 0.01f},
    {"qx_angularSleepSpeed", qx_angularSleepSpeed, 0.034906588f},
    {"qx_epsilon", qx_epsilon, 1.1920929e-07f},
    {"qx_maxFloat", qx_maxFloat, 3.4028235e+38f},
    {"qx_pi", qx_pi, 3.1415927f},
};

TEST(qxSettings, FloatConstantsHoldTheirExactValues)
{
    for (const FloatConstant& c : kConstants)
    {
        EXPECT_EQ(Bits(c.value), Bits(c.expected)) << c.name;
    }
}

TEST(qxSettings, ConstantsMatchTheirDefinitions)
{
    EXPECT_EQ(qx_epsilon, FLT_EPSILON);
    EXPECT_EQ(qx_maxFloat, FLT_MAX);
    // Two degrees in single precision is not the float nearest the true value.
    EXPECT_EQ(Bits(qx_angularTolerance), 0x3D0EFA36u);
    // The right side is computed in double and rounded once at the end. The engine's constant
    // rounds at its single-precision steps and ends on a different float, so rewriting the formula
    // in double would change it.
    EXPECT_NE(qx_angularTolerance, static_cast<float>(2.0 / 180.0 * 3.14159265358979323846));
    EXPECT_EQ(qx_polygonVertexCapacity, 8);
    EXPECT_EQ(qx_manifoldPointCapacity, 2);
    EXPECT_EQ(qx_toiSubStepLimit, 8);
    EXPECT_EQ(qx_toiContactLimit, 32);
}

TEST(qxSettings, DerivedValuesRoundAsSinglePrecisionProducts)
{
    // Held in volatile floats so each product is rounded once, at run time, as engine code does.
    volatile float linear = qx_linearTolerance;
    volatile float angular = qx_angularTolerance;
    volatile float skin = qx_polygonSkin;
    volatile float eps = qx_epsilon;

    const FloatConstant derived[] = {
        {"0.25 linear", 0.25f * linear, 0.00125f},
        {"1.5 linear", 1.5f * linear, 0.0075f},
        {"3 linear", 3.0f * linear, 0.015f},
        {"2 linear", 2.0f * linear, 0.01f},
        {"10 linear", 10.0f * linear, 0.049999997f},
        {"2 angular", 2.0f * angular, 0.069813177f},
        {"2 skin", 2.0f * skin, 0.02f},
        {"10 epsilon", 10.0f * eps, 1.1920929e-06f},
        {"epsilon squared", eps * eps, 1.4210855e-14f},
        {"1 - 10 epsilon", 1.0f - 10.0f * eps, 0.9999988f},
        {"translation squared", qx_translationLimit * qx_translationLimit, 4.0f},
        {"rotation squared", qx_rotationLimit * qx_rotationLimit, 2.4674013f},
        {"linear sleep squared", qx_linearSleepSpeed * qx_linearSleepSpeed, 0.0001f},
        {"angular sleep squared", qx_angularSleepSpeed * qx_angularSleepSpeed, 0.0012184699f},
    };
    for (const FloatConstant& c : derived)
    {
        EXPECT_EQ(Bits(c.value), Bits(c.expected)) << c.name;
    }

    // The product rounds to 0x3D4CCCCC, one unit below 0.05f, which is 0x3D4CCCCD. Replacing such
    // a product by its decimal literal would therefore change the value.
    EXPECT_EQ(Bits(10.0f * linear), 0x3D4CCCCCu);
    EXPECT_NE(10.0f * linear, 0.05f);
    EXPECT_EQ(qx_rotationLimitSquared, qx_rotationLimit * qx_rotationLimit);
    EXPECT_EQ(qx_translationLimitSquared, 4.0f);
}

TEST(qxSettings, VersionIsTwoThreeZero)
{
    EXPECT_EQ(qx_version.major, 2);
    EXPECT_EQ(qx_version.minor, 3);
    EXPECT_EQ(qx_version.revision, 0);
}

TEST(qxSettings, AllocHookServesUsableMemory)
{
    char* p = static_cast<char*>(qxAlloc(100));
    ASSERT_NE(p, nullptr);
    // Writing the full 100 bytes and reading the last one checks the size as well as the pointer.
    std::memset(p, 0x5A, 100);
    EXPECT_EQ(p[99], 0x5A);
    qxFree(p);
}

TEST(qxSettings, LogFormatsToStandardOutput)
{
    // The test depends on redirecting standard output, so it is skipped where that is not
    // possible.
    QX_SKIP_WITHOUT_STDOUT_CAPTURE();
    testing::internal::CaptureStdout();
    int written = qxLog("b%d.SetAngle(%.9g);\n", 7, 0.5f);
    // Text may still sit in the C library's buffer; flushing puts it in the capture before it is
    // read.
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "b7.SetAngle(0.5);\n");
    // The return value is the number of characters written, as with printf: 18 here, counting the
    // newline.
    EXPECT_EQ(written, static_cast<int>(out.size()));
}
} // namespace
