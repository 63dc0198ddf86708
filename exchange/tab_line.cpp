/*
 * Converts between a TAB line and its columns, and between line breaks or track names and the
 * marker that keeps them within one column.
 */
#include "exchange/tab_line.h"

namespace tabline {

const QString kNewLineMarker = QStringLiteral("<NEWLINE>");

QString EncodeNewlines(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), kNewLineMarker);
    return out;
}

QString DecodeNewlines(const QString& text)
{
    QString out = text;
    out.replace(kNewLineMarker, QStringLiteral("\r\n"), Qt::CaseSensitive);
    return out;
}

QString JoinTrackNames(const QStringList& names)
{
    return names.join(kNewLineMarker);
}

QStringList SplitTrackNames(const QString& column)
{
    // Splitting an empty column would give one empty name instead of none.
    if (column.isEmpty())
        return {};
    return column.split(kNewLineMarker, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QString JoinLine(const QStringList& columns)
{
    return columns.join(QLatin1Char('\t'));
}

QStringList SplitLine(const QString& line)
{
    QString text = line;
    // A line cut at LF still ends in CR, which would otherwise stay in the last column.
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text.split(QLatin1Char('\t'), Qt::KeepEmptyParts);
}

}  // namespace tabline
