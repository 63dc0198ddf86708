#pragma once

#include <QString>

#include <functional>

#include "platform/controls/list_columns.h"
#include "platform/controls/list_item.h"
#include "platform/controls/list_items.h"
#include "platform/forms/control.h"
#include "platform/runtime/variant.h"

class ImageList;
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

// Column widths by message: wParam the 0-based column, lParam the width in
// pixels or one of the auto-size values (to the contents; to the wider of the
// contents and the header, and for the last column at least to the list's edge).
constexpr UINT LVM_GETCOLUMNWIDTH = 0x101D;
constexpr UINT LVM_SETCOLUMNWIDTH = 0x101E;
constexpr LPARAM LVSCW_AUTOSIZE = -1;
constexpr LPARAM LVSCW_AUTOSIZE_USEHEADER = -2;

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
