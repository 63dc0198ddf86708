/*
 * Keeps a box's drawing in an off-screen image: the drawing methods change surface_ and ask for a
 * repaint, and paintEvent copies it to the screen. The context from hDC and the surface registered
 * for the window use the same image object, so GDI drawing lands in the same pixels. They hold its
 * address, so surface_ is given new contents but stays the same object. Scale units become pixels
 * in toPixel.
 */
#include "platform/forms/picture_box.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

#include "platform/win/gdi_dc.h"
#include "platform/win/sys_colors.h"

namespace {

// Shows the box's surface.
class SurfaceWidget : public QWidget {
public:
    QImage* surface = nullptr;
    int border = 1;
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (surface)
            p.drawImage(0, 0, *surface);
        // Drawn on the widget over the outermost pixels of the surface, so Point and Image do not
        // see the border. The rectangle is one smaller because drawRect reaches one pixel beyond
        // its size.
        if (border) {
            p.setPen(palette().color(QPalette::Dark));
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
};

QColor fromColorRef(COLORREF c)
{
    // Red is in the low byte: 0x0000FF is pure red.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

COLORREF toColorRef(QRgb c)
{
    return COLORREF(qRed(c)) | COLORREF(qGreen(c)) << 8 | COLORREF(qBlue(c)) << 16;
}

} // namespace

PictureBox::PictureBox(Container& container, const QString& name, int index)
    : Control(container, new SurfaceWidget(container.clientWidget()), name, index)
{
    static_cast<SurfaceWidget*>(widget())->surface = &surface_;
    fitSurface();
    Cls();
    SetWindowSurface(hWnd(), &surface_, [this](const QRect& r) {
        if (widget())
            widget()->update(r);
    });
}

PictureBox::~PictureBox()
{
    // The context and the registration both refer to surface_, so they are ended while that member
    // still exists.
    if (hdc_)
        DeleteDC(hdc_);
    SetWindowSurface(hWnd(), nullptr);
}

LRESULT PictureBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Done before the base class handles the message, so that whatever it runs finds the surface
    // at the new size.
    if (msg == WM_SIZE)
        fitSurface();
    return Control::WindowProc(msg, wParam, lParam);
}

void PictureBox::fitSurface()
{
    QWidget* w = widget();
    if (!w)
        return;
    // A QImage without width or height is null and cannot be painted on, hence at least 1 by 1.
    const QSize size = w->size().expandedTo(QSize(1, 1));
    if (surface_.size() == size)
        return;
    // the surface grows with the box and keeps what was drawn; the image is
    // replaced in place so contexts over it stay valid
    QImage grown(size, QImage::Format_RGB32);
    grown.fill(fromColorRef(TranslateOleColor(BackColor())));
    // Shrinking cuts off what lies outside: from 100 wide to 60 and back, the right 40 columns
    // return in the back colour.
    if (!surface_.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, surface_);
    } else if (!picture_.IsEmpty()) {
        QPainter p(&grown);
        p.drawImage(0, 0, picture_.image());
    }
    surface_ = grown;
}

void PictureBox::SetPicture(const StdPicture& picture)
{
    picture_ = picture;
    if (autoSize_ && !picture_.IsEmpty() && widget())
        widget()->resize(picture_.image().size());
    // Called directly because Qt holds back the resize event of a hidden widget. If the surface
    // already fits, this does nothing.
    fitSurface();
    Cls();
}

StdPicture PictureBox::Image() const
{
    // A real copy: if the pixels were merely shared, the next write would move surface_ to new
    // memory.
    return StdPicture(surface_.copy());
}

void PictureBox::SetAutoSize(bool on)
{
    autoSize_ = on;
    if (on && !picture_.IsEmpty() && widget()) {
        widget()->resize(picture_.image().size());
        fitSurface();
        Cls();
    }
}

void PictureBox::SetBorderStyle(int style)
{
    borderStyle_ = style ? 1 : 0;
    static_cast<SurfaceWidget*>(widget())->border = borderStyle_;
    widget()->update();
}

void PictureBox::SetScaleMode(int mode)
{
    scaleMode_ = mode == vbPixels ? vbPixels : vbTwips;
}

float PictureBox::ScaleWidth() const
{
    return float(surface_.width() * unitsPerPixelX());
}

float PictureBox::ScaleHeight() const
{
    return float(surface_.height() * unitsPerPixelY());
}

QPoint PictureBox::toPixel(float x, float y) const
{
    // floor, not a plain cast: -0.5 pixel must become -1, outside the surface, where a cast would
    // give column 0.
    return QPoint(int(std::floor(x / unitsPerPixelX())), int(std::floor(y / unitsPerPixelY())));
}

long PictureBox::Point(float x, float y) const
{
    const QPoint p = toPixel(x, y);
    if (!surface_.rect().contains(p))
        return -1;
    return long(toColorRef(surface_.pixel(p)));
}

void PictureBox::PSet(float x, float y, COLORREF color)
{
    const QPoint p = toPixel(x, y);
    if (!surface_.rect().contains(p))
        return;
    surface_.setPixel(p, fromColorRef(color).rgb());
    if (widget())
        widget()->update(QRect(p, QSize(1, 1)));
}

void PictureBox::Line(float x1, float y1, float x2, float y2, COLORREF color, bool box, bool fill)
{
    const QPoint a = toPixel(x1, y1);
    const QPoint b = toPixel(x2, y2);
    {
        QPainter p(&surface_);
        p.setPen(fromColorRef(color));
        if (box) {
            // QRect includes both corners, so (0,0) to (3,3) is 4 wide. The outline is drawn with
            // size 3, as drawRect goes one pixel further, and ends on column 3 like the filled
            // form.
            const QRect r = QRect(a, b).normalized();
            if (fill)
                p.fillRect(r, fromColorRef(color));
            else
                p.drawRect(r.adjusted(0, 0, -1, -1));
        } else {
            p.drawLine(a, b);
        }
    }
    if (widget())
        widget()->update();
}

void PictureBox::Cls()
{
    surface_.fill(fromColorRef(TranslateOleColor(BackColor())));
    if (!picture_.IsEmpty()) {
        QPainter p(&surface_);
        p.drawImage(0, 0, picture_.image());
    }
    if (widget())
        widget()->update();
}

HDC PictureBox::hDC()
{
    if (!hdc_)
        hdc_ = CreateImageDC(&surface_, [this](const QRect& r) {
            if (widget())
                widget()->update(r);
        });
    return hdc_;
}

void PictureBox::SetBackColor(uint32_t color)
{
    Control::SetBackColor(color);
    // Repainting the background also wipes whatever was drawn on the surface.
    Cls();
}
