// Timing for the benchmarks: blocks of frames measured in wall and process CPU time, and the
// median with its range over rounds. Used by frame_bench.cpp and startup_bench.cpp.
#pragma once

#include <string>
#include <vector>

#include <GL/glew.h>

namespace bench {

// Seconds on the monotonic clock, and the CPU time of every thread of this process (the
// driver's rasteriser threads included).
double wallSeconds();
double cpuSeconds();

// One block: the mean per frame over the frames of the block.
struct BlockResult {
    double wallMs;
    double cpuMs;
    int frames;
};

// Calls frame() until at least minSeconds of wall time have passed (at least once), then
// glFinish, so work the driver deferred is counted in the block that issued it. A template so
// the frame is not reached through a function pointer.
template <class Frame> BlockResult runBlock(Frame&& frame, double minSeconds) {
    const double wall0 = wallSeconds();
    const double cpu0 = cpuSeconds();
    int frames = 0;
    do {
        frame();
        ++frames;
    } while (wallSeconds() - wall0 < minSeconds);
    glFinish();
    const double wall = wallSeconds() - wall0;
    const double cpu = cpuSeconds() - cpu0;
    return BlockResult{1000.0 * wall / frames, 1000.0 * cpu / frames, frames};
}

struct Stats {
    double median;
    double min;
    double max;
};

Stats statsOf(std::vector<double> values);

// "12.34 (12.01–12.80)" with the given number of decimals.
std::string formatStats(const Stats& s, int decimals);

}  // namespace bench
