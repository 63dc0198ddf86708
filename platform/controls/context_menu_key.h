#pragma once

class QKeyEvent;
class QPoint;
class QWidget;

// The keys that open a view's context menu: the Menu key and Shift+F10.
bool IsContextMenuKey(const QKeyEvent* event);

// Whether a key release ends a context-menu key whose press the view saw.
bool ReleasesContextMenuKey(const QKeyEvent* event, bool pressed);

// A right click at a point of a view's viewport, as the mouse gives it: the
// view's own handling and the program's MouseDown and MouseUp see it (and the
// program shows its context menu there). Views call it on the release of a
// context-menu key whose press they saw, so both stay with the view.
void RightClickAt(QWidget* viewport, const QPoint& at);
