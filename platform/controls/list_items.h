#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/controls/list_item.h"
#include "platform/controls/text_table.h"
#include "platform/runtime/variant.h"

class ListView;
class ListModel;
class ListTable;

class ListItems {
public:
    // Adds a row (at a 1-based index, 0 for the end; a sorted list puts it in
    // its sorted place). Errors: 35600 index, 35602 key in use, 35603 numeric key.
    ListItem& Add(int index = 0, const QString& key = {}, const QString& text = {}, const Variant& icon = {},
                  const Variant& smallIcon = {});
    int Count() const { return int(items_.size()); }
    ListItem& operator()(int index) const;
    ListItem& operator()(const QString& key) const;
    ListItem& Item(const Variant& indexOrKey) const;
    ListItem* Find(const QString& key) const;
    void Remove(int index);
    void Remove(const QString& key);
    void Clear();
    // Room for `rows` rows in all, made at once when their number is known
    // before they are added.
    void Reserve(int rows);

private:
    friend class ListItem;
    friend class ListView;
    friend class ListModel;
    friend class ListTable;
    explicit ListItems(ListView& list) : list_(list) {}
    void renumber(int from = 0);
    // The texts repeat from row to row (a vendor, a type, often a title):
    // each text is kept once, and a row holds its texts' numbers. Number 0
    // is the empty text.
    uint32_t textNumber(const QString& text);
    const QString& text(uint32_t number) const { return texts_[number]; }
    void clearTexts();
    // Rows mostly share a few icons: an icon like one of those given last
    // takes its number, any other a number of its own. Number 0 is none.
    uint32_t iconNumber(const Variant& icon);
    const Variant& icon(uint32_t number) const { return icons_[number]; }
    struct KeyOf {
        const QString& operator()(const ListItem* item) const { return item->key_; }
    };
    struct TextAt {
        const std::deque<QString>* texts;
        const QString& operator()(uint32_t number) const { return (*texts)[number]; }
    };
    ListView& list_;
    std::vector<std::unique_ptr<ListItem>> items_;
    TextTable<ListItem*, KeyOf> byKey_{KeyOf{}};
    std::deque<QString> texts_{QString()};   // references to them stay valid
    TextTable<uint32_t, TextAt> textNumbers_{TextAt{&texts_}};
    std::deque<Variant> icons_{Variant()};
    std::array<uint32_t, 8> recentIcons_{};
    size_t nextRecent_ = 0;
};
