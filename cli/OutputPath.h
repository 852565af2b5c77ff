#pragma once

#include <string>

// Whether a file can be written at `path`: it is not a folder, and its folder exists and may be written into.
// False with a reason fit for one line of error.
bool CheckOutputPath(const std::string& path, std::string* reason);
