/*
 * Puts a copy of a catalogue where the program expects its own and opens it, either through the
 * main window or through the database layer alone. Both ways set the program folder and reset the
 * shared state before anything is opened. Each start needs its matching stop, because the folder
 * and the shared state are global to the process.
 */
#include "bench_window.h"

#include "catalog_generator.h"
#include "core/catalog_db.h"
#include "core/main_window.h"
#include "core/shared_state.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/events.h"
#include "platform/sys/settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace bench {
namespace {
// Owned here because the window works on the copy inside it until StopMainWindow; destroying the
// object deletes the folder.
std::unique_ptr<QTemporaryDir> g_programFolder;
}

frmMain& StartMainWindow(const QString& catalogPath)
{
    UsePrivateHome();
    Forms::SetLastFormUnloadedHandler([] {});
    g_programFolder = std::make_unique<QTemporaryDir>();
    QFile::copy(catalogPath, g_programFolder->filePath(QStringLiteral("data.cdb")));
    ResetSharedState();
    SetAppPath(g_programFolder->path());
    return Forms::Get<frmMain>();
}

void StopMainWindow()
{
    // Set before the forms go, so that their unloading already finds it.
    gAbortStartup = true;
    for (Form* f : Forms::Loaded())
        Forms::Unload(*f);
    // Pending events are handled while the shared state and the folder still exist; the folder
    // goes last.
    DoEvents();
    ResetSharedState();
    SetAppPath(QString());
    g_programFolder.reset();
}

void OpenCatalogCopy(const QString& catalogPath, const QString& folder)
{
    SetAppPath(folder);
    QFile::copy(catalogPath, CatalogFilePath());
    ResetSharedState();
    // Path and password are set after the reset and before the open, which takes no arguments and
    // finds them in the shared state.
    gDatabasePath = CatalogFilePath();
    gDatabasePassword = settings::DatabasePassword();
    OpenMainDatabase();
}

void CloseCatalogCopy()
{
    ResetSharedState();
    SetAppPath(QString());
}

} // namespace bench
