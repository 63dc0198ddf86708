#pragma once

#include <QPointer>
#include <QWidget>

// The control that had the keyboard focus before a window opened, given the
// focus back when that window closes, so that its keys work at once again.
class FocusReturn {
public:
    // Notes the control with the focus, unless it lies in `area` itself (the
    // window that opens, or a part of one that takes the focus for a while).
    void note(const QWidget* area);
    // Gives the focus back to it, unless it is gone or hidden meanwhile, or a
    // window other than `closing` and its own has become the active one.
    void giveBack(const QWidget* closing);

private:
    QPointer<QWidget> before_;
};
