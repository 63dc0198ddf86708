#pragma once

#include "platform/forms/control.h"

class QRadioButton;

// One choice of a group: the option buttons in the same container exclude
// each other. Becoming selected, by the user or by code, raises Click.
class OptionButton : public Control {
public:
    OptionButton(Container& container, const QString& name = {}, int index = -1);

    QString Caption() const;
    void SetCaption(const QString& caption);
    bool Value() const;
    // True clears the others of the group (which raise nothing).
    void SetValue(bool value);

private:
    QRadioButton* button() const;
};
