/*
 * Implements a tree control on a QTreeWidget, with a Node object beside each widget item.
 * TreeNodes owns the Nodes in the order added, the widget holds the items, and byItem_ leads from
 * an item back to its Node; adding and removing must keep the vector, both lookup tables and the
 * widget in step. Widget signals arrive in onCurrentChanged, onCollapsed and onExpanded, which
 * call the program's callbacks. Above zero, quiet_ holds back NodeClick there and building_ holds
 * back Expand and Collapse; mouse clicks raise NodeClick from the widget's press handler instead.
 */
#include "platform/controls/tree_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

#include "platform/controls/context_menu_key.h"
#include "platform/controls/control_errors.h"
#include "platform/controls/image_list.h"
#include "platform/controls/ole_color.h"

namespace {
const QString kSource = QStringLiteral("TreeView");
// Pixels per tree level. The widget's indentation and the column arithmetic in drawBranches must
// use the same value.
constexpr int kIndent = 19;

// Tells whether a vertical line has to go on below this item's row. The casts are there because
// Qt's index lookups take non-const pointers; the item is not changed.
bool hasNextSibling(const QTreeWidgetItem* item)
{
    if (const QTreeWidgetItem* p = item->parent())
        return p->indexOfChild(const_cast<QTreeWidgetItem*>(item)) < p->childCount() - 1;
    const QTreeWidget* tree = item->treeWidget();
    return tree && tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) < tree->topLevelItemCount() - 1;
}
} // namespace

// The tree's widget: draws the lines and +/- boxes itself and turns clicks into
// NodeClick; a right-button press marks the drop-highlighted node instead of
// selecting.
class TreeWidget : public QTreeWidget {
public:
    explicit TreeWidget(QWidget* parent) : QTreeWidget(parent)
    {
        setColumnCount(1);
        header()->hide();
        setSelectionMode(QAbstractItemView::SingleSelection);
        setIndentation(kIndent);
        setUniformRowHeights(true);
        setExpandsOnDoubleClick(true);
        setAllColumnsShowFocus(false);
    }

    // Null until the TreeView constructor sets it, and again once the TreeView destructor has run.
    TreeView* tree = nullptr;

protected:
    // rect is the strip left of the item, one kIndent wide per level, with the item's own column
    // at its right end. For a strip from x = 0 to 37 (two levels), right is 38, cx is 38 - 19 + 9
    // = 28, and the parent's column lies at 28 - 19 = 9.
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override
    {
        QTreeWidgetItem* item = itemFromIndex(index);
        // A top-level row has an empty strip when the root is not decorated, so it gets neither
        // lines nor a box.
        if (!item || !tree || rect.width() < kIndent)
            return;
        painter->save();
        int right = rect.right() + 1;
        const int midY = rect.top() + rect.height() / 2;
        QPen dots(palette().color(QPalette::Dark));
        dots.setStyle(Qt::DotLine);
        painter->setPen(dots);
        const int cx = right - kIndent + kIndent / 2;
        if (tree->lines_) {
            // The vertical line starts at mid-height just for the first top-level row, which has
            // nothing above to join, and stops at mid-height for a last sibling.
            const bool above = item->parent() || indexOfTopLevelItem(item) > 0;
            painter->drawLine(cx, above ? rect.top() : midY, cx, hasNextSibling(item) ? rect.bottom() : midY);
            painter->drawLine(cx, midY, right - 2, midY);
            int col = cx - kIndent;
            // An ancestor with a later sibling needs its line carried through this row. Each level
            // up is one column further left; the loop ends at the strip's edge, as a top-level
            // ancestor has no column when the root is not decorated.
            for (QTreeWidgetItem* a = item->parent(); a && col >= rect.left(); a = a->parent(), col -= kIndent)
                if (hasNextSibling(a))
                    painter->drawLine(col, rect.top(), col, rect.bottom());
        }
        if (tree->buttons_ && item->childCount() > 0) {
            const QRect box(cx - 4, midY - 4, 8, 8);
            painter->setPen(palette().color(QPalette::Dark));
            // Filled after the dotted lines are drawn, which would otherwise run through the box.
            painter->fillRect(box, palette().color(QPalette::Base));
            painter->drawRect(box);
            painter->setPen(palette().color(QPalette::Text));
            painter->drawLine(box.left() + 2, midY, box.right() - 2, midY);
            // The vertical stroke turns the minus into a plus while the branch is closed.
            if (!item->isExpanded())
                painter->drawLine(cx, box.top() + 2, cx, box.bottom() - 2);
        }
        painter->restore();
    }

    void mousePressEvent(QMouseEvent* ev) override
    {
        QTreeWidgetItem* item = itemAt(ev->pos());
        if (ev->button() == Qt::RightButton) {
            // The base class is not called for a right press, so the selection stays where it is.
            tree->SetDropHighlight(item ? tree->nodeOf(item) : nullptr);
            ev->accept();
            return;
        }
        // Anywhere on the row counts, but a press on the +/- box only opens
        // or closes the branch (Collapse tells of a selection that moves).
        const bool wasExpanded = item && item->isExpanded();
        // The press can change the current item, and onCurrentChanged would then raise NodeClick
        // too. Holding that back leaves the check below as the one source, which also covers a
        // click on the node already selected.
        ++tree->quiet_;
        QTreeWidget::mousePressEvent(ev);
        --tree->quiet_;
        // A press on the +/- box shows up as a changed state: expanded before and collapsed after,
        // or the reverse, makes onNode false.
        const bool onNode = item && item->isExpanded() == wasExpanded && currentItem() == item;
        if (ev->button() == Qt::LeftButton && onNode) {
            if (Node* node = tree->nodeOf(item); node && tree->NodeClick)
                tree->NodeClick(*node);
        }
    }

    void mouseReleaseEvent(QMouseEvent* ev) override
    {
        if (ev->button() == Qt::RightButton) {
            tree->SetDropHighlight(nullptr);
            ev->accept();
            return;
        }
        QTreeWidget::mouseReleaseEvent(ev);
    }

    void mouseDoubleClickEvent(QMouseEvent* ev) override
    {
        if (ev->button() != Qt::LeftButton) {
            ev->accept();
            return;
        }
        // Only quiet_ goes up here, not building_, so a branch toggled by the double click still
        // raises Expand or Collapse.
        ++tree->quiet_;
        QTreeWidget::mouseDoubleClickEvent(ev);
        --tree->quiet_;
    }

    void focusInEvent(QFocusEvent* ev) override
    {
        // Qt makes the first item current on focus when none is: not a NodeClick.
        ++tree->quiet_;
        QTreeWidget::focusInEvent(ev);
        --tree->quiet_;
    }

    void keyPressEvent(QKeyEvent* ev) override
    {
        if (IsContextMenuKey(ev)) {
            // A first press sets the flag and an auto-repeated press clears it; the release
            // handler opens the menu only while it is set.
            menuKeyDown_ = !ev->isAutoRepeat();
            ev->accept();
            return;
        }
        QTreeWidget::keyPressEvent(ev);
    }

    // The context menu at the selected node, as a right click there.
    void keyReleaseEvent(QKeyEvent* ev) override
    {
        if (!ReleasesContextMenuKey(ev, menuKeyDown_)) {
            QTreeWidget::keyReleaseEvent(ev);
            return;
        }
        ev->accept();
        // Reads and resets the flag in one step. A release whose press went to another widget
        // finds it false and opens nothing.
        if (!std::exchange(menuKeyDown_, false))
            return;
        // Without a current node the menu opens near the bottom left corner of the viewport.
        QPoint at(1, viewport()->height() - 1);
        if (QTreeWidgetItem* item = currentItem()) {
            // Scroll first: the rectangle read next is in viewport coordinates and changes with
            // the scroll position.
            scrollToItem(item);
            at = visualItemRect(item).center();
        }
        RightClickAt(viewport(), at);
    }

private:
    bool menuKeyDown_ = false;   // the press of a context-menu key was seen here
};

// ---- Node ----

QString Node::Text() const
{
    // The text lives in the widget item alone; Node keeps no copy.
    return item_->text(0);
}

void Node::SetText(const QString& text)
{
    item_->setText(0, text);
}

void Node::SetImage(const Variant& image)
{
    // The stored value must change before updateIcon, which reads it to choose the picture.
    image_ = image;
    tree_->updateIcon(*this);
}

void Node::SetSelectedImage(const Variant& image)
{
    selectedImage_ = image;
    tree_->updateIcon(*this);
}

int Node::Children() const
{
    return item_->childCount();
}

Node* Node::Child() const
{
    // The widget's order decides which child is first, not the order in which the nodes were
    // added.
    return item_->childCount() ? tree_->nodeOf(item_->child(0)) : nullptr;
}

// Siblings come from the widget, so this follows the order shown, whatever the nodes' Index.
// Top-level items have no parent item, so for them the tree widget itself is asked. Returns
// nullptr at the end.
Node* Node::Next() const
{
    if (QTreeWidgetItem* p = item_->parent()) {
        const int i = p->indexOfChild(item_);
        return i + 1 < p->childCount() ? tree_->nodeOf(p->child(i + 1)) : nullptr;
    }
    QTreeWidget* w = tree_->view();
    const int i = w->indexOfTopLevelItem(item_);
    return i + 1 < w->topLevelItemCount() ? tree_->nodeOf(w->topLevelItem(i + 1)) : nullptr;
}

Node* Node::Previous() const
{
    if (QTreeWidgetItem* p = item_->parent()) {
        const int i = p->indexOfChild(item_);
        return i > 0 ? tree_->nodeOf(p->child(i - 1)) : nullptr;
    }
    QTreeWidget* w = tree_->view();
    const int i = w->indexOfTopLevelItem(item_);
    return i > 0 ? tree_->nodeOf(w->topLevelItem(i - 1)) : nullptr;
}

Node* Node::FirstSibling() const
{
    if (QTreeWidgetItem* p = item_->parent())
        return tree_->nodeOf(p->child(0));
    return tree_->nodeOf(tree_->view()->topLevelItem(0));
}

Node* Node::LastSibling() const
{
    if (QTreeWidgetItem* p = item_->parent())
        return tree_->nodeOf(p->child(p->childCount() - 1));
    QTreeWidget* w = tree_->view();
    return tree_->nodeOf(w->topLevelItem(w->topLevelItemCount() - 1));
}

Node* Node::Root() const
{
    const Node* n = this;
    while (n->parent_)
        n = n->parent_;
    // The cast is needed because the walk starts at this, which is const here; a top-level node
    // returns itself.
    return const_cast<Node*>(n);
}

QString Node::FullPath() const
{
    QString path = Text();
    // Parents are put in front while walking up: for C in B in A the path grows from C to B\C to
    // A\B\C.
    for (const Node* p = parent_; p; p = p->parent_)
        path = p->Text() + QLatin1Char('\\') + path;
    return path;
}

bool Node::Expanded() const
{
    return item_->isExpanded();
}

void Node::SetExpanded(bool expanded)
{
    // Works through the widget, whose signals lead to onExpanded and onCollapsed, so a change made
    // in code raises Expand or Collapse as well.
    item_->setExpanded(expanded);
}

bool Node::Selected() const
{
    return tree_->SelectedItem() == this;
}

// Deselecting acts only if this node is the selected one; otherwise another node would lose its
// selection.
void Node::SetSelected(bool selected)
{
    if (selected)
        tree_->selectQuietly(this);
    else if (Selected())
        tree_->selectQuietly(nullptr);
}

void Node::EnsureVisible()
{
    // The ancestors are opened before scrolling, since an item inside a closed branch has no row
    // to scroll to. Opening one raises Expand.
    for (Node* p = parent_; p; p = p->parent_)
        if (!p->item_->isExpanded())
            p->item_->setExpanded(true);
    tree_->view()->scrollToItem(item_);
}

void Node::SetBackColor(uint32_t color)
{
    backColor_ = color;
    tree_->updateColors(*this);
}

void Node::SetForeColor(uint32_t color)
{
    foreColor_ = color;
    tree_->updateColors(*this);
}

// ---- TreeNodes ----

Node& TreeNodes::Add(const Variant& relative, int relationship, const QString& key, const QString& text,
                     const Variant& image, const Variant& selectedImage)
{
    // The key, the relative and the relationship are checked before anything is created, so a bad
    // one leaves the tree as it was.
    ctlerr::CheckKey(key, kSource);
    if (!key.isEmpty() && byKey_.contains(key))
        ctlerr::Fail(ctlerr::KeyNotUnique, kSource);
    Node* rel = nullptr;
    if (!relative.isEmpty() && !relative.isNull())
        rel = &Item(relative);
    if (relationship < tvwFirst || relationship > tvwChild)
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);

    auto node = std::make_unique<Node>();
    Node& n = *node;
    n.tree_ = &tree_;
    n.key_ = key;
    n.image_ = image;
    n.selectedImage_ = selectedImage;
    n.backColor_ = tree_.backColor_;
    n.item_ = new QTreeWidgetItem;
    n.item_->setText(0, text);

    TreeWidget* w = tree_.view();
    // Signals sent by the widget during the insertion must not reach the program as NodeClick,
    // Expand or Collapse.
    ++tree_.quiet_;
    ++tree_.building_;
    // Without a relative, tvwFirst puts the node in front; the other relationships, tvwChild
    // included, append it at the top level.
    if (!rel) {
        if (relationship == tvwFirst)
            w->insertTopLevelItem(0, n.item_);
        else
            w->addTopLevelItem(n.item_);
    } else if (relationship == tvwChild) {
        n.parent_ = rel;
        rel->item_->addChild(n.item_);
    } else {
        // A sibling shares the relative's parent. For a relative at position 2 of 5 (counted from
        // 0), tvwFirst gives 0, tvwLast 5, tvwPrevious 2, which pushes the relative down, and
        // tvwNext 3.
        n.parent_ = rel->parent_;
        QTreeWidgetItem* p = rel->item_->parent();
        const int at = p ? p->indexOfChild(rel->item_) : w->indexOfTopLevelItem(rel->item_);
        const int count = p ? p->childCount() : w->topLevelItemCount();
        int pos = at + 1;
        if (relationship == tvwFirst)
            pos = 0;
        else if (relationship == tvwLast)
            pos = count;
        else if (relationship == tvwPrevious)
            pos = at;
        if (p)
            p->insertChild(pos, n.item_);
        else
            w->insertTopLevelItem(pos, n.item_);
    }
    --tree_.building_;
    --tree_.quiet_;
    // Entered after the insertion, so until here nodeOf gives nullptr for the new item and the
    // signal handlers skip it.
    tree_.byItem_.insert(n.item_, &n);
    // The reference n stays good: the vector holds pointers, so neither this move nor later growth
    // relocates the Node itself.
    nodes_.push_back(std::move(node));
    n.index_ = int(nodes_.size());
    if (!key.isEmpty())
        byKey_.insert(key, &n);
    tree_.updateIcon(n);
    tree_.updateColors(n);
    return n;
}

Node& TreeNodes::operator()(int index) const
{
    // Indexes start at 1, so 1 reads nodes_[0], while 0 and Count() + 1 fail before the vector is
    // touched.
    if (index < 1 || index > Count())
        ctlerr::Fail(ctlerr::IndexOutOfBounds, kSource);
    return *nodes_[size_t(index - 1)];
}

Node& TreeNodes::operator()(const QString& key) const
{
    Node* n = Find(key);
    if (!n)
        ctlerr::Fail(ctlerr::ElementNotFound, kSource);
    return *n;
}

Node& TreeNodes::Item(const Variant& indexOrKey) const
{
    // The type decides, not the content: the text "3" is looked up as a key, the number 3 as an
    // index.
    if (indexOrKey.isText())
        return (*this)(indexOrKey.toString());
    return (*this)(int(indexOrKey.toLong()));
}

Node* TreeNodes::Find(const QString& key) const
{
    // Nodes without a key are not in byKey_, so an empty key finds nothing.
    return key.isEmpty() ? nullptr : byKey_.value(key, nullptr);
}

void TreeNodes::Remove(int index)
{
    removeNode((*this)(index));
}

void TreeNodes::Remove(const QString& key)
{
    removeNode((*this)(key));
}

// Takes out a whole subtree: gather its nodes, move the selection away, drop the table entries,
// delete the items and free the Nodes. References to the removed nodes are invalid afterwards,
// including the one passed in.
void TreeNodes::removeNode(Node& node)
{
    std::vector<Node*> gone;
    // Node keeps no list of children, so the subtree is read from the items, which must therefore
    // still exist.
    std::function<void(Node*)> collect = [&](Node* n) {
        gone.push_back(n);
        for (int i = 0; i < n->item_->childCount(); ++i)
            collect(tree_.nodeOf(n->item_->child(i)));
    };
    collect(&node);

    Node* selected = tree_.SelectedItem();
    const bool selectionGoes = selected && std::find(gone.begin(), gone.end(), selected) != gone.end();
    // Done while the doomed nodes are intact: Next and Previous read their items, and the change
    // of selection updates the old node's icon.
    if (selectionGoes) {
        Node* next = node.parent_;
        if (!next)
            next = node.Next() ? node.Next() : node.Previous();
        tree_.selectQuietly(next);
    }
    // Set directly, as SetDropHighlight would recolour a node that is about to go.
    if (tree_.dropHighlight_ && std::find(gone.begin(), gone.end(), tree_.dropHighlight_) != gone.end())
        tree_.dropHighlight_ = nullptr;

    ++tree_.quiet_;
    ++tree_.building_;
    for (Node* n : gone) {
        // With the entries gone first, a signal sent while the items are deleted resolves to
        // nullptr in nodeOf rather than to a Node being removed.
        tree_.byItem_.remove(n->item_);
        if (!n->key_.isEmpty())
            byKey_.remove(n->key_);
    }
    delete node.item_;   // takes the children's items with it
    --tree_.building_;
    --tree_.quiet_;
    // The rest keep their order, and renumber closes the gaps: when node 2 of 3 goes, the former 3
    // becomes 2.
    std::erase_if(nodes_, [&](const std::unique_ptr<Node>& n) {
        return std::find(gone.begin(), gone.end(), n.get()) != gone.end();
    });
    renumber();
}

void TreeNodes::Clear()
{
    ++tree_.quiet_;
    ++tree_.building_;
    // The mark and both tables are emptied before the widget, so that signals from its clear()
    // find no Node. The Nodes themselves are freed last.
    tree_.dropHighlight_ = nullptr;
    tree_.byItem_.clear();
    byKey_.clear();
    tree_.view()->clear();
    nodes_.clear();
    --tree_.building_;
    --tree_.quiet_;
}

void TreeNodes::renumber()
{
    for (size_t i = 0; i < nodes_.size(); ++i)
        nodes_[i]->index_ = int(i + 1);
}

// ---- TreeView ----

TreeView::TreeView(Container& container, const QString& name, int index)
    : TreeView(container, new TreeWidget(container.clientWidget()), name, index)
{
}

// Takes the finished widget as a parameter so that the Control base and view_ get the same object;
// the public constructor creates it.
TreeView::TreeView(Container& container, TreeWidget* widget, const QString& name, int index)
    : Control(container, widget, name, index), view_(widget), nodes_(*this)
{
    view_->tree = this;
    addInputPart(view_->viewport());
    QObject::connect(view_, &QTreeWidget::currentItemChanged, view_,
                     [this](QTreeWidgetItem* c, QTreeWidgetItem* p) { onCurrentChanged(c, p); });
    QObject::connect(view_, &QTreeWidget::itemCollapsed, view_, [this](QTreeWidgetItem* i) { onCollapsed(i); });
    QObject::connect(view_, &QTreeWidget::itemExpanded, view_, [this](QTreeWidgetItem* i) { onExpanded(i); });
    SetControlMessageHandler(hWnd(), [this](UINT m, WPARAM w, LPARAM l) { return controlMessage(m, w, l); });
    SetStyleHook(hWnd(), [this](int which, LONG value) {
        // applyStyle writes GWL_STYLE too; the flag keeps that write from running this hook's body
        // and calling applyStyle again.
        if (which != GWL_STYLE || syncingStyle_)
            return;
        lines_ = value & TVS_HASLINES;
        buttons_ = value & TVS_HASBUTTONS;
        lineStyle_ = (value & TVS_LINESATROOT) ? tvwRootLines : tvwTreeLines;
        // Bit 1 (pictures) has no window style bit here, so it is kept from the old value. With
        // style_ at 7 and only TVS_HASLINES set, the result is 1 | 0 | 4 = 5.
        style_ = (style_ & 1) | (buttons_ ? 2 : 0) | (lines_ ? 4 : 0);
        applyStyle();
    });
    SetHideSelection(true);
    applyStyle();
}

TreeView::~TreeView()
{
    // The hooks and the connections capture this, so they are taken off before the members are
    // destroyed.
    SetStyleHook(hWnd(), {});
    SetControlMessageHandler(hWnd(), {});
    if (view_) {
        QObject::disconnect(view_, nullptr, view_, nullptr);
        view_->tree = nullptr;
    }
    ++building_;
    nodes_.Clear();
}

Node* TreeView::nodeOf(QTreeWidgetItem* item) const
{
    return item ? byItem_.value(item, nullptr) : nullptr;
}

void TreeView::SetImageList(::ImageList* list)
{
    imageList_ = list;
    for (auto& n : nodes_.nodes_)
        updateIcon(*n);
}

Node* TreeView::SelectedItem() const
{
    QTreeWidgetItem* current = view_->currentItem();
    // In Qt an item can be current without being selected; such an item does not count as the
    // selected node.
    return current && current->isSelected() ? nodeOf(current) : nullptr;
}

void TreeView::SetSelectedItem(Node* node)
{
    selectQuietly(node);
}

void TreeView::selectQuietly(Node* node)
{
    // onCurrentChanged still runs and swaps the icons; only NodeClick is held back.
    ++quiet_;
    if (node) {
        view_->setCurrentItem(node->item_);
        // Needed when the node is already current but not selected, as setCurrentItem then has no
        // change to make.
        node->item_->setSelected(true);
    } else {
        view_->clearSelection();
        view_->setCurrentItem(nullptr);
    }
    --quiet_;
}

void TreeView::SetDropHighlight(Node* node)
{
    Node* old = dropHighlight_;
    // Must be assigned before the recolouring, because updateColors compares against it: the old
    // node then gets its own colours back and the new one the highlight.
    dropHighlight_ = node;
    if (old && old != node)
        updateColors(*old);
    if (node)
        updateColors(*node);
}

Node* TreeView::HitTest(float x, float y) const
{
    // The point goes from the container's units to pixels in the control, then to viewport
    // coordinates, which is what itemAt expects.
    const QPoint px(UnitsToPixels(x, mouseUnitsPerPixelX()), UnitsToPixels(y, mouseUnitsPerPixelY()));
    const QPoint inView = view_->viewport()->mapFrom(view_, px);
    QTreeWidgetItem* item = view_->itemAt(inView);
    // An item's rectangle starts to the right of its indentation, so a point on the lines or the
    // +/- box hits no node.
    if (!item || inView.x() < view_->visualItemRect(item).left())
        return nullptr;
    return nodeOf(item);
}

void TreeView::SetStyle(int style)
{
    if (style < tvwTextOnly || style > tvwTreelinesPlusMinusPictureText)
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);
    style_ = style;
    // The style is a sum of bits: 1 pictures, 2 buttons, 4 lines. Style 5 thus gives lines and
    // pictures without buttons.
    lines_ = style & 4;
    buttons_ = style & 2;
    applyStyle();
}

void TreeView::SetLineStyle(int lineStyle)
{
    if (lineStyle != tvwTreeLines && lineStyle != tvwRootLines)
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);
    lineStyle_ = lineStyle;
    applyStyle();
}

void TreeView::applyStyle()
{
    // Top-level rows get a column of their own only with root lines and something to draw in it.
    view_->setRootIsDecorated(lineStyle_ == tvwRootLines && (lines_ || buttons_));
    // Clears just the three bits kept here; the window's other style bits are written back
    // unchanged.
    LONG bits = GetWindowLong(hWnd(), GWL_STYLE) & ~(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT);
    if (lines_)
        bits |= TVS_HASLINES;
    if (buttons_)
        bits |= TVS_HASBUTTONS;
    if (lineStyle_ == tvwRootLines)
        bits |= TVS_LINESATROOT;
    syncingStyle_ = true;
    SetWindowLong(hWnd(), GWL_STYLE, bits);
    syncingStyle_ = false;
    // The picture bit may have changed, and updateIcon is what sets or removes the icons.
    for (auto& n : nodes_.nodes_)
        updateIcon(*n);
    view_->viewport()->update();
}

void TreeView::SetBackColor(uint32_t color)
{
    // Checked before anything is stored, so a refused colour leaves the old one in place.
    const QColor c = QColorFromOle(color);
    if (!c.isValid())
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);
    backColor_ = color;
    QPalette pal = view_->palette();
    pal.setColor(QPalette::Base, c);
    view_->setPalette(pal);
    view_->viewport()->update();
}

void TreeView::SetHideSelection(bool hide)
{
    hideSelection_ = hide;
    // Without the focus the selected node keeps a visible mark either way;
    // hiding it makes it the window colour's shade instead of the highlight.
    QPalette pal = view_->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 hide ? pal.color(QPalette::Active, QPalette::Button) : pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 hide ? pal.color(QPalette::Active, QPalette::Text) : pal.color(QPalette::Active, QPalette::HighlightedText));
    view_->setPalette(pal);
}

void TreeView::updateIcon(Node& node)
{
    if (!(style_ & 1) || !imageList_) {
        node.item_->setIcon(0, QIcon());
        return;
    }
    // Both tests count: an item that is current but deselected shows its normal picture.
    const bool selected = node.item_->isSelected() && view_->currentItem() == node.item_;
    // A selected node without a SelectedImage falls back to its Image.
    const Variant& which = selected && !node.selectedImage_.isEmpty() ? node.selectedImage_ : node.image_;
    QImage picture;
    if (which.isText())
        picture = imageList_->PictureOf(which.toString());
    else if (!which.isEmpty() && !which.isNull())
        picture = imageList_->PictureOf(int(which.toLong()));
    // With no picture set, or a null one from the list, an empty icon replaces whatever was shown
    // before.
    node.item_->setIcon(0, picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
}

void TreeView::updateColors(Node& node)
{
    const QPalette pal = view_->palette();
    // The highlight overrides the node's colours without changing them; they are stored in the
    // Node and return at the next call after the mark has moved.
    if (&node == dropHighlight_) {
        node.item_->setBackground(0, pal.color(QPalette::Active, QPalette::Highlight));
        node.item_->setForeground(0, pal.color(QPalette::Active, QPalette::HighlightedText));
        return;
    }
    const QColor back = QColorFromOle(node.backColor_);
    // An empty brush removes the item's own colour, so that the widget's palette shows.
    node.item_->setBackground(0, back.isValid() ? QBrush(back) : QBrush());
    const QColor fore = QColorFromOle(node.foreColor_);
    node.item_->setForeground(0, fore.isValid() ? QBrush(fore) : QBrush());
}

void TreeView::onCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    // Both ends of the change are redrawn, as the old node may have to drop its selected picture
    // and the new one take it. Items without a Node are skipped.
    if (Node* p = nodeOf(previous))
        updateIcon(*p);
    Node* c = nodeOf(current);
    if (c)
        updateIcon(*c);
    // With quiet_ at zero the change came from the user, as with the arrow keys; mouse presses
    // raise it and report the click themselves.
    if (quiet_ == 0 && c && NodeClick)
        NodeClick(*c);
}

void TreeView::onCollapsed(QTreeWidgetItem* item)
{
    Node* node = nodeOf(item);
    if (!node)
        return;
    Node* selected = nodeOf(view_->currentItem());
    // The walk starts at the selected node's parent, so collapsing the selected node itself
    // changes nothing, while a selection at any depth below moves up to the collapsed node.
    for (Node* p = selected ? selected->parent_ : nullptr; p; p = p->parent_) {
        if (p == node) {
            selectQuietly(node);
            break;
        }
    }
    // Tests building_ and not quiet_, since a click on the +/- box arrives with quiet_ raised and
    // must still be reported.
    if (Collapse && building_ == 0)
        Collapse(*node);
}

void TreeView::onExpanded(QTreeWidgetItem* item)
{
    if (Node* node = nodeOf(item); node && Expand && building_ == 0)
        Expand(*node);
}

LRESULT TreeView::controlMessage(UINT msg, WPARAM, LPARAM lParam)
{
    switch (msg) {
    case TVM_SETBKCOLOR: {
        const int32_t prev = messageBkColor_;
        messageBkColor_ = int32_t(lParam);
        // The value -1 stands for the default background, the same 0x80000005 a new tree starts
        // with. Other values keep their low 24 bits: 0x12345678 becomes 0x345678. The raw value is
        // stored, so TVM_GETBKCOLOR returns -1 after a reset.
        SetBackColor(messageBkColor_ == -1 ? 0x80000005u : uint32_t(messageBkColor_) & 0xFFFFFF);
        return prev;
    }
    case TVM_GETBKCOLOR:
        return messageBkColor_;
    case TVM_SETINSERTMARKCOLOR: {
        const int32_t prev = insertMarkColor_;
        insertMarkColor_ = int32_t(lParam);
        return prev;
    }
    case TVM_GETINSERTMARKCOLOR:
        return insertMarkColor_;
    default:
        return 0;
    }
}
