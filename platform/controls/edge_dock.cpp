/*
 * Keeps a bar against the top or bottom edge of its parent widget: an event filter on the parent
 * calls place() after each resize, and place() works out the whole geometry afresh from the
 * alignment.
 */
#include "platform/controls/edge_dock.h"
#include <algorithm>

#include <QEvent>
#include <QWidget>

EdgeDock::EdgeDock(QWidget* bar, int align) : QObject(bar), bar_(bar), align_(align)
{
    if (bar->parentWidget())
        bar->parentWidget()->installEventFilter(this);
    place();
}

void EdgeDock::setAlign(int align)
{
    align_ = align;
    place();
}

void EdgeDock::place()
{
    if (!bar_ || !bar_->parentWidget() || align_ == vbAlignNone)
        return;
    const QWidget* parent = bar_->parentWidget();
    const int h = std::max(bar_->sizeHint().height(), bar_->minimumHeight());
    const int y = align_ == vbAlignBottom ? parent->height() - h : 0;
    bar_->setGeometry(0, y, parent->width(), h);
}

bool EdgeDock::eventFilter(QObject* watched, QEvent* event)
{
    if (bar_ && watched == bar_->parentWidget() && event->type() == QEvent::Resize)
        place();
    // Returning false passes the event on, so the parent still handles its own resize.
    return false;
}
