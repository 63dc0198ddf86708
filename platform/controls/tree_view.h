#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "platform/forms/control.h"
#include "platform/runtime/variant.h"

class ImageList;
class QTreeWidgetItem;
class TreeView;
class TreeWidget;

// Where Nodes.Add puts a node, relative to the node named by `relative`.
constexpr int tvwFirst = 0;
constexpr int tvwLast = 1;
constexpr int tvwNext = 2;
constexpr int tvwPrevious = 3;
constexpr int tvwChild = 4;

// Style: which parts are drawn.
constexpr int tvwTextOnly = 0;
constexpr int tvwPictureText = 1;
constexpr int tvwPlusMinusText = 2;
constexpr int tvwPlusPictureText = 3;
constexpr int tvwTreelinesText = 4;
constexpr int tvwTreelinesPictureText = 5;
constexpr int tvwTreelinesPlusMinusText = 6;
constexpr int tvwTreelinesPlusMinusPictureText = 7;

// LineStyle: whether top-level nodes get lines and buttons too.
constexpr int tvwTreeLines = 0;
constexpr int tvwRootLines = 1;

// Window style bits (GWL_STYLE) and the control's messages.
constexpr LONG TVS_HASBUTTONS = 0x0001;
constexpr LONG TVS_HASLINES = 0x0002;
constexpr LONG TVS_LINESATROOT = 0x0004;
constexpr UINT TVM_SETBKCOLOR = 0x111D;
constexpr UINT TVM_GETBKCOLOR = 0x111F;
constexpr UINT TVM_SETINSERTMARKCOLOR = 0x1125;
constexpr UINT TVM_GETINSERTMARKCOLOR = 0x1126;

// One node. Its Index is its 1-based place in the order nodes were added
// (not the order shown); removing nodes renumbers the ones after them.
class Node {
public:
    int Index() const { return index_; }
    const QString& Key() const { return key_; }
    QString Text() const;
    void SetText(const QString& text);
    const QString& Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }

    // Images by ImageList key (text) or 1-based index (number); Empty for none.
    const Variant& Image() const { return image_; }
    void SetImage(const Variant& image);
    const Variant& SelectedImage() const { return selectedImage_; }
    void SetSelectedImage(const Variant& image);

    Node* Parent() const { return parent_; }
    // The number of children, the first child, and the siblings.
    int Children() const;
    Node* Child() const;
    Node* Next() const;
    Node* Previous() const;
    Node* FirstSibling() const;
    Node* LastSibling() const;
    Node* Root() const;
    // The texts from the top-level node down to this one, joined by "\".
    QString FullPath() const;

    bool Expanded() const;
    void SetExpanded(bool expanded);
    // Selecting a node in code raises no NodeClick.
    bool Selected() const;
    void SetSelected(bool selected);
    // Expands the node's ancestors and scrolls it into view.
    void EnsureVisible();

    // OLE colours; the background defaults to the tree's.
    uint32_t BackColor() const { return backColor_; }
    void SetBackColor(uint32_t color);
    uint32_t ForeColor() const { return foreColor_; }
    void SetForeColor(uint32_t color);

    TreeView& Tree() const { return *tree_; }

private:
    friend class TreeNodes;
    friend class TreeView;
    friend class TreeWidget;
    TreeView* tree_ = nullptr;
    QTreeWidgetItem* item_ = nullptr;
    Node* parent_ = nullptr;
    int index_ = 0;
    QString key_;
    QString tag_;
    Variant image_;
    Variant selectedImage_;
    uint32_t backColor_ = 0x80000005;
    uint32_t foreColor_ = 0x80000008;
};

// The tree's nodes, in the order they were added.
class TreeNodes {
public:
    // relative: a node's key (text) or index (number), Empty for none; without
    // one the node is added at the top level (after the others, or first with
    // tvwFirst). Errors: 35601 unknown relative, 35602 key in use, 35603
    // numeric key.
    Node& Add(const Variant& relative = {}, int relationship = tvwNext, const QString& key = {}, const QString& text = {},
              const Variant& image = {}, const Variant& selectedImage = {});
    int Count() const { return int(nodes_.size()); }
    // 35600 for an index outside 1..Count, 35601 for an unknown key.
    Node& operator()(int index) const;
    Node& operator()(const QString& key) const;
    Node& Item(const Variant& indexOrKey) const;
    Node* Find(const QString& key) const;
    // Removes the node with all its children. When the selected node goes, its
    // parent becomes the selected node (a top-level node: the next top-level
    // node, else the previous one), without NodeClick.
    void Remove(int index);
    void Remove(const QString& key);
    void Clear();

private:
    friend class TreeView;
    explicit TreeNodes(TreeView& tree) : tree_(tree) {}
    void removeNode(Node& node);
    void renumber();
    TreeView& tree_;
    std::vector<std::unique_ptr<Node>> nodes_;
    QHash<QString, Node*> byKey_;
};

class TreeView : public Control {
public:
    TreeView(Container& container, const QString& name = {}, int index = -1);
    ~TreeView() override;

    TreeNodes& Nodes() { return nodes_; }
    const TreeNodes& Nodes() const { return nodes_; }

    ::ImageList* ImageList() const { return imageList_; }
    void SetImageList(::ImageList* list);

    // The selected node (nullptr when none). Setting it raises no NodeClick.
    Node* SelectedItem() const;
    void SetSelectedItem(Node* node);
    // The node shown as the target of a right-click: set by a right-button
    // press on a node (none for a press beside the nodes) and cleared once
    // that button's MouseUp has been raised; the program may set it too.
    Node* DropHighlight() const { return dropHighlight_; }
    void SetDropHighlight(Node* node);
    // The node at a point in the container's units, relative to the control.
    Node* HitTest(float x, float y) const;

    int Style() const { return style_; }
    void SetStyle(int style);
    int LineStyle() const { return lineStyle_; }
    void SetLineStyle(int lineStyle);
    // OLE colour of the background (TVM_SETBKCOLOR sets it as well).
    uint32_t BackColor() const { return backColor_; }
    void SetBackColor(uint32_t color) override;
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool hide);

    // Raised for a click on a node (also the selected one) and when the user
    // moves the selection with the keys; the order for a click is MouseDown,
    // NodeClick, MouseUp.
    std::function<void(Node&)> NodeClick;
    // Raised when a node is collapsed; when the selected node was inside it,
    // the collapsed node is selected first (without NodeClick).
    std::function<void(Node&)> Collapse;
    std::function<void(Node&)> Expand;

private:
    friend class TreeNodes;
    friend class Node;
    friend class TreeWidget;
    TreeView(Container& container, TreeWidget* widget, const QString& name, int index);
    TreeWidget* view() const { return view_; }
    Node* nodeOf(QTreeWidgetItem* item) const;
    void selectQuietly(Node* node);
    void updateIcon(Node& node);
    void updateColors(Node& node);
    void applyStyle();
    void onCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void onCollapsed(QTreeWidgetItem* item);
    void onExpanded(QTreeWidgetItem* item);
    LRESULT controlMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    TreeWidget* view_;
    TreeNodes nodes_;
    QHash<QTreeWidgetItem*, Node*> byItem_;
    ::ImageList* imageList_ = nullptr;
    Node* dropHighlight_ = nullptr;
    int style_ = tvwTreelinesPlusMinusPictureText;
    int lineStyle_ = tvwTreeLines;
    bool lines_ = true;
    bool buttons_ = true;
    uint32_t backColor_ = 0x80000005;
    int32_t messageBkColor_ = -1;
    int32_t insertMarkColor_ = 0;
    bool hideSelection_ = true;
    int quiet_ = 0;      // selection changes made by the control itself
    int building_ = 0;   // nodes being added or removed
    bool syncingStyle_ = false;
};
