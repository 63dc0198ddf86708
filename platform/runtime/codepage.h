#pragma once

#include <QByteArray>
#include <QString>

// The single-byte code page of the text files the program writes and reads
// ("Windows-1252" unless set). The settings layer sets it from the user's
// setting; an empty codePage argument means this current one.
QString CurrentCodePage();
void SetCurrentCodePage(const QString& codePage);

// Text to the code page's bytes; a character the code page lacks becomes '?'.
QByteArray EncodeAnsi(const QString& text, const QString& codePage = {});
// The same, and whether any character had to become '?' (a '?' of the text
// itself is no replacement).
QByteArray EncodeAnsi(const QString& text, const QString& codePage, bool& replaced);
// Bytes in the code page to text.
QString DecodeAnsi(const QByteArray& bytes, const QString& codePage = {});
