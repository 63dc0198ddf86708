#pragma once

// The table that shows the list; used by the list's own files only.

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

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
        if (!list) {
            QTableView::keyPressEvent(ev);
            return;
        }
        ++list->byKeys_;
        QTableView::keyPressEvent(ev);
        --list->byKeys_;
    }

    // A list of rows: Home and End go to the first and the last row, as
    // Ctrl+Home and Ctrl+End do in a table.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        if (action == MoveHome || action == MoveEnd)
            modifiers |= Qt::ControlModifier;
        return QTableView::moveCursor(action, modifiers);
    }
};
