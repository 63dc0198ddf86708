/*
 * Gives a self-drawn control an image to draw on and shows it in a Qt widget. Drawing through the
 * device context marks the touched area for repaint, and the widget's paint event copies the image
 * to the screen. Window messages pass through WindowProc, which calls the matching UserControl
 * handler before the base class sees them. Properties move between the handlers and PropertyStore
 * through one bag.
 */
#include "platform/forms/user_control.h"

#include <QPainter>
#include <QWidget>

#include "platform/forms/form.h"
#include "platform/forms/form_access.h"
#include "platform/win/gdi_dc.h"
#include "platform/win/sys_colors.h"

namespace {

class HostWidget : public QWidget {
public:
    QImage* surface = nullptr;
    std::function<void()> paint;
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (paint)
            paint();
        // The handler has drawn into the image by now, so its output shows in this same paint.
        QPainter p(this);
        if (surface)
            p.drawImage(0, 0, *surface);
    }
};

} // namespace

UserControl::UserControl(Container& container, const QString& name, int index)
    : Control(container, new HostWidget(container.clientWidget()), name, index)
{
    auto* host = static_cast<HostWidget*>(widget());
    host->surface = &surface_;
    host->paint = [this]() { UserControl_Paint(); };
    ambient_.Font = StdFont::fromQFont(container.clientWidget()->font());
    ambient_.DisplayName = instanceName();
    fitSurface();
    SetWindowSurface(hWnd(), &surface_, [this](const QRect& r) {
        if (widget())
            widget()->update(r);
    });
}

UserControl::~UserControl()
{
    // The context draws into surface_, so it is released here, before the members are destroyed.
    if (hdc_)
        DeleteDC(hdc_);
    SetWindowSurface(hWnd(), nullptr);
}

QString UserControl::instanceName() const
{
    return Index() >= 0 ? QStringLiteral("%1(%2)").arg(Name()).arg(Index()) : Name();
}

QString UserControl::formName() const
{
    return Parent().Name();
}

void UserControl::LoadProperties()
{
    // Kept out of the constructor, where a virtual call would not reach the derived class's
    // handlers. An empty bag counts as nothing stored.
    bag_ = PropertyStore::Load(formName(), instanceName());
    if (bag_.IsEmpty())
        UserControl_InitProperties();
    else
        UserControl_ReadProperties(bag_);
}

void UserControl::PropertyChanged(const QString& key)
{
    (void)key;  // every property is written back together
    UserControl_WriteProperties(bag_);
    if (!ambient_.UserMode)
        PropertyStore::Save(formName(), instanceName(), bag_);
}

HDC UserControl::hDC()
{
    if (!hdc_)
        hdc_ = CreateImageDC(&surface_, [this](const QRect& r) {
            if (widget())
                widget()->update(r);
        });
    return hdc_;
}

void UserControl::fitSurface()
{
    QWidget* w = widget();
    if (!w)
        return;
    // At least 1 by 1, since a QImage of zero width or height is null and cannot be painted on.
    const QSize size = w->size().expandedTo(QSize(1, 1));
    if (surface_.size() == size)
        return;
    QImage grown(size, QImage::Format_RGB32);
    const COLORREF back = TranslateOleColor(ambient_.BackColor);
    // A COLORREF holds red in its low byte: 0x00FF8000 gives red 0, green 128, blue 255.
    grown.fill(QColor(int(back & 0xFF), int((back >> 8) & 0xFF), int((back >> 16) & 0xFF)));
    // The old picture stays at the top left; growth shows the back colour and shrinking crops.
    if (!surface_.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, surface_);
    }
    surface_ = grown;  // in place: contexts over it stay valid
}

LRESULT UserControl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SIZE:
        // The surface is refitted first, so the resize handler reads the new ScaleWidth and
        // ScaleHeight.
        fitSurface();
        UserControl_Resize();
        break;
    case WM_SETFOCUS:
        UserControl_EnterFocus();
        break;
    case WM_KILLFOCUS:
        UserControl_ExitFocus();
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK: {
        // Leaves only the switch: a disabled control gets no mouse handler, but the base class
        // still receives the message.
        if (!Enabled())
            break;
        const int button = MouseButtonOfMessage(msg, wParam);
        const int shift = CurrentShiftMask();
        // The coordinates are signed: they go negative when a captured mouse moves left of or
        // above the control.
        const float x = float(GET_X_LPARAM(lParam));
        const float y = float(GET_Y_LPARAM(lParam));
        if (msg == WM_MOUSEMOVE)
            UserControl_MouseMove(button, shift, x, y);
        else if (msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP)
            UserControl_MouseUp(button, shift, x, y);
        else
            UserControl_MouseDown(button, shift, x, y);
        break;
    }
    default:
        break;
    }
    return Control::WindowProc(msg, wParam, lParam);
}
