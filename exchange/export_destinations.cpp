// The export window's destinations: each runs its unit over the chosen
// titles and shows the boxes of its result.

#include "exchange/export_window.h"

#include "exchange/export_clipboard.h"
#include "exchange/export_deluxe.h"
#include "exchange/export_html.h"
#include "exchange/export_tab_file.h"
#include "platform/forms/app.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/strings.h"
#include "platform/sys/paths.h"

namespace {

// Only a count of exactly 1 takes the singular sentence; 12 gives "12 titles have been exported to
// file", and the path is put in unchanged.
QString exportedToFile(int32_t count, const QString& path)
{
    return count == 1 ? QStringLiteral("1 title has been exported to file '") + path + QStringLiteral("'.")
                      : QString::number(count) + QStringLiteral(" titles have been exported to file '") + path +
                            QStringLiteral("'.");
}

} // namespace

// A cancelled dialog, or rows that cannot be walked, ends the method before anything is written.
// lTitleCount is only worded into the summary; the page itself takes its count from m_titles.
void frmExport::ExportToHtml(int32_t& lTitleCount)
{
    if (!ChooseExportFile(QStringLiteral("Enter a name for the HTML-file"), QStringLiteral("html"),
                          QStringLiteral("Internetfiles (*.html,*.htm)|*.html;*.htm")))
        return;
    // Stays on through the returns below, as runDestination puts the arrow back when the method
    // ends or throws.
    SetMousePointer(vbHourglass);
    const ExportFileResult result = ExportHtmlPage(*m_titles, m_sFileName, tickedFields());
    // Runs before the error check, so for a failed export too; ExportHtmlPage leaves the count at
    // 0, so nothing is added to the "?" total.
    noteReplaced(result);
    if (!result.Written()) {
        MsgBox(QStringLiteral("Could not export to file ") + m_sFileName + QStringLiteral("!"), vbExclamation);
        return;
    }
    if (m_bShowSummary)
        MsgBox(exportedToFile(lTitleCount, m_sFileName), vbInformation, QStringLiteral("Export to File Results"));
    if (m_bOpenHtml)
        ShellOpenFile(m_sFileName);
}

void frmExport::ExportToClipboard(int32_t& lTitleCount)
{
    // Passes the clipboard in as a callback that empties it before setting the text.
    const ClipboardReportResult result = ExportClipboardReport(*m_titles, tickedFields(), [](const QString& text) {
        Clipboard::Clear();
        Clipboard::SetText(text);
    });
    noteReplaced(result);
    // Unlike the file units, this result carries a description next to the number, and both go in
    // the box. Returning here keeps the success summary from following an error.
    if (result.error != 0) {
        MsgBox(QStringLiteral("Error ") + QString::number(result.error) + QStringLiteral(": ") + result.description,
               vbExclamation, QStringLiteral("Error exporting to clipboard"));
        return;
    }
    if (m_bShowSummary) {
        MsgBox(lTitleCount == 1 ? QStringLiteral("1 title has been exported to the clipboard.")
                                : QString::number(lTitleCount) +
                                      QStringLiteral(" titles have been exported to the clipboard."),
               vbInformation, QStringLiteral("Export to Clipboard Results"));
    }
}

void frmExport::ExportToTabFile(int32_t& lTitleCount)
{
    if (!ChooseExportFile(QStringLiteral("Export cd-titles to a TAB-delimited file"), QStringLiteral("txt"),
                          QStringLiteral("Textfiles (*.txt)|*.txt|All Files (*.*)|*.*")))
        return;
    SetMousePointer(vbHourglass);
    // No tickedFields() here: the columns come from the recordset, so ticks on the Fields tab do
    // not change this file.
    const ExportFileResult result = ExportTabFile(*m_titles, m_sFileName);
    noteReplaced(result);
    if (!result.Written()) {
        MsgBox(QStringLiteral("Could not export to file ") + m_sFileName + QStringLiteral("!"), vbExclamation);
        return;
    }
    if (m_bShowSummary) {
        MsgBox(exportedToFile(lTitleCount, m_sFileName), vbInformation,
               QStringLiteral("Export to TAB-delimited File Results"));
    }
}

// lTitleCount covers all chosen titles, while this export tries only audio titles with a disc id,
// so the summary takes its numbers from the result.
void frmExport::ExportToDeluxeCdPlayer(int32_t& lTitleCount)
{
    (void)lTitleCount;
    // Counted per run, so a second OK in the same window reports its own titles.
    const DeluxeExportResult result = ExportDeluxeDatabase(*m_titles, m_sDeluxeDb);
    noteReplaced(result);
    m_iDeluxeTried = result.tried;
    m_iDeluxeSkipped = result.skipped;
    // NotOpened and Failed return after their box, so neither is followed by the summary or by the
    // count of refused discs.
    switch (result.stop) {
    case DeluxeExportResult::Stop::NotOpened:
        MsgBox(QStringLiteral("There was a problem loading de database of the Deluxe CD-Player.") + vbCr + vbCr +
                   QStringLiteral("New titles cannot be added, please verify that the ") +
                   QStringLiteral("Deluxe-database is not missing or corrupted."),
               vbExclamation);
        return;
    case DeluxeExportResult::Stop::Failed:
        MsgBox(QStringLiteral("An error occured during the process."), vbExclamation,
               QStringLiteral("Unable to continue"));
        return;
    case DeluxeExportResult::Stop::None: break;
    }
    if (result.trackExisted) {
        MsgBox(QStringLiteral("Some tracknames could not be added because they allready existed in the Deluxe "
                              "Database.") +
                   vbCrLf +
                   QStringLiteral("If you wish to replace the tracknames in de Deluxe Database, you might want to "
                                  "select the option to overwrite duplicates."),
               vbInformation, QStringLiteral("Some tracks allready existed in the Deluxe Database"));
    }
    // With 12 tried and 3 already held, the box says 12 title(s) and "Of those 3". Refused discs
    // are not among the 3; they have their own box below.
    if (m_bShowSummary) {
        MsgBox(QStringLiteral("Tried to export ") + QString::number(m_iDeluxeTried) +
                   QStringLiteral(" title(s) to the Deluxe Database.") + QStringLiteral("Of those ") +
                   QString::number(m_iDeluxeSkipped) + QStringLiteral(" went wrong because of duplicates."),
               vbInformation, QStringLiteral("Export to Deluxe CD-Player Results"));
    }
    // Shown even when the summary is switched off, as is the box about existing tracks.
    if (result.failed > 0) {
        MsgBox(QString::number(result.failed) + QStringLiteral(" title(s) could not be written to the Deluxe Database."),
               vbExclamation, QStringLiteral("Export to Deluxe CD-Player Results"));
    }
}
