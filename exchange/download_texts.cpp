/*
 * Turns numbers, paths and long texts into the strings the download window shows, and finds the
 * free space under a folder. The formatting routines keep no state: each takes a value and returns
 * its text. The one thing held between calls is the replaceable free-space query, which
 * SetDiskFreeQuery swaps and GetDiskFreeBytes asks before it falls back to DiskFreeBytes.
 */
#include "exchange/download_texts.h"

#include "platform/forms/label.h"
#include "platform/runtime/format.h"
#include "platform/runtime/variant.h"
#include "platform/sys/disk_space.h"
#include "platform/sys/paths.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

DiskFreeQuery& diskFreeQuery()
{
    static DiskFreeQuery query;
    return query;
}

QString formatOr(double value, const QString& format, const char* fallback)
{
    return Format(value, format.isEmpty() ? QString::fromLatin1(fallback) : format);
}

// A whole number's remainder by 60, on doubles so that any size is safe.
double mod60(double wholeNumber)
{
    return std::fmod(wholeNumber, 60.0);
}

} // namespace

QString FormatByteSize(double c, const QString& sFormat)
{
    if (c >= 0 && c <= 1023)
        return Format(Variant(c)) + QStringLiteral(" bytes");
    if (c >= 1024 && c <= 1048575)
        return formatOr(c / 1024, sFormat, "###0") + QStringLiteral(" KB");
    if (c >= 1048576 && c <= 1073741823)
        return formatOr(c / 1048576, sFormat, "###0.0") + QStringLiteral(" MB");
    if (c > 1073741823)
        return formatOr(c / 1073741824, sFormat, "###0.0") + QStringLiteral(" GB");
    return {};
}

QString FormatDuration(float sngSeconds)
{
    // An infinite or NaN time counts as 0 and so gives "0 sec".
    const double s = std::isfinite(sngSeconds) ? double(sngSeconds) : 0.0;
    if (s >= 0 && s <= 59)
        return Format(s, QStringLiteral("0")) + QStringLiteral(" sec");
    // 90 gives floor(90 / 60) = 1 and 90 mod 60 = 30, so "1 min 30 sec".
    if (s >= 60 && s <= 3599)
        return Format(std::floor(s / 60), QStringLiteral("#0")) + QStringLiteral(" min ")
               + Format(mod60(RoundHalfEven(s)), QStringLiteral("0")) + QStringLiteral(" sec");
    return Format(std::floor(s / 3600), QStringLiteral("#0")) + QStringLiteral(" hr ")
           + Format(mod60(RoundHalfEven(s / 60)), QStringLiteral("0")) + QStringLiteral(" min");
}

QString GetPathPart(const QString& sPath, bool bWantName, bool bIsAddress)
{
    const QString sep = bIsAddress ? QStringLiteral("/") : kPathSeparator;
    const qsizetype last = sPath.lastIndexOf(sep);
    if (last < 0)
        return sPath;
    return bWantName ? sPath.mid(last + sep.size()) : sPath.left(last + sep.size());
}

QString FitTextToLabel(const Label& lbl, const QString& sText)
{
    const QFontMetricsF metrics(lbl.Font().toQFont());
    // Font metrics are in pixels while Width is in the container's units, so the measured width is
    // converted before the two are compared.
    const double unitsPerPixel = lbl.container().unitsPerPixelX();
    const auto width = [&](const QString& t) { return metrics.horizontalAdvance(t) * unitsPerPixel; };
    const double room = lbl.Width();
    if (width(sText) <= room)
        return sText;
    QString text = sText;
    // The first try is already shorter than the text: 40 characters give n = 18, so 18 + 3 + 18 =
    // 39. A text under 12 characters starts below 4 and is returned whole, even when it is too
    // wide.
    qsizetype n = sText.size() / 2 - 2;
    while (width(text) > room && n >= 4) {
        text = sText.left(n) + QStringLiteral("...") + sText.right(n);
        --n;
    }
    return text;
}

double GetDiskFreeBytes(const QString& sPath)
{
    const QString root = AddBackslash(sPath);
    if (diskFreeQuery())
        return diskFreeQuery()(root);
    return DiskFreeBytes(root);
}

DiskFreeQuery SetDiskFreeQuery(DiskFreeQuery query)
{
    DiskFreeQuery previous = std::move(diskFreeQuery());
    diskFreeQuery() = std::move(query);
    return previous;
}
