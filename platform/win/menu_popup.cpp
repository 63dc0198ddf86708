/*
 * Shows a menu as a stack of Qt pop-up widgets and blocks until the user chooses or cancels.
 * TrackPopupMenu puts a Loop on its own stack, publishes it in g_loop and spins a nested event
 * loop; each PopupWindow copies its menu's records into items, paints them and hands mouse and key
 * events back to the Loop. The Loop opens and closes levels, and finish() ends it with or without
 * a choice. The owner window takes part through messages sent by notify(), which needs g_loop to
 * be set, so only one menu can be tracked at a time.
 */
#include "platform/win/menu_popup.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <vector>

#include "platform/win/gdi_dc.h"
#include "platform/win/sys_colors.h"

namespace {


constexpr int kFrame = 3;             // the pop-up's border
constexpr int kCheckColumn = 21;      // a plain item's text starts here
constexpr int kArrowColumn = 18;      // room for the sub-menu arrow
constexpr int kOwnerDrawExtra = 12;   // added to an owner-drawn width: the check column less one
constexpr int kSeparatorHeight = 9;

// A copy of one menu record plus its place in the pop-up. readItems() fills it and refreshStates()
// renews state, type, data and plain text, but id, sub and rect stay as first read.
struct Item {
    UINT type = 0;
    UINT state = 0;
    UINT id = 0;
    HMENU sub = 0;
    uint32_t data = 0;
    QString text;
    QRect rect;   // in the pop-up's coordinates

    bool separator() const { return type & MFT_SEPARATOR; }
    bool ownerDrawn() const { return type & MFT_OWNERDRAW; }
    bool enabled() const { return !(state & MFS_GRAYED); }
};

class PopupWindow;

// State of one tracking call. It lives on TrackPopupMenu's stack frame, and every pop-up points
// back to it.
struct Loop {
    HWND owner = 0;
    UINT flags = 0;
    QEventLoop events;
    // Open levels from the root outwards: a pop-up's index here equals its level().
    std::vector<QPointer<PopupWindow>> stack;
    UINT chosen = 0;
    // Tells a chosen item whose id is 0 from a cancelled menu, as chosen is 0 in both cases.
    bool hasChoice = false;
    // Set once by finish(). It stops a second finish() and keeps open() from adding a level after
    // the owner has ended the menu.
    bool ending = false;

    void open(HMENU menu, QPoint at, int openerPos, const QRect& opener = {});
    void closeAbove(int level);
    void finish(bool choose, UINT id = 0);
    void activate(PopupWindow* p, int index, bool byKey);
    void mouse(QMouseEvent* ev);
    void key(QKeyEvent* ev);
    PopupWindow* popupAt(QPoint global) const;
    PopupWindow* top() const { return stack.empty() ? nullptr : stack.back().data(); }
};

Loop* g_loop = nullptr;

// Sends a message to the owner window and returns its answer, or 0 when no loop runs or the owner
// is no longer a window.
LRESULT notify(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!g_loop || !IsWindow(g_loop->owner))
        return 0;
    return SendMessage(g_loop->owner, msg, wParam, lParam);
}

// The mnemonic of a plain caption: the character after a single "&".
QChar mnemonicOf(const QString& text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // A doubled "&" stands for a literal one and both characters are passed over: "Save &&
            // E&xit" gives "x".
            if (text[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return text[i + 1];
        }
    }
    return {};
}

class PopupWindow : public QWidget {
public:
    PopupWindow(Loop* loop, HMENU menu, int level)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), loop_(loop), menu_(menu), level_(level)
    {
        // closeAbove() deletes the widget, so closing it must not do so as well.
        setAttribute(Qt::WA_DeleteOnClose, false);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        // Items are read before they are laid out. open() has already sent WM_INITMENUPOPUP, so
        // changes the owner made in reply are included.
        readItems();
        layoutItems();
    }

    HMENU menu() const { return menu_; }
    int level() const { return level_; }
    int hot() const { return hot_; }
    int count() const { return int(items_.size()); }
    const Item& item(int i) const { return items_[size_t(i)]; }

    int itemAt(QPoint local) const
    {
        for (int i = 0; i < count(); ++i)
            if (items_[size_t(i)].rect.contains(local))
                return i;
        return -1;
    }

    // Picks up what the owner changed in the records while the pop-up is open. A position that no
    // longer exists keeps its old copy, and sizes are not measured again.
    void refreshStates()
    {
        for (int i = 0; i < count(); ++i) {
            MENUITEMINFO info;
            info.fMask = MIIM_STATE | MIIM_TYPE | MIIM_DATA;
            if (GetMenuItemInfo(menu_, UINT(i), true, &info)) {
                Item& it = items_[size_t(i)];
                it.state = info.fState;
                it.type = info.fType;
                it.data = info.dwItemData;
                if (!it.ownerDrawn())
                    it.text = info.dwTypeData;
            }
        }
    }

    // Moves the highlight; the record of the highlighted item carries MFS_HILITE.
    void setHot(int index, bool byMouse)
    {
        if (index == hot_)
            return;
        // A separator cannot be highlighted; moving onto one just clears the highlight.
        if (index >= 0 && items_[size_t(index)].separator())
            index = -1;
        if (hot_ >= 0)
            setHilite(hot_, false);
        hot_ = index;
        if (hot_ >= 0) {
            setHilite(hot_, true);
            const Item& it = items_[size_t(hot_)];
            // The type and state bits can go straight into the flags because the MFT_ and MFS_
            // values used here equal their MF_ counterparts, for example 0x0100 for owner-drawn
            // and 0x0008 for checked.
            UINT flags = (it.type & (MFT_OWNERDRAW | MFT_SEPARATOR | MFT_BITMAP)) | (it.state & (MFS_GRAYED | MFS_CHECKED)) | MF_HILITE;
            if (byMouse)
                flags |= MF_MOUSESELECT;
            UINT what = it.id;
            // An item that opens a sub-menu is reported by its position, with MF_POPUP set,
            // instead of by its command id.
            if (it.sub) {
                flags |= MF_POPUP;
                what = UINT(hot_);
            }
            notify(WM_MENUSELECT, WPARAM(uint32_t(MakeLong(what, flags))), LPARAM(menu_));
        }
        update();
    }

    void clearHilite()
    {
        if (hot_ >= 0)
            setHilite(hot_, false);
        hot_ = -1;
    }

    // The next item the arrow keys reach (separators are passed over).
    int step(int from, int dir) const
    {
        const int n = count();
        if (n == 0)
            return -1;
        int i = from;
        for (int k = 0; k < n; ++k) {
            // From -1 the walk enters at the first or last item, depending on dir; otherwise it
            // wraps. With four items, going down from 3 gives (3 + 1 + 4) % 4 = 0 and going up
            // from 0 gives 3. After n steps without a hit there are only separators, and the
            // result is -1. Disabled items are reached too.
            i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
            if (!items_[size_t(i)].separator())
                return i;
        }
        return -1;
    }

    // Keeps the pop-up on the screen. One 200 wide at x = 1800 on a screen ending at 1920 would
    // reach 2000, so it flips to 1600, or to the left of the opener's row for a sub-menu. At the
    // bottom edge a root menu flips above the point while a sub-menu only slides up. The left and
    // top limits come last, so a pop-up that is too large still shows its top left corner.
    void placeAt(QPoint at, const QRect& opener)
    {
        QScreen* screen = QGuiApplication::screenAt(at);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
        QPoint p = at;
        if (p.x() + width() > avail.right() + 1)
            p.setX(opener.isNull() ? at.x() - width() : opener.left() - width());
        if (p.y() + height() > avail.bottom() + 1)
            p.setY(opener.isNull() ? at.y() - height() : avail.bottom() + 1 - height());
        p.setX(qMax(p.x(), avail.left()));
        p.setY(qMax(p.y(), avail.top()));
        move(p);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Done on each paint, so a record rewritten by the owner shows its new state and text at
        // the next repaint.
        refreshStates();
        QPainter p(this);
        const QPalette pal = palette();
        p.fillRect(rect(), pal.color(QPalette::Window));
        qDrawShadePanelish(p);
        for (int i = 0; i < count(); ++i) {
            const Item& it = items_[size_t(i)];
            if (it.ownerDrawn())
                paintOwnerDrawn(p, it);
            else
                paintPlain(p, it, pal);
        }
    }

    void mousePressEvent(QMouseEvent* ev) override { loop_->mouse(ev); }
    void mouseReleaseEvent(QMouseEvent* ev) override { loop_->mouse(ev); }
    void mouseMoveEvent(QMouseEvent* ev) override { loop_->mouse(ev); }
    void mouseDoubleClickEvent(QMouseEvent* ev) override { loop_->mouse(ev); }
    void keyPressEvent(QKeyEvent* ev) override { loop_->key(ev); }

    void closeEvent(QCloseEvent* ev) override
    {
        // Closed from outside the loop (the window system took the pop-up away).
        if (!loop_->ending)
            loop_->finish(false);
        QWidget::closeEvent(ev);
    }

private:
    void qDrawShadePanelish(QPainter& p)
    {
        const QPalette pal = palette();
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(0, 0, width() - 1, 0);
        p.drawLine(0, 0, 0, height() - 1);
        // Drawn after the light lines, so the corners where both meet end up dark.
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(width() - 1, 0, width() - 1, height() - 1);
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
    }

    // Reads the state first and changes just the highlight bit, so that checked and grayed survive
    // the write. The local copy is updated too.
    void setHilite(int index, bool on)
    {
        MENUITEMINFO info;
        info.fMask = MIIM_STATE;
        if (!GetMenuItemInfo(menu_, UINT(index), true, &info))
            return;
        info.fState = on ? (info.fState | MFS_HILITE) : (info.fState & ~MFS_HILITE);
        SetMenuItemInfo(menu_, UINT(index), true, &info);
        items_[size_t(index)].state = info.fState;
    }

    void readItems()
    {
        // GetMenuItemCount gives -1 for a handle that is not a menu; that becomes an empty pop-up.
        const int n = qMax(0, GetMenuItemCount(menu_));
        items_.clear();
        for (int i = 0; i < n; ++i) {
            MENUITEMINFO info;
            info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_TYPE | MIIM_DATA;
            GetMenuItemInfo(menu_, UINT(i), true, &info);
            Item it;
            it.type = info.fType;
            it.state = info.fState & ~MFS_HILITE;
            it.id = info.wID;
            it.sub = info.hSubMenu;
            it.data = info.dwItemData;
            it.text = info.dwTypeData;
            items_.push_back(it);
            // A highlight left in the record is cleared there as well. hot_ starts at -1, so
            // nothing would ever switch such a leftover off again.
            if (info.fState & MFS_HILITE) {
                MENUITEMINFO clear;
                clear.fMask = MIIM_STATE;
                clear.fState = it.state;
                SetMenuItemInfo(menu_, UINT(i), true, &clear);
            }
        }
    }

    // Stacks the items from top to bottom and sizes the widget. Each row gets the width of the
    // widest one, so highlight and mouse hits span the whole row. Two rows of 18 with a separator
    // between them end at 3 + 18 + 9 + 18 = 48, and the lower border makes the height 51.
    void layoutItems()
    {
        const QFontMetrics fm(font());
        const int plainHeight = qMax(fm.height() + 5, 17);
        int width = 0;
        std::vector<int> heights;
        for (Item& it : items_) {
            int w = 0;
            int h = 0;
            if (it.ownerDrawn()) {
                MEASUREITEMSTRUCT mis;
                mis.CtlType = ODT_MENU;
                mis.itemID = it.id;
                mis.itemData = it.data;
                // The owner writes the size into mis while the message is being sent, so it can be
                // read right after the call.
                notify(WM_MEASUREITEM, 0, LPARAM(&mis));
                w = int(mis.itemWidth) + kOwnerDrawExtra;
                h = int(mis.itemHeight);
            } else if (it.separator()) {
                h = kSeparatorHeight;
            } else {
                const QStringList parts = it.text.split(QLatin1Char('\t'));
                QString caption = parts.value(0);
                // Measures the caption as it is drawn, without mnemonic marks. Doubled "&" is
                // parked as \x01 while the single ones are removed: "Save && E&xit" becomes "Save
                // & Exit".
                caption.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(QLatin1Char('&')).replace(QLatin1Char('\x01'), QLatin1Char('&'));
                // A caption 60 wide needs 21 + 60 + 18 = 99; a shortcut text of 40 after a tab
                // adds 12 + 40, for 151.
                w = kCheckColumn + fm.horizontalAdvance(caption) + kArrowColumn;
                if (parts.size() > 1)
                    w += 12 + fm.horizontalAdvance(parts.value(1));
                h = plainHeight;
            }
            width = qMax(width, w);
            heights.push_back(h);
        }
        int y = kFrame;
        for (size_t i = 0; i < items_.size(); ++i) {
            items_[i].rect = QRect(kFrame, y, width, heights[i]);
            y += heights[i];
        }
        resize(qMax(width, 40) + 2 * kFrame, y + kFrame);
    }

    // Lets the owner paint the item into an image of its own, which is then copied to the row. The
    // image starts in the menu colour, so whatever the owner leaves untouched looks like
    // background, and rcItem starts at 0, 0 because it refers to the image and not to the pop-up.
    void paintOwnerDrawn(QPainter& p, const Item& it)
    {
        if (it.rect.isEmpty())
            return;
        QImage image(it.rect.size(), QImage::Format_ARGB32_Premultiplied);
        const COLORREF menu = GetSysColor(COLOR_MENU);
        image.fill(QColor(GetRValue(menu), GetGValue(menu), GetBValue(menu)));
        // The owner draws into a context over the item's own picture.
        const HDC dc = CreateImageDC(&image);
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_MENU;
        dis.itemID = it.id;
        dis.itemAction = ODA_DRAWENTIRE;
        if (it.state & MFS_HILITE)
            dis.itemState |= ODS_SELECTED;
        if (!it.enabled())
            dis.itemState |= ODS_GRAYED | ODS_DISABLED;
        if (it.state & MFS_CHECKED)
            dis.itemState |= ODS_CHECKED;
        dis.hwndItem = menu_;
        dis.hDC = dc;
        dis.rcItem.left = 0;
        dis.rcItem.top = 0;
        dis.rcItem.right = it.rect.width();
        dis.rcItem.bottom = it.rect.height();
        dis.itemData = it.data;
        notify(WM_DRAWITEM, 0, LPARAM(&dis));
        DeleteDC(dc);
        p.drawImage(it.rect.topLeft(), image);
    }

    void paintPlain(QPainter& p, const Item& it, const QPalette& pal)
    {
        const QRect r = it.rect;
        if (it.separator()) {
            // Two lines form the groove. In a row 9 high, the dark one lies at top + 3 and the
            // light one just below it.
            const int y = r.top() + r.height() / 2 - 1;
            p.setPen(pal.color(QPalette::Dark));
            p.drawLine(r.left() + 1, y, r.right() - 1, y);
            p.setPen(pal.color(QPalette::Light));
            p.drawLine(r.left() + 1, y + 1, r.right() - 1, y + 1);
            return;
        }
        const bool hot = it.state & MFS_HILITE;
        if (hot)
            p.fillRect(r, pal.color(QPalette::Highlight));
        QColor text = hot ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::WindowText);
        // Checked after the highlight, so a disabled item keeps its disabled text colour even
        // while highlighted.
        if (!it.enabled())
            text = pal.color(QPalette::Disabled, QPalette::WindowText);
        p.setPen(text);
        if (it.state & MFS_CHECKED) {
            const QRect c(r.left() + 4, r.top() + (r.height() - 9) / 2, 9, 9);
            p.drawLine(c.left(), c.top() + 4, c.left() + 3, c.bottom());
            p.drawLine(c.left() + 3, c.bottom(), c.right(), c.top());
        }
        const QStringList parts = it.text.split(QLatin1Char('\t'));
        // Caption and shortcut share this rectangle, one aligned left and the other right; the
        // check and arrow columns stay free.
        const QRect tr = r.adjusted(kCheckColumn, 0, -kArrowColumn, 0);
        p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, parts.value(0));
        if (parts.size() > 1)
            p.drawText(tr, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, parts.value(1));
        if (it.sub) {
            const int cx = r.right() - 8;
            const int cy = r.center().y();
            QPolygon arrow;
            arrow << QPoint(cx - 2, cy - 4) << QPoint(cx + 2, cy) << QPoint(cx - 2, cy + 4);
            p.setBrush(text);
            p.drawPolygon(arrow);
            p.setBrush(Qt::NoBrush);
        }
    }

    Loop* loop_;
    HMENU menu_;
    int level_;
    int hot_ = -1;
    std::vector<Item> items_;
};

void Loop::open(HMENU menu, QPoint at, int openerPos, const QRect& opener)
{
    // Sent before the records are read, so the owner can still fill or change the menu. Its
    // handler may also call EndMenu, which the test of ending catches.
    notify(WM_INITMENUPOPUP, WPARAM(menu), MAKELPARAM(openerPos, 0));
    if (ending)
        return;
    // The stack size before the push becomes the new pop-up's level: 0 for the root, 1 for its
    // first sub-menu.
    auto* p = new PopupWindow(this, menu, int(stack.size()));
    stack.push_back(p);
    p->placeAt(at, opener);
    p->show();
    p->raise();
    p->activateWindow();
    p->setFocus();
}

// Closes the pop-ups deeper than the given level, deepest first. With three open, level 0 leaves
// just the root and -1 closes them all.
void Loop::closeAbove(int level)
{
    while (int(stack.size()) > level + 1) {
        QPointer<PopupWindow> p = stack.back();
        stack.pop_back();
        if (p) {
            p->clearHilite();
            p->hide();
            // The call often comes from this widget's own mouse or key handler, so the deletion
            // has to wait until control is back in an event loop.
            p->deleteLater();
        }
    }
}

void Loop::finish(bool choose, UINT id)
{
    if (ending)
        return;
    // Set before anything is closed, so that a close event arriving on the way does not finish the
    // loop again.
    ending = true;
    hasChoice = choose;
    chosen = id;
    for (auto& p : stack)
        if (p)
            p->clearHilite();
    closeAbove(-1);
    events.quit();
}

// Opens the item's sub-menu or, for a plain item, ends the loop with its id. Separators, disabled
// items and an index of -1 do nothing, so Enter without a highlight has no effect.
void Loop::activate(PopupWindow* p, int index, bool byKey)
{
    if (!p || index < 0 || index >= p->count())
        return;
    const Item& it = p->item(index);
    if (it.separator() || !it.enabled())
        return;
    if (it.sub) {
        closeAbove(p->level());
        const QRect r = it.rect.translated(p->pos());
        // Raising the child by the border width puts its first row level with the opener's row.
        open(it.sub, QPoint(r.right() + kFrame, r.top() - kFrame), index, r);
        // Opened by key, the child starts with its first item highlighted. top() is null if the
        // owner ended the menu while open() ran.
        if (byKey) {
            if (PopupWindow* child = top(); child && child != p)
                child->setHot(child->step(-1, 1), false);
        }
        return;
    }
    finish(true, it.id);
}

PopupWindow* Loop::popupAt(QPoint global) const
{
    // Searched from the deepest level, because a sub-menu lies over its parent where the two
    // overlap.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (*it && (*it)->isVisible() && (*it)->geometry().contains(global))
            return it->data();
    return nullptr;
}

void Loop::mouse(QMouseEvent* ev)
{
    // The widget that receives the event need not be the one under the pointer, so the pop-up is
    // looked up by screen position.
    const QPoint global = ev->globalPosition().toPoint();
    PopupWindow* p = popupAt(global);
    const int index = p ? p->itemAt(p->mapFromGlobal(global)) : -1;
    switch (ev->type()) {
    case QEvent::MouseMove:
        if (!p)
            return;
        if (index >= 0) {
            // Moving to another row closes the deeper levels, while staying on the row that opened
            // the sub-menu keeps it.
            if (p->level() + 1 < int(stack.size()) && p->hot() != index)
                closeAbove(p->level());
            p->setHot(index, true);
            const Item& it = p->item(index);
            // Only the deepest pop-up opens a child here, so further moves over the opener's row
            // do not open it again.
            if (it.sub && it.enabled() && p->level() + 1 == int(stack.size()))
                activate(p, index, false);
        }
        return;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!p) {
            finish(false);   // a click outside closes the menu and is not passed on
            return;
        }
        if (index >= 0) {
            p->setHot(index, true);
            if (p->item(index).sub)
                activate(p, index, false);
        }
        return;
    case QEvent::MouseButtonRelease: {
        // The right button chooses only if the caller passed TPM_RIGHTBUTTON. Plain items act on
        // release, whereas sub-menus already opened on the press or move.
        const bool button = ev->button() == Qt::LeftButton || (ev->button() == Qt::RightButton && (flags & TPM_RIGHTBUTTON));
        if (!p || index < 0 || !button)
            return;
        if (!p->item(index).sub)
            activate(p, index, false);
        return;
    }
    default:
        return;
    }
}

void Loop::key(QKeyEvent* ev)
{
    // Keys act on the deepest pop-up, whichever widget received them.
    PopupWindow* p = top();
    if (!p)
        return;
    switch (ev->key()) {
    case Qt::Key_Up:
        p->setHot(p->step(p->hot(), -1), false);
        return;
    case Qt::Key_Down:
        p->setHot(p->step(p->hot(), 1), false);
        return;
    case Qt::Key_Home:
        p->setHot(p->step(-1, 1), false);
        return;
    case Qt::Key_End:
        p->setHot(p->step(-1, -1), false);
        return;
    case Qt::Key_Right:
        if (p->hot() >= 0 && p->item(p->hot()).sub)
            activate(p, p->hot(), true);
        return;
    case Qt::Key_Left:
        if (p->level() > 0)
            closeAbove(p->level() - 1);
        return;
    case Qt::Key_Escape:
        if (p->level() > 0)
            closeAbove(p->level() - 1);
        else
            finish(false);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        activate(p, p->hot(), true);
        return;
    default:
        break;
    }
    const QString text = ev->text();
    if (text.isEmpty() || !text[0].isPrint())
        return;
    const QChar typed = text[0];
    std::vector<int> matches;
    for (int i = 0; i < p->count(); ++i) {
        const Item& it = p->item(i);
        // Owner-drawn items are left out, so their letters reach the owner as WM_MENUCHAR below. A
        // caption without a mnemonic gives a null character, which cannot equal a printable one.
        if (!it.ownerDrawn() && !it.separator() && mnemonicOf(it.text).toUpper() == typed.toUpper())
            matches.push_back(i);
    }
    if (matches.size() == 1) {
        p->setHot(matches[0], false);
        activate(p, matches[0], true);
        return;
    }
    // Several items share the letter, so it only moves the highlight. With matches at 1 and 4, it
    // goes from 1 to 4 and from 4 back to 1.
    if (matches.size() > 1) {
        int next = matches[0];
        for (int m : matches)
            if (m > p->hot()) {
                next = m;
                break;
            }
        p->setHot(next, false);
        return;
    }
    const LRESULT answer = notify(WM_MENUCHAR, WPARAM(uint32_t(MakeLong(typed.unicode(), MF_POPUP))), LPARAM(p->menu()));
    // The low word of the answer is an item position and the high word says what to do with it.
    // MNC_EXECUTE with 2 highlights and activates the third item.
    const int pos = int(LOWORD(uintptr_t(answer)));
    switch (HIWORD(uintptr_t(answer))) {
    case MNC_EXECUTE:
        if (pos < p->count()) {
            p->setHot(pos, false);
            activate(p, pos, true);
        }
        return;
    case MNC_SELECT:
        if (pos < p->count())
            p->setHot(pos, false);
        return;
    case MNC_CLOSE:
        finish(false);
        return;
    default:
        return;
    }
}

} // namespace

// Runs the menu until finish() is called. With TPM_RETURNCMD the result is the chosen id;
// otherwise it is 1 for a choice, whose id goes to the owner as WM_COMMAND unless TPM_NONOTIFY is
// set. Cancelling, a handle that is not a menu, or a menu already being tracked gives 0.
int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    if (g_loop || !IsMenu(menu))
        return 0;
    Loop loop;
    loop.owner = owner;
    loop.flags = flags;
    // Has to be set before the first notify(), which finds the owner through it.
    g_loop = &loop;
    notify(WM_ENTERMENULOOP, 1, 0);
    loop.open(menu, QPoint(x, y), 0);
    // If the owner ended the menu during open(), quit() had no running event loop to stop, and
    // exec() would wait with nothing on screen.
    if (!loop.ending)
        loop.events.exec();
    // After finish() the stack is already empty; this clears it when the event loop was stopped in
    // another way.
    loop.closeAbove(-1);
    // Flags of 0xFFFF with a menu handle of 0 tell the owner that the menu has closed.
    notify(WM_MENUSELECT, WPARAM(uint32_t(MakeLong(0, 0xFFFF))), 0);
    notify(WM_EXITMENULOOP, 1, 0);
    // Cleared after the last notify() but before WM_COMMAND, so the command's handler can track
    // another menu.
    g_loop = nullptr;
    if (!loop.hasChoice)
        return 0;
    if (flags & TPM_RETURNCMD)
        return int(loop.chosen);
    if (!(flags & TPM_NONOTIFY) && IsWindow(owner))
        SendMessage(owner, WM_COMMAND, WPARAM(loop.chosen & 0xFFFF), 0);
    return 1;
}

// Cancels the running menu, leaving TrackPopupMenu to return 0. It may be called from a message
// handler while the menu is open.
bool EndMenu()
{
    if (!g_loop)
        return false;
    g_loop->finish(false);
    return true;
}

bool IsMenuLoopActive()
{
    return g_loop != nullptr;
}

// Gives the item's rectangle in screen coordinates, and only while its menu is on display.
bool GetMenuItemRect(HWND, HMENU menu, UINT pos, RECT* rect)
{
    if (!g_loop || !rect)
        return false;
    for (auto& p : g_loop->stack) {
        if (p && p->menu() == menu && int(pos) < p->count()) {
            const QRect r = p->item(int(pos)).rect.translated(p->pos());
            rect->left = r.left();
            rect->top = r.top();
            // RECT excludes its right and bottom edges while QRect::right() is the last pixel
            // inside: a row from 10 that is 100 wide has right() 109 and needs 110 here.
            rect->right = r.right() + 1;
            rect->bottom = r.bottom() + 1;
            return true;
        }
    }
    return false;
}

// pt is in screen coordinates. The result is -1 when the menu is not open or the point lies on no
// item, for example on the border.
int MenuItemFromPoint(HWND, HMENU menu, POINT pt)
{
    if (!g_loop)
        return -1;
    for (auto& p : g_loop->stack)
        if (p && p->menu() == menu)
            return p->itemAt(p->mapFromGlobal(QPoint(pt.x, pt.y)));
    return -1;
}

QWidget* ActivePopupMenuWidget()
{
    return g_loop ? g_loop->top() : nullptr;
}
