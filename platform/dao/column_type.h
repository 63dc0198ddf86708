#pragma once

#include "platform/runtime/variant.h"

#include <QString>

struct sqlite3_stmt;

// What a column holds, read from its declared type, and the conversions of
// values into it and out of it.
namespace dao::detail {

struct ColumnType {
    int type = 0;          // dbText, dbLong, ...; 0 for an expression without a declared type
    int size = 0;          // characters of a text column; 0 for memo and numbers
    bool counter = false;  // the table's automatically numbered key
};

ColumnType ParseDeclaredType(const char* declared);

// The field's Size as the engine reports it.
int FieldSize(const ColumnType& t);

// A stored SQLite value as the column's type gives it.
Variant FromStored(int storageClass, long long i, double d, const char* text, int bytes, const ColumnType& t);

// A value assigned to a field, converted to the column's type: 3163 when a
// text is too long, 3421 when it cannot be converted, 3349 when a number
// does not fit.
Variant ToColumn(const Variant& value, const ColumnType& t);

// Binds a converted value (Boolean as -1/0, dates as day numbers, texts with
// their exact length so that a NUL character survives).
void BindValue(sqlite3_stmt* stmt, int index, const Variant& value);

// Characters as the size rule counts them.
int TextLength(const QString& text);

} // namespace dao::detail
