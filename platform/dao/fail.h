#pragma once

#include <QString>

struct sqlite3;

namespace dao::detail {

// Sources the engine's errors carry.
inline const QString SrcEngine = QStringLiteral("DAO.DBEngine");
inline const QString SrcDatabase = QStringLiteral("DAO.Database");
inline const QString SrcRecordset = QStringLiteral("DAO.Recordset");
inline const QString SrcField = QStringLiteral("DAO.Field");

// Records the error as the engine's error list and raises it.
[[noreturn]] void Fail(int number, const QString& source, const QString& arg = {});

// Raises the engine's error for a SQLite failure. sql is the statement (for
// the syntax texts), path the file (for the open texts).
[[noreturn]] void FailSqlite(sqlite3* db, int rc, const QString& source, const QString& sql = {},
                             const QString& path = {});

} // namespace dao::detail
