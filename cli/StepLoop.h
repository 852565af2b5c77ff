#pragma once

#include <functional>

// Calls `step` with 1, 2, ... `count`, showing a progress bar on standard error when that is a terminal.
void StepWithProgress(int count, const std::function<void(int step)>& step);
