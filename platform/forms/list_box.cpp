/*
 * Puts the list control's selection on top of a QListView with a standard item model. User choices
 * arrive through the selection model's signal and raise Click, while selections made by code go
 * through selectSilently, which mutes that signal with quiet_.
 */
#include "platform/forms/list_box.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QStandardItemModel>

namespace {
QListView* makeList(QWidget* parent)
{
    auto* v = new QListView(parent);
    // The model is set here, before the constructor connects to the selection model, because
    // setModel gives the view a new one.
    v->setModel(new QStandardItemModel(v));
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setUniformItemSizes(true);
    return v;
}
} // namespace

// Delegates so that the view and its model exist before the base class, which needs both, is
// constructed.
ListBox::ListBox(Container& container, const QString& name, int index, bool sorted)
    : ListBox(container, makeList(container.clientWidget()), name, index, sorted)
{
}

ListBox::ListBox(Container& container, QListView* v0, const QString& name, int index, bool sorted)
    : ListControl(container, v0, static_cast<QStandardItemModel*>(v0->model()), name, index, sorted),
      model_(static_cast<QStandardItemModel*>(v0->model()))
{
    QListView* v = view();
    addInputPart(v->viewport());
    QObject::connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, [this]() {
        // A selection that has just become empty is no choice, so it raises nothing.
        if (!quiet_ && ListIndex() >= 0)
            raiseClick();
    });
    QObject::connect(v, &QListView::doubleClicked, [this]() { raiseDblClick(); });
}

QListView* ListBox::view() const
{
    return static_cast<QListView*>(widget());
}

int ListBox::ListIndex() const
{
    if (!view())
        return -1;
    const QModelIndexList rows = view()->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListBox::selectSilently(int index)
{
    QListView* v = view();
    if (!v)
        return;
    // setCurrentIndex emits selectionChanged synchronously; without the flag SetListIndex would
    // raise Click twice, once from the signal and once itself.
    quiet_ = true;
    if (index < 0) {
        v->selectionModel()->clearSelection();
    } else {
        const QModelIndex i = model_->index(index, 0);
        v->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
        v->scrollTo(i);
    }
    quiet_ = false;
}

int ListBox::TopIndex() const
{
    // Asks for the row just inside the viewport's top left corner; an empty list gives 0.
    const QModelIndex i = view()->indexAt(QPoint(1, 1));
    return i.isValid() ? i.row() : 0;
}

void ListBox::SetTopIndex(int index)
{
    const QModelIndex i = model_->index(index, 0);
    if (i.isValid())
        view()->scrollTo(i, QAbstractItemView::PositionAtTop);
}
