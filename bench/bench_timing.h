#pragma once

// Timing for the benchmarks that measure whole runs over large files.

#include <algorithm>
#include <chrono>
#include <vector>

inline double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

inline double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
