#pragma once

#include <QString>

#include <memory>
#include <vector>

class ListView;

constexpr int lvwColumnLeft = 0;
constexpr int lvwColumnRight = 1;
constexpr int lvwColumnCenter = 2;

class ColumnHeader {
public:
    int Index() const { return index_; }
    const QString& Key() const { return key_; }
    const QString& Text() const { return text_; }
    void SetText(const QString& text);
    // In the list's container units.
    float Width() const;
    void SetWidth(float width);
    int Alignment() const { return alignment_; }
    void SetAlignment(int alignment);

private:
    friend class ColumnHeaders;
    friend class ListView;
    ListView* list_ = nullptr;
    int index_ = 0;
    QString key_;
    QString text_;
    int alignment_ = lvwColumnLeft;
};

class ColumnHeaders {
public:
    // width in the container's units; below 0 for the default (96 pixels).
    ColumnHeader& Add(int index = 0, const QString& key = {}, const QString& text = {}, float width = -1,
                      int alignment = lvwColumnLeft);
    int Count() const { return int(columns_.size()); }
    ColumnHeader& operator()(int index) const;
    ColumnHeader& operator()(const QString& key) const;
    void Remove(int index);
    void Clear();

private:
    friend class ListView;
    explicit ColumnHeaders(ListView& list) : list_(list) {}
    void renumber();
    ListView& list_;
    std::vector<std::unique_ptr<ColumnHeader>> columns_;
};
