#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/forms/container.h"
#include "platform/forms/font.h"
#include "platform/forms/listeners.h"
#include "platform/runtime/focus_return.h"
#include "platform/win/keys.h"
#include "platform/win/window.h"

class QWidget;
class QEventLoop;
class Control;
class CommandButton;

// Show styles.
constexpr int vbModeless = 0;
constexpr int vbModal = 1;

// Why a form is being unloaded (Form_QueryUnload's unloadMode).
constexpr int vbFormControlMenu = 0;
constexpr int vbFormCode = 1;
constexpr int vbAppWindows = 2;
constexpr int vbAppTaskManager = 3;
constexpr int vbFormMDIForm = 4;
constexpr int vbFormOwner = 5;

// Border styles.
constexpr int vbBSNone = 0;
constexpr int vbFixedSingle = 1;
constexpr int vbSizable = 2;
constexpr int vbFixedDialog = 3;

// Window states.
#include "platform/runtime/constants.h"
constexpr int vbMinimized = 1;
constexpr int vbMaximized = 2;

// A window of the program. A window class derives from Form, declares its
// controls as members (constructed on *this or on a frame member declared
// before them) and overrides the handlers it needs. Its default instance is
// reached with Forms::Get<frmX>(), which creates and loads it on first use.
//
// Positions and sizes of the form itself are in twips; its ScaleMode sets the
// units of its controls' coordinates, its ScaleWidth/ScaleHeight and its mouse
// events.
class Form : public Container {
public:
    Form();
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    HWND hWnd() const { return hwnd_; }
    // The window class's name ("frmMain").
    QString Name() const;
    bool IsLoaded() const { return loaded_; }

    // Loads the form first when it is not loaded. A modal Show returns when the
    // form is hidden or unloaded; owner: the window the modal one belongs to.
    void Show(int modal = vbModeless, Form* owner = nullptr);
    void Hide();
    bool Visible() const;
    void SetVisible(bool visible);
    // Whether a modal Show of this form is running.
    bool IsModal() const { return modalLoop_ != nullptr; }

    QString Caption() const;
    void SetCaption(const QString& caption);

    // vbBSNone: no title bar or frame (the splash window); the others keep the
    // desktop's frame, fixed ones without resizing.
    int BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int style);

    // The window's outer position and size in twips (negative positions allowed).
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

    // vbTwips (default) or vbPixels.
    int ScaleMode() const { return scaleMode_; }
    void SetScaleMode(int mode);
    // The inner size in the scale mode's units.
    float ScaleWidth() const;
    float ScaleHeight() const;

    int WindowState() const;
    void SetWindowState(int state);

    // A stored value (read back by the program) that also sets the cursor.
    int MousePointer() const { return mousePointer_; }
    void SetMousePointer(int pointer);

    // The form sees key events of its controls first.
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool preview) { keyPreview_ = preview; }

    bool Enabled() const;
    void SetEnabled(bool enabled);

    StdFont Font() const;
    void SetFont(const StdFont& font);
    // Width and height of a text in the form's font, in its scale units.
    float TextWidth(const QString& text) const;
    float TextHeight(const QString& text) const;

    // Repaints at once.
    void Refresh();
    void SetFocus();
    void ZOrder(int position = 0);
    // The control that has the focus, or nullptr.
    Control* ActiveControl() const;

    // The button Enter presses and the one Esc presses (set through the
    // buttons' SetDefault/SetCancel).
    CommandButton* DefaultButton() const { return defaultButton_; }
    CommandButton* CancelButton() const { return cancelButton_; }

    // Other receivers of the form's events, raised after the form's own handler.
    Listeners<> ResizeListeners;
    Listeners<> ActivateListeners;
    Listeners<int&, int> KeyDownListeners;
    Listeners<int&> KeyPressListeners;
    Listeners<int&, int> KeyUpListeners;
    Listeners<int, int, float, float> MouseDownListeners;
    Listeners<int, int, float, float> MouseMoveListeners;
    Listeners<int, int, float, float> MouseUpListeners;

    // Container
    QWidget* clientWidget() const override;
    double unitsPerPixelX() const override;
    double unitsPerPixelY() const override;
    Form& parentForm() override { return *this; }

    // The top-level window.
    QWidget* widget() const;
    // The controls on the form in creation order.
    const std::vector<Control*>& controls() const { return controls_; }

protected:
    virtual void Form_Load() {}
    virtual void Form_QueryUnload(int& cancel, int unloadMode) { (void)cancel, (void)unloadMode; }
    virtual void Form_Unload(int& cancel) { (void)cancel; }
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    virtual void Form_Resize() {}
    virtual void Form_Click() {}
    virtual void Form_DblClick() {}
    virtual void Form_KeyDown(int& keyCode, int shift) { (void)keyCode, (void)shift; }
    virtual void Form_KeyUp(int& keyCode, int shift) { (void)keyCode, (void)shift; }
    virtual void Form_KeyPress(int& keyAscii) { (void)keyAscii; }
    virtual void Form_MouseDown(int button, int shift, float x, float y) { (void)button, (void)shift, (void)x, (void)y; }
    virtual void Form_MouseMove(int button, int shift, float x, float y) { (void)button, (void)shift, (void)x, (void)y; }
    virtual void Form_MouseUp(int button, int shift, float x, float y) { (void)button, (void)shift, (void)x, (void)y; }

    // The bottom of the form's procedure chain: raises the form's events, then
    // passes the message on to Qt.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    friend class Control;
    friend class CommandButton;
    friend class FormsRegistry;
    friend struct FormAccess;

    // Raised for the form's own input and, with KeyPreview, for its controls'.
    void raiseKeyDown(int& keyCode, int shift);
    void raiseKeyUp(int& keyCode, int shift);
    void raiseKeyPress(int& keyAscii);
    void raiseResize();
    void raiseActivate();
    // Presses the default or cancel button for Enter or Esc; true when one was.
    bool pressButtonForKey(int keyCode, Control* source);

    void addControl(Control* control);
    void removeControl(Control* control);
    void applyTabOrder();
    void endModal();
    void frameMargins(int& dx, int& dy) const;

    std::unique_ptr<QWidget> window_;
    HWND hwnd_ = 0;
    bool loaded_ = false;
    bool unloading_ = false;
    int busy_ = 0;  // handlers of the form running; it is not deleted meanwhile
    int scaleMode_ = vbTwips;
    int borderStyle_ = vbSizable;
    int mousePointer_ = vbDefault;
    bool keyPreview_ = false;
    QEventLoop* modalLoop_ = nullptr;
    // The focus goes back to the control that had it when the form was shown.
    FocusReturn focusBefore_;
    std::vector<Control*> controls_;
    std::vector<Control*> tabOrder_;
    CommandButton* defaultButton_ = nullptr;
    CommandButton* cancelButton_ = nullptr;
    bool leftDown_ = false;
    // The outer size asked for before the window was first shown, when its
    // frame is not known yet.
    bool everShown_ = false;
    int pendingWidth_ = -1;
    int pendingHeight_ = -1;
};

// Whether a widget of a form lies wholly under a sibling that paints its
// background over it (or over one of its parents): the controls of a page
// behind the front one.
bool IsCoveredInWindow(const QWidget* widget);

// The forms of the program: default instances, loading and unloading.
namespace Forms {

// Loads a form that is not loaded: runs Form_Load (which may unload it again).
void Load(Form& form);
// Runs Form_QueryUnload, then Form_Unload; either may cancel. Then hides the
// form and releases it: a default instance is deleted once its handlers have
// returned, and the next Get creates a fresh one. No-op for an unloaded form.
// Returns true when the form was unloaded.
bool Unload(Form& form, int unloadMode = vbFormCode);

// The loaded forms in load order.
std::vector<Form*> Loaded();
int Count();

// Called when the last loaded form has been unloaded; by default it ends the
// program's event loop (posted, so an unload before the loop starts also ends it).
void SetLastFormUnloadedHandler(std::function<void()> handler);

namespace detail {
Form* defaultInstance(std::type_index type);
void adoptDefault(std::type_index type, std::unique_ptr<Form> form);
}

// The default instance of a window class, created and loaded on first use.
template <class F>
F& Get()
{
    if (Form* f = detail::defaultInstance(typeid(F)))
        return static_cast<F&>(*f);
    auto owned = std::make_unique<F>();
    F& ref = *owned;
    detail::adoptDefault(typeid(F), std::move(owned));
    Load(ref);
    return ref;
}

// Whether the default instance exists and is loaded; never loads it.
template <class F>
bool IsLoaded()
{
    Form* f = detail::defaultInstance(typeid(F));
    return f && f->IsLoaded();
}

// Unloads the default instance when it is loaded.
template <class F>
bool Unload(int unloadMode = vbFormCode)
{
    Form* f = detail::defaultInstance(typeid(F));
    return f && Unload(*f, unloadMode);
}

} // namespace Forms
