#pragma once

#include "exchange/export_titles.h"

#include <QString>

// The HTML page: the titles grouped by platform with the ticked fields,
// replacing the file at path only once it is whole. The page is written in
// the configured code page, says so in its head, and carries every other
// character as a character reference, so nothing is replaced.
ExportFileResult ExportHtmlPage(ExportTitles& titles, const QString& path, const ExportFields& fields);
