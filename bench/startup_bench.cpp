// Start-up on the 30,000-title catalogue up to the first listed folder, with
// the time of each phase (from one progress text to the next).

#include "bench_window.h"
#include "catalog_generator.h"

#include "core/main_window.h"
#include "core/startup_status.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <map>
#include <string>
#include <vector>

namespace {

void BM_StartUpToFirstFolder(benchmark::State& state)
{
    const QString catalog = bench::CachedCatalog(QStringLiteral("collection"), bench::CatalogShape{});
    std::map<std::string, double> phaseTotals;
    std::vector<std::string> order;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        std::string phase = "window and image lists";
        double last = 0;
        const auto mark = [&](const std::string& next) {
            const double now = double(clock.nsecsElapsed()) / 1e6;
            if (!phaseTotals.count(phase))
                order.push_back(phase);
            phaseTotals[phase] += now - last;
            last = now;
            phase = next;
        };
        SetStartupStatusSink([&](const QString& text) { mark(text.toStdString()); });
        clock.start();
        frmMain& f = bench::StartMainWindow(catalog);
        mark("");
        state.PauseTiming();
        rows = f.ListView1.ListItems().Count();
        SetStartupStatusSink({});
        bench::StopMainWindow();
        state.ResumeTiming();
    }
    for (const std::string& p : order)
        state.counters["ms " + p] = benchmark::Counter(phaseTotals[p] / double(state.iterations()));
    state.counters["rows listed"] = rows;
}
BENCHMARK(BM_StartUpToFirstFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
