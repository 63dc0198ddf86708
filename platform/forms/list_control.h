#pragma once

#include "platform/forms/control.h"
#include "platform/forms/list_items.h"

class QStandardItemModel;

// What combo boxes and list boxes share: entries with data words, sorted
// insertion that reports where a new entry landed, the selected position.
// Setting ListIndex raises Click (also when it is already that position, so a
// cascade that fills the next lists runs again); Clear and RemoveItem do not.
class ListControl : public Control {
public:
    // Adds an entry at index (-1: at the end, or in its sorted place when
    // Sorted); NewIndex tells where it went.
    void AddItem(const QString& text, int index = -1);
    // Removing the selected entry leaves no selection (ListIndex -1).
    void RemoveItem(int index);
    // Empties the list (and a combo box's text); no selection, no Click.
    virtual void Clear();
    int ListCount() const;
    // "" for an index outside the list.
    QString List(int index) const;
    // Replaces the entry's text in place, without sorting again.
    void SetList(int index, const QString& text);
    int32_t ItemData(int index) const;
    void SetItemData(int index, int32_t value);
    int NewIndex() const { return newIndex_; }

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted) { sorted_ = sorted; }

    // -1 when nothing is selected (or, in a drop-down combo, text was typed).
    virtual int ListIndex() const = 0;
    // Error 380 outside -1 .. ListCount - 1.
    void SetListIndex(int index);

protected:
    ListControl(Container& container, QWidget* widget, QStandardItemModel* model, const QString& name, int index,
                bool sorted);
    // Shows the selection without raising anything.
    virtual void selectSilently(int index) = 0;
    ListEntries items_;

private:
    int newIndex_ = -1;
    bool sorted_;
};
