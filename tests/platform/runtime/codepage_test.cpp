#include "platform/runtime/codepage.h"

#include <gtest/gtest.h>

TEST(CodePage, Windows1252)
{
    EXPECT_EQ(CurrentCodePage(), "Windows-1252");
    QByteArray all(256, 0);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    EXPECT_EQ(EncodeAnsi(DecodeAnsi(all)), all);   // every byte survives

    EXPECT_EQ(DecodeAnsi("\x80\x93\xe9"), QString::fromUtf8("€“é"));
    EXPECT_EQ(EncodeAnsi(QString::fromUtf8("Café €5 – ok")), QByteArray("Caf\xe9 \x80" "5 \x96 ok"));
    // A character the code page lacks becomes one '?', also outside the BMP.
    EXPECT_EQ(EncodeAnsi(QString::fromUtf8("a\u4e2db\U0001F600c")), QByteArray("a?b?c"));
    EXPECT_EQ(EncodeAnsi(QString(QChar(0))), QByteArray(1, '\0'));
    // A long plain run, alone and with one character beyond ASCII at its end.
    const QByteArray plain(5000, 'x');
    EXPECT_EQ(EncodeAnsi(QString::fromLatin1(plain)), plain);
    EXPECT_EQ(EncodeAnsi(QString::fromLatin1(plain) + QString::fromUtf8("€")), plain + "\x80");
}

TEST(CodePage, OtherCodePages)
{
    EXPECT_EQ(EncodeAnsi(QString::fromUtf8("é"), "UTF-8"), QByteArray("\xc3\xa9"));
    EXPECT_EQ(DecodeAnsi("\xe9", "ISO-8859-1"), QString::fromUtf8("é"));
    EXPECT_EQ(EncodeAnsi("x", "no-such-code-page"), QByteArray("x"));

    SetCurrentCodePage("UTF-8");
    EXPECT_EQ(EncodeAnsi(QString::fromUtf8("é")), QByteArray("\xc3\xa9"));
    SetCurrentCodePage(QString());
    EXPECT_EQ(CurrentCodePage(), "Windows-1252");
}

TEST(CodePage, SaysWhetherACharacterWasReplaced)
{
    struct Case {
        const char* text;
        const char* codePage;
        bool replaced;
    };
    const Case cases[] = {
        {"plain ascii", "", false},
        {"Caf\u00e9 \u20ac? keeps its own question mark", "", false},
        {"Vi\u1ec7t Nam", "", true},
        {"\U0001F600", "", true},
        {"\u5468\u6770\u4f26", "Windows-1252", true},
        {"\u5468\u6770\u4f26", "UTF-8", false},
        {"\u00e9", "ISO-8859-1", false},
        {"\u0416", "ISO-8859-1", true},
    };
    for (const Case& c : cases) {
        bool replaced = false;
        const QString text = QString::fromUtf8(c.text);
        const QByteArray bytes = EncodeAnsi(text, QString::fromLatin1(c.codePage), replaced);
        EXPECT_EQ(replaced, c.replaced) << c.text << " in " << c.codePage;
        EXPECT_EQ(bytes, EncodeAnsi(text, QString::fromLatin1(c.codePage))) << c.text;
    }
}
