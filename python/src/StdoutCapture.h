#pragma once

#include <functional>
#include <string>

namespace qxpy
{
// Runs the function with the process's standard output sent to a scratch file, and returns what it wrote.
// The engine's text hook prints there, and it cannot be pointed elsewhere.
std::string CaptureStdout(const std::function<void()>& write);
} // namespace qxpy
