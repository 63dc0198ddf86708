#pragma once

#include "platform/forms/list_control.h"

class QListView;
class QStandardItemModel;

// A list of entries to choose one from. Choosing with the mouse or the keys
// raises Click; a double click raises DblClick.
class ListBox : public ListControl {
public:
    ListBox(Container& container, const QString& name = {}, int index = -1, bool sorted = false);

    int ListIndex() const override;
    // The first entry shown.
    int TopIndex() const;
    void SetTopIndex(int index);

protected:
    void selectSilently(int index) override;

private:
    ListBox(Container& container, QListView* view, const QString& name, int index, bool sorted);
    QListView* view() const;

    QStandardItemModel* model_;
    bool quiet_ = false;
};
