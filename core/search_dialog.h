#pragma once

#include "platform/forms/check_box.h"
#include "platform/forms/combo_box.h"
#include "platform/forms/command_button.h"
#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/forms/frame.h"
#include "platform/forms/label.h"
#include "platform/forms/option_button.h"
#include "platform/forms/text_box.h"

#include <QString>

// The search dialog: finds titles by parts of their texts, a media type and
// two ranges, within the selected folder, its platform or the whole
// catalogue. It stores its statement as the catalogue's search and selects
// the main window's "search results" folder. Modeless, without an owner;
// hidden (still loaded) after a search, unloaded by Cancel or Esc.
class frmFind : public Form {
public:
    frmFind();

    Frame Frame2{*this, QStringLiteral("Frame2")};
    ControlArray<Label> lblCriterium{Frame2, QStringLiteral("lblCriterium"), 11};
    ControlArray<Label> lblLike{Frame2, QStringLiteral("lblLike"), 9};
    ControlArray<TextBox> Text1{Frame2, QStringLiteral("Text1"), 8};
    ComboBox cmbMediatype{Frame2, QStringLiteral("cmbMediatype"), -1, vbComboDropdown};
    ControlArray<Label> lblFrom{Frame2, QStringLiteral("lblFrom"), 2};
    ControlArray<Label> lblTo{Frame2, QStringLiteral("lblTo"), 2};
    ControlArray<ComboBox> ComboTwo{Frame2, QStringLiteral("ComboTwo"), 4};
    Label lblScope{*this, QStringLiteral("lblScope")};
    ControlArray<OptionButton> Option1{*this, QStringLiteral("Option1"), 3};
    CommandButton cmdSearch{*this, QStringLiteral("cmdSearch")};
    CommandButton cmdCancel{*this, QStringLiteral("cmdCancel")};

    void cmdSearch_Click();
    void cmdCancel_Click();

    // The last text typed or chosen in cmbMediatype.
    const QString& MediatypeText() const { return m_sMediatype; }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    void layOut();
    void fillMediatypes();
    void cmbMediatype_Change();
    void Text1_GotFocus(int index);
    void Text1_KeyUp(int index, int& keyCode, int shift);
    void ComboTwo_KeyPress(int index, int& keyAscii);

    QString m_sMediatype;
    bool m_bFilling = false;
};
