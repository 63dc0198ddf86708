#pragma once

#include <QString>
#include <QStringList>

// The runtime's string routines where Qt's differ: positions count from 1,
// Trim removes only blanks (U+0020), Split keeps empty fields.

inline const QString vbCrLf = QStringLiteral("\r\n");
inline const QString vbCr = QStringLiteral("\r");
inline const QString vbLf = QStringLiteral("\n");
inline const QString vbTab = QStringLiteral("\t");
inline const QString vbNullChar = QString(QChar(0));

QString Trim(const QString& text);
QString LTrim(const QString& text);
QString RTrim(const QString& text);

// Left/Right: a negative length raises 5; a length past the end gives the whole text.
QString Left(const QString& text, int length);
// At most length UTF-16 units of text, cut where a character ends: a
// character of two units is kept whole or left out whole.
QString CutToLength(const QString& text, int length);
QString Right(const QString& text, int length);
// Mid from the 1-based start (a start below 1 raises 5); length -1 to the end.
QString Mid(const QString& text, int start, int length = -1);

// The 1-based position of what in text from start, 0 when not found; an empty
// what gives start (when start is within the text). Case-sensitive.
int InStr(int start, const QString& text, const QString& what);
int InStr(const QString& text, const QString& what);
// The last position of what at or before start (-1: the end), 0 when not found.
int InStrRev(const QString& text, const QString& what, int start = -1);

// Every occurrence, case-sensitive, left to right without overlap.
QString Replace(const QString& text, const QString& find, const QString& with);

// Split at every delimiter, empty fields kept; an empty text gives no fields.
QStringList Split(const QString& text, const QString& delimiter = QStringLiteral(" "));

// Hex$: upper case, no leading zeros; a negative value as 32-bit two's complement.
QString Hex(qint64 value);
