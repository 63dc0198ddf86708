// Start-up up to the first listed folder: in this process with the time of
// each phase (from one progress text to the next), and as the user meets it,
// the real program started on a catalogue until its list shows the folder's
// rows, with the program's peak memory.

#include "bench_ratios.h"
#include "bench_window.h"
#include "catalog_generator.h"

#include "core/main_window.h"
#include "core/startup_status.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Measures start-up in two ways. The in-process benchmark listens to the progress texts and books
// the time between them to named phases. The others start the real program with the probe
// preloaded, hand it the write end of a pipe, and take the time until its line arrives; the exit
// status and peak memory come from waiting for the child. RunProgramStarts prepares a fresh
// catalogue and home for each run and stops at the first failed one.
extern char** environ;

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
        // Books the time since the last call to the phase that is ending, then names the next one.
        // With texts at 40 ms and 100 ms, the first phase gets 40 and the one named by the first
        // text gets 60. A text that comes back adds to its earlier total.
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
        // The sink refers to this iteration's locals, so it is cleared before they go out of
        // scope.
        SetStartupStatusSink({});
        bench::StopMainWindow();
        state.ResumeTiming();
    }
    for (const std::string& p : order)
        state.counters["ms " + p] = benchmark::Counter(phaseTotals[p] / double(state.iterations()));
    state.counters["rows listed"] = rows;
}
BENCHMARK(BM_StartUpToFirstFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

// One start of the real program: seconds until the list showed `rows` rows,
// and the program's peak resident memory in MB; seconds < 0 when it failed.
struct ProgramStart {
    double seconds = -1;
    double peakMB = 0;
};

ProgramStart StartProgram(const QString& programFolder, const QString& home, int rows)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    std::vector<std::string> env;
    // Inherited values of these variables are dropped, so that the ones added below are the only
    // ones the child sees.
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("XDG_", 0) != 0 && v.rfind("LD_PRELOAD=", 0) != 0 && v.rfind("CORVALE_PROBE", 0) != 0)
            env.push_back(v);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("LD_PRELOAD=" CORVALE_PROBE);
    env.push_back("CORVALE_PROBE_FD=" + std::to_string(pipeFds[1]));
    env.push_back("CORVALE_PROBE_ROWS=" + std::to_string(rows));
    // The folder name is the variable's second part in lower case: XDG_CONFIG_HOME= gives config
    // under the home.
    for (const char* x : {"XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME="})
        env.push_back(x + QDir(home).filePath(QString::fromLatin1(x).section(QLatin1Char('_'), 1, 1).toLower()).toStdString());
    // These pointers lead into env's strings, so env must stay unchanged until the program is
    // spawned.
    std::vector<char*> envp;
    for (std::string& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    const std::string program = QDir(programFolder).filePath(QStringLiteral("corvale")).toStdString();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};

    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    // The child inherits the pipe's write end under the number given in its environment. The
    // parent closes its own end right after, or the read below would never see the end of file of
    // a program that quits silently.
    const int spawned = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data());
    ::close(pipeFds[1]);
    ProgramStart result;
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return result;
    }
    pollfd p{pipeFds[0], POLLIN, 0};
    char line[64] = {};
    // A hang-up also wakes poll, but the read then returns 0 and the time stays at -1, as it does
    // after 120 seconds without a line.
    if (::poll(&p, 1, 120000) == 1 && ::read(pipeFds[0], line, sizeof line - 1) > 0)
        result.seconds = double(clock.nsecsElapsed()) / 1e9;
    ::close(pipeFds[0]);
    // A program that never reported may still be running, and wait4 would block on it.
    if (result.seconds < 0)
        ::kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    // Linux gives ru_maxrss in kilobytes, here for this one child.
    result.peakMB = double(usage.ru_maxrss) / 1024.0;
    // The probe exits with 0 after writing its line, so another status or a signal voids the time.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result.seconds = -1;
    return result;
}

// Starts the real program on the catalogue again and again, each time on a
// fresh copy in the program's folder and with a fresh home.
void RunProgramStarts(benchmark::State& state, const QString& catalog, int rows, const char* memoryFigure,
                      double memoryGoalMB)
{
    QTemporaryDir folder;
    const QString exe = QDir(folder.path()).filePath(QStringLiteral("corvale"));
    QFile::copy(QStringLiteral(CORVALE_EXE), exe);
    QFile(exe).setPermissions(QFile(exe).permissions() | QFileDevice::ExeOwner);
    std::vector<double> peaks;
    for (auto _ : state) {
        QTemporaryDir home;
        // QFile::copy does not overwrite, and a write-ahead log left from the last run must not
        // meet the new copy.
        for (const char* name : {"data.cdb", "data.cdb-wal", "data.cdb-shm"})
            QFile::remove(QDir(folder.path()).filePath(QString::fromLatin1(name)));
        // Flushing the copy now keeps its disk writes out of the measured start.
        QFile::copy(catalog, QDir(folder.path()).filePath(QStringLiteral("data.cdb")));
        ::sync();
        const ProgramStart run = StartProgram(folder.path(), home.path(), rows);
        if (run.seconds < 0) {
            state.SkipWithError("the program did not list the folder");
            return;
        }
        state.SetIterationTime(run.seconds);
        peaks.push_back(run.peakMB);
    }
    std::sort(peaks.begin(), peaks.end());
    // The middle of the sorted peaks: index 3 of 7 runs, 2 of 5.
    const double median = peaks.empty() ? 0 : peaks[peaks.size() / 2];
    state.counters["peak MB"] = median;
    state.counters["rows listed"] = rows;
    if (memoryFigure)
        bench::ReportFigure(memoryFigure, median, "MB", memoryGoalMB);
}

// 30,000 titles over the five platforms; the first folder lists 12,000.
void BM_ProgramStartUp(benchmark::State& state)
{
    RunProgramStarts(state, bench::CachedCatalog(QStringLiteral("collection"), bench::CatalogShape{}), 12000,
                     nullptr, 0);
}
BENCHMARK(BM_ProgramStartUp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCH_GOAL_SECONDS(BM_ProgramStartUp, 0.35);

// 32,767 titles in the first folder, all of them listed.
void BM_ProgramStartUpFullFolder(benchmark::State& state)
{
    bench::CatalogShape shape;
    shape.titles = 32767;
    shape.onePlatform = true;
    RunProgramStarts(state, bench::CachedCatalog(QStringLiteral("onefolder"), shape), shape.titles,
                     "BM_ProgramStartUpFullFolder peak memory", 80);
}
BENCHMARK(BM_ProgramStartUpFullFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// 300,000 titles in the first folder, all of them listed.
void BM_ProgramStartUpLargeFolder(benchmark::State& state)
{
    bench::CatalogShape shape;
    shape.titles = 300000;
    shape.onePlatform = true;
    RunProgramStarts(state, bench::CachedCatalog(QStringLiteral("onefolder"), shape), shape.titles,
                     "BM_ProgramStartUpLargeFolder peak memory", 200);
}
BENCHMARK(BM_ProgramStartUpLargeFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCH_GOAL_SECONDS(BM_ProgramStartUpLargeFolder, 1.5);

} // namespace
