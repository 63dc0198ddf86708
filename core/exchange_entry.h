#pragma once

#include <functional>

// Where the main window enters the exchange windows: the import and export
// windows and the download window's update. They are filled in by the
// exchange part of the program when it provides those windows; until then
// Import and Export open nothing and an update finds nothing. Core names no
// exchange window: this is the one way between them.
struct ExchangeEntry {
    // Opens the import window (frmImport) modally.
    std::function<void()> showImport;
    // Opens the export window (frmExport) modally.
    std::function<void()> showExport;
    // frmDownload.Update: true when a newer release was found, the user
    // agreed and the updater was downloaded completely, its path in
    // gUpdaterPath; false in every other case.
    std::function<bool()> downloadUpdate;
    // Ends a running update's download as its Cancel does and lets the
    // update go no further.
    std::function<void()> cancelUpdate;
    // Unload the download, export and import windows when they are loaded;
    // the main window's Unload calls them in its order of windows.
    std::function<void()> unloadDownload;
    std::function<void()> unloadExport;
    std::function<void()> unloadImport;
    // Brings a running update's download window to the front.
    std::function<void()> showUpdate;
};

ExchangeEntry& Exchange();
