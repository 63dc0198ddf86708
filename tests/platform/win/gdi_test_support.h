/*
 * Gives the GDI tests a canvas whose pixels can be read back. MemoryDc creates a context and a
 * bitmap, selects one into the other and undoes this in its destructor; Fill resets the canvas,
 * and At and Ink inspect it.
 */
#pragma once

#include <QRect>

#include "platform/win/gdi.h"

// A memory context with its own bitmap, filled with one colour.
class MemoryDc {
public:
    MemoryDc(int width, int height, COLORREF fill = RGB(255, 255, 255), bool mono = false)
        : width_(width), height_(height)
    {
        dc_ = CreateCompatibleDC(0);
        // The colour bitmap is made for the screen, since a fresh memory context would yield a
        // monochrome one.
        bitmap_ = mono ? CreateBitmap(width, height, 1, 1, nullptr) : CreateCompatibleBitmap(0, width, height);
        old_ = SelectObject(dc_, bitmap_);
        Fill(fill);
    }
    ~MemoryDc()
    {
        // The bitmap must be deselected first, or it could not be deleted.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // A copy would free the same handles twice.
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
    void Fill(COLORREF c)
    {
        const HBRUSH b = CreateSolidBrush(c);
        FillRect(dc_, RECT{0, 0, width_, height_}, b);
        DeleteObject(b);
    }
    // The smallest rectangle holding every pixel that differs from `background`.
    QRect Ink(COLORREF background) const
    {
        // Starts null, so an unchanged canvas gives QRect().
        QRect r;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (At(x, y) != background)
                    r |= QRect(x, y, 1, 1);
        return r;
    }

private:
    int width_;
    int height_;
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ old_ = 0;
};
