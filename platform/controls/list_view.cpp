/*
 * Implements a multi-column list on a Qt table view: vectors here own the items and columns, and a
 * table model reads them on demand. Rows appended to an unsorted list stay unknown to the view
 * until flush() announces them in one batch, so code that needs the view's selection, scrolling or
 * hit testing flushes first. Item texts and icons sit in shared tables and the items hold only
 * their numbers, 0 standing for none. Insertions, removals, resets and sorts run through the
 * model's wrappers, which keep the view in step with the vectors.
 */
#include "platform/controls/list_view.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <array>

#include "platform/controls/control_errors.h"
#include "platform/controls/image_list.h"
#include "platform/controls/ole_color.h"

namespace {
const QString kSource = QStringLiteral("ListView");
constexpr int kDefaultColumnPixels = 96;
constexpr int kCellMargin = 12;     // text padding of a cell, both sides together
constexpr int kIconRoom = 20;       // a small icon and its gap in the first column
} // namespace

// The rows as the table sees them. Rows added at the end are announced in one
// batch (when the view next needs them), so that filling a large list costs
// one insertion for the view instead of one per row.
class ListModel : public QAbstractTableModel {
public:
    explicit ListModel(ListView& list) : list_(list) {}

    // Counts only the announced rows; the items vector may already be longer.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : committed; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        // There is at least one column, so a list without column headers still shows the items'
        // main text.
        return parent.isValid() ? 0 : qMax(1, list_.columns_.Count());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= committed)
            return {};
        const ListItem& item = *list_.items_.items_[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return list_.columnText(item, index.column());
        case Qt::DecorationRole:
            if (index.column() == 0)
                return iconFor(item.SmallIcon());
            return {};
        case Qt::TextAlignmentRole:
            return alignment(index.column());
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The single column shown when no headers exist has no title.
        if (orientation != Qt::Horizontal || section >= list_.columns_.Count())
            return {};
        if (role == Qt::DisplayRole)
            return list_.columns_(section + 1).Text();
        if (role == Qt::TextAlignmentRole)
            return alignment(section);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // Announces the rows added since the last time.
    void commit()
    {
        // With 100 rows announced and 150 held, this announces rows 100 to 149 as one insertion.
        // The items are already in the vector; the view sees the count change only between the
        // begin and end calls, because rowCount() reports committed.
        const int total = list_.items_.Count();
        if (committed < total) {
            beginInsertRows({}, committed, total - 1);
            committed = total;
            endInsertRows();
        }
    }
    void insertAt(int row)
    {
        // The caller must have flushed and put the item into the vector already; only the count is
        // raised here.
        beginInsertRows({}, row, row);
        ++committed;
        endInsertRows();
    }
    // Call this before the item leaves the vector and endRemove() after it, with no unannounced
    // rows pending.
    void beginRemove(int row) { beginRemoveRows({}, row, row); }
    void endRemove()
    {
        --committed;
        endRemoveRows();
    }
    void reset(std::function<void()> change)
    {
        // The change must happen between the two calls. All rows count as announced afterwards,
        // pending ones included, and the view forgets its selection and current row.
        beginResetModel();
        change();
        committed = list_.items_.Count();
        endResetModel();
    }
    void rowChanged(int row)
    {
        // An unannounced row needs no signal, since the view reads its data once it is announced.
        if (row < committed)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    void clearIcons() { icons_.clear(); }

    // Reorders the rows, keeping selection and current row on their items.
    void reorder(std::function<void()> sort)
    {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        // Selection and current row are held as persistent indexes, which name positions. Each is
        // tied to its item here and pointed at the item's new position after the sort. The
        // pointers stay valid because sorting moves only the owning pointers, not the items.
        std::vector<ListItem*> items;
        items.reserve(size_t(before.size()));
        for (const QModelIndex& i : before)
            items.push_back(i.row() < committed ? list_.items_.items_[size_t(i.row())].get() : nullptr);
        // The callback must also renumber the items: the mapping below relies on Index(). An item
        // that moves from index 3 to index 1 has its persistent row changed from 2 to 0.
        sort();
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            after.append(items[size_t(i)] ? index(items[size_t(i)]->Index() - 1, before[i].column()) : QModelIndex());
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    int committed = 0;

private:
    QVariant alignment(int column) const
    {
        if (column >= list_.columns_.Count())
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        switch (list_.columns_(column + 1).Alignment()) {
        case lvwColumnRight: return int(Qt::AlignRight | Qt::AlignVCenter);
        case lvwColumnCenter: return int(Qt::AlignHCenter | Qt::AlignVCenter);
        default: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }

    QVariant iconFor(const Variant& which) const
    {
        const ImageList* images = list_.smallIcons_;
        if (!images || which.isEmpty() || which.isNull())
            return {};
        const QString key = which.isText() ? which.toString() : QStringLiteral("#%1").arg(which.toLong());
        auto it = icons_.find(key);
        if (it == icons_.end()) {
            const QImage picture = which.isText() ? images->PictureOf(which.toString()) : images->PictureOf(int(which.toLong()));
            // A picture that is not found is cached as a null pixmap, so the image list is asked
            // once for each key until clearIcons().
            it = icons_.insert(key, picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
        }
        return it->isNull() ? QVariant() : QVariant(*it);
    }

    ListView& list_;
    mutable QHash<QString, QPixmap> icons_;
};

// The table: clicks and keys become ItemClick, DblClick; a click beside the
// rows takes the selection mark away but keeps the current row.
class ListTable : public QTableView {
public:
    explicit ListTable(QWidget* parent) : QTableView(parent)
    {
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setWordWrap(false);
        // Tab moves the focus out of the list instead of from cell to cell.
        setTabKeyNavigation(false);
        setCornerButtonEnabled(false);
        verticalHeader()->hide();
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // Rows share one fixed height taken from the font, so none has to be measured.
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
        horizontalHeader()->setHighlightSections(false);
        horizontalHeader()->setStretchLastSection(false);
        horizontalHeader()->setSectionsClickable(true);
        horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setShowGrid(false);
    }

    // Set by the ListView's constructor and nulled by its destructor, so the handlers test it
    // before use.
    ListView* list = nullptr;

protected:
    void mousePressEvent(QMouseEvent* ev) override
    {
        const QModelIndex index = indexAt(ev->pos());
        if (!index.isValid()) {
            // The base handler is skipped here, so the focus has to be set by hand.
            // clearSelection() leaves the current index alone, unlike clear().
            if (selectionModel())
                selectionModel()->clearSelection();
            setFocus(Qt::MouseFocusReason);
            ev->accept();
            return;
        }
        // The base class goes first, so the row is already current when ItemClick runs. ItemClick
        // is raised for a click on the row that is already current too, which a signal about row
        // changes would miss.
        QTableView::mousePressEvent(ev);
        if (list && (ev->button() == Qt::LeftButton || ev->button() == Qt::RightButton) && list->ItemClick
            && index.row() < list->items_.Count())
            list->ItemClick(*list->items_.items_[size_t(index.row())]);
    }

    void mouseDoubleClickEvent(QMouseEvent* ev) override
    {
        QTableView::mouseDoubleClickEvent(ev);
        // The position is not looked at, so a double click beside the rows counts as well.
        if (list && ev->button() == Qt::LeftButton)
            list->dblClick();
    }

    void keyPressEvent(QKeyEvent* ev) override
    {
        if (!list) {
            QTableView::keyPressEvent(ev);
            return;
        }
        // While this is above zero, onCurrentChanged() knows that a key moved the current row and
        // raises ItemClick. Being a counter, it also survives key events nested in one another.
        ++list->byKeys_;
        QTableView::keyPressEvent(ev);
        --list->byKeys_;
    }

    // A list of rows: Home and End go to the first and the last row, as
    // Ctrl+Home and Ctrl+End do in a table.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        if (action == MoveHome || action == MoveEnd)
            modifiers |= Qt::ControlModifier;
        return QTableView::moveCursor(action, modifiers);
    }
};

// ---- ListItem ----

const QString& ListItem::Text() const
{
    return list_->items_.text(text_);
}

void ListItem::SetText(const QString& text)
{
    text_ = list_->items_.textNumber(text);
    list_->rowChanged(*this);
}

QString ListItem::SubItems(int index) const
{
    // Sub-items run from 1 to the column count less one: with three columns 1 and 2 are valid, and
    // with no columns none is.
    if (index < 1 || index >= qMax(1, list_->columns_.Count()))
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);
    // The array grows only on writing, so a sub-item that was never set reads as empty.
    return index <= sub_.size() ? list_->items_.text(sub_[index - 1]) : QString();
}

void ListItem::SetSubItems(int index, const QString& text)
{
    if (index < 1 || index >= qMax(1, list_->columns_.Count()))
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);
    if (sub_.size() < index) {
        // Room for every column at once, not grown column by column.
        sub_.reserve(qMax(index, list_->columns_.Count() - 1));
        // Skipped sub-items get 0, the number of the empty text.
        while (sub_.size() < index)
            sub_.append(0);
    }
    sub_[index - 1] = list_->items_.textNumber(text);
    list_->rowChanged(*this);
}

const Variant& ListItem::SmallIcon() const
{
    return list_->items_.icon(smallIcon_);
}

void ListItem::SetSmallIcon(const Variant& icon)
{
    smallIcon_ = list_->items_.iconNumber(icon);
    list_->rowChanged(*this);
}

const Variant& ListItem::Icon() const
{
    return list_->items_.icon(icon_);
}

void ListItem::SetIcon(const Variant& icon)
{
    // The table draws only the small icon, so no row needs repainting.
    icon_ = list_->items_.iconNumber(icon);
}

bool ListItem::Selected() const
{
    // The item may not be announced yet, and the selection model knows only announced rows.
    list_->flush();
    return list_->table_->selectionModel()->isRowSelected(index_ - 1, {});
}

void ListItem::SetSelected(bool selected)
{
    list_->flush();
    QItemSelectionModel* sel = list_->table_->selectionModel();
    const QModelIndex index = list_->model_->index(index_ - 1, 0);
    // Selecting also makes the row current and replaces any other selection. Deselecting removes
    // only the mark: the row stays current, so SelectedItem() still returns it.
    if (selected)
        sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        sel->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

void ListItem::EnsureVisible()
{
    list_->flush();
    list_->table_->scrollTo(list_->model_->index(index_ - 1, 0));
}

// ---- Columns ----

void ColumnHeader::SetText(const QString& text)
{
    text_ = text;
    emit list_->model_->headerDataChanged(Qt::Horizontal, index_ - 1, index_ - 1);
}

float ColumnHeader::Width() const
{
    // The header's section size is the only store of the width, so a column the user has dragged
    // reports its new width.
    return float(list_->table_->horizontalHeader()->sectionSize(index_ - 1) * list_->container().unitsPerPixelX());
}

void ColumnHeader::SetWidth(float width)
{
    if (width < 0)
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);
    list_->setColumnPixels(index_ - 1, UnitsToPixels(width, list_->container().unitsPerPixelX()));
}

void ColumnHeader::SetAlignment(int alignment)
{
    alignment_ = alignment;
    // The cells ask for their alignment when they are painted, so a repaint is enough.
    list_->table_->viewport()->update();
}

ColumnHeader& ColumnHeaders::Add(int index, const QString& key, const QString& text, float width, int alignment)
{
    const int count = Count();
    // Raises its errors before anything changes, and turns index 0 into the position after the
    // last column.
    index = ctlerr::InsertPosition(columns_, index, key, kSource);
    auto column = std::make_unique<ColumnHeader>();
    ColumnHeader& ref = *column;
    column->list_ = &list_;
    column->key_ = key;
    column->text_ = text;
    column->alignment_ = alignment;
    // The reset below does not tell the header which column is new, so the widths are saved by
    // position and set again afterwards. Widths 50 and 80 with a default column added at index 2
    // become 50, 96 and 80.
    std::vector<int> widths;
    QHeaderView* header = list_.table_->horizontalHeader();
    for (int i = 0; i < count; ++i)
        widths.push_back(header->sectionSize(i));
    // A negative width asks for the default.
    const int pixels = width < 0 ? kDefaultColumnPixels : UnitsToPixels(width, list_.container().unitsPerPixelX());
    widths.insert(widths.begin() + (index - 1), pixels);
    // A reset rather than a column insertion, because the model shows one column even when there
    // are none: adding the first leaves its column count at 1.
    list_.model_->reset([&] {
        columns_.insert(columns_.begin() + (index - 1), std::move(column));
        renumber();
    });
    for (size_t i = 0; i < widths.size(); ++i)
        header->resizeSection(int(i), widths[i]);
    return ref;
}

ColumnHeader& ColumnHeaders::operator()(int index) const
{
    return ctlerr::ItemAt(columns_, index, kSource);
}

ColumnHeader& ColumnHeaders::operator()(const QString& key) const
{
    return ctlerr::ItemByKey(columns_, key, kSource);
}

// The bare lookup is there for its error: a bad index must fail before the reset begins.
void ColumnHeaders::Remove(int index)
{
    (*this)(index);
    list_.model_->reset([&] {
        columns_.erase(columns_.begin() + (index - 1));
        renumber();
    });
}

void ColumnHeaders::Clear()
{
    list_.model_->reset([&] { columns_.clear(); });
}

void ColumnHeaders::renumber()
{
    for (size_t i = 0; i < columns_.size(); ++i)
        columns_[i]->index_ = int(i + 1);
}

// ---- ListItems ----

ListItem& ListItems::Add(int index, const QString& key, const QString& text, const Variant& icon, const Variant& smallIcon)
{
    const int count = Count();
    // All checks come before the first change, so a failing Add leaves no trace in the list or the
    // key table.
    if (index < 0 || index > count + 1)
        ctlerr::Fail(ctlerr::IndexOutOfBounds, kSource);
    ctlerr::CheckKey(key, kSource);
    // Worked out once and used for both the lookup and the insertion.
    const uint32_t keyHash = key.isEmpty() ? 0 : byKey_.hashOf(key);
    if (!key.isEmpty() && byKey_.find(key, keyHash))
        ctlerr::Fail(ctlerr::KeyNotUnique, kSource);
    auto item = std::make_unique<ListItem>();
    ListItem& ref = *item;
    item->list_ = &list_;
    item->key_ = key;
    item->text_ = textNumber(text);
    item->icon_ = iconNumber(icon);
    item->smallIcon_ = iconNumber(smallIcon);
    if (!key.isEmpty())
        byKey_.insert(keyHash, &ref);

    // In a sorted list the requested index is checked but then gives way to the sorted position.
    int pos = index == 0 ? count : index - 1;
    if (list_.sorted_)
        pos = list_.sortedPosition(ref);
    // The cheap path for filling a list. The first row of a batch finds every earlier row
    // announced and schedules one flush() for when the event loop runs next; later rows find the
    // batch already open. Adding 1000 rows to an empty list with no flush between costs one timer
    // and one insertion for the view.
    if (pos == count && !list_.sorted_) {
        items_.push_back(std::move(item));
        ref.index_ = count + 1;
        // Announced to the view later, together with the rows that follow.
        if (list_.model_->committed == count)
            QTimer::singleShot(0, list_.table_, [l = &list_] { l->flush(); });
        return ref;
    }
    // Pending rows must be announced before the vector shifts, or the view's row numbers would no
    // longer match it.
    list_.flush();
    items_.insert(items_.begin() + pos, std::move(item));
    // Rows before the position keep their numbers. This precedes the announcement because the view
    // may read the items as soon as it hears of the row.
    renumber(pos);
    list_.model_->insertAt(pos);
    return ref;
}

ListItem& ListItems::operator()(int index) const
{
    if (index < 1 || index > Count())
        ctlerr::Fail(ctlerr::IndexOutOfBounds, kSource);
    return *items_[size_t(index - 1)];
}

ListItem& ListItems::operator()(const QString& key) const
{
    ListItem* item = Find(key);
    if (!item)
        ctlerr::Fail(ctlerr::ElementNotFound, kSource);
    return *item;
}

ListItem& ListItems::Item(const Variant& indexOrKey) const
{
    // A text is taken as a key and anything else as a 1-based number, so the text "3" is not index
    // 3.
    if (indexOrKey.isText())
        return (*this)(indexOrKey.toString());
    return (*this)(int(indexOrKey.toLong()));
}

ListItem* ListItems::Find(const QString& key) const
{
    // An empty key means that the item has none, so it finds nothing.
    return key.isEmpty() ? nullptr : byKey_.find(key, byKey_.hashOf(key));
}

void ListItems::Remove(int index)
{
    // Raises the error for a bad index before anything is touched.
    ListItem& item = (*this)(index);
    list_.flush();
    // The view is told while the item still exists, and the key is taken from the item before
    // erase() destroys it.
    list_.model_->beginRemove(index - 1);
    if (!item.key_.isEmpty())
        byKey_.remove(item.key_, byKey_.hashOf(item.key_));
    items_.erase(items_.begin() + (index - 1));
    renumber(index - 1);
    list_.model_->endRemove();
}

void ListItems::Remove(const QString& key)
{
    Remove((*this)(key).Index());
}

void ListItems::Clear()
{
    // The shared texts can go only together with the items, whose numbers point into them.
    list_.model_->reset([&] {
        byKey_.clear();
        items_.clear();
        clearTexts();
    });
}

void ListItems::Reserve(int rows)
{
    // Only saves later reallocations; the rows and the view do not change.
    if (rows <= Count())
        return;
    items_.reserve(size_t(rows));
    byKey_.reserve(size_t(rows));
}

uint32_t ListItems::textNumber(const QString& text)
{
    // Equal texts share one number, so a value repeated on thousands of rows is stored once.
    // Replacing an item's text does not free the old entry; clearTexts() does.
    if (text.isEmpty())
        return 0;
    const uint32_t hash = textNumbers_.hashOf(text);
    if (const uint32_t known = textNumbers_.find(text, hash))
        return known;
    const uint32_t number = uint32_t(texts_.size());
    texts_.push_back(text);
    textNumbers_.insert(hash, number);
    return number;
}

void ListItems::clearTexts()
{
    // Entry 0 stays, since it stands for no text and no icon. Call this only when no items are
    // left, because their numbers would point past the end.
    texts_.resize(1);
    textNumbers_.clear();
    icons_.resize(1);
    // The remembered numbers refer to icons just dropped. The next slot to fill may stay where it
    // is, as any slot will do.
    recentIcons_.fill(0);
}

uint32_t ListItems::iconNumber(const Variant& icon)
{
    if (icon.isEmpty())
        return 0;
    // Only the latest few icons are compared, which keeps adding rows cheap. An icon that has
    // dropped out of this ring is stored again under a new number, which costs memory but shows
    // the same picture. Slots holding 0 are unused.
    for (const uint32_t n : recentIcons_)
        if (n && icons_[n] == icon)
            return n;
    const uint32_t number = uint32_t(icons_.size());
    icons_.push_back(icon);
    recentIcons_[nextRecent_] = number;
    // Wraps round, so the oldest entry is the next to be replaced.
    nextRecent_ = (nextRecent_ + 1) % recentIcons_.size();
    return number;
}

void ListItems::renumber(int from)
{
    // Takes a 0-based position, while the numbers it writes are 1-based.
    for (size_t i = size_t(qMax(0, from)); i < items_.size(); ++i)
        items_[i]->index_ = int(i + 1);
}

// ---- ListView ----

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
