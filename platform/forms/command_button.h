#pragma once

#include "platform/forms/control.h"

class QPushButton;

// A push button. Click is raised by the mouse, by Space, by Enter for the
// default button (or the focused one), by Esc for the cancel button, and by
// Press() from code.
class CommandButton : public Control {
public:
    CommandButton(Container& container, const QString& name = {}, int index = -1);

    QString Caption() const;
    void SetCaption(const QString& caption);

    // Enter presses the form's default button unless another button has the focus.
    bool Default() const;
    void SetDefault(bool isDefault);
    // Esc presses the form's cancel button.
    bool Cancel() const;
    void SetCancel(bool isCancel);

    // Presses the button as the user would (raises Click).
    void Press();

private:
    QPushButton* button() const;
};
