#include "platform/forms/form.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>
#include <cmath>

#include "platform/forms/command_button.h"
#include "platform/forms/control.h"
#include "platform/forms/form_access.h"
#include "platform/forms/forms_registry.h"
#include "platform/runtime/error.h"
#include "platform/win/window_api.h"

bool IsCoveredInWindow(const QWidget* widget)
{
    // Children later in their parent's list are drawn over the earlier ones;
    // one that paints its background (a frame) hides what lies wholly under it.
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        const QObjectList& siblings = w->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i > 0 && i < siblings.size(); ++i) {
            const auto* above = qobject_cast<const QWidget*>(siblings[i]);
            if (above && !above->isWindow() && !above->isHidden() && above->autoFillBackground()
                && above->geometry().contains(w->geometry()))
                return true;
        }
    }
    return false;
}

namespace {

// The top-level window of a form.
class FormWindow : public QWidget {
public:
    // The form's unique_ptr owns the window; Qt deleting it on close would free it twice.
    FormWindow() : QWidget(nullptr, Qt::Window) { setAttribute(Qt::WA_DeleteOnClose, false); }

protected:
    // Tab and Shift+Tab go to the controls the user sees: not to those on a
    // page that lies behind another one.
    bool focusNextPrevChild(bool next) override
    {
        QWidget* from = focusWidget();
        if (!from)
            from = this;
        QWidget* w = from;
        do {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (w != this && takesTabFocus(w)) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        } while (w != from);
        return false;
    }

private:
    bool takesTabFocus(const QWidget* w) const
    {
        return w->window() == this && !w->isWindow() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
            && !w->focusProxy() && w->isVisibleTo(this) && w->isEnabled() && !IsCoveredInWindow(w);
    }
};

} // namespace

void raiseWindow(QWidget* window)
{
    // the headless platform has no stacking of windows to change
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        window->raise();
}

FormAccess::Busy::Busy(Form& form) : form_(form)
{
    ++form_.busy_;
}

// Only the outermost guard brings the count to 0. While a modal Show runs, the messages its loop
// delivers go from 1 to 2 and back, so no sweep is asked for until Show returns.
FormAccess::Busy::~Busy()
{
    if (--form_.busy_ == 0)
        FormsRegistry::instance().sweepLater();
}

Form::Form() : window_(std::make_unique<FormWindow>())
{
    // hidden windows must not end the program; unloading the last form does
    QApplication::setQuitOnLastWindowClosed(false);
    window_->resize(320, 240);
    hwnd_ = RegisterWindow(window_.get(), QStringLiteral("Form"));
    SetWindowProc(hwnd_, [this](HWND, UINT msg, WPARAM wp, LPARAM lp) {
        // Held for the whole message, since a handler may unload this form while WindowProc is
        // still using it.
        FormAccess::Busy busy(*this);
        return WindowProc(msg, wp, lp);
    });
}

Form::~Form()
{
    FormsRegistry::instance().forget(this);
    endModal();
    // the controls (members of the derived class) are gone already
    window_.reset();
}

// Takes the name from the object's dynamic class and drops any namespace: "ui::Main" gives "Main".
// During Form's own constructor or destructor the dynamic class is still Form.
QString Form::Name() const
{
    int status = 0;
    char* plain = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && plain ? plain : typeid(*this).name());
    // The demangler allocates with malloc; on failure the pointer is null, which free accepts.
    std::free(plain);
    const int colon = int(name.lastIndexOf(QLatin1Char(':')));
    return colon >= 0 ? name.mid(colon + 1) : name;
}

QWidget* Form::widget() const
{
    return window_.get();
}

QWidget* Form::clientWidget() const
{
    return window_.get();
}

double Form::unitsPerPixelX() const
{
    return scaleMode_ == vbPixels ? 1.0 : double(TwipsPerPixel);
}

double Form::unitsPerPixelY() const
{
    return unitsPerPixelX();
}

LRESULT Form::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_KEYDOWN: {
        int keyCode = int(wParam);
        raiseKeyDown(keyCode, CurrentShiftMask());
        if (!keyCode || pressButtonForKey(keyCode, nullptr))
            return 0;
        return DefWindowProc(hwnd_, msg, WPARAM(keyCode), lParam);
    }
    case WM_KEYUP: {
        int keyCode = int(wParam);
        raiseKeyUp(keyCode, CurrentShiftMask());
        if (!keyCode)
            return 0;
        return DefWindowProc(hwnd_, msg, WPARAM(keyCode), lParam);
    }
    case WM_CHAR: {
        int keyAscii = int(wParam);
        raiseKeyPress(keyAscii);
        if (!keyAscii)
            return 0;
        return DefWindowProc(hwnd_, msg, WPARAM(keyAscii), lParam);
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: {
        const int button = MouseButtonOfMessage(msg, wParam);
        const int shift = CurrentShiftMask();
        const float x = float(GET_X_LPARAM(lParam) * unitsPerPixelX());
        const float y = float(GET_Y_LPARAM(lParam) * unitsPerPixelY());
        if (msg == WM_MOUSEMOVE) {
            Form_MouseMove(button, shift, x, y);
            MouseMoveListeners.Raise(button, shift, x, y);
        } else if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN
                   || msg == WM_RBUTTONDBLCLK) {
            if (msg == WM_LBUTTONDOWN)
                leftDown_ = true;
            Form_MouseDown(button, shift, x, y);
            MouseDownListeners.Raise(button, shift, x, y);
        } else if (msg == WM_LBUTTONDBLCLK) {
            leftDown_ = false;
            Form_DblClick();
        } else {
            const bool click = msg == WM_LBUTTONUP && leftDown_;
            if (msg == WM_LBUTTONUP)
                leftDown_ = false;
            if (click)
                Form_Click();
            Form_MouseUp(button, shift, x, y);
            MouseUpListeners.Raise(button, shift, x, y);
        }
        break;
    }
    case WM_SIZE:
        if (loaded_)
            raiseResize();
        break;
    case WM_ACTIVATE:
        if (wParam != WA_INACTIVE && loaded_)
            FormsRegistry::instance().activated(this);
        break;
    case WM_SHOWWINDOW:
        if (!wParam) {
            endModal();
            focusBefore_.giveBack(window_.get());
        } else if (!everShown_) {
            everShown_ = true;
            if (pendingWidth_ >= 0) {
                int dx = 0, dy = 0;
                frameMargins(dx, dy);
                window_->resize(std::max(0, pendingWidth_ - dx), std::max(0, pendingHeight_ - dy));
            }
        }
        break;
    case WM_CLOSE:
        // the title bar's close button asks as an unload does; Qt never closes it
        if (WindowCloseAllowed(hwnd_))
            Forms::Unload(*this, vbFormControlMenu);
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd_, msg, wParam, lParam);
}

// The form's own handler sees the key before the listeners, and setting it to 0 there keeps it
// from them. The code is a reference, so the caller sees the change; the two methods below work
// alike.
void Form::raiseKeyDown(int& keyCode, int shift)
{
    Form_KeyDown(keyCode, shift);
    if (keyCode)
        KeyDownListeners.Raise(keyCode, shift);
}

void Form::raiseKeyUp(int& keyCode, int shift)
{
    Form_KeyUp(keyCode, shift);
    if (keyCode)
        KeyUpListeners.Raise(keyCode, shift);
}

void Form::raiseKeyPress(int& keyAscii)
{
    Form_KeyPress(keyAscii);
    if (keyAscii)
        KeyPressListeners.Raise(keyAscii);
}

void Form::raiseResize()
{
    Form_Resize();
    ResizeListeners.Raise();
}

void Form::raiseActivate()
{
    Form_Activate();
    ActivateListeners.Raise();
}

// True means a button was pressed and the key is used up. A missing, disabled or hidden button
// gives false, so WindowProc lets the key go on as an ordinary one.
bool Form::pressButtonForKey(int keyCode, Control* source)
{
    CommandButton* button = nullptr;
    if (keyCode == vbKeyEscape)
        button = cancelButton_;
    else if (keyCode == vbKeyReturn) {
        // Enter presses the focused button, else the default one
        if (auto* focused = dynamic_cast<CommandButton*>(source))
            button = focused;
        else
            button = defaultButton_;
    }
    if (!button || !button->Enabled() || !button->widget() || !button->widget()->isVisible())
        return false;
    button->Press();
    return true;
}

// Stores bare pointers without owning them, so removeControl must run before the control is
// destroyed. A new control goes last in the tab order.
void Form::addControl(Control* control)
{
    controls_.push_back(control);
    tabOrder_.push_back(control);
    applyTabOrder();
}

void Form::removeControl(Control* control)
{
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    tabOrder_.erase(std::remove(tabOrder_.begin(), tabOrder_.end(), control), tabOrder_.end());
    // Otherwise Enter or Escape would press a button that is gone.
    if (defaultButton_ && static_cast<Control*>(defaultButton_) == control)
        defaultButton_ = nullptr;
    if (cancelButton_ && static_cast<Control*>(cancelButton_) == control)
        cancelButton_ = nullptr;
}

void Form::applyTabOrder()
{
    QWidget* previous = nullptr;
    for (Control* c : tabOrder_) {
        QWidget* w = c->widget();
        if (!w || !c->IsWindowed())
            continue;
        if (!c->takesFocus_) {
            w->setFocusPolicy(Qt::NoFocus);
            continue;
        }
        if (!c->TabStop()) {
            w->setFocusPolicy(Qt::ClickFocus);
            continue;
        }
        if (w->focusPolicy() == Qt::ClickFocus || w->focusPolicy() == Qt::NoFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

// Only asks the loop to exit; Show clears the pointer once exec returns. Repeated calls, or calls
// with no loop, do no harm.
void Form::endModal()
{
    if (modalLoop_)
        modalLoop_->exit(0);
}

void Form::Show(int modal, Form* owner)
{
    if (!loaded_) {
        Forms::Load(*this);
        if (!loaded_)
            return;  // it unloaded itself while loading
    }
    FormAccess::Busy busy(*this);
    if (modal != vbModal) {
        // An owned window stays in front of its owner.
        if (owner && owner->widget() && owner != this) {
            window_->winId();
            owner->widget()->winId();
            window_->windowHandle()->setTransientParent(owner->widget()->windowHandle());
        }
        focusBefore_.note(window_.get());
        window_->show();
        raiseWindow(window_.get());
        if (!window_->testAttribute(Qt::WA_ShowWithoutActivating))
            window_->activateWindow();
        return;
    }
    if (modalLoop_)
        return;  // already shown modally
    if (window_->isVisible())
        window_->hide();
    window_->setWindowModality(Qt::ApplicationModal);
    if (owner && owner->widget()) {
        window_->winId();
        owner->widget()->winId();
        window_->windowHandle()->setTransientParent(owner->widget()->windowHandle());
    }
    QEventLoop loop;
    // Undone on every way out, an error raised from inside the loop too.
    struct Modal {
        Form& form;
        ~Modal()
        {
            form.modalLoop_ = nullptr;
            if (form.window_) {
                form.window_->setWindowModality(Qt::NonModal);
                if (form.window_->windowHandle())
                    form.window_->windowHandle()->setTransientParent(nullptr);
            }
        }
    } restore{*this};
    modalLoop_ = &loop;
    focusBefore_.note(window_.get());
    window_->show();
    raiseWindow(window_.get());
    window_->activateWindow();
    if (window_->isVisible() && loaded_)
        loop.exec();
}

void Form::Hide()
{
    if (!loaded_)
        Forms::Load(*this);
    window_->hide();
    // Called directly as well, because a window that is already hidden need not send a hide
    // message.
    endModal();
}

bool Form::Visible() const
{
    return window_->isVisible();
}

void Form::SetVisible(bool visible)
{
    if (visible)
        Show();
    else
        Hide();
}

QString Form::Caption() const
{
    return window_->windowTitle();
}

void Form::SetCaption(const QString& caption)
{
    window_->setWindowTitle(caption);
}

void Form::SetBorderStyle(int style)
{
    borderStyle_ = style;
    Qt::WindowFlags flags = window_->windowFlags();
    flags.setFlag(Qt::FramelessWindowHint, style == vbBSNone);
    flags.setFlag(Qt::MSWindowsFixedSizeDialogHint, style == vbFixedSingle || style == vbFixedDialog);
    // Read first, because setWindowFlags hides the window.
    const bool shown = window_->isVisible();
    window_->setWindowFlags(flags);
    if (shown)
        window_->show();
}

// Both margins are 0 until the window system has given the window its frame.
void Form::frameMargins(int& dx, int& dy) const
{
    const QRect frame = window_->frameGeometry();
    const QRect inner = window_->geometry();
    dx = std::max(0, frame.width() - inner.width());
    dy = std::max(0, frame.height() - inner.height());
}

float Form::Left() const
{
    return float(window_->x() * TwipsPerPixel);
}

float Form::Top() const
{
    return float(window_->y() * TwipsPerPixel);
}

float Form::Width() const
{
    // Before the first showing there is no frame to measure, so the requested outer size is
    // returned. SetHeight relies on this to hand the width back unchanged.
    if (!everShown_ && pendingWidth_ >= 0)
        return float(pendingWidth_ * TwipsPerPixel);
    return float(window_->frameGeometry().width() * TwipsPerPixel);
}

float Form::Height() const
{
    if (!everShown_ && pendingHeight_ >= 0)
        return float(pendingHeight_ * TwipsPerPixel);
    return float(window_->frameGeometry().height() * TwipsPerPixel);
}

void Form::SetLeft(float left)
{
    Move(left, Top());
}

void Form::SetTop(float top)
{
    Move(Left(), top);
}

void Form::SetWidth(float width)
{
    Move(Left(), Top(), width, Height());
}

void Form::SetHeight(float height)
{
    Move(Left(), Top(), Width(), height);
}

void Form::Move(float left, float top)
{
    window_->move(UnitsToPixels(left, TwipsPerPixel), UnitsToPixels(top, TwipsPerPixel));
}

void Form::Move(float left, float top, float width, float height)
{
    // Refused before anything is stored or moved, so the form keeps its old place and size.
    if (width < 0 || height < 0)
        Raise(380, {}, QStringLiteral("Invalid property value"));
    int dx = 0, dy = 0;
    frameMargins(dx, dy);
    const int w = UnitsToPixels(width, TwipsPerPixel);
    const int h = UnitsToPixels(height, TwipsPerPixel);
    if (!everShown_) {
        pendingWidth_ = w;  // the frame comes when it is shown
        pendingHeight_ = h;
    }
    window_->move(UnitsToPixels(left, TwipsPerPixel), UnitsToPixels(top, TwipsPerPixel));
    // The size is the outer one, so the frame comes off. Before the first showing the margins are
    // normally 0 and the client gets the full size until WM_SHOWWINDOW corrects it.
    window_->resize(std::max(0, w - dx), std::max(0, h - dy));
}

void Form::SetScaleMode(int mode)
{
    // Every mode other than pixels is treated as twips.
    scaleMode_ = mode == vbPixels ? vbPixels : vbTwips;
}

// Measures the client area in the current scale, whereas Width() gives the outer size in twips.
float Form::ScaleWidth() const
{
    return float(window_->width() * unitsPerPixelX());
}

float Form::ScaleHeight() const
{
    return float(window_->height() * unitsPerPixelY());
}

int Form::WindowState() const
{
    const Qt::WindowStates s = window_->windowState();
    // Tested first because Qt can report a window as both minimized and maximized.
    if (s & Qt::WindowMinimized)
        return vbMinimized;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return vbMaximized;
    return vbNormal;
}

void Form::SetWindowState(int state)
{
    // Both bits are cleared before one is set, so a state that is neither of the two leaves the
    // window normal.
    Qt::WindowStates s = window_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == vbMinimized)
        s |= Qt::WindowMinimized;
    else if (state == vbMaximized)
        s |= Qt::WindowMaximized;
    window_->setWindowState(s);
}

void Form::SetMousePointer(int pointer)
{
    mousePointer_ = pointer;
    ApplyMousePointer(window_.get(), pointer);
}

bool Form::Enabled() const
{
    return window_->isEnabled();
}

void Form::SetEnabled(bool enabled)
{
    window_->setEnabled(enabled);
}

StdFont Form::Font() const
{
    return StdFont::fromQFont(window_->font());
}

void Form::SetFont(const StdFont& font)
{
    window_->setFont(font.toQFont());
}

namespace {
QStringList textLines(const QString& text)
{
    QString t = text;
    // The pair is replaced first, or it would count as two breaks: "a\r\nb\rc" gives three lines.
    // An empty text gives one empty line, so its height is still one line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}
}

float Form::TextWidth(const QString& text) const
{
    const QFontMetricsF fm(window_->font());
    double widest = 0;
    for (const QString& line : textLines(text))
        widest = std::max(widest, fm.horizontalAdvance(line));
    // Rounded up to whole pixels before scaling, so a widest line of 40.2 pixels counts as 41.
    return float(std::ceil(widest) * unitsPerPixelX());
}

float Form::TextHeight(const QString& text) const
{
    const QFontMetricsF fm(window_->font());
    // The line height is rounded before multiplying: 12.4 pixels and two lines give 26 pixels, not
    // 25.
    return float(std::ceil(fm.height()) * textLines(text).size() * unitsPerPixelY());
}

void Form::Refresh()
{
    window_->repaint();
}

void Form::SetFocus()
{
    window_->activateWindow();
    window_->setFocus(Qt::OtherFocusReason);
}

void Form::ZOrder(int position)
{
    if (position == 0)
        raiseWindow(window_.get());
    else if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        window_->lower();
}

// Climbs from the focus widget towards the window, since focus may sit on an inner part that is no
// control itself, and returns the first windowed control met. Null means no focus widget, or none
// inside a registered control.
Control* Form::ActiveControl() const
{
    // the innermost control holding the focus widget (a text box, not its frame)
    for (QWidget* w = window_->focusWidget(); w && w != window_.get(); w = w->parentWidget())
        for (Control* c : controls_)
            if (c->widget() == w && c->IsWindowed())
                return c;
    return nullptr;
}
