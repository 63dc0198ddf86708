/*
 * Keeps a table of widgets registered as windows and gives each a numeric handle and a replaceable
 * procedure. One shared event filter turns Qt events into messages, sends them through the
 * window's procedure and decides from the outcome whether Qt may go on with the event. The link
 * between the two is a thread-local flag: DefWindowProc sets it and sendThrough reads it, so a
 * procedure that does not call down the chain keeps the input from the widget. Style words, style
 * hooks and control handlers live in the same table record and go when the widget is destroyed.
 */
#include "platform/win/window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/win/keys.h"

namespace {

// What is kept for one handle. The widget pointer clears itself when the widget dies, so a record
// found in the table can still have no widget; IsWindow tests for both.
struct WindowRecord {
    QPointer<QWidget> widget;
    QString className;
    WNDPROC proc;
    LONG style = 0;
    LONG exStyle = 0;
    StyleHook styleHook;
    ControlMessageHandler controlHandler;
};

// Maps handles to records and widgets back to handles; the two must be changed together. Handles
// count up from 0x10000 and are not reused, so 0 can mean none and an old handle does not come to
// name a newer window.
struct WindowTable {
    QHash<HWND, WindowRecord> records;
    QHash<const QWidget*, HWND> handles;
    QHash<const QWidget*, HWND> parts;  // input parts and their owner windows
    HWND next = 0x10000;
};

// The table is built on first use, so registration does not depend on the order in which static
// objects are set up.
WindowTable& table()
{
    static WindowTable t;
    return t;
}

// Set by DefWindowProc: the message reached the bottom of the chain, so Qt may
// handle the event that carried it; with the parameter it arrived with there.
thread_local bool reachedDefault = false;
thread_local WPARAM defaultWParam = 0;

// The modifiers of the input event being dispatched (-1: none is).
thread_local int inputShiftMask = -1;

// A key event the bridge has turned into messages; Qt hands an event its
// receiver ignores on to the parent widgets, which must not see it again.
struct SeenKey {
    // The address alone does not identify an event, because a later event can be created at the
    // same place; type, key and first receiver are compared as well.
    const QEvent* event = nullptr;
    QEvent::Type type = QEvent::None;
    int key = 0;
    QPointer<QWidget> first;
};
thread_local SeenKey seenKey;
// Set while the bridge delivers a key event it made itself.
thread_local bool synthesizing = false;

WPARAM mouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    WPARAM w = 0;
    if (buttons & Qt::LeftButton) w |= MK_LBUTTON;
    if (buttons & Qt::RightButton) w |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) w |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) w |= MK_SHIFT;
    if (mods & Qt::ControlModifier) w |= MK_CONTROL;
    return w;
}

// A double click of the middle button is reported as another button-down. Buttons other than these
// three give WM_NULL, which the event filter takes as a sign to leave the event to Qt.
UINT mouseMessage(QEvent::Type type, Qt::MouseButton button)
{
    const bool down = type == QEvent::MouseButtonPress;
    const bool dbl = type == QEvent::MouseButtonDblClick;
    switch (button) {
    case Qt::LeftButton: return dbl ? WM_LBUTTONDBLCLK : down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Qt::RightButton: return dbl ? WM_RBUTTONDBLCLK : down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton: return down || dbl ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default: return WM_NULL;
    }
}

// The character code a key press gives, 0 for none. Tab moves the focus and
// gives none.
WPARAM charCode(const QKeyEvent* k)
{
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
        return 0;
    const QString text = k->text();
    if (text.isEmpty())
        return 0;
    return WPARAM(text.at(0).unicode());
}

// Sends one message and tells whether it reached the bottom of the chain.
bool sendThrough(HWND h, UINT msg, WPARAM wp, LPARAM lp, WPARAM* arrived = nullptr)
{
    // The outer values are put back at the end because a procedure can cause further Qt events,
    // which come through here again before this message is finished.
    const bool before = reachedDefault;
    const WPARAM beforeW = defaultWParam;
    reachedDefault = false;
    SendMessage(h, msg, wp, lp);
    const bool passOn = reachedDefault;
    // This value means something only when the result is true; otherwise DefWindowProc did not set
    // it for this message.
    if (arrived)
        *arrived = defaultWParam;
    reachedDefault = before;
    defaultWParam = beforeW;
    return passOn;
}

// Sends a key event straight to the widget: while the flag is set the event filter lets everything
// through, so the event is not turned into messages a second time. The earlier value is restored
// so that nested calls work.
void deliverSynthesized(QWidget* w, QKeyEvent* ev)
{
    const bool before = synthesizing;
    synthesizing = true;
    QCoreApplication::sendEvent(w, ev);
    synthesizing = before;
}

// Holds the modifiers of one input event for the time its messages are being handled, so
// CurrentShiftMask answers for that event and not for the keyboard's present state. The destructor
// restores the outer event's mask, or -1 when there was none.
struct ShiftScope {
    int before;
    explicit ShiftScope(Qt::KeyboardModifiers mods) : before(inputShiftMask)
    {
        inputShiftMask = ShiftMaskFromQt(int(mods));
    }
    ~ShiftScope() { inputShiftMask = before; }
};

// Turns the Qt events of registered widgets into messages through their chain.
class MessageBridge : public QObject {
public:
    // Handles key and mouse events for windows and their input parts alike, and the remaining
    // kinds for windows only. Returning true keeps the event from the widget; that is the answer
    // when a procedure did not pass an input message on.
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || synthesizing)
            return false;
        HWND h = HandleOf(w);
        QWidget* owner = w;
        if (!h) {
            // A part has no handle of its own and borrows its owner's. If the owner is gone, the
            // event is left to Qt.
            h = table().parts.value(w, 0);
            if (!h)
                return false;
            owner = WidgetOf(h);
            if (!owner)
                return false;
        }
        switch (ev->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return keyEvent(h, w, static_cast<QKeyEvent*>(ev));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(ev);
            const UINT msg = ev->type() == QEvent::MouseMove ? WM_MOUSEMOVE : mouseMessage(ev->type(), m->button());
            if (msg == WM_NULL)
                return false;
            // Positions are made relative to the owner: a click at (3, 4) in a part that sits at
            // (20, 5) arrives as (23, 9), packed as 9 * 65536 + 23 = 589847.
            QPoint p = m->position().toPoint();
            if (owner != w)
                p = w->mapTo(owner, p);
            ShiftScope shift(m->modifiers());
            return !sendThrough(h, msg, mouseKeyState(m->buttons(), m->modifiers()), MAKELPARAM(p.x(), p.y()));
        }
        default:
            break;
        }
        if (owner != w)
            return false;  // the rest are the owner's own events
        UINT msg = WM_NULL;
        WPARAM wp = 0;
        LPARAM lp = 0;
        switch (ev->type()) {
        case QEvent::Resize:
            msg = WM_SIZE;
            wp = w->isMinimized() ? SIZE_MINIMIZED : w->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
            lp = MAKELPARAM(w->width(), w->height());
            break;
        case QEvent::WindowStateChange:
            if (!w->isWindow())
                return false;
            // A change of state may come without a resize event, so the size message is sent from
            // here as well.
            msg = WM_SIZE;
            wp = w->isMinimized() ? SIZE_MINIMIZED : w->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
            lp = MAKELPARAM(w->width(), w->height());
            break;
        case QEvent::Move:
            msg = WM_MOVE;
            lp = MAKELPARAM(w->x(), w->y());
            break;
        case QEvent::FocusIn: msg = WM_SETFOCUS; break;
        case QEvent::FocusOut: msg = WM_KILLFOCUS; break;
        case QEvent::Close: msg = WM_CLOSE; break;
        case QEvent::Show: msg = WM_SHOWWINDOW; wp = 1; break;
        case QEvent::Hide: msg = WM_SHOWWINDOW; wp = 0; break;
        case QEvent::WindowActivate: msg = WM_ACTIVATE; wp = WA_ACTIVE; break;
        case QEvent::WindowDeactivate: msg = WM_ACTIVATE; wp = WA_INACTIVE; break;
        default:
            return false;
        }
        // Of these events only Close can be refused: ignoring it keeps the window open when the
        // procedure held WM_CLOSE back.
        if (!sendThrough(h, msg, wp, lp)) {
            if (ev->type() == QEvent::Close)
                ev->ignore();
            // notifications of what already happened are not Qt's to cancel
            return ev->type() == QEvent::Close;
        }
        return false;
    }

private:
    // Returns true when the key must not reach the widget. The event is first compared with the
    // last one seen, then recorded, and only then are its messages sent, so a copy that Qt hands
    // up to a parent is recognised.
    bool keyEvent(HWND h, QWidget* w, QKeyEvent* k)
    {
        if (seenKey.event == k && seenKey.type == k->type() && seenKey.key == k->key() && seenKey.first
            && seenKey.first != w && w->isAncestorOf(seenKey.first))
            return false;  // handed on by Qt from a window that has had it
        seenKey = {k, k->type(), k->key(), w};
        ShiftScope shift(k->modifiers());
        const WPARAM vk = WPARAM(VirtualKeyFromQt(k->key()));
        if (k->type() == QEvent::KeyRelease) {
            if (k->isAutoRepeat())
                return false;  // one key-up for a held key
            if (!vk)
                return false;
            // As in Windows, bits 30 and 31 say that the key was down and is now going up; the low
            // word is a repeat count of 1.
            return !sendThrough(h, WM_KEYUP, vk, LPARAM(0xC0000001u));
        }
        // A first press gives 1 and an auto-repeat 0x40000001, bit 30 meaning that the key was
        // already down.
        const LPARAM lp = k->isAutoRepeat() ? (LPARAM(1) << 30) | 1 : 1;
        const WPARAM ch = charCode(k);
        // A key with no virtual code sends no WM_KEYDOWN and counts as passed on, so its character
        // can still be sent.
        const bool keyOn = vk ? sendThrough(h, WM_KEYDOWN, vk, lp) : true;
        if (!keyOn)
            return true;
        if (!ch)
            return false;
        WPARAM arrived = ch;
        // The key-down procedure may have closed the window, so it is looked up again before
        // WM_CHAR; when it is gone, the key ends here.
        if (!IsWindow(h) || !sendThrough(h, WM_CHAR, ch, lp, &arrived))
            return true;
        // For example, a procedure that receives 'a' (97) and passes on 'A' (65) gets an 'A'
        // typed, and the original event is dropped.
        if (arrived != ch) {
            // the procedure changed the character: type that one instead
            QKeyEvent replaced(QEvent::KeyPress, Qt::Key_unknown, k->modifiers(), QString(QChar(char16_t(arrived))),
                               k->isAutoRepeat());
            deliverSynthesized(w, &replaced);
            return true;
        }
        return false;
    }
};

// One filter object serves all registered widgets. It keeps no per-widget state and is not
// deleted, so it does not depend on the order of destruction at exit.
MessageBridge* bridge()
{
    static MessageBridge* b = new MessageBridge;
    return b;
}

// The handle of a widget, when the entry is the widget's own: an entry left
// by a widget that died at the same address is dropped.
HWND liveHandle(WindowTable& t, const QWidget* widget)
{
    const HWND h = t.handles.value(widget, 0);
    if (!h)
        return 0;
    const auto it = t.records.constFind(h);
    if (it != t.records.constEnd() && it->widget.data() == widget)
        return h;
    t.handles.remove(widget);
    return 0;
}

} // namespace

HWND RegisterWindow(QWidget* widget, const QString& className)
{
    if (!widget)
        return 0;
    auto& t = table();
    // A widget that is already registered keeps its handle, procedure and class name; the name
    // passed now is ignored.
    if (HWND h = liveHandle(t, widget))
        return h;
    const HWND h = t.next++;
    WindowRecord rec;
    rec.widget = widget;
    rec.className = className.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : className;
    rec.proc = &DefWindowProc;
    t.records.insert(h, rec);
    t.handles.insert(widget, h);
    widget->installEventFilter(bridge());
    // windows hear of every mouse move, not only those with a button held
    widget->setMouseTracking(true);
    // a child window's mouse input is its own, as the keys are
    if (!widget->isWindow())
        widget->setAttribute(Qt::WA_NoMousePropagation);
    // Only the handle is captured, not the widget. The window's input parts are dropped along with
    // its record, so that they do not keep naming a handle that no longer exists.
    QObject::connect(widget, &QObject::destroyed, [h]() {
        auto& tt = table();
        // the record's pointer is already cleared: find the handle by value
        for (auto it = tt.handles.begin(); it != tt.handles.end();) {
            if (it.value() == h)
                it = tt.handles.erase(it);
            else
                ++it;
        }
        tt.records.remove(h);
        for (auto it = tt.parts.begin(); it != tt.parts.end();) {
            if (it.value() == h)
                it = tt.parts.erase(it);
            else
                ++it;
        }
    });
    return h;
}

void RegisterInputPart(QWidget* part, HWND owner)
{
    if (!part || !IsWindow(owner))
        return;
    auto& t = table();
    // A widget that is a window itself, or already a part, is left alone, so the first owner given
    // to a part stays.
    if (liveHandle(t, part) || t.parts.contains(part))
        return;
    t.parts.insert(part, owner);
    part->installEventFilter(bridge());
    part->setMouseTracking(true);
    // Parts are keyed by address; without this removal, a new widget created at the same address
    // would be taken for the old part.
    QObject::connect(part, &QObject::destroyed, [part]() { table().parts.remove(part); });
}

int CurrentShiftMask()
{
    if (inputShiftMask >= 0)
        return inputShiftMask;
    return ShiftMaskFromQt(int(QGuiApplication::keyboardModifiers()));
}

// Forgets the window while its widget lives on. The event filter stays installed, but it finds no
// handle any more and lets the events through; the window's input parts find no owner and do the
// same.
void UnregisterWindow(HWND hwnd)
{
    auto& t = table();
    auto it = t.records.find(hwnd);
    if (it == t.records.end())
        return;
    if (it->widget)
        t.handles.remove(it->widget.data());
    t.records.erase(it);
}

// Null for an unknown handle, and also for a record whose widget has died.
QWidget* WidgetOf(HWND hwnd)
{
    auto& t = table();
    auto it = t.records.constFind(hwnd);
    return it == t.records.constEnd() ? nullptr : it->widget.data();
}

HWND HandleOf(const QWidget* widget)
{
    return widget ? liveHandle(table(), widget) : 0;
}

bool IsWindow(HWND hwnd)
{
    return WidgetOf(hwnd) != nullptr;
}

WNDPROC GetWindowProc(HWND hwnd)
{
    auto& t = table();
    auto it = t.records.constFind(hwnd);
    return it == t.records.constEnd() ? WNDPROC() : it->proc;
}

// An empty procedure puts DefWindowProc back, so a registered window has one at all times. The
// caller has to keep the returned procedure and call it through CallWindowProc, or messages stop
// short of the bottom and input no longer reaches Qt.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc)
{
    auto& t = table();
    auto it = t.records.find(hwnd);
    if (it == t.records.end())
        return {};
    WNDPROC prev = it->proc;
    it->proc = proc ? std::move(proc) : WNDPROC(&DefWindowProc);
    return prev;
}

LRESULT CallWindowProc(const WNDPROC& prev, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!prev)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    return prev(hwnd, msg, wParam, lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Noted before anything else, for sendThrough: the message came all the way down, and with
    // this wParam, which a procedure may have changed on the way.
    reachedDefault = true;
    defaultWParam = wParam;
    if (msg >= 0x1000) {
        auto& t = table();
        auto it = t.records.constFind(hwnd);
        if (it != t.records.constEnd() && it->controlHandler)
            return it->controlHandler(msg, wParam, lParam);
    }
    return 0;
}

LONG GetWindowLong(HWND hwnd, int index)
{
    auto& t = table();
    auto it = t.records.constFind(hwnd);
    if (it == t.records.constEnd())
        return 0;
    if (index == GWL_STYLE)
        return it->style;
    if (index == GWL_EXSTYLE)
        return it->exStyle;
    return 0;
}

// Returns the previous value, or 0 for an unknown handle or any index other than the two style
// words. The hook runs after the new value is stored, so GetWindowLong called from it gives the
// new one.
LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    auto& t = table();
    auto it = t.records.find(hwnd);
    if (it == t.records.end())
        return 0;
    LONG prev = 0;
    if (index == GWL_STYLE) {
        prev = it->style;
        it->style = value;
    } else if (index == GWL_EXSTYLE) {
        prev = it->exStyle;
        it->exStyle = value;
    } else {
        return 0;
    }
    if (it->styleHook) {
        // A copy is called, so the hook may replace itself or remove the record while it runs.
        StyleHook hook = it->styleHook;
        hook(index, value);
    }
    return prev;
}

void SetStyleHook(HWND hwnd, StyleHook hook)
{
    auto& t = table();
    auto it = t.records.find(hwnd);
    if (it != t.records.end())
        it->styleHook = std::move(hook);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = GetWindowProc(hwnd);  // a copy: the procedure may replace itself
    if (!proc)
        return 0;
    return proc(hwnd, msg, wParam, lParam);
}

// True means that the message was queued, not that it was handled. The arguments are captured by
// value, so anything a parameter points to must still exist when the event loop gets to it.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(hwnd))
        return false;
    QTimer::singleShot(0, qApp, [=]() {
        // The window may have been destroyed between posting and delivery; the message is then
        // dropped.
        if (IsWindow(hwnd))
            SendMessage(hwnd, msg, wParam, lParam);
    });
    return true;
}

// Replaces any earlier handler; an empty one makes DefWindowProc answer 0 again. Nothing happens
// for an unknown handle.
void SetControlMessageHandler(HWND hwnd, ControlMessageHandler handler)
{
    auto& t = table();
    auto it = t.records.find(hwnd);
    if (it != t.records.end())
        it->controlHandler = std::move(handler);
}
