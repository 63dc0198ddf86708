#include "core/catalog_recovery.h"

#include "core/startup_status.h"
#include "platform/dao/file_header.h"
#include "platform/runtime/dialogs.h"
#include "platform/sys/files.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

namespace {

constexpr int AnyAttributes = vbReadOnly | vbHidden | vbSystem | vbArchive;

// Reports failure as false and does not throw. On POSIX systems an existing target is replaced, so
// the caller must pick a free name or know that the target is missing.
bool renameFile(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
    return !ec;
}

QString basePath(const QString& catalog)
{
    // SQLite names the logs after the file a link points at.
    const QString canonical = QFileInfo(catalog).canonicalFilePath();
    // The canonical path is empty when the catalogue does not exist, as when InstallCatalogFile
    // clears old logs before copying the template.
    return canonical.isEmpty() ? catalog : canonical;
}

QString runRecordPath(const QString& catalog)
{
    return basePath(catalog) + QStringLiteral("-run");
}

QString freeNameFor(const QString& log)
{
    QString aside = log + QStringLiteral(".stale");
    // data.cdb-wal becomes data.cdb-wal.stale, or data.cdb-wal.stale2 if that is taken. The link
    // test is needed because exists() is false for a link whose target is gone.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = log + QStringLiteral(".stale") + QString::number(n);
    return aside;
}

} // namespace

QStringList CatalogLogFiles(const QString& catalog)
{
    const QString base = basePath(catalog);
    return {base + QStringLiteral("-wal"), base + QStringLiteral("-shm"), base + QStringLiteral("-journal")};
}

bool CatalogHasLogs(const QString& catalog)
{
    for (const QString& log : CatalogLogFiles(catalog))
        if (QFileInfo::exists(log))
            return true;
    return false;
}

QByteArray CatalogRunMark(const QString& catalog)
{
    return ReadBytes(catalog, dao::detail::RunMarkOffset, dao::detail::RunMarkLength);
}

void RestoreCatalogRunMark(const QString& catalog, const QByteArray& mark)
{
    // A mark of the wrong length, such as the empty one kept when no file was read, is ignored.
    if (mark.size() == dao::detail::RunMarkLength && CatalogRunMark(catalog) != mark)
        WriteBytes(catalog, dao::detail::RunMarkOffset, mark);
}

bool LogsBelongToCatalog(const QString& catalog)
{
    const QByteArray mark = CatalogRunMark(catalog);
    QFile record(runRecordPath(catalog));
    // With no record to compare, only a mark that is still all zeros lets the logs count as the
    // file's own.
    if (!record.open(QIODevice::ReadOnly))
        return mark == QByteArray(dao::detail::RunMarkLength, '\0');
    // Asks for one byte more than a mark has, so a record that is too long compares unequal and
    // does not match by its beginning.
    return record.read(dao::detail::RunMarkLength + 1) == mark;
}

void MarkCatalogRun(const QString& catalog)
{
    QByteArray mark(dao::detail::RunMarkLength, '\0');
    // fillRange counts 32-bit words, hence the division by 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(mark.data()), dao::detail::RunMarkLength / 4);
    // The record first: with no log there, a stop between the two writes
    // leaves nothing to judge.
    QSaveFile record(runRecordPath(catalog));
    if (!record.open(QIODevice::WriteOnly))
        return;
    record.write(mark);
    // If the record cannot be stored, the file keeps its old mark; a new one without its record
    // would make this run's logs look foreign at the next start.
    if (!record.commit())
        return;
    WriteBytes(catalog, dao::detail::RunMarkOffset, mark);
}

void RemoveCatalogRunRecord(const QString& catalog)
{
    if (!CatalogHasLogs(catalog))
        QFile::remove(runRecordPath(catalog));
}

bool IsCatalogFile(const QString& catalog)
{
    return dao::detail::IsCatalogStart(ReadBytes(catalog, 0, dao::detail::HeaderSize + 16));
}

bool SetAsideForeignLogs(const QString& catalog)
{
    QStringList moved;
    for (const QString& log : CatalogLogFiles(catalog)) {
        if (!QFileInfo::exists(log))
            continue;
        const QString aside = freeNameFor(log);
        // A log that cannot be moved must not be applied either.
        if (renameFile(log, aside) || QFile::remove(log))
            moved << QDir::toNativeSeparators(aside);
    }
    // One message after the loop covers all the logs, and a start with nothing to set aside stays
    // silent.
    if (moved.isEmpty())
        return false;
    PrepareForStartupQuestion();
    MsgBox(QStringLiteral("Corvale found changes beside the database ") + catalog
               + QStringLiteral(" that belong to another database. They were not applied and have been moved to ")
               + moved.join(QStringLiteral(", ")) + QLatin1Char('.'),
           vbExclamation, QStringLiteral("Database changes set aside"));
    return true;
}

bool RestoreCompactedCatalog(const QString& compacted, const QString& catalog)
{
    if (!FileExists(compacted, AnyAttributes))
        return false;
    // The header is written last: without a signature the copy is unfinished.
    const QByteArray signature = ReadBytes(compacted, 4, 15);
    if (signature != QByteArray("Standard Jet DB") && signature != QByteArray("Standard Jet DF"))
        return false;
    // The caller has found the catalogue missing; otherwise this would replace it. When the rename
    // fails the copy stays where it is and InstallCatalogFile turns to the template.
    if (!renameFile(compacted, catalog))
        return false;
    QFile::remove(compacted + QStringLiteral("-journal"));
    PrepareForStartupQuestion();
    MsgBox(QStringLiteral("The database ") + catalog
               + QStringLiteral(" was missing. Corvale has restored it from ") + compacted
               + QStringLiteral(", the copy an interrupted compaction left behind."),
           vbInformation, QStringLiteral("Database restored"));
    return true;
}

void RemoveStaleCompaction(const QString& compacted)
{
    QFile::remove(compacted + QStringLiteral("-journal"));
    // The link test also catches a dangling link, which exists() does not see; remove deletes the
    // link itself, not its target.
    if (QFileInfo::exists(compacted) || QFileInfo(compacted).isSymLink())
        QFile::remove(compacted);
}
