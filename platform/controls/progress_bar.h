#pragma once

#include "platform/forms/control.h"

class QProgressBar;

// A progress bar: Value between Min and Max. A value outside that range, or a
// Max not above Min, raises error 380 and changes nothing; moving Min or Max
// past the value brings the value along.
class ProgressBar : public Control {
public:
    ProgressBar(Container& container, const QString& name = {}, int index = -1);

    float Min() const { return min_; }
    void SetMin(float min);
    float Max() const { return max_; }
    void SetMax(float max);
    float Value() const { return value_; }
    void SetValue(float value);

private:
    ProgressBar(Container& container, QProgressBar* bar, const QString& name, int index);
    void show();
    QProgressBar* bar_;
    float min_ = 0;
    float max_ = 100;
    float value_ = 0;
};
