#include "exchange/export_window.h"

#include "core/shared_state.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "platform/sys/paths.h"

namespace {


// The page's fixed pieces; Q in the layout is a double quote.
const QString kHead = QStringLiteral(
    "<html><head><style TYPE=\"text/css\"><!--.subtitle {margin-top: -42px;margin-left: 145px;margin-right: "
    "10px;font-family: \"font2, Arial\";font-size: 30px;line-height: 35px;text-align: left;color: #C0C040; }"
    ".title {margin-top: 15px;margin-left: 15px;margin-right: 50px;font-family: \"font1, Arial Black\";"
    "font-size: 50px;line-height: 40px;text-align: left;color: #000080; }.para3 {font-family: \"font1, Arial\";"
    "font-size: 22px;font-style: italic;line-height: 25px;text-align: right;color: #000000; }--></style>"
    "<title>Varnek Software Corvale Generated Exportfile</title></head>");
const QString kBanner = QStringLiteral(
    "<body BGCOLOR=\"#FFFFC0\" topmargin=\"0\" leftmargin=\"0\" text=\"#777777\"><font face=\"Arial\">"
    "<div align=\"center\"><div class=\"title\" align=\"center\"><p>Corvale</p></div><div class=\"subtitle\" "
    "align=\"center\"><p>Exportfile</p></div><hr align=\"left\" width=\"95%\" noshade size=\"1\" "
    "color=\"#C0C040\"><div align=\"right\"><table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" "
    "width=\"98%\"><tr><td><small><small><font color=\"#000000\">");
const QString kCountTail = QStringLiteral("</font> title(s) in exportfile, ");
const QString kRatingHead = QStringLiteral("average rating: <font color=\"#000000\">");
const QString kRatingTail = QStringLiteral("</font></small></small>");
const QString kPlatformsHead =
    QStringLiteral("<br><small><small>Number of different platforms: <font color=\"#000000\">");
const QString kPlatformsTail = QStringLiteral(
    "</font></small></small><BR><BR></td></tr></table></div><hr align=\"left\" width=\"95%\" noshade size=\"1\" "
    "color=\"#C0C040\">");
const QString kGroupHead = QStringLiteral(
    "<div align=\"left\"><table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"95%\"><tr><td>"
    "<div class=\"para3\"><p>");
const QString kGroupMiddle = QStringLiteral(
    "</p></div></td></tr></table><blockquote><p><font color=\"#000080\" face=\"Arial\"><big>CD title(s):</big>"
    "</font><ul><table width=\"70%\">");
const QString kGroupEnd = QStringLiteral(
    "</table></ul></blockquote><hr align=\"left\" width=\"95%\" noshade size=\"1\" color=\"#C0C040\">");
const QString kRowStart = QStringLiteral("<tr>");
const QString kRowEnd = QStringLiteral("</tr>");
const QString kCellStart = QStringLiteral("<td align=\"left\" valign=\"top\"><small>");
const QString kCellEnd = QStringLiteral("</small></td>");
const QString kPageEnd = QStringLiteral("</font><p></body></html>");

QString cell(const QString& text)
{
    return kCellStart + text + kCellEnd;
}

} // namespace

void frmExport::ExportToHtml(int32_t& lTitleCount)
{
    ExportTextFile out;
    if (!ChooseExportFile(QStringLiteral("Enter a name for the HTML-file"), QStringLiteral("html"),
                          QStringLiteral("Internetfiles (*.html,*.htm)|*.html;*.htm")))
        return;

    try {
        SetMousePointer(vbHourglass);
        out.Open(m_sFileName);
        out.WriteLine(kHead);
        out.WriteLine(kBanner + QString::number(lTitleCount) + kCountTail);

        int32_t ratingSum = 0;
        int16_t platformCount = 0;
        QString previous;
        bool first = true;
        while (!m_rsExport->Eof()) {
            const int32_t rating = CLng(field(QStringLiteral("rating")));
            if (__builtin_add_overflow(ratingSum, rating, &ratingSum))
                Raise(rterr::Overflow);
            const QString platform = field(QStringLiteral("nmplatform")).toString();
            if (first || platform != previous) {
                if (platformCount == INT16_MAX)
                    Raise(rterr::Overflow);
                ++platformCount;
            }
            previous = platform;
            first = false;
            m_rsExport->MoveNext();
        }
        m_rsExport->Requery();

        const int32_t average = CLng(Variant(double(ratingSum) / double(lTitleCount)));
        if (Check3(5).Value() == vbChecked)
            out.WriteLine(kRatingHead + QString::number(average) + kRatingTail);
        out.WriteLine(kPlatformsHead + QString::number(platformCount) + kPlatformsTail);

        QString remembered;
        while (!m_rsExport->Eof()) {
            const QString platform = field(QStringLiteral("nmplatform")).toString();
            if (platform != remembered) {
                if (!remembered.isEmpty())
                    out.WriteLine(kGroupEnd);
                out.WriteLine(kGroupHead + platform + kGroupMiddle);
                remembered = platform;
            }
            out.WriteLine(kRowStart);
            for (m_iField = 0; m_iField < 10; ++m_iField) {
                if (Check3(m_iField).Value() == vbChecked)
                    writeHtmlCells(out, m_iField);
            }
            out.WriteLine(kRowEnd);
            m_rsExport->MoveNext();
        }
        out.WriteLine(kGroupEnd);
        out.WriteLine(kPageEnd);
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
        MsgBox(text, vbInformation, QStringLiteral("Export to File Results"));
    }
    if (m_bOpenHtml)
        ShellOpenFile(m_sFileName);
}

void frmExport::writeHtmlCells(ExportTextFile& out, int fieldIndex)
{
    switch (fieldIndex) {
    case 1:
    case 2:
        out.WriteLine(kCellStart);
        out.WriteLine(ExportText(field(fieldIndex == 1 ? QStringLiteral("nmcd") : QStringLiteral("nmvendor"))));
        out.WriteLine(kCellEnd);
        break;
    case 3: out.WriteLine(cell(ExportText(field(QStringLiteral("nmtype"))))); break;
    case 4: out.WriteLine(cell(ExportText(field(QStringLiteral("nmspecific"))))); break;
    case 5: out.WriteLine(cell(field(QStringLiteral("rating")).toString() + QStringLiteral("/100"))); break;
    case 6: out.WriteLine(cell(ExportText(field(QStringLiteral("label"))))); break;
    case 7: out.WriteLine(cell(ExportText(field(QStringLiteral("memo"))))); break;
    case 8: out.WriteLine(cell(field(QStringLiteral("nrcds")).toString())); break;
    case 9: {
        const int32_t platform = CLng(field(QStringLiteral("platform.idplatform")));
        if (platform == AudioPlatformId) {
            const Variant numTracks = field(QStringLiteral("NumTracks"));
            if (HasExportValue(numTracks) && CLng(numTracks) > 0) {
                out.WriteLine(cell(numTracks.toString() + QStringLiteral(" tracks")));
                const QStringList names = trackNames(CLng(field(QStringLiteral("idcd"))));
                if (names.isEmpty()) {
                    out.WriteLine(cell(QString()));
                } else {
                    out.WriteLine(kCellStart);
                    for (const QString& name : names)
                        out.WriteLine(name + QStringLiteral("<BR>"));
                    out.WriteLine(kCellEnd);
                }
            } else {
                out.WriteLine(cell(QStringLiteral("0 tracks")));
                out.WriteLine(cell(QString()));
            }
        } else if (platform == ListingPlatformId) {
            const Variant listing = field(QStringLiteral("listing"));
            if (HasExportValue(listing))
                out.WriteLine(cell(Replace(listing.toString(), vbCrLf, QStringLiteral("<BR>"))));
        }
        break;
    }
    default: break;  // the platform heads its group
    }
}
