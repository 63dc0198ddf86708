#pragma once

#include <QHash>
#include <QString>
#include <QVarLengthArray>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/controls/text_table.h"
#include "platform/forms/control.h"
#include "platform/runtime/variant.h"

class ImageList;
class ListView;
class ListModel;
class ListTable;

// Views (only the report view is drawn as such; the others show as it).
constexpr int lvwIcon = 0;
constexpr int lvwSmallIcon = 1;
constexpr int lvwList = 2;
constexpr int lvwReport = 3;

constexpr int lvwAscending = 0;
constexpr int lvwDescending = 1;

// FindItem: what is compared, and how.
constexpr int lvwText = 0;
constexpr int lvwSubItem = 1;
constexpr int lvwTag = 2;
constexpr int lvwWholeWord = 0;
constexpr int lvwPartial = 1;

constexpr int lvwColumnLeft = 0;
constexpr int lvwColumnRight = 1;
constexpr int lvwColumnCenter = 2;

// Column widths by message: wParam the 0-based column, lParam the width in
// pixels or one of the auto-size values (to the contents; to the wider of the
// contents and the header, and for the last column at least to the list's edge).
constexpr UINT LVM_GETCOLUMNWIDTH = 0x101D;
constexpr UINT LVM_SETCOLUMNWIDTH = 0x101E;
constexpr LPARAM LVSCW_AUTOSIZE = -1;
constexpr LPARAM LVSCW_AUTOSIZE_USEHEADER = -2;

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

class ListView : public Control {
public:
    ListView(Container& container, const QString& name = {}, int index = -1);
    ~ListView() override;

    ::ColumnHeaders& ColumnHeaders() { return columns_; }
    ::ListItems& ListItems() { return items_; }
    const ::ListItems& ListItems() const { return items_; }

    int View() const { return view_; }
    void SetView(int view) { view_ = view; }

    // Sorting by the text of column SortKey (0-based; 0 the row's text),
    // ignoring case. Setting Sorted to true sorts at once; so does changing the
    // key or order while sorted. The settings stay across Clear.
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    int SortKey() const { return sortKey_; }
    void SetSortKey(int column);
    int SortOrder() const { return sortOrder_; }
    void SetSortOrder(int order);

    ::ImageList* SmallIcons() const { return smallIcons_; }
    void SetSmallIcons(::ImageList* list);
    ::ImageList* Icons() const { return icons_; }
    void SetIcons(::ImageList* list) { icons_ = list; }

    // The current row (the one with the focus mark), marked selected or not.
    ListItem* SelectedItem() const;
    // Makes the row current and marks it selected.
    void SetSelectedItem(ListItem* item);
    // The first row from `start` (1-based) whose text, sub-item or tag equals
    // the text (case ignored) or begins with it (lvwPartial).
    ListItem* FindItem(const QString& text, int where = lvwText, int start = 1, int match = lvwWholeWord) const;
    // The row at a point in the container's units, relative to the control.
    ListItem* HitTest(float x, float y) const;

    bool FullRowSelect() const { return fullRowSelect_; }
    void SetFullRowSelect(bool on);
    bool GridLines() const;
    void SetGridLines(bool on);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool hide);
    bool HideColumnHeaders() const;
    void SetHideColumnHeaders(bool hide);
    // Whether a single click should act as a double click; stored for the
    // program, which reads it, and off by default.
    bool HoverSelection() const { return hoverSelection_; }
    void SetHoverSelection(bool on) { hoverSelection_ = on; }

    uint32_t BackColor() const { return backColor_; }
    void SetBackColor(uint32_t color) override;
    uint32_t ForeColor() const { return foreColor_; }
    void SetForeColor(uint32_t color) override;

    // Painting off while rows are added, and on again with one repaint.
    void SetRedraw(bool on);

    // Raised for a click on a column header (its 1-based Index).
    std::function<void(ColumnHeader&)> ColumnClick;
    // Raised when a row is clicked (either button; also the current one) and
    // when the user moves the current row with the keys; before DblClick.
    std::function<void(ListItem&)> ItemClick;

private:
    friend class ::ListItem;
    friend class ::ColumnHeader;
    friend class ::ColumnHeaders;
    friend class ::ListItems;
    friend class ::ListModel;
    friend class ::ListTable;
    ListView(Container& container, ListTable* widget, const QString& name, int index);
    void dblClick() { raiseDblClick(); }
    void flush() const;
    void sortNow();
    int sortedPosition(const ListItem& item) const;
    const QString& columnText(const ListItem& item, int column) const;
    void rowChanged(const ListItem& item);
    void columnsChanged();
    void setColumnPixels(int column, int pixels);
    int contentWidth(int column) const;
    int headerWidth(int column) const;
    LRESULT controlMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void onCurrentChanged(int row);

    ListTable* table_;
    ListModel* model_;
    ::ColumnHeaders columns_;
    ::ListItems items_;
    ::ImageList* smallIcons_ = nullptr;
    ::ImageList* icons_ = nullptr;
    int view_ = lvwReport;
    bool sorted_ = false;
    int sortKey_ = 0;
    int sortOrder_ = lvwAscending;
    bool fullRowSelect_ = true;
    bool hideSelection_ = true;
    bool hoverSelection_ = false;
    uint32_t backColor_ = 0x80000005;
    uint32_t foreColor_ = 0x80000008;
    int byKeys_ = 0;    // the current row is being moved with the keys
};
