// The TAB-delimited export of 30,000 titles with five tracks each, through
// the real export window, against the same file written from raw SQLite.

#include "bench_ratios.h"
#include "bench_window.h"
#include "export_run.h"
#include "raw_export.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>

namespace {

QTemporaryDir& Out()
{
    static QTemporaryDir dir;
    return dir;
}

void BM_TabExport(benchmark::State& state)
{
    bench::StartMainWindow(bench::ExportCatalog());
    for (auto _ : state)
        state.SetIterationTime(bench::TimedFileExport(2, Out().filePath("program.txt"), {}));
    bench::StopMainWindow();
}
BENCHMARK(BM_TabExport)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

// Tabs and line breaks inside a value would split the line or its columns, so each becomes one
// space.
QString Plain(QString text)
{
    for (QChar& c : text)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return text;
}

void BM_TabExport_Baseline(benchmark::State& state)
{
    using namespace bench::raw;
    sqlite3* db = OpenCopy(bench::ExportCatalog(), Out().filePath("raw.cdb"));
    const QString path = Out().filePath("raw.txt");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Reading the track names is part of the timed work, as is writing the file.
        const QHash<int, QStringList> tracks = TrackNames(db);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, kAllTitles, -1, &stmt, nullptr);
        const int platformId = ColumnOf(stmt, "platform", "idplatform");
        // These seven columns open each line, in this order.
        const int cols[] = {ColumnOf(stmt, "platform", "nmplatform"), ColumnOf(stmt, "type", "nmtype"),
                            ColumnOf(stmt, "specific", "nmspecific"), ColumnOf(stmt, "vendor", "nmvendor"),
                            ColumnOf(stmt, "title", "nmcd"),          ColumnOf(stmt, "mediatype", "nmmediatype"),
                            ColumnOf(stmt, "title", "label")};
        const int rating = ColumnOf(stmt, "title", "rating"), listing = ColumnOf(stmt, "title", "listing");
        const int titleId = ColumnOf(stmt, "title", "TitleID"), numTracks = ColumnOf(stmt, "title", "NumTracks");
        const int memo = ColumnOf(stmt, "title", "memo"), nrcds = ColumnOf(stmt, "title", "nrcds");
        const int idcd = ColumnOf(stmt, "title", "idcd");
        QString text;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const bool audio = sqlite3_column_int(stmt, platformId) == 1;
            for (int c : cols)
                text += Plain(Text(stmt, c)) + u'\t';
            text += Number(stmt, rating) + u'\t';
            // Audio titles leave this column empty, but its tab below is written regardless, so a
            // line keeps its 14 columns. Line breaks must become the NEWLINE mark before Plain
            // runs, which would make two spaces of each.
            if (!audio)
                text += Plain(Text(stmt, listing).replace(QStringLiteral("\r\n"), QStringLiteral("<NEWLINE>")));
            text += u'\t' + Number(stmt, titleId) + u'\t' + Number(stmt, numTracks) + u'\t';
            text += Plain(Text(stmt, memo).replace(QStringLiteral("\r\n"), QStringLiteral("<NEWLINE>"))) + u'\t';
            // Only audio titles with a track count above zero fill this column; an id unknown to
            // the hash gives an empty list.
            if (audio && sqlite3_column_int(stmt, numTracks) > 0) {
                QStringList names;
                for (const QString& n : tracks.value(sqlite3_column_int(stmt, idcd)))
                    names << Plain(n);
                text += names.join(QStringLiteral("<NEWLINE>"));
            }
            text += u'\t' + Number(stmt, nrcds) + QStringLiteral("\r\n");
        }
        sqlite3_finalize(stmt);
        WriteFile(path, text);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    sqlite3_close(db);
    CompareFiles(Out().filePath("program.txt"), path);
}
BENCHMARK(BM_TabExport_Baseline)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

BENCH_RATIO(BM_TabExport, BM_TabExport_Baseline, 1.5);
BENCH_GOAL_SECONDS(BM_TabExport, 0.2);

} // namespace
