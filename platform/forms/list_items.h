#pragma once

#include <QString>

class QStandardItemModel;

// The entries of a combo box or list box: texts with a 32-bit data word each,
// kept in the order added or, when sorted, in alphabetical order without
// regard to case (an entry equal to others goes after them).
class ListEntries {
public:
    explicit ListEntries(QStandardItemModel* model) : model_(model) {}

    int count() const;
    // Adds at index (-1: the end, or its sorted place); answers where it went.
    // An index beyond the end raises error 5.
    int add(const QString& text, int index, bool sorted);
    // Error 5 for an index outside the list.
    void remove(int index);
    void clear();
    // "" outside the list.
    QString text(int index) const;
    // Replaces in place, without sorting again; error 381 outside the list.
    void setText(int index, const QString& text);
    // Error 381 outside the list.
    int32_t data(int index) const;
    void setData(int index, int32_t value);
    // Index of the first entry with exactly this text, -1 when none.
    int find(const QString& text) const;

private:
    QStandardItemModel* model_;
};
