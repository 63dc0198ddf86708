#pragma once

#include "platform/forms/list_control.h"

class QComboBox;
class QStandardItemModel;

constexpr int vbComboDropdown = 0;
constexpr int vbComboSimple = 1;
constexpr int vbComboDropdownList = 2;

// A drop-down combo (style 0: a text field with a list) or drop-down list
// (style 2: a choice from the list only). Choosing an entry raises Click;
// typing in a style 0 box raises Change and leaves ListIndex -1.
class ComboBox : public ListControl {
public:
    ComboBox(Container& container, const QString& name = {}, int index = -1, int style = vbComboDropdown,
             bool sorted = false);

    int Style() const { return style_; }
    int ListIndex() const override;
    void Clear() override;

    // Style 0: the text field. Style 2: the selected entry's text; setting it
    // selects the entry with that text (Click) or raises error 383.
    QString Text() const;
    void SetText(const QString& text);

    std::function<void()> Change;
    std::function<void()> DropDown;

protected:
    void selectSilently(int index) override;

private:
    ComboBox(Container& container, QComboBox* combo, const QString& name, int index, int style, bool sorted);
    QComboBox* combo() const;

    int style_;
    bool typed_ = false;
};
