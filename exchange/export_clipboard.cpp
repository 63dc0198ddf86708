/*
 * Composes a text report of the titles and hands it to a function that places it. ClipboardReport
 * walks the rows once, writing a numbered frame, the ticked fields and, if ticked, the tracks or
 * listing of each title. ExportClipboardReport wraps this and turns a runtime error into a number
 * and description in its result.
 */
#include "exchange/export_clipboard.h"

#include "core/shared_state.h"
#include "exchange/export_values.h"
#include "platform/runtime/dates.h"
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
// The place in this table is the index into ExportFields, so reordering the rows would print the
// wrong columns. Index 9 has no row here; it switches the tracks and listings on.
const ReportField kReportFields[9] = {
    {" Category    ", "nmplatform"}, {" Title       ", "nmcd"},    {" By          ", "nmvendor"},
    {" Type        ", "nmtype"},     {" Specific    ", "nmspecific"}, {" Rating      ", "rating"},
    {" Label       ", "label"},      {" Memo        ", "memo"},    {" Nr cd's     ", "nrcds"},
};

} // namespace

QString ClipboardReport(ExportTitles& titles, const ExportFields& fields)
{
    // Composed in memory in the lines a text file of the runtime would have.
    QString report;
    auto line = [&report](const QString& text = {}) {
        report += text;
        report += QLatin1String("\r\n");
    };
    dao::Recordset& rs = titles.Rows();
    // DAO knows the full number of rows only once the last one has been visited; the walk then has
    // to start again from the first.
    rs.MoveLast();
    rs.MoveFirst();
    const bool withTracks = fields[9];
    ExportTracks tracks;
    // Loaded once for the whole set; each title then picks its own tracks by idcd.
    if (withTracks)
        tracks = titles.LoadTracks(true);
    line(QStringLiteral("Output from Corvale's CD-organiser Engine (") + settings::MakerWebsite() + QStringLiteral(")"));
    line(QStringLiteral("Printdate and time: ") + LongDateText(Today()) + QStringLiteral(" @ ") +
         HoursMinutesText(QTime::currentTime()));
    line();
    line();

    int32_t position = 0;
    while (!rs.Eof()) {
        // Counted from 1, so the first of three titles reads "1 of 3".
        ++position;
        line(kFrameLine);
        line(QStringLiteral(" Number      ") + QString::number(position) + QStringLiteral(" of ") +
             QString::number(titles.Count()));
        line(kFrameLine);
        for (int i = 0; i < 9; ++i) {
            if (!fields[size_t(i)])
                continue;
            line(QString::fromLatin1(kReportFields[i].label) +
                 ExportText(titles.Field(QString::fromLatin1(kReportFields[i].column))));
        }
        if (withTracks) {
            const int32_t platform = CLng(titles.Field(QStringLiteral("platform.idplatform")));
            if (platform == AudioPlatformId) {
                const Variant numTracks = titles.Field(QStringLiteral("NumTracks"));
                // A disc with no track count, or a count of zero, gets no track section at all,
                // not even blank lines.
                if (HasExportValue(numTracks) && CLng(numTracks) > 0) {
                    line();
                    line(QStringLiteral(" ") + numTracks.toString() + QStringLiteral(" tracks"));
                    line();
                    const auto names = tracks.Of(CLng(titles.Field(QStringLiteral("idcd"))));
                    // The count comes from the title and the names from the track rows, so they
                    // can differ. A count of 12 without names gives a blank line, " 12 tracks" and
                    // two more blank lines.
                    if (names.empty()) {
                        line();
                    } else {
                        for (const ExportTrack& t : names)
                            line(QStringLiteral(" ") + ExportText(t.name()));
                        line();
                    }
                }
            } else if (platform == ListingPlatformId) {
                // Titles of this platform carry their contents as one text, which goes in as
                // stored and not through ExportText.
                const Variant listing = titles.Field(QStringLiteral("listing"));
                if (HasExportValue(listing)) {
                    line();
                    line(listing.toString());
                    line();
                }
            }
        }
        line();
        rs.MoveNext();
    }
    return report;
}

ClipboardReportResult ExportClipboardReport(ExportTitles& titles, const ExportFields& fields,
                                            const std::function<void(const QString&)>& place)
{
    ClipboardReportResult result;
    try {
        // The report is complete before place is called, so an error while composing it leaves
        // place uncalled. Only RtError is caught; other exceptions pass on to the caller.
        place(ClipboardReport(titles, fields));
    } catch (const RtError& e) {
        result.error = e.number();
        result.description = e.description();
    }
    return result;
}
