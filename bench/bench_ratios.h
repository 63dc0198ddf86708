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

// A benchmark whose own time has a goal too (seconds per iteration), and
// figures a benchmark measures itself (peak memory, say) with their goals.
struct Goal {
    std::string measured;
    double seconds;
};

inline std::vector<Goal>& Goals()
{
    static std::vector<Goal> goals;
    return goals;
}

struct GoalRegistration {
    GoalRegistration(const char* measured, double seconds) { Goals().push_back({measured, seconds}); }
};

// Prints one line that bench/run gathers into its table: "figure <name> = <value> <unit> (goal at most <goal>)".
void ReportFigure(const std::string& name, double value, const std::string& unit, double goal);

} // namespace bench

#define BENCH_GOAL_SECONDS(measured, seconds) \
    static const bench::GoalRegistration measured##_goal{#measured, seconds}

#define BENCH_RATIO(measured, baseline, goal) \
    static const bench::RatioRegistration measured##_ratio{#measured, #baseline, goal}
