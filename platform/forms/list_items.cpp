/*
 * Keeps the rows of a list control in a Qt item model that it uses but does not delete. Each row
 * is one item with the text and, under a role of its own, a number. The size is read from the
 * model each time, and indexes are checked before item(), which gives null outside the rows.
 */
#include "platform/forms/list_items.h"

#include <QStandardItemModel>

#include "platform/runtime/error.h"

namespace {
constexpr int DataRole = Qt::UserRole + 1;

[[noreturn]] void badIndex()
{
    Raise(381, {}, QStringLiteral("Invalid property array index"));
}
}

int ListEntries::count() const
{
    return model_->rowCount();
}

int ListEntries::add(const QString& text, int index, bool sorted)
{
    const int n = count();
    if (index > n || index < -1)
        Raise(rterr::InvalidProcedureCall);
    if (index < 0) {
        index = n;
        if (sorted) {
            // after the last entry that does not sort after the new one
            int lo = 0, hi = n;
            // Rows before lo sort no later than the text, rows from hi on sort after it. Adding
            // "b" to a, B, c: mid 1 is equal, so lo is 2; mid 2 is greater, so hi is 2, the place
            // used. This needs rows already in order.
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                if (QString::compare(model_->item(mid)->text(), text, Qt::CaseInsensitive) <= 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            index = lo;
        }
    }
    auto* item = new QStandardItem(text);
    item->setData(0, DataRole);
    item->setEditable(false);
    // The model owns the item from here on.
    model_->insertRow(index, item);
    return index;
}

void ListEntries::remove(int index)
{
    if (index < 0 || index >= count())
        Raise(rterr::InvalidProcedureCall);
    model_->removeRow(index);
}

void ListEntries::clear()
{
    model_->removeRows(0, model_->rowCount());
}

QString ListEntries::text(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return model_->item(index)->text();
}

void ListEntries::setText(int index, const QString& text)
{
    if (index < 0 || index >= count())
        badIndex();
    model_->item(index)->setText(text);
}

int32_t ListEntries::data(int index) const
{
    if (index < 0 || index >= count())
        badIndex();
    return model_->item(index)->data(DataRole).toInt();
}

void ListEntries::setData(int index, int32_t value)
{
    if (index < 0 || index >= count())
        badIndex();
    model_->item(index)->setData(value, DataRole);
}

int ListEntries::find(const QString& text) const
{
    for (int i = 0; i < count(); ++i)
        if (model_->item(i)->text() == text)
            return i;
    return -1;
}
