#pragma once

#include "engine/dynamics/qxTimeStep.h"

#include <cstdio>
#include <string>

// A CSV file of per-step timings: a header row, then one row per step with its number (from 1) and the step's
// eight profile timings in milliseconds.
class ProfileCsv
{
public:
    ~ProfileCsv();

    // Creates (or empties) the file and writes the header; false with the system's reason when it cannot.
    bool Open(const std::string& path, std::string* error);
    void WriteRow(int step, const qxProfile& profile);
    // Flushes and closes; false with the reason when any write failed (a full disk, say).
    bool Close(std::string* error);

private:
    std::FILE* m_file = nullptr;
    bool m_failed = false;
};
