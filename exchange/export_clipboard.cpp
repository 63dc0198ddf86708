/*
 * Composes a plain text report of the export set in memory and puts it on the clipboard in one go.
 * Each title gets a numbered heading, the checked fields with their labels, and, when box 9 is
 * checked, its tracks or its listing depending on the platform. The tracks are loaded before the
 * loop because m_tracks is looked up from inside it. The clipboard is cleared after the whole
 * report has been built and converted, so an error while reading rows leaves its contents alone.
 */
#include "exchange/export_window.h"

#include "core/shared_state.h"
#include "platform/forms/app.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/sys/settings.h"

#include <QTime>

namespace {

const QString kFrameLine = QStringLiteral("+==============================+");

// Fields 0 to 8: the label (13 characters) and the column of the value.
struct ReportField {
    const char* label;
    const char* column;
};
// The position in this table is also the index of the Check3 box that switches the field on, so
// the two must stay in the same order.
const ReportField kReportFields[9] = {
    {" Category    ", "nmplatform"}, {" Title       ", "nmcd"},    {" By          ", "nmvendor"},
    {" Type        ", "nmtype"},     {" Specific    ", "nmspecific"}, {" Rating      ", "rating"},
    {" Label       ", "label"},      {" Memo        ", "memo"},    {" Nr cd's     ", "nrcds"},
};

} // namespace

void frmExport::ExportToClipboard(int32_t& lTitleCount)
{
    // The report is composed in memory; it passes through the code page as a
    // text file of the runtime would, so the clipboard gets the same text.
    QString report;
    // Called without an argument it adds an empty line, which is how the blocks of the report are
    // set apart.
    auto line = [&report](const QString& text = {}) {
        report += text;
        report += QLatin1String("\r\n");
    };
    try {
        m_rsExport->MoveLast();
        // The loop below runs from the current row to the end, so the set must stand on its first
        // row here.
        m_rsExport->MoveFirst();
        const bool withTracks = Check3(9).Value() == vbChecked;
        if (withTracks)
            loadTracks(true);
        line(QStringLiteral("Output from Corvale's CD-organiser Engine (") + settings::MakerWebsite() +
             QStringLiteral(")"));
        line(QStringLiteral("Printdate and time: ") + LongDateText(Today()) + QStringLiteral(" @ ") +
             HoursMinutesText(QTime::currentTime()));
        line();
        line();

        int32_t position = 0;
        while (!m_rsExport->Eof()) {
            ++position;
            line(kFrameLine);
            // The position is counted here while the total comes from the caller, giving for
            // example "3 of 12".
            line(QStringLiteral(" Number      ") + QString::number(position) + QStringLiteral(" of ") +
                 QString::number(lTitleCount));
            line(kFrameLine);
            for (int i = 0; i < 9; ++i) {
                if (Check3(i).Value() != vbChecked)
                    continue;
                line(QString::fromLatin1(kReportFields[i].label) +
                     ExportText(field(QString::fromLatin1(kReportFields[i].column))));
            }
            if (withTracks) {
                // Platforms other than these two add nothing here, even with box 9 checked.
                const int32_t platform = CLng(field(QStringLiteral("platform.idplatform")));
                if (platform == AudioPlatformId) {
                    const Variant numTracks = field(QStringLiteral("NumTracks"));
                    // The value test comes first so that CLng is not reached for a title without a
                    // track count.
                    if (HasExportValue(numTracks) && CLng(numTracks) > 0) {
                        line();
                        line(QStringLiteral(" ") + numTracks.toString() + QStringLiteral(" tracks"));
                        line();
                        const auto tracks = m_tracks.Of(CLng(field(QStringLiteral("idcd"))));
                        // A title can have a track count but no stored track names; the count is
                        // then followed by two empty lines instead of the names.
                        if (tracks.empty()) {
                            line();
                        } else {
                            for (const ExportTrack& t : tracks)
                                line(QStringLiteral(" ") + ExportText(t.name()));
                            line();
                        }
                    }
                } else if (platform == ListingPlatformId) {
                    const Variant listing = field(QStringLiteral("listing"));
                    if (HasExportValue(listing)) {
                        line();
                        line(listing.toString());
                        line();
                    }
                }
            }
            line();
            m_rsExport->MoveNext();
        }

        // Encoding and decoding with the same code page leaves in the text just what that code
        // page can carry. It is done on the finished report, so the labels and the values are
        // treated alike.
        const QString text = DecodeAnsi(EncodeAnsi(report, settings::CodePage()), settings::CodePage());
        Clipboard::Clear();
        Clipboard::SetText(text);
        if (m_bShowSummary) {
            MsgBox(lTitleCount == 1 ? QStringLiteral("1 title has been exported to the clipboard.")
                                    : QString::number(lTitleCount) +
                                          QStringLiteral(" titles have been exported to the clipboard."),
                   vbInformation, QStringLiteral("Export to Clipboard Results"));
        }
    } catch (const RtError& e) {
        MsgBox(QStringLiteral("Error ") + QString::number(e.number()) + QStringLiteral(": ") + e.description(),
               vbExclamation, QStringLiteral("Error exporting to clipboard"));
    }
}
