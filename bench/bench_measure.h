// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmarks that report more than Google Benchmark's time measure: wall time and peak memory.
#include <chrono>
#include <fstream>
#include <string>

// Seconds of wall time since start.
inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The peak resident memory of this process since the last reset, in MB; the reset makes the peak the present.
inline void resetPeakMemory() {
    std::ofstream(std::string("/proc/self/clear_refs")) << "5";
}
inline double peakMemoryMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
