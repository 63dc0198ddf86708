/*
 * Builds benchmark catalogues from short word lists and keeps them on disk for reuse.
 * CachedCatalog derives a file name from the shape and calls GenerateCatalog only when that file
 * is absent. GenerateCatalog first writes the types, kinds and vendors of each platform,
 * remembering their ids in Lookups, and then draws titles and tracks that refer to those ids.
 * Names supplies all random choices from one seeded engine, so the order of its calls decides the
 * content. UsePrivateHome stands apart and redirects the process's settings folders.
 */
#include "catalog_generator.h"

#include "core/catalog_schema.h"
#include "platform/dao/dao.h"
#include "platform/sys/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <array>
#include <random>
#include <vector>

namespace bench {
namespace {

// With 24 first and 24 second words there are 576 album names, so a catalogue of 30,000 titles
// holds many equal ones; only the ids and labels tell them apart.
const std::array<const char*, 24> kFirst = {"Midnight", "Silver", "Electric", "Broken", "Golden", "Velvet",
                                            "Northern", "Crimson", "Hollow", "Wild", "Quiet", "Burning",
                                            "Lonely", "Distant", "Frozen", "Restless", "Paper", "Neon",
                                            "Secret", "Falling", "Empty", "Sacred", "Crystal", "Desert"};
const std::array<const char*, 24> kSecond = {"Highway", "Garden", "River", "Hearts", "Machine", "Summer",
                                             "Lights", "Echoes", "Stories", "Mountain", "Ocean", "Dreams",
                                             "Station", "Shadows", "Parade", "Letters", "Horizon", "Avenue",
                                             "Thunder", "Harbour", "Circus", "Kingdom", "Satellite", "Winter"};
const std::array<const char*, 16> kArtistFirst = {"The", "Johnny", "Lucy", "Mama", "Big", "Little",
                                                  "Sister", "Doctor", "Captain", "Lady", "Uncle", "Saint",
                                                  "Miss", "Baby", "King", "Count"};
const std::array<const char*, 20> kArtistLast = {"Ramblers", "Carter", "Foxes", "Delgado", "Orchestra", "Moon",
                                                 "Kowalski", "Brothers", "O'Neill", "Band", "Collective",
                                                 "Quartet", "Hendricks", "Sparrows", "Express", "Nakamura",
                                                 "Wolves", "Tremblay", "Project", "Ensemble"};
const std::array<const char*, 12> kSoftware = {"Studio", "Office", "Toolkit", "Suite", "Designer", "Manager",
                                               "Explorer", "Builder", "Utilities", "Encyclopedia", "Atlas",
                                               "Tutor"};

struct PlatformPlan {
    int id;
    // The shares 12, 8, 4, 3 and 3 add up to 30; a changed share has to be balanced by another.
    int share;   // titles per 30
    std::vector<const char*> types;
};

// The ids index an array of six in GenerateCatalog, and platform 5 must stay last because it takes
// the titles left over by the division.
const std::array<PlatformPlan, 5> kPlatforms = {{
    {1, 12, {"Rock", "Jazz", "Classical", "Pop", "Blues", "Soundtrack"}},
    {2, 8, {"Utilities", "Office", "Graphics", "Development"}},
    {3, 4, {"Backups", "Photos", "Documents"}},
    {4, 3, {"Adventure", "Racing", "Puzzle"}},
    {5, 3, {"Drama", "Documentary", "Comedy"}},
}};

// Makes an SQL text literal by doubling each quote: O'Neill becomes 'O''Neill'. The artist names
// need this, as one of them contains a quote.
QString Sql(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

class Names {
public:
    explicit Names(unsigned seed) : rng_(seed) {}
    template <size_t N>
    const char* pick(const std::array<const char*, N>& words)
    {
        // The distribution includes both ends, hence N - 1 as the upper bound.
        return words[std::uniform_int_distribution<size_t>(0, N - 1)(rng_)];
    }
    int number(int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng_); }
    QString album() { return QString::fromLatin1(pick(kFirst)) + QLatin1Char(' ') + QString::fromLatin1(pick(kSecond)); }
    QString artist()
    {
        return QString::fromLatin1(pick(kArtistFirst)) + QLatin1Char(' ') + QString::fromLatin1(pick(kArtistLast));
    }

private:
    // Every draw advances this engine, so an added or moved call changes all names and numbers
    // drawn after it.
    std::mt19937 rng_;
};

struct Lookups {
    std::vector<int> types;      // of the platform
    std::vector<int> specifics;  // one per type, same order
    std::vector<int> vendors;
};

} // namespace

void GenerateCatalog(const QString& path, const CatalogShape& shape)
{
    // The empty catalogue gets the default password, and the same one must be given in the connect
    // string to open it.
    catalog::WriteEmptyCatalog(path, QString::fromLatin1(settings::kDefaultDatabasePassword));
    dao::DatabasePtr db = dao::DBEngine().OpenDatabase(
        path, true, false, QStringLiteral(";pwd=") + QString::fromLatin1(settings::kDefaultDatabasePassword));
    // A fixed seed makes repeated runs of one build draw the same names and numbers, which keeps
    // timings comparable between data folders.
    Names names(20240601);

    // One transaction spans all the inserts, about 180,000 title and track rows for 30,000 titles
    // with five tracks each, instead of a commit for every row.
    db->BeginTrans();
    // Six slots let the platform ids 1 to 5 serve as indexes; slot 0 stays empty.
    std::array<Lookups, 6> lookups;
    // Type and vendor ids run on across the platforms and do not restart: platform 1 gets types 1
    // to 6, platform 2 gets 7 to 10, and so on up to 19.
    int nextType = 1;
    int nextVendor = 1;
    for (const PlatformPlan& p : kPlatforms) {
        Lookups& l = lookups[size_t(p.id)];
        for (const char* type : p.types) {
            const int t = nextType++;
            db->Execute(QStringLiteral("INSERT INTO type (idtype, nmtype, idplatform) VALUES (%1, %2, %3)")
                            .arg(t)
                            .arg(Sql(QString::fromLatin1(type)))
                            .arg(p.id));
            // The marker %1 stands twice, so the kind gets the same id as the one type it belongs
            // to.
            db->Execute(QStringLiteral("INSERT INTO specific (idspecific, nmspecific, idtype) VALUES (%1, %2, %1)")
                            .arg(t)
                            .arg(Sql(QStringLiteral("General ") + QString::fromLatin1(type))));
            l.types.push_back(t);
            l.specifics.push_back(t);
        }
        // Platform 1 gets vendors 1 to 400, platform 2 gets 401 to 460, and the last id is 640.
        const int vendors = p.id == 1 ? 400 : 60;
        for (int v = 0; v < vendors; ++v) {
            const int id = nextVendor++;
            // The running number keeps vendor names distinct within a platform even when the same
            // artist is drawn twice.
            const QString name = p.id == 1 ? names.artist() + QStringLiteral(" ") + QString::number(v)
                                           : names.artist() + QStringLiteral(" Software ") + QString::number(v);
            db->Execute(QStringLiteral("INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (%1, %2, %3)")
                            .arg(id)
                            .arg(Sql(name))
                            .arg(p.id));
            l.vendors.push_back(id);
        }
    }

    int idcd = 1;
    for (const PlatformPlan& p : kPlatforms) {
        // Integer division rounds down, so platform 5 takes the rest. For 100 titles the first
        // four get 40, 26, 13 and 10; idcd is then 90, and platform 5 gets 100 - 89 = 11. With
        // onePlatform, platform 1 takes all and the others get 0.
        const int count = shape.onePlatform ? (p.id == 1 ? shape.titles : 0)
                                            : (p.id == 5 ? shape.titles - (idcd - 1) : shape.titles * p.share / 30);
        const Lookups& l = lookups[size_t(p.id)];
        // idcd is not reset between platforms, so title ids run from 1 to the requested number
        // without gaps.
        for (int i = 0; i < count; ++i, ++idcd) {
            // One index picks both type and kind, which keeps each title's kind under its own
            // type.
            const size_t t = size_t(names.number(0, int(l.types.size()) - 1));
            const int vendor = l.vendors[size_t(names.number(0, int(l.vendors.size()) - 1))];
            const QString title = p.id == 2 ? names.album() + QLatin1Char(' ') + QString::fromLatin1(names.pick(kSoftware))
                                            : names.album();
            // Each arg call fills the lowest marker left in the text, including one brought in by
            // an earlier value, so the word lists must not contain a percent sign followed by a
            // digit. The label pads the id to six digits: title 42 gets CAT-000042.
            db->Execute(QStringLiteral("INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, "
                                       "idspecific, idmediatype, iddevicetype, label, rating, NumTracks, memo) "
                                       "VALUES (%1, %2, %3, %4, %5, %6, %7, 1, 1, %8, %9, %10, %11)")
                            .arg(idcd)
                            .arg(Sql(title))
                            .arg(names.number(1, 3))
                            .arg(vendor)
                            .arg(p.id)
                            .arg(l.types[t])
                            .arg(l.specifics[t])
                            .arg(Sql(QStringLiteral("CAT-%1").arg(idcd, 6, 10, QLatin1Char('0'))))
                            .arg(names.number(0, 100))
                            .arg(shape.tracksPerTitle)
                            .arg(Sql(QStringLiteral("Bought in ") + QString::number(names.number(1985, 2004)))));
            // TrackID counts from 0, and NumTracks in the title row above equals the number of
            // rows written here.
            for (int track = 0; track < shape.tracksPerTitle; ++track)
                db->Execute(QStringLiteral("INSERT INTO Tracks (idcd, TrackID, TrackName) VALUES (%1, %2, %3)")
                                .arg(idcd)
                                .arg(track)
                                .arg(Sql(names.album())));
        }
    }
    db->CommitTrans();
    db->Close();
}

QString CachedCatalog(const QString& name, const CatalogShape& shape)
{
    QString folder = qEnvironmentVariable("CORVALE_BENCH_DATA");
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/corvale-bench");
    QDir().mkpath(folder);
    // The shape is part of the name, so different shapes never share a file: 30,000 titles with
    // five tracks give collection-30000x5.cdb, and the one-folder form adds -one.
    const QString path = folder + QLatin1Char('/') + name
        + QStringLiteral("-%1x%2%3.cdb").arg(shape.titles).arg(shape.tracksPerTitle).arg(shape.onePlatform ? "-one" : "");
    // An existing file is returned as it stands, also one from an earlier run. After a change to
    // the generator the old files have to be deleted by hand, since their names stay the same.
    if (!QFileInfo::exists(path)) {
        // The catalogue is written under another name and renamed when complete, so an interrupted
        // run leaves no half-filled file that later runs would accept. A leftover partial file is
        // removed first, because the generator needs a free path.
        const QString partial = path + QStringLiteral(".part");
        QFile::remove(partial);
        GenerateCatalog(partial, shape);
        QFile::rename(partial, path);
    }
    return path;
}

void UsePrivateHome()
{
    // Static, so the folder lasts until the process ends and is deleted then.
    static QTemporaryDir home;
    // The initialiser of a static runs once, so repeated calls change nothing. Call it before
    // anything reads the settings, as the variables only affect later lookups.
    static const bool done = [] {
        // A runtime directory is expected to be open to its owner alone, so the permissions are
        // set before the variable points to it.
        QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
        return true;
    }();
    (void)done;
}

} // namespace bench
