#pragma once

#include "exchange/export_titles.h"

#include <QString>

// The TAB-delimited file: one line per title in the configured code page,
// replacing the file at path only once it is whole. A title holding
// characters the code page lacks is written with "?" for them and counted
// in replacedTitles.
ExportFileResult ExportTabFile(ExportTitles& titles, const QString& path);
