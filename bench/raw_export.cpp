/*
 * Reads a copied catalogue directly through SQLite and turns its columns into the text the exports
 * write. A caller opens the copy, prepares its own statement on that handle, looks up column
 * indexes by table and name, and then reads each row by index. The caller closes the returned
 * handle. The finished text goes to a file that can be compared byte for byte with the program's.
 */
#include "raw_export.h"

#include "platform/dao/shifted_vfs.h"
#include "platform/dao/text_rules.h"
#include "platform/runtime/codepage.h"
#include "platform/sys/settings.h"

#include <QFile>

#include <cstdio>

namespace bench::raw {

const char* const kAllTitles =
    "Select * from title,vendor,platform,type,specific,mediatype where title.idvendor = vendor.idvendor and "
    "title.idplatform = platform.idplatform and title.idtype = type.idtype and title.idspecific = "
    "specific.idspecific and title.idmediatype = mediatype.idmediatype order by platform.nmplatform, title.nmcd";

sqlite3* OpenCopy(const QString& catalog, const QString& copy)
{
    // QFile::copy does not overwrite, so a copy left by an earlier call goes first.
    QFile::remove(copy);
    QFile::copy(catalog, copy);
    sqlite3* db = nullptr;
    sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, dao::detail::ShiftedVfsName());
    dao::detail::RegisterTextRules(db);
    return db;
}

int ColumnOf(sqlite3_stmt* stmt, const char* table, const char* name)
{
    // The joined tables repeat names such as idplatform, so the table name must match too.
    for (int i = 0; i < sqlite3_column_count(stmt); ++i)
        if (qstrcmp(sqlite3_column_table_name(stmt, i), table) == 0 && qstrcmp(sqlite3_column_name(stmt, i), name) == 0)
            return i;
    std::fprintf(stderr, "no column %s.%s\n", table, name);
    return 0;
}

QString Text(sqlite3_stmt* stmt, int column)
{
    const int bytes = sqlite3_column_bytes(stmt, column);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text || (bytes == 1 && text[0] == 0))
        return {};
    return QString::fromUtf8(text, bytes);
}

QString Number(sqlite3_stmt* stmt, int column)
{
    // SQLite reads Null as 0, so without this test a missing number would come out as "0".
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
        return {};
    return QString::number(sqlite3_column_int64(stmt, column));
}

QHash<int, QStringList> TrackNames(sqlite3* db)
{
    QHash<int, QStringList> names;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "select idcd, TrackName from Tracks order by idcd, TrackID", -1, &stmt, nullptr);
    // The query's order keeps each list in track order; a title without tracks gets no entry.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        names[sqlite3_column_int(stmt, 0)] << Text(stmt, 1);
    sqlite3_finalize(stmt);
    return names;
}

void WriteFile(const QString& path, const QString& text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(EncodeAnsi(text, settings::CodePage()));
}

void CompareFiles(const QString& program, const QString& raw)
{
    QFile a(program), b(raw);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return;
    if (a.readAll() != b.readAll())
        std::fprintf(stderr, "the raw twin's file differs from the program's: %s %s\n", qPrintable(program),
                     qPrintable(raw));
    else
        std::fprintf(stderr, "the raw twin wrote the program's bytes\n");
}

} // namespace bench::raw
