/*
 * Lets F10 switch the focus between a toolbar's buttons and the control that had it before, and
 * handles the keys pressed on a button. The shortcut calls enter or leave by where the focus is
 * now. The button list is rebuilt from the bar's actions at each use, so no button pointers are
 * kept between keys.
 */
#include "platform/controls/toolbar_keys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

ToolbarKeys::ToolbarKeys(QToolBar* bar) : QObject(bar), bar_(bar)
{
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), bar->window());
    connect(f10, &QShortcut::activated, this, [this] {
        QWidget* focus = QApplication::focusWidget();
        if (focus && bar_->isAncestorOf(focus))
            leave();
        else
            enter();
    });
}

// Separators and hidden or disabled actions are left out, so the arrow keys step over them.
QList<QToolButton*> ToolbarKeys::buttons() const
{
    QList<QToolButton*> list;
    for (QAction* action : bar_->actions()) {
        auto* button = qobject_cast<QToolButton*>(bar_->widgetForAction(action));
        if (button && !action->isSeparator() && action->isVisible() && action->isEnabled())
            list.append(button);
    }
    return list;
}

// The filter goes on when a button is given the focus, so buttons added to the bar later need no
// registration.
void ToolbarKeys::focusButton(QToolButton* button)
{
    button->removeEventFilter(this);
    button->installEventFilter(this);
    button->setFocus(Qt::ShortcutFocusReason);
}

void ToolbarKeys::enter()
{
    const QList<QToolButton*> list = buttons();
    if (list.isEmpty() || !bar_->isVisible() || !bar_->isEnabled())
        return;
    // Must come before focusButton, which changes what has the focus.
    focusBefore_.note(bar_);
    focusButton(list.first());
}

void ToolbarKeys::leave()
{
    focusBefore_.giveBack(bar_->window());
}

bool ToolbarKeys::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QToolButton*>(watched);
    if (!button || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QList<QToolButton*> list = buttons();
    const qsizetype at = list.indexOf(button);
    if (at < 0)
        return false;
    switch (key->key()) {
    case Qt::Key_Left:
        // Adding the size first keeps the index from going negative: with 4 buttons, Left on 0
        // gives (0 + 4 - 1) % 4 = 3, the last one.
        focusButton(list[(at + list.size() - 1) % list.size()]);
        return true;
    case Qt::Key_Right:
        focusButton(list[(at + 1) % list.size()]);
        return true;
    case Qt::Key_Home:
        focusButton(list.first());
        return true;
    case Qt::Key_End:
        focusButton(list.last());
        return true;
    case Qt::Key_Escape:
        leave();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Repeats of a held key are swallowed and trigger nothing.
        if (key->isAutoRepeat())
            return true;
        leave();
        if (QAction* action = button->defaultAction())
            action->trigger();
        return true;
    default:
        return false;
    }
}
