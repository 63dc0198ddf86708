#include "platform/controls/list_view.h"

#include <QHash>
#include <QHeaderView>
#include <QTimer>

#include <algorithm>
#include <array>

#include "platform/controls/control_errors.h"
#include "platform/controls/image_list.h"
#include "platform/controls/list_model.h"
#include "platform/controls/list_table.h"
#include "platform/controls/ole_color.h"

namespace {
const QString kSource = QStringLiteral("ListView");
constexpr int kCellMargin = 12;     // text padding of a cell, both sides together
constexpr int kIconRoom = 20;       // a small icon and its gap in the first column
} // namespace

ListView::ListView(Container& container, const QString& name, int index)
    : ListView(container, new ListTable(container.clientWidget()), name, index)
{
}

ListView::ListView(Container& container, ListTable* widget, const QString& name, int index)
    : Control(container, widget, name, index), table_(widget), model_(new ListModel(*this)), columns_(*this), items_(*this)
{
    // As a child of the table, the model is deleted with it.
    model_->setParent(table_);
    table_->setModel(model_);
    table_->list = this;
    // Qt delivers mouse input to the viewports of the table and its header, not to the outer
    // widgets, so both are registered.
    addInputPart(table_->viewport());
    addInputPart(table_->horizontalHeader()->viewport());
    QObject::connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, table_, [this](int section) {
        // A click on the column shown without any headers has no ColumnHeader to report.
        if (ColumnClick && section < columns_.Count())
            ColumnClick(columns_(section + 1));
    });
    // This must follow setModel(), which creates the selection model used here.
    QObject::connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, table_,
                     [this](const QModelIndex& current, const QModelIndex&) { onCurrentChanged(current.row()); });
    SetControlMessageHandler(hWnd(), [this](UINT m, WPARAM w, LPARAM l) { return controlMessage(m, w, l); });
    SetHideSelection(true);
}

ListView::~ListView()
{
    // The handler captured this object, as did the connections cut below; header clicks and row
    // changes must not reach it once it is gone.
    SetControlMessageHandler(hWnd(), {});
    if (table_) {
        table_->list = nullptr;
        QObject::disconnect(table_->selectionModel(), nullptr, table_, nullptr);
        QObject::disconnect(table_->horizontalHeader(), nullptr, table_, nullptr);
    }
}

void ListView::flush() const
{
    // Does nothing when no rows are pending. It is const so that getters such as SelectedItem()
    // can call it.
    model_->commit();
}

const QString& ListView::columnText(const ListItem& item, int column) const
{
    // Column 0 is the item's main text and column n is sub-item n, stored at n - 1. Columns the
    // item has no entry for give text 0, the empty one.
    if (column == 0)
        return items_.text(item.text_);
    return items_.text(column <= item.sub_.size() ? item.sub_[column - 1] : 0);
}

void ListView::rowChanged(const ListItem& item)
{
    model_->rowChanged(item.index_ - 1);
}

int ListView::sortedPosition(const ListItem& item) const
{
    // After the rows that sort equal, as a stable sort would place it.
    const auto& v = items_.items_;
    const QString text = columnText(item, sortKey_);
    // A binary search, so the rows must already be in order for the current key and direction.
    // Adding "b" to "a", "B", "c" gives position 2, after its equal.
    auto it = std::upper_bound(v.begin(), v.end(), text, [&](const QString& t, const std::unique_ptr<ListItem>& other) {
        const int c = QString::compare(t, columnText(*other, sortKey_), Qt::CaseInsensitive);
        return sortOrder_ == lvwDescending ? c > 0 : c < 0;
    });
    return int(it - v.begin());
}

void ListView::sortNow()
{
    // reorder() can only map announced rows, so the pending ones are announced first.
    flush();
    model_->reorder([this] {
        auto& v = items_.items_;
        const int key = sortKey_;
        const bool descending = sortOrder_ == lvwDescending;
        // Stable, so rows with equal texts keep their order and sorting by one column after
        // another refines the result.
        std::stable_sort(v.begin(), v.end(), [&](const std::unique_ptr<ListItem>& a, const std::unique_ptr<ListItem>& b) {
            const int c = QString::compare(columnText(*a, key), columnText(*b, key), Qt::CaseInsensitive);
            return descending ? c > 0 : c < 0;
        });
        // reorder() reads the new indexes as soon as this callback returns.
        items_.renumber();
    });
}

void ListView::SetSorted(bool sorted)
{
    sorted_ = sorted;
    // Switching sorting off leaves the rows in their present order.
    if (sorted)
        sortNow();
}

void ListView::SetSortKey(int column)
{
    if (column < 0)
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);
    // Key 0 is the main text and 1 the first sub-item. There is no upper limit: past the last
    // sub-item all texts compare as empty and the order does not change.
    sortKey_ = column;
    if (sorted_)
        sortNow();
}

void ListView::SetSortOrder(int order)
{
    if (order != lvwAscending && order != lvwDescending)
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);
    sortOrder_ = order;
    if (sorted_)
        sortNow();
}

void ListView::SetSmallIcons(::ImageList* list)
{
    smallIcons_ = list;
    // The cached pixmaps came from the previous image list.
    model_->clearIcons();
    table_->viewport()->update();
}

ListItem* ListView::SelectedItem() const
{
    flush();
    // This is the current row, which remains after a click beside the rows has taken the selection
    // mark away.
    const QModelIndex current = table_->selectionModel()->currentIndex();
    if (!current.isValid() || current.row() >= items_.Count())
        return nullptr;
    return items_.items_[size_t(current.row())].get();
}

void ListView::SetSelectedItem(ListItem* item)
{
    // For null, clear() drops the current index as well as the mark, so SelectedItem() then
    // returns null.
    if (item)
        item->SetSelected(true);
    else
        table_->selectionModel()->clear();
}

ListItem* ListView::FindItem(const QString& text, int where, int start, int match) const
{
    const auto& v = items_.items_;
    const auto matches = [&](const QString& candidate) {
        return match == lvwPartial ? candidate.startsWith(text, Qt::CaseInsensitive)
                                   : candidate.compare(text, Qt::CaseInsensitive) == 0;
    };
    // Searches the vector itself, so unannounced rows are found without a flush. The start is
    // 1-based: 3 begins at v[2], and anything below 1 begins at the first item.
    for (size_t i = size_t(qMax(1, start) - 1); i < v.size(); ++i) {
        const ListItem& item = *v[i];
        bool hit = false;
        if (where == lvwTag)
            hit = matches(item.tag_);
        else if (where == lvwSubItem)
            hit = std::any_of(item.sub_.begin(), item.sub_.end(), [&](uint32_t t) { return matches(items_.text(t)); });
        else
            hit = matches(items_.text(item.text_));
        if (hit)
            return v[i].get();
    }
    return nullptr;
}

ListItem* ListView::HitTest(float x, float y) const
{
    flush();
    const QPoint px(UnitsToPixels(x, mouseUnitsPerPixelX()), UnitsToPixels(y, mouseUnitsPerPixelY()));
    // The viewport starts below the column headers, so the point is moved from the table's
    // coordinates into the viewport's before the lookup.
    const QModelIndex index = table_->indexAt(table_->viewport()->mapFrom(table_, px));
    if (!index.isValid() || index.row() >= items_.Count())
        return nullptr;
    return items_.items_[size_t(index.row())].get();
}

void ListView::SetFullRowSelect(bool on)
{
    fullRowSelect_ = on;
    table_->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

bool ListView::GridLines() const
{
    return table_->showGrid();
}

void ListView::SetGridLines(bool on)
{
    table_->setShowGrid(on);
}

void ListView::SetHideSelection(bool hide)
{
    hideSelection_ = hide;
    QPalette pal = table_->palette();
    // The selection itself stays. Only the colours for the inactive state change, to those of
    // ordinary cells, so the row looks unselected while it is drawn as inactive.
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 hide ? pal.color(QPalette::Active, QPalette::Base) : pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 hide ? pal.color(QPalette::Active, QPalette::Text) : pal.color(QPalette::Active, QPalette::HighlightedText));
    table_->setPalette(pal);
}

bool ListView::HideColumnHeaders() const
{
    return table_->horizontalHeader()->isHidden();
}

void ListView::SetHideColumnHeaders(bool hide)
{
    table_->horizontalHeader()->setHidden(hide);
}

void ListView::SetBackColor(uint32_t color)
{
    const QColor c = QColorFromOle(color);
    if (!c.isValid())
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);
    backColor_ = color;
    QPalette pal = table_->palette();
    pal.setColor(QPalette::Base, c);
    table_->setPalette(pal);
    // A hidden selection is painted in a copy of the background colour, so that copy has to be
    // renewed.
    SetHideSelection(hideSelection_);
}

void ListView::SetForeColor(uint32_t color)
{
    const QColor c = QColorFromOle(color);
    if (!c.isValid())
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);
    foreColor_ = color;
    QPalette pal = table_->palette();
    pal.setColor(QPalette::Text, c);
    table_->setPalette(pal);
}

void ListView::SetRedraw(bool on)
{
    table_->setUpdatesEnabled(on);
    if (on) {
        // Rows added while updates were off are announced before the repaint.
        flush();
        table_->viewport()->update();
    }
}

void ListView::setColumnPixels(int column, int pixels)
{
    table_->horizontalHeader()->resizeSection(column, qMax(0, pixels));
}

int ListView::contentWidth(int column) const
{
    // Every text is first measured roughly, as the sum of its characters'
    // widths; the widest few are then measured exactly. Kerning moves a
    // text's width by a pixel or two at most, so the widest is among them.
    const QFontMetrics fm(table_->font());
    // Widths are measured on first use and -1 marks those not measured yet. Characters beyond the
    // array go into the hash, which keeps the common ones to a plain array access.
    std::array<int, 0x250> charWidths;
    charWidths.fill(-1);
    QHash<char16_t, int> otherWidths;
    const auto rough = [&](const QString& text) {
        int w = 0;
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u < charWidths.size()) {
                if (charWidths[u] < 0)
                    charWidths[u] = fm.horizontalAdvance(c);
                w += charWidths[u];
            } else {
                auto it = otherWidths.find(u);
                if (it == otherWidths.end())
                    it = otherWidths.insert(u, fm.horizontalAdvance(c));
                w += *it;
            }
        }
        return w;
    };
    // The roughly widest few so far, in a heap with the narrowest of them on top.
    constexpr size_t kExact = 16;
    // The pointers refer to entries of the shared text table, which does not grow during this
    // loop.
    std::vector<std::pair<int, const QString*>> candidates;
    candidates.reserve(kExact + 1);
    const auto wider = [](const auto& a, const auto& b) { return a.first > b.first; };
    // A text that many rows show is measured once.
    std::vector<bool> seen(items_.texts_.size());
    // Text 0 is empty and cannot be the widest.
    seen[0] = true;
    for (const auto& item : items_.items_) {
        uint32_t t = 0;
        if (column == 0)
            t = item->text_;
        else if (column <= item->sub_.size())
            t = item->sub_[column - 1];
        if (seen[t])
            continue;
        seen[t] = true;
        const int w = rough(items_.text(t));
        // Once the heap is full, a text no wider than its narrowest entry cannot get in. With 40
        // on top, a rough width of 40 is skipped and 41 replaces the top.
        if (candidates.size() == kExact && w <= candidates.front().first)
            continue;
        candidates.push_back({w, &items_.text(t)});
        std::push_heap(candidates.begin(), candidates.end(), wider);
        if (candidates.size() > kExact) {
            // Moves the narrowest entry to the back, where it can be dropped.
            std::pop_heap(candidates.begin(), candidates.end(), wider);
            candidates.pop_back();
        }
    }
    int widest = 0;
    for (const auto& t : candidates)
        widest = qMax(widest, fm.horizontalAdvance(*t.second));
    // A widest text of 100 pixels gives 112, or 132 in the first column with an image list set,
    // whether or not any row has an icon. An empty column still gets its margin.
    int width = widest + kCellMargin;
    if (column == 0 && smallIcons_)
        width += kIconRoom;
    return width;
}

int ListView::headerWidth(int column) const
{
    const QFontMetrics fm(table_->horizontalHeader()->font());
    // A title of 40 pixels gives 56.
    return fm.horizontalAdvance(columns_(column + 1).Text()) + kCellMargin + 4;
}

LRESULT ListView::controlMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The column number is 0-based here, unlike the indexes of ColumnHeaders. 0 is the answer for
    // a bad column or an unknown message.
    const int column = int(wParam);
    if (column < 0 || column >= columns_.Count())
        return 0;
    QHeaderView* header = table_->horizontalHeader();
    switch (msg) {
    case LVM_GETCOLUMNWIDTH:
        return header->sectionSize(column);
    case LVM_SETCOLUMNWIDTH: {
        int pixels = int(lParam);
        // The two automatic modes are negative constants, so they have to be tested before other
        // negative widths are refused.
        if (lParam == LVSCW_AUTOSIZE) {
            pixels = contentWidth(column);
        } else if (lParam == LVSCW_AUTOSIZE_USEHEADER) {
            pixels = qMax(contentWidth(column), headerWidth(column));
            if (column == columns_.Count() - 1) {
                // The last column reaches at least to the list's right edge.
                int left = 0;
                for (int i = 0; i < column; ++i)
                    left += header->sectionSize(i);
                // With earlier columns of 100 and 80 pixels in a viewport of 300, the last column
                // gets at least 120.
                pixels = qMax(pixels, table_->viewport()->width() - left);
            }
        } else if (pixels < 0) {
            return 0;
        }
        setColumnPixels(column, pixels);
        return 1;
    }
    default:
        return 0;
    }
}

void ListView::onCurrentChanged(int row)
{
    // Only moves made by keys are reported here. mousePressEvent() reports clicks itself, and
    // changes made by the program stay silent. The row is -1 when nothing is current.
    if (byKeys_ > 0 && ItemClick && row >= 0 && row < items_.Count())
        ItemClick(*items_.items_[size_t(row)]);
}
