/*
 * Holds the entry handling shared by list controls: the texts and data live in items_, the
 * selection in the derived class. Changes to the entries read ListIndex first and then put the
 * selection back through selectSilently.
 */
#include "platform/forms/list_control.h"

#include "platform/runtime/error.h"

ListControl::ListControl(Container& container, QWidget* widget, QStandardItemModel* model, const QString& name,
                         int index, bool sorted)
    : Control(container, widget, name, index), items_(model), sorted_(sorted)
{
}

void ListControl::AddItem(const QString& text, int index)
{
    const int selected = ListIndex();
    // With entry 2 selected, an insertion at 1 or 2 moves the selection to 3, and one at 5 leaves
    // it at 2.
    newIndex_ = items_.add(text, index, sorted_);
    // the selected entry stays selected wherever it moved
    selectSilently(selected < 0 ? -1 : selected >= newIndex_ ? selected + 1 : selected);
}

void ListControl::RemoveItem(int index)
{
    const int selected = ListIndex();
    items_.remove(index);
    // With entry 4 selected, removing 2 selects 3, and removing 4 itself selects nothing.
    selectSilently(selected == index ? -1 : selected > index ? selected - 1 : selected);
}

void ListControl::Clear()
{
    items_.clear();
    newIndex_ = -1;
    selectSilently(-1);
}

int ListControl::ListCount() const
{
    return items_.count();
}

QString ListControl::List(int index) const
{
    return items_.text(index);
}

void ListControl::SetList(int index, const QString& text)
{
    items_.setText(index, text);
}

int32_t ListControl::ItemData(int index) const
{
    return items_.data(index);
}

void ListControl::SetItemData(int index, int32_t value)
{
    items_.setData(index, value);
}

void ListControl::SetListIndex(int index)
{
    // With three entries -1 to 2 are accepted; with an empty list just -1 is.
    if (index < -1 || index >= items_.count())
        Raise(380, {}, QStringLiteral("Invalid property value"));
    selectSilently(index);
    raiseClick();
}
