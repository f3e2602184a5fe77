// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Timing for the benchmarks that measure whole runs over large files.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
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

// The processor time all threads of this program have used so far. On a machine that
// others load too, a run's processor time, set against that of its baseline, tells the
// work it costs where its wall-clock time tells also how long it waited for a processor.
inline double processorSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The peak resident size of this program so far (the kernel's VmHWM), in KiB; -1 when it
// cannot be read.
inline long long peakKilobytes()
{
    std::FILE *status = std::fopen("/proc/self/status", "re");
    if (!status)
        return -1;
    long long kilobytes = -1;
    char line[256];
    while (kilobytes < 0 && std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmHWM: %lld", &kilobytes) != 1)
            kilobytes = -1;
    }
    std::fclose(status);
    return kilobytes;
}

// The median wall-clock and processor times of runs.
struct Cost {
    double wall = -1;
    double processor = -1;
    bool failed() const { return wall < 0; }
};

// Times runs of a piece of work, wall-clock and processor time each.
class CostTimer
{
public:
    void start()
    {
        m_wall = std::chrono::steady_clock::now();
        m_processor = processorSeconds();
    }
    void stop()
    {
        m_walls.push_back(seconds(std::chrono::steady_clock::now() - m_wall));
        m_processors.push_back(processorSeconds() - m_processor);
    }
    Cost median() const
    {
        if (m_walls.empty())
            return {};
        return {::median(m_walls), ::median(m_processors)};
    }

private:
    std::chrono::steady_clock::time_point m_wall;
    double m_processor = 0;
    std::vector<double> m_walls, m_processors;
};
