#pragma once

#include "platform/dao/shifted_vfs.h"
#include "platform/dao/text_rules.h"

#include <QString>

#include <sqlite3.h>

// SQLite's full check of a closed catalogue file: "ok", or its first findings.
inline QString IntegrityCheck(const QString& path)
{
    sqlite3* db = nullptr;
    QString verdict = QStringLiteral("cannot open");
    const QByteArray name = path.toUtf8();
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, dao::detail::ShiftedVfsName()) == SQLITE_OK) {
        // The look-up indexes are ordered by the catalogue's own collation.
        dao::detail::RegisterTextRules(db);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(5)", -1, &stmt, nullptr) == SQLITE_OK) {
            verdict.clear();
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
                verdict += (verdict.isEmpty() ? QString() : QStringLiteral("; "))
                           + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            if (rc != SQLITE_DONE)
                verdict += QStringLiteral(" (") + QString::fromUtf8(sqlite3_errstr(rc)) + QLatin1Char(')');
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return verdict;
}
