// Filling the title list with a folder of 32,767 titles, and with one of
// 300,000, against reading the same rows with raw SQLite into a plain Qt
// item view.

#include "bench_ratios.h"
#include "bench_window.h"
#include "catalog_generator.h"

#include "core/main_window.h"
#include "core/shared_state.h"
#include "core/views.h"
#include "platform/dao/shifted_vfs.h"
#include "platform/dao/text_rules.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <array>

namespace {

constexpr int kFolderTitles = 32767;
constexpr int kLargeFolderTitles = 300000;

// The audio folder's statement, as the list fill opens it.
const char* kFolderStatement =
    "Select * from title,vendor,platform,type,specific,mediatype where title.idvendor = vendor.idvendor and "
    "title.idplatform = platform.idplatform and title.idtype = type.idtype and title.idspecific = "
    "specific.idspecific and title.idmediatype = mediatype.idmediatype and title.idplatform = vendor.idplatform "
    "and platform.idplatform >= 1 and platform.idplatform <= 1 order by platform.nmplatform, title.nmcd";

// The number of titles is part of the cached file's name, so the two folder sizes get separate
// catalogues, each reused by the benchmark and its baseline.
QString FolderCatalog(int titles)
{
    bench::CatalogShape shape;
    shape.titles = titles;
    shape.onePlatform = true;
    return bench::CachedCatalog(QStringLiteral("onefolder"), shape);
}

// Starts the window once and times repeated fills of the same folder. Generating the catalogue and
// starting up happen before the loop and are not measured.
void FillTitleListOf(benchmark::State& state, int titles)
{
    frmMain& f = bench::StartMainWindow(FolderCatalog(titles));
    for (auto _ : state) {
        // Set again before every fill, so that each iteration starts from the same remembered key
        // and not from the one the last fill left.
        gLastKey = QStringLiteral("forcechange");
        FillTitleList(-1);
        // Lets the layout and painting queued by the fill happen inside the measured time.
        QApplication::processEvents();
    }
    // Read before the window is stopped, because f refers to a form that StopMainWindow unloads.
    state.counters["rows"] = f.ListView1.ListItems().Count();
    bench::StopMainWindow();
}

void BM_FillTitleList(benchmark::State& state)
{
    FillTitleListOf(state, kFolderTitles);
}
BENCHMARK(BM_FillTitleList)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_FillLargeFolder(benchmark::State& state)
{
    FillTitleListOf(state, kLargeFolderTitles);
}
// A fixed three iterations instead of a minimum time, so the library makes no trial runs to find a
// count; with 300,000 rows these would take long.
BENCHMARK(BM_FillLargeFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

// The column of a result by its table and name.
int ColumnOf(sqlite3_stmt* stmt, const char* table, const char* name)
{
    // The select takes all columns of six tables, so a name such as idplatform occurs more than
    // once and only the table name settles which is meant. No match gives -1.
    for (int i = 0; i < sqlite3_column_count(stmt); ++i)
        if (qstrcmp(sqlite3_column_table_name(stmt, i), table) == 0 && qstrcmp(sqlite3_column_name(stmt, i), name) == 0)
            return i;
    return -1;
}

QString Text(sqlite3_stmt* stmt, int column)
{
    // The length is passed along, so the text is not cut at a zero byte. An SQL NULL comes back as
    // a null pointer with length 0 and becomes an empty string.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                             sqlite3_column_bytes(stmt, column));
}

// Does the same fill with as little as possible between SQLite and Qt: one statement, one row of
// items per record, and a plain table view. Copying and opening the database and building the view
// stay outside the loop.
void RawFill(benchmark::State& state, int titles)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("raw.cdb"));
    QFile::copy(FolderCatalog(titles), copy);
    sqlite3* db = nullptr;
    sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, dao::detail::ShiftedVfsName());
    // SQLite resolves functions and collations while it prepares a statement, so the rules must be
    // registered before the loop prepares one.
    dao::detail::RegisterTextRules(db);

    QStandardItemModel model(0, 6);
    model.setHorizontalHeaderLabels({"Title", "By", "Type", "Kind", "Nr cd's", "Mediatype"});
    QTableView view;
    view.setModel(&model);
    view.resize(560, 460);
    // The view has to be visible, or the events handled after each fill would include no painting
    // and the comparison would favour this side.
    view.show();
    const QIcon icon(QPixmap(16, 16));

    int rows = 0;
    for (auto _ : state) {
        // Deletes the rows of the previous round but keeps the headings; this counts as part of
        // the fill.
        model.setRowCount(0);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, kFolderStatement, -1, &stmt, nullptr);
        // The first six entries follow the order of the headings, so an index serves as both query
        // column and view column. The seventh is the title's id, which is not displayed.
        const std::array<int, 7> cols{ColumnOf(stmt, "title", "nmcd"), ColumnOf(stmt, "vendor", "nmvendor"),
                                      ColumnOf(stmt, "type", "nmtype"), ColumnOf(stmt, "specific", "nmspecific"),
                                      ColumnOf(stmt, "title", "nrcds"), ColumnOf(stmt, "mediatype", "nmmediatype"),
                                      ColumnOf(stmt, "title", "idcd")};
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QList<QStandardItem*> row;
            row.reserve(6);
            // The items are made with new and not deleted here, since appendRow hands them to the
            // model. Only the first column carries the icon.
            row << new QStandardItem(icon, Text(stmt, cols[0]));
            for (size_t c = 1; c < 6; ++c)
                row << new QStandardItem(Text(stmt, cols[c]));
            // Keeps the id with the row, so that a selected line could be traced back to its
            // title.
            row[0]->setData(sqlite3_column_int(stmt, cols[6]), Qt::UserRole);
            model.appendRow(row);
        }
        sqlite3_finalize(stmt);
        QApplication::processEvents();
        rows = model.rowCount();
    }
    // Shows the same counter as the program's fill; equal numbers confirm that both sides handled
    // the same rows.
    state.counters["rows"] = rows;
    sqlite3_close(db);
}

void BM_FillTitleList_Baseline(benchmark::State& state)
{
    RawFill(state, kFolderTitles);
}
BENCHMARK(BM_FillTitleList_Baseline)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_FillLargeFolder_Baseline(benchmark::State& state)
{
    RawFill(state, kLargeFolderTitles);
}
BENCHMARK(BM_FillLargeFolder_Baseline)->Unit(benchmark::kMillisecond)->Iterations(3);

// A baseline of 100 ms allows the program 120 ms. The reporter finds both times by these names, so
// renaming a benchmark means changing them here too.
BENCH_RATIO(BM_FillTitleList, BM_FillTitleList_Baseline, 1.2);
// The large folder has the same goal as the small one, so the cost beyond the raw fill may grow no
// faster than the fill itself.
BENCH_RATIO(BM_FillLargeFolder, BM_FillLargeFolder_Baseline, 1.2);

} // namespace
