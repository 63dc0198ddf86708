/*
 * Feeds fixed inputs to the string helpers and checks the answers; the tests share no state and
 * may run in any order. Together they pin positions that count from 1, 0 for "not found", and an
 * RtError for a start or length below its range.
 */
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"

#include <gtest/gtest.h>

TEST(Strings, TrimRemovesOnlyBlanks)
{
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a "), "  a");
    EXPECT_EQ(Trim(QString(3, ' ')), "");
    EXPECT_EQ(Trim(vbNullChar), vbNullChar);
}

TEST(Strings, PositionsCountFromOne)
{
    const QString s = "abcabc";
    EXPECT_EQ(Mid(s, 2, 3), "bca");
    EXPECT_EQ(Mid(s, 5), "bc");
    EXPECT_EQ(Mid(s, 7), "");
    EXPECT_EQ(Left(s, 10), s);
    EXPECT_EQ(Right(s, 2), "bc");
    EXPECT_EQ(Right(s, 0), "");
    EXPECT_THROW(Mid(s, 0), RtError);
    EXPECT_THROW(Left(s, -1), RtError);

    EXPECT_EQ(InStr(s, "c"), 3);
    // The search begins at 4, but the answer still counts from the start of the string: 6, not 3.
    EXPECT_EQ(InStr(4, s, "c"), 6);
    EXPECT_EQ(InStr(s, "C"), 0);          // case counts
    EXPECT_EQ(InStr(s, "x"), 0);
    EXPECT_EQ(InStr(s, ""), 1);
    EXPECT_EQ(InStr("", ""), 0);
    EXPECT_EQ(InStr(7, s, "a"), 0);

    EXPECT_EQ(InStrRev(s, "bc"), 5);
    EXPECT_EQ(InStrRev(s, "bc", 5), 2);  // the match must end at or before 5
    EXPECT_EQ(InStrRev(s, "bc", 6), 5);
    EXPECT_EQ(InStrRev(s, "x"), 0);
    EXPECT_EQ(InStrRev("a\\b\\c", "\\"), 4);
}

TEST(Strings, SplitKeepsEmptyFieldsAndReplaceIsExact)
{
    EXPECT_EQ(Split("a\t\tb\t", vbTab), (QStringList{"a", "", "b", ""}));
    // Empty text gives no fields at all, not one empty field.
    EXPECT_EQ(Split("", vbTab), QStringList());
    EXPECT_EQ(Split("x<NEWLINE>y", "<NEWLINE>"), (QStringList{"x", "y"}));
    EXPECT_EQ(Split("a b"), (QStringList{"a", "b"}));

    EXPECT_EQ(Replace("It's Bob's", "'", "''"), "It''s Bob''s");
    // Matches are taken from the left without overlap: the first two letters become "b" and the
    // third stays.
    EXPECT_EQ(Replace("aaa", "aa", "b"), "ba");
    EXPECT_EQ(Replace("A<newline>B", "<NEWLINE>", vbCrLf), "A<newline>B");
    EXPECT_EQ(Replace("abc", "", "x"), "abc");

    EXPECT_EQ(Hex(255), "FF");
    EXPECT_EQ(Hex(0), "0");
    EXPECT_EQ(Hex(-1), "FFFFFFFF");
}

TEST(Strings, CutToLengthKeepsWholeCharacters)
{
    const QString face = QString::fromUtf8("ab\U0001F600c");   // the face takes two units
    EXPECT_EQ(CutToLength(face, 10), face);
    EXPECT_EQ(CutToLength(face, 5), face);
    EXPECT_EQ(CutToLength(face, 4), QString::fromUtf8("ab\U0001F600"));
    // The face fills units 3 and 4, so a limit of 3 would split it and the cut falls back to 2.
    EXPECT_EQ(CutToLength(face, 3), QStringLiteral("ab"));
    EXPECT_EQ(CutToLength(face, 2), QStringLiteral("ab"));
    EXPECT_EQ(CutToLength(face, 0), QString());
    EXPECT_EQ(CutToLength(QString::fromUtf8("\u5468\u6770\u4f26"), 2), QString::fromUtf8("\u5468\u6770"));
}
