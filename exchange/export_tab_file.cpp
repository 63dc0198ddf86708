/*
 * Writes the titles as TAB-delimited lines into a replacing text file and turns a runtime error
 * into the result's error number.
 */
#include "exchange/export_tab_file.h"

#include "exchange/export_text_file.h"
#include "exchange/tab_export_lines.h"
#include "platform/runtime/error.h"

ExportFileResult ExportTabFile(ExportTitles& titles, const QString& path)
{
    ExportFileResult result;
    ExportTextFile out;
    try {
        out.Open(path);
        const ExportTracks tracks = titles.LoadTracks(true);
        result.replacedTitles = WriteTabLines(titles.Rows().Rows(), TabColumns(titles.Rows()), tracks, out);
        out.Close();
    } catch (const RtError& e) {
        out.Abandon();
        result.error = e.number();
        // Close may fail after the count was set; without a file no title counts as replaced.
        result.replacedTitles = 0;
    }
    return result;
}
