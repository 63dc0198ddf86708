// Measuring and drawing the owner-drawn menu items.

#include "kit/cool_menu_engine.h"
#include "platform/controls/image_list.h"
#include "platform/win/gdi.h"
#include "platform/win/window_api.h"

namespace mCoolMenu {

namespace {

constexpr int kTextStart = 21;       // a pop-up item's text starts here
constexpr int kTextEndGap = 18;      // and ends this far before the item's end
// One pixel beyond the 18-pixel icon column, which keeps the bar clear of the icon's frame.
constexpr int kSelectionStart = 19;  // the bar leaves the icon column alone
constexpr int kSeparatorInset = 15;
// The side of one picture in the system's check-box bitmap, also used as the step from one picture
// to the next.
constexpr int kMarkSize = 13;
constexpr int kMarkInset = 3;

// The icon with one pixel on each side: 16 + 2 = 18.
int IconColumn()
{
    return Engine().iconSize + 2;
}

// Loads a system bitmap once and keeps it in the engine's slot for every window. A failed load
// leaves the slot at 0, so the next call tries again. DeleteSharedObjects frees it, so callers
// must not.
HBITMAP SharedBitmap(HBITMAP& slot, int id, UINT flags)
{
    if (!slot)
        slot = HBITMAP(LoadImage(0, id, IMAGE_BITMAP, 0, 0, flags));
    return slot;
}

}  // namespace

RECT OffsetRc(const RECT& rect, int dx, int dy)
{
    RECT moved = rect;
    OffsetRect(moved, dx, dy);
    return moved;
}

void FillRectColor(HDC hdc, const RECT& rect, COLORREF color)
{
    const HBRUSH brush = CreateSolidBrush(color);
    FillRect(hdc, rect, brush);
    DeleteObject(brush);
}

// Gives the window's menu font, built once and kept in its state. A font name set there is used
// with its size; otherwise face, height and weight come from the window's own context. The state
// owns the result, so callers only select it and put the old font back.
HFONT GetMenuFont(HWND hWnd, bool bRecreate)
{
    WndCoolMenu& st = WindowState(hWnd);
    if (st.MenuFont() && !bRecreate)
        return st.MenuFont();
    LOGFONT lf;
    if (!st.FontName().isEmpty()) {
        const HDC dc = GetWindowDC(hWnd);
        // Points to pixels, negative for character height: 9 points at 96 dots per inch give -12.
        lf.lfHeight = -MulDiv(st.FontSize(), GetDeviceCaps(dc, LOGPIXELSY), 72);
        ReleaseDC(hWnd, dc);
        lf.lfWeight = FW_NORMAL;
    } else {
        // The font of the window's own context.
        const HDC dc = GetDC(hWnd);
        st.StoreFontName(GetTextFace(dc).left(255));
        // A ForeColor of 0 means not set, here as in OnDrawItem, so the context's text colour is
        // taken over only then.
        if (st.ForeColor() == 0)
            st.SetForeColor(GetTextColor(dc));
        TEXTMETRIC tm;
        GetTextMetrics(dc, tm);
        ReleaseDC(hWnd, dc);
        // Positive, unlike above, because tmHeight is the full cell height and GDI reads a
        // positive value that way.
        lf.lfHeight = tm.tmHeight;
        lf.lfWeight = tm.tmWeight;
    }
    lf.lfFaceName = st.FontName();
    const HFONT previous = st.MenuFont();
    // The new font is in the state before the old one is deleted, so the state never holds a
    // deleted handle.
    st.SetMenuFont(CreateFontIndirect(lf));
    if (previous)
        DeleteObject(previous);   // a rebuilt font replaces the old one
    return st.MenuFont();
}

HFONT GetMenuFontSep(HWND hWnd)
{
    WndCoolMenu& st = WindowState(hWnd);
    if (!st.MenuFontSep()) {
        LOGFONT lf;
        lf.lfHeight = 11;
        lf.lfWeight = FW_NORMAL;
        lf.lfFaceName = QStringLiteral("Small Fonts");
        st.SetMenuFontSep(CreateFontIndirect(lf));
    }
    return st.MenuFontSep();
}

// Gives the system an item's size. False means the item is not a menu item or has no record
// number, and WindowProc then passes the message on. The text is measured in the same font
// DrawMenuText uses, so the two must change together.
bool OnMeasureItem(HWND hWnd, MEASUREITEMSTRUCT* measure)
{
    if (!measure || measure->CtlType != ODT_MENU || measure->itemData == 0)
        return false;
    const CMyItemData& rec = ItemRecord(measure->itemData);
    const int barHeight = GetSystemMetrics(SM_CYMENU);
    const HDC dc = GetDC(hWnd);
    const HGDIOBJ oldFont = SelectObject(dc, GetMenuFont(hWnd, false));
    if (rec.fType() & MFT_SEPARATOR) {
        RECT rc;
        const int h = DrawText(dc, QStringLiteral("A"), rc, DT_CALCRECT | DT_SINGLELINE) + 1;
        // One line of text plus a pixel, but at least half a menu row: with a text height of 13
        // and a row of 20 this gives max(14, 10) = 14.
        measure->itemHeight = UINT(qMax(h, barHeight / 2));
        measure->itemWidth = 0;
    } else {
        RECT rc;
        DrawText(dc, rec.sMenuText(), rc, DT_CALCRECT | DT_SINGLELINE);
        measure->itemHeight = UINT(qMax(int(rc.bottom - rc.top), barHeight));
        int width = rc.right - rc.left;
        if (!rec.bMainMenu())
            width += 4 + 1 + IconColumn() * 2 - (GetSystemMetrics(SM_CXMENUCHECK) - 1);
        measure->itemWidth = UINT(width);
    }
    // The cached font has to leave the context before the context is released.
    SelectObject(dc, oldFont);
    ReleaseDC(hWnd, dc);
    return true;
}

// Draws one item in layers: icon or mark, selection bar, text and sub-menu arrow, or only the
// etched line and its title for a separator. Later layers paint over earlier ones, so their order
// matters. False, also after an error, makes WindowProc hand the message to the previous
// procedure.
bool OnDrawItem(HWND hWnd, DRAWITEMSTRUCT* draw)
{
    try {
        // Record numbers run from 1 to the count, so a larger value cannot be one of ours.
        if (!draw || draw->CtlType != ODT_MENU || draw->itemData == 0 || !Engine().items
            || draw->itemData > uint32_t(Engine().items->Count()))
            return false;
        const CMyItemData& rec = ItemRecord(draw->itemData);
        WndCoolMenu& st = WindowState(hWnd);
        const HDC dc = draw->hDC;
        const RECT r = draw->rcItem;
        const bool rtl = st.RightToLeft();
        const bool popup = !rec.bMainMenu();

        const bool selected = draw->itemState & ODS_SELECTED;
        const bool grayed = draw->itemState & ODS_GRAYED;
        const bool checked = draw->itemState & ODS_CHECKED;

        COLORREF textColor;
        // Grey wins over selection. A selected pop-up item has highlight text on a coloured bar
        // with FullSelect, and otherwise text in the select colour on the menu colour. A selected
        // bar item keeps its normal colour.
        if (grayed)
            textColor = GetSysColor(COLOR_GRAYTEXT);
        else if (selected && popup)
            textColor = st.FullSelect() ? GetSysColor(COLOR_HIGHLIGHTTEXT) : st.SelectColor();
        else
            textColor = st.ForeColor() ? st.ForeColor() : GetSysColor(COLOR_MENUTEXT);

        if (rec.fType() & MFT_SEPARATOR) {
            RECT line = r;
            line.left += kSeparatorInset;
            line.right -= kSeparatorInset;
            // Places the two-pixel etched line around the middle: an item from 0 to 10 gets it at
            // 0 + 5 - 1 = 4.
            line.top = r.top + (r.bottom - r.top) / 2 - 1;
            DrawEdge(dc, line, EDGE_ETCHED, BF_TOP);
            if (!rec.sMenuText().isEmpty()) {
                const HGDIOBJ oldFont = SelectObject(dc, GetMenuFontSep(hWnd));
                const QString title = QLatin1Char(' ') + rec.sMenuText() + QLatin1Char(' ');
                const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
                RECT lit = OffsetRc(r, 1, 1);
                SetTextColor(dc, GetSysColor(COLOR_3DLIGHT));
                // The first, shifted pass is opaque and wipes the line behind the title, with the
                // added spaces as a gap on either side. The second is transparent so that it does
                // not wipe out the first.
                SetBkMode(dc, OPAQUE);
                DrawText(dc, title, lit, format);
                RECT shade = r;
                SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
                SetBkMode(dc, TRANSPARENT);
                DrawText(dc, title, shade, format);
                SelectObject(dc, oldFont);
            }
        } else {
            RECT cell = r;
            if (rtl)
                cell.left = r.right - IconColumn();
            else
                cell.right = r.left + IconColumn();
            bool columnUsed = false;

            if (rec.iButton() < 0) {
                MENUITEMINFO marks;
                marks.fMask = MIIM_CHECKMARKS;
                // For a menu, hwndItem holds the menu handle; the item is found by its command.
                GetMenuItemInfo(draw->hwndItem, draw->itemID, false, &marks);
                // The column is used for a checked item, for one with its own unchecked bitmap,
                // and in the complex style also for an unchecked mark item, which shows an empty
                // box or circle.
                if (checked || marks.hbmpUnchecked || (st.ComplexChecks() && rec.bAsMark())) {
                    Draw3DMark(hWnd, dc, cell, checked, selected, grayed, checked ? marks.hbmpChecked : marks.hbmpUnchecked,
                               rec.bAsCheck());
                    columnUsed = true;
                }
            } else {
                columnUsed = true;
                const ImageList* list = st.ilHandle();
                if (!list)
                    Raise(91);
                // iButton counts from 0 and the image list from 1.
                const HICON icon = list->Images()(rec.iButton() + 1).hIcon();
                const int x = cell.left + 1;
                // Centres the icon vertically: a 16-pixel icon in a 20-pixel row starts 2 below
                // the top.
                const int y = cell.top + (cell.bottom - cell.top - Engine().iconSize) / 2;
                if (!grayed) {
                    FillRectColor(dc, cell, GetSysColor(checked && !selected ? COLOR_3DLIGHT : COLOR_MENU));
                    if (selected || checked) {
                        RECT frame = cell;
                        DrawEdge(dc, frame, checked ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
                    }
                    DrawState(dc, 0, LPARAM(icon), 0, x, y, 0, 0, DST_ICON);
                } else {
                    DrawState(dc, 0, LPARAM(icon), 0, x, y, 0, 0, DST_ICON | DSS_DISABLED);
                }
            }

            // Clears the whole bar item first, which also removes the sunken frame left from an
            // earlier selection.
            if (rec.bMainMenu())
                FillRectColor(dc, r, GetSysColor(COLOR_MENU));

            bool sunkenBar = false;
            // Also entered when the selection has just left the item: the bar is then filled with
            // the menu colour, which erases the old one. Greyed items get no bar.
            if ((selected || draw->itemAction == ODA_SELECT) && !grayed) {
                RECT bar = r;
                // An icon or mark already drawn must not be painted over, so the bar begins beside
                // it. With an empty column it covers the full width.
                if (columnUsed) {
                    if (rtl)
                        bar.right = r.right - kSelectionStart;
                    else
                        bar.left = r.left + kSelectionStart;
                }
                if (popup || !selected)
                    FillRectColor(dc, bar, st.FullSelect() && selected ? st.SelectColor() : GetSysColor(COLOR_MENU));
                if (!popup && selected) {
                    sunkenBar = true;
                    DrawEdge(dc, bar, BDR_SUNKENOUTER, BF_RECT);
                }
            }

            RECT text = r;
            if (popup) {
                // Right to left swaps the two margins: in an item 200 wide the text runs from 21
                // to 182, or from 18 to 179 when mirrored.
                text.left = r.left + (rtl ? kTextEndGap : kTextStart);
                text.right = r.right - (rtl ? kTextStart : kTextEndGap);
            }
            // The text moves with the sunken frame, so that a chosen bar item looks pressed.
            if (sunkenBar)
                OffsetRect(text, 2, 1);
            SetBkMode(dc, TRANSPARENT);
            // The embossed look of a disabled item: a light copy one pixel down and to the right,
            // then the grey text over it.
            if (grayed)
                DrawMenuText(hWnd, dc, OffsetRc(text, 1, 1), rec.sMenuText(), GetSysColor(COLOR_3DHILIGHT), popup, rtl);
            DrawMenuText(hWnd, dc, text, rec.sMenuText(), textColor, popup, rtl);
        }

        if (rec.bTrueSub()) {
            RECT arrow = r;
            if (rtl)
                arrow.left += 2;
            else
                arrow.right -= 2;
            arrow.top += 2;
            // In Marlett, "3" is the arrow to the left and "4" the one to the right.
            DrawMarlettGlyph(dc, rtl ? QStringLiteral("3") : QStringLiteral("4"), textColor, arrow,
                             DT_SINGLELINE | (rtl ? DT_LEFT : DT_RIGHT));
            // The system's own sub-menu arrow, drawn after the item, then does not show.
            ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Draws the check or round mark of an item without an icon. The simple style puts a Marlett glyph
// in a sunken cell; the complex style copies the system's check-box and radio pictures.
bool Draw3DMark(HWND hWnd, HDC hdc, const RECT& cell, bool bChecked, bool bSelected, bool bGrayed, HBITMAP checkBitmap,
                bool bAsCheck)
{
    try {
        if (checkBitmap)
            return true;
        WndCoolMenu& st = WindowState(hWnd);
        if (!st.ComplexChecks()) {
            if (!bSelected) {
                // The pressed-button dither behind a mark.
                const uint8_t rows[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
                const HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
                const HBRUSH brush = CreatePatternBrush(pattern);
                // A monochrome pattern brush takes its two colours from the context, so they are
                // set before PatBlt and put back afterwards.
                const COLORREF oldBk = SetBkColor(hdc, GetSysColor(COLOR_MENU));
                const COLORREF oldText = SetTextColor(hdc, GetSysColor(COLOR_3DHILIGHT));
                const HGDIOBJ oldBrush = SelectObject(hdc, brush);
                PatBlt(hdc, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top, PATCOPY);
                // The brush has to be out of the context before it can be deleted.
                SelectObject(hdc, oldBrush);
                SetTextColor(hdc, oldText);
                SetBkColor(hdc, oldBk);
                DeleteObject(brush);
                DeleteObject(pattern);
            } else {
                FillRectColor(hdc, cell, GetSysColor(COLOR_MENU));
            }
            // In Marlett, "a" is a check mark and "h" a round dot.
            const QString glyph = bAsCheck ? QStringLiteral("a") : QStringLiteral("h");
            const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
            if (bGrayed) {
                DrawMarlettGlyph(hdc, glyph, GetSysColor(COLOR_3DHILIGHT), OffsetRc(cell, 1, 1), format);
                DrawMarlettGlyph(hdc, glyph, GetSysColor(COLOR_GRAYTEXT), cell, format);
            } else {
                DrawMarlettGlyph(hdc, glyph, st.ForeColor(), cell, format);
            }
            RECT frame = cell;
            DrawEdge(hdc, frame, BDR_SUNKENOUTER, BF_RECT);
            return true;
        }

        RECT wide = cell;
        // One pixel wider on each side, so the fill reaches 19 pixels in, exactly where OnDrawItem
        // starts the selection bar, and no gap shows between them.
        InflateRect(wide, 1, 0);
        FillRectColor(hdc, wide, !bGrayed && bSelected && st.FullSelect() ? st.SelectColor() : GetSysColor(COLOR_MENU));
        EngineState& engine = Engine();
        const HBITMAP boxes = SharedBitmap(engine.checkBoxes, OBM_CHECKBOXES, LR_DEFAULTCOLOR);
        const HBITMAP corners = SharedBitmap(engine.buttonCorners, OBM_BTNCORNERS, LR_MONOCHROME);
        // Picks the picture's horizontal offset: 0 for unchecked, 13 for checked, 26 for greyed
        // and 39 for greyed and checked. The round pictures lie one row lower, at 13.
        const int column = (bChecked ? kMarkSize : 0) + (bGrayed ? 2 * kMarkSize : 0);
        const int x = cell.left + kMarkInset;
        const int y = cell.top + kMarkInset;

        const HDC memory = CreateCompatibleDC(hdc);
        LOGBRUSH hollow;
        hollow.lbStyle = BS_NULL;
        const HBRUSH nullBrush = CreateBrushIndirect(hollow);
        const HGDIOBJ oldBrush = SelectObject(hdc, nullBrush);
        // The corner mask is monochrome and takes its colours from this context. Its background
        // bits come out white, and MERGEPAINT leaves the pixels under white as they are.
        const COLORREF oldBk = SetBkColor(hdc, RGB(255, 255, 255));
        HGDIOBJ oldBitmap = 0;
        if (bAsCheck) {
            oldBitmap = SelectObject(memory, boxes);
            BitBlt(hdc, x, y, kMarkSize, kMarkSize, memory, column, 0, SRCCOPY);
        } else {
            // The round button: a white disc through the corner mask, then the
            // radio image ANDed over it.
            oldBitmap = SelectObject(memory, corners);
            BitBlt(hdc, x, y, kMarkSize, kMarkSize, memory, 0, 0, MERGEPAINT);
            // The return value is dropped on purpose, since oldBitmap must keep the bitmap the
            // context started with.
            SelectObject(memory, boxes);
            BitBlt(hdc, x, y, kMarkSize, kMarkSize, memory, column, kMarkSize, SRCAND);
        }
        // The shared bitmaps stay in use, so they are taken out of the memory context before it is
        // deleted.
        SelectObject(memory, oldBitmap);
        SetBkColor(hdc, oldBk);
        SelectObject(hdc, oldBrush);
        DeleteObject(nullBrush);
        DeleteDC(memory);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Draws an item's text, split at the first tab: "&Open\tCtrl+O" puts "&Open" on the leading side
// and "Ctrl+O" at the opposite edge. Bar items are centred. The background mode is not set here,
// so the caller chooses it beforehand.
void DrawMenuText(HWND hWnd, HDC hdc, const RECT& rect, const QString& text, COLORREF color, bool bPopup,
                  bool bRightToLeft)
{
    const int tab = int(text.indexOf(QLatin1Char('\t')));
    const QString caption = tab < 0 ? text : text.left(tab);
    SetTextColor(hdc, color);
    const HGDIOBJ oldFont = SelectObject(hdc, GetMenuFont(hWnd, false));
    UINT format = DT_VCENTER | DT_SINGLELINE;
    if (bPopup)
        format |= bRightToLeft ? DT_RIGHT : DT_LEFT;
    else
        format |= DT_CENTER;
    RECT box = rect;
    DrawText(hdc, caption, box, format);
    if (tab >= 0) {
        box = rect;
        DrawText(hdc, text.mid(tab + 1), box, DT_VCENTER | DT_SINGLELINE | (bRightToLeft ? DT_LEFT : DT_RIGHT));
    }
    SelectObject(hdc, oldFont);
}

// Draws one character of the Marlett symbol font, which is created on first use and shared by all
// windows until DeleteSharedObjects.
void DrawMarlettGlyph(HDC hdc, const QString& glyph, COLORREF color, const RECT& rect, UINT format)
{
    EngineState& engine = Engine();
    if (!engine.glyphFont) {
        LOGFONT lf;
        lf.lfHeight = 13;
        lf.lfCharSet = SYMBOL_CHARSET;
        lf.lfFaceName = QStringLiteral("Marlett");
        engine.glyphFont = CreateFontIndirect(lf);
    }
    SetBkMode(hdc, TRANSPARENT);
    SelectObject(hdc, engine.glyphFont);
    SetTextColor(hdc, color);
    RECT box = rect;
    DrawText(hdc, glyph.left(1), box, format);
}

// Frees the glyph font and the two system bitmaps. The slots go back to 0 because the drawing code
// takes 0 as not yet made, so a later installation simply builds them again.
void DeleteSharedObjects()
{
    EngineState& engine = Engine();
    for (HGDIOBJ* object : {&engine.glyphFont, &engine.checkBoxes, &engine.buttonCorners}) {
        if (*object)
            DeleteObject(*object);
        *object = 0;
    }
}

}  // namespace mCoolMenu
