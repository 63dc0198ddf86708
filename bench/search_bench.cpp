// A search with a text criterion ("like '*x*'") over the 30,000-title
// catalogue as the program runs it (the stored search opened as the title
// recordset and every row read as the list reads it), against the same
// statement run raw through SQLite.

#include "bench_ratios.h"
#include "bench_window.h"
#include "catalog_generator.h"

#include "core/catalog_db.h"
#include "core/search_statement.h"
#include "core/shared_state.h"
#include "core/title_queries.h"
#include "platform/dao/shifted_vfs.h"
#include "platform/dao/sql_dialect.h"
#include "platform/dao/text_rules.h"
#include "platform/runtime/app_info.h"
#include "platform/sys/settings.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The search's statement; its values go into values.
QString SearchStatement(dao::Params& values)
{
    values.clear();
    return search::kBaseStatement + search::TextCriterion(QStringLiteral("title.nmcd"), QStringLiteral("ar"), values)
        + search::RangeCriterion(QStringLiteral("title.rating"), 0, 100)
        + search::RangeCriterion(QStringLiteral("title.nrcds"), 0, 12);
}

QString Catalog()
{
    return bench::CachedCatalog(QStringLiteral("collection"), bench::CatalogShape{});
}

// The fields the title list reads from each row.
const char* const kListFields[] = {"idcd", "nmcd", "platform.idplatform", "nmvendor",
                                   "nmtype", "nmspecific", "nrcds", "nmmediatype"};

void BM_Search(benchmark::State& state)
{
    bench::UsePrivateHome();
    QTemporaryDir dir;
    bench::OpenCatalogCopy(Catalog(), dir.path());
    gSearchSQL = SearchStatement(gSearchParams);

    int rows = 0;
    for (auto _ : state) {
        OpenTitles(QStringLiteral("search"), 0, 32767, QString());
        dao::Recordset& rs = *gTitles;
        int count = rs.RecordCount();
        if (count > 0) {
            rs.MoveLast();
            count = rs.RecordCount();
            rs.MoveFirst();
        }
        for (int i = 0; i < count; ++i) {
            for (const char* name : kListFields)
                benchmark::DoNotOptimize(rs.Fields(QString::fromLatin1(name)).Value());
            rs.MoveNext();
        }
        rows = count;
    }
    state.counters["rows"] = rows;
    bench::CloseCatalogCopy();
}
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Steps the raw statement and reads the first `columns` columns of each row
// (all of them when negative).
void RunRaw(benchmark::State& state, int columnsToRead)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("raw.cdb"));
    QFile::copy(Catalog(), copy);
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READONLY, dao::detail::ShiftedVfsName());
    dao::detail::RegisterTextRules(db);
    dao::Params values;
    const QByteArray sql = dao::detail::Translate(SearchStatement(values)).sql.toUtf8();
    QList<QByteArray> texts;
    for (const Variant& v : values)
        texts << v.toString().toUtf8();

    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        for (int i = 0; i < int(texts.size()); ++i)
            sqlite3_bind_text(stmt, i + 1, texts[i].constData(), int(texts[i].size()), SQLITE_STATIC);
        const int columns = columnsToRead < 0 ? sqlite3_column_count(stmt) : columnsToRead;
        int count = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                                           sqlite3_column_bytes(stmt, c)));
            ++count;
        }
        sqlite3_finalize(stmt);
        rows = count;
    }
    state.counters["rows"] = rows;
    sqlite3_close(db);
}

// The statement's whole result, every column of every row, as a recordset over it holds it.
void BM_Search_Baseline(benchmark::State& state)
{
    RunRaw(state, -1);
}
BENCHMARK(BM_Search_Baseline)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Only as many columns as the title list reads: what the engine's reading of
// whole rows costs on top.
void BM_Search_BaselineListColumns(benchmark::State& state)
{
    RunRaw(state, 8);
}
BENCHMARK(BM_Search_BaselineListColumns)->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCH_RATIO(BM_Search, BM_Search_Baseline, 1.3);
static const bench::RatioRegistration kListColumnsRatio{"BM_Search", "BM_Search_BaselineListColumns", 1.3};

} // namespace
