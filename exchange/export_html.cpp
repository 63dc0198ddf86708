/*
 * Writes the export set as one HTML page in two passes over the rows. The first pass gathers the
 * rating sum, the number of platforms and, if box 9 is checked, the titles whose tracks are
 * needed; these must be known before the head of the page and the cells can be written. The second
 * pass opens a group whenever the platform changes and writes a row per title, with writeHtmlCells
 * filling in the checked fields from the current row and the loaded tracks. The file gets its
 * final name when it is closed, and an error before that abandons it.
 */
#include "exchange/export_window.h"

#include "core/shared_state.h"
#include "exchange/html_page.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "platform/sys/paths.h"

using namespace htmlpage;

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
            // Counts changes between neighbouring rows, so the set has to come ordered by
            // platform: A, A, B gives 2, but A, B, A would give 3. The first flag makes the
            // opening row count even if its platform name is empty, as previous is then.
            if (first || platform != previous)
                ++platformCount;
            previous = platform;
            first = false;
            if (withTracks)
                collectTrackTitle(trackTitles, true);
            m_rsExport->MoveNext();
        }
        // The statistics pass has run the set to its end; without this step the second loop would
        // find no rows.
        m_rsExport->MoveFirst();
        // Loaded even when the list is empty, which clears the tracks of an earlier run.
        m_tracks.Load(*gDatabase, std::move(trackTitles));

        // Divides by the number of titles and not by the number of ratings: 80, 70 and one title
        // without a rating give 150 / 3 = 50.
        const int32_t average = CLng(Variant(double(ratingSum) / double(lTitleCount)));
        if (Check3(5).Value() == vbChecked)
            out.WriteLine(kRatingHead + QString::number(average) + kRatingTail);
        out.WriteLine(kPlatformsHead + QString::number(platformCount) + kPlatformsTail);

        // The boxes are read once here, so all rows of the page have the same columns switched on.
        bool checked[10];
        for (int i = 0; i < 10; ++i)
            checked[i] = Check3(i).Value() == vbChecked;
        QString remembered;
        while (!m_rsExport->Eof()) {
            const QString platform = field(QStringLiteral("nmplatform")).toString();
            if (platform != remembered) {
                // remembered is empty until a group has been opened, so no group end is written
                // ahead of the first one.
                if (!remembered.isEmpty())
                    out.WriteLine(kGroupEnd);
                out.WriteLine({kGroupHead, Escaped(platform), kGroupMiddle});
                remembered = platform;
            }
            out.WriteLine(kRowStart);
            // The counter is a member and not a local, so whatever is called from this loop must
            // leave it unchanged.
            for (m_iField = 0; m_iField < 10; ++m_iField) {
                if (checked[m_iField])
                    writeHtmlCells(out, m_iField);
            }
            out.WriteLine(kRowEnd);
            m_rsExport->MoveNext();
        }
        out.WriteLine(kGroupEnd);
        out.WriteLine(kPageEnd);
        // Must come before the file is opened for the user below, since the target holds the new
        // page only from here on.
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

// Writes the cells of one field for the current row; fieldIndex is the index of its Check3 box.
// The fields 1 to 8 give one cell each, also when there is no value, so that the columns stay in
// line. Field 9 differs by platform: an audio title gives two cells, a count and the names,
// another kind gives one cell if it has a listing, and the rest give none.
void frmExport::writeHtmlCells(ExportTextFile& out, int fieldIndex)
{
    auto text = [this](const char* column) { return Escaped(ExportText(field(QString::fromLatin1(column)))); };
    switch (fieldIndex) {
    case 1:
    case 2:
        out.WriteLine(kCellStart);
        out.WriteLine(text(fieldIndex == 1 ? "nmcd" : "nmvendor"));
        out.WriteLine(kCellEnd);
        break;
    // The parts are views on temporary strings, which live until the call is over; WriteLine has
    // copied them by then.
    case 3: out.WriteLine({kCellStart, text("nmtype"), kCellEnd}); break;
    case 4: out.WriteLine({kCellStart, text("nmspecific"), kCellEnd}); break;
    case 5: {
        const Variant rating = field(QStringLiteral("rating"));
        // A rating of 85 appears as "85/100"; without a rating the cell is written empty.
        out.WriteLine(Cell(HasExportValue(rating) ? Escaped(rating.toString()) + QStringLiteral("/100") : QString()));
        break;
    }
    case 6: out.WriteLine({kCellStart, text("label"), kCellEnd}); break;
    case 7: out.WriteLine({kCellStart, text("memo"), kCellEnd}); break;
    case 8: out.WriteLine({kCellStart, Escaped(field(QStringLiteral("nrcds")).toString()), kCellEnd}); break;
    case 9: {
        const int32_t platform = CLng(field(QStringLiteral("platform.idplatform")));
        if (platform == AudioPlatformId) {
            const Variant numTracks = field(QStringLiteral("NumTracks"));
            if (HasExportValue(numTracks) && CLng(numTracks) > 0) {
                out.WriteLine({kCellStart, Escaped(numTracks.toString()), u" tracks", kCellEnd});
                const auto tracks = m_tracks.Of(CLng(field(QStringLiteral("idcd"))));
                if (tracks.empty()) {
                    out.WriteLine(Cell(QString()));
                } else {
                    out.WriteLine(kCellStart);
                    for (const ExportTrack& t : tracks)
                        out.WriteLine({Escaped(ExportText(t.name())), u"<BR>"});
                    out.WriteLine(kCellEnd);
                }
            } else {
                out.WriteLine(Cell(QStringLiteral("0 tracks")));
                // Takes the place of the cell with the names, so an audio title without tracks
                // still fills both columns.
                out.WriteLine(Cell(QString()));
            }
        } else if (platform == ListingPlatformId) {
            const Variant listing = field(QStringLiteral("listing"));
            // Escaping has to come before the line breaks are replaced, or the inserted <BR> would
            // be escaped too.
            if (HasExportValue(listing))
                out.WriteLine(Cell(Replace(Escaped(listing.toString()), vbCrLf, QStringLiteral("<BR>"))));
        }
        break;
    }
    default: break;  // the platform heads its group
    }
}
