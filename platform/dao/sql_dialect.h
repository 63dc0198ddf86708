#pragma once

#include "platform/runtime/variant.h"

#include <QString>

#include <optional>
#include <vector>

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

// A table or column name as SQLite reads a name, whatever it holds.
QString QuoteName(const QString& name);

// For "SELECT <columns> FROM <one table> [WHERE ...] [ORDER BY ...]": the
// table, and the statement with the row's rowid put in front of the columns,
// so that its rows can be written back.
struct SingleTableSelect {
    QString table;
    QString sqlWithRowid;
};
std::optional<SingleTableSelect> AsSingleTableSelect(const QString& translatedSql);

// For "SELECT ... FROM <names> ... ORDER BY <column> [ASC|DESC], ..." whose
// order names columns only and ends the statement, over a FROM list of plain
// table names: the statement without its order, the terms and the tables, so
// that the engine can sort the rows itself.
struct OrderTerm {
    QString table;   // "" when the column is named alone
    QString column;
    bool descending = false;
};
struct OrderedSelect {
    QString sqlWithoutOrder;
    std::vector<OrderTerm> terms;
    std::vector<QString> tables;
};
std::optional<OrderedSelect> AsOrderedSelect(const QString& translatedSql);

// A select without its order (as AsOrderedSelect gives it) with a condition
// added to its WHERE, so that a share of its rows can be read on its own;
// nothing when one row of the result could depend on other rows (DISTINCT,
// grouping, a function or subquery among the columns, which may aggregate)
// or the text holds a comment the condition could fall into.
std::optional<QString> WithRowCondition(const QString& sqlWithoutOrder, const QString& condition);

// A translated statement with the values it compares with or stores (after
// a top-level WHERE or SET, in VALUES) as "?" marks, so that statements that
// differ only in those values share one prepared statement. marks holds, for
// every "?" in order, the value taken out of the text, or nothing for a mark
// the caller's own values fill. A statement with numbered or named marks
// stays as it is.
struct ValueMarks {
    QString sql;
    std::vector<std::optional<Variant>> marks;
    // The values for every mark: the ones taken out, the caller's in their
    // places (those left over go at the end, for the count check to refuse).
    std::vector<Variant> values(const std::vector<Variant>& given) const;
};
ValueMarks MarkValues(const QString& translatedSql, Statement::Kind kind);

} // namespace dao::detail
