/*
 * Checks the helpers that pack texts into one TAB-separated line and unpack them again. A CR LF
 * pair inside a column, and the border between two track names, both travel as the same NEWLINE
 * marker. Joining and splitting are tested against each other, so a change to one side alone fails
 * here.
 */
#include "exchange/tab_line.h"

#include <gtest/gtest.h>

namespace {

struct NewlineCase {
    const char* stored;
    const char* column;
};

// How a stored text goes into a column and comes back.
const NewlineCase kNewlineCases[] = {
    {"", ""},
    {"one\r\ntwo", "one<NEWLINE>two"},
    {"\r\n\r\n", "<NEWLINE><NEWLINE>"},
    {"lone\rcr and lone\nlf", "lone\rcr and lone\nlf"},   // only the pair is escaped
    {"tab\tinside", "tab\tinside"},
};

TEST(TabLine, NewlinesRoundTrip)
{
    for (const NewlineCase& c : kNewlineCases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(tabline::EncodeNewlines(QString::fromLatin1(c.stored)), QString::fromLatin1(c.column));
        EXPECT_EQ(tabline::DecodeNewlines(QString::fromLatin1(c.column)), QString::fromLatin1(c.stored));
    }
}

TEST(TabLine, MarkerComparesCaseSensitively)
{
    EXPECT_EQ(tabline::DecodeNewlines("a<newline>b"), "a<newline>b");
    EXPECT_EQ(tabline::SplitTrackNames("a<Newline>b"), QStringList{"a<Newline>b"});
}

TEST(TabLine, SplitKeepsEmptyColumnsWithoutLimit)
{
    EXPECT_EQ(tabline::SplitLine("a\t\tb\t"), (QStringList{"a", "", "b", ""}));
    EXPECT_EQ(tabline::SplitLine("\t\t").size(), 3);
    // Twenty TABs make 21 columns, more than the 14 a joined line has, so the split itself sets no
    // upper limit.
    EXPECT_EQ(tabline::SplitLine(QString(20, QLatin1Char('\t'))).size(), 21);
    EXPECT_EQ(tabline::SplitLine("a\tb\r"), (QStringList{"a", "b"}));   // a left-over line end
}

TEST(TabLine, JoinedLineSplitsBackIntoItsColumns)
{
    QStringList columns;
    // Only columns 0, 3, 6, 9 and 12 get text. The last one, 13, stays empty, so the line ends in
    // a TAB and the split must still return that column.
    for (int i = 0; i < tabline::kColumnCount; ++i)
        columns << (i % 3 ? QString() : QStringLiteral("c%1").arg(i));
    const QString line = tabline::JoinLine(columns);
    EXPECT_EQ(line.count(QLatin1Char('\t')), 13);
    EXPECT_EQ(tabline::SplitLine(line), columns);
}

TEST(TabLine, TrackNames)
{
    EXPECT_EQ(tabline::JoinTrackNames({"One", "Two", "Three"}), "One<NEWLINE>Two<NEWLINE>Three");
    EXPECT_EQ(tabline::JoinTrackNames({}), "");
    EXPECT_TRUE(tabline::SplitTrackNames("").isEmpty());   // no names, not one empty name
    EXPECT_EQ(tabline::SplitTrackNames("One<NEWLINE><NEWLINE>Three"), (QStringList{"One", "", "Three"}));
}

} // namespace
