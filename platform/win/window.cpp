#include "platform/win/window.h"

#include <QApplication>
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

struct WindowRecord {
    QPointer<QWidget> widget;
    QString className;
    WNDPROC proc;
    LONG style = 0;
    LONG exStyle = 0;
    StyleHook styleHook;
    ControlMessageHandler controlHandler;
};

struct WindowTable {
    QHash<HWND, WindowRecord> records;
    QHash<const QWidget*, HWND> handles;
    HWND next = 0x10000;
};

WindowTable& table()
{
    static WindowTable t;
    return t;
}

// Set by DefWindowProc: the message reached the bottom of the chain, so Qt may
// handle the event that carried it.
thread_local bool reachedDefault = false;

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

// Turns the Qt events of registered widgets into messages through their chain.
class MessageBridge : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w)
            return false;
        const HWND h = HandleOf(w);
        if (!h)
            return false;
        UINT msg = WM_NULL;
        WPARAM wp = 0;
        LPARAM lp = 0;
        switch (ev->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(ev);
            msg = ev->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
            wp = WPARAM(VirtualKeyFromQt(k->key()));
            lp = k->isAutoRepeat() ? LPARAM(1) << 30 : 0;
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* m = static_cast<QMouseEvent*>(ev);
            msg = mouseMessage(ev->type(), m->button());
            wp = mouseKeyState(m->buttons(), m->modifiers());
            const QPoint p = m->position().toPoint();
            lp = MAKELPARAM(p.x(), p.y());
            break;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(ev);
            msg = WM_MOUSEMOVE;
            wp = mouseKeyState(m->buttons(), m->modifiers());
            const QPoint p = m->position().toPoint();
            lp = MAKELPARAM(p.x(), p.y());
            break;
        }
        case QEvent::Resize: {
            msg = WM_SIZE;
            wp = w->isMinimized() ? SIZE_MINIMIZED : w->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
            lp = MAKELPARAM(w->width(), w->height());
            break;
        }
        case QEvent::Move:
            msg = WM_MOVE;
            lp = MAKELPARAM(w->x(), w->y());
            break;
        case QEvent::FocusIn: msg = WM_SETFOCUS; break;
        case QEvent::FocusOut: msg = WM_KILLFOCUS; break;
        case QEvent::Close: msg = WM_CLOSE; break;
        default:
            return false;
        }
        if (msg == WM_NULL)
            return false;
        const bool before = reachedDefault;
        reachedDefault = false;
        SendMessage(h, msg, wp, lp);
        const bool passOn = reachedDefault;
        reachedDefault = before;
        if (!passOn) {
            if (ev->type() == QEvent::Close)
                ev->ignore();
            return true;
        }
        return false;
    }
};

MessageBridge* bridge()
{
    static MessageBridge* b = new MessageBridge;
    return b;
}

} // namespace

HWND RegisterWindow(QWidget* widget, const QString& className)
{
    if (!widget)
        return 0;
    auto& t = table();
    if (HWND h = t.handles.value(widget, 0))
        return h;
    const HWND h = t.next++;
    WindowRecord rec;
    rec.widget = widget;
    rec.className = className.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : className;
    rec.proc = &DefWindowProc;
    t.records.insert(h, rec);
    t.handles.insert(widget, h);
    widget->installEventFilter(bridge());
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
    });
    return h;
}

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

QWidget* WidgetOf(HWND hwnd)
{
    auto& t = table();
    auto it = t.records.constFind(hwnd);
    return it == t.records.constEnd() ? nullptr : it->widget.data();
}

HWND HandleOf(const QWidget* widget)
{
    return widget ? table().handles.value(widget, 0) : 0;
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
    reachedDefault = true;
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

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(hwnd))
        return false;
    QTimer::singleShot(0, qApp, [=]() {
        if (IsWindow(hwnd))
            SendMessage(hwnd, msg, wParam, lParam);
    });
    return true;
}

void SetControlMessageHandler(HWND hwnd, ControlMessageHandler handler)
{
    auto& t = table();
    auto it = t.records.find(hwnd);
    if (it != t.records.end())
        it->controlHandler = std::move(handler);
}
