#pragma once

#include "exchange/export_titles.h"
#include "exchange/export_values.h"
#include "kit/common_dialog.h"
#include "platform/controls/tab_strip.h"
#include "platform/dao/dao.h"
#include "platform/forms/check_box.h"
#include "platform/forms/command_button.h"
#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/forms/frame.h"
#include "platform/forms/option_button.h"
#include "platform/runtime/variant.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

// The export window: sends the titles of the selected folder, its platform,
// every folder or the stored search to an HTML page, the clipboard, a
// TAB-delimited file, the Windows CD Player's "cdplayer.ini" and the Deluxe
// CD Player's database. The main window shows it modally, without an owner;
// nothing in the catalogue changes. The window gathers the choices and runs
// each destination's unit in turn; it shows the boxes.
class frmExport : public Form {
public:
    frmExport();

    TabStrip TabStrip1{*this, QStringLiteral("TabStrip1")};
    ControlArray<Frame> FrameTab{*this, QStringLiteral("FrameTab"), 4};
    ControlArray<OptionButton> Option1{FrameTab(0), QStringLiteral("Option1"), 4};  // title scope
    ControlArray<CheckBox> Check1{FrameTab(1), QStringLiteral("Check1"), 5};        // destinations
    ControlArray<CheckBox> Check3{FrameTab(2), QStringLiteral("Check3"), 10};       // fields
    ControlArray<CheckBox> Check2{FrameTab(3), QStringLiteral("Check2"), 4};        // options
    CommandButton cmdOK{*this, QStringLiteral("cmdOK")};
    CommandButton cmdCancel{*this, QStringLiteral("cmdCancel")};

    void cmdOK_Click();
    void cmdCancel_Click();
    void TabStrip1_Click();
    void Check2_Click(int index);

    // The paths found when the window loaded.
    const QString& CdPlayerIniPath() const { return m_sCdPlayerIni; }
    const QString& DeluxeDbPath() const { return m_sDeluxeDb; }

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    void layOut();
    // OK's steps 3 and 4: opens m_rsExport for the chosen scope; false when
    // the user declined the question and nothing is to be exported.
    bool formTitleSet();
    void runDestination(int index, int32_t lTitleCount);

    // The destinations, each running its unit and showing its boxes.
    // Readies a file export: rewinds the chosen titles (a message when they
    // cannot be read) and asks for the file with the save dialog. False when
    // the export cannot go on or the user cancelled; the name lands in m_sFileName.
    bool ChooseExportFile(const QString& title, const QString& defaultExt, const QString& filter);
    void ExportToHtml(int32_t& lTitleCount);
    void ExportToClipboard(int32_t& lTitleCount);
    void ExportToTabFile(int32_t& lTitleCount);
    void ExportToCdPlayerIni(int32_t& lTitleCount);
    void ExportToDeluxeCdPlayer(int32_t& lTitleCount);

    ExportFields tickedFields();
    // Adds what a unit had to replace to the one box at the end of the export.
    void noteReplaced(const ExportOutcome& outcome);

    QString m_sFileName;
    QString m_sCdPlayerIni;
    QString m_sDeluxeDb;
    bool m_bKeepOpen = false;
    bool m_bOverwrite = false;
    bool m_bWarn = false;
    bool m_bShowSummary = true;
    bool m_bOpenHtml = true;
    dao::RecordsetPtr m_rsExport;
    std::optional<ExportTitles> m_titles;  // over m_rsExport once it is counted
    int32_t m_replacedTitles = 0;
    int32_t m_iDeluxeTried = 0;
    int32_t m_iDeluxeSkipped = 0;
    int32_t m_iIniTried = 0;
    int32_t m_iIniSkipped = 0;
    std::unique_ptr<cCommonDialog> m_cHookDlg;
};
