#pragma once

#include <QString>

#include <cstdint>

#include "kit/gold_button.h"
#include "platform/forms/combo_box.h"
#include "platform/forms/command_button.h"
#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/forms/frame.h"
#include "platform/forms/label.h"
#include "platform/forms/text_box.h"
#include "platform/runtime/variant.h"

// A drop-down list in which the user can only choose (an element of Combo1).
class ChoiceList : public ComboBox {
public:
    ChoiceList(Container& container, const QString& name = {}, int index = -1)
        : ComboBox(container, name, index, vbComboDropdownList)
    {
    }
};

// The title editor: the modal window in which the user adds a title or
// changes the current one (gAddingTitle / gEditingTitle say which), with its
// five lookup choices, rating, number of discs, label, memo and, through the
// track editor, its track names or listing. The picker buttons beside the
// lookup lists add, rename and delete lookup entries. Closing it refreshes
// the main window's views and selects the current title's row.
//
// Combo1: 0 platform, 1 vendor ("by"), 2 type, 3 specific kind, 4 media
// type, 5 rating (100 down to 0), 6 number of discs (1 to 12).
class frmEdit : public Form {
public:
    frmEdit();
    ~frmEdit() override;

    // The tracks button's captions for a title of platform 1 and of platform 3;
    // the track editor and the save tell the listing mode by the second.
    QString TracksCaption;
    QString ListingCaption;

    Frame Frame2{*this, "Frame2"};
    Label lblTitleCaption{Frame2, "lblTitleCaption"};
    TextBox txtTitle{Frame2, "txtTitle"};
    Label lblLabelCaption{Frame2, "lblLabelCaption"};
    TextBox Text2{Frame2, "Text2"};
    Label lblMemoCaption{Frame2, "lblMemoCaption"};
    TextBox Memo{Frame2, "Memo", -1, true, 2};
    Label lblCreatedCaption{Frame2, "lblCreatedCaption"};
    Label lblCreated{Frame2, "lblCreated"};
    Label lblModifiedCaption{Frame2, "lblModifiedCaption"};
    Label lblModified{Frame2, "lblModified"};
    CommandButton cmdTracks{Frame2, "cmdTracks"};

    Frame Frame1{*this, "Frame1"};
    ControlArray<Label> lblList{Frame1, "lblList", 7};
    ControlArray<ChoiceList> Combo1{Frame1, "Combo1", 7};
    ControlArray<ctlGoldButton> cmdPlatform{Frame1, "cmdPlatform", 3};
    ControlArray<ctlGoldButton> cmdVendor{Frame1, "cmdVendor", 3};
    ControlArray<ctlGoldButton> cmdType{Frame1, "cmdType", 3};
    ControlArray<ctlGoldButton> cmdSpecific{Frame1, "cmdSpecific", 3};
    ControlArray<ctlGoldButton> cmdMediatype{Frame1, "cmdMediatype", 3};

    CommandButton cmdOK{*this, "cmdOK"};
    CommandButton cmdCancel{*this, "cmdCancel"};

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    void LayOut();
    void SetTexts();
    void SetTabOrder();
    void SetUpPickers();
    void WireEvents();

    // Loading.
    void FillList(int16_t index, const QString& sql, const QString& nameField, const QString& idField);
    void PreselectFromFolder();
    void LoadTitle();
    // Selects the first entry carrying the value; false when none does.
    bool SelectByItemData(int16_t index, const Variant& value);
    // Adds a number the fixed list lacks in its place and selects it.
    void SelectExtraNumber(int16_t index, int32_t value);

    void Combo1_Click(int16_t index);
    void Picker_Click(int16_t listIndex, int16_t buttonIndex);
    void cmdTracks_Click();
    void cmdCancel_Click();
    void cmdOK_Click();
    void TextBox_KeyDown();
    void TextBox_KeyUp(int keyCode, bool enterRunsOK);

    // Saving (title_editor_save.cpp).
    bool CheckInput();
    bool TrackTextTooLong(const QString& text);
    bool TextToWrite(QString& text) const;
    void SaveTitle();
    void WriteTracks(const QString& text);
    void WriteListing(const QString& text);
    void UpdateListRow();
    QString ChosenText(int16_t index);
    int32_t ChosenId(int16_t index);

    bool m_bTracksOpened = false;
    bool m_bIgnoreKeyUp = false;
};
