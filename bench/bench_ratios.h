#pragma once

#include <string>
#include <vector>

// Pairs of benchmarks whose ratio the benchmark program prints at the end:
// the program's way of doing some work against the shortest way of doing
// the same work, measured in the same run.
namespace bench {

struct Ratio {
    std::string measured;
    std::string baseline;
    double goal;
};

inline std::vector<Ratio>& Ratios()
{
    static std::vector<Ratio> ratios;
    return ratios;
}

// Registers a pair at static initialisation: BENCH_RATIO(BM_Fill, BM_FillBaseline, 1.5).
struct RatioRegistration {
    RatioRegistration(const char* measured, const char* baseline, double goal)
    {
        Ratios().push_back({measured, baseline, goal});
    }
};

} // namespace bench

#define BENCH_RATIO(measured, baseline, goal) \
    static const bench::RatioRegistration measured##_ratio{#measured, #baseline, goal}
