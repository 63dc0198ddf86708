#pragma once

#include <QString>

class frmMain;

namespace bench {

// Starts the real main window on a copy of the catalogue (as "data.cdb" in
// a private program folder): the whole start-up up to the first listed
// folder.
frmMain& StartMainWindow(const QString& catalogPath);
// Closes it without the exit's compaction.
void StopMainWindow();

// Opens a copy of the catalogue as the program does, without a window: as
// "data.cdb" in the folder, which becomes the program folder.
void OpenCatalogCopy(const QString& catalogPath, const QString& folder);
// Lets go of it and of the program folder.
void CloseCatalogCopy();

} // namespace bench
