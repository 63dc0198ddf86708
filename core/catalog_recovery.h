#pragma once

#include <QString>
#include <QStringList>

// What start-up mends in the catalogue's files after a crash, a removed or
// replaced catalogue, or an interrupted upgrade.

// The logs SQLite would lay over the catalogue at path.
QStringList CatalogLogFiles(const QString& catalog);

// Whether any log of the catalogue is there.
bool CatalogHasLogs(const QString& catalog);

// Whether the logs were written by the run whose mark the catalogue carries:
// the mark in its header page equals the record kept beside it. A file never
// marked, without a record, counts as the logs' own.
bool LogsBelongToCatalog(const QString& catalog);

// Gives the catalogue, which has no log, a new mark and the record of it.
void MarkCatalogRun(const QString& catalog);

// Removes the record of the run mark: without a log it has nothing to judge.
void RemoveCatalogRunRecord(const QString& catalog);

// Whether the file is a catalogue that can be opened, in use or at rest:
// nothing may be written into any other file.
bool IsCatalogFile(const QString& catalog);

// The catalogue's mark as it is, and a way to put an old one back.
QByteArray CatalogRunMark(const QString& catalog);
void RestoreCatalogRunMark(const QString& catalog, const QByteArray& mark);

// Moves each existing log of the catalogue aside (to a name SQLite never
// reads) and tells the user; returns whether any was there.
bool SetAsideForeignLogs(const QString& catalog);

// Puts the compaction file in the place of the missing catalogue and tells
// the user; returns false when there is none.
bool RestoreCompactedCatalog(const QString& compacted, const QString& catalog);

// Removes a compaction file (and its journal) that an earlier run left.
void RemoveStaleCompaction(const QString& compacted);
