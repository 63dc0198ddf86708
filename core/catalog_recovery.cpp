#include "core/catalog_recovery.h"

#include "core/startup_status.h"
#include "platform/runtime/dialogs.h"
#include "platform/sys/files.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

constexpr int AnyAttributes = vbReadOnly | vbHidden | vbSystem | vbArchive;

bool renameFile(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
    return !ec;
}

QString freeNameFor(const QString& log)
{
    QString aside = log + QStringLiteral(".stale");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = log + QStringLiteral(".stale") + QString::number(n);
    return aside;
}

} // namespace

QStringList CatalogLogFiles(const QString& catalog)
{
    // SQLite names the logs after the file a link points at.
    const QString canonical = QFileInfo(catalog).canonicalFilePath();
    const QString base = canonical.isEmpty() ? catalog : canonical;
    return {base + QStringLiteral("-wal"), base + QStringLiteral("-shm"), base + QStringLiteral("-journal")};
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
    if (QFileInfo::exists(compacted) || QFileInfo(compacted).isSymLink())
        QFile::remove(compacted);
}
