/*
 * Builds the HTML page in two passes over the same rows. The first gathers what must stand above
 * the titles: the rating average, the number of platform groups and the ids whose tracks are
 * needed. The second writes a row per title and opens a new group whenever the platform changes.
 * ExportHtmlPage opens the output file beforehand and either closes or abandons it. The grouping
 * relies on rows ordered by platform.
 */
#include "exchange/export_html.h"

#include "core/shared_state.h"
#include "exchange/export_text_file.h"
#include "exchange/export_values.h"
#include "exchange/html_page.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"

#include <vector>

using namespace htmlpage;

namespace {

class HtmlPage {
public:
    HtmlPage(ExportTitles& titles, ExportTextFile& out) : titles_(titles), out_(out) {}

    void Write(const ExportFields& fields);

private:
    // Escapes for the file's code page, so the file must be open before the first call.
    QString text(const Variant& value) { return Escaped(value.toString(), out_.CodePage()); }
    QString text(const char* column) { return text(Variant(ExportText(titles_.Field(QString::fromLatin1(column))))); }
    void writeCells(int field);

    ExportTitles& titles_;
    ExportTextFile& out_;
    ExportTracks tracks_;
};

// Needs the rows on their first row and at least one title: the average divides by Count(), and
// runDestination turns away a count below 1.
void HtmlPage::Write(const ExportFields& fields)
{
    dao::Recordset& rs = titles_.Rows();
    out_.WriteLine(Head(out_.CodePage()));
    out_.WriteLine(kBanner + QString::number(titles_.Count()) + kCountTail);

    // Statistics; a title without a rating counts as 0.
    int64_t ratingSum = 0;
    // Counts changes, not distinct names: audio, audio, pc gives 2, but audio, pc, audio would
    // give 3.
    int32_t platformCount = 0;
    QString previous;
    bool first = true;
    std::vector<int32_t> trackTitles;
    while (!rs.Eof()) {
        const Variant rating = titles_.Field(QStringLiteral("rating"));
        if (HasExportValue(rating))
            ratingSum += CLng(rating);
        const QString platform = titles_.Field(QStringLiteral("nmplatform")).toString();
        if (first || platform != previous)
            ++platformCount;
        previous = platform;
        first = false;
        // With the tracks field unticked the list stays empty, and Load then returns without a
        // query.
        if (fields[9] && titles_.WantsTracks(true))
            trackTitles.push_back(CLng(titles_.Field(QStringLiteral("idcd"))));
        rs.MoveNext();
    }
    rs.MoveFirst();
    tracks_.Load(titles_.Catalog(), std::move(trackTitles));

    // Ratings 80, none and 70 give 150 / 3 = 50.
    const int32_t average = CLng(Variant(double(ratingSum) / double(titles_.Count())));
    if (fields[5])
        out_.WriteLine(kRatingHead + QString::number(average) + kRatingTail);
    out_.WriteLine(kPlatformsHead + QString::number(platformCount) + kPlatformsTail);

    QString remembered;
    while (!rs.Eof()) {
        const QString platform = titles_.Field(QStringLiteral("nmplatform")).toString();
        // The end of a group is written on the change to the next one; the last group is closed
        // after the loop.
        if (platform != remembered) {
            if (!remembered.isEmpty())
                out_.WriteLine(kGroupEnd);
            out_.WriteLine({kGroupHead, text(Variant(platform)), kGroupMiddle});
            remembered = platform;
        }
        out_.WriteLine(kRowStart);
        for (int field = 0; field < int(fields.size()); ++field) {
            if (fields[size_t(field)])
                writeCells(field);
        }
        out_.WriteLine(kRowEnd);
        rs.MoveNext();
    }
    out_.WriteLine(kGroupEnd);
    out_.WriteLine(kPageEnd);
}

void HtmlPage::writeCells(int field)
{
    switch (field) {
    case 1:
    case 2:
        out_.WriteLine(kCellStart);
        out_.WriteLine(text(field == 1 ? "nmcd" : "nmvendor"));
        out_.WriteLine(kCellEnd);
        break;
    case 3: out_.WriteLine({kCellStart, text("nmtype"), kCellEnd}); break;
    case 4: out_.WriteLine({kCellStart, text("nmspecific"), kCellEnd}); break;
    case 5: {
        const Variant rating = titles_.Field(QStringLiteral("rating"));
        // A rating of 85 gives "85/100"; without one an empty cell is still written, which keeps
        // the later cells in their columns.
        out_.WriteLine(Cell(HasExportValue(rating) ? text(rating) + QStringLiteral("/100") : QString()));
        break;
    }
    case 6: out_.WriteLine({kCellStart, text("label"), kCellEnd}); break;
    case 7: out_.WriteLine({kCellStart, text("memo"), kCellEnd}); break;
    case 8: out_.WriteLine({kCellStart, text(titles_.Field(QStringLiteral("nrcds"))), kCellEnd}); break;
    case 9: {
        const int32_t platform = CLng(titles_.Field(QStringLiteral("platform.idplatform")));
        if (platform == AudioPlatformId) {
            const Variant numTracks = titles_.Field(QStringLiteral("NumTracks"));
            if (HasExportValue(numTracks) && CLng(numTracks) > 0) {
                out_.WriteLine({kCellStart, text(numTracks), u" tracks", kCellEnd});
                const auto tracks = tracks_.Of(CLng(titles_.Field(QStringLiteral("idcd"))));
                // NumTracks may promise tracks that the Tracks table lacks; the empty cell keeps
                // the title at two cells, one for the count and one for the names.
                if (tracks.empty()) {
                    out_.WriteLine(Cell(QString()));
                } else {
                    out_.WriteLine(kCellStart);
                    for (const ExportTrack& t : tracks)
                        out_.WriteLine({text(Variant(ExportText(t.name()))), u"<BR>"});
                    out_.WriteLine(kCellEnd);
                }
            } else {
                out_.WriteLine(Cell(QStringLiteral("0 tracks")));
                out_.WriteLine(Cell(QString()));
            }
        } else if (platform == ListingPlatformId) {
            const Variant listing = titles_.Field(QStringLiteral("listing"));
            // Escaping comes first: replacing the line breaks before it would turn the inserted
            // break tags into visible text.
            if (HasExportValue(listing))
                out_.WriteLine(Cell(Replace(text(listing), vbCrLf, QStringLiteral("<BR>"))));
        }
        break;
    }
    default: break;  // the platform heads its group
    }
}

} // namespace

ExportFileResult ExportHtmlPage(ExportTitles& titles, const QString& path, const ExportFields& fields)
{
    ExportFileResult result;
    ExportTextFile out;
    try {
        out.Open(path);
        HtmlPage(titles, out).Write(fields);
        out.Close();
    } catch (const RtError& e) {
        // Drops the new file and leaves the target untouched. Only RtError becomes a result;
        // another exception passes through, and destroying out drops the file then.
        out.Abandon();
        result.error = e.number();
    }
    return result;
}
