#include "cool_menu_fixture.h"

#include <QPixmap>

namespace {

COLORREF Sys(int index) { return GetSysColor(index); }

COLORREF At(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

int CountOf(const QImage& image, const QRect& area, COLORREF color)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (At(image, x, y) == color)
                ++n;
    return n;
}

// Whether the 13 x 13 block at (x, y) of the image is the block at (sx, sy)
// of the sheet.
bool SameBlock(const QImage& image, int x, int y, const QImage& sheet, int sx, int sy)
{
    for (int dy = 0; dy < 13; ++dy)
        for (int dx = 0; dx < 13; ++dx)
            if (At(image, x + dx, y + dy) != At(sheet, sx + dx, sy + dy))
                return false;
    return true;
}

constexpr int kWidth = 160;

class CoolMenuDrawTest : public CoolMenuTest {
protected:
    // Draws an entry of the open menu as the pop-up does: into a picture of
    // the item's measured height, filled with the menu colour.
    QImage Draw(const Menu& entry, UINT state, UINT action = ODA_DRAWENTIRE)
    {
        MEASUREITEMSTRUCT mis;
        mis.itemData = Record(entry).dwItemData;
        SendMessage(form->hWnd(), WM_MEASUREITEM, 0, LPARAM(&mis));
        const int height = mis.itemHeight ? int(mis.itemHeight) : 19;
        QImage image(kWidth, height, QImage::Format_ARGB32_Premultiplied);
        const COLORREF menu = Sys(COLOR_MENU);
        image.fill(QColor(GetRValue(menu), GetGValue(menu), GetBValue(menu)));
        const HDC dc = CreateImageDC(&image);
        DRAWITEMSTRUCT dis;
        dis.itemID = entry.id();
        dis.itemAction = action;
        dis.itemState = state;
        dis.hwndItem = entry.parentMenu();
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, kWidth, height};
        dis.itemData = Record(entry).dwItemData;
        drawResult = SendMessage(form->hWnd(), WM_DRAWITEM, 0, LPARAM(&dis));
        DeleteDC(dc);
        return image;
    }

    // Runs the drawing step with the menu holding the entry open.
    void WithMenuOpen(Menu& menu, const std::function<void()>& step)
    {
        Run(menu, [&](QWidget*) { step(); });
    }

    LRESULT drawResult = 0;
};

// The pop-up item "|Search for CD|&Search" in each of its looks.
TEST_F(CoolMenuDrawTest, ImageItemShowsItsStateInColumnBarAndText)
{
    struct Case {
        const char* name;
        UINT state;
        bool fullSelect;
        COLORREF bar;           // at (100, 2), on the selection bar's place
        COLORREF topLeft;       // the icon cell's corners: its frame
        COLORREF bottomRight;
        COLORREF cellFill;      // inside the cell, beside the image
        COLORREF imageCentre;
        COLORREF text;          // a colour the text shows in
        COLORREF notText;       // one it must not show in
    };
    const COLORREF image = ImageColor(14);
    const Case cases[] = {
        {"plain", 0, true, Sys(COLOR_MENU), Sys(COLOR_MENU), Sys(COLOR_MENU), Sys(COLOR_MENU), image,
         Sys(COLOR_MENUTEXT), Sys(COLOR_HIGHLIGHTTEXT)},
        {"selected", ODS_SELECTED, true, Sys(COLOR_HIGHLIGHT), Sys(COLOR_3DHILIGHT), Sys(COLOR_BTNSHADOW),
         Sys(COLOR_MENU), image, Sys(COLOR_HIGHLIGHTTEXT), Sys(COLOR_MENUTEXT)},
        {"selected, no full select", ODS_SELECTED, false, Sys(COLOR_MENU), Sys(COLOR_3DHILIGHT), Sys(COLOR_BTNSHADOW),
         Sys(COLOR_MENU), image, Sys(COLOR_HIGHLIGHT), Sys(COLOR_HIGHLIGHTTEXT)},
        {"checked", ODS_CHECKED, true, Sys(COLOR_MENU), Sys(COLOR_BTNSHADOW), Sys(COLOR_3DHILIGHT), Sys(COLOR_3DLIGHT),
         image, Sys(COLOR_MENUTEXT), Sys(COLOR_HIGHLIGHTTEXT)},
        {"checked and selected", ODS_CHECKED | ODS_SELECTED, true, Sys(COLOR_HIGHLIGHT), Sys(COLOR_BTNSHADOW),
         Sys(COLOR_3DHILIGHT), Sys(COLOR_MENU), image, Sys(COLOR_HIGHLIGHTTEXT), Sys(COLOR_MENUTEXT)},
        // Grayed: no bar even when selected, no frame, an embossed image and text.
        {"grayed", ODS_GRAYED | ODS_SELECTED, true, Sys(COLOR_MENU), Sys(COLOR_MENU), Sys(COLOR_MENU),
         Sys(COLOR_MENU), Sys(COLOR_BTNSHADOW), Sys(COLOR_GRAYTEXT), Sys(COLOR_MENUTEXT)},
    };
    Install();
    for (const Case& c : cases) {
        QImage item;
        State().SetFullSelect(c.fullSelect);
        WithMenuOpen(form->mnuListviewContext, [&]() { item = Draw(form->mnuSearchCD1, c.state); });
        ASSERT_EQ(drawResult, -1) << c.name;
        const int h = item.height();
        const int imageTop = (h - 16) / 2;
        EXPECT_EQ(At(item, 100, 2), c.bar) << c.name;
        EXPECT_EQ(At(item, 18, 2), Sys(COLOR_MENU)) << c.name;   // the bar leaves the column's gap
        EXPECT_EQ(At(item, 0, 0), c.topLeft) << c.name;
        EXPECT_EQ(At(item, 17, h - 1), c.bottomRight) << c.name;
        EXPECT_EQ(At(item, 1, h - 2), c.cellFill) << c.name;
        EXPECT_EQ(At(item, 1 + 7, imageTop + 7), c.imageCentre) << c.name;
        const QRect textArea(21, 0, kWidth - 21 - 18, h);
        EXPECT_GT(CountOf(item, textArea, c.text), 0) << c.name;
        EXPECT_EQ(CountOf(item, textArea, c.notText), 0) << c.name;
        if (c.state & ODS_GRAYED) {
            // The emboss: highlight one pixel right of and below the shadow.
            EXPECT_GT(CountOf(item, textArea, Sys(COLOR_3DHILIGHT)), 0) << c.name;
            EXPECT_EQ(At(item, 1 + 16, imageTop + 16), Sys(COLOR_3DHILIGHT)) << c.name;
        }
        // Nothing is drawn before the column or the text.
        EXPECT_EQ(CountOf(item, QRect(kWidth - 17, 0, 17, h), Sys(COLOR_MENUTEXT)), 0) << c.name;
    }
}

TEST_F(CoolMenuDrawTest, MarksComeFromTheSystemCheckBoxImages)
{
    const HBITMAP boxes = HBITMAP(LoadImage(0, OBM_CHECKBOXES, IMAGE_BITMAP, 0, 0, 0));
    const QImage sheet = BitmapImage(boxes);
    DeleteObject(boxes);
    struct Case {
        Menu frmMenuTest::*entry;
        UINT state;
        int column;      // in the sheet; -1, -2: a checked, an empty radio button over the menu colour
    };
    const Case cases[] = {
        {&frmMenuTest::mnuHidden, 0, 0},   // a mark item shows its box checked or not
        {&frmMenuTest::mnuHidden, ODS_CHECKED, 13},
        {&frmMenuTest::mnuHidden, ODS_GRAYED, 26},
        {&frmMenuTest::mnuHidden, ODS_GRAYED | ODS_CHECKED, 39},
        {&frmMenuTest::mnuHidden, ODS_SELECTED | ODS_CHECKED, 13},
        {&frmMenuTest::mnuDot, ODS_CHECKED, -1},
        {&frmMenuTest::mnuDot, 0, -2},   // unchecked: the empty radio button
        {&frmMenuTest::mnuRename, ODS_CHECKED, -1},   // a checked plain item without image: a radio button
    };
    Install();
    for (const Case& c : cases) {
        const Menu& entry = (*form).*(c.entry);
        QImage item;
        WithMenuOpen(form->mnuMarkup, [&]() { item = Draw(entry, c.state); });
        const std::string name = entry.Name().toStdString() + " " + std::to_string(c.state);
        if (c.column >= 0) {
            EXPECT_TRUE(SameBlock(item, 3, 3, sheet, c.column, 0)) << name;
        } else {
            // The disc takes the radio image, its surroundings keep the menu colour.
            const int radio = c.column == -1 ? 13 : 0;
            EXPECT_EQ(At(item, 3 + 6, 3 + 6), At(sheet, radio + 6, 13 + 6)) << name;
            EXPECT_EQ(At(item, 3 + 6, 3 + 1), At(sheet, radio + 6, 13 + 1)) << name;
            EXPECT_EQ(At(item, 3, 3), Sys(COLOR_MENU)) << name;
            EXPECT_EQ(At(item, 3 + 12, 3 + 12), Sys(COLOR_MENU)) << name;
        }
        // A selected mark's cell takes the selection colour, one pixel wider.
        EXPECT_EQ(At(item, 18, 1), (c.state & ODS_SELECTED) ? Sys(COLOR_HIGHLIGHT) : Sys(COLOR_MENU)) << name;
    }
    // An unchecked plain item without image shows nothing in its column.
    QImage plain;
    WithMenuOpen(form->mnuMarkup, [&]() { plain = Draw(form->mnuRename, 0); });
    EXPECT_EQ(CountOf(plain, QRect(0, 0, 18, plain.height()), Sys(COLOR_MENU)), 18 * plain.height());
}

TEST_F(CoolMenuDrawTest, GlyphMarksSitOnADitheredSunkenCell)
{
    Install();
    State().SetComplexChecks(false);
    QImage checked, selected, unchecked;
    WithMenuOpen(form->mnuMarkup, [&]() {
        checked = Draw(form->mnuHidden, ODS_CHECKED);
        selected = Draw(form->mnuHidden, ODS_CHECKED | ODS_SELECTED);
        unchecked = Draw(form->mnuHidden, 0);
    });
    const int h = checked.height();
    const QRect inside(1, 1, 16, h - 2);
    // The sunken frame: shadow top-left, highlight bottom-right.
    EXPECT_EQ(At(checked, 0, 0), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(At(checked, 17, h - 1), Sys(COLOR_3DHILIGHT));
    // Inside: the two-colour dither where the glyph leaves it, and the check in black.
    const COLORREF a = At(checked, 1, 1), b = At(checked, 2, 1);
    EXPECT_NE(a, b);
    EXPECT_TRUE((a == Sys(COLOR_MENU) && b == Sys(COLOR_3DHILIGHT)) || (b == Sys(COLOR_MENU) && a == Sys(COLOR_3DHILIGHT)));
    EXPECT_EQ(At(checked, 1, 2), b);
    EXPECT_GT(CountOf(checked, inside, RGB(0, 0, 0)), 0);
    // Selected: plain menu colour behind the glyph.
    EXPECT_EQ(CountOf(selected, inside, Sys(COLOR_3DHILIGHT)), 0);
    EXPECT_GT(CountOf(selected, inside, RGB(0, 0, 0)), 0);
    // Glyph marks show only when checked.
    EXPECT_EQ(CountOf(unchecked, QRect(0, 0, 18, h), Sys(COLOR_MENU)), 18 * h);
}

TEST_F(CoolMenuDrawTest, SeparatorsAreEtchedLinesWithAnOptionalTitle)
{
    Install();
    QImage plain, titled;
    WithMenuOpen(form->mnuListviewContext, [&]() { plain = Draw(form->mnuSeperator2, 0); });
    ASSERT_EQ(drawResult, -1);
    WithMenuOpen(form->mnuMarkup, [&]() { titled = Draw(form->mnuTitled, 0); });
    ASSERT_EQ(titled.height(), plain.height());
    const int y = plain.height() / 2 - 1;
    for (const QImage* image : {&plain, &titled}) {
        EXPECT_EQ(At(*image, 14, y), Sys(COLOR_MENU));
        EXPECT_EQ(At(*image, 15, y), Sys(COLOR_BTNSHADOW));
        EXPECT_EQ(At(*image, 15, y + 1), Sys(COLOR_3DHILIGHT));
        EXPECT_EQ(At(*image, kWidth - 16, y), Sys(COLOR_BTNSHADOW));
        EXPECT_EQ(At(*image, kWidth - 15, y), Sys(COLOR_MENU));
        EXPECT_EQ(At(*image, 5, y - 1), Sys(COLOR_MENU));
    }
    EXPECT_EQ(CountOf(plain, QRect(15, y, kWidth - 30, 1), Sys(COLOR_BTNSHADOW)), kWidth - 30);
    // The title sits over the middle of the line, in the shadow colour.
    const QRect middle(kWidth / 2 - 20, 0, 40, titled.height());
    EXPECT_GT(CountOf(titled, middle, Sys(COLOR_BTNSHADOW)), 0);
    EXPECT_NE(At(titled, kWidth / 2, y), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(CountOf(plain, middle, Sys(COLOR_BTNSHADOW)), 40);
}

TEST_F(CoolMenuDrawTest, RightToLeftMirrorsColumnTextAndArrow)
{
    Install();
    for (const bool rtl : {false, true}) {
        State().SetRightToLeft(rtl);
        QImage more;
        WithMenuOpen(form->mnuTools, [&]() { more = Draw(form->mnuMore, ODS_SELECTED); });
        const int h = more.height();
        const int imageLeft = rtl ? kWidth - 18 + 1 : 1;
        EXPECT_EQ(At(more, imageLeft + 7, (h - 16) / 2 + 7), ImageColor(20)) << rtl;
        // The bar leaves the column alone at whichever end it is.
        EXPECT_EQ(At(more, rtl ? kWidth - 19 : 18, 1), Sys(COLOR_MENU)) << rtl;
        EXPECT_EQ(At(more, rtl ? kWidth - 20 : 19, 1), Sys(COLOR_HIGHLIGHT)) << rtl;
        // The arrow at the item's far end, the text in the selected text colour.
        const QRect nearEnd(rtl ? 2 : kWidth - 2 - 13, 2, 13, h - 2);
        EXPECT_GT(CountOf(more, nearEnd, Sys(COLOR_HIGHLIGHTTEXT)), 0) << rtl;
        // Text towards the column: its ink starts near the text's own edge.
        const QRect textStart(rtl ? kWidth - 21 - 30 : 21, 0, 30, h);
        const QRect textOtherEnd(rtl ? 18 + 13 : kWidth - 18 - 40, 0, 25, h);
        EXPECT_GT(CountOf(more, textStart, Sys(COLOR_HIGHLIGHTTEXT)), 0) << rtl;
        EXPECT_EQ(CountOf(more, textOtherEnd, Sys(COLOR_HIGHLIGHTTEXT)), 0) << rtl;
    }
    // Items without a sub-menu have no arrow.
    State().SetRightToLeft(false);
    QImage after;
    WithMenuOpen(form->mnuTools, [&]() { after = Draw(form->mnuAfter, 0); });
    EXPECT_EQ(CountOf(after, QRect(kWidth - 2 - 13, 2, 13, after.height() - 2), Sys(COLOR_MENUTEXT)), 0);
}

TEST_F(CoolMenuDrawTest, AcceleratorTextIsAlignedToTheOtherEnd)
{
    Install();
    QImage find;
    WithMenuOpen(form->mnuMarkup, [&]() { find = Draw(form->mnuFind, 0); });
    // "F3" ends at the text's right edge (18 before the item's end).
    const int h = find.height();
    EXPECT_GT(CountOf(find, QRect(kWidth - 18 - 8, 0, 8, h), Sys(COLOR_MENUTEXT)), 0);
    EXPECT_EQ(CountOf(find, QRect(kWidth - 18, 0, 18, h), Sys(COLOR_MENUTEXT)), 0);
}

TEST_F(CoolMenuDrawTest, ItemsWithoutARecordAreLeftToTheWindow)
{
    Install();
    WithMenuOpen(form->mnuListviewContext, [&]() {
        QImage image(kWidth, 19, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        const HDC dc = CreateImageDC(&image);
        for (const uint32_t data : {0u, uint32_t(mCoolMenu::Engine().items->Count() + 1), 9999u}) {
            DRAWITEMSTRUCT dis;
            dis.hDC = dc;
            dis.rcItem = RECT{0, 0, kWidth, 19};
            dis.itemData = data;
            EXPECT_EQ(SendMessage(form->hWnd(), WM_DRAWITEM, 0, LPARAM(&dis)), 0) << data;
        }
        DRAWITEMSTRUCT notMenu;
        notMenu.CtlType = 4;
        notMenu.hDC = dc;
        notMenu.rcItem = RECT{0, 0, kWidth, 19};
        notMenu.itemData = Record(form->mnuNewCD).dwItemData;
        EXPECT_EQ(SendMessage(form->hWnd(), WM_DRAWITEM, 0, LPARAM(&notMenu)), 0);
        DeleteDC(dc);
        EXPECT_EQ(CountOf(image, image.rect(), RGB(255, 255, 255)), kWidth * 19);
    });
}

// The real pop-up, painted by the layer through the engine.
TEST_F(CoolMenuDrawTest, OpenPopupShowsTheEnginesDrawing)
{
    Install();
    QImage shot;
    QRect search, separator;
    Run(form->mnuListviewContext, [&](QWidget* popup) {
        Keys(popup, "vvvvv");   // down to "Search", past the separators
        popup = ActivePopupMenuWidget();
        ASSERT_TRUE(popup);
        shot = popup->grab().toImage();
        RECT rc;
        const HMENU menu = form->mnuListviewContext.subMenu();
        ASSERT_TRUE(GetMenuItemRect(form->hWnd(), menu, 6, &rc));
        search = ToQRect(rc).translated(-popup->pos());
        ASSERT_TRUE(GetMenuItemRect(form->hWnd(), menu, 5, &rc));
        separator = ToQRect(rc).translated(-popup->pos());
    });
    ASSERT_FALSE(shot.isNull());
    const int dpr = int(shot.devicePixelRatio());
    auto at = [&](int x, int y) { return At(shot, x * dpr, y * dpr); };
    EXPECT_EQ(at(search.left() + 100, search.top() + 2), Sys(COLOR_HIGHLIGHT));
    EXPECT_EQ(at(search.left() + 1 + 7, search.top() + (search.height() - 16) / 2 + 7), ImageColor(14));
    EXPECT_EQ(at(search.left() + 0, search.top()), Sys(COLOR_3DHILIGHT));
    EXPECT_EQ(at(separator.left() + 15, separator.top() + separator.height() / 2 - 1), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(at(separator.left() + 100, separator.top() + 1), Sys(COLOR_MENU));
}

}  // namespace
