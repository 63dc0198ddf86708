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

// A value as page text: markup characters in the catalogue's texts show as
// themselves and never become part of the page.
QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c; break;
        }
    }
    return out;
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

        // Statistics; a title without a rating counts as 0.
        int64_t ratingSum = 0;
        int32_t platformCount = 0;
        QString previous;
        bool first = true;
        const bool withTracks = Check3(9).Value() == vbChecked;
        std::vector<int32_t> trackTitles;
        while (!m_rsExport->Eof()) {
            const Variant rating = field(QStringLiteral("rating"));
            if (HasExportValue(rating))
                ratingSum += CLng(rating);
            const QString platform = field(QStringLiteral("nmplatform")).toString();
            if (first || platform != previous)
                ++platformCount;
            previous = platform;
            first = false;
            if (withTracks)
                collectTrackTitle(trackTitles, true);
            m_rsExport->MoveNext();
        }
        m_rsExport->MoveFirst();
        m_tracks.Load(*gDatabase, std::move(trackTitles));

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
                out.WriteLine(kGroupHead + escaped(platform) + kGroupMiddle);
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
        MsgBox(text, vbInformation, QStringLiteral("Export to File Results"));
    }
    if (m_bOpenHtml)
        ShellOpenFile(m_sFileName);
}

void frmExport::writeHtmlCells(ExportTextFile& out, int fieldIndex)
{
    auto text = [this](const char* column) { return escaped(ExportText(field(QString::fromLatin1(column)))); };
    switch (fieldIndex) {
    case 1:
    case 2:
        out.WriteLine(kCellStart);
        out.WriteLine(text(fieldIndex == 1 ? "nmcd" : "nmvendor"));
        out.WriteLine(kCellEnd);
        break;
    case 3: out.WriteLine(cell(text("nmtype"))); break;
    case 4: out.WriteLine(cell(text("nmspecific"))); break;
    case 5: {
        const Variant rating = field(QStringLiteral("rating"));
        out.WriteLine(cell(HasExportValue(rating) ? escaped(rating.toString()) + QStringLiteral("/100") : QString()));
        break;
    }
    case 6: out.WriteLine(cell(text("label"))); break;
    case 7: out.WriteLine(cell(text("memo"))); break;
    case 8: out.WriteLine(cell(escaped(field(QStringLiteral("nrcds")).toString()))); break;
    case 9: {
        const int32_t platform = CLng(field(QStringLiteral("platform.idplatform")));
        if (platform == AudioPlatformId) {
            const Variant numTracks = field(QStringLiteral("NumTracks"));
            if (HasExportValue(numTracks) && CLng(numTracks) > 0) {
                out.WriteLine(cell(escaped(numTracks.toString()) + QStringLiteral(" tracks")));
                const auto tracks = m_tracks.Of(CLng(field(QStringLiteral("idcd"))));
                if (tracks.empty()) {
                    out.WriteLine(cell(QString()));
                } else {
                    out.WriteLine(kCellStart);
                    for (const ExportTrack& t : tracks)
                        out.WriteLine(escaped(ExportText(t.name)) + QStringLiteral("<BR>"));
                    out.WriteLine(kCellEnd);
                }
            } else {
                out.WriteLine(cell(QStringLiteral("0 tracks")));
                out.WriteLine(cell(QString()));
            }
        } else if (platform == ListingPlatformId) {
            const Variant listing = field(QStringLiteral("listing"));
            if (HasExportValue(listing))
                out.WriteLine(cell(Replace(escaped(listing.toString()), vbCrLf, QStringLiteral("<BR>"))));
        }
        break;
    }
    default: break;  // the platform heads its group
    }
}
