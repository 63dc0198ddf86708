#pragma once

#include <QImage>

#include "platform/forms/control.h"
#include "platform/forms/picture.h"
#include "platform/win/gdi_types.h"

// A picture box: shows its picture and keeps a drawing surface of its own
// over it (what AutoRedraw keeps), readable and writable per pixel, drawn on
// through hDC as well (GetDC(hWnd) reaches the same surface). Cls puts the
// surface back to the picture on the back colour. Hidden picture boxes keep
// their surface just the same. Its own ScaleMode (twips by default) sets the
// units of Point/PSet, ScaleWidth/ScaleHeight, its children and its mouse events.
class PictureBox : public Control, public Container {
public:
    PictureBox(Container& container, const QString& name = {}, int index = -1);
    ~PictureBox() override;

    const StdPicture& Picture() const { return picture_; }
    // Replaces the picture; the surface goes back to it.
    void SetPicture(const StdPicture& picture);
    // The surface as a picture (what has been drawn on it).
    StdPicture Image() const;

    bool AutoRedraw() const { return autoRedraw_; }
    void SetAutoRedraw(bool on) { autoRedraw_ = on; }
    // Sizes the box to its picture.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    int BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int style);

    int ScaleMode() const { return scaleMode_; }
    void SetScaleMode(int mode);
    float ScaleWidth() const;
    float ScaleHeight() const;

    // The colour at a point (0x00bbggrr), -1 outside the surface.
    long Point(float x, float y) const;
    void PSet(float x, float y, COLORREF color);
    // A line, or with box a rectangle (filled with fill), in scale units.
    void Line(float x1, float y1, float x2, float y2, COLORREF color, bool box = false, bool fill = false);
    void Cls();
    // A device context over the surface that lasts as long as the box.
    HDC hDC();

    void SetBackColor(uint32_t color) override;

    QImage& surface() { return surface_; }

    // Container
    QWidget* clientWidget() const override { return widget(); }
    double unitsPerPixelX() const override { return scaleMode_ == vbPixels ? 1.0 : double(TwipsPerPixel); }
    double unitsPerPixelY() const override { return unitsPerPixelX(); }
    Form& parentForm() override { return Parent(); }

protected:
    bool clickFromMouse() const override { return true; }
    double mouseUnitsPerPixelX() const override { return unitsPerPixelX(); }
    double mouseUnitsPerPixelY() const override { return unitsPerPixelY(); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void fitSurface();
    QPoint toPixel(float x, float y) const;

    StdPicture picture_;
    QImage surface_;
    HDC hdc_ = 0;
    bool autoRedraw_ = false;
    bool autoSize_ = false;
    int borderStyle_ = 1;
    int scaleMode_ = vbTwips;
};
