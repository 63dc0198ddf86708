// The HTML page of 30,000 titles with their tracks, through the real export
// window, against the same page written from raw SQLite; and the program's
// peak memory while it writes the page.

#include "bench_ratios.h"
#include "bench_window.h"
#include "export_run.h"
#include "raw_export.h"

#include "exchange/html_page.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>

namespace {

// Shared by both benchmarks, so the baseline can find the program's page after that benchmark has
// ended; deleted at process exit.
QTemporaryDir& Out()
{
    static QTemporaryDir dir;
    return dir;
}

// The default fields and the tracks.
void BM_HtmlExport(benchmark::State& state)
{
    // The window is started once, outside the measured time, and stays open for all iterations.
    bench::StartMainWindow(bench::ExportCatalog());
    double peak = 0;
    for (auto _ : state) {
        // Resetting before each export keeps the memory peak of the start-up, or of the previous
        // round, out of the figure.
        bench::ResetPeakResident();
        // The time comes from TimedFileExport and not from the loop, so setting the boxes and
        // answering the save dialog do not count.
        state.SetIterationTime(bench::TimedFileExport(0, Out().filePath("program.html"), {1, 2, 3, 4, 8, 9}));
        peak = std::max(peak, bench::PeakResidentMB());
    }
    bench::StopMainWindow();
    bench::ReportFigure("BM_HtmlExport_peak_memory", peak, "MB", 100);
}
// UseManualTime makes the library use the seconds given to SetIterationTime; without it the whole
// loop body would be timed.
BENCHMARK(BM_HtmlExport)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

// Builds the page in one string from a single joined query. The statement is run twice, first to
// count and then to write, with all track names read beforehand into a hash by title id, so no
// title needs a query of its own.
void BM_HtmlExport_Baseline(benchmark::State& state)
{
    using namespace bench::raw;
    using namespace htmlpage;
    sqlite3* db = OpenCopy(bench::ExportCatalog(), Out().filePath("raw.cdb"));
    const QString path = Out().filePath("raw.html");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QHash<int, QStringList> tracks = TrackNames(db);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, kAllTitles, -1, &stmt, nullptr);
        // Columns are found by table and name, since joined tables can share a name such as
        // idplatform. The indexes hold for both passes over the statement.
        const int platformName = ColumnOf(stmt, "platform", "nmplatform");
        const int platformId = ColumnOf(stmt, "platform", "idplatform");
        const int nmcd = ColumnOf(stmt, "title", "nmcd"), nmvendor = ColumnOf(stmt, "vendor", "nmvendor");
        const int nmtype = ColumnOf(stmt, "type", "nmtype"), nmspecific = ColumnOf(stmt, "specific", "nmspecific");
        const int nrcds = ColumnOf(stmt, "title", "nrcds"), numTracks = ColumnOf(stmt, "title", "NumTracks");
        const int listing = ColumnOf(stmt, "title", "listing"), idcd = ColumnOf(stmt, "title", "idcd");

        // The totals stand above the rows in the page, so they must be known before the first row
        // is written. A platform is counted whenever the name differs from the row before: A, A, B
        // gives 2.
        int count = 0, platforms = 0;
        QString previous;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString platform = Text(stmt, platformName);
            if (count == 0 || platform != previous)
                ++platforms;
            previous = platform;
            ++count;
        }
        // Rewinds the statement, so that the next step starts again at the first row without
        // preparing it anew.
        sqlite3_reset(stmt);

        QString page;
        auto line = [&page](const QString& text) {
            page += text;
            page += QLatin1String("\r\n");
        };
        line(kHead);
        line(kBanner + QString::number(count) + kCountTail);
        line(kPlatformsHead + QString::number(platforms) + kPlatformsTail);
        QString remembered;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString platform = Text(stmt, platformName);
            // A change of platform closes the open group and starts the next. While remembered is
            // empty no group is open yet, so none is closed; the last one is closed after the
            // loop.
            if (platform != remembered) {
                if (!remembered.isEmpty())
                    line(kGroupEnd);
                line(kGroupHead + Escaped(platform) + kGroupMiddle);
                remembered = platform;
            }
            line(kRowStart);
            line(kCellStart);
            line(Escaped(Text(stmt, nmcd)));
            line(kCellEnd);
            line(kCellStart);
            line(Escaped(Text(stmt, nmvendor)));
            line(kCellEnd);
            line(Cell(Escaped(Text(stmt, nmtype))));
            line(Cell(Escaped(Text(stmt, nmspecific))));
            line(Cell(Number(stmt, nrcds)));
            const int id = sqlite3_column_int(stmt, platformId);
            // Only platforms 1 and 3 have cells beyond the common five: track count and track
            // names for the first, the listing for the other.
            if (id == 1) {
                // The type is tested first because sqlite3_column_int turns NULL into 0. Both
                // branches write two cells, and a title with a count but no track rows gets an
                // empty second one, so the columns stay aligned.
                if (sqlite3_column_type(stmt, numTracks) != SQLITE_NULL && sqlite3_column_int(stmt, numTracks) > 0) {
                    line(Cell(Number(stmt, numTracks) + QStringLiteral(" tracks")));
                    const QStringList names = tracks.value(sqlite3_column_int(stmt, idcd));
                    if (names.isEmpty()) {
                        line(Cell(QString()));
                    } else {
                        line(kCellStart);
                        for (const QString& n : names)
                            line(Escaped(n) + QStringLiteral("<BR>"));
                        line(kCellEnd);
                    }
                } else {
                    line(Cell(QStringLiteral("0 tracks")));
                    line(Cell(QString()));
                }
            } else if (id == 3) {
                const QString text = Text(stmt, listing);
                // The text is escaped before its line ends become <BR>; in the other order the
                // inserted tags would be escaped as well and show up as text. A title without a
                // listing gets no cell.
                if (!text.isEmpty())
                    line(Cell(Escaped(text).replace(QStringLiteral("\r\n"), QStringLiteral("<BR>"))));
            }
            line(kRowEnd);
        }
        line(kGroupEnd);
        line(kPageEnd);
        sqlite3_finalize(stmt);
        // Writing the file belongs to the measured work, as it does in the program's export.
        WriteFile(path, page);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    sqlite3_close(db);
    // Done outside the timing. It needs the program's page, which exists because BM_HtmlExport is
    // registered first and so runs first; a filter that leaves it out leaves no page to compare.
    CompareFiles(Out().filePath("program.html"), path);
}
BENCHMARK(BM_HtmlExport_Baseline)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

// The page has no ratio of its own to meet: its 0.5 s goal against the raw page's 0.23 s.
BENCH_RATIO(BM_HtmlExport, BM_HtmlExport_Baseline, 2.2);
BENCH_GOAL_SECONDS(BM_HtmlExport, 0.5);

} // namespace
