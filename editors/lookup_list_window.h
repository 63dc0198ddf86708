#pragma once

#include "platform/forms/check_box.h"
#include "platform/forms/combo_box.h"
#include "platform/forms/command_button.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/list_box.h"
#include "platform/forms/picture_box.h"

#include <QString>

#include <cstdint>

// The lookup-list window: the platforms, the types and vendors of the
// selected platform, the specific kinds of the selected type and the media
// types, each with its add, rename and delete buttons, and a platform's
// visibility in the folder tree. Opened modally by the main window on the
// folder selected (or right-clicked) there; closing it after any change
// compacts the catalogue and reopens it.
class frmDatabase : public Form {
public:
    frmDatabase();

    Label lblPlatform{*this, "lblPlatform"};
    ComboBox cmbPlatform{*this, "cmbPlatform", -1, vbComboDropdownList, true};
    CheckBox chkVisiblePlatform{*this, "chkVisiblePlatform"};
    Label lblType{*this, "lblType"};
    ListBox lstType{*this, "lstType", -1, true};
    Label lblSpecific{*this, "lblSpecific"};
    ListBox lstSpecific{*this, "lstSpecific", -1, true};
    Label lblVendor{*this, "lblVendor"};
    ListBox lstVendor{*this, "lstVendor", -1, true};
    Label lblMediatype{*this, "lblMediatype"};
    ComboBox cmbMediatype{*this, "cmbMediatype", -1, vbComboDropdownList, true};
    Label lblHint{*this, "lblHint"};
    CommandButton cmdDone{*this, "cmdDone"};

    PictureBox picPlatformAdd{*this, "picPlatformAdd"};
    PictureBox picPlatformMod{*this, "picPlatformMod"};
    PictureBox picPlatformDel{*this, "picPlatformDel"};
    PictureBox picTypeAdd{*this, "picTypeAdd"};
    PictureBox picTypeMod{*this, "picTypeMod"};
    PictureBox picTypeDel{*this, "picTypeDel"};
    PictureBox picSpecificAdd{*this, "picSpecificAdd"};
    PictureBox picSpecificMod{*this, "picSpecificMod"};
    PictureBox picSpecificDel{*this, "picSpecificDel"};
    PictureBox picVendorAdd{*this, "picVendorAdd"};
    PictureBox picVendorMod{*this, "picVendorMod"};
    PictureBox picVendorDel{*this, "picVendorDel"};
    PictureBox picMediatypeAdd{*this, "picMediatypeAdd"};
    PictureBox picMediatypeMod{*this, "picMediatypeMod"};
    PictureBox picMediatypeDel{*this, "picMediatypeDel"};

    // The platform whose types and vendors are shown, the type whose
    // specific kinds are shown; -1 when none.
    int32_t SelectedPlatformId() const { return m_lPlatform; }
    int32_t SelectedTypeId() const { return m_lType; }

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    // Which of the five lists, and what its buttons do.
    enum class List { Platform, Type, Specific, Vendor, Mediatype };
    enum class Command { Add, Rename, Delete };

    void layOut();
    void setUpButtons();

    void fillPlatformList();
    void fillTypeList();
    void fillSpecificList();
    void fillVendorList();
    void fillMediatypeList();
    void cmbPlatform_Click();
    void lstType_Click();
    void chkVisiblePlatform_Click();
    void listKeyUp(List list, int keyCode, int shift);
    void runButton(List list, Command command);

    ListControl& control(List list);
    // Selects the first entry whose item value is id; false when there is none.
    bool selectById(ListControl& list, int32_t id);

    int32_t m_lPlatform = -1;
    int32_t m_lType = -1;
    bool m_bLoaded = false;
};
