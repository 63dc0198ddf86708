// The import of a "cdplayer.ini" of 2,325 discs (about 1 MB) into the
// 30,000-title catalogue as a user runs it (the import window's OK with only
// the Windows CD Player source checked, to the end of the import), against
// the same work done raw on SQLite: the file read and split once, prepared
// statements, one transaction, the same vendor look-ups and the same rows.

#include "bench_ratios.h"
#include "bench_window.h"
#include "catalog_generator.h"
#include "raw_sqlite.h"

#include "core/catalog_db.h"
#include "core/shared_state.h"
#include "exchange/import_window.h"
#include "platform/runtime/codepage.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

constexpr int kDiscs = 2325;

QString Catalog()
{
    return bench::CachedCatalog(QStringLiteral("collection"), bench::CatalogShape{});
}

// The file as the player leaves it after years of use: a [CDDB] section,
// then one section per disc with its artist, title, track count, eight to
// sixteen track names, the play order and the count played; an artist has
// four discs on average.
QString IniFile()
{
    const QString path = GetWindowsDir() + QStringLiteral("/cdplayer.ini");
    if (QFile::exists(path))
        return path;
    QString text = QStringLiteral("[CDDB]\r\nversion=1\r\n");
    for (int d = 0; d < kDiscs; ++d) {
        const int tracks = 8 + d % 9;
        text += QStringLiteral("[%1]\r\nEntryType=1\r\n").arg(0x5A000000u + uint32_t(d) * 7919u, 0, 16).toUpper();
        text += QStringLiteral("artist=Player Artist %1\r\n").arg(d / 4);
        text += QStringLiteral("title=Disc number %1 of the shelf\r\n").arg(d);
        text += QStringLiteral("numtracks=%1\r\n").arg(tracks);
        QStringList order;
        for (int t = 0; t < tracks; ++t) {
            text += QStringLiteral("%1=Track name %1 of disc %2\r\n").arg(t).arg(d);
            order << QString::number(t);
        }
        text += QStringLiteral("order=") + order.join(QLatin1Char(' ')) + QStringLiteral("\r\n");
        text += QStringLiteral("numplay=%1\r\n").arg(tracks);
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(EncodeAnsi(text));
    return path;
}

void BM_CdPlayerIniImport(benchmark::State& state)
{
    bench::UsePrivateHome();
    const QString file = IniFile();
    int32_t added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        bench::OpenCatalogCopy(Catalog(), dir.path());
        ::sync();   // the copy's own writing is not the import's
        ReadFieldSizes();
        frmImport& w = Forms::Get<frmImport>();
        w.Check1(0).SetValue(vbChecked);
        w.Check1(1).SetValue(vbUnchecked);
        w.Check1(2).SetValue(vbUnchecked);
        w.Check2(2).SetValue(vbUnchecked);   // no summary box
        w.cmbDefType.SetText(QStringLiteral("Rock"));
        w.cmbDefSpecific.SetText(QStringLiteral("General Rock"));
        state.ResumeTiming();

        w.cmdOK_Click();

        state.PauseTiming();
        {
            dao::RecordsetPtr rs = gDatabase->OpenRecordset(QStringLiteral("select count(*) from title"));
            added = rs->Fields(0).Value().toLong() - bench::CatalogShape{}.titles;
        }
        bench::CloseCatalogCopy();
        state.ResumeTiming();
    }
    state.counters["titles added"] = added;
    state.counters["file bytes"] = double(QFile(file).size());
}
BENCHMARK(BM_CdPlayerIniImport)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same file raw: read and split once, then the vendor look-up and the
// title and track inserts through prepared statements in one transaction.
void BM_CdPlayerIniImport_Baseline(benchmark::State& state)
{
    bench::UsePrivateHome();
    const QString file = IniFile();
    int32_t added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("raw.cdb"));
        QFile::copy(Catalog(), copy);
        ::sync();
        state.ResumeTiming();

        // Sections in file order, each with its keys.
        struct Section {
            QString name;
            QHash<QString, QString> keys;
        };
        std::vector<Section> sections;
        for (const QString& raw : ReadTextLines(file)) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                sections.push_back({line.mid(1, line.size() - 2), {}});
            } else if (const qsizetype eq = line.indexOf(QLatin1Char('=')); eq >= 0 && !sections.empty()) {
                sections.back().keys.insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
            }
        }

        sqlite3* db = bench::raw::OpenWritable(copy);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        const auto prepare = [&](const char* sql) { return bench::raw::Prepare(db, sql); };
        sqlite3_stmt* findVendor = prepare("SELECT idvendor FROM vendor WHERE idplatform = 1 AND nmvendor = ?1");
        sqlite3_stmt* addVendor = prepare("INSERT INTO vendor (idplatform, nmvendor) VALUES (1, ?1)");
        sqlite3_stmt* title = prepare(
            "INSERT INTO title (nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, TitleID, "
            "NumTracks, created, modified) VALUES (?1, 1, ?2, 1, 1, 1, 1, ?3, ?4, ?5, ?5)");
        sqlite3_stmt* track = prepare("INSERT INTO Tracks (idcd, TrackID, TrackName) VALUES (?1, ?2, ?3)");
        const auto& bindText = bench::raw::BindText;

        const double today = 46000;
        for (const Section& s : sections) {
            if (s.name == QLatin1String("CDDB"))
                continue;
            const QString artist = s.keys.value(QStringLiteral("artist"));
            bindText(findVendor, 1, artist);
            int64_t vendor = 0;
            while (sqlite3_step(findVendor) == SQLITE_ROW)
                vendor = sqlite3_column_int64(findVendor, 0);
            sqlite3_reset(findVendor);
            if (vendor == 0) {
                bindText(addVendor, 1, artist);
                sqlite3_step(addVendor);
                sqlite3_reset(addVendor);
                vendor = sqlite3_last_insert_rowid(db);
            }
            const int tracks = s.keys.value(QStringLiteral("numtracks")).toInt();
            bindText(title, 1, s.keys.value(QStringLiteral("title")));
            sqlite3_bind_int64(title, 2, vendor);
            sqlite3_bind_int64(title, 3, int32_t(s.name.toUInt(nullptr, 16)));
            sqlite3_bind_int(title, 4, tracks);
            sqlite3_bind_double(title, 5, today);
            sqlite3_step(title);
            sqlite3_reset(title);
            const int64_t idcd = sqlite3_last_insert_rowid(db);
            for (int t = 0; t < tracks; ++t) {
                sqlite3_bind_int64(track, 1, idcd);
                sqlite3_bind_int(track, 2, t);
                bindText(track, 3, s.keys.value(QString::number(t), QStringLiteral("Track %1").arg(t + 1)));
                sqlite3_step(track);
                sqlite3_reset(track);
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        for (sqlite3_stmt* stmt : {findVendor, addVendor, title, track})
            sqlite3_finalize(stmt);

        state.PauseTiming();
        {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, "SELECT count(*) FROM title", -1, &stmt, nullptr);
            sqlite3_step(stmt);
            added = sqlite3_column_int(stmt, 0) - bench::CatalogShape{}.titles;
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.counters["titles added"] = added;
}
BENCHMARK(BM_CdPlayerIniImport_Baseline)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCH_RATIO(BM_CdPlayerIniImport, BM_CdPlayerIniImport_Baseline, 2.0);
BENCH_GOAL_SECONDS(BM_CdPlayerIniImport, 3.0);

} // namespace
