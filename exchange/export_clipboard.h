#pragma once

#include "exchange/export_titles.h"

#include <QString>

#include <functional>

// What the clipboard report gives back.
struct ClipboardReportResult : ExportOutcome {
    // The runtime error that stopped the report, 0 when it was placed.
    int error = 0;
    QString description;
};

// The plain-text report of the titles with the ticked fields, as Unicode
// text: nothing of it passes through a code page.
QString ClipboardReport(ExportTitles& titles, const ExportFields& fields);

// Composes the report and hands it to place (the clipboard). An error of
// either is given back.
ClipboardReportResult ExportClipboardReport(ExportTitles& titles, const ExportFields& fields,
                                            const std::function<void(const QString&)>& place);
