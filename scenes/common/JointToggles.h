#pragma once

// Keys that switch a joint's motor or limit: on when off, off when on. For every joint kind that has them.

template <typename Joint> void ToggleMotor(Joint* joint)
{
    joint->EnableMotor(!joint->IsMotorEnabled());
}

template <typename Joint> void ToggleLimit(Joint* joint)
{
    joint->EnableLimit(!joint->IsLimitEnabled());
}
