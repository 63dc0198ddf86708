#pragma once

#include <QString>
#include <QStringList>

// The line format of the TAB-delimited title file, shared by the import
// reader and the export writer: one title per line, fourteen columns
// separated by one TAB each; the only escape is "<NEWLINE>" for a CR LF pair
// inside a field. A TAB, or a lone CR or LF, inside a field is written as it
// is (it shifts the columns that follow on reading).
namespace tabline {

// Column positions in a line.
enum Column : int {
    ColPlatform = 0,
    ColType = 1,
    ColSpecific = 2,
    ColVendor = 3,
    ColTitle = 4,
    ColMediatype = 5,
    ColLabel = 6,
    ColRating = 7,
    ColListing = 8,
    ColTitleId = 9,
    ColNumTracks = 10,
    ColMemo = 11,
    ColTrackNames = 12,
    ColNrCds = 13,
};

inline constexpr int kColumnCount = 14;

// "<NEWLINE>", compared case-sensitively.
extern const QString kNewLineMarker;

// Every CR LF pair becomes "<NEWLINE>"; lone CR or LF stay.
QString EncodeNewlines(const QString& text);
// Every "<NEWLINE>" becomes CR LF.
QString DecodeNewlines(const QString& text);

// Track names joined by "<NEWLINE>" (none after the last); no names gives "".
QString JoinTrackNames(const QStringList& names);
// The track-names column split at every "<NEWLINE>"; "" gives no names.
QStringList SplitTrackNames(const QString& column);

// The columns joined by TABs, without a line end. The writer passes exactly
// kColumnCount columns; they go out as given.
QString JoinLine(const QStringList& columns);
// A line (without its line end) split at every TAB: empty columns kept, no
// limit on their number; a trailing CR is dropped first.
QStringList SplitLine(const QString& line);

}  // namespace tabline
