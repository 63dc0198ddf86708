// The TAB import of 10,000 lines into the 30,000-title catalogue as a user
// runs it (the import window's OK with the file picked in its dialog, to the
// end of the import), against the same work done raw on SQLite: the file
// read and split, prepared statements, one transaction, the same look-ups
// and the same indexes (a copy of the same catalogue).

#include "bench_ratios.h"
#include "bench_window.h"
#include "tests/support/file_dialog_answer.h"
#include "catalog_generator.h"
#include "raw_sqlite.h"

#include "core/catalog_db.h"
#include "core/shared_state.h"
#include "exchange/import_window.h"
#include "exchange/tab_line.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/codepage.h"
#include "platform/sys/files.h"
#include "platform/sys/settings.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <map>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kLines = 10000;

QString Catalog()
{
    return bench::CachedCatalog(QStringLiteral("collection"), bench::CatalogShape{});
}

// One column of every row of a statement on the catalogue.
QStringList Column(sqlite3* db, const char* sql)
{
    QStringList out;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), sqlite3_column_bytes(stmt, 0));
    sqlite3_finalize(stmt);
    return out;
}

// A file as an export of another collection writes it: titles of the five
// platforms under their own types, kinds and media type, most of them by
// vendors the catalogue does not know yet (so the vendor list grows as it
// would), audio titles with five tracks, the others with a listing.
QString TabFile()
{
    // Static, so the folder and its file last until the process ends and both benchmarks read the
    // same lines; the first caller writes the file, outside its timed loop.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("import.txt"));
    if (QFile::exists(path))
        return path;
    // This opens the cached catalogue itself, not a copy. Nothing but SELECTs may run here, or the
    // copies made later would no longer start from the generated contents.
    sqlite3* db = bench::raw::OpenWritable(Catalog());
    struct Kind {
        QString platform, type;
    };
    // One entry per type with its platform's name, in idtype order; the audio test below counts on
    // that order. The list must not be empty, since its size is a divisor.
    std::vector<Kind> kinds;
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT nmplatform, nmtype FROM type JOIN platform ON type.idplatform = platform.idplatform "
                           "ORDER BY idtype",
                           -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            kinds.push_back({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))),
                             QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)))});
        sqlite3_finalize(stmt);
    }
    const QStringList knownVendors = Column(db, "SELECT nmvendor FROM vendor ORDER BY idvendor");
    const QString media = Column(db, "SELECT nmmediatype FROM mediatype WHERE idmediatype = 1").value(0);
    sqlite3_close(db);

    QString text;
    for (int i = 0; i < kLines; ++i) {
        // the catalogue's first types are the audio platform's
        const Kind& k = kinds[size_t(i) % kinds.size()];
        const bool audio = size_t(i) % kinds.size() < 6;
        const QString vendor = i % 7 == 0 ? knownVendors[i % knownVendors.size()]
                                          : QStringLiteral("Imported Artist %1").arg(i * 7 / 8);
        QStringList tracks;
        if (audio)
            for (int t = 0; t < 5; ++t)
                tracks << QStringLiteral("Song %1 of %2").arg(t + 1).arg(i);
        // The order is the file's format: the raw benchmark picks these columns by index, from 0
        // for the platform to 13 for the last number. Column 9 stays empty and the raw benchmark
        // does not read it. A column added or moved here needs the same change there.
        const QStringList columns{k.platform,
                                  k.type,
                                  QStringLiteral("General ") + k.type,
                                  vendor,
                                  QStringLiteral("Imported Title %1").arg(i),
                                  media,
                                  QStringLiteral("IMP-%1").arg(i),
                                  QString::number(i % 101),
                                  audio ? QString() : QStringLiteral("setup.exe<NEWLINE>readme.txt"),
                                  QString(),
                                  audio ? QStringLiteral("5") : QStringLiteral("0"),
                                  QStringLiteral("Bought in %1<NEWLINE>second hand").arg(1985 + i % 20),
                                  tabline::JoinTrackNames(tracks),
                                  QString::number(1 + i % 3)};
        text += tabline::JoinLine(columns) + QStringLiteral("\r\n");
    }
    // The file is flushed and closed when f goes out of scope, before the caller can read it.
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(EncodeAnsi(text));
    return path;
}

// Picks the path in the import's open dialog as soon as it shows.
void PickWhenAsked(QObject* owner, const QString& path)
{
    AnswerFileDialogWhenShown(owner, path, 1);
}

void BM_TabImport(benchmark::State& state)
{
    bench::UsePrivateHome();
    const QString file = TabFile();
    int32_t added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh copy for each iteration: on a used one, the second run would find the vendors of
        // the first already there and have less to add.
        QTemporaryDir dir;
        bench::OpenCatalogCopy(Catalog(), dir.path());
        ::sync();   // the copy's own writing is not the import's
        ReadFieldSizes();
        frmImport& w = Forms::Get<frmImport>();
        w.Check1(2).SetValue(vbChecked);
        w.Check2(2).SetValue(vbUnchecked);   // no summary box
        // The answer has to be armed before the click, because the import opens its dialog inside
        // the click and waits there for a file.
        QObject owner;
        PickWhenAsked(&owner, file);
        state.ResumeTiming();

        w.cmdOK_Click();

        state.PauseTiming();
        {
            // The block lets go of the recordset before the catalogue under it is closed.
            dao::RecordsetPtr rs = gDatabase->OpenRecordset(QStringLiteral("select count(*) from title"));
            // The count includes the generated titles: 40,000 rows less 30,000 gives the 10,000
            // added when each line becomes a title.
            added = rs->Fields(0).Value().toLong() - bench::CatalogShape{}.titles;
        }
        bench::CloseCatalogCopy();
        state.ResumeTiming();
    }
    state.counters["titles added"] = added;
}
BENCHMARK(BM_TabImport)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same lines raw: the catalogue's own look-ups and inserts through
// prepared statements in one transaction.
void BM_TabImport_Baseline(benchmark::State& state)
{
    const QString file = TabFile();
    int32_t added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("raw.cdb"));
        QFile::copy(Catalog(), copy);
        ::sync();
        state.ResumeTiming();

        sqlite3* db = bench::raw::OpenWritable(copy);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        const auto prepare = [&](const char* sql) { return bench::raw::Prepare(db, sql); };
        // A find and an add statement that share their parameters: ?1 is the parent's id, ?2 the
        // name. This lets one function serve all five tables.
        struct Lookup {
            sqlite3_stmt* find;
            sqlite3_stmt* add;
        };
        // Platforms have no parent, yet the name stays ?2. SQLite counts parameters up to the
        // highest number used, so binding ?1 is still accepted and has no effect.
        const Lookup platform{prepare("SELECT idplatform FROM platform WHERE nmplatform = ?2"),
                              prepare("INSERT INTO platform (nmplatform) VALUES (?2)")};
        const Lookup type{prepare("SELECT idtype FROM type WHERE idplatform = ?1 AND nmtype = ?2"),
                          prepare("INSERT INTO type (idplatform, nmtype) VALUES (?1, ?2)")};
        const Lookup specific{prepare("SELECT idspecific FROM specific WHERE idtype = ?1 AND nmspecific = ?2"),
                              prepare("INSERT INTO specific (idtype, nmspecific) VALUES (?1, ?2)")};
        const Lookup vendor{prepare("SELECT idvendor FROM vendor WHERE idplatform = ?1 AND nmvendor = ?2"),
                            prepare("INSERT INTO vendor (idplatform, nmvendor) VALUES (?1, ?2)")};
        const Lookup mediatype{prepare("SELECT idmediatype FROM mediatype WHERE iddevicetype = ?1 AND nmmediatype = ?2"),
                               prepare("INSERT INTO mediatype (iddevicetype, nmmediatype) VALUES (?1, ?2)")};
        // No idcd is given; the row id SQLite hands out is read back after the insert to link the
        // tracks. ?13 fills both dates with one bound value.
        sqlite3_stmt* title = prepare(
            "INSERT INTO title (nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, iddevicetype, "
            "idfilesystem, capacity, freespace, NumTracks, rating, price, label, listing, memo, created, modified) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1, 1, 0, 0, ?8, ?9, 0, ?10, ?11, ?12, ?13, ?13)");
        sqlite3_stmt* track = prepare("INSERT INTO Tracks (idcd, TrackID, TrackName) VALUES (?1, ?2, ?3)");

        const auto& bindText = bench::raw::BindText;
        // Returns the id of a name under its parent, adding the row when there is none; 0 stands
        // for not found, so no real id may be 0. The same vendor name under two platforms gives
        // two rows with two ids.
        const auto id = [&](const Lookup& l, int64_t parent, const QString& name) {
            sqlite3_bind_int64(l.find, 1, parent);
            bindText(l.find, 2, name.trimmed());
            int64_t found = 0;
            while (sqlite3_step(l.find) == SQLITE_ROW)
                found = sqlite3_column_int64(l.find, 0);   // the last row
            // A statement that has been stepped refuses new bindings until it is reset, so each
            // use ends with a reset.
            sqlite3_reset(l.find);
            if (found != 0)
                return found;
            sqlite3_bind_int64(l.add, 1, parent);
            bindText(l.add, 2, name.trimmed());
            sqlite3_step(l.add);
            sqlite3_reset(l.add);
            return int64_t(sqlite3_last_insert_rowid(db));
        };

        const double today = 46000;
        // Reading and splitting the file belongs to the timed work, as it does in the program's
        // import.
        for (const QString& line : ReadTextLines(file)) {
            // Index 13 is read below, so a line must split into at least 14 columns; the generated
            // lines have 14.
            const QStringList c = tabline::SplitLine(line);
            // Parents come first: the type and the vendor need the platform's id, the specific
            // kind needs the type's.
            const int64_t p = id(platform, 0, c[0]);
            const int64_t t = id(type, p, c[1]);
            const int64_t s = id(specific, t, c[2]);
            const int64_t v = id(vendor, p, c[3]);
            // The parent here is device type 1, the same value the title insert writes as its
            // iddevicetype.
            const int64_t m = id(mediatype, 1, c[5]);
            bindText(title, 1, c[4]);
            sqlite3_bind_int(title, 2, c[13].toInt());
            sqlite3_bind_int64(title, 3, v);
            sqlite3_bind_int64(title, 4, p);
            sqlite3_bind_int64(title, 5, t);
            sqlite3_bind_int64(title, 6, s);
            sqlite3_bind_int64(title, 7, m);
            const int tracks = c[10].toInt();
            sqlite3_bind_int(title, 8, tracks);
            sqlite3_bind_int(title, 9, c[7].toInt());
            bindText(title, 10, c[6]);
            // A title takes one line of the file, so line breaks inside the listing and the memo
            // travel as marks and are turned back here.
            bindText(title, 11, tabline::DecodeNewlines(c[8]));
            bindText(title, 12, tabline::DecodeNewlines(c[11]));
            sqlite3_bind_double(title, 13, today);
            sqlite3_step(title);
            sqlite3_reset(title);
            // Must be read before the first track goes in, since each track insert replaces the
            // connection's last row id.
            const int64_t idcd = sqlite3_last_insert_rowid(db);
            const QStringList names = tabline::SplitTrackNames(c[12]);
            // TrackID runs from 0, so five tracks get 0 to 4. The names must be at least as many
            // as column 10 says; for titles with 0 tracks the loop does not touch them.
            for (int n = 0; n < tracks; ++n) {
                sqlite3_bind_int64(track, 1, idcd);
                sqlite3_bind_int(track, 2, n);
                bindText(track, 3, names[n]);
                sqlite3_step(track);
                sqlite3_reset(track);
            }
        }
        // The commit lies inside the timed span, so writing the changes to the file counts as part
        // of the work.
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // sqlite3_close refuses to close a connection that still has open statements, so all of
        // them are finalized first. The list copies the pairs, but the copies hold the same
        // statement pointers.
        for (const Lookup& l : {platform, type, specific, vendor, mediatype}) {
            sqlite3_finalize(l.find);
            sqlite3_finalize(l.add);
        }
        sqlite3_finalize(title);
        sqlite3_finalize(track);

        state.PauseTiming();
        added = Column(db, "SELECT count(*) FROM title").value(0).toInt() - bench::CatalogShape{}.titles;
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.counters["titles added"] = added;
}
BENCHMARK(BM_TabImport_Baseline)->Unit(benchmark::kMillisecond)->Iterations(2);

// The import may take up to 1.5 times the raw run: 600 ms against a baseline of 400 ms just meets
// it. The macro turns its arguments into text, so they must match the benchmark names exactly. It
// also names a variable after the first one, so a second ratio for the same benchmark in this
// scope needs a registration written out by hand.
BENCH_RATIO(BM_TabImport, BM_TabImport_Baseline, 1.5);
// In seconds per iteration, although the benchmark itself reports milliseconds.
BENCH_GOAL_SECONDS(BM_TabImport, 1.0);

} // namespace
