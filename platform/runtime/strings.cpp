/*
 * Puts 1-based string routines on top of QString's 0-based calls. Arguments are checked first,
 * because Qt gives a negative length or position a meaning of its own where these routines raise
 * error 5 or return 0. No state is kept, and the caller's text is never changed.
 */
#include "platform/runtime/strings.h"

#include "platform/runtime/error.h"

QString LTrim(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

QString RTrim(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == QLatin1Char(' '))
        --n;
    return text.left(n);
}

QString Trim(const QString& text) { return LTrim(RTrim(text)); }

QString Left(const QString& text, int length)
{
    if (length < 0)
        Raise(rterr::InvalidProcedureCall);
    return text.left(length);
}

QString CutToLength(const QString& text, int length)
{
    if (length < 0)
        Raise(rterr::InvalidProcedureCall);
    if (text.size() <= length)
        return text;
    qsizetype end = length;
    // The last unit kept and the first one dropped may be two halves of one character. A length of
    // 1 on such a pair moves end from 1 to 0 and gives an empty text.
    if (end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        --end;
    return text.left(end);
}

QString Right(const QString& text, int length)
{
    if (length < 0)
        Raise(rterr::InvalidProcedureCall);
    return length >= text.size() ? text : text.right(length);
}

QString Mid(const QString& text, int start, int length)
{
    if (start < 1 || length < -1)
        Raise(rterr::InvalidProcedureCall);
    if (start > text.size())
        return QString();
    return length < 0 ? text.mid(start - 1) : text.mid(start - 1, length);
}

int InStr(int start, const QString& text, const QString& what)
{
    if (start < 1)
        Raise(rterr::InvalidProcedureCall);
    if (start > text.size())
        return 0;
    if (what.isEmpty())
        return start;
    // A failed indexOf gives -1, which the added 1 turns into 0. InStr(3, "abcabc", "b") searches
    // from index 2, finds index 4 and returns 5.
    return int(text.indexOf(what, start - 1, Qt::CaseSensitive)) + 1;
}

int InStr(const QString& text, const QString& what)
{
    if (text.isEmpty())
        return 0;
    return InStr(1, text, what);
}

int InStrRev(const QString& text, const QString& what, int start)
{
    if (start == 0 || start < -1)
        Raise(rterr::InvalidProcedureCall);
    if (start == -1)
        start = int(text.size());
    if (start > text.size())
        return 0;
    if (what.isEmpty())
        return start;
    // The match must lie wholly at or before start.
    const qsizetype from = start - what.size();
    // A negative position would make lastIndexOf count from the end of the text. For "bc" in
    // "abcabc" with start 5, from is 3, so the match at index 4 is passed over and 2 is returned.
    if (from < 0)
        return 0;
    return int(text.lastIndexOf(what, from, Qt::CaseSensitive)) + 1;
}

QString Replace(const QString& text, const QString& find, const QString& with)
{
    if (find.isEmpty())
        return text;
    QString out = text;
    out.replace(find, with, Qt::CaseSensitive);
    return out;
}

QStringList Split(const QString& text, const QString& delimiter)
{
    // Qt's own split would give one empty field here.
    if (text.isEmpty())
        return {};
    if (delimiter.isEmpty())
        return {text};
    return text.split(delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QString Hex(qint64 value)
{
    // Only the low 32 bits stay, so -16 becomes FFFFFFF0.
    if (value < 0)
        value &= 0xFFFFFFFFLL;
    return QString::number(value, 16).toUpper();
}
