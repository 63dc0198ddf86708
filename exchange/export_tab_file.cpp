#include "exchange/export_window.h"

#include "core/shared_state.h"
#include "exchange/tab_line.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"

namespace {


// A number column: decimal, or empty when the catalogue holds no value.
QString numberColumn(const Variant& value)
{
    return HasExportValue(value) ? QString::number(CLng(value)) : QString();
}

} // namespace

void frmExport::ExportToTabFile(int32_t& lTitleCount)
{
    ExportTextFile out;
    if (!ChooseExportFile(QStringLiteral("Export cd-titles to a TAB-delimited file"), QStringLiteral("txt"),
                          QStringLiteral("Textfiles (*.txt)|*.txt|All Files (*.*)|*.*")))
        return;

    try {
        SetMousePointer(vbHourglass);
        out.Open(m_sFileName);
        while (!m_rsExport->Eof()) {
            const bool audio = CLng(field(QStringLiteral("platform.idplatform"))) == AudioPlatformId;
            QString tracks;
            const Variant numTracks = field(QStringLiteral("NumTracks"));
            if (audio && HasExportValue(numTracks) && CLng(numTracks) > 0)
                tracks = tabline::JoinTrackNames(trackNames(CLng(field(QStringLiteral("idcd")))));
            const QString listing =
                audio ? QString() : tabline::EncodeNewlines(ExportText(field(QStringLiteral("listing"))));
            const QString memo = tabline::EncodeNewlines(ExportText(field(QStringLiteral("memo"))));

            QStringList columns(tabline::kColumnCount);
            columns[tabline::ColPlatform] = ExportText(field(QStringLiteral("nmplatform")));
            columns[tabline::ColType] = ExportText(field(QStringLiteral("nmtype")));
            columns[tabline::ColSpecific] = ExportText(field(QStringLiteral("nmspecific")));
            columns[tabline::ColVendor] = ExportText(field(QStringLiteral("nmvendor")));
            columns[tabline::ColTitle] = ExportText(field(QStringLiteral("nmcd")));
            columns[tabline::ColMediatype] = ExportText(field(QStringLiteral("nmmediatype")));
            columns[tabline::ColLabel] = ExportText(field(QStringLiteral("label")));
            columns[tabline::ColRating] = numberColumn(field(QStringLiteral("rating")));
            columns[tabline::ColListing] = listing;
            columns[tabline::ColTitleId] = numberColumn(field(QStringLiteral("TitleID")));
            columns[tabline::ColNumTracks] = numberColumn(numTracks);
            columns[tabline::ColMemo] = memo;
            columns[tabline::ColTrackNames] = tracks;
            columns[tabline::ColNrCds] = numberColumn(field(QStringLiteral("nrcds")));
            out.WriteLine(tabline::JoinLine(columns));
            m_rsExport->MoveNext();
        }
        out.Close();
    } catch (const RtError&) {
        ResumeNext([&] { out.Close(); });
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
