// Clocks and summary statistics for the benchmarks (Timing.h).
#include "bench/Timing.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace bench {

namespace {

double secondsOf(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace

double wallSeconds() {
    return secondsOf(CLOCK_MONOTONIC);
}

double cpuSeconds() {
    return secondsOf(CLOCK_PROCESS_CPUTIME_ID);
}

// An even count takes the mean of the two middle values.
Stats statsOf(std::vector<double> values) {
    if (values.empty())
        return Stats{0.0, 0.0, 0.0};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    return Stats{median, values.front(), values.back()};
}

std::string formatStats(const Stats& s, int decimals) {
    char text[96];
    std::snprintf(text, sizeof text, "%.*f (%.*f–%.*f)", decimals, s.median, decimals, s.min,
                  decimals, s.max);
    return text;
}

}  // namespace bench
