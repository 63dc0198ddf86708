/*
 * Checks the GDI drawing calls pixel by pixel on small in-memory contexts, and once on the
 * emulated screen. A test typically fills a MemoryDc with a known colour, sets up brush, colours
 * or clipping, draws with BitBlt, PatBlt or FillRect, and reads single pixels back. The topics are
 * raster operations, conversion between monochrome and colour, clipping, and edge cases such as
 * overlap and empty rectangles. Brushes and bitmaps are selected out of their context before they
 * are deleted, as GDI requires.
 */
#include <gtest/gtest.h>

#include "gdi_test_support.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

TEST(GdiBlit, EachRasterOperationCombinesExactPixels)
{
    // The red bytes 0x0F, 0x33 and 0x5A hold each of the eight mixes of pattern, source and target
    // bit once, so two different operations cannot give the same red. SRCAND, for instance, gives
    // 0x33 & 0x5A = 0x12, and SRCINVERT gives 0x69.
    const COLORREF pat = RGB(0x0F, 0xF0, 0x3C);
    const COLORREF src = RGB(0x33, 0x55, 0xCC);
    const COLORREF dst = RGB(0x5A, 0x96, 0x0F);
    struct Case {
        const char* name;
        DWORD rop;
        COLORREF expected;
    };
    // A COLORREF uses only its low 24 bits. "~" would also set the top byte, hence the 0xFFFFFF
    // masks.
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, src},
        {"SRCAND", SRCAND, src & dst},
        {"SRCINVERT", SRCINVERT, src ^ dst},
        {"SRCPAINT", SRCPAINT, src | dst},
        {"MERGEPAINT", MERGEPAINT, (~src | dst) & 0xFFFFFF},
        {"NOTSRCCOPY", NOTSRCCOPY, ~src & 0xFFFFFF},
        {"SRCERASE", SRCERASE, src & ~dst & 0xFFFFFF},
        {"MERGECOPY", MERGECOPY, src & pat},
        {"PATCOPY", PATCOPY, pat},
        {"PATINVERT", PATINVERT, pat ^ dst},
        {"DSTINVERT", DSTINVERT, ~dst & 0xFFFFFF},
        {"BLACKNESS", BLACKNESS, 0},
        {"WHITENESS", WHITENESS, 0xFFFFFF},
    };
    MemoryDc source(2, 2, src);
    for (const Case& c : cases) {
        // A new target for each case, since the blit overwrites the colour the next case starts
        // from.
        MemoryDc target(2, 2, dst);
        const HBRUSH brush = CreateSolidBrush(pat);
        const HGDIOBJ old = SelectObject(target.dc(), brush);
        EXPECT_TRUE(BitBlt(target.dc(), 0, 0, 2, 2, source.dc(), 0, 0, c.rop)) << c.name;
        EXPECT_EQ(target.At(1, 1), c.expected) << c.name;
        SelectObject(target.dc(), old);
        DeleteObject(brush);
    }
}

TEST(GdiBlit, ColourToMonochromeTakesTheSourceBackgroundAsWhite)
{
    const COLORREF key = RGB(255, 0, 255);
    MemoryDc colour(3, 1, key);
    SetPixel(colour.dc(), 1, 0, RGB(254, 0, 255));   // one step off the key
    SetPixel(colour.dc(), 2, 0, kWhite);
    MemoryDc mask(3, 1, kBlack, true);

    // The background colour is set on the source. Pixels equal to it turn white in the mask and
    // others black, so even a white source pixel ends up black.
    SetBkColor(colour.dc(), key);
    BitBlt(mask.dc(), 0, 0, 3, 1, colour.dc(), 0, 0, SRCCOPY);

    EXPECT_EQ(mask.At(0, 0), kWhite);
    EXPECT_EQ(mask.At(1, 0), kBlack);
    EXPECT_EQ(mask.At(2, 0), kBlack);
}

TEST(GdiBlit, MonochromeToColourUsesTheTargetsTextAndBackground)
{
    // Rows of a bitmap are padded to 16 bits, so two pixels still take two bytes. The top bit is
    // the leftmost pixel: 0x80 means 1, then 0.
    const unsigned char rows[] = {0x80, 0x00};   // one row: white, black
    const HBITMAP bits = CreateBitmap(2, 1, 1, 1, rows);
    const HDC monoDc = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(monoDc, bits);
    MemoryDc target(2, 1, kWhite);
    // These are set on the target this time: 1 bits take its background colour and 0 bits its text
    // colour.
    SetTextColor(target.dc(), RGB(200, 0, 0));
    SetBkColor(target.dc(), RGB(0, 0, 200));

    BitBlt(target.dc(), 0, 0, 2, 1, monoDc, 0, 0, SRCCOPY);

    EXPECT_EQ(target.At(0, 0), RGB(0, 0, 200));
    EXPECT_EQ(target.At(1, 0), RGB(200, 0, 0));
    SelectObject(monoDc, old);
    DeleteObject(bits);
    DeleteDC(monoDc);
}

// The key-colour composition the GIF player builds from three blits.
TEST(GdiBlit, MaskedCompositionKeepsTheCanvasUnderKeyPixels)
{
    const COLORREF key = RGB(255, 0, 255);
    const COLORREF canvasColour = RGB(10, 20, 30);
    const COLORREF ink = RGB(200, 100, 50);
    MemoryDc canvas(4, 1, canvasColour);
    MemoryDc frame(4, 1, key);
    SetPixel(frame.dc(), 1, 0, ink);
    SetPixel(frame.dc(), 2, 0, kBlack);
    MemoryDc mask(4, 1, kBlack, true);
    MemoryDc dest(4, 1, kWhite);

    BitBlt(dest.dc(), 0, 0, 4, 1, canvas.dc(), 0, 0, SRCCOPY);
    // Must come before the mask blit, which turns exactly the pixels of this colour white.
    SetBkColor(frame.dc(), key);
    BitBlt(mask.dc(), 0, 0, 4, 1, frame.dc(), 0, 0, SRCCOPY);
    // XOR, AND, XOR with the frame. In red, a key pixel goes 10 ^ 255 = 245, stays 245 under the
    // white mask, and 245 ^ 255 gives the canvas's 10 again. An ink pixel goes 10 ^ 200 = 194,
    // becomes 0 under the black mask, and 0 ^ 200 leaves the ink.
    BitBlt(dest.dc(), 0, 0, 4, 1, frame.dc(), 0, 0, SRCINVERT);
    BitBlt(dest.dc(), 0, 0, 4, 1, mask.dc(), 0, 0, SRCAND);
    BitBlt(dest.dc(), 0, 0, 4, 1, frame.dc(), 0, 0, SRCINVERT);

    EXPECT_EQ(dest.At(0, 0), canvasColour);
    EXPECT_EQ(dest.At(1, 0), ink);
    EXPECT_EQ(dest.At(2, 0), kBlack);
    EXPECT_EQ(dest.At(3, 0), canvasColour);
}

TEST(GdiBlit, OverlappingCopyOnOneContextMovesThePixels)
{
    MemoryDc m(4, 1, kBlack);
    SetPixel(m.dc(), 0, 0, RGB(1, 1, 1));
    SetPixel(m.dc(), 1, 0, RGB(2, 2, 2));
    SetPixel(m.dc(), 2, 0, RGB(3, 3, 3));

    // Source and target overlap by two pixels. Copying in place from left to right would spread
    // the first pixel over the whole row.
    BitBlt(m.dc(), 1, 0, 3, 1, m.dc(), 0, 0, SRCCOPY);

    EXPECT_EQ(m.At(1, 0), RGB(1, 1, 1));
    EXPECT_EQ(m.At(2, 0), RGB(2, 2, 2));
    EXPECT_EQ(m.At(3, 0), RGB(3, 3, 3));
}

TEST(GdiBlit, SourceOutsideItsImageLeavesTheTargetAlone)
{
    MemoryDc source(2, 2, RGB(9, 9, 9));
    MemoryDc target(4, 4, kWhite);

    // Starting at (1, 1) in a 2x2 source leaves one valid pixel, so only target pixel (0, 0)
    // changes. The call still succeeds; only a null source context below makes it fail.
    EXPECT_TRUE(BitBlt(target.dc(), 0, 0, 4, 4, source.dc(), 1, 1, SRCCOPY));

    EXPECT_EQ(target.At(0, 0), RGB(9, 9, 9));
    EXPECT_EQ(target.At(1, 0), kWhite);
    EXPECT_EQ(target.At(0, 1), kWhite);
    EXPECT_FALSE(BitBlt(target.dc(), 0, 0, 1, 1, 0, 0, 0, SRCCOPY));
}

TEST(GdiBlit, CheckerboardPatternFollowsTheDeviceOriginInTextAndBackColours)
{
    // Only the low byte of each row counts. 0xAA sets the even columns and 0x55 the odd ones, so a
    // bit is 1 where x + y is even, and 1 bits paint in the back colour.
    const uint16_t rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    const HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    const HBRUSH brush = CreatePatternBrush(bits);
    DeleteObject(bits);   // the brush keeps its own copy
    const COLORREF back = RGB(192, 192, 192);
    const COLORREF text = RGB(255, 255, 255);
    MemoryDc m(16, 16, kBlack);
    SetBkColor(m.dc(), back);
    SetTextColor(m.dc(), text);
    const HGDIOBJ old = SelectObject(m.dc(), brush);

    PatBlt(m.dc(), 3, 5, 10, 9, PATCOPY);

    // The pattern is counted from the context's origin, not from the rectangle's corner. At (4,
    // 5), row 0x55 has a 0 in column 4, which gives the text colour.
    for (int y = 5; y < 14; ++y)
        for (int x = 3; x < 13; ++x)
            ASSERT_EQ(m.At(x, y), (x + y) % 2 == 0 ? back : text) << x << "," << y;
    EXPECT_EQ(m.At(2, 5), kBlack);
    EXPECT_EQ(m.At(13, 5), kBlack);
    SelectObject(m.dc(), old);
    DeleteObject(brush);
}

TEST(GdiBlit, InvertingTheScreenTwiceRestoresIt)
{
    const HDC screen = GetDC(0);
    ASSERT_NE(screen, 0);
    // A deep copy, so that the drawing below cannot alter the image it is compared with.
    const QImage before = ScreenImage().copy();
    const COLORREF under = GetPixel(screen, 20, 30);

    PatBlt(screen, 20, 30, 3, 40, DSTINVERT);
    EXPECT_EQ(GetPixel(screen, 20, 30), ~under & 0xFFFFFF);
    // The rectangle covers columns 20 to 22; column 23 is the first one outside.
    EXPECT_EQ(GetPixel(screen, 23, 30), under);
    PatBlt(screen, 20, 30, 3, 40, DSTINVERT);

    EXPECT_EQ(ScreenImage(), before);
    EXPECT_EQ(ReleaseDC(0, screen), 1);
}

TEST(GdiBlit, HollowBrushAndEmptyRectanglesPaintNothing)
{
    MemoryDc m(4, 4, kWhite);
    LOGBRUSH hollow;
    hollow.lbStyle = BS_NULL;
    const HBRUSH none = CreateBrushIndirect(hollow);
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const HGDIOBJ old = SelectObject(m.dc(), none);

    PatBlt(m.dc(), 0, 0, 4, 4, PATCOPY);
    FillRect(m.dc(), RECT{3, 3, 1, 1}, red);   // right and bottom before left and top
    FillRect(m.dc(), RECT{1, 1, 1, 4}, red);

    EXPECT_EQ(m.Ink(kWhite), QRect());
    // Right and bottom are exclusive: the RECT from (1, 1) to (3, 2) paints two pixels, which
    // QRect states as width 2 and height 1.
    FillRect(m.dc(), RECT{1, 1, 3, 2}, red);
    EXPECT_EQ(m.Ink(kWhite), QRect(1, 1, 2, 1));
    SelectObject(m.dc(), old);
    DeleteObject(none);
    DeleteObject(red);
}

TEST(GdiBlit, ExcludedRectanglesStayUntouched)
{
    MemoryDc m(6, 6, kWhite);
    // What remains is a frame around a hole, not a single rectangle, hence COMPLEXREGION.
    EXPECT_EQ(ExcludeClipRect(m.dc(), 2, 2, 4, 4), COMPLEXREGION);

    m.Fill(kBlack);
    PatBlt(m.dc(), 0, 0, 6, 6, DSTINVERT);
    m.Fill(RGB(1, 2, 3));

    // Reads the image directly, because GetPixel answers CLR_INVALID for clipped pixels. Values
    // here are ARGB with red above blue, so RGB(1, 2, 3) reads as 0xFF010203.
    const QImage& pixels = *DcImage(m.dc());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool excluded = x >= 2 && x < 4 && y >= 2 && y < 4;
            EXPECT_EQ(pixels.pixel(x, y), excluded ? 0xFFFFFFFFu : 0xFF010203u) << x << "," << y;
        }
    EXPECT_EQ(GetPixel(m.dc(), 2, 2), CLR_INVALID);
    EXPECT_FALSE(RectVisible(m.dc(), RECT{2, 2, 4, 4}));
    // One visible pixel is enough: (1, 1) lies outside the excluded block.
    EXPECT_TRUE(RectVisible(m.dc(), RECT{1, 1, 3, 3}));
    EXPECT_EQ(ExcludeClipRect(m.dc(), 0, 0, 6, 6), NULLREGION);
}

}  // namespace
