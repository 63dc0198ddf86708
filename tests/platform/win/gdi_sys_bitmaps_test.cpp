/*
 * Checks the built-in check box and corner bitmaps that LoadImage and LoadBitmap supply. The
 * fixture selects each sheet into its own context, and the tests read cells of 13 x 13 pixels from
 * there or blit them onto a MemoryDc as a menu would. The last test needs no fixture and covers
 * refused ids and the ownership of loaded bitmaps.
 */
#include <gtest/gtest.h>

#include "gdi_test_support.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

class SystemBitmaps : public ::testing::Test {
protected:
    void SetUp() override
    {
        boxes_ = LoadImage(0, OBM_CHECKBOXES, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR);
        corners_ = LoadImage(0, OBM_BTNCORNERS, IMAGE_BITMAP, 0, 0, LR_MONOCHROME);
        // A failed ASSERT in SetUp skips the test body but not TearDown, so the handles start at
        // 0.
        ASSERT_NE(boxes_, 0);
        ASSERT_NE(corners_, 0);
        boxesDc_ = CreateCompatibleDC(0);
        cornersDc_ = CreateCompatibleDC(0);
        oldBoxes_ = SelectObject(boxesDc_, boxes_);
        oldCorners_ = SelectObject(cornersDc_, corners_);
    }
    void TearDown() override
    {
        // The old bitmaps go back first, because DeleteObject refuses a bitmap that is still
        // selected.
        SelectObject(boxesDc_, oldBoxes_);
        SelectObject(cornersDc_, oldCorners_);
        DeleteDC(boxesDc_);
        DeleteDC(cornersDc_);
        DeleteObject(boxes_);
        DeleteObject(corners_);
    }
    COLORREF Box(int x, int y) { return GetPixel(boxesDc_, x, y); }
    // The cells differ where `a` and `b` differ, as a bounding rectangle in cell coordinates.
    QRect Difference(int ax, int ay, int bx, int by)
    {
        QRect r;
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x)
                if (Box(ax + x, ay + y) != Box(bx + x, by + y))
                    r |= QRect(x, y, 1, 1);
        return r;
    }

    HBITMAP boxes_ = 0;
    HBITMAP corners_ = 0;
    HDC boxesDc_ = 0;
    HDC cornersDc_ = 0;
    HGDIOBJ oldBoxes_ = 0;
    HGDIOBJ oldCorners_ = 0;
};

TEST_F(SystemBitmaps, SheetGeometryMatchesTheCellLayout)
{
    BITMAP bm;
    GetObject(boxes_, bm);
    // The sheet has four columns and three rows of cells: 4 * 13 = 52 and 3 * 13 = 39.
    EXPECT_EQ(bm.bmWidth, 52);
    EXPECT_EQ(bm.bmHeight, 39);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    GetObject(corners_, bm);
    EXPECT_EQ(bm.bmWidth, 13);
    EXPECT_EQ(bm.bmHeight, 13);
    EXPECT_EQ(bm.bmBitsPixel, 1);

    // Checked differs from unchecked only inside the box; the frame is sunken.
    EXPECT_TRUE(QRect(2, 2, 9, 9).contains(Difference(0, 0, 13, 0)));
    // There must be a difference at all, or the two cells could be the same picture.
    EXPECT_FALSE(Difference(0, 0, 13, 0).isEmpty());
    EXPECT_EQ(Box(0, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(Box(12, 12), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(Box(6, 6), GetSysColor(COLOR_WINDOW));
    // This is pixel (2, 6) of the cell that starts at x 26, whose box shows the button face there.
    EXPECT_EQ(Box(26 + 2, 2 + 4), GetSysColor(COLOR_BTNFACE));
    // Radio buttons: round, white around the circle, a dot when checked.
    EXPECT_EQ(Box(0, 13), kWhite);
    EXPECT_EQ(Box(12, 13 + 12), kWhite);
    EXPECT_NE(Box(0, 13 + 6), kWhite);
    EXPECT_EQ(Box(13 + 5, 13 + 5), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(Box(5, 13 + 5), GetSysColor(COLOR_WINDOW));
    EXPECT_TRUE(QRect(3, 3, 6, 6).contains(Difference(0, 13, 13, 13)));
}

// How the menu puts a round button on its background: the corner mask with
// MERGEPAINT, then the radio image with SRCAND.
TEST_F(SystemBitmaps, CornerMaskAndRadioImageComposeOnAnyBackground)
{
    const COLORREF background = RGB(192, 0, 64);
    MemoryDc menu(20, 20, background);
    // The corner mask has one bit per pixel and takes the target's colours when copied. White for
    // set bits and black for clear ones keep the raster operations below exact.
    SetBkColor(menu.dc(), kWhite);
    SetTextColor(menu.dc(), RGB(0, 0, 0));

    // MERGEPAINT ors the inverted mask into the target: black mask pixels turn the circle white,
    // and white ones keep the background. SRCAND then puts the image into the white circle, while
    // the image's white surround leaves the background alone. Swapping the two steps would leave
    // the circle white.
    BitBlt(menu.dc(), 3, 3, 13, 13, cornersDc_, 0, 0, MERGEPAINT);
    BitBlt(menu.dc(), 3, 3, 13, 13, boxesDc_, 13, 13, SRCAND);

    EXPECT_EQ(menu.At(3, 3), background);
    EXPECT_EQ(menu.At(3 + 12, 3 + 12), background);
    // This pixel is just left of the copied area, which starts at x 3.
    EXPECT_EQ(menu.At(2, 9), background);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x) {
            const bool inside = GetPixel(cornersDc_, x, y) == RGB(0, 0, 0);
            EXPECT_EQ(menu.At(3 + x, 3 + y), inside ? Box(13 + x, 13 + y) : background) << x << "," << y;
        }
}

TEST_F(SystemBitmaps, CheckImageCopiesExactly)
{
    MemoryDc menu(20, 20, RGB(0, 0, 128));
    // The cell at (13, 0) is the checked box. It fills its whole square, so a plain copy needs no
    // mask.
    BitBlt(menu.dc(), 3, 3, 13, 13, boxesDc_, 13, 0, SRCCOPY);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(menu.At(3 + x, 3 + y), Box(13 + x, y));
}

TEST(SystemBitmapIds, OnlyTheKnownBitmapsLoad)
{
    // An unknown id, a module handle other than 0 and a type other than IMAGE_BITMAP are each
    // refused.
    EXPECT_EQ(LoadImage(0, 12345, IMAGE_BITMAP, 0, 0, 0), 0);
    EXPECT_EQ(LoadImage(1, OBM_CHECKBOXES, IMAGE_BITMAP, 0, 0, 0), 0);
    EXPECT_EQ(LoadImage(0, OBM_CHECKBOXES, 1, 0, 0, 0), 0);
    const HBITMAP mono = LoadImage(0, OBM_CHECKBOXES, IMAGE_BITMAP, 0, 0, LR_MONOCHROME);
    EXPECT_TRUE(IsMonochromeBitmap(mono));
    const HBITMAP a = LoadBitmap(0, OBM_BTNCORNERS);
    const HBITMAP b = LoadBitmap(0, OBM_BTNCORNERS);
    EXPECT_NE(a, b);   // each call gives the caller its own bitmap
    EXPECT_EQ(BitmapImage(a), BitmapImage(b));
    DeleteObject(mono);
    DeleteObject(a);
    DeleteObject(b);
}

}  // namespace
