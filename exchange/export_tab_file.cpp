#include "exchange/export_window.h"

#include "core/shared_state.h"
#include "exchange/export_cells.h"
#include "exchange/tab_line.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"

#include <charconv>

namespace {

// A TAB, CR or LF left in a field would split its line or shift its columns
// on reading, so each becomes a space. Appended straight to the line: most
// fields hold none of them and are not copied on their own.
void appendPlain(QString& line, const QString& text)
{
    const qsizetype from = line.size();
    line += text;
    const QChar* const begin = text.constData();
    const QChar* const end = begin + text.size();
    const QChar* p = begin;
    while (p != end && *p != QLatin1Char('\t') && *p != QLatin1Char('\r') && *p != QLatin1Char('\n'))
        ++p;
    if (p == end)
        return;
    QChar* out = line.data() + from;
    for (qsizetype i = p - begin; i < text.size(); ++i) {
        if (out[i] == QLatin1Char('\t') || out[i] == QLatin1Char('\r') || out[i] == QLatin1Char('\n'))
            out[i] = QLatin1Char(' ');
    }
}

// A text column as ExportText gives it, made plain; memo and listing
// (multiLine) keep their CR LF pairs as "<NEWLINE>".
void appendText(QString& line, const dao::Field& field, bool multiLine = false)
{
    dao::StoredCell cell;
    if (field.Stored(cell)) {
        if (cell.kind == dao::StoredCell::Null)
            return;
        if (cell.kind == dao::StoredCell::Text && AppendPlainAscii(line, cell.text, cell.bytes, multiLine))
            return;
    }
    const QString text = ExportText(field.Value());
    appendPlain(line, multiLine ? tabline::EncodeNewlines(text) : text);
}

void appendTrackName(QString& line, const ExportTrack& track)
{
    if (!track.value && AppendPlainAscii(line, track.utf8, track.bytes, false))
        return;
    appendPlain(line, ExportText(track.name()));
}

// A number column: decimal, or empty when the catalogue holds no value.
void appendNumber(QString& line, bool has, int32_t value)
{
    if (!has)
        return;
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    line += QLatin1String(digits, end - digits);
}

void appendNumber(QString& line, const WholeColumn& column)
{
    int32_t value = 0;
    const bool has = column.Read(value);
    appendNumber(line, has, value);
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
        // The columns are looked up once; each row then reads them by place.
        auto column = [this](const QString& name) { return m_rsExport->Fields(name); };
        const WholeColumn platformId(column(QStringLiteral("platform.idplatform")));
        const WholeColumn numTracksField(column(QStringLiteral("NumTracks")));
        const WholeColumn idcd(column(QStringLiteral("idcd")));
        const dao::Field texts[] = {column(QStringLiteral("nmplatform")), column(QStringLiteral("nmtype")),
                                    column(QStringLiteral("nmspecific")), column(QStringLiteral("nmvendor")),
                                    column(QStringLiteral("nmcd")),       column(QStringLiteral("nmmediatype")),
                                    column(QStringLiteral("label"))};
        const WholeColumn rating(column(QStringLiteral("rating")));
        const dao::Field listing = column(QStringLiteral("listing"));
        const WholeColumn titleId(column(QStringLiteral("TitleID")));
        const dao::Field memo = column(QStringLiteral("memo"));
        const WholeColumn nrcds(column(QStringLiteral("nrcds")));
        static_assert(tabline::ColPlatform == 0 && tabline::ColLabel == 6 && tabline::ColRating == 7 &&
                      tabline::ColListing == 8 && tabline::ColTitleId == 9 && tabline::ColNumTracks == 10 &&
                      tabline::ColMemo == 11 && tabline::ColTrackNames == 12 && tabline::ColNrCds == 13 &&
                      tabline::kColumnCount == 14);
        QString line;
        while (!m_rsExport->Eof()) {
            const bool audio = platformId.Long() == AudioPlatformId;
            int32_t numTracks = 0;
            const bool hasNumTracks = numTracksField.Read(numTracks);
            line.resize(0);
            for (const dao::Field& f : texts) {
                appendText(line, f);
                line += QLatin1Char('\t');
            }
            appendNumber(line, rating);
            line += QLatin1Char('\t');
            if (!audio)
                appendText(line, listing, true);
            line += QLatin1Char('\t');
            appendNumber(line, titleId);
            line += QLatin1Char('\t');
            appendNumber(line, hasNumTracks, numTracks);
            line += QLatin1Char('\t');
            appendText(line, memo, true);
            line += QLatin1Char('\t');
            if (audio && hasNumTracks && numTracks > 0) {
                bool first = true;
                for (const ExportTrack& t : m_tracks.Of(idcd.Long())) {
                    if (!first)
                        line += tabline::kNewLineMarker;
                    first = false;
                    appendTrackName(line, t);
                }
            }
            line += QLatin1Char('\t');
            appendNumber(line, nrcds);
            out.WriteLine(line);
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
