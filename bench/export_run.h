#pragma once

#include <QString>

#include <initializer_list>

// Exports through the real export window over the 30,000-title collection,
// as a user runs them: every folder, one file destination, the save dialog
// answered, the summary at the end.
namespace bench {

// The collection: 30,000 titles over the five platforms, five tracks each.
QString ExportCatalog();

// Runs one export of every title to the file destination (0 HTML page, 2 TAB
// file) with exactly these fields ticked, the file saved at path; returns the
// seconds from OK to the summary, less the time the save dialog stood open
// for its answer. The main window must be started.
double TimedFileExport(int destination, const QString& path, std::initializer_list<int> fields);

// The process's peak resident memory in MB since the last reset.
double PeakResidentMB();
// The process's resident memory in MB now.
double ResidentMB();
void ResetPeakResident();

} // namespace bench
