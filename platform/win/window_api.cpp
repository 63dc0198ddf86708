/*
 * Implements window calls in the Windows style on top of Qt widgets: placing, showing, finding,
 * mouse capture, repainting, the system menu and screen measures. Each call turns its handle into
 * a widget and reports failure when there is none. Handles with the remote bit belong to another
 * running copy; a few calls forward those to it and the rest treat them as unknown. Two pieces of
 * state are kept here, the capture holder and the system menu of each window. Changes to a system
 * menu show in the window's frame only after DrawMenuBar.
 */
#include "platform/win/window_api.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "platform/win/single_instance.h"

namespace {

// Handles of the other copy's windows carry this bit; ours never reach it.
constexpr HWND kRemoteBit = HWND(1) << 48;

// Gives null for the other copy's windows, so a call that does not forward them fails as it does
// for an unknown handle.
QWidget* widgetOf(HWND h)
{
    return IsRemoteWindow(h) ? nullptr : WidgetOf(h);
}

bool offscreen()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

// How much wider and higher the framed window is than its client area: a frame 816 wide around a
// client area of 800 gives dx = 16. Both are 0 while the frame is not known.
void frameMargins(QWidget* w, int& dx, int& dy)
{
    dx = std::max(0, w->frameGeometry().width() - w->geometry().width());
    dy = std::max(0, w->frameGeometry().height() - w->geometry().height());
}

// Shows a window without taking the activation from the active one.
void showWithoutActivating(QWidget* w)
{
    // The active window is noted before show(), which may change it. The widget's attribute is put
    // back afterwards, so later calls to show() behave as before.
    QWidget* active = QApplication::activeWindow();
    const bool before = w->testAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->show();
    w->setAttribute(Qt::WA_ShowWithoutActivating, before);
    // the headless platform activates every window it shows: give it back
    if (offscreen() && active && active != w && w->isWindow())
        active->activateWindow();
}

// Takes the remote bit off first, since the other copy knows its window by the plain number: the
// bit plus 0x10002 is sent as "65538". Callers turn a missing answer into 0.
std::optional<qint64> askRemote(const QString& verb, HWND h, const QStringList& more = {})
{
    return AskFirstInstance(verb, QStringList{QString::number(h & ~kRemoteBit)} + more);
}

// The window that was last given the capture; GetCapture checks it against Qt before it counts.
struct CaptureState {
    HWND hwnd = 0;
};
CaptureState& capture()
{
    static CaptureState c;
    return c;
}

// Holds an entry only for windows whose system menu has been asked for; a window without one has
// the default behaviour.
QHash<HWND, HMENU>& systemMenus()
{
    static QHash<HWND, HMENU> menus;
    return menus;
}

} // namespace

// The sign is tested as well because a negative number such as -1 has its high bits set and would
// pass the bit test alone.
bool IsRemoteWindow(HWND hwnd)
{
    return hwnd > 0 && (hwnd & kRemoteBit);
}

// Works in a fixed order: stacking, first showing, position, size, then hiding or showing. For a
// top-level window cx and cy include the frame, while for a child widget they are its own size.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    QWidget* w = widgetOf(hwnd);
    if (!w)
        return FALSE;
    const bool wasVisible = w->isVisible();
    if (!(flags & SWP_NOZORDER) && w->isWindow()) {
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            const bool top = insertAfter == HWND_TOPMOST;
            if (bool(w->windowFlags() & Qt::WindowStaysOnTopHint) != top) {
                w->setWindowFlag(Qt::WindowStaysOnTopHint, top);  // hides the window
                // The window is shown again only if it was visible before and is not about to be
                // hidden.
                if (wasVisible && !(flags & SWP_HIDEWINDOW))
                    showWithoutActivating(w);
            }
        } else if (insertAfter == HWND_BOTTOM) {
            if (!offscreen())
                w->lower();
        } else if (insertAfter == HWND_TOP && !offscreen()) {
            w->raise();
        }
    } else if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_BOTTOM)
            w->lower();
        else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST)
            w->raise();
    }
    // a window's frame is known once it is shown: show first, then size it
    if ((flags & SWP_SHOWWINDOW) && !(flags & SWP_HIDEWINDOW) && !wasVisible && w->isWindow()) {
        if (flags & SWP_NOACTIVATE)
            showWithoutActivating(w);
        else {
            w->show();
            w->activateWindow();
        }
    }
    if (!(flags & SWP_NOMOVE))
        w->move(x, y);
    if (!(flags & SWP_NOSIZE)) {
        int dx = 0, dy = 0;
        if (w->isWindow())
            frameMargins(w, dx, dy);
        // Qt sizes the client area, so the frame is taken off: cx = 816 with a frame of 16 resizes
        // to 800. The result is kept from going below 0.
        w->resize(std::max(0, cx - dx), std::max(0, cy - dy));
    }
    // Hiding wins when both flags are given. The show branch also serves child widgets and windows
    // that were already visible, which the earlier step passes over.
    if (flags & SWP_HIDEWINDOW)
        w->hide();
    else if (flags & SWP_SHOWWINDOW) {
        if (flags & SWP_NOACTIVATE)
            showWithoutActivating(w);
        else {
            w->show();
            w->activateWindow();
        }
    }
    return TRUE;
}

bool IsTopmost(HWND hwnd)
{
    QWidget* w = widgetOf(hwnd);
    return w && (w->windowFlags() & Qt::WindowStaysOnTopHint);
}

// The result is whether the window was visible before the call, not whether the call worked. For a
// remote window it is the other copy's answer, or FALSE when none comes.
BOOL ShowWindow(HWND hwnd, int command)
{
    if (IsRemoteWindow(hwnd))
        return BOOL(askRemote(QStringLiteral("SHOW"), hwnd, {QString::number(command)}).value_or(0));
    QWidget* w = widgetOf(hwnd);
    if (!w)
        return FALSE;
    const BOOL wasVisible = w->isVisible() ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE: w->hide(); break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        if (w->isWindow())
            w->showNormal();
        else
            w->show();
        if (w->isWindow())
            w->activateWindow();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        w->showMinimized();
        break;
    case SW_SHOWMAXIMIZED: w->showMaximized(); break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        showWithoutActivating(w);
        break;
    default:
        w->show();
        break;
    }
    return wasVisible;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    if (IsRemoteWindow(hwnd))
        return BOOL(askRemote(QStringLiteral("FOREGROUND"), hwnd).value_or(0));
    QWidget* w = widgetOf(hwnd);
    if (!w)
        return FALSE;
    // The handle of a child control brings its whole top-level window forward.
    w = w->window();
    if (!offscreen())
        w->raise();
    w->activateWindow();
    return TRUE;
}

BOOL IsIconic(HWND hwnd)
{
    if (IsRemoteWindow(hwnd))
        return BOOL(askRemote(QStringLiteral("ICONIC"), hwnd).value_or(0));
    QWidget* w = widgetOf(hwnd);
    return w && w->isMinimized() ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd)
{
    QWidget* w = widgetOf(hwnd);
    return w && w->isMaximized() ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    if (IsRemoteWindow(hwnd))
        return BOOL(askRemote(QStringLiteral("VISIBLE"), hwnd).value_or(0));
    QWidget* w = widgetOf(hwnd);
    return w && w->isVisible() ? TRUE : FALSE;
}

// Searches this program's registered top-level windows first and asks the other copy only when
// none fits. The caption must match exactly; the class is compared with the widget's Qt class
// name, and an empty class name matches any.
HWND FindWindow(const QString& className, const QString& caption)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const HWND h = HandleOf(w);
        if (!h || w->windowTitle() != caption)
            continue;
        if (!className.isEmpty() && w->metaObject()->className() != className)
            continue;
        return h;
    }
    return FindFirstCopyWindow(className, caption);
}

// Both names travel as Base64 of their UTF-8 bytes, so any text is sent as plain ASCII. A found
// handle gets the remote bit, by which later calls know to forward it; no answer or a zero gives
// 0.
HWND FindFirstCopyWindow(const QString& className, const QString& caption)
{
    const auto remote = AskFirstInstance(QStringLiteral("FIND"),
                                         {QString::fromLatin1(className.toUtf8().toBase64()),
                                          QString::fromLatin1(caption.toUtf8().toBase64())});
    return remote && *remote ? HWND(*remote) | kRemoteBit : 0;
}

// The size of a top-level window includes its frame, as in SetWindowPos; a child is placed in its
// parent's coordinates. Negative sizes are refused before anything is changed.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    QWidget* w = widgetOf(hwnd);
    if (!w || width < 0 || height < 0)
        return FALSE;
    if (w->isWindow()) {
        int dx = 0, dy = 0;
        frameMargins(w, dx, dy);
        w->move(x, y);
        w->resize(std::max(0, width - dx), std::max(0, height - dy));
    } else {
        w->setGeometry(x, y, width, height);
    }
    if (repaint)
        w->repaint();
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    // In Qt a widget's own width and height leave out the window frame, so they are the client
    // size.
    QWidget* w = widgetOf(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = RECT{0, 0, w->width(), w->height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    QWidget* w = widgetOf(hwnd);
    if (!w || !rect)
        return FALSE;
    if (w->isWindow()) {
        *rect = FromQRect(w->frameGeometry());
    } else {
        // A child has no frame, so its corner is mapped to the screen and its size added: a 30 by
        // 20 child at (100, 50) gives 100, 50, 130, 70.
        const QPoint p = w->mapToGlobal(QPoint(0, 0));
        *rect = RECT{p.x(), p.y(), p.x() + w->width(), p.y() + w->height()};
    }
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    QWidget* w = widgetOf(hwnd);
    if (!w || !point)
        return FALSE;
    const QPoint p = w->mapToGlobal(QPoint(point->x, point->y));
    *point = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    QWidget* w = widgetOf(hwnd);
    if (!w || !point)
        return FALSE;
    const QPoint p = w->mapFromGlobal(QPoint(point->x, point->y));
    *point = POINT{p.x(), p.y()};
    return TRUE;
}

// Plain Qt containers between two registered windows are skipped, so the result is the nearest
// ancestor that has a handle. A top-level window gives 0 even if it has a Qt parent.
HWND GetParent(HWND hwnd)
{
    QWidget* w = widgetOf(hwnd);
    if (!w || w->isWindow())
        return 0;
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (const HWND h = HandleOf(p))
            return h;
    return 0;
}

// Returns the window that held the capture before. The old holder is released and told who takes
// over before the new one grabs the mouse; a handle without a widget changes nothing.
HWND SetCapture(HWND hwnd)
{
    QWidget* w = widgetOf(hwnd);
    const HWND previous = GetCapture();
    if (!w)
        return previous;
    if (previous && previous != hwnd) {
        if (QWidget* old = widgetOf(previous))
            old->releaseMouse();
        SendMessage(previous, WM_CAPTURECHANGED, 0, LPARAM(hwnd));
    }
    w->grabMouse();
    capture().hwnd = hwnd;
    return previous;
}

BOOL ReleaseCapture()
{
    const HWND h = GetCapture();
    // Cleared before the message goes out, so a procedure that calls GetCapture or ReleaseCapture
    // in reply finds no holder and the call does not repeat itself.
    capture().hwnd = 0;
    if (!h)
        return TRUE;
    if (QWidget* w = widgetOf(h))
        w->releaseMouse();
    SendMessage(h, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    const HWND h = capture().hwnd;
    QWidget* w = widgetOf(h);
    // Qt can end a grab by itself, so the stored handle counts only while its widget is still the
    // mouse grabber; otherwise it is forgotten.
    if (!w || QWidget::mouseGrabber() != w) {
        capture().hwnd = 0;
        return 0;
    }
    return h;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    QWidget* w = widgetOf(hwnd);
    if (!w)
        return FALSE;
    // Without a rectangle, painting of the widget is switched off until InvalidateRect switches it
    // on again. A call with a rectangle changes nothing.
    if (!rect)
        w->setUpdatesEnabled(false);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    (void)erase;
    QWidget* w = widgetOf(hwnd);
    if (!w)
        return FALSE;
    // Updates come on first, because Qt ignores update() while they are disabled. The repaint
    // itself is scheduled, not done at once.
    if (!w->updatesEnabled())
        w->setUpdatesEnabled(true);
    if (rect)
        w->update(ToQRect(*rect));
    else
        w->update();
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    QWidget* w = widgetOf(hwnd);
    if (!w)
        return FALSE;
    // Paints immediately instead of waiting for the event loop, but not while ValidateRect has
    // switched updates off.
    if (w->updatesEnabled())
        w->repaint();
    return TRUE;
}

// Builds the menu on the first request and returns the same one afterwards, so the program's
// changes to it last. With revert set, the menu is thrown away and the result is 0.
HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
    if (!widgetOf(hwnd))
        return 0;
    auto& menus = systemMenus();
    HMENU menu = menus.value(hwnd, 0);
    // The program may have destroyed the menu itself; the stale handle is then dropped and a new
    // menu built below.
    if (revert || (menu && !IsMenu(menu))) {
        if (menu && IsMenu(menu))
            DestroyMenu(menu);
        // The entry has to go before DrawMenuBar runs, since that reads it to decide on the close
        // button; with no entry, closing is allowed again.
        menus.remove(hwnd);
        menu = 0;
        if (revert) {
            DrawMenuBar(hwnd);
            return 0;
        }
    }
    if (!menu) {
        menu = CreatePopupMenu();
        AppendMenu(menu, MF_STRING, SC_RESTORE, QStringLiteral("&Restore"));
        AppendMenu(menu, MF_STRING, SC_MOVE, QStringLiteral("&Move"));
        AppendMenu(menu, MF_STRING, SC_SIZE, QStringLiteral("&Size"));
        AppendMenu(menu, MF_STRING, SC_MINIMIZE, QStringLiteral("Mi&nimize"));
        AppendMenu(menu, MF_STRING, SC_MAXIMIZE, QStringLiteral("Ma&ximize"));
        AppendMenu(menu, MF_SEPARATOR, 0);
        AppendMenu(menu, MF_STRING, SC_CLOSE, QStringLiteral("&Close\tAlt+F4"));
        menus.insert(hwnd, menu);
        QObject::connect(widgetOf(hwnd), &QObject::destroyed, [hwnd]() {
            // Taking the entry out makes a repeat harmless: a menu rebuilt after a revert adds a
            // second connection, and whichever runs later finds nothing.
            const HMENU m = systemMenus().take(hwnd);
            if (m && IsMenu(m))
                DestroyMenu(m);
        });
    }
    return menu;
}

// Closing is refused only when the window has a live system menu from which the SC_CLOSE item was
// removed. No menu, or one already destroyed, means that it is allowed.
bool WindowCloseAllowed(HWND hwnd)
{
    const HMENU menu = systemMenus().value(hwnd, 0);
    if (!menu || !IsMenu(menu))
        return true;
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i)
        if (GetMenuItemID(menu, i) == SC_CLOSE)
            return true;
    return false;
}

// Brings the frame's close button into line with the system menu, so it must be called after items
// are removed from or added to that menu.
BOOL DrawMenuBar(HWND hwnd)
{
    QWidget* w = widgetOf(hwnd);
    if (!w || !w->isWindow())
        return FALSE;
    const bool allow = WindowCloseAllowed(hwnd);
    // Flags are touched only when something differs, because changing them hides the window. The
    // title and min-max hints have to be named once the customize hint is on, which turns the
    // default frame buttons off.
    if (bool(w->windowFlags() & Qt::WindowCloseButtonHint) != allow || !(w->windowFlags() & Qt::CustomizeWindowHint)) {
        const bool visible = w->isVisible();
        w->setWindowFlag(Qt::CustomizeWindowHint, true);
        w->setWindowFlag(Qt::WindowTitleHint, true);
        w->setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
        w->setWindowFlag(Qt::WindowCloseButtonHint, allow);
        if (visible)
            showWithoutActivating(w);
    }
    return TRUE;
}

// Only the screen size is measured, with 1024 by 768 standing in when there is no screen. The
// other measures are fixed numbers that do not follow the desktop's style, and an unknown index
// gives 0.
int GetSystemMetrics(int index)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    switch (index) {
    case SM_CXSCREEN: return screen ? screen->geometry().width() : 1024;
    case SM_CYSCREEN: return screen ? screen->geometry().height() : 768;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 18;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CYMENU: return 19;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    default: return 0;
    }
}

// Answers just the work area request, for which value must point to a RECT. The area is the
// primary screen without the space that the desktop reserves, such as a task bar.
BOOL SystemParametersInfo(UINT action, UINT param, void* value, UINT winIni)
{
    (void)param, (void)winIni;
    if (action != SPI_GETWORKAREA || !value)
        return FALSE;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    *static_cast<RECT*>(value) = FromQRect(area);
    return TRUE;
}
