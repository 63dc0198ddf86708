#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "platform/forms/control.h"
#include "platform/runtime/variant.h"

class EdgeDock;
class ImageList;
class QAction;
class QToolBar;
class Toolbar;

constexpr int tbrDefault = 0;
constexpr int tbrCheck = 1;
constexpr int tbrButtonGroup = 2;
constexpr int tbrSeparator = 3;
constexpr int tbrPlaceholder = 4;

// Raised by Buttons.Add for a picture while the toolbar has no image list.
constexpr int ImageListNotInitialized = 35613;

class Button {
public:
    int Index() const { return index_; }
    const QString& Key() const { return key_; }
    QString Caption() const;
    void SetCaption(const QString& caption);
    int Style() const { return style_; }
    const Variant& Image() const { return image_; }
    QString ToolTipText() const;
    void SetToolTipText(const QString& text);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const;
    void SetVisible(bool visible);
    const QString& Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }

private:
    friend class Buttons;
    friend class Toolbar;
    Toolbar* bar_ = nullptr;
    QAction* action_ = nullptr;
    int index_ = 0;
    QString key_;
    int style_ = tbrDefault;
    Variant image_;
    QString tag_;
    QString toolTip_;
};

class Buttons {
public:
    // image: a key (text) or 1-based index (number) of the toolbar's image
    // list, Empty for none. Errors: 35600 index, 35602 key in use, 35603
    // numeric key, 35613 a picture without an image list, 35601 a picture the
    // image list does not have. A failed Add adds nothing.
    Button& Add(int index = 0, const QString& key = {}, const QString& caption = {}, int style = tbrDefault,
                const Variant& image = {});
    int Count() const { return int(buttons_.size()); }
    Button& operator()(int index) const;
    Button& operator()(const QString& key) const;
    void Remove(int index);
    void Clear();

private:
    friend class Toolbar;
    explicit Buttons(Toolbar& bar) : bar_(bar) {}
    void renumber();
    Toolbar& bar_;
    std::vector<std::unique_ptr<Button>> buttons_;
};

// A toolbar along the top of its container: buttons with a picture from the
// image list and a caption under it. Its height follows its buttons.
class Toolbar : public Control {
public:
    Toolbar(Container& container, const QString& name = {}, int index = -1);
    ~Toolbar() override;

    ::Buttons& Buttons() { return buttons_; }
    ::ImageList* ImageList() const { return imageList_; }
    void SetImageList(::ImageList* list);
    int Align() const;
    void SetAlign(int align);

    std::function<void(Button&)> ButtonClick;

private:
    friend class ::Buttons;
    friend class Button;
    Toolbar(Container& container, QToolBar* bar, const QString& name, int index);
    QIcon iconFor(const Variant& image) const;
    void relayout();
    QToolBar* bar_;
    EdgeDock* dock_ = nullptr;
    ::ImageList* imageList_ = nullptr;
    ::Buttons buttons_;
};
