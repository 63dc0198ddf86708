// The TAB line format: a line split and joined again is the line (less a
// trailing CR), and newline markers and track names go back and forth.

#include "fuzz_support.h"

#include "exchange/tab_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString line = QString::fromUtf8(fuzz::Bytes(data, size));
    QString plain = line;
    if (plain.endsWith(QLatin1Char('\r')))
        plain.chop(1);

    const QStringList columns = tabline::SplitLine(line);
    fuzz::Check(columns.size() == plain.count(QLatin1Char('\t')) + 1, "one column more than TABs");
    fuzz::Check(tabline::JoinLine(columns) == plain, "a split line joins to itself");

    for (const QString& column : columns) {
        const QStringList names = tabline::SplitTrackNames(column);
        fuzz::Check(tabline::JoinTrackNames(names) == column, "track names join to their column");
        fuzz::Check(column.isEmpty() == names.isEmpty(), "only an empty column has no names");
        if (!column.contains(tabline::kNewLineMarker)) {
            const QString encoded = tabline::EncodeNewlines(column);
            fuzz::Check(!encoded.contains(QStringLiteral("\r\n")), "no CR LF pair is left");
            fuzz::Check(tabline::DecodeNewlines(encoded) == column, "newlines come back as written");
        }
    }
    return 0;
}
