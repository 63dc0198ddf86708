#pragma once

#include <functional>

#include "exchange/import_outcome.h"
#include "kit/common_dialog.h"
#include "platform/controls/tab_strip.h"
#include "platform/dao/dao.h"
#include "platform/forms/check_box.h"
#include "platform/forms/combo_box.h"
#include "platform/forms/command_button.h"
#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/forms/frame.h"
#include "platform/forms/label.h"

#include <QString>

#include <cstdint>
#include <memory>

// The import window: adds titles from the Windows CD Player's
// "cdplayer.ini", the Deluxe CD Player's database and a TAB-delimited file,
// in that order, for the sources the user checked. Opened modally by the
// main window's Import button; closes after OK, Cancel or Esc.
class frmImport : public Form {
public:
    frmImport();

    TabStrip TabStrip1{*this, QStringLiteral("TabStrip1")};
    Frame Frame1{*this, QStringLiteral("Frame1")};
    ControlArray<CheckBox> Check1{Frame1, QStringLiteral("Check1"), 3};
    Frame Frame2{*this, QStringLiteral("Frame2")};
    ControlArray<CheckBox> Check2{Frame2, QStringLiteral("Check2"), 3};
    Frame Frame3{*this, QStringLiteral("Frame3")};
    Label lblType{Frame3, QStringLiteral("lblType")};
    ComboBox cmbDefType{Frame3, QStringLiteral("cmbDefType"), -1, vbComboDropdownList};
    Label lblSpecific{Frame3, QStringLiteral("lblSpecific")};
    ComboBox cmbDefSpecific{Frame3, QStringLiteral("cmbDefSpecific"), -1, vbComboDropdownList};
    CommandButton cmdOK{*this, QStringLiteral("cmdOK")};
    CommandButton cmdCancel{*this, QStringLiteral("cmdCancel")};

    // Event handlers.
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmbDefType_Click();
    void Check2_Click(int index);
    void Check1_KeyPress(int index, int& keyAscii);
    void cmdOK_KeyPress(int& keyAscii);
    void cmdCancel_KeyPress(int& keyAscii);

    // The name look-ups (exchange/name_lookups.h): open the look-up's query
    // into rs, give the id of its last row, else (with bCreate) add the name
    // through the lookup maintenance routine; 0 when there is none. The name
    // is trimmed as the maintenance routines store it and reaches the
    // statement as a bound value; engine errors go to the caller.
    void FindOrAddPlatform(dao::RecordsetPtr& rs, const QString& sName, bool bCreate, int32_t& lId);
    void FindOrAddType(dao::RecordsetPtr& rs, const QString& sName, int32_t lPlatformId, bool bCreate, int32_t& lId);
    void FindOrAddSpecific(dao::RecordsetPtr& rs, const QString& sName, int32_t lTypeId, bool bCreate, int32_t& lId);
    void FindOrAddVendor(dao::RecordsetPtr& rs, const QString& sName, int32_t lPlatformId, bool bCreate, int32_t& lId);
    void FindOrAddMediatype(dao::RecordsetPtr& rs, const QString& sName, int32_t lDeviceTypeId, bool bCreate,
                            int32_t& lId);

    // The three sources, each with its own messages: the Deluxe and TAB
    // sources run their format's import (import_deluxe.h, import_tab_file.h)
    // and show its outcome.
    importing::PlayerImportOptions playerOptions(const QString& caption) const;
    void ImportFromCdPlayerIni();
    void ImportFromDeluxeCdPlayer();
    void ImportFromTabFile();

    // Paths found at load.
    const QString& CdPlayerIniPath() const { return m_sCdPlayerIni; }
    const QString& DeluxeDbPath() const { return m_sDeluxeDb; }

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

private:
    void layOut();
    // The summary of a CD-player source; values cut add a line.
    void showPlayerSummary(int32_t tried, int32_t failed, int32_t cut, const QString& caption);

    QString m_sCdPlayerIni;
    QString m_sDeluxeDb;
    bool m_bOverwrite = false;
    bool m_bWarn = false;
    bool m_bShowSummary = true;
    int32_t m_lDeluxeFailed = 0;
    int32_t m_lDeluxeTried = 0;
    int32_t m_lTabTried = 0;
    int32_t m_lTabFailed = 0;
    int32_t m_lIniFailed = 0;
    int32_t m_lIniTried = 0;
    int32_t m_lIniCut = 0;      // values the cdplayer.ini source cut to their column
    int32_t m_lDeluxeCut = 0;   // values the Deluxe source cut to their column
    int32_t m_iDefType = 0;   // the type whose kinds cmbDefSpecific lists; 0 for none
    std::unique_ptr<cCommonDialog> m_cHookDlg;
    // Set while the sources run: the TAB source yields to the event loop
    // after each line, and OK, Cancel, Esc and closing must wait for it.
    bool m_bRunning = false;
};

// Hooks the window onto the main window's Import button.
void RegisterImportWindow();
