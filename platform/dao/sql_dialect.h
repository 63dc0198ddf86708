#pragma once

#include <QString>

#include <optional>

// The engine's SQL dialect, turned into statements SQLite runs with the same
// result: True/False as -1/0, #date# literals as day numbers, "text" as a
// string, "DELETE * FROM", column definitions with COUNTER, MEMO and TEXT(n)
// (each text column gets the engine's collation and its size is enforced).
// LIKE patterns written in the statement are checked here, since SQLite
// would only meet them when a row is tested.
namespace dao::detail {

struct Statement {
    enum Kind { Select, Insert, Update, Delete, Alter, Create, Drop, Other };
    Kind kind = Other;
    QString sql;
    bool changesSchema() const { return kind == Alter || kind == Create || kind == Drop; }
};

// Raises 3075 for a malformed LIKE pattern.
Statement Translate(const QString& text);

// A bare table name given as a recordset's source becomes "SELECT * FROM name".
std::optional<QString> TableSource(const QString& source);

// For "SELECT <columns> FROM <one table> [WHERE ...] [ORDER BY ...]": the
// table, and the statement with the row's rowid put in front of the columns,
// so that its rows can be written back.
struct SingleTableSelect {
    QString table;
    QString sqlWithRowid;
};
std::optional<SingleTableSelect> AsSingleTableSelect(const QString& translatedSql);

} // namespace dao::detail
