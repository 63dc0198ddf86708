#pragma once

#include "platform/dao/shifted_vfs.h"
#include "platform/dao/text_rules.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sqlite3.h>

// What the raw twins of the imports do straight on SQLite: open a catalogue
// copy for writing through the catalogue's own VFS and text rules, prepare
// statements kept for the run, bind texts as UTF-8.
namespace bench::raw {

inline sqlite3* OpenWritable(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, dao::detail::ShiftedVfsName());
    dao::detail::RegisterTextRules(db);
    return db;
}

inline sqlite3_stmt* Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    return stmt;
}

inline void BindText(sqlite3_stmt* stmt, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace bench::raw
