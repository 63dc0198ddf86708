#pragma once

#include <QImage>

#include "platform/forms/control.h"
#include "platform/forms/property_bag.h"
#include "platform/win/gdi_types.h"

// What a user control learns from the form it sits on.
struct AmbientProperties {
    bool UserMode = true;     // false while the form is being designed
    StdFont Font;             // the form's font
    QString DisplayName;      // the control's name on the form, e.g. "cmdPick(3)"
    uint32_t BackColor = 0x8000000F;
    uint32_t ForeColor = 0x80000012;
};

// The host of a control the program draws itself (a skinned button). The
// derived control draws on its own surface through hDC (a lasting device
// context over the surface image) or surface(); whatever it draws shows, in
// or outside a paint. Its coordinates and mouse events are pixels.
//
// Properties: call LoadProperties() once the control is placed (the form's
// constructor): with stored properties UserControl_ReadProperties runs,
// without any UserControl_InitProperties. PropertyChanged(key) writes them
// back (UserControl_WriteProperties into the bag, then saved when the form is
// being designed, that is when Ambient().UserMode is false).
class UserControl : public Control, public Container {
public:
    ~UserControl() override;

    const AmbientProperties& Ambient() const { return ambient_; }
    // The designer's switch (false: design mode) for tests and tools.
    void setUserMode(bool userMode) { ambient_.UserMode = userMode; }

    void LoadProperties();
    void PropertyChanged(const QString& key = {});
    PropertyBag& bag() { return bag_; }

    HDC hDC();
    QImage& surface() { return surface_; }
    float ScaleWidth() const { return float(surface_.width()); }
    float ScaleHeight() const { return float(surface_.height()); }

    // Container: children and coordinates in pixels.
    QWidget* clientWidget() const override { return widget(); }
    double unitsPerPixelX() const override { return 1.0; }
    double unitsPerPixelY() const override { return 1.0; }
    Form& parentForm() override { return Parent(); }

protected:
    UserControl(Container& container, const QString& name = {}, int index = -1);

    virtual void UserControl_InitProperties() {}
    virtual void UserControl_ReadProperties(PropertyBag& bag) { (void)bag; }
    virtual void UserControl_WriteProperties(PropertyBag& bag) { (void)bag; }
    virtual void UserControl_Resize() {}
    virtual void UserControl_Paint() {}
    virtual void UserControl_MouseDown(int button, int shift, float x, float y) { (void)button, (void)shift, (void)x, (void)y; }
    virtual void UserControl_MouseMove(int button, int shift, float x, float y) { (void)button, (void)shift, (void)x, (void)y; }
    virtual void UserControl_MouseUp(int button, int shift, float x, float y) { (void)button, (void)shift, (void)x, (void)y; }
    virtual void UserControl_EnterFocus() {}
    virtual void UserControl_ExitFocus() {}

    double mouseUnitsPerPixelX() const override { return 1.0; }
    double mouseUnitsPerPixelY() const override { return 1.0; }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void fitSurface();
    QString instanceName() const;
    QString formName() const;

    QImage surface_;
    HDC hdc_ = 0;
    PropertyBag bag_;
    AmbientProperties ambient_;
};
