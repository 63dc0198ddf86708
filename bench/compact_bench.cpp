// Compacting the 30,000-title catalogue as the program does it (close, copy
// through the engine with the header page and password carried over, put the
// copy in the file's place), against a raw VACUUM INTO of the same file.

#include "bench_ratios.h"
#include "catalog_generator.h"

#include "core/catalog_db.h"
#include "core/progress_window.h"
#include "core/shared_state.h"
#include "platform/dao/shifted_vfs.h"
#include "platform/dao/text_rules.h"
#include "platform/runtime/app_info.h"
#include "platform/sys/settings.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Both benchmarks copy this same file and never touch the cached one itself.
QString Catalog()
{
    return bench::CachedCatalog(QStringLiteral("collection"), bench::CatalogShape{});
}

// Times only the compaction call. The path and password are set up once, while the database is
// opened anew in each iteration, since compacting puts another file in its place.
void BM_CompactMainDatabase(benchmark::State& state)
{
    bench::UsePrivateHome();
    QTemporaryDir dir;
    SetAppPath(dir.path());
    ResetSharedState();
    gDatabasePath = CatalogFilePath();
    gDatabasePassword = settings::DatabasePassword();
    for (auto _ : state) {
        state.PauseTiming();
        // QFile::copy does not overwrite, so the previous iteration's compacted file has to go
        // first; otherwise the next round would compact a file that is already compact.
        QFile::remove(gDatabasePath);
        QFile::copy(Catalog(), gDatabasePath);
        OpenMainDatabase();
        state.ResumeTiming();
        // Closing the open database is part of the program's work and so falls inside the measured
        // time.
        CompactMainDatabase(false, QString(), QString());
    }
    // Reports the compacted size, read while gDatabasePath still names the file; the baseline
    // reports the same counter for comparison.
    state.counters["bytes"] = double(QFile(gDatabasePath).size());
    ResetSharedState();
    SetAppPath(QString());
}
BENCHMARK(BM_CompactMainDatabase)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_CompactMainDatabase_Baseline(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("raw.cdb"));
    const QString dest = dir.filePath(QStringLiteral("raw.compacted"));
    const QByteArray vacuum = "VACUUM INTO '" + QFile::encodeName(dest) + "'";
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(source);
        // VACUUM INTO refuses a target that already has content, so the last copy is deleted
        // before each round.
        QFile::remove(dest);
        QFile::copy(Catalog(), source);
        state.ResumeTiming();
        sqlite3* db = nullptr;
        // Opening and closing are timed here too. The connection is new in every iteration, so the
        // text rules have to be registered on it again before the VACUUM runs.
        sqlite3_open_v2(QFile::encodeName(source).constData(), &db, SQLITE_OPEN_READWRITE,
                        dao::detail::ShiftedVfsName());
        dao::detail::RegisterTextRules(db);
        sqlite3_exec(db, vacuum.constData(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    state.counters["bytes"] = double(QFile(dest).size());
}
BENCHMARK(BM_CompactMainDatabase_Baseline)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The macro turns both function names into text, and these must equal the names the library
// reports. With 1.1, a baseline of 100 ms allows 110 ms.
BENCH_RATIO(BM_CompactMainDatabase, BM_CompactMainDatabase_Baseline, 1.1);

} // namespace
