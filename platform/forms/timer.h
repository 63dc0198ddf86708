#pragma once

#include <QString>

#include <functional>
#include <memory>

class Container;
class QTimer;

// A timer on a form: Tick runs every Interval milliseconds while Enabled, on
// the program's thread between events, also while a modal window or a message
// box is open. Setting Interval or Enabled starts the count afresh; Interval 0
// stops it. Ticks do not pile up: a late tick is one tick.
class Timer {
public:
    explicit Timer(Container& container, const QString& name = {}, int index = -1);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    const QString& Name() const { return name_; }
    int Index() const { return index_; }
    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    const QString& Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }

    std::function<void()> Tick;

private:
    void restart();

    Container& container_;
    std::unique_ptr<QTimer> timer_;
    QString name_;
    int index_;
    int interval_ = 0;
    bool enabled_ = true;
    QString tag_;
};
