/*
 * Checks pixel by pixel what DrawEdge and DrawState leave on a canvas of a known colour. The edge
 * tests compare border lines, shared corners and the untouched inside, then the adjusted rectangle
 * and flat drawing. The state tests draw the small image from TestIcon as an icon, a disabled icon
 * and a bitmap, and use MemoryDc::Ink to bound everything that changed.
 */
#include <gtest/gtest.h>

#include "gdi_test_support.h"

namespace {

constexpr COLORREF kCanvas = RGB(1, 2, 3);

COLORREF Sys(int index) { return GetSysColor(index); }

// Each border as the colours of its top-left and bottom-right lines.
struct Expected {
    const char* name;
    UINT edge;
    // Colour indices start at 0, so -1 is free to mark a missing border and the tests below can
    // ask for >= 0.
    int outerTopLeft, outerBottomRight;   // -1: no such border
    int innerTopLeft, innerBottomRight;
};

TEST(GdiEdges, BordersTakeTheirClassicColoursAndCorners)
{
    const Expected cases[] = {
        {"raised", EDGE_RAISED, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
        {"sunken", EDGE_SUNKEN, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
        {"etched", EDGE_ETCHED, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
        {"sunken outer", BDR_SUNKENOUTER, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, -1, -1},
        {"raised inner", BDR_RAISEDINNER, -1, -1, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
    };
    for (const Expected& c : cases) {
        MemoryDc m(8, 8, kCanvas);
        // Right and bottom are exclusive, so the edge covers pixels 1 to 6 and a ring of canvas
        // one pixel wide must stay as it was.
        RECT r{1, 1, 7, 7};
        ASSERT_TRUE(DrawEdge(m.dc(), r, c.edge, BF_RECT)) << c.name;
        // The first border drawn lies on the rectangle's edge.
        const bool hasOuter = c.outerTopLeft >= 0;
        const int tl1 = hasOuter ? c.outerTopLeft : c.innerTopLeft;
        const int br1 = hasOuter ? c.outerBottomRight : c.innerBottomRight;
        EXPECT_EQ(m.At(1, 1), Sys(tl1)) << c.name;
        EXPECT_EQ(m.At(5, 1), Sys(tl1)) << c.name;
        // The bottom-right line owns both corners it shares with the top-left line, so the
        // top-left colour ends one pixel earlier, at x 5.
        EXPECT_EQ(m.At(6, 1), Sys(br1)) << c.name << " top-right corner";
        EXPECT_EQ(m.At(1, 6), Sys(br1)) << c.name << " bottom-left corner";
        EXPECT_EQ(m.At(6, 6), Sys(br1)) << c.name;
        const bool two = hasOuter && c.innerTopLeft >= 0;
        if (two) {
            EXPECT_EQ(m.At(2, 2), Sys(c.innerTopLeft)) << c.name;
            EXPECT_EQ(m.At(4, 2), Sys(c.innerTopLeft)) << c.name;
            EXPECT_EQ(m.At(5, 2), Sys(c.innerBottomRight)) << c.name;
            EXPECT_EQ(m.At(5, 5), Sys(c.innerBottomRight)) << c.name;
        }
        // Each border takes one pixel from every side. Two borders reduce the 6 x 6 area to 2 x 2
        // starting at 3, and one border reduces it to 4 x 4 starting at 2.
        const QRect inside = two ? QRect(3, 3, 2, 2) : QRect(2, 2, 4, 4);
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                EXPECT_EQ(m.At(x, y), kCanvas) << c.name << " " << x << "," << y;
        EXPECT_EQ(m.At(0, 0), kCanvas);
        EXPECT_EQ(m.At(7, 7), kCanvas);
    }
}

// The menu separator: an etched line along the top only.
TEST(GdiEdges, EtchedTopDrawsTwoRowsOnly)
{
    MemoryDc m(20, 6, kCanvas);
    RECT line{15 - 10, 2, 15, 4};
    DrawEdge(m.dc(), line, EDGE_ETCHED, BF_TOP);
    for (int x = 0; x < 20; ++x) {
        // The line covers x 5 to 14, because the right side of the rectangle is exclusive.
        const bool on = x >= 5 && x < 15;
        EXPECT_EQ(m.At(x, 2), on ? Sys(COLOR_BTNSHADOW) : kCanvas) << x;
        EXPECT_EQ(m.At(x, 3), on ? Sys(COLOR_BTNHIGHLIGHT) : kCanvas) << x;
    }
    EXPECT_EQ(m.Ink(kCanvas), QRect(5, 2, 10, 2));
}

TEST(GdiEdges, AdjustLeavesTheInsideAndFlatErasesAFrame)
{
    MemoryDc m(10, 10, kCanvas);
    RECT r{0, 0, 10, 10};
    // BF_ADJUST moves each drawn side inwards by the borders on it: two for the sunken edge, which
    // turns 0..10 into 2..8.
    DrawEdge(m.dc(), r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    EXPECT_EQ(r, (RECT{2, 2, 8, 8}));
    RECT thin{0, 0, 10, 10};
    // Only the top and left are drawn, with a single border, so right and bottom keep their value
    // of 10.
    DrawEdge(m.dc(), thin, BDR_RAISEDINNER, BF_TOP | BF_LEFT | BF_ADJUST);
    EXPECT_EQ(thin, (RECT{1, 1, 10, 10}));

    // Flat borders are drawn in the button face colour, so they can only vanish on a canvas filled
    // with that colour.
    m.Fill(Sys(COLOR_BTNFACE));
    RECT frame{2, 2, 8, 8};
    DrawEdge(m.dc(), frame, BDR_RAISEDINNER, BF_RECT);
    EXPECT_EQ(m.At(2, 2), Sys(COLOR_BTNHIGHLIGHT));
    DrawEdge(m.dc(), frame, BDR_RAISEDINNER, BF_RECT | BF_FLAT);
    EXPECT_EQ(m.Ink(Sys(COLOR_BTNFACE)), QRect());
    // An edge without borders still succeeds, and there is nothing to adjust the rectangle by.
    RECT none{0, 0, 10, 10};
    EXPECT_TRUE(DrawEdge(m.dc(), none, 0, BF_RECT | BF_ADJUST));
    EXPECT_EQ(none, (RECT{0, 0, 10, 10}));
}

// The three coloured pixels lie on the diagonal, so each case of colour and alpha can be found by
// its own offset from the drawing position. All other pixels are fully transparent.
QImage TestIcon()
{
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    icon.setPixel(0, 0, qRgba(200, 0, 0, 255));    // opaque red
    icon.setPixel(1, 1, qRgba(255, 255, 255, 255)); // opaque white
    icon.setPixel(2, 2, qRgba(0, 0, 255, 100));     // faint blue
    return icon;
}

TEST(GdiState, IconsBlendThroughTheirAlpha)
{
    MemoryDc m(8, 8, RGB(0, 0, 0));
    const HICON icon = CreateIconFromImage(TestIcon());
    // The icon's origin goes to (2, 3), so its pixel (n, n) lands on (2 + n, 3 + n).
    ASSERT_TRUE(DrawState(m.dc(), 0, LPARAM(icon), 0, 2, 3, 0, 0, DST_ICON));

    EXPECT_EQ(m.At(2, 3), RGB(200, 0, 0));
    EXPECT_EQ(m.At(3, 4), RGB(255, 255, 255));
    // Blue 255 at alpha 100 over black comes to about 100. The test asks only for a value strictly
    // between the ends, so rounding doesn't matter.
    const COLORREF faint = m.At(4, 5);
    EXPECT_EQ(GetRValue(faint), 0);
    EXPECT_GT(GetBValue(faint), 0);
    EXPECT_LT(GetBValue(faint), 255);
    EXPECT_EQ(m.At(5, 3), RGB(0, 0, 0));
    EXPECT_TRUE(DestroyIcon(icon));
    // The handle is dead after DestroyIcon, and drawing with it must fail.
    EXPECT_FALSE(DrawIcon(m.dc(), 0, 0, icon));
}

TEST(GdiState, DisabledImagesAreEmbossedFromTheirDarkOpaquePixels)
{
    const COLORREF face = Sys(COLOR_BTNFACE);
    MemoryDc m(8, 8, face);
    const HICON icon = CreateIconFromImage(TestIcon());
    DrawState(m.dc(), 0, LPARAM(icon), 0, 2, 2, 0, 0, DST_ICON | DSS_DISABLED);

    EXPECT_EQ(m.At(2, 2), Sys(COLOR_BTNSHADOW));       // the red pixel in shadow
    EXPECT_EQ(m.At(3, 3), Sys(COLOR_BTNHIGHLIGHT));    // its highlight; the white pixel adds nothing
    // The faint blue pixel would land on (4, 4). It is not opaque enough to count, so the ink ends
    // at (3, 3).
    EXPECT_EQ(m.Ink(face), QRect(2, 2, 2, 2));
    DestroyIcon(icon);
}

TEST(GdiState, BitmapsDrawAtTheirSize)
{
    MemoryDc m(6, 6, RGB(0, 0, 0));
    const HBITMAP bmp = CreateBitmapFromImage(TestIcon());
    EXPECT_TRUE(DrawState(m.dc(), 0, LPARAM(bmp), 0, 1, 1, 0, 0, DST_BITMAP));
    // The last coloured pixel of the image, (2, 2), lands on (3, 3). The fourth row and column
    // read as black on the black canvas and don't count as ink.
    EXPECT_EQ(m.Ink(RGB(0, 0, 0)), QRect(1, 1, 3, 3));
    // The type flag has to match the handle: a bitmap passed as an icon is refused.
    EXPECT_FALSE(DrawState(m.dc(), 0, LPARAM(bmp), 0, 1, 1, 0, 0, DST_ICON));
    DeleteObject(bmp);
}

}  // namespace
