#pragma once

#include "engine/dynamics/qxTimeStep.h"

// The eight timings of a step's profile, in the profile's own order, with the name a CSV column takes and the
// label the testbed's overlay gives each.
struct ProfileField
{
    const char* column;
    const char* label;
    float qxProfile::*member;
};

constexpr int k_profileFieldCount = 8;
extern const ProfileField k_profileFields[k_profileFieldCount];
