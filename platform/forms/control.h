#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "platform/forms/container.h"
#include "platform/forms/font.h"
#include "platform/win/keys.h"
#include "platform/win/window.h"

class QWidget;

// The common base of every control placed on a form: its name and array index,
// position and size in its container's units, Tag, ToolTipText, tab order,
// focus, and the events every control can raise.
//
// Naming: members the program calls are spelled as the program spells them
// (Caption, Left, SetFocus); lower-case members (widget(), container()) are for
// the platform layer only.
//
// A derived control creates its widget on container.clientWidget() and hands it
// to the constructor. Windowed controls get a window handle whose procedure
// chain sees their Qt input first; the bottom of the chain is WindowProc, which
// raises the control's events (and the form's key preview) and then passes the
// message on to Qt. A subclass that does not call the previous procedure keeps
// the message from both the events and Qt.
class Control {
public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    const QString& Name() const { return name_; }
    // The element's index in a control array; -1 for a single control.
    int Index() const { return index_; }
    // The form the control is on, and the container it sits in.
    Form& Parent() const { return container_->parentForm(); }
    Container& container() const { return *container_; }

    // The window handle; 0 for windowless controls (labels).
    HWND hWnd() const { return windowed_ ? hwnd_ : 0; }
    bool IsWindowed() const { return windowed_; }

    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    // The control's own visibility (true on a hidden form when the control is shown).
    bool Visible() const;
    virtual void SetVisible(bool visible);

    const QString& Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }
    QString ToolTipText() const;
    void SetToolTipText(const QString& text);

    // Position and size in the container's units.
    float Left() const;
    float Top() const;
    float Width() const;
    float Height() const;
    void SetLeft(float left);
    void SetTop(float top);
    void SetWidth(float width);
    void SetHeight(float height);
    void Move(float left, float top);
    void Move(float left, float top, float width, float height);

    // Tab order: indexes run 0..n-1 over the form's controls; setting one moves
    // the control to that place and renumbers the others.
    int TabIndex() const;
    void SetTabIndex(int index);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop);

    int MousePointer() const { return mousePointer_; }
    void SetMousePointer(int pointer);

    StdFont Font() const;
    void SetFont(const StdFont& font);

    // Colours as OLE colours: 0x00bbggrr or a system colour 0x800000nn.
    uint32_t BackColor() const { return backColor_; }
    virtual void SetBackColor(uint32_t color);
    uint32_t ForeColor() const { return foreColor_; }
    virtual void SetForeColor(uint32_t color);

    void SetFocus();
    bool HasFocus() const;
    // 0 brings the control to the front of its siblings, 1 sends it to the back.
    void ZOrder(int position = 0);
    // Repaints at once.
    void Refresh();

    // Events. Key codes, shift masks and buttons have their Windows values
    // (platform/win/keys.h); setting keyCode or keyAscii to 0 swallows the key.
    std::function<void()> Click;
    std::function<void()> DblClick;
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;
    std::function<void(int& keyCode, int shift)> KeyDown;
    std::function<void(int& keyCode, int shift)> KeyUp;
    std::function<void(int& keyAscii)> KeyPress;
    std::function<void(int button, int shift, float x, float y)> MouseDown;
    std::function<void(int button, int shift, float x, float y)> MouseMove;
    std::function<void(int button, int shift, float x, float y)> MouseUp;

    QWidget* widget() const { return widget_.data(); }

protected:
    // widget: created by the derived control on container.clientWidget().
    // windowed: false for controls without a window handle (labels).
    Control(Container& container, QWidget* widget, const QString& name = {}, int index = -1,
            bool windowed = true);

    // The bottom of the control's procedure chain: raises the events, then
    // passes the message on to Qt (DefWindowProc). Derived controls may add
    // their own handling and call this one.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

    // Units of the control's mouse-event coordinates per pixel: the container's
    // units unless the control has a scale of its own (picture boxes).
    virtual double mouseUnitsPerPixelX() const { return container_->unitsPerPixelX(); }
    virtual double mouseUnitsPerPixelY() const { return container_->unitsPerPixelY(); }

    // Whether a left-button press and release raise Click (labels, frames,
    // pictures); buttons and lists raise it from their own widget.
    virtual bool clickFromMouse() const { return false; }

    // Whether a typed character (after KeyPress) goes on into the widget
    // (a text box's length limit).
    virtual bool acceptChar(int keyAscii) const { (void)keyAscii; return true; }

    // Raise an event when it has a handler; the form is kept alive meanwhile
    // (the handler may unload it).
    void raiseClick();
    void raiseDblClick();
    void raiseEvent(const std::function<void()>& handler);

    // The widget's parts that take input for it (a combo box's edit field):
    // their events reach this control's window procedure.
    void addInputPart(QWidget* part);

    // For controls that never have the focus (frames, bars): neither Tab nor
    // a click gives it to them.
    void takesNoFocus();

private:
    friend class Form;
    LRESULT dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
    void mouseEvent(UINT msg, WPARAM wParam, LPARAM lParam);
    void applyFont();

    Container* container_;
    QPointer<QWidget> widget_;
    QString name_;
    int index_;
    bool windowed_;
    HWND hwnd_ = 0;
    bool enabled_ = true;
    bool tabStop_ = true;
    bool takesFocus_ = true;
    int mousePointer_ = vbDefault;
    QString tag_;
    bool leftDown_ = false;
    StdFont font_;
    bool fontSet_ = false;
    uint32_t backColor_ = 0x8000000F;  // button face
    uint32_t foreColor_ = 0x80000012;  // button text
};
