#pragma once

#include <QString>

// Where the two CD players keep what they know, found the same way by the
// import and the export window.
namespace playerplaces {

// "cdplayer.ini" in the Windows directory.
QString CdPlayerIniPath();
// The file is there to read and write: an existing regular file.
bool CdPlayerIniExists(const QString& path);

// The Deluxe CD Player's database from its data source in the registry:
// DBQ alone when it is an absolute path, else DefaultDir and DBQ joined.
// Empty when the data source or either value cannot be read.
QString DeluxeDatabasePath();
// The database is offered: a path was found and names an existing file.
bool DeluxeDatabaseExists(const QString& path);

}  // namespace playerplaces
