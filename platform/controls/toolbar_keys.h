#pragma once

#include <QObject>

#include "platform/runtime/focus_return.h"

class QToolBar;
class QToolButton;

// The toolbar from the keyboard, as a window's menu bar: F10 takes the focus
// to its first button, Left and Right (Home, End) go from button to button,
// Enter or Space presses one and Esc (or F10 again) goes back. A pressed
// button first gives the focus back to the control that had it, so that its
// command acts where the user was. The bar is no Tab stop.
class ToolbarKeys : public QObject {
public:
    explicit ToolbarKeys(QToolBar* bar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enter();
    void leave();
    QList<QToolButton*> buttons() const;
    void focusButton(QToolButton* button);

    QToolBar* bar_;
    FocusReturn focusBefore_;
};
