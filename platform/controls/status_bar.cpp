/*
 * Shows a row of sunken text labels in a horizontal layout, docked to the bottom edge at first.
 * The labels hold the panels' texts and tool tips, and the panel list keeps the same order as the
 * layout. Adding or removing a panel and changing its width or auto-size end in relayout, which
 * hands out numbers and stretch.
 */
#include "platform/controls/status_bar.h"

#include <QHBoxLayout>
#include <QLabel>

#include "platform/controls/control_errors.h"
#include "platform/controls/edge_dock.h"

namespace {
const QString kSource = QStringLiteral("StatusBar");
constexpr int kDefaultPanelPixels = 96;
}

QString Panel::Text() const { return label_->text(); }
void Panel::SetText(const QString& text) { label_->setText(text); }
QString Panel::ToolTipText() const { return label_->toolTip(); }
void Panel::SetToolTipText(const QString& text) { label_->setToolTip(text); }

float Panel::Width() const
{
    // The width the layout gave the label, which can be more than the minimum SetWidth asked for.
    return float(label_->width() * bar_->container().unitsPerPixelX());
}

void Panel::SetWidth(float width)
{
    if (width < 0)
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);
    label_->setMinimumWidth(UnitsToPixels(width, bar_->container().unitsPerPixelX()));
    bar_->panels_.relayout();
}

void Panel::SetAutoSize(int autoSize)
{
    autoSize_ = autoSize;
    bar_->panels_.relayout();
}

Panel& Panels::Add(int index, const QString& key, const QString& text)
{
    index = ctlerr::InsertPosition(panels_, index, key, kSource);
    auto panel = std::make_unique<Panel>();
    Panel& ref = *panel;
    panel->bar_ = &bar_;
    panel->key_ = key;
    panel->label_ = new QLabel(text, bar_.widget());
    panel->label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->label_->setMinimumWidth(kDefaultPanelPixels);
    // Positions are 1-based here and 0-based in the layout: with two panels, index 3 goes to place
    // 2, just before the closing stretch.
    bar_.layout_->insertWidget(index - 1, panel->label_);
    panels_.insert(panels_.begin() + (index - 1), std::move(panel));
    relayout();
    return ref;
}

Panel& Panels::operator()(int index) const
{
    return ctlerr::ItemAt(panels_, index, kSource);
}

Panel& Panels::operator()(const QString& key) const
{
    return ctlerr::ItemByKey(panels_, key, kSource);
}

void Panels::Remove(int index)
{
    Panel& p = (*this)(index);
    // The panel holds its label by plain pointer, so the label is deleted by hand; Qt then drops
    // it from the layout.
    delete p.label_;
    panels_.erase(panels_.begin() + (index - 1));
    relayout();
}

void Panels::Clear()
{
    for (auto& p : panels_)
        delete p->label_;
    panels_.clear();
}

void Panels::relayout()
{
    for (size_t i = 0; i < panels_.size(); ++i) {
        Panel& p = *panels_[i];
        p.index_ = int(i + 1);
        // Spring panels share the spare width; the others have factor 0 and leave it to them.
        bar_.layout_->setStretchFactor(p.label_, p.autoSize_ == sbrSpring ? 1 : 0);
    }
}

StatusBar::StatusBar(Container& container, const QString& name, int index)
    : StatusBar(container, new QWidget(container.clientWidget()), name, index)
{
}

StatusBar::StatusBar(Container& container, QWidget* widget, const QString& name, int index)
    : Control(container, widget, name, index), layout_(new QHBoxLayout(widget)), dock_(nullptr), panels_(*this)
{
    layout_->setContentsMargins(2, 2, 2, 2);
    layout_->setSpacing(2);
    // Put in before any panel, so it stays last and takes up spare width when no panel is a
    // spring.
    layout_->addStretch(0);
    panels_.Add();
    dock_ = new EdgeDock(widget, vbAlignBottom);
    takesNoFocus();
}

StatusBar::~StatusBar() = default;

int StatusBar::Align() const
{
    return dock_->align();
}

void StatusBar::SetAlign(int align)
{
    dock_->setAlign(align);
}
