/*
 * Checks the rules for handles and device contexts: what SelectObject returns, when objects can be
 * deleted, how bitmaps are described and filled, and how colours are stored at one bit per pixel.
 * The GdiDc tests then draw through contexts backed by a window surface or a QImage, and watch the
 * change callbacks. Most tests put the old object back before deleting their own, since a selected
 * object cannot be deleted.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "gdi_test_support.h"

namespace {

TEST(GdiObjects, SelectObjectAnswersWhatItReplaces)
{
    const HDC dc = CreateCompatibleDC(0);
    const HBITMAP first = CreateCompatibleBitmap(0, 4, 4);
    const HBITMAP second = CreateCompatibleBitmap(0, 4, 4);
    const HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));

    // A new context already holds a bitmap, so the first selection returns a handle that must be
    // kept and put back later.
    const HGDIOBJ original = SelectObject(dc, first);
    EXPECT_NE(original, 0);
    EXPECT_EQ(SelectObject(dc, second), first);
    EXPECT_EQ(SelectObject(dc, original), second);
    const HGDIOBJ defaultBrush = SelectObject(dc, brush);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    EXPECT_EQ(SelectObject(dc, defaultBrush), brush);

    EXPECT_TRUE(DeleteObject(first));
    EXPECT_TRUE(DeleteObject(second));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteDC(dc));
    // A deleted context has no type any more, which is how these tests recognise a dead handle.
    EXPECT_EQ(GetObjectType(dc), 0);
}

TEST(GdiObjects, SelectedObjectsAreNotDeletedAndBitmapsSitInOneContext)
{
    const HDC a = CreateCompatibleDC(0);
    const HDC b = CreateCompatibleDC(0);
    const HBITMAP bmp = CreateCompatibleBitmap(0, 2, 2);
    const HGDIOBJ oldA = SelectObject(a, bmp);

    // While context a holds the bitmap, context b is refused with 0 and DeleteObject fails without
    // harming the bitmap.
    EXPECT_EQ(SelectObject(b, bmp), 0);
    EXPECT_FALSE(DeleteObject(bmp));
    EXPECT_EQ(GetObjectType(bmp), OBJ_BITMAP);

    // Selecting the old bitmap back into a frees this one for b.
    SelectObject(a, oldA);
    EXPECT_NE(SelectObject(b, bmp), 0);
    DeleteDC(b);   // lets go of what it held
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_EQ(SelectObject(a, bmp), 0);   // a stale handle finds nothing
    DeleteDC(a);
}

TEST(GdiObjects, StockObjectsSurviveDeleteObject)
{
    const HBRUSH face = GetSysColorBrush(15);
    // Deleting a stock brush reports success but has no effect: the same handle comes back
    // afterwards and still describes its colour.
    EXPECT_TRUE(DeleteObject(face));
    EXPECT_EQ(GetSysColorBrush(15), face);
    LOGBRUSH lb;
    ASSERT_NE(GetObject(face, lb), 0);
    EXPECT_EQ(lb.lbColor, GetSysColor(15));
    // Index 99 lies beyond the palette, so there is no brush for it.
    EXPECT_EQ(GetSysColorBrush(99), 0);
}

TEST(GdiObjects, CompatibleBitmapTakesTheDepthOfTheContext)
{
    const HDC fresh = CreateCompatibleDC(0);
    // A fresh memory context still holds its monochrome default bitmap, and compatible bitmaps
    // follow that depth. Colour needs a context with a colour bitmap selected, or 0 for the
    // screen.
    const HBITMAP mono = CreateCompatibleBitmap(fresh, 8, 8);
    EXPECT_TRUE(IsMonochromeBitmap(mono));

    MemoryDc canvas(8, 8);
    const HBITMAP colour = CreateCompatibleBitmap(canvas.dc(), 8, 8);
    EXPECT_FALSE(IsMonochromeBitmap(colour));
    const HBITMAP screen = CreateCompatibleBitmap(0, 8, 8);
    EXPECT_FALSE(IsMonochromeBitmap(screen));
    // An empty size, a size too large to allocate and an unknown context each give 0 instead of a
    // bitmap.
    EXPECT_EQ(CreateCompatibleBitmap(0, 0, 8), 0);
    EXPECT_EQ(CreateCompatibleBitmap(0, 100000, 100000), 0);
    EXPECT_EQ(CreateCompatibleBitmap(12345, 8, 8), 0);

    DeleteObject(mono);
    DeleteObject(colour);
    DeleteObject(screen);
    DeleteDC(fresh);
}

TEST(GdiObjects, BitmapDescriptionsGiveSizeDepthAndWordAlignedRows)
{
    struct Case {
        int width;
        bool mono;
        LONG widthBytes;
        WORD bits;
    };
    // Rows are padded to whole 16-bit words: 13 pixels fit in 2 bytes, while 17 pixels need 3 and
    // are padded to 4. At 32 bits a row of 288 pixels takes 288 * 4 = 1152 bytes.
    const Case cases[] = {{13, true, 2, 1}, {16, true, 2, 1}, {17, true, 4, 1}, {288, false, 1152, 32}};
    for (const Case& c : cases) {
        const HBITMAP h = c.mono ? CreateBitmap(c.width, 3, 1, 1, nullptr) : CreateCompatibleBitmap(0, c.width, 3);
        BITMAP bm;
        ASSERT_NE(GetObject(h, bm), 0) << c.width;
        EXPECT_EQ(bm.bmWidth, c.width);
        EXPECT_EQ(bm.bmHeight, 3);
        EXPECT_EQ(bm.bmWidthBytes, c.widthBytes) << c.width;
        EXPECT_EQ(bm.bmBitsPixel, c.bits);
        LOGFONT notAFont;
        // The structure must suit the object; asking a bitmap for a font description gives 0.
        EXPECT_EQ(GetObject(h, notAFont), 0);
        DeleteObject(h);
    }
}

TEST(GdiObjects, CreateBitmapReadsPaddedMonochromeRowsAndColourWords)
{
    // 10 pixels a row, two bytes each: 1100000001 then 0011111110.
    const unsigned char mono[] = {0xC0, 0x40, 0x3F, 0x80};
    // Blue is neither of the expected colours, so a pixel the copy missed would show up.
    MemoryDc target(10, 2, RGB(0, 0, 255));
    const HBITMAP m = CreateBitmap(10, 2, 1, 1, mono);
    const HDC src = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(src, m);
    // A monochrome source takes the target's colours: set bits get the background colour and clear
    // bits the text colour, here still the default white and black.
    BitBlt(target.dc(), 0, 0, 10, 2, src, 0, 0, SRCCOPY);
    const char* expected[] = {"1100000001", "0011111110"};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(target.At(x, y), expected[y][x] == '1' ? RGB(255, 255, 255) : RGB(0, 0, 0)) << x << "," << y;
    SelectObject(src, old);
    DeleteObject(m);

    // Each word holds red in its third byte and blue in its lowest, the reverse of a COLORREF, so
    // 0x00112233 reads back as RGB(0x11, 0x22, 0x33).
    const uint32_t words[] = {0x00112233, 0x00FF0000};
    const HBITMAP c = CreateBitmap(2, 1, 1, 32, words);
    old = SelectObject(src, c);
    EXPECT_EQ(GetPixel(src, 0, 0), RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(GetPixel(src, 1, 0), RGB(0xFF, 0, 0));
    SelectObject(src, old);
    DeleteObject(c);
    DeleteDC(src);
    // A depth of 8 bits is refused; the other calls here use 1 and 32.
    EXPECT_EQ(CreateBitmap(2, 2, 1, 8, nullptr), 0);
}

TEST(GdiObjects, MonochromeTargetsStoreTheNearerOfBlackAndWhite)
{
    MemoryDc mono(3, 1, RGB(0, 0, 0), true);
    // SetPixel returns the colour that was really stored, not the one asked for.
    EXPECT_EQ(SetPixel(mono.dc(), 0, 0, RGB(200, 200, 200)), RGB(255, 255, 255));
    EXPECT_EQ(SetPixel(mono.dc(), 1, 0, RGB(100, 20, 20)), RGB(0, 0, 0));
    EXPECT_EQ(GetNearestColor(mono.dc(), RGB(250, 250, 0)), RGB(255, 255, 255));
    EXPECT_EQ(GetDeviceCaps(mono.dc(), BITSPIXEL), 1);
    // The bitmap is 3 pixels wide, so x 3 is the first position outside it.
    EXPECT_EQ(SetPixel(mono.dc(), 3, 0, 0), CLR_INVALID);
    MemoryDc colour(1, 1);
    EXPECT_EQ(GetNearestColor(colour.dc(), RGB(1, 2, 3)), RGB(1, 2, 3));
}

TEST(GdiObjects, MulDivRoundsHalvesAwayFromZero)
{
    struct Case {
        int a, b, c, expected;
    };
    // 8 * 96 / 72 is 10.67 and gives 11; 3 / -2 is -1.5 and gives -2. A zero divisor or a result
    // beyond 32 bits gives -1. The last case fits only if the product is held in more than 32
    // bits.
    const Case cases[] = {
        {8, 96, 72, 11}, {9, 96, 72, 12}, {1, 1, 2, 1}, {-1, 1, 2, -1}, {3, 1, -2, -2},
        {5, 7, 0, -1}, {0x7FFFFFFF, 4, 2, -1}, {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(GdiDc, WindowSurfaceReceivesDrawingAndReportsChanges)
{
    QWidget w;
    w.resize(20, 10);
    const HWND hwnd = RegisterWindow(&w);
    QImage surface(20, 10, QImage::Format_RGB32);
    surface.fill(Qt::white);
    QRect changed;
    // The callback joins the reported rectangles, so the final value bounds everything drawn
    // through the window's context.
    SetWindowSurface(hwnd, &surface, [&](const QRect& r) { changed |= r; });

    const HDC dc = GetDC(hwnd);
    ASSERT_NE(dc, 0);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 20);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    // The exclusive right and bottom make this 3 x 1 pixels, from x 2 to 4. Pixel (5, 3) must
    // therefore stay white.
    FillRect(dc, RECT{2, 3, 5, 4}, GetSysColorBrush(13));
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
    EXPECT_EQ(GetObjectType(dc), 0);

    EXPECT_EQ(surface.pixel(2, 3), 0xFF000080u);
    EXPECT_EQ(surface.pixel(5, 3), 0xFFFFFFFFu);
    EXPECT_EQ(changed, QRect(2, 3, 3, 1));
    SetWindowSurface(hwnd, nullptr);
    EXPECT_EQ(WindowSurface(hwnd), nullptr);
}

TEST(GdiDc, WindowWithoutSurfaceStillMeasuresInItsFont)
{
    QWidget w;
    QFont f = w.font();
    f.setPixelSize(17);
    w.setFont(f);
    const HWND hwnd = RegisterWindow(&w);
    const HDC dc = GetWindowDC(hwnd);
    ASSERT_NE(dc, 0);
    // With no surface set, the context still takes the widget's font, so text can be measured
    // before there is anything to draw on.
    EXPECT_EQ(GetTextFace(dc), f.family());
    RECT r{0, 0, 0, 0};
    EXPECT_GT(DrawText(dc, QStringLiteral("Menu"), r, DT_CALCRECT | DT_SINGLELINE), 0);
    EXPECT_GT(r.right, 0);
    ReleaseDC(hwnd, dc);
    // A handle that was never registered gets no context.
    EXPECT_EQ(GetDC(HWND(987654)), 0);
}

TEST(GdiDc, ImageContextKeepsItsStateAndIgnoresReleaseDC)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    int reports = 0;
    const HDC dc = CreateImageDC(&image, [&](const QRect&) { ++reports; });
    SetTextColor(dc, RGB(0, 128, 0));

    // ReleaseDC answers 0 for a context made from an image and leaves it alive with its text
    // colour.
    EXPECT_EQ(ReleaseDC(0, dc), 0);
    EXPECT_EQ(GetTextColor(dc), RGB(0, 128, 0));
    image = QImage(8, 8, QImage::Format_RGB888);   // the owner resizes its surface
    image.fill(Qt::black);
    // Pixel (7, 7) lies outside the first 4 x 4 image, so this works only if the context looks at
    // the image again when it draws.
    SetPixel(dc, 7, 7, RGB(255, 0, 0));
    EXPECT_EQ(image.pixel(7, 7), 0xFFFF0000u);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 8);
    // Only SetPixel reports a change; setting the text colour and the owner's own fill do not.
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(GetTextColor(dc), CLR_INVALID);
}

}  // namespace
