/*
 * Maps a value between two float limits onto a fixed range of integer steps in a Qt bar. Each
 * setter checks its argument before storing it, then calls show to redraw from the stored numbers.
 */
#include "platform/controls/progress_bar.h"

#include <QProgressBar>

#include "platform/controls/control_errors.h"

namespace {
const QString kSource = QStringLiteral("ProgressBar");
constexpr int kSteps = 10000;   // the bar's own range; Min..Max can be any size
}

ProgressBar::ProgressBar(Container& container, const QString& name, int index)
    : ProgressBar(container, new QProgressBar(container.clientWidget()), name, index)
{
}

ProgressBar::ProgressBar(Container& container, QProgressBar* bar, const QString& name, int index)
    : Control(container, bar, name, index), bar_(bar)
{
    bar_->setRange(0, kSteps);
    bar_->setTextVisible(false);
    takesNoFocus();
    show();
}

void ProgressBar::SetMin(float min)
{
    if (min >= max_)
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);
    min_ = min;
    value_ = qMax(value_, min_);
    show();
}

void ProgressBar::SetMax(float max)
{
    if (max <= min_)
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);
    max_ = max;
    value_ = qMin(value_, max_);
    show();
}

void ProgressBar::SetValue(float value)
{
    // Written as a negation so that NaN, which fails both comparisons, is refused too.
    if (!(value >= min_ && value <= max_))
        ctlerr::Fail(ctlerr::InvalidPropertyValue, kSource);
    value_ = value;
    show();
}

void ProgressBar::show()
{
    // The setters keep Max above Min, so the divisor is not zero. With 0..3 and value 2, part is
    // 0.667 and 6667 steps are set.
    const double part = (double(value_) - min_) / (double(max_) - min_);
    bar_->setValue(int(part * kSteps + 0.5));
}
