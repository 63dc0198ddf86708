#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

// The raw twins of the exports: SQLite read directly on a copy of the same
// catalogue (same schema, same indexes), the same bytes written.
namespace bench::raw {

// Every title, as the export's "all folders" set orders it.
extern const char* const kAllTitles;

sqlite3* OpenCopy(const QString& catalog, const QString& copy);

// The column of a result by its table and name.
int ColumnOf(sqlite3_stmt* stmt, const char* table, const char* name);
// A text column as the exports write it: Null and the empty-text marker give "".
QString Text(sqlite3_stmt* stmt, int column);
// A number column: decimal, "" for Null.
QString Number(sqlite3_stmt* stmt, int column);

// Every title's track names in TrackID order, read in one pass.
QHash<int, QStringList> TrackNames(sqlite3* db);

// Writes the text in the catalogue's code page.
void WriteFile(const QString& path, const QString& text);

// Reports on stderr when the two files differ.
void CompareFiles(const QString& program, const QString& raw);

} // namespace bench::raw
