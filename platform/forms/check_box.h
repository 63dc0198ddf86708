#pragma once

#include "platform/forms/control.h"

class QCheckBox;

constexpr int vbUnchecked = 0;
constexpr int vbChecked = 1;
constexpr int vbGrayed = 2;

// A check box. Value 0 unchecked, 1 checked, 2 grayed. A change of Value,
// by the user or by code, raises Click; a disabled box keeps its Value.
class CheckBox : public Control {
public:
    CheckBox(Container& container, const QString& name = {}, int index = -1);

    QString Caption() const;
    void SetCaption(const QString& caption);  // "&&" shows one "&"
    int Value() const;
    void SetValue(int value);

private:
    QCheckBox* box() const;
};
