/*
 * Draws a row of tabs above an empty frame and reports changes of the current tab as clicks. The
 * Qt tab bar holds the captions, tool tips and current position; the Tab objects hold keys and
 * tags and find their place in the bar through their number, so the list and the bar must keep the
 * same order. A counter, quiet_, holds back clicks while a tab is added or all are cleared.
 */
#include "platform/controls/tab_strip.h"

#include <QApplication>
#include <QPainter>
#include <QShortcut>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QWidget>

#include "platform/controls/control_errors.h"
#include "platform/forms/form.h"

namespace {
const QString kSource = QStringLiteral("TabStrip");
}

// The strip: a tab bar on top of a framed pane.
class TabStripWidget : public QWidget {
public:
    explicit TabStripWidget(QWidget* parent) : QWidget(parent), bar(new QTabBar(this))
    {
        bar->setDrawBase(false);
        bar->setExpanding(false);
        bar->move(2, 0);
    }
    QTabBar* bar;

    QRect pane() const
    {
        // The frame starts one pixel inside the bar, so tabs and frame meet: a 24-pixel bar gives
        // top 23.
        const int top = bar->sizeHint().height() - 1;
        return QRect(0, top, width(), height() - top);
    }

protected:
    void resizeEvent(QResizeEvent*) override { bar->resize(qMax(0, width() - 4), bar->sizeHint().height()); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QStyleOptionTabWidgetFrame option;
        option.initFrom(this);
        // Set after initFrom, which fills in the whole widget's rectangle.
        option.rect = pane();
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &p, this);
    }
};

QString Tab::Caption() const
{
    return strip_->bar_->tabText(index_ - 1);
}

void Tab::SetCaption(const QString& caption)
{
    strip_->bar_->setTabText(index_ - 1, caption);
}

QString Tab::ToolTipText() const
{
    return strip_->bar_->tabToolTip(index_ - 1);
}

void Tab::SetToolTipText(const QString& text)
{
    strip_->bar_->setTabToolTip(index_ - 1, text);
}

bool Tab::Selected() const
{
    return strip_->bar_->currentIndex() == index_ - 1;
}

void Tab::SetSelected(bool selected)
{
    // False does nothing; a tab is deselected by selecting another.
    if (selected)
        strip_->SetSelectedItem(this);
}

Tab& Tabs::Add(int index, const QString& key, const QString& caption)
{
    index = ctlerr::InsertPosition(tabs_, index, key, kSource);
    auto tab = std::make_unique<Tab>();
    Tab& ref = *tab;
    tab->strip_ = &strip_;
    tab->key_ = key;
    // The tabs sit behind unique_ptr, so ref stays valid when the vector moves its elements.
    tabs_.insert(tabs_.begin() + (index - 1), std::move(tab));
    renumber();
    // The first tab becomes the selected one without a Click, as when the
    // window opens.
    ++strip_.quiet_;
    strip_.bar_->insertTab(index - 1, caption);
    --strip_.quiet_;
    return ref;
}

Tab& Tabs::operator()(int index) const
{
    return ctlerr::ItemAt(tabs_, index, kSource);
}

Tab& Tabs::operator()(const QString& key) const
{
    return ctlerr::ItemByKey(tabs_, key, kSource);
}

void Tabs::Remove(int index)
{
    (*this)(index);
    // Shortened and renumbered first, since removeTab can change the current tab and raise Click,
    // whose handler may ask for SelectedItem.
    tabs_.erase(tabs_.begin() + (index - 1));
    renumber();
    strip_.bar_->removeTab(index - 1);
}

void Tabs::Clear()
{
    // Removing the front tab can make another one current, which would otherwise raise Click while
    // the list still holds the old tabs.
    ++strip_.quiet_;
    while (strip_.bar_->count())
        strip_.bar_->removeTab(0);
    tabs_.clear();
    --strip_.quiet_;
}

void Tabs::renumber()
{
    for (size_t i = 0; i < tabs_.size(); ++i)
        tabs_[i]->index_ = int(i + 1);
}

TabStrip::TabStrip(Container& container, const QString& name, int index)
    : TabStrip(container, new TabStripWidget(container.clientWidget()), name, index)
{
}

TabStrip::TabStrip(Container& container, TabStripWidget* widget, const QString& name, int index)
    : Control(container, widget, name, index), widget_(widget), bar_(widget->bar), tabs_(*this)
{
    addInputPart(bar_);
    QObject::connect(bar_, &QTabBar::currentChanged, widget_, [this](int) {
        if (quiet_ == 0)
            raiseClick();
    });
    // The strip is one Tab stop: its tabs take the focus, and Left and Right
    // (the bar's own keys) go from tab to tab.
    bar_->setFocusPolicy(Qt::StrongFocus);
    widget_->setFocusProxy(bar_);
    // Ctrl+Tab and Ctrl+Shift+Tab switch the tabs wherever the focus is in the window.
    const auto shortcut = [this](QKeySequence keys, int step) {
        auto* s = new QShortcut(keys, widget_->window());
        QObject::connect(s, &QShortcut::activated, widget_, [this, step] { stepTab(step); });
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1);
    // Qt usually reports Shift+Tab as Backtab, so both forms are bound.
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
}

void TabStrip::stepTab(int step)
{
    const int count = bar_->count();
    if (count < 2 || !widget_->isVisible() || !widget_->isEnabled())
        return;
    // Adding count keeps the left side of % from going negative: with three tabs, stepping back
    // from 0 gives (0 - 1 + 3) % 3 = 2. Click is raised inside this call, so its handler has
    // already run when the focus is checked below.
    bar_->setCurrentIndex((bar_->currentIndex() + step + count) % count);
    // The control that had the focus may now lie on a page behind the front one.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != bar_ && IsCoveredInWindow(focus))
        bar_->setFocus(Qt::TabFocusReason);
}

TabStrip::~TabStrip()
{
    // The lambda holds this, so a tab change while the widget is being taken down must no longer
    // reach it.
    QObject::disconnect(bar_, nullptr, widget_, nullptr);
}

Tab* TabStrip::SelectedItem() const
{
    const int i = bar_->currentIndex();
    // The bar reports -1 when it has no tabs, which gives null.
    return i >= 0 && i < tabs_.Count() ? tabs_.tabs_[size_t(i)].get() : nullptr;
}

void TabStrip::SetSelectedItem(Tab* tab)
{
    // Raises Click through the bar's signal, but not when the tab is already current.
    if (tab)
        bar_->setCurrentIndex(tab->Index() - 1);
}

QRect TabStrip::clientRect() const
{
    return widget_->pane().adjusted(2, 2, -2, -2);
}

float TabStrip::ClientLeft() const
{
    // The rectangle is in pixels relative to the strip; adding Left makes it a position in the
    // container. With Left 120 and 15 units per pixel, the inner left of 2 gives 150.
    return Left() + float(clientRect().left() * container().unitsPerPixelX());
}

float TabStrip::ClientTop() const
{
    return Top() + float(clientRect().top() * container().unitsPerPixelY());
}

float TabStrip::ClientWidth() const
{
    return float(clientRect().width() * container().unitsPerPixelX());
}

float TabStrip::ClientHeight() const
{
    return float(clientRect().height() * container().unitsPerPixelY());
}
