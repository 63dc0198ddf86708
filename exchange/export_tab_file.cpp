/*
 * Writes the export set to a TAB-delimited file chosen by the user. This method handles the file
 * name, the order of the steps and the messages, while WriteTabLines makes the lines from the
 * rows, their columns and the loaded tracks.
 */
#include "exchange/export_window.h"

#include "exchange/tab_export_lines.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"

void frmExport::ExportToTabFile(int32_t& lTitleCount)
{
    ExportTextFile out;
    if (!ChooseExportFile(QStringLiteral("Export cd-titles to a TAB-delimited file"), QStringLiteral("txt"),
                          QStringLiteral("Textfiles (*.txt)|*.txt|All Files (*.*)|*.*")))
        return;

    try {
        SetMousePointer(vbHourglass);
        out.Open(m_sFileName);
        // WriteTabLines is handed m_tracks, so the tracks must be loaded before it is called.
        loadTracks(true);
        WriteTabLines(m_rsExport->Rows(), TabColumns(*m_rsExport), m_tracks, out);
        // Belongs inside the try: closing writes out the remaining text and renames the file, and
        // either can still fail.
        out.Close();
    } catch (const RtError&) {
        out.Abandon();
        MsgBox(QStringLiteral("Could not export to file ") + m_sFileName + QStringLiteral("!"), vbExclamation);
        return;
    }

    if (m_bShowSummary) {
        const QString text = lTitleCount == 1
                                 ? QStringLiteral("1 title has been exported to file '") + m_sFileName +
                                       QStringLiteral("'.")
                                 : QString::number(lTitleCount) +
                                       QStringLiteral(" titles have been exported to file '") + m_sFileName +
                                       QStringLiteral("'.");
        MsgBox(text, vbInformation, QStringLiteral("Export to TAB-delimited File Results"));
    }
}
