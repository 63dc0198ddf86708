#include "exchange/tab_export_lines.h"

#include "core/shared_state.h"
#include "exchange/export_text_file.h"
#include "exchange/export_tracks.h"
#include "exchange/export_values.h"
#include "exchange/tab_line.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/threads.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <exception>
#include <vector>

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
void appendText(QString& line, const dao::ReadRow& row, int column, bool multiLine = false)
{
    const dao::StoredCell& cell = row.Cell(column);
    if (cell.kind == dao::StoredCell::Null)
        return;
    if (cell.kind == dao::StoredCell::Text && AppendPlainAscii(line, cell.text, cell.bytes, multiLine))
        return;
    const QString text = ExportText(row.Value(column));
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

void appendNumber(QString& line, const dao::ReadRow& row, const WholePlace& column)
{
    int32_t value = 0;
    const bool has = column.Read(row, value);
    appendNumber(line, has, value);
}

// The lines of a piece that held characters the code page lacks; only
// asked of a piece that had some.
int32_t replacedLines(const QString& text, const std::vector<qsizetype>& lineEnds, const QString& codePage)
{
    int32_t count = 0;
    qsizetype begin = 0;
    for (qsizetype end : lineEnds) {
        bool replaced = false;
        EncodeAnsi(text.sliced(begin, end - begin), codePage, replaced);
        count += replaced ? 1 : 0;
        begin = end;
    }
    return count;
}

// Rows turned into text as one piece, and pieces to a batch: a batch is
// held whole until it is written.
constexpr int64_t kPieceRows = 1024;
constexpr int64_t kBatchPieces = 64;
constexpr unsigned kMostThreads = 6;

} // namespace

TabColumns::TabColumns(dao::Recordset& rs)
    : platformId(rs.Fields(QStringLiteral("platform.idplatform"))),
      numTracks(rs.Fields(QStringLiteral("NumTracks"))),
      idcd(rs.Fields(QStringLiteral("idcd"))),
      texts{rs.Fields(QStringLiteral("nmplatform")).Index(), rs.Fields(QStringLiteral("nmtype")).Index(),
            rs.Fields(QStringLiteral("nmspecific")).Index(), rs.Fields(QStringLiteral("nmvendor")).Index(),
            rs.Fields(QStringLiteral("nmcd")).Index(),       rs.Fields(QStringLiteral("nmmediatype")).Index(),
            rs.Fields(QStringLiteral("label")).Index()},
      rating(rs.Fields(QStringLiteral("rating"))),
      listing(rs.Fields(QStringLiteral("listing")).Index()),
      titleId(rs.Fields(QStringLiteral("TitleID"))),
      memo(rs.Fields(QStringLiteral("memo")).Index()),
      nrcds(rs.Fields(QStringLiteral("nrcds")))
{
}

void AppendTabLine(QString& line, const dao::ReadRow& row, const TabColumns& columns, const ExportTracks& tracks)
{
    static_assert(tabline::ColPlatform == 0 && tabline::ColLabel == 6 && tabline::ColRating == 7 &&
                  tabline::ColListing == 8 && tabline::ColTitleId == 9 && tabline::ColNumTracks == 10 &&
                  tabline::ColMemo == 11 && tabline::ColTrackNames == 12 && tabline::ColNrCds == 13 &&
                  tabline::kColumnCount == 14);
    const bool audio = columns.platformId.Long(row) == AudioPlatformId;
    int32_t numTracks = 0;
    const bool hasNumTracks = columns.numTracks.Read(row, numTracks);
    for (int column : columns.texts) {
        appendText(line, row, column);
        line += QLatin1Char('\t');
    }
    appendNumber(line, row, columns.rating);
    line += QLatin1Char('\t');
    if (!audio)
        appendText(line, row, columns.listing, true);
    line += QLatin1Char('\t');
    appendNumber(line, row, columns.titleId);
    line += QLatin1Char('\t');
    appendNumber(line, hasNumTracks, numTracks);
    line += QLatin1Char('\t');
    appendText(line, row, columns.memo, true);
    line += QLatin1Char('\t');
    if (audio && hasNumTracks && numTracks > 0) {
        bool first = true;
        for (const ExportTrack& t : tracks.Of(columns.idcd.Long(row))) {
            if (!first)
                line += tabline::kNewLineMarker;
            first = false;
            appendTrackName(line, t);
        }
    }
    line += QLatin1Char('\t');
    appendNumber(line, row, columns.nrcds);
}

int32_t WriteTabLines(const dao::RecordsetRows& rows, const TabColumns& columns, const ExportTracks& tracks,
                      ExportTextFile& out)
{
    int32_t total = 0;
    const QString& codePage = out.CodePage();
    const int64_t count = rows.Count();
    for (int64_t start = 0; start < count;) {
        const int64_t pieces = std::min(kBatchPieces, (count - start + kPieceRows - 1) / kPieceRows);
        std::vector<QByteArray> bytes(static_cast<size_t>(pieces));
        std::vector<std::exception_ptr> errors(static_cast<size_t>(pieces));
        std::vector<int32_t> replaced(static_cast<size_t>(pieces), 0);
        // Each thread takes the next piece until none is left (pieces of
        // audio titles hold more). Pieces are taken in order, so once one has
        // failed no later piece is begun, while every earlier one is finished:
        // the error raised is the one of the first row that failed.
        std::atomic<int64_t> next{0};
        std::atomic<int64_t> firstFailed{pieces};
        auto work = [&] {
            QString text;
            std::vector<qsizetype> lineEnds;
            for (int64_t p = next++; p < pieces && p < firstFailed; p = next++) {
                try {
                    text.resize(0);
                    lineEnds.clear();
                    const int64_t from = start + p * kPieceRows;
                    rows.Read(from, from + kPieceRows, [&](const dao::ReadRow& row) {
                        AppendTabLine(text, row, columns, tracks);
                        text += QLatin1String("\r\n");
                        lineEnds.push_back(text.size());
                    });
                    bool any = false;
                    bytes[size_t(p)] = EncodeAnsi(text, codePage, any);
                    if (any)
                        replaced[size_t(p)] = replacedLines(text, lineEnds, codePage);
                } catch (...) {
                    errors[size_t(p)] = std::current_exception();
                    int64_t seen = firstFailed;
                    while (p < seen && !firstFailed.compare_exchange_weak(seen, p)) {
                    }
                }
            }
        };
        RunOnThreads(unsigned(std::min<int64_t>(ThreadsToUse(kMostThreads, 1), pieces)), [&](unsigned) { work(); });
        for (const std::exception_ptr& e : errors)
            if (e)
                std::rethrow_exception(e);
        for (QByteArray& b : bytes) {
            out.WriteEncoded(b);
            b.clear();
        }
        for (int32_t n : replaced)
            total += n;
        start += pieces * kPieceRows;
    }
    return total;
}
