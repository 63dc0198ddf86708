/*
 * Turns a window's menus into owner-drawn ones by subclassing the window and swapping each item's
 * caption for a numbered record. InstallCoolMenu stores the window's state and converts the menu
 * bar; a pop-up is converted when it is about to open and gets its caption back when the menu loop
 * ends. WindowProc sends the menu messages to the handlers here and to the measuring and drawing
 * code, and passes on what they do not answer. Engine() holds the window states and item records
 * shared by all installed windows, so they exist only between the first installation and the last
 * removal.
 */
#include "kit/cool_menu.h"

#include <vector>

#include "kit/cool_menu_engine.h"
#include "platform/controls/image_list.h"
#include "platform/win/gdi.h"

namespace mCoolMenu {

namespace {

constexpr int kObjectNotSet = 91;
constexpr int kHitMenu = 5;   // HTMENU

// Both collections are keyed by text, so window handles and item numbers are looked up by their
// decimal form.
QString Key(uintptr_t number)
{
    return QString::number(number);
}

// What a caption's markup says about its item.
struct Markup {
    QString text;
    QString help;
    bool separator = false;
    bool asMark = false;
    bool asCheck = false;
};

// Splits a caption into marker, help text and visible text. "#|Save file|&Save" has bars at 1 and
// 11, which gives the help "Save file", the text "&Save" and a check item. "-Recent" has no bars
// and gives a separator titled "Recent".
Markup ParseCaption(const QString& caption)
{
    Markup m;
    const int firstBar = int(caption.indexOf(QLatin1Char('|')));
    if (firstBar >= 0) {
        const int secondBar = int(caption.indexOf(QLatin1Char('|'), firstBar + 1));
        if (secondBar < 0)
            Raise(rterr::InvalidProcedureCall);   // one bar cannot be split
        m.help = caption.mid(firstBar + 1, secondBar - firstBar - 1);
        m.text = caption.mid(secondBar + 1);
    } else {
        m.text = caption;
    }
    const QChar first = caption.isEmpty() ? QChar() : caption[0];
    const bool marked = first == QLatin1Char('-') || first == QLatin1Char('#') || first == QLatin1Char('*');
    m.separator = first == QLatin1Char('-');
    if (marked && m.help.isEmpty())
        m.text = caption.mid(1);
    if (first == QLatin1Char('#') || first == QLatin1Char('*')) {
        m.asMark = true;
        // '#' makes a check box style mark, '*' a round one.
        m.asCheck = first == QLatin1Char('#');
    } else if (firstBar < 0 && caption.size() >= 3 && caption[0] == QLatin1Char('&') && caption[1] >= QLatin1Char('1')
               && caption[1] <= QLatin1Char('9') && caption[2] == QLatin1Char(' ')) {
        // A numbered entry, as a window list has them.
        m.asMark = true;
        m.asCheck = false;
    }
    return m;
}

// The caption a restored item gets back: only the marker character survives
// of the marker part.
QString RestoredCaption(const CMyItemData& rec)
{
    QString marker;
    if (rec.bAsMark())
        marker = rec.bAsCheck() ? QStringLiteral("#") : QStringLiteral("*");
    if (rec.fType() & MFT_SEPARATOR)
        marker = QStringLiteral("-");
    QString caption = marker;
    if (!rec.sMenuHelp().isEmpty())
        caption += QLatin1Char('|') + rec.sMenuHelp() + QLatin1Char('|');
    return caption + rec.sMenuText();
}

// The lowest number without a record. While every pop-up is restored at the
// end of its loop the numbers in use run from 1 to the count, so this is the
// count plus 1; after a record went astray it still never hands out a number
// in use, and never one above the count that drawing refuses.
uint32_t NewItemNumber(const CMyItemDatas& items)
{
    uint32_t number = 1;
    while (items.Item(Key(number)))
        ++number;
    return number;
}

// Raises 91 while no window is installed, so the callers need not test the pointer.
CMyItemDatas& Items()
{
    if (!Engine().items)
        Raise(kObjectNotSet);
    return *Engine().items;
}

// Converts one item to owner-drawn form or back. An item's data value is the number of its record,
// and 0 means it has none. Changes are gathered in writeMask and written once at the end, so an
// error raised on the way leaves the menu item itself untouched.
void ConvertItem(HWND hWnd, HMENU hMenu, UINT pos, bool bSysMenu, bool bConvert, bool bMainMenu)
{
    CMyItemDatas& items = Items();
    MENUITEMINFO info;
    info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_TYPE | MIIM_DATA;
    info.cch = 0;   // the whole caption, so that restoring gives back every character
    GetMenuItemInfo(hMenu, pos, true, &info);
    // The system menu's own commands are left to the system; only items added by the program are
    // converted.
    if (bSysMenu && info.wID >= SC_FIRST)
        return;

    UINT writeMask = 0;
    UINT type = info.fType;
    uint32_t data = info.dwItemData;
    QString caption;
    if (bConvert) {
        if (!(type & MFT_OWNERDRAW)) {
            type |= MFT_OWNERDRAW;
            writeMask = MIIM_TYPE;
            CMyItemData* rec = nullptr;
            // An item that already carries a number gets its existing record back. A number
            // without a record means the data is not ours, and the check below raises 91.
            if (data) {
                rec = items.Item(Key(data));
            } else {
                // Parsed before the record exists, so a caption that cannot
                // be read leaves no record behind.
                const Markup m = ParseCaption(info.dwTypeData);
                data = NewItemNumber(items);
                writeMask |= MIIM_DATA;
                rec = &items.Add(Key(data));
                if (m.separator)
                    type |= MFT_SEPARATOR;
                rec->SetsMenuText(m.text);
                rec->SetsMenuHelp(m.help);
                rec->SetbAsMark(m.asMark);
                rec->SetbAsCheck(m.asCheck);
                // Menu-bar items have no icon column, so they get no image. Pop-up items find
                // theirs by help text.
                rec->SetiButton(bMainMenu ? int16_t(-1) : GetButtonIndex(hWnd, m.help));
                rec->SetfType(int32_t(type));
                // Set only for pop-up items that open a further menu; drawing uses it to paint the
                // arrow itself.
                rec->SetbTrueSub(info.hSubMenu != 0 && !bMainMenu);
            }
            if (!rec)
                Raise(kObjectNotSet);
            rec->SetbMainMenu(bMainMenu);
        }
        if (!bMainMenu)
            WindowState(hWnd).AddMenuHead(hMenu);
    } else {
        if (type & MFT_OWNERDRAW) {
            type &= ~MFT_OWNERDRAW;
            writeMask = MIIM_TYPE;
            const CMyItemData& rec = ItemRecord(data);
            // The separator bit goes as well, because the item has to hold its "-" caption as text
            // for the next conversion to read.
            if (rec.fType() & MFT_SEPARATOR)
                type &= ~MFT_SEPARATOR;
            caption = RestoredCaption(rec);
        }
        // The record goes together with the number, which frees that number for NewItemNumber.
        if (data) {
            items.Remove(Key(data));
            data = 0;
            writeMask |= MIIM_DATA;
        }
    }
    // An item already in the wanted form gets here with an empty mask, so restoring the same
    // pop-up twice writes nothing the second time.
    if (writeMask) {
        MENUITEMINFO out;
        out.fMask = writeMask;
        out.fType = type;
        out.dwItemData = data;
        out.dwTypeData = caption;
        SetMenuItemInfo(hMenu, pos, true, &out);
    }
}

// Frames (or un-frames) a menu-bar item on the screen.
void FrameBarItem(HWND hWnd, HMENU bar, int pos, bool frame)
{
    RECT rc;
    GetMenuItemRect(hWnd, bar, UINT(pos), &rc);
    // GetMenuItemRect answers in screen coordinates, so the frame is drawn on the screen's context
    // rather than the window's.
    const HDC screen = GetDC(0);
    DrawEdge(screen, rc, BDR_RAISEDINNER, frame ? BF_RECT : BF_RECT | BF_FLAT);
    ReleaseDC(0, screen);
}

// Takes the frame off the bar item under the mouse, if there is one. MainPopedIndex holds a
// position from 0 up for a framed item, -1 for none and -2 while a pop-up is in use, so the -2
// state passes through here unchanged.
void ClearHotTrack(HWND hWnd)
{
    try {
        WndCoolMenu& st = WindowState(hWnd);
        const int framed = st.MainPopedIndex().toInt();
        if (framed >= 0) {
            FrameBarItem(hWnd, GetMenu(hWnd), framed, false);
            st.SetMainPopedIndex(QStringLiteral("-1"));
        }
    } catch (const std::exception&) {
    }
}

}  // namespace

// Built on first use and kept for the life of the program; its collections and shared drawing
// objects come and go with the installations.
EngineState& Engine()
{
    static EngineState state;
    return state;
}

WndCoolMenu& WindowState(HWND hWnd)
{
    if (!Engine().windows)
        Raise(kObjectNotSet);
    return Engine().windows->Get(Key(uintptr_t(hWnd)));
}

CMyItemData& ItemRecord(uint32_t itemNumber)
{
    CMyItemData* rec = Items().Item(Key(itemNumber));
    if (!rec)
        Raise(kObjectNotSet);
    return *rec;
}

// Converts or restores the items of one menu, without going down into sub-menus; those are
// converted when they open. For a window without a menu GetMenuItemCount answers -1 and the loop
// does not run.
void ConvertMenu(HWND hWnd, HMENU hMenu, int, bool bSysMenu, bool bConvert, bool bMainMenu)
{
    try {
        const int count = GetMenuItemCount(hMenu);
        for (int pos = 0; pos < count; ++pos)
            ConvertItem(hWnd, hMenu, UINT(pos), bSysMenu, bConvert, bMainMenu);
    } catch (const std::exception&) {
        // The items before the failing one keep their new form.
    }
}

void OnInitMenuPopup(HWND hWnd, HMENU hMenu, int iPos, bool bSysMenu)
{
    // Marks a menu loop as running, which keeps HotTrackMenuBar from framing bar items until
    // OnMenuSelect sets -1 again.
    WindowState(hWnd).SetMainPopedIndex(QStringLiteral("-2"));
    ConvertMenu(hWnd, hMenu, iPos, bSysMenu, true, false);
}

// Finds the image whose tag agrees with the help text over the length of the shorter one, ignoring
// case. The tag "Save" therefore fits the help "Save file". The first fit wins, so the order of
// the images matters. Images count from 1 but the answer counts from 0, with -1 for none; drawing
// adds the 1 back.
int16_t GetButtonIndex(HWND hWnd, const QString& sKey)
{
    const ImageList* list = WindowState(hWnd).ilHandle();
    if (!list)
        return -1;
    const ListImages& images = list->Images();
    for (int i = 1; i <= images.Count(); ++i) {
        const QString& tag = images(i).Tag();
        if (tag.isEmpty())
            continue;
        const int n = int(qMin(sKey.size(), tag.size()));
        if (QStringView(sKey).left(n).compare(QStringView(tag).left(n), Qt::CaseInsensitive) == 0)
            return int16_t(i - 1);
    }
    return -1;
}

void OnMenuSelect(HWND hWnd, int item, int flags, HMENU hMenu)
{
    try {
        WndCoolMenu& st = WindowState(hWnd);
        MENUITEMINFO info;
        info.fMask = MIIM_STATE | MIIM_ID | MIIM_TYPE | MIIM_DATA;
        GetMenuItemInfo(GetMenu(hWnd), UINT(uint16_t(item)), false, &info);
        if (const std::shared_ptr<HelpCallBack> help = st.HelpObj()) {
            // For an entry that opens a pop-up, item is a position and not a command, so the
            // lookup above says nothing about it and the help text is cleared. The closing
            // message, with flags -1, has this bit set too and clears the help the same way.
            if (!(flags & int(MF_POPUP)) && info.dwItemData) {
                const CMyItemData& rec = ItemRecord(info.dwItemData);
                help->RaiseHelpEvent(rec.sMenuText(), rec.sMenuHelp(), !(info.fState & (MFS_GRAYED | MFS_DISABLED)));
            } else {
                help->RaiseHelpEvent(QString(), QString(), true);
            }
        }
        if (flags == -1 && hMenu == 0) {
            // The menu loop has ended: every pop-up goes back to plain captions.
            for (int32_t i = 0; i < st.CountMenuHeads(); ++i)
                ConvertMenu(hWnd, HMENU(st.GetMenuHead(i)), 0, false, false, false);
            st.SetMainPopedIndex(QStringLiteral("-1"));
        }
    } catch (const std::exception&) {
    }
}

// Answers an access key, which the system cannot find itself in owner-drawn items. The result
// holds the item position in the low word and the action in the high word, so even position 0
// gives a nonzero answer; 0 means no match and lets the previous procedure decide.
int32_t OnMenuChar(int character, int, HMENU hMenu)
{
    const QChar typed = QChar(char16_t(uint16_t(character))).toUpper();
    std::vector<int> matches;
    int highlighted = 0;
    const int count = GetMenuItemCount(hMenu);
    for (int pos = 0; pos < count; ++pos) {
        MENUITEMINFO info;
        info.fMask = MIIM_STATE | MIIM_TYPE | MIIM_DATA;
        GetMenuItemInfo(hMenu, UINT(pos), true, &info);
        if ((info.fType & MFT_OWNERDRAW) && info.dwItemData) {
            const QString& text = ItemRecord(info.dwItemData).sMenuText();
            const int amp = int(text.indexOf(QLatin1Char('&')));
            // The character after the first '&' is the access key; an '&' at the very end has
            // none.
            if (amp >= 0 && amp + 1 < text.size() && text[amp + 1].toUpper() == typed)
                matches.push_back(pos);
        }
        if (info.fState & MFS_HILITE)
            highlighted = pos;
    }
    if (matches.empty())
        return 0;
    if (matches.size() == 1)
        return MakeLong(UINT(matches.front()), UINT(MNC_EXECUTE));
    for (int m : matches)
        if (m == highlighted)
            return MakeLong(UINT(m), UINT(MNC_SELECT));
    return MakeLong(UINT(matches.front()), UINT(MNC_SELECT));
}

// Moves the raised frame along the menu bar with the mouse. WM_NCHITTEST calls it with -1 and a
// real screen point, WM_SETCURSOR with a hit code and no point. It returns true only when a new
// item has just been framed.
bool HotTrackMenuBar(HWND hWnd, LPARAM point, int hitCode)
{
    try {
        WndCoolMenu& st = WindowState(hWnd);
        const int framed = st.MainPopedIndex().toInt();
        if (framed == -2)
            return false;
        const HMENU bar = GetMenu(hWnd);
        // The mouse is still on the bar, so the frame stays; which item it is over is worked out
        // from the point at WM_NCHITTEST.
        if (hitCode == kHitMenu)
            return false;
        if (hitCode <= 0) {
            const int pos = MenuItemFromPoint(hWnd, bar, POINT{GET_X_LPARAM(point), GET_Y_LPARAM(point)});
            if (pos == -1) {
                ClearHotTrack(hWnd);
                return false;
            }
            if (pos == framed)
                return false;
            MENUITEMINFO info;
            info.fMask = MIIM_TYPE;
            GetMenuItemInfo(bar, UINT(pos), true, &info);
            // Only plain text items are framed. Any type bit besides owner-draw, a separator for
            // instance, takes the frame away.
            if (info.fType & ~MFT_OWNERDRAW) {
                ClearHotTrack(hWnd);
                return false;
            }
            if (framed >= 0)
                FrameBarItem(hWnd, bar, framed, false);
            st.SetMainPopedIndex(QString::number(pos));
            FrameBarItem(hWnd, bar, pos, true);
            return true;
        }
    } catch (const std::exception&) {
    }
    // Reached when the hit code names another part of the window, or after an error; either way no
    // frame may stay behind.
    ClearHotTrack(hWnd);
    return false;
}

// Stands in front of the window's own procedure. Drawing, measuring and access-key messages end
// here once handled; cursor, hit-test and selection messages are always passed on after the work,
// unless an error ends the message with 0.
LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    WNDPROC prev;
    try {
        // A copy: the call below may remove the window's state.
        prev = WindowState(hWnd).PrevProc();
    } catch (const std::exception&) {
        return 0;
    }
    if (uMsg == WM_INITMENUPOPUP) {
        // The window brings its menus up to date first.
        CallWindowProc(prev, hWnd, uMsg, wParam, lParam);
        try {
            OnInitMenuPopup(hWnd, HMENU(wParam), LoWord(uintptr_t(lParam)), HiWord(uintptr_t(lParam)) != 0);
        } catch (const std::exception&) {
        }
        // The previous procedure has already had this message, so it must not reach the forwarding
        // call at the end as well.
        return 0;
    }
    try {
        switch (uMsg) {
        case WM_SETCURSOR:
            HotTrackMenuBar(hWnd, 0, LoWord(uintptr_t(lParam)));
            break;
        case WM_NCHITTEST:
            HotTrackMenuBar(hWnd, lParam, -1);
            break;
        case WM_DRAWITEM:
            if (OnDrawItem(hWnd, reinterpret_cast<DRAWITEMSTRUCT*>(lParam)))
                return -1;
            break;
        case WM_MEASUREITEM:
            if (OnMeasureItem(hWnd, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)))
                return -1;
            break;
        case WM_MENUSELECT:
            OnMenuSelect(hWnd, LoWord(wParam), HiWord(wParam), HMENU(lParam));
            break;
        case WM_MENUCHAR:
            if (const int32_t answer = OnMenuChar(LoWord(wParam), HiWord(wParam), HMENU(lParam)))
                return answer;
            break;
        default:
            break;
        }
    } catch (const std::exception&) {
        return 0;
    }
    return CallWindowProc(prev, hWnd, uMsg, wParam, lParam);
}

}  // namespace mCoolMenu

using namespace mCoolMenu;

bool InstallCoolMenu(HWND hWnd, std::shared_ptr<HelpCallBack> helpObj, ImageList* images)
{
    EngineState& engine = Engine();
    engine.iconSize = 16;
    if (!hWnd)
        return true;
    if (!engine.windows) {
        engine.windows = std::make_unique<KeyedObjects<WndCoolMenu>>();
        engine.items = std::make_unique<CMyItemDatas>();
    }
    auto state = std::make_unique<WndCoolMenu>();
    state->SethWnd(hWnd);
    // Read before the procedure is replaced; afterwards it would yield WindowProc itself and the
    // chain would never reach the window.
    state->SetPrevProc(GetWindowProc(hWnd));
    state->SetSelectColor(GetSysColor(COLOR_HIGHLIGHT));
    SetWindowProc(hWnd, &mCoolMenu::WindowProc);
    if (images)
        state->SetilHandle(images);
    if (helpObj)
        state->SetHelpObj(std::move(helpObj));
    // A second installation fails here; the window procedure just set looks
    // the window up by handle, so the first installation's chain stays whole.
    engine.windows->Add(Key(uintptr_t(hWnd)), std::move(state));
    // The bar comes last, because measuring and drawing its items needs the state added just
    // above.
    ConvertMenu(hWnd, GetMenu(hWnd), 0, false, true, true);
    return true;
}

bool RemoveCoolMenu(HWND hWnd)
{
    EngineState& engine = Engine();
    if (!engine.windows || !hWnd)
        return false;
    const QString key = Key(uintptr_t(hWnd));
    WndCoolMenu& state = engine.windows->Get(key);
    // Done while state still exists: removing the entry ends the object that holds the previous
    // procedure.
    SetWindowProc(hWnd, state.PrevProc());
    engine.windows->Remove(key);
    // Item numbers and the shared drawing objects serve all windows, so they are released only
    // with the last one. After that engine.windows is null and a further call returns false.
    if (engine.windows->Count() == 0) {
        engine.windows.reset();
        DeleteSharedObjects();
        engine.items.reset();
    }
    return true;
}
