/*
 * Checks how text is measured, placed and drawn, and how fonts are chosen. The TextCanvas tests
 * compare DrawText with widths from GetTextExtentPoint32 and heights from the font's metrics, so
 * they don't depend on fixed glyph sizes. The GdiFonts tests cover requested heights, fonts
 * rebuilt from their metrics and monochrome targets. The GlyphFont tests turn symbol glyphs into
 * rows of characters and compare their shapes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "gdi_test_support.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A white canvas with a 12-pixel font selected, black text, transparent mode.
class TextCanvas : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A negative height asks for the character height without internal leading, so the line
        // height in tm_ may be more than 12.
        font_ = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, QStringLiteral("DejaVu Sans"));
        old_ = SelectObject(m_.dc(), font_);
        SetBkMode(m_.dc(), TRANSPARENT);
        GetTextMetrics(m_.dc(), tm_);
    }
    void TearDown() override
    {
        // The font is deselected before it is deleted; the context itself lives until the fixture
        // is destroyed.
        SelectObject(m_.dc(), old_);
        DeleteObject(font_);
    }
    int Width(const QString& s)
    {
        SIZE size;
        GetTextExtentPoint32(m_.dc(), s, size);
        return size.cx;
    }
    RECT Measure(const QString& s, UINT flags)
    {
        // The rectangle starts empty at (10, 20), so the size it has afterwards comes from the
        // measurement alone. The offset also shows whether the origin is kept.
        RECT r{10, 20, 10, 20};
        DrawText(m_.dc(), s, r, flags | DT_CALCRECT);
        return r;
    }

    MemoryDc m_{200, 60};
    HFONT font_ = 0;
    HGDIOBJ old_ = 0;
    TEXTMETRIC tm_;
};

TEST_F(TextCanvas, CalcRectMeasuresWithoutDrawing)
{
    // One pixel is far too small for the text, so right and bottom must grow to fit it.
    RECT r{10, 20, 11, 21};
    const int h = DrawText(m_.dc(), QStringLiteral("Search"), r, DT_CALCRECT | DT_SINGLELINE);

    EXPECT_EQ(h, tm_.tmHeight);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 10 + Width(QStringLiteral("Search")));
    EXPECT_EQ(r.bottom, 20 + tm_.tmHeight);
    EXPECT_EQ(m_.Ink(kWhite), QRect());

    RECT empty{5, 5, 50, 50};
    // Empty text has no height, and the rectangle shrinks to its left side instead of keeping its
    // width.
    EXPECT_EQ(DrawText(m_.dc(), QString(), empty, DT_CALCRECT), 0);
    EXPECT_EQ(empty.right, 5);
}

TEST_F(TextCanvas, MeasuringFollowsPrefixesTabsAndLines)
{
    struct Case {
        const char* text;
        UINT flags;
        const char* sameWidthAs;
        int lines;
    };
    // One & marks the next character and takes no room, && shows a single &, and DT_NOPREFIX keeps
    // it as text. A tab is as wide as one space. \r\n counts as one line break, so the fifth case
    // has three lines and the width of the widest. With DT_SINGLELINE, \r and \n each take the
    // width of a space.
    const Case cases[] = {
        {"&Search", DT_SINGLELINE, "Search", 1},
        {"Fish && Chips", DT_SINGLELINE, "Fish & Chips", 1},
        {"&Save", DT_SINGLELINE | DT_NOPREFIX, "&Save", 1},
        {"Open\tCtrl+O", DT_SINGLELINE, "Open Ctrl+O", 1},
        {"ab\r\nabcd\ncd", 0, "abcd", 3},
        {"ab\r\nabcd", DT_SINGLELINE, "ab  abcd", 1},
    };
    for (const Case& c : cases) {
        const RECT r = Measure(QString::fromUtf8(c.text), c.flags);
        EXPECT_EQ(r.right - r.left, Width(QString::fromUtf8(c.sameWidthAs))) << c.text;
        EXPECT_EQ(r.bottom - r.top, c.lines * tm_.tmHeight) << c.text;
    }
    // Spaces must have a width, or the tab and line break cases above would prove little.
    EXPECT_GT(Width(QStringLiteral("a b")), Width(QStringLiteral("ab")));
}

TEST_F(TextCanvas, WordBreakWrapsAtSpacesToTheWidth)
{
    // The width has room for either pair of words but not for three, so the text must break once,
    // after "beta".
    const int wordWidth = qMax(Width(QStringLiteral("alpha beta")), Width(QStringLiteral("gamma delta")));
    RECT r{0, 0, wordWidth, 0};
    const int h = DrawText(m_.dc(), QStringLiteral("alpha beta gamma delta"), r, DT_CALCRECT | DT_WORDBREAK);

    EXPECT_EQ(h, 2 * tm_.tmHeight);
    EXPECT_LE(r.right, wordWidth);
}

TEST_F(TextCanvas, PrefixUnderlinesOnlyTheMarkedCharacter)
{
    RECT r{0, 0, 200, 30};
    DrawText(m_.dc(), QStringLiteral("W&MW"), r, DT_SINGLELINE | DT_LEFT | DT_TOP);

    // The text starts at y 0, so the baseline lies below tmAscent rows and the underline is one
    // row further down. W and M have no descenders, so any ink in this row comes from the
    // underline.
    const int underline = tm_.tmAscent + 1;
    // The widths of the text before and after the M give the columns the underline must cover.
    const int mStart = Width(QStringLiteral("W"));
    const int mEnd = Width(QStringLiteral("WM"));
    for (int x = 0; x < Width(QStringLiteral("WMW")) + 2; ++x) {
        const bool inM = x >= mStart && x < mEnd;
        if (inM) {
            EXPECT_EQ(m_.At(x, underline), kBlack) << x;
        } else if (x < mStart - 1 || x > mEnd) {
            EXPECT_EQ(m_.At(x, underline), kWhite) << x;
        }
    }
}

TEST_F(TextCanvas, AlignmentPlacesTheTextInTheRectangle)
{
    const QString text = QStringLiteral("Mid");
    const int w = Width(text);
    struct Case {
        UINT flags;
        int left;      // expected left of the text's cell
        int top;
    };
    const RECT box{20, 5, 180, 55};
    // The box is 160 wide and 50 high. Centred text has half the spare width on its left, and text
    // at the bottom ends exactly at y 55.
    const Case cases[] = {
        {DT_SINGLELINE | DT_LEFT | DT_TOP, 20, 5},
        {DT_SINGLELINE | DT_RIGHT | DT_VCENTER, 180 - w, 5 + (50 - tm_.tmHeight) / 2},
        {DT_SINGLELINE | DT_CENTER | DT_BOTTOM, 20 + (160 - w) / 2, 55 - tm_.tmHeight},
    };
    for (const Case& c : cases) {
        m_.Fill(kWhite);
        // The fixture selects transparent mode; opaque mode paints the whole cell yellow, so even
        // the blank parts of the text count as ink.
        SetBkMode(m_.dc(), OPAQUE);
        SetBkColor(m_.dc(), RGB(255, 255, 0));
        RECT r = box;
        const int result = DrawText(m_.dc(), text, r, c.flags);
        // The opaque cell shows exactly where the line went.
        const QRect cell = m_.Ink(kWhite);
        EXPECT_EQ(cell, QRect(c.left, c.top, w, tm_.tmHeight)) << c.flags;
        // With vertical alignment the result runs from the top of the box to the bottom of the
        // text. For DT_BOTTOM that is the full 50; without it, only the line height.
        if (c.flags & (DT_VCENTER | DT_BOTTOM))
            EXPECT_EQ(result, c.top - box.top + tm_.tmHeight) << c.flags;
        else
            EXPECT_EQ(result, tm_.tmHeight);
    }
}

TEST_F(TextCanvas, TransparentModeLeavesTheBackground)
{
    // Yellow would appear only if the background were painted, so finding none proves that the
    // mode holds for both DrawText and TextOut.
    SetBkColor(m_.dc(), RGB(255, 255, 0));
    RECT r{0, 0, 200, 30};
    DrawText(m_.dc(), QStringLiteral("x"), r, DT_SINGLELINE);
    SetTextColor(m_.dc(), RGB(0, 0, 255));
    TextOut(m_.dc(), 50, 0, QStringLiteral("x"));

    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_NE(m_.At(x, y), RGB(255, 255, 0));
    // Ink at column 0 and beyond column 50 shows that both calls drew something, so the loop above
    // did not pass on a blank canvas.
    EXPECT_EQ(m_.Ink(kWhite).left(), 0);
    EXPECT_GT(m_.Ink(kWhite).right(), 50);
}

TEST_F(TextCanvas, DrawingStaysInsideTheRectangleAndEllipsisShortens)
{
    const QString longText = QStringLiteral("A caption far too long for the button");
    RECT clipped{10, 10, 60, 30};
    DrawText(m_.dc(), longText, clipped, DT_SINGLELINE | DT_VCENTER);
    // The rectangle 10..60 by 10..30 is exclusive at its right and bottom, so it is 50 x 20
    // pixels.
    EXPECT_TRUE(QRect(10, 10, 50, 20).contains(m_.Ink(kWhite)));

    m_.Fill(kWhite);
    RECT shortened{10, 10, 60, 30};
    // DT_NOCLIP switches clipping off, so only the shortening can keep the ink within the width.
    DrawText(m_.dc(), longText, shortened, DT_SINGLELINE | DT_NOCLIP | DT_WORD_ELLIPSIS);
    const QRect ink = m_.Ink(kWhite);
    EXPECT_FALSE(ink.isEmpty());
    // The last pixel inside is 59; allowing 60 leaves room for a glyph that overhangs by one
    // pixel.
    EXPECT_LE(ink.right(), 60);
}

TEST(GdiFonts, HeightsAskForCharacterOrCellSize)
{
    MemoryDc m(4, 4);
    struct Case {
        LONG height;
        const char* face;
    };
    // Negative heights ask for the character size and positive ones for the whole cell.
    const Case cases[] = {{-11, "DejaVu Sans"}, {16, "DejaVu Sans"}, {13, "MS Sans Serif"}, {11, "Small Fonts"}};
    for (const Case& c : cases) {
        LOGFONT lf;
        lf.lfHeight = c.height;
        lf.lfWeight = FW_NORMAL;
        lf.lfFaceName = QString::fromUtf8(c.face);
        const HFONT f = CreateFontIndirect(lf);
        const HGDIOBJ old = SelectObject(m.dc(), f);
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(m.dc(), tm));
        if (c.height < 0) {
            EXPECT_GE(tm.tmHeight, -c.height) << c.face;
            // Internal leading is what the cell has beyond the character height: with -11, a cell
            // of 13 would leave 2.
            EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight + c.height) << c.face;
        } else {
            EXPECT_LE(tm.tmHeight, c.height) << c.face;
            // A cell may come out up to two pixels smaller than asked, but never larger.
            EXPECT_GE(tm.tmHeight, c.height - 2) << c.face;
        }
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_EQ(tm.tmWeight, FW_NORMAL);
        // The name reads back as it was requested.
        EXPECT_EQ(GetTextFace(m.dc()), lf.lfFaceName);
        SelectObject(m.dc(), old);
        DeleteObject(f);
    }
}

// The menu builds its item font from a context's cell height and weight; the
// rebuilt font must have the same metrics.
TEST(GdiFonts, FontRebuiltFromItsMetricsMeasuresTheSame)
{
    MemoryDc m(4, 4);
    const HFONT bold = CreateFont(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, QStringLiteral("DejaVu Sans"));
    HGDIOBJ old = SelectObject(m.dc(), bold);
    TEXTMETRIC first;
    GetTextMetrics(m.dc(), first);
    SIZE firstSize;
    GetTextExtentPoint32(m.dc(), QStringLiteral("File"), firstSize);
    // tmHeight is positive and so asks for a cell height, although the first font was requested by
    // character height. Passing it on negated would give a larger font.
    const HFONT rebuilt = CreateFont(first.tmHeight, 0, 0, 0, first.tmWeight, 0, 0, 0, 0, 0, 0, 0, 0,
                                     GetTextFace(m.dc()));
    SelectObject(m.dc(), rebuilt);
    TEXTMETRIC second;
    GetTextMetrics(m.dc(), second);
    SIZE secondSize;
    GetTextExtentPoint32(m.dc(), QStringLiteral("File"), secondSize);

    EXPECT_EQ(first.tmWeight, FW_BOLD);
    EXPECT_EQ(second.tmHeight, first.tmHeight);
    EXPECT_EQ(second.tmWeight, FW_BOLD);
    EXPECT_EQ(secondSize.cx, firstSize.cx);
    // The context still holds the rebuilt font, so the old one goes back before either is deleted.
    SelectObject(m.dc(), old);
    DeleteObject(bold);
    DeleteObject(rebuilt);
}

// Draws single characters of the symbol font and turns the pixels into strings, so that shapes can
// be compared, mirrored and counted as text.
class GlyphFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        font_ = CreateFont(13, 0, 0, 0, 0, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, QStringLiteral("Marlett"));
        old_ = SelectObject(m_.dc(), font_);
        SetBkMode(m_.dc(), TRANSPARENT);
    }
    void TearDown() override
    {
        SelectObject(m_.dc(), old_);
        DeleteObject(font_);
    }
    // The glyph's pixels in a 13 x 13 cell at the canvas's origin, one text row per line.
    QStringList Draw(const QString& glyph)
    {
        m_.Fill(kWhite);
        // The cell is as large as a glyph of this font, so centring adds no offset.
        RECT cell{0, 0, 13, 13};
        DrawText(m_.dc(), glyph, cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        QStringList rows;
        for (int y = 0; y < 13; ++y) {
            QString row;
            // Only pure black counts as ink; a grey pixel from smoothing would read as blank.
            for (int x = 0; x < 13; ++x)
                row += m_.At(x, y) == kBlack ? u'#' : u'.';
            rows << row;
        }
        return rows;
    }

    MemoryDc m_{40, 20};
    HFONT font_ = 0;
    HGDIOBJ old_ = 0;
};

TEST_F(GlyphFont, MeasuresSquareCellsOfItsHeight)
{
    TEXTMETRIC tm;
    GetTextMetrics(m_.dc(), tm);
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmCharSet, SYMBOL_CHARSET);
    SIZE size;
    GetTextExtentPoint32(m_.dc(), QStringLiteral("a4"), size);
    // Every glyph is as wide as the font is high, so two of them measure 2 * 13 = 26.
    EXPECT_EQ(size.cx, 26);
    EXPECT_EQ(size.cy, 13);
}

TEST_F(GlyphFont, ArrowsMirrorEachOtherAndPointTheirWay)
{
    const QStringList right = Draw(QStringLiteral("4"));
    const QStringList left = Draw(QStringLiteral("3"));
    // Reversing each row of the left arrow must give the right arrow, pixel for pixel.
    for (int y = 0; y < 13; ++y) {
        QString mirrored = left[y];
        std::reverse(mirrored.begin(), mirrored.end());
        EXPECT_EQ(right[y], mirrored) << y;
    }
    // A right arrow is tallest at its left side.
    const int middle = 6;
    // Row 6 is the middle of the 13 rows and passes through the tip, so its first inked column is
    // the arrow's left side. A result of -1 would mean a blank row.
    const int first = int(right[middle].indexOf(u'#'));
    ASSERT_GE(first, 0);
    int tallest = 0;
    int height = 0;
    for (int x = 0; x < 13; ++x) {
        int column = 0;
        for (int y = 0; y < 13; ++y)
            column += right[y][x] == u'#';
        // The strict comparison keeps the leftmost of several equally tall columns.
        if (column > height) {
            height = column;
            tallest = x;
        }
    }
    EXPECT_EQ(tallest, first);
}

TEST_F(GlyphFont, CheckAndBulletAreDistinctCentredShapes)
{
    const QStringList check = Draw(QStringLiteral("a"));
    const QStringList bullet = Draw(QStringLiteral("h"));
    EXPECT_NE(check, bullet);
    for (const QStringList& glyph : {check, bullet}) {
        const QString all = glyph.join(QString());
        // More than 10 pixels rules out a blank or nearly blank glyph.
        EXPECT_GT(all.count(u'#'), 10);
        EXPECT_EQ(glyph.first().count(u'#') + glyph.last().count(u'#'), 0);   // inside the cell
    }
    // A letter without a glyph draws nothing rather than a substitute from another font.
    EXPECT_EQ(Draw(QStringLiteral("z")).join(QString()).count(u'#'), 0);
}

TEST(GdiFonts, TextOnMonochromeBitmapsIsBlackAndWhite)
{
    MemoryDc mono(60, 20, kWhite, true);
    RECT r{0, 0, 60, 20};
    DrawText(mono.dc(), QStringLiteral("Gray"), r, DT_SINGLELINE);
    // Without this flag a canvas left white would pass the colour check in the loop.
    bool inked = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            const COLORREF c = mono.At(x, y);
            // A one-bit target has no greys, so smoothed glyph edges must end up as either black
            // or white.
            ASSERT_TRUE(c == kWhite || c == kBlack);
            inked |= c == kBlack;
        }
    EXPECT_TRUE(inked);
}

}  // namespace
