/*
 * Runs the registered benchmarks under Qt and prints their results against the goals. main
 * prepares a Qt environment without a display or a user, then hands RatioReporter to the benchmark
 * library. The reporter notes each benchmark's time during the run, and PrintRatios afterwards
 * joins these times by name with the pairs and goals that static objects registered before main
 * began.
 */
#include "bench_ratios.h"

#include "platform/runtime/dialogs.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStyleFactory>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Keeps each benchmark's mean time per iteration next to the usual output,
// so that the ratios to their baselines can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregate rows such as means and runs without iterations are left out. The key is the
        // bare function name, without suffixes such as the minimum time, so it matches the names
        // registered by the macros. The adjusted time is in the run's own unit: 250 ms divided by
        // the multiplier 1000 is stored as 0.25 s.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times_[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const
    {
        for (const bench::Ratio& r : bench::Ratios()) {
            const auto a = times_.find(r.measured);
            const auto b = times_.find(r.baseline);
            // A command-line filter may leave out one half of a pair, and a zero baseline cannot
            // be divided by.
            if (a == times_.end() || b == times_.end() || b->second <= 0)
                continue;
            std::printf("ratio %s / %s = %.2f (goal at most %.2f)\n", r.measured.c_str(), r.baseline.c_str(),
                        a->second / b->second, r.goal);
        }
        for (const bench::Goal& g : bench::Goals()) {
            const auto a = times_.find(g.measured);
            if (a != times_.end())
                bench::ReportFigure(g.measured, a->second, "s", g.seconds);
        }
    }

private:
    std::map<std::string, double> times_;   // seconds per iteration
};

} // namespace

void bench::ReportFigure(const std::string& name, double value, const std::string& unit, double goal)
{
    std::printf("figure %s = %.3f %s (goal at most %.3f)\n", name.c_str(), value, unit.c_str(), goal);
    std::fflush(stdout);
}

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    // A value set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // A benchmark never waits for a user: every box gets its cancel answer.
    SetDialogFailureReporter([](const QString& message) { std::fprintf(stderr, "%s\n", qPrintable(message)); });
    SetDialogHandler(UnscriptedDialogs());

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
