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

// A TAB, CR or LF left in a field would split its line or shift its columns
// on reading, so each becomes a space.
QString plainColumn(QString text)
{
    for (QChar& c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return text;
}

// Memo and listing keep their CR LF pairs as "<NEWLINE>"; what is left
// alone is made plain.
QString multiLineColumn(const Variant& value)
{
    return plainColumn(tabline::EncodeNewlines(ExportText(value)));
}

QString textColumn(const Variant& value)
{
    return plainColumn(ExportText(value));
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
        loadTracks(true);
        QStringList columns(tabline::kColumnCount);
        QStringList names;
        while (!m_rsExport->Eof()) {
            const bool audio = CLng(field(QStringLiteral("platform.idplatform"))) == AudioPlatformId;
            const Variant numTracks = field(QStringLiteral("NumTracks"));
            names.clear();
            if (audio && HasExportValue(numTracks) && CLng(numTracks) > 0) {
                for (const ExportTrack& t : m_tracks.Of(CLng(field(QStringLiteral("idcd")))))
                    names << textColumn(t.name);
            }
            columns[tabline::ColPlatform] = textColumn(field(QStringLiteral("nmplatform")));
            columns[tabline::ColType] = textColumn(field(QStringLiteral("nmtype")));
            columns[tabline::ColSpecific] = textColumn(field(QStringLiteral("nmspecific")));
            columns[tabline::ColVendor] = textColumn(field(QStringLiteral("nmvendor")));
            columns[tabline::ColTitle] = textColumn(field(QStringLiteral("nmcd")));
            columns[tabline::ColMediatype] = textColumn(field(QStringLiteral("nmmediatype")));
            columns[tabline::ColLabel] = textColumn(field(QStringLiteral("label")));
            columns[tabline::ColRating] = numberColumn(field(QStringLiteral("rating")));
            columns[tabline::ColListing] = audio ? QString() : multiLineColumn(field(QStringLiteral("listing")));
            columns[tabline::ColTitleId] = numberColumn(field(QStringLiteral("TitleID")));
            columns[tabline::ColNumTracks] = numberColumn(numTracks);
            columns[tabline::ColMemo] = multiLineColumn(field(QStringLiteral("memo")));
            columns[tabline::ColTrackNames] = tabline::JoinTrackNames(names);
            columns[tabline::ColNrCds] = numberColumn(field(QStringLiteral("nrcds")));
            out.WriteLine(tabline::JoinLine(columns));
            m_rsExport->MoveNext();
        }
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
