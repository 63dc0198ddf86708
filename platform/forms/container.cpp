/*
 * Converts container units to whole pixels and turns mouse pointer values into Qt cursors, for the
 * controls' geometry and pointer setters.
 */
#include "platform/forms/container.h"

#include <QCursor>
#include <QWidget>

#include <cmath>

int UnitsToPixels(double units, double unitsPerPixel)
{
    if (unitsPerPixel <= 0)
        unitsPerPixel = 1;
    // At 15 units per pixel, 37.5 units are 2.5 pixels and give 2, while 52.5 units are 3.5 pixels
    // and give 4.
    return int(std::nearbyint(units / unitsPerPixel));  // the default rounding: halves to even
}

void ApplyMousePointer(QWidget* widget, int pointer)
{
    if (!widget)
        return;
    Qt::CursorShape shape;
    switch (pointer) {
    case vbArrow: shape = Qt::ArrowCursor; break;
    case vbCrosshair: shape = Qt::CrossCursor; break;
    case vbIbeam: shape = Qt::IBeamCursor; break;
    case vbSizeNESW: shape = Qt::SizeBDiagCursor; break;
    case vbSizeNS: shape = Qt::SizeVerCursor; break;
    case vbSizeNWSE: shape = Qt::SizeFDiagCursor; break;
    case vbSizeWE: shape = Qt::SizeHorCursor; break;
    case vbUpArrow: shape = Qt::UpArrowCursor; break;
    case vbHourglass: shape = Qt::WaitCursor; break;
    case vbNoDrop: shape = Qt::ForbiddenCursor; break;
    case vbArrowHourglass: shape = Qt::BusyCursor; break;
    case vbSizeAll: shape = Qt::SizeAllCursor; break;
    // Reached by vbDefault and by values without a shape here, such as 4 or 14; the widget then
    // inherits its parent's cursor.
    default:
        widget->unsetCursor();
        return;
    }
    widget->setCursor(QCursor(shape));
}
