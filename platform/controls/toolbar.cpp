/*
 * Keeps a list of buttons in step with the actions of a Qt tool bar. Each button wraps one action,
 * which holds its caption and its enabled and visible state, while the button remembers its image
 * so that icons can be rebuilt when the image list changes. A triggered action reaches the program
 * through ButtonClick. Changes that can alter the bar's size end in relayout, which has the edge
 * dock place the bar again.
 */
#include "platform/controls/toolbar.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QToolBar>
#include <QStyle>
#include <QToolButton>

#include "platform/controls/control_errors.h"
#include "platform/controls/edge_dock.h"
#include "platform/controls/image_list.h"
#include "platform/controls/toolbar_keys.h"

namespace {
const QString kSource = QStringLiteral("Toolbar");
}

QString Button::Caption() const
{
    return style_ == tbrSeparator ? QString() : action_->text();
}

void Button::SetCaption(const QString& caption)
{
    if (style_ == tbrSeparator)
        return;
    action_->setText(caption);
    bar_->relayout();
}

QString Button::ToolTipText() const
{
    // Read from the button's own copy, because QAction::toolTip falls back to the caption when no
    // tip is set.
    return toolTip_;
}

void Button::SetToolTipText(const QString& text)
{
    toolTip_ = text;
    action_->setToolTip(text);
}

bool Button::Enabled() const
{
    return action_->isEnabled();
}

void Button::SetEnabled(bool enabled)
{
    action_->setEnabled(enabled);
}

bool Button::Visible() const
{
    return action_->isVisible();
}

void Button::SetVisible(bool visible)
{
    action_->setVisible(visible);
    bar_->relayout();
}

Button& Buttons::Add(int index, const QString& key, const QString& caption, int style, const Variant& image)
{
    const int count = Count();
    // The checks come before the action is made, so a refused position, key, style or image leaves
    // the bar as it was.
    index = ctlerr::InsertPosition(buttons_, index, key, kSource);
    if (style < tbrDefault || style > tbrPlaceholder)
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);
    // An empty or null image, or an empty text, means no picture and needs no image list.
    const bool hasImage = !image.isEmpty() && !image.isNull() && !(image.isText() && image.toString().isEmpty());
    if (hasImage) {
        if (!bar_.imageList_)
            ctlerr::Fail(ImageListNotInitialized, kSource);
        // Text is looked up as a key; a number must lie in 1..Count.
        const bool found = image.isText() ? bar_.imageList_->Images().Find(image.toString()) != nullptr
                                          : (image.toLong() >= 1 && image.toLong() <= bar_.imageList_->Images().Count());
        if (!found)
            ctlerr::Fail(ctlerr::ElementNotFound, kSource);
    }

    auto button = std::make_unique<Button>();
    Button& ref = *button;
    button->bar_ = &bar_;
    button->key_ = key;
    button->style_ = style;
    button->image_ = image;
    // A null before appends. With three buttons, index 2 goes before buttons_[1], and index 4 has
    // nothing to go before.
    QAction* before = index <= count ? buttons_[size_t(index - 1)]->action_ : nullptr;
    // A separator's action is made by Qt and is not connected, so it raises no ButtonClick.
    if (style == tbrSeparator) {
        button->action_ = bar_.bar_->insertSeparator(before);
    } else {
        button->action_ = new QAction(bar_.iconFor(image), caption, bar_.bar_);
        button->action_->setCheckable(style == tbrCheck || style == tbrButtonGroup);
        bar_.bar_->insertAction(before, button->action_);
        Button* raw = button.get();
        // raw stays valid because the vector moves the unique_ptr and not the button, and deleting
        // the action ends the connection. ButtonClick is read at each click, so it may be assigned
        // later.
        QObject::connect(button->action_, &QAction::triggered, bar_.bar_, [t = &bar_, raw]() {
            if (t->ButtonClick)
                t->ButtonClick(*raw);
        });
    }
    buttons_.insert(buttons_.begin() + (index - 1), std::move(button));
    renumber();
    bar_.relayout();
    return ref;
}

Button& Buttons::operator()(int index) const
{
    return ctlerr::ItemAt(buttons_, index, kSource);
}

Button& Buttons::operator()(const QString& key) const
{
    return ctlerr::ItemByKey(buttons_, key, kSource);
}

void Buttons::Remove(int index)
{
    Button& b = (*this)(index);
    bar_.bar_->removeAction(b.action_);
    // removeAction takes the action off the bar without deleting it, so it is deleted here, before
    // erase destroys the button that b refers to.
    delete b.action_;
    buttons_.erase(buttons_.begin() + (index - 1));
    renumber();
    bar_.relayout();
}

void Buttons::Clear()
{
    for (auto& b : buttons_) {
        bar_.bar_->removeAction(b->action_);
        delete b->action_;
    }
    buttons_.clear();
    bar_.relayout();
}

void Buttons::renumber()
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->index_ = int(i + 1);
}

Toolbar::Toolbar(Container& container, const QString& name, int index)
    : Toolbar(container, new QToolBar(container.clientWidget()), name, index)
{
}

Toolbar::Toolbar(Container& container, QToolBar* bar, const QString& name, int index)
    : Control(container, bar, name, index), bar_(bar), buttons_(*this)
{
    bar_->setMovable(false);
    bar_->setFloatable(false);
    bar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    dock_ = new EdgeDock(bar_, vbAlignTop);
    takesNoFocus();
    new ToolbarKeys(bar_);
}

Toolbar::~Toolbar()
{
    if (bar_)
        QObject::disconnect(bar_, nullptr, bar_, nullptr);
}

void Toolbar::SetImageList(::ImageList* list)
{
    imageList_ = list;
    if (list) {
        bar_->setIconSize(QSize(list->ImageWidth(), list->ImageHeight()));
        // The bar is as high as its buttons, with or without buttons yet.
        QToolButton probe;
        // The probe is never shown. It gets both text and icon so that its size hint covers the
        // two stacked.
        probe.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        probe.setIconSize(bar_->iconSize());
        probe.setText(QStringLiteral("Xg"));
        probe.setIcon(QIcon(QPixmap(bar_->iconSize())));
        const QMargins m = bar_->contentsMargins();
        const int frame = bar_->style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, bar_)
                        + bar_->style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, bar_);
        // A hint of 40 with no margins and a frame of 3 gives 40 + 2 * 3 = 46 pixels.
        bar_->setMinimumHeight(probe.sizeHint().height() + m.top() + m.bottom() + 2 * frame);
    }
    // Images are looked up again in the new list; without a list, or when the picture is null, the
    // icon becomes empty.
    for (auto& b : buttons_.buttons_)
        if (b->style_ != tbrSeparator)
            b->action_->setIcon(iconFor(b->image_));
    relayout();
}

QIcon Toolbar::iconFor(const Variant& image) const
{
    if (!imageList_ || image.isEmpty() || image.isNull())
        return {};
    const QImage picture = image.isText() ? imageList_->PictureOf(image.toString()) : imageList_->PictureOf(int(image.toLong()));
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

void Toolbar::relayout()
{
    if (dock_)
        dock_->place();
}

int Toolbar::Align() const
{
    return dock_->align();
}

void Toolbar::SetAlign(int align)
{
    dock_->setAlign(align);
}
