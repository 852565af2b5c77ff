#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

typedef int8_t int8;
typedef int16_t int16;
typedef int32_t int32;
typedef uint8_t uint8;
typedef uint16_t uint16;
typedef uint32_t uint32;

// Tolerances and limits of the engine. Derived values are spelled as products so that they
// round exactly as the single-precision arithmetic the solvers use.

constexpr float qx_maxFloat = 3.40282347e+38f;
constexpr float qx_epsilon = 1.1920929e-07f;
constexpr float qx_pi = 3.14159265359f;

constexpr int32 qx_polygonVertexCapacity = 8;
constexpr int32 qx_manifoldPointCapacity = 2;

constexpr float qx_aabbMargin = 0.1f;
constexpr float qx_aabbDisplacementFactor = 2.0f;

constexpr float qx_linearTolerance = 0.005f;
constexpr float qx_angularTolerance = (2.0f / 180.0f * qx_pi);
constexpr float qx_polygonSkin = (2.0f * qx_linearTolerance);

constexpr int32 qx_toiSubStepLimit = 8;
constexpr int32 qx_toiContactLimit = 32;

constexpr float qx_restitutionVelocityThreshold = 1.0f;
constexpr float qx_linearCorrectionLimit = 0.2f;
constexpr float qx_angularCorrectionLimit = (8.0f / 180.0f * qx_pi);
constexpr float qx_translationLimit = 2.0f;
constexpr float qx_translationLimitSquared = (qx_translationLimit * qx_translationLimit);
constexpr float qx_rotationLimit = (0.5f * qx_pi);
constexpr float qx_rotationLimitSquared = (qx_rotationLimit * qx_rotationLimit);
constexpr float qx_positionCorrectionRate = 0.2f;
constexpr float qx_toiPositionCorrectionRate = 0.75f;

constexpr float qx_sleepDelay = 0.5f;
constexpr float qx_linearSleepSpeed = 0.01f;
constexpr float qx_angularSleepSpeed = (2.0f / 180.0f * qx_pi);

// Memory hooks: every heap byte the engine takes goes through these.
void* qxAlloc(int32 size);
void qxFree(void* mem);

// The engine's only text output; printf rules, written to standard output.
int qxLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

struct qxVersion
{
    int32 major;
    int32 minor;
    int32 revision;
};

extern qxVersion qx_version;
