#pragma once

#include <QString>
#include <QStringList>

// What start-up mends in the catalogue's files after a crash, a removed or
// replaced catalogue, or an interrupted upgrade.

// The logs SQLite would lay over the catalogue at path.
QStringList CatalogLogFiles(const QString& catalog);

// Moves each existing log of the catalogue aside (to a name SQLite never
// reads) and tells the user; returns whether any was there.
bool SetAsideForeignLogs(const QString& catalog);

// Puts the compaction file in the place of the missing catalogue and tells
// the user; returns false when there is none.
bool RestoreCompactedCatalog(const QString& compacted, const QString& catalog);

// Removes a compaction file (and its journal) that an earlier run left.
void RemoveStaleCompaction(const QString& compacted);
