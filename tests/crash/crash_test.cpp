// The program killed (SIGKILL) at random moments of its writes, then started
// again: the catalogue opens through start-up, is whole after the next normal
// exit, holds every title whose save had returned, and nothing left behind
// troubles the next start or exit.
//
// CORVALE_CRASH_KILLS sets the kills of one run of all scenarios (default
// 50); CORVALE_CRASH_SEED repeats a run whose seed a failure printed.

#include "core/catalog_schema.h"
#include "support/catalog_fixture.h"
#include "support/integrity_check.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <map>
#include <random>
#include <set>

namespace {

// makeCollection gives these titles the ids 3 to 2002 on top of the sample ones, and
// expectBaseTitles walks the same range, so the two loops must stay alike.
constexpr int BaseTitles = 2000;
// Lines in each import file, numbered 0 to 2999. An import that reports its end must have left
// exactly this many titles.
constexpr int ImportLines = 3000;

struct Output {
    QStringList lines;
    int exitCode = -1;
    bool crashed = false;
};

// Shares the total between the five scenarios, rounding up: 50 gives (50 + 4) / 5 = 10 kills each
// and 51 gives 11. A value that is not a number reads as 0, and std::max still leaves one kill, so
// that no scenario passes without having done anything.
int killsPerScenario()
{
    const int total = qEnvironmentVariableIsSet("CORVALE_CRASH_KILLS") ? qEnvironmentVariableIntValue("CORVALE_CRASH_KILLS")
                                                                        : 50;
    return std::max(1, (total + 4) / 5);
}

// The clock in milliseconds makes the delays differ from run to run. A repeated seed brings back
// the same delays, not the exact instruction at which the driver is killed.
quint64 seedOfRun()
{
    if (qEnvironmentVariableIsSet("CORVALE_CRASH_SEED"))
        return qEnvironmentVariable("CORVALE_CRASH_SEED").toULongLong();
    return quint64(QDateTime::currentMSecsSinceEpoch());
}

// A collection of a few thousand titles with three tracks each, beside an
// empty template.
void makeCollection(const QString& path, const catalog::SchemaOptions& options = {})
{
    fixture::MakeCatalog(path, fixture::TestPassword, options);
    dao::DatabasePtr db = fixture::OpenCatalog(path);
    fixture::AddSampleTitles(*db);
    // One transaction takes all 2000 titles and 6000 tracks, so there is a single commit instead
    // of one per statement.
    db->BeginTrans();
    for (int i = 3; i < 3 + BaseTitles; ++i) {
        db->Execute(QStringLiteral("INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, "
                                   "idmediatype, iddevicetype, label, rating) VALUES (?, ?, 1, 1, 1, 1, 1, 1, 1, ?, 10)"),
                    dao::Params{Variant(int32_t(i)), Variant(QStringLiteral("base-%1").arg(i)),
                                Variant(QStringLiteral("L%1").arg(i))});
        for (int t = 0; t < 3; ++t)
            db->Execute(QStringLiteral("INSERT INTO Tracks VALUES (?, ?, ?)"),
                        dao::Params{Variant(int32_t(i)), Variant(int16_t(t)), Variant(QStringLiteral("track %1").arg(t))});
    }
    db->CommitTrans();
    // The callers next copy the file or hand it to the driver, a separate process, so this
    // connection must not stay open on it.
    db->Close();
}

// Runs a separate program, CRASH_DRIVER, on a catalogue in a folder of the test's own. A round of
// a test is one runAndKill, which interrupts the driver, and one checkRun, which starts it again
// on the same folder and returns the titles it finds for the test to compare.
class CrashTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test seeds the generator afresh, so a failed test can be repeated alone with its
        // printed seed, without the tests that ran before it.
        seed = seedOfRun();
        random.seed(seed);
        std::printf("crash seed: %llu (repeat with CORVALE_CRASH_SEED=%llu)\n", (unsigned long long)seed,
                    (unsigned long long)seed);
        std::fflush(stdout);
        fixture::MakeCatalog(app.file(QStringLiteral("data.dll")));
        env = QProcessEnvironment::systemEnvironment();
        // Lets the driver run without a display. The XDG folders below keep its settings, data and
        // runtime files in this test's home folder instead of the user's.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.file(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    }

    QString catalog() const { return app.file(QStringLiteral("data.cdb")); }

    // A failed assertion here ends only this method. The callers carry on with a process that is
    // not running, and the HasFailure checks then end their loops.
    void startDriver(QProcess& p, const QStringList& args)
    {
        p.setProcessEnvironment(env);
        // The driver's error output goes straight to that of the test, which leaves standard
        // output to the lines the test parses.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(CRASH_DRIVER), QStringList{app.path()} + args);
        ASSERT_TRUE(p.waitForStarted(20000));
    }

    // Takes the whole lines out of what has arrived and keeps an unfinished tail in pending for
    // the next call: "started", a line end and "do" give "started" and leave "do". A line cut off
    // by the kill is therefore never returned, and half a success report does not count as a save.
    static QStringList readLines(QProcess& p, QByteArray& pending)
    {
        pending += p.readAllStandardOutput();
        QStringList out;
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            out << QString::fromUtf8(pending.left(nl));
            pending.remove(0, nl + 1);
        }
        return out;
    }

    // Runs the driver and kills it: from its start-up's end (or from its
    // launch) after a random time of at most windowMs. Returns what it said.
    QStringList runAndKill(const QStringList& args, int windowMs, bool fromLaunch)
    {
        QProcess p;
        startDriver(p, args);
        QByteArray pending;
        QStringList lines;
        const int delay = int(std::uniform_int_distribution<int>(0, windowMs)(random));
        QElapsedTimer clock;
        clock.start();
        // With fromLaunch the delay counts from the launch, so that the kill can fall into
        // start-up itself. Otherwise it counts from the line "started", where the clock is set
        // back to zero.
        bool started = fromLaunch;
        while (p.state() == QProcess::Running) {
            if (started && clock.elapsed() >= delay)
                break;
            // The short wait has the clock looked at every few milliseconds, even while the driver
            // prints nothing, so the kill comes close to the drawn delay.
            p.waitForReadyRead(5);
            for (const QString& l : readLines(p, pending)) {
                lines << l;
                if (!started && l == QLatin1String("started")) {
                    started = true;
                    clock.restart();
                }
            }
            // A driver that never reports its start is killed after two minutes instead of holding
            // up the test for good.
            if (!started && clock.elapsed() > 120000)
                break;
        }
        p.kill();   // SIGKILL
        // Once the process has gone, its output is complete for the last read below and it no
        // longer holds the catalogue that the next start opens.
        p.waitForFinished(20000);
        lines << readLines(p, pending);   // what was written before the kill
        // Counts a bare "done", which the import test looks for, as well as "done" followed by a
        // tab and a name.
        const qsizetype done = std::count_if(lines.begin(), lines.end(),
                                             [](const QString& l) { return l.startsWith(QLatin1String("done")); });
        // The summary must stay the last line, because the tests pass lines.last() to checkRun as
        // the context for its failures.
        lines << QStringLiteral("killed after %1 ms, %2 start-up, %3 successes")
                     .arg(delay)
                     .arg(lines.contains(QStringLiteral("started")) ? QStringLiteral("after") : QStringLiteral("during"))
                     .arg(done);
        std::printf("%s\n", lines.last().toUtf8().constData());
        std::fflush(stdout);
        return lines;
    }

    // The next start, a look at the titles and a normal exit.
    std::map<int, QStringList> checkRun(const QString& context)
    {
        SCOPED_TRACE(context.toStdString());
        QProcess p;
        startDriver(p, {QStringLiteral("check")});
        std::map<int, QStringList> titles;
        if (!p.waitForFinished(120000)) {
            // Left running, the driver would keep the catalogue in use after this check has given
            // up.
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the next run did not end";
            return titles;
        }
        QByteArray pending;
        const QStringList lines = readLines(p, pending);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("closed"))) << lines.mid(0, 5).join(QLatin1Char('\n')).toStdString();
        for (const QString& l : lines) {
            EXPECT_FALSE(l.startsWith(QLatin1String("box"))) << l.toStdString();
            if (l.startsWith(QLatin1String("title\t"))) {
                const QStringList f = l.split(QLatin1Char('\t'));
                // Field 0 is the word "title" and field 1 the id, so the stored list has the name
                // at 0, the number of tracks at 1 and the label at 2, the indexes the tests read.
                titles[f.value(1).toInt()] = f.mid(2);   // name, tracks, label
            }
        }
        EXPECT_EQ(IntegrityCheck(catalog()), QStringLiteral("ok"));
        // SQLite keeps the -wal, -shm and -journal files beside a database in use, and a kill can
        // leave them there. A normal exit must have cleared them away, whichever run they came
        // from.
        for (const char* left : {"data.cdb-wal", "data.cdb-shm", "data.cdb-journal", "data.compacted",
                                 "data.compacted-journal"})
            EXPECT_FALSE(QFileInfo::exists(app.file(QLatin1String(left)))) << left;
        return titles;
    }

    // Every title of the collection made before the kills is still whole.
    void expectBaseTitles(const std::map<int, QStringList>& titles, bool namesKept)
    {
        int missing = 0;
        for (int i = 3; i < 3 + BaseTitles; ++i) {
            const auto it = titles.find(i);
            if (it == titles.end()) {
                // Missing titles are only counted, so a lost collection gives one failure and not
                // 2000.
                ++missing;
                continue;
            }
            // The save test renames some of these titles, so it passes false and checks the names
            // itself. Tracks and labels must hold in each case.
            if (namesKept) {
                EXPECT_EQ(it->second.value(0), QStringLiteral("base-%1").arg(i));
            }
            EXPECT_EQ(it->second.value(1), QStringLiteral("3")) << i;
            EXPECT_EQ(it->second.value(2), QStringLiteral("L%1").arg(i)) << i;
        }
        EXPECT_EQ(missing, 0);
    }

    // Cuts off "done" and the tab, five characters, and keeps the rest with any further tabs: an
    // id and a name from the save command stay together. A bare "done" is left out.
    static QStringList successes(const QStringList& lines)
    {
        QStringList out;
        for (const QString& l : lines) {
            EXPECT_FALSE(l.startsWith(QLatin1String("box"))) << l.toStdString();
            if (l.startsWith(QLatin1String("done\t")))
                out << l.mid(5);
        }
        return out;
    }

    QString writeImportFile(int round)
    {
        QString text;
        for (int n = 0; n < ImportLines; ++n)
            text += QStringLiteral("Audio\tRock\tClassic Rock\tQueen\timp-%1-%2\tCD-ROM\tI%2\t50\t\t\t3\tmemo\t"
                                   "one<NEWLINE>two<NEWLINE>three\t1\r\n")
                        .arg(round)
                        .arg(n);
        const QString path = home.file(QStringLiteral("import-%1.txt").arg(round));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toLatin1());
        // f closes as it goes out of scope, so the file is complete before the driver is given its
        // path.
        return path;
    }

    // Kills the driver running command again and again; after each kill every
    // title whose save had returned must be there. Gives the titles saved.
    std::set<QString> killAndCheckSaves(const QString& command, int windowMs)
    {
        makeCollection(catalog());
        // Grows over all rounds, which share one catalogue: a title reported in the first round
        // must also survive every later kill.
        std::set<QString> added;
        for (int round = 0; round < killsPerScenario(); ++round) {
            const QStringList lines = runAndKill({command, QString::number(round)}, windowMs, false);
            for (const QString& name : successes(lines))
                added.insert(name);
            const auto titles = checkRun(QStringLiteral("round %1, seed %2: %3").arg(round).arg(seed).arg(lines.last()));
            std::set<QString> present;
            for (const auto& [id, t] : titles)
                present.insert(t.value(0));
            for (const QString& name : added)
                EXPECT_TRUE(present.count(name)) << "lost " << name.toStdString() << " (round " << round << ")";
            expectBaseTitles(titles, true);
            // Later rounds would start from a catalogue already found wrong and only repeat the
            // failure.
            if (HasFailure())
                break;
        }
        return added;
    }

    // Holds the catalogue and the template, and is the driver's first argument. home takes the
    // driver's settings, the import files and the old catalogue, apart from what checkRun
    // inspects.
    TempFolder app;
    TempFolder home;
    QProcessEnvironment env;
    quint64 seed = 0;
    std::mt19937_64 random;
};

TEST_F(CrashTest, KilledWhileAddingTitles)
{
    // At least one save must have been reported before a kill, or the test would have compared
    // nothing.
    EXPECT_FALSE(killAndCheckSaves(QStringLiteral("add"), 2500).empty());
}

TEST_F(CrashTest, KilledWhileSavingTitles)
{
    makeCollection(catalog());
    constexpr int Edited = 40;
    std::map<int, std::pair<int, int>> lastSaved;   // id -> (round, attempt)
    for (int round = 0; round < killsPerScenario(); ++round) {
        const QStringList lines =
            runAndKill({QStringLiteral("save"), QString::number(round), QString::number(Edited)}, 2500, false);
        for (const QString& s : successes(lines)) {
            const QStringList f = s.split(QLatin1Char('\t'));
            // An id 5, a tab and "save-2-7" give title 5 the attempt 7, the part after the second
            // dash. Later lines overwrite earlier ones, so the last reported save stays.
            lastSaved[f.value(0).toInt()] = {round, f.value(1).section(QLatin1Char('-'), 2).toInt()};
        }
        const auto titles = checkRun(QStringLiteral("round %1, seed %2: %3").arg(round).arg(seed).arg(lines.last()));
        for (const auto& [id, saved] : lastSaved) {
            const auto it = titles.find(id);
            ASSERT_NE(it, titles.end()) << id;
            const QStringList parts = it->second.value(0).split(QLatin1Char('-'));
            // The last save that returned, or one begun after it.
            ASSERT_EQ(parts.value(0), QStringLiteral("save")) << id;
            // Pairs compare by round first, then by attempt. After a reported save-2-7, the names
            // save-2-7 and save-2-8 pass, since a kill can fall between a commit and its report,
            // but save-2-6 and save-1-9 fail.
            EXPECT_GE(std::make_pair(parts.value(1).toInt(), parts.value(2).toInt()), saved)
                << "title " << id << " lost its saved name (round " << round << ")";
        }
        expectBaseTitles(titles, false);
        if (HasFailure())
            break;
    }
    EXPECT_FALSE(lastSaved.empty());
}

// Per-line or grouped commits alike: the imported titles are a prefix of
// the file's lines, each with all of its tracks.
TEST_F(CrashTest, KilledDuringATabImport)
{
    makeCollection(catalog());
    for (int round = 0; round < killsPerScenario(); ++round) {
        const QString file = writeImportFile(round);
        const QStringList lines = runAndKill({QStringLiteral("import"), file}, 4000, false);
        const auto titles = checkRun(QStringLiteral("round %1, seed %2: %3").arg(round).arg(seed).arg(lines.last()));
        std::set<int> lineNumbers;
        // The dash at the end keeps round 1 from also matching the titles of round 10.
        const QString prefix = QStringLiteral("imp-%1-").arg(round);
        for (const auto& [id, t] : titles)
            if (t.value(0).startsWith(prefix)) {
                EXPECT_TRUE(lineNumbers.insert(t.value(0).mid(prefix.size()).toInt()).second) << "twice";
                EXPECT_EQ(t.value(1), QStringLiteral("3")) << t.value(0).toStdString() << " is half there";
            }
        // The set is sorted and free of repeats, so starting at 0 and ending at its size less one
        // leaves no room for a gap: 0, 1, 3 has size 3 but ends at 3 instead of 2. An empty set is
        // fine, as the kill may come before the first commit.
        if (!lineNumbers.empty()) {
            EXPECT_EQ(*lineNumbers.begin(), 0);
            EXPECT_EQ(*lineNumbers.rbegin(), int(lineNumbers.size()) - 1) << "not a prefix of the file";
        }
        if (lines.contains(QStringLiteral("done"))) {
            EXPECT_EQ(int(lineNumbers.size()), ImportLines);
        }
        expectBaseTitles(titles, true);
        if (HasFailure())
            break;
    }
}

// An export killed at any moment leaves the user's file as it was before
// (absent, or the whole file of an earlier run). A kill at the instant the
// new file takes the old one's place may leave one part beside it, which
// the next export removes: after one that ends, nothing else is there.
TEST_F(CrashTest, KilledDuringTabAndHtmlExports)
{
    makeCollection(catalog());
    struct Kind {
        const char* name;
        const char* file;
        QByteArray end;
    };
    const Kind kinds[] = {{"tab", "titles.txt", "\r\n"}, {"html", "titles.html", "</font><p></body></html>\r\n"}};
    for (const Kind& kind : kinds) {
        const QString folder = home.file(QStringLiteral("export-") + QLatin1String(kind.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = folder + QLatin1Char('/') + QLatin1String(kind.file);
        auto beside = [&] {
            QStringList names =
                QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            names.removeAll(QLatin1String(kind.file));
            return names;
        };
        const QRegularExpression part(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(QLatin1String(kind.file)) + QStringLiteral("\\.\\d+-[0-9a-f]{8}\\.part")));
        QByteArray whole;
        for (int round = 0; round < killsPerScenario(); ++round) {
            const QStringList lines =
                runAndKill({QStringLiteral("export"), QLatin1String(kind.name), target}, 3000, false);
            SCOPED_TRACE(QStringLiteral("%1 round %2, seed %3: %4").arg(kind.name).arg(round).arg(seed).arg(lines.last()).toStdString());
            for (const QString& l : lines)
                EXPECT_FALSE(l.startsWith(QLatin1String("box"))) << l.toStdString();
            const QStringList left = beside();
            EXPECT_LE(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
            for (const QString& name : left)
                EXPECT_TRUE(part.match(name).hasMatch()) << name.toStdString();
            if (QFileInfo::exists(target)) {
                // Every run writes the same file: each one found is the first found.
                const QByteArray bytes = fixture::FileBytes(target);
                if (whole.isEmpty())
                    whole = bytes;
                EXPECT_EQ(bytes, whole) << "a partly written file";
                EXPECT_TRUE(bytes.endsWith(kind.end));
                EXPECT_GT(bytes.count('\n'), BaseTitles);
            }
            if (HasFailure())
                return;
        }
        QProcess once;
        startDriver(once, {QStringLiteral("export"), QLatin1String(kind.name), target, QStringLiteral("once")});
        ASSERT_TRUE(once.waitForFinished(120000));
        EXPECT_EQ(once.exitCode(), 0);
        EXPECT_EQ(beside().join(QLatin1Char(' ')).toStdString(), "");
        EXPECT_TRUE(fixture::FileBytes(target).endsWith(kind.end));
        if (!whole.isEmpty()) {
            EXPECT_EQ(fixture::FileBytes(target), whole);
        }
    }
}

// The export builds the new cdplayer.ini whole and then replaces the file:
// killed at any moment, the file is the old one or the whole new one, with
// nothing left beside it.
TEST_F(CrashTest, KilledDuringACdPlayerIniExport)
{
    makeCollection(catalog());
    {
        dao::DatabasePtr db = fixture::OpenCatalog(catalog());
        // a hundred discs: a file of some size, written in a moment
        db->Execute(QStringLiteral(
            "UPDATE title SET TitleID = idcd + 4096, NumTracks = 3 WHERE idplatform = 1 AND idcd < 103"));
        db->Close();
    }
    const QString folder = home.file(QStringLiteral("data")) + QStringLiteral("/corvale/windows");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString ini = folder + QStringLiteral("/cdplayer.ini");
    // title 5's disc is known to the player already
    const QByteArray before = "[CDDB]\r\nkeep=1\r\n[1005]\r\nnumtracks=1\r\ntitle=known\r\n";
    const auto reset = [&] {
        QFile::remove(ini);
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    };
    const auto contents = [&] {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    };

    // One export to its end: the whole new file, and how long the export takes.
    reset();
    QByteArray after;
    int exportMs = 0;
    {
        QProcess p;
        startDriver(p, {QStringLiteral("export"), QStringLiteral("cdplayer")});
        QByteArray pending;
        QElapsedTimer clock;
        clock.start();
        bool started = false, done = false;
        while (!done && p.state() == QProcess::Running && clock.elapsed() < 120000) {
            p.waitForReadyRead(5);
            for (const QString& l : readLines(p, pending)) {
                EXPECT_FALSE(l.startsWith(QLatin1String("box"))) << l.toStdString();
                if (l == QLatin1String("started")) {
                    started = true;
                    clock.restart();
                }
                done = done || (started && l == QLatin1String("done"));
            }
        }
        exportMs = int(clock.elapsed());
        p.kill();
        p.waitForFinished(20000);
        ASSERT_TRUE(done);
        after = contents();
    }
    ASSERT_TRUE(after.startsWith(before));
    ASSERT_TRUE(after.contains("[1006]\r\nEntryType=1\r\n"));
    ASSERT_GT(after.size(), before.size() + 90 * 50);

    int old = 0, whole = 0;
    for (int round = 0; round < killsPerScenario(); ++round) {
        reset();
        const QStringList lines = runAndKill({QStringLiteral("export"), QStringLiteral("cdplayer")}, exportMs + exportMs / 5, false);
        successes(lines);   // no box
        const QByteArray now = contents();
        EXPECT_TRUE(now == before || now == after)
            << "round " << round << ", seed " << seed << ": " << now.size() << " bytes, " << lines.last().toStdString();
        if (lines.contains(QStringLiteral("done"))) {
            EXPECT_EQ(now, after);
        }
        (now == before ? old : whole) += 1;
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"cdplayer.ini"});
        if (round % 4 == 0)
            expectBaseTitles(checkRun(QStringLiteral("round %1, seed %2").arg(round).arg(seed)), true);
        if (HasFailure())
            break;
    }
    std::printf("%d kills left the old file, %d the whole new one\n", old, whole);
}

TEST_F(CrashTest, KilledDuringCompactions)
{
    // The returned set is not looked at, so this test also passes if no compaction was reported
    // before a kill.
    killAndCheckSaves(QStringLiteral("compact"), 3000);
}

// A catalogue whose label column is too short is widened at start-up; a
// kill anywhere in that start leaves every label for the next one.
TEST_F(CrashTest, KilledDuringTheLabelUpgradeAtStartUp)
{
    catalog::SchemaOptions narrow;
    // The longest label made is L2002 with five characters, so all of them fit the narrow column
    // and must come through the widening unchanged.
    narrow.labelSize = 20;
    // Kept outside the application folder as the master copy. The check after each kill completes
    // the upgrade, so every round needs a catalogue that is still old.
    const QString old = home.file(QStringLiteral("old.cdb"));
    makeCollection(old, narrow);
    // How long a start with the upgrade takes here: the kills fall inside it.
    ASSERT_TRUE(QFile::copy(old, catalog()));
    int startUp = 0;
    {
        QProcess p;
        QElapsedTimer clock;
        clock.start();
        startDriver(p, {QStringLiteral("idle")});
        QByteArray pending;
        while (p.state() == QProcess::Running && !readLines(p, pending).contains(QStringLiteral("started"))
               && clock.elapsed() < 120000)
            p.waitForReadyRead(5);
        // Becomes the upper limit of the delays below. They are drawn from a measured time, so a
        // repeated seed gives the same ones only if this comes out the same.
        startUp = int(clock.elapsed());
        p.kill();
        p.waitForFinished(20000);
    }
    for (int round = 0; round < killsPerScenario(); ++round) {
        // A fresh old catalogue, without what the last run left beside the one before.
        for (const char* f : {"data.cdb", "data.cdb-wal", "data.cdb-shm", "data.cdb-journal", "data.cdb-run"})
            QFile::remove(app.file(QLatin1String(f)));
        // QFile::copy does not overwrite an existing file, so the removal above has to come first.
        // A log left from the round before could also be applied by SQLite to the new copy.
        ASSERT_TRUE(QFile::copy(old, catalog()));
        const QStringList lines = runAndKill({QStringLiteral("idle")}, startUp, true);
        const auto titles = checkRun(QStringLiteral("round %1, seed %2: %3").arg(round).arg(seed).arg(lines.last()));
        expectBaseTitles(titles, true);
        if (HasFailure())
            break;
    }
}

// The first start installs the catalogue from the template and closes; a
// kill at any write, sync or rename of it in the program's folder (the copy
// of the template first) leaves a folder the next start opens.
TEST_F(CrashTest, KilledDuringTheFirstStart)
{
    constexpr int EveryOne = 16;   // the copy and the first steps after it, each
    std::vector<int> points;
    for (int k = 1; k <= EveryOne; ++k)
        points.push_back(k);
    for (int i = 0; i < killsPerScenario(); ++i)
        points.push_back(std::uniform_int_distribution<int>(EveryOne + 1, 72)(random));
    for (const int k : points) {
        for (const QString& f : QDir(app.path()).entryList(QDir::Files | QDir::Hidden))
            if (f != QLatin1String("data.dll"))
                QFile::remove(app.file(f));
        QProcess p;
        QProcessEnvironment shimmed = env;
        shimmed.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KILL_AT_WRITE));
        shimmed.insert(QStringLiteral("CORVALE_KILL_DIR"), app.path() + QLatin1Char('/'));
        shimmed.insert(QStringLiteral("CORVALE_KILL_AT"), QString::number(k));
        shimmed.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS"))
                                                           + QStringLiteral(":verify_asan_link_order=0"));
        p.setProcessEnvironment(shimmed);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(CRASH_DRIVER), {app.path(), QStringLiteral("check")});
        ASSERT_TRUE(p.waitForStarted(20000));
        if (!p.waitForFinished(120000))
            p.kill();
        p.waitForFinished(20000);
        const bool killed = p.exitStatus() == QProcess::CrashExit;
        const QString what = QStringLiteral("kill at call %1 (%2), seed %3")
                                 .arg(k)
                                 .arg(killed ? QStringLiteral("killed") : QStringLiteral("ran to its end"))
                                 .arg(seed);
        std::printf("%s\n", what.toUtf8().constData());
        checkRun(what);
        for (const QString& f : QDir(app.path()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(f.startsWith(QLatin1String("data.cdb.copy"))) << f.toStdString();
        if (HasFailure())
            break;
    }
}

// The system asks the program to end at a random moment of its start-up,
// from its launch on: it ends within five seconds of the request, by its own
// shut-down, and the catalogue is whole with every title.
TEST_F(CrashTest, ClosedByTheSystemDuringStartUp)
{
    makeCollection(catalog());
    for (int round = 0; round < killsPerScenario(); ++round) {
        QProcess p;
        startDriver(p, {QStringLiteral("main")});
        const int delay = std::uniform_int_distribution<int>(0, 600)(random);
        QTest::qWait(delay);
        QElapsedTimer clock;
        clock.start();
        p.terminate();   // SIGTERM
        const bool ended = p.waitForFinished(5000);
        const qint64 took = clock.elapsed();
        if (!ended) {
            p.kill();
            p.waitForFinished(20000);
        }
        QByteArray pending;
        const QStringList lines = readLines(p, pending);
        const QString what = QStringLiteral("round %1, seed %2: SIGTERM %3 ms after the launch, ended after %4 ms: %5")
                                 .arg(round)
                                 .arg(seed)
                                 .arg(delay)
                                 .arg(took)
                                 .arg(lines.join(QLatin1Char(' ')));
        std::printf("%s\n", what.toUtf8().constData());
        EXPECT_TRUE(ended) << what.toStdString();
        // Before the program's own code runs, the signal's default ends it.
        if (p.exitStatus() == QProcess::NormalExit) {
            EXPECT_EQ(p.exitCode(), 0) << what.toStdString();
            EXPECT_TRUE(lines.contains(QStringLiteral("closed"))) << what.toStdString();
        } else {
            EXPECT_EQ(p.exitCode(), SIGTERM) << what.toStdString();
            EXPECT_FALSE(lines.contains(QStringLiteral("running"))) << what.toStdString();
        }
        for (const QString& l : lines)
            EXPECT_FALSE(l.startsWith(QLatin1String("box"))) << l.toStdString();
        const auto titles = checkRun(what);
        expectBaseTitles(titles, true);
        if (HasFailure())
            break;
    }
}

} // namespace
