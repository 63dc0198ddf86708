#pragma once

// The table that shows the list; used by the list's own files only.

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

#include <utility>

#include "platform/controls/context_menu_key.h"
#include "platform/controls/list_view.h"


// The table: clicks and keys become ItemClick, DblClick; a click beside the
// rows takes the selection mark away but keeps the current row.
class ListTable : public QTableView {
public:
    explicit ListTable(QWidget* parent) : QTableView(parent)
    {
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setWordWrap(false);
        setTabKeyNavigation(false);
        setCornerButtonEnabled(false);
        verticalHeader()->hide();
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
        horizontalHeader()->setHighlightSections(false);
        horizontalHeader()->setStretchLastSection(false);
        horizontalHeader()->setSectionsClickable(true);
        horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setShowGrid(false);
    }

    ListView* list = nullptr;

protected:
    void mousePressEvent(QMouseEvent* ev) override
    {
        const QModelIndex index = indexAt(ev->pos());
        if (!index.isValid()) {
            if (selectionModel())
                selectionModel()->clearSelection();
            setFocus(Qt::MouseFocusReason);
            ev->accept();
            return;
        }
        QTableView::mousePressEvent(ev);
        if (list && (ev->button() == Qt::LeftButton || ev->button() == Qt::RightButton) && list->ItemClick
            && index.row() < list->items_.Count())
            list->ItemClick(*list->items_.items_[size_t(index.row())]);
    }

    void mouseDoubleClickEvent(QMouseEvent* ev) override
    {
        QTableView::mouseDoubleClickEvent(ev);
        if (list && ev->button() == Qt::LeftButton)
            list->dblClick();
    }

    void keyPressEvent(QKeyEvent* ev) override
    {
        if (IsContextMenuKey(ev)) {
            menuKeyDown_ = !ev->isAutoRepeat();
            ev->accept();
            return;
        }
        if (!list) {
            QTableView::keyPressEvent(ev);
            return;
        }
        ++list->byKeys_;
        QTableView::keyPressEvent(ev);
        --list->byKeys_;
    }

    // The context menu at the current row, or beside the rows when there is none.
    void keyReleaseEvent(QKeyEvent* ev) override
    {
        if (!ReleasesContextMenuKey(ev, menuKeyDown_)) {
            QTableView::keyReleaseEvent(ev);
            return;
        }
        ev->accept();
        if (!std::exchange(menuKeyDown_, false))
            return;
        QPoint at(1, viewport()->height() - 1);
        if (const QModelIndex current = currentIndex(); current.isValid()) {
            scrollTo(current);
            at = visualRect(current).center();
        }
        RightClickAt(viewport(), at);
    }

    // A list of rows: Home and End go to the first and the last row, as
    // Ctrl+Home and Ctrl+End do in a table.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        if (action == MoveHome || action == MoveEnd)
            modifiers |= Qt::ControlModifier;
        return QTableView::moveCursor(action, modifiers);
    }

private:
    bool menuKeyDown_ = false;   // the press of a context-menu key was seen here
};
