#pragma once

class QWidget;
class Form;

// Scale modes (the units of a container's child coordinates and mouse events).
constexpr int vbUser = 0;
constexpr int vbTwips = 1;
constexpr int vbPoints = 2;
constexpr int vbPixels = 3;

// The fixed screen resolution: 15 twips to a pixel (96 dots per inch).
constexpr int TwipsPerPixel = 15;

// Mouse pointers, stored as a readable value and shown as the cursor.
constexpr int vbDefault = 0;
constexpr int vbArrow = 1;
constexpr int vbCrosshair = 2;
constexpr int vbIbeam = 3;
constexpr int vbSizeNESW = 6;
constexpr int vbSizeNS = 7;
constexpr int vbSizeNWSE = 8;
constexpr int vbSizeWE = 9;
constexpr int vbUpArrow = 10;
constexpr int vbHourglass = 11;
constexpr int vbNoDrop = 12;
constexpr int vbArrowHourglass = 13;
constexpr int vbSizeAll = 15;

// Something controls are placed on: a form, a frame, a picture box, a user
// control. Child positions and the mouse events of children are in the
// container's units.
class Container {
public:
    virtual ~Container() = default;
    // The widget child controls' widgets are created on.
    virtual QWidget* clientWidget() const = 0;
    // How many of the container's units make one pixel (15 for twips, 1 for pixels).
    virtual double unitsPerPixelX() const = 0;
    virtual double unitsPerPixelY() const = 0;
    // The form the container is on (itself for a form).
    virtual Form& parentForm() = 0;
};

// Pixels of a length in a container's units, rounded to the nearest whole
// pixel with halves to even.
int UnitsToPixels(double units, double unitsPerPixel);

// Shows a mouse pointer value as the widget's cursor (vbDefault: the widget's own).
void ApplyMousePointer(QWidget* widget, int pointer);
