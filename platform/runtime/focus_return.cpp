/*
 * Keeps the last focused widget outside the given area and gives it back at most once, since the
 * memory is emptied before the checks.
 */
#include "platform/runtime/focus_return.h"

#include <QApplication>

#include <utility>

void FocusReturn::note(const QWidget* area)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != area && !area->isAncestorOf(focus))
        before_ = focus;
}

void FocusReturn::giveBack(const QWidget* closing)
{
    const QPointer<QWidget> back = std::exchange(before_, nullptr);
    if (!back || !back->isVisible() || !back->isEnabled())
        return;
    // Having no active window is no obstacle: the focus is then still given back.
    const QWidget* active = QApplication::activeWindow();
    if (active && active != closing && active != back->window())
        return;
    back->window()->activateWindow();
    back->setFocus(Qt::ActiveWindowFocusReason);
}
