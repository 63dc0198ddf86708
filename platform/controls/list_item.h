#pragma once

#include <QString>
#include <QVarLengthArray>

#include <cstdint>

#include "platform/runtime/variant.h"

class ListView;
class ListModel;

// One row. Index is its 1-based place as shown (it changes when the list sorts).
class ListItem {
public:
    int Index() const { return index_; }
    const QString& Key() const { return key_; }
    const QString& Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }
    const QString& Text() const;
    void SetText(const QString& text);
    // Column texts after the first, 1-based; 380 outside the columns.
    QString SubItems(int index) const;
    void SetSubItems(int index, const QString& text);
    // An ImageList index (number, 0 none) or key (text).
    const Variant& SmallIcon() const;
    void SetSmallIcon(const Variant& icon);
    const Variant& Icon() const;
    void SetIcon(const Variant& icon);
    // Marked selected (apart from being the list's current row, SelectedItem).
    // Marking a row selected makes it the current row as well.
    bool Selected() const;
    void SetSelected(bool selected);
    void EnsureVisible();
    ListView& List() const { return *list_; }

private:
    friend class ListItems;
    friend class ListView;
    friend class ListModel;
    ListView* list_ = nullptr;
    int index_ = 0;
    // The texts, as their numbers in the list's texts; a row of a few
    // columns holds them in place.
    uint32_t text_ = 0;
    QVarLengthArray<uint32_t, 5> sub_;
    QString key_;
    QString tag_;
    // The icons, as their numbers in the list's icons.
    uint32_t icon_ = 0;
    uint32_t smallIcon_ = 0;
};
