#include "platform/forms/timer.h"

#include <QTimer>

#include "platform/forms/container.h"
#include "platform/forms/form_access.h"
#include "platform/runtime/application.h"

Timer::Timer(Container& container, const QString& name, int index)
    : container_(container), timer_(std::make_unique<QTimer>()), name_(name), index_(index)
{
    timer_->setSingleShot(false);
    timer_->setTimerType(Qt::CoarseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this]() {
        if (!Tick)
            return;
        FormAccess::Busy busy(container_.parentForm());
        const auto tick = Tick;
        RunEventHandler(tick);
    });
}

Timer::~Timer() = default;

void Timer::SetInterval(int milliseconds)
{
    interval_ = milliseconds < 0 ? 0 : milliseconds;
    restart();
}

void Timer::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    restart();
}

void Timer::restart()
{
    if (enabled_ && interval_ > 0)
        timer_->start(interval_);
    else
        timer_->stop();
}
