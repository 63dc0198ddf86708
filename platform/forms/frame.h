#pragma once

#include "platform/forms/control.h"

class QGroupBox;

// A frame: a captioned border that holds other controls. Its children's
// coordinates and its own mouse events are in twips.
class Frame : public Control, public Container {
public:
    Frame(Container& container, const QString& name = {}, int index = -1);

    QString Caption() const;
    void SetCaption(const QString& caption);
    // 0 no border (nor caption), 1 a single line.
    int BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int style);

    // Container
    QWidget* clientWidget() const override { return widget(); }
    double unitsPerPixelX() const override { return TwipsPerPixel; }
    double unitsPerPixelY() const override { return TwipsPerPixel; }
    Form& parentForm() override { return Parent(); }

protected:
    bool clickFromMouse() const override { return true; }
    double mouseUnitsPerPixelX() const override { return TwipsPerPixel; }
    double mouseUnitsPerPixelY() const override { return TwipsPerPixel; }

private:
    QGroupBox* box() const;
    int borderStyle_ = 1;
    QString caption_;
};
