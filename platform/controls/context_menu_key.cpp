#include "platform/controls/context_menu_key.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "platform/win/menu_item.h"

bool IsContextMenuKey(const QKeyEvent* event)
{
    if (event->key() == Qt::Key_Menu)
        return true;
    return event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
}

bool ReleasesContextMenuKey(const QKeyEvent* event, bool pressed)
{
    if (event->isAutoRepeat())
        return false;
    // Shift may be let go before F10.
    return IsContextMenuKey(event) || (pressed && event->key() == Qt::Key_F10);
}

void RightClickAt(QWidget* viewport, const QPoint& at)
{
    const QPointer<QWidget> target = viewport;
    const QPointF local(at);
    const QPointF global = viewport->mapToGlobal(local);
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    const ContextMenuPoint menuHere(qRound(global.x()), qRound(global.y()));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton, modifiers);
    QApplication::sendEvent(viewport, &press);
    if (!target)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(viewport, &release);
}
