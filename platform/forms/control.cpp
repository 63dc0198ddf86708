/*
 * Turns window messages into control events and carries the control's properties over to its Qt
 * widget. Input enters at dispatch and goes to WindowProc, which raises key and focus events
 * itself, hands mouse messages to mouseEvent, and gives what the handlers let through to
 * DefWindowProc. Position and size are not stored here: they are read from the widget in pixels
 * and converted with the container's units. The tab order is a list owned by the form and shared
 * by its controls. widget_ becomes null when Qt deletes the widget first, so the property methods
 * check it before use.
 */
#include "platform/forms/control.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <algorithm>

#include "platform/forms/form.h"
#include "platform/forms/form_access.h"
#include "platform/runtime/application.h"
#include "platform/runtime/error.h"
#include "platform/win/sys_colors.h"

Control::Control(Container& container, QWidget* widget, const QString& name, int index, bool windowed)
    : container_(&container), widget_(widget), name_(name), index_(index), windowed_(windowed)
{
    // Without a widget the control gets no handle and no procedure, and is not added to the form.
    if (!widget)
        return;
    // Element 3 of an array named Text1 becomes "Text1(3)"; index -1 keeps the plain name.
    if (!name.isEmpty())
        widget->setObjectName(index >= 0 ? QStringLiteral("%1(%2)").arg(name).arg(index) : name);
    // every control takes its input through a procedure chain; only windowed
    // ones show their handle to the program
    hwnd_ = RegisterWindow(widget, windowed ? QString::fromLatin1(typeid(*this).name()) : QStringLiteral("Static"));
    SetWindowProc(hwnd_, [this](HWND, UINT msg, WPARAM wp, LPARAM lp) { return dispatch(msg, wp, lp); });
    // Qt leaves a child hidden when it is created on a parent that is already showing, until it is
    // shown itself.
    widget->show();
    container.parentForm().addControl(this);
}

Control::~Control()
{
    container_->parentForm().removeControl(this);
    // If Qt has already destroyed the widget along with its parent, the pointer is null and the
    // delete does nothing.
    delete widget_.data();
}

LRESULT Control::dispatch(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Held for the whole message, because WindowProc goes on using the form after handlers that
    // may unload it have returned.
    FormAccess::Busy busy(Parent());
    return WindowProc(msg, wParam, lParam);
}

// A key passes through the form's preview, then the control's handler, then DefWindowProc, each
// receiving the code as the one before left it. A KeyPress that changes 97 to 65 makes the widget
// receive "A" instead of "a"; a code of 0 ends the message at once.
LRESULT Control::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    Form& form = Parent();
    switch (msg) {
    case WM_KEYDOWN: {
        int keyCode = int(wParam);
        const int shift = CurrentShiftMask();
        if (form.KeyPreview()) {
            form.raiseKeyDown(keyCode, shift);
            if (!keyCode)
                return 0;
        }
        // Comes after the preview, so the form's handler can change or swallow the key first; a
        // key that presses a button does not reach this control's KeyDown.
        if (form.pressButtonForKey(keyCode, this))
            return 0;
        if (KeyDown) {
            KeyDown(keyCode, shift);
            if (!keyCode)
                return 0;
        }
        return DefWindowProc(hwnd_, msg, WPARAM(keyCode), lParam);
    }
    case WM_KEYUP: {
        int keyCode = int(wParam);
        const int shift = CurrentShiftMask();
        if (form.KeyPreview()) {
            form.raiseKeyUp(keyCode, shift);
            if (!keyCode)
                return 0;
        }
        if (KeyUp) {
            KeyUp(keyCode, shift);
            if (!keyCode)
                return 0;
        }
        return DefWindowProc(hwnd_, msg, WPARAM(keyCode), lParam);
    }
    case WM_CHAR: {
        int keyAscii = int(wParam);
        if (form.KeyPreview()) {
            form.raiseKeyPress(keyAscii);
            if (!keyAscii)
                return 0;
        }
        if (KeyPress) {
            KeyPress(keyAscii);
            if (!keyAscii)
                return 0;
        }
        // Tested after both handlers, so the check applies to the character that would really be
        // entered, not the one typed.
        if (!acceptChar(keyAscii))
            return 0;
        return DefWindowProc(hwnd_, msg, WPARAM(keyAscii), lParam);
    }
    case WM_SETFOCUS:
        if (GotFocus)
            GotFocus();
        break;
    case WM_KILLFOCUS:
        if (LostFocus)
            LostFocus();
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        // A disabled control raises no mouse events, but the message still goes on to
        // DefWindowProc.
        if (!enabled_)
            break;
        mouseEvent(msg, wParam, lParam);
        if (!IsWindow(hwnd_))
            return 0;  // a handler removed the control
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd_, msg, wParam, lParam);
}

namespace {
int buttonsOf(WPARAM keys)
{
    int b = 0;
    if (keys & MK_LBUTTON) b |= vbLeftButton;
    if (keys & MK_RBUTTON) b |= vbRightButton;
    if (keys & MK_MBUTTON) b |= vbMiddleButton;
    return b;
}
}

// The button a mouse message is about, or the buttons held for a move.
int MouseButtonOfMessage(UINT msg, WPARAM keys)
{
    // A press or release names the one button that changed, whatever else is held. A move has no
    // such button, so it reports the held ones combined: left and right together give vbLeftButton
    // | vbRightButton.
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: return vbLeftButton;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: return vbRightButton;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: return vbMiddleButton;
    default: return buttonsOf(keys);
    }
}

void Control::mouseEvent(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const int button = MouseButtonOfMessage(msg, wParam);
    const int shift = CurrentShiftMask();
    // The coordinates are signed pixels, so a drag past the left or top edge gives negative
    // values. At 15 units to a pixel, x = 4 is reported as 60 and x = -2 as -30.
    const float x = float(GET_X_LPARAM(lParam) * mouseUnitsPerPixelX());
    const float y = float(GET_Y_LPARAM(lParam) * mouseUnitsPerPixelY());
    switch (msg) {
    case WM_MOUSEMOVE:
        if (MouseMove)
            MouseMove(button, shift, x, y);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (msg == WM_LBUTTONDOWN)
            leftDown_ = true;
        if (MouseDown)
            MouseDown(button, shift, x, y);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        // A click needs the press and the release on this control, with the pointer still inside
        // the widget; dragging off before letting go cancels it. Worked out before leftDown_ is
        // cleared below.
        const bool click = msg == WM_LBUTTONUP && leftDown_ && clickFromMouse() && widget_
            && widget_->rect().contains(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (msg == WM_LBUTTONUP)
            leftDown_ = false;
        // Click is raised before MouseUp.
        if (click)
            raiseClick();
        if (MouseUp && IsWindow(hwnd_))
            MouseUp(button, shift, x, y);
        break;
    }
    case WM_LBUTTONDBLCLK:
        // the second press of a double click: DblClick, then the MouseUp that follows
        leftDown_ = false;
        if (clickFromMouse())
            raiseDblClick();
        break;
    // The right button has no double-click event: its second press is reported as one more
    // MouseDown.
    case WM_RBUTTONDBLCLK:
        if (MouseDown)
            MouseDown(button, shift, x, y);
        break;
    default:
        break;
    }
}

void Control::raiseClick()
{
    raiseEvent(Click);
}

void Control::raiseDblClick()
{
    raiseEvent(DblClick);
}

void Control::raiseEvent(const std::function<void()>& handler)
{
    if (!handler)
        return;
    FormAccess::Busy busy(Parent());
    const auto copy = handler;  // the handler may replace itself
    RunEventHandler(copy);
}

void Control::addInputPart(QWidget* part)
{
    RegisterInputPart(part, hwnd_);
}

void Control::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    if (widget_)
        widget_->setEnabled(enabled);
}

bool Control::Visible() const
{
    // isHidden reflects the widget's own state, whereas isVisible would also be false while a
    // parent is hidden.
    return widget_ && !widget_->isHidden();
}

void Control::SetVisible(bool visible)
{
    if (widget_)
        widget_->setVisible(visible);
}

QString Control::ToolTipText() const
{
    return widget_ ? widget_->toolTip() : QString();
}

void Control::SetToolTipText(const QString& text)
{
    if (widget_)
        widget_->setToolTip(text);
}

float Control::Left() const
{
    return widget_ ? float(widget_->x() * container_->unitsPerPixelX()) : 0.f;
}

float Control::Top() const
{
    return widget_ ? float(widget_->y() * container_->unitsPerPixelY()) : 0.f;
}

float Control::Width() const
{
    return widget_ ? float(widget_->width() * container_->unitsPerPixelX()) : 0.f;
}

float Control::Height() const
{
    return widget_ ? float(widget_->height() * container_->unitsPerPixelY()) : 0.f;
}

void Control::SetLeft(float left)
{
    // The position is held in whole pixels, so a value may read back changed: at 15 units to a
    // pixel, 100 is rounded to 7 pixels and Left then returns 105.
    Move(left, Top());
}

void Control::SetTop(float top)
{
    Move(Left(), top);
}

void Control::SetWidth(float width)
{
    Move(Left(), Top(), width, Height());
}

void Control::SetHeight(float height)
{
    Move(Left(), Top(), Width(), height);
}

void Control::Move(float left, float top)
{
    if (widget_)
        widget_->move(UnitsToPixels(left, container_->unitsPerPixelX()), UnitsToPixels(top, container_->unitsPerPixelY()));
}

void Control::Move(float left, float top, float width, float height)
{
    if (!widget_)
        return;
    // Raised before the geometry is touched, so a refused size leaves the control where it was.
    if (width < 0 || height < 0)
        Raise(380, {}, QStringLiteral("Invalid property value"));
    const double ux = container_->unitsPerPixelX();
    const double uy = container_->unitsPerPixelY();
    widget_->setGeometry(UnitsToPixels(left, ux), UnitsToPixels(top, uy), UnitsToPixels(width, ux),
                         UnitsToPixels(height, uy));
}

int Control::TabIndex() const
{
    const auto& order = Parent().tabOrder_;
    const auto it = std::find(order.begin(), order.end(), this);
    // A control missing from the list also reads as 0, the same as the first one.
    return it == order.end() ? 0 : int(it - order.begin());
}

void Control::SetTabIndex(int index)
{
    auto& order = Parent().tabOrder_;
    const auto it = std::find(order.begin(), order.end(), this);
    if (it != order.end())
        order.erase(it);
    // Clamped after the control is taken out, so the highest place is the end of the remaining
    // list. With A, B, C, D, giving A index 2 leaves B, C, D and then makes B, C, A, D; index 99
    // becomes 3 and puts A last.
    index = std::clamp(index, 0, int(order.size()));
    order.insert(order.begin() + index, this);
    Parent().applyTabOrder();
}

void Control::SetTabStop(bool tabStop)
{
    tabStop_ = tabStop;
    Parent().applyTabOrder();
}

void Control::takesNoFocus()
{
    // Kept apart from tabStop_, so a later SetTabStop(true) does not alter this flag.
    takesFocus_ = false;
    tabStop_ = false;
    Parent().applyTabOrder();
}

void Control::SetMousePointer(int pointer)
{
    mousePointer_ = pointer;
    ApplyMousePointer(widget_, pointer);
}

StdFont Control::Font() const
{
    // Until SetFont is called the answer follows the widget's current font; afterwards it is the
    // font that was set.
    return fontSet_ || !widget_ ? font_ : StdFont::fromQFont(widget_->font());
}

void Control::SetFont(const StdFont& font)
{
    font_ = font;
    // Must be set before applyFont, which otherwise does nothing.
    fontSet_ = true;
    applyFont();
}

void Control::applyFont()
{
    if (widget_ && fontSet_)
        widget_->setFont(font_.toQFont());
}

namespace {
QColor qtColor(uint32_t ole)
{
    const COLORREF rgb = TranslateOleColor(ole);
    if (rgb == CLR_INVALID)
        Raise(380, {}, QStringLiteral("Invalid property value"));
    // Red is in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}
}

void Control::SetBackColor(uint32_t color)
{
    // Converted first, so an invalid colour raises its error before anything changes. The value is
    // stored as given, so a system colour reads back as a system colour.
    const QColor c = qtColor(color);
    backColor_ = color;
    if (!widget_)
        return;
    QPalette p = widget_->palette();
    // Widgets paint their background from different palette roles, text fields from Base and
    // buttons from Button, so all three are set.
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    widget_->setPalette(p);
    // A plain child widget does not fill its own background unless told to, and the Window colour
    // would not show.
    widget_->setAutoFillBackground(true);
}

void Control::SetForeColor(uint32_t color)
{
    const QColor c = qtColor(color);
    foreColor_ = color;
    if (!widget_)
        return;
    QPalette p = widget_->palette();
    // Labels, text fields and buttons take their text colour from different roles.
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    widget_->setPalette(p);
}

void Control::SetFocus()
{
    if (!widget_)
        return;
    // isVisible also covers the parents, so a control that is itself shown still raises error 5
    // while its form is hidden.
    if (!widget_->isVisible() || !widget_->isEnabled())
        Raise(5, {}, QStringLiteral("Invalid procedure call or argument"));
    if (QWidget* win = widget_->window(); win && !win->isActiveWindow())
        win->activateWindow();
    widget_->setFocus(Qt::OtherFocusReason);
}

bool Control::HasFocus() const
{
    if (!widget_)
        return false;
    // the window's focus, also while another program's window is active
    QWidget* f = widget_->window()->focusWidget();
    // Focus on an inner widget, such as the edit field of a combo box, counts as the control's
    // own.
    return f && (f == widget_ || widget_->isAncestorOf(f));
}

void Control::ZOrder(int position)
{
    if (!widget_)
        return;
    // Every position other than 0 sends the control to the back.
    if (position == 0)
        widget_->raise();
    else
        widget_->lower();
}

void Control::Refresh()
{
    if (widget_)
        widget_->repaint();
}
