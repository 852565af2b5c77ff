#pragma once

// The launchers' speed keys: "a" raises the launch speed by 2 %, "s" lowers it by 2 %; other keys leave it.
inline void AdjustLaunchSpeed(unsigned char key, float* launchSpeed)
{
    if (key == 'a')
    {
        *launchSpeed *= 1.02f;
    }
    else if (key == 's')
    {
        *launchSpeed *= 0.98f;
    }
}
