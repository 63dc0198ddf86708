/*
 * Gives the fuzz targets their common ground: an offscreen application, one temporary folder per
 * process, file helpers, and a small catalogue to copy. The folder comes into being on first use,
 * and every path built here lies under it. Failures in these helpers go through Check as well, so
 * a broken setup stops the run instead of passing for a result of the input.
 */
#include "fuzz_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/catalog_schema.h"
#include "platform/dao/dao.h"
#include "platform/runtime/dialogs.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void StartApplication()
{
    if (QCoreApplication::instance())
        return;
    // Qt picks its platform plugin while the application object is constructed, so this has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and the argv pointer for its whole life, so they are
    // static and not locals of this call.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives as long as the process
    // no box may wait for a user: one that shows is a finding
    SetDialogFailureReporter([](const QString& message) { Check(false, qPrintable(message)); });
    SetDialogHandler(UnscriptedDialogs());
    // settings and the registry store of a run stay out of the user's folders
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Folder() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(Folder() + QStringLiteral("/data")));
}

QString Folder()
{
    // In memory where the system offers it: the catalogue targets write and
    // sync a file for every input.
    static QTemporaryDir dir((QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                                   : QDir::tempPath())
                             + QStringLiteral("/corvale-fuzz-XXXXXX"));
    Check(dir.isValid(), "a private folder for the run");
    return dir.path();
}

QString FilePath(const QString& name)
{
    return Folder() + QLatin1Char('/') + name;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    Check(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "the fuzz folder is writable");
    Check(f.write(bytes) == bytes.size(), "the whole input is written");
}

QByteArray ReadFile(const QString& path)
{
    // A file that can't be opened reads as empty, the same as an empty file.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Bytes(const uint8_t* data, size_t size)
{
    // Copies the bytes, so the result stays valid after the fuzzer's buffer is gone.
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

QString CatalogueConnect()
{
    return QStringLiteral(";pwd=") + CataloguePassword;
}

QString FreshCatalogue(const QString& name)
{
    const QString pristine = FilePath(QStringLiteral("pristine.cdb"));
    // True only for the first call in a run, as the folder is new for each process; later calls go
    // straight to the copy.
    if (!QFile::exists(pristine)) {
        catalog::WriteEmptyCatalog(pristine, CataloguePassword);
        dao::DatabasePtr db = dao::DBEngine().OpenDatabase(pristine, true, false, CatalogueConnect());
        db->Execute(QStringLiteral("INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, "
                                   "idmediatype, iddevicetype, label, rating, NumTracks) VALUES (1, 'A Night at the "
                                   "Opera', 1, 1, 1, 1, 1, 1, 1, 'OPERA', 90, 2)"));
        db->Execute(QStringLiteral("INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, "
                                   "idmediatype, iddevicetype, label, rating) VALUES (2, 'Disk [Tools]*', 2, 1, 2, 1, "
                                   "1, 1, 1, 'TOOLS', 50)"));
        // Both tracks belong to title 1, matching its NumTracks of 2; title 2 has no track rows
        // and leaves NumTracks unset.
        db->Execute(QStringLiteral("INSERT INTO Tracks VALUES (1, 0, 'Death on Two Legs')"));
        db->Execute(QStringLiteral("INSERT INTO Tracks VALUES (1, 1, 'Bohemian Rhapsody')"));
        db->Close();
    }
    const QString path = FilePath(name);
    // QFile::copy refuses to overwrite, so a copy left by an earlier call under this name must go
    // first.
    QFile::remove(path);
    Check(QFile::copy(pristine, path), "the catalogue is copied");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

void Check(bool ok, const char* what)
{
    // A plain test rather than assert, so the properties are also checked in builds that define
    // NDEBUG.
    if (ok)
        return;
    std::fprintf(stderr, "property does not hold: %s\n", what);
    std::abort();
}

} // namespace fuzz
