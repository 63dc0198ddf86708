#include "exchange/export_window.h"

#include "core/shared_state.h"
#include "platform/forms/app.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/settings.h"

#include <QTime>

namespace {

const QString kFrameLine = QStringLiteral("+==============================+");

// Fields 0 to 8: the label (13 characters) and the column of the value.
struct ReportField {
    const char* label;
    const char* column;
};
const ReportField kReportFields[9] = {
    {" Category    ", "nmplatform"}, {" Title       ", "nmcd"},    {" By          ", "nmvendor"},
    {" Type        ", "nmtype"},     {" Specific    ", "nmspecific"}, {" Rating      ", "rating"},
    {" Label       ", "label"},      {" Memo        ", "memo"},    {" Nr cd's     ", "nrcds"},
};

} // namespace

void frmExport::ExportToClipboard(int32_t& lTitleCount)
{
    QString tempFile;
    ExportTextFile out;
    auto removeTemp = [&] {
        if (!tempFile.isEmpty() && FileExists(tempFile))
            ResumeNext([&] { Kill(tempFile); });
    };
    try {
        tempFile = CreateTempFileName();
        Kill(tempFile);
        m_rsExport->MoveLast();
        m_rsExport->MoveFirst();
        out.Open(tempFile);
        out.WriteLine(QStringLiteral("Output from Corvale's CD-organiser Engine (") + settings::MakerWebsite() +
                      QStringLiteral(")"));
        out.WriteLine(QStringLiteral("Printdate and time: ") + LongDateText(Today()) + QStringLiteral(" @ ") +
                      HoursMinutesText(QTime::currentTime()));
        out.WriteLine();
        out.WriteLine();

        int32_t position = 0;
        while (!m_rsExport->Eof()) {
            ++position;
            out.WriteLine(kFrameLine);
            out.WriteLine(QStringLiteral(" Number      ") + QString::number(position) + QStringLiteral(" of ") +
                          QString::number(lTitleCount));
            out.WriteLine(kFrameLine);
            for (int i = 0; i < 9; ++i) {
                if (Check3(i).Value() != vbChecked)
                    continue;
                out.WriteLine(QString::fromLatin1(kReportFields[i].label) +
                              ExportText(field(QString::fromLatin1(kReportFields[i].column))));
            }
            if (Check3(9).Value() == vbChecked) {
                const int32_t platform = CLng(field(QStringLiteral("platform.idplatform")));
                if (platform == AudioPlatformId) {
                    const Variant numTracks = field(QStringLiteral("NumTracks"));
                    if (HasExportValue(numTracks) && CLng(numTracks) > 0) {
                        out.WriteLine();
                        out.WriteLine(QStringLiteral(" ") + numTracks.toString() + QStringLiteral(" tracks"));
                        out.WriteLine();
                        const QStringList names = trackNames(CLng(field(QStringLiteral("idcd"))));
                        if (names.isEmpty()) {
                            out.WriteLine();
                        } else {
                            for (const QString& name : names)
                                out.WriteLine(QStringLiteral(" ") + name);
                            out.WriteLine();
                        }
                    }
                } else if (platform == ListingPlatformId) {
                    const Variant listing = field(QStringLiteral("listing"));
                    if (HasExportValue(listing)) {
                        out.WriteLine();
                        out.WriteLine(listing.toString());
                        out.WriteLine();
                    }
                }
            }
            out.WriteLine();
            m_rsExport->MoveNext();
        }
        out.Close();

        const QString text = DecodeAnsi(ReadBytes(tempFile, 0, FileLen(tempFile)));
        Clipboard::Clear();
        Clipboard::SetText(text);
        if (m_bShowSummary) {
            MsgBox(lTitleCount == 1 ? QStringLiteral("1 title has been exported to the clipboard.")
                                    : QString::number(lTitleCount) +
                                          QStringLiteral(" titles have been exported to the clipboard."),
                   vbInformation, QStringLiteral("Export to Clipboard Results"));
        }
        removeTemp();
    } catch (const RtError& e) {
        ResumeNext([&] { out.Close(); });
        removeTemp();
        MsgBox(QStringLiteral("Error ") + QString::number(e.number()) + QStringLiteral(": ") + e.description(),
               vbExclamation, QStringLiteral("Error exporting to clipboard"));
    }
}
