#pragma once

#include <QString>

#include <functional>

class Label;

// The download window's display routines: sizes, durations, path parts,
// texts shortened to fit a label, and the free space for a file.

// 512 -> "512 bytes", 1536 -> "2 KB" ("1.5 KB" with "###.0"), 1048576 ->
// "1.0 MB", above 1073741823 in GB. An empty format takes each range's own;
// a negative count or a fraction between two ranges gives "".
QString FormatByteSize(double dblByteCount, const QString& sFormat = {});

// 59 -> "59 sec", 61 -> "1 min 1 sec", 3600 -> "1 hr 0 min"; anything not in
// the first two ranges (59.5 included) in hours and minutes.
QString FormatDuration(float sngSeconds);

// The name after the last separator ("/" for an address, the platform's
// separator otherwise) or the folder up to and including it; a path without
// a separator is returned whole.
QString GetPathPart(const QString& sPath, bool bWantName, bool bIsAddress);

// The text when it fits the label's width in the label's font; otherwise its
// start and end around "...", at least four characters on each side.
QString FitTextToLabel(const Label& lbl, const QString& sText);

// The free bytes where a path lies; 0 when they cannot be read.
double GetDiskFreeBytes(const QString& sPath);

// Replaces how GetDiskFreeBytes finds the free space (tests); an empty
// function puts the real one back. Returns the previous one.
using DiskFreeQuery = std::function<double(const QString& path)>;
DiskFreeQuery SetDiskFreeQuery(DiskFreeQuery query);
