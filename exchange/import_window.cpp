/*
 * Runs the dialog that imports titles from two CD players' data and a TAB-delimited file. The
 * constructor sets texts and handlers, Form_Load fills the type list and finds which players are
 * present, and cmdOK_Click checks the choices and then runs the ticked sources one after another.
 * Each source adds its results to member counters, which feed the summaries and decide whether the
 * main window's views are refreshed. m_bRunning is set for the whole run and keeps the window from
 * being closed or started again meanwhile. The window reaches the rest of the program through
 * hooks registered at start-up.
 */
#include "exchange/import_window.h"

#include "core/exchange_entry.h"
#include "core/main_window.h"
#include "core/shared_state.h"
#include "core/views.h"
#include "exchange/import_cdplayer_ini.h"
#include "exchange/import_deluxe.h"
#include "exchange/import_tab_file.h"
#include "exchange/name_lookups.h"
#include "exchange/player_places.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/events.h"

#include <QSet>

namespace {

constexpr int kEsc = 27;
// No type chosen yet: counter ids begin at 1.
constexpr int32_t kNoTypeChosen = 0;
// In both colours the high bit marks an index into the system colours instead of an RGB value, so
// the shade follows the user's desktop settings.
constexpr uint32_t kInactiveCaptionText = 0x80000013;
constexpr uint32_t kWindowBackground = 0x80000005;

constexpr int32_t kOpenFlags = 6148;

// Positions are laid out in pixels but Move takes twips: at 15 twips to a pixel, px(400) gives
// 6000.
int px(int pixels)
{
    return pixels * TwipsPerPixel;
}

// Error 13, for example, reads "Error 13: " followed by its description.
QString ErrorLine(const RtError& e)
{
    return QStringLiteral("Error ") + QString::number(e.number()) + QStringLiteral(": ") + e.description();
}

// The line a summary gains when values had to be cut to fit their column.
QString CutLine(int32_t cut)
{
    // Nothing cut gives an empty text, so callers can append the result unconditionally; otherwise
    // it brings its own line break, as in a new line starting "3 value(s) longer than".
    if (cut == 0)
        return {};
    return QStringLiteral("\r\n") + QString::number(cut) +
           QStringLiteral(" value(s) longer than their column in Corvale's Database were shortened to fit.");
}

const QString kDeluxeLoadProblem = QStringLiteral(
    "There was a problem loading de database of the Deluxe CD-Player.\r\rNew titles cannot be added, please verify "
    "that the Deluxe-database is not missing or corrupted.");

} // namespace

frmImport::frmImport()
{
    SetCaption(QStringLiteral("Import titles into Corvale's Database"));
    SetBorderStyle(vbFixedDialog);
    Tab& source = TabStrip1.Tabs().Add(0, QString(), QStringLiteral("Source"));
    source.SetToolTipText(QStringLiteral("Select where you want to import titles from"));

    Frame1.SetCaption(QStringLiteral("Import CD-titles from"));
    const char* sources[3][2] = {
        {"Windows Default CD-player", "Import titles from Microsoft default cd-player (cdplayer.ini)"},
        {"Windows Deluxe CD-player (Plus! and 2000)", "Import titles from Microsoft Deluxe cd-player (deluxe.mdb)"},
        {"TAB delimited file", "Import titles from a TAB-delimited file (any textfile)"},
    };
    // All three sources start ticked; Form_Load then unticks and disables a player whose file is
    // not found.
    for (int i = 0; i < 3; ++i) {
        Check1(i).SetCaption(QString::fromLatin1(sources[i][0]));
        Check1(i).SetToolTipText(QString::fromLatin1(sources[i][1]));
        Check1(i).SetValue(vbChecked);
    }

    Frame2.SetCaption(QStringLiteral("Options"));
    const char* options[3][2] = {
        {"Overwrite titles allready in Corvale's Database", "This is an extra option for imported audio-cd's"},
        {"Warn me when titles cannot be added", "Shows error-messages on each title that cannot be added"},
        {"Show final summary after importing data",
         "Shows how many titles have been read and how many have been imported"},
    };
    for (int i = 0; i < 3; ++i) {
        Check2(i).SetCaption(QString::fromLatin1(options[i][0]));
        Check2(i).SetToolTipText(QString::fromLatin1(options[i][1]));
    }
    // Set before the Click handlers are attached below, so Check2_Click does not run for it.
    // Form_Load gives m_bShowSummary the matching value; change the two together.
    Check2(2).SetValue(vbChecked);

    Frame3.SetCaption(QStringLiteral("Defaults"));
    const QString typeTip = QStringLiteral(
        "Select a default type if none is provided (when importing from a program or TAB-file with no specified Type)");
    const QString specificTip = QStringLiteral(
        "Select a default specific item if none is provided (when importing from a program or TAB-file with no "
        "specified Specific item)");
    lblType.SetCaption(QStringLiteral("Type"));
    lblType.SetToolTipText(typeTip);
    cmbDefType.SetToolTipText(typeTip);
    lblSpecific.SetCaption(QStringLiteral("Specific item"));
    lblSpecific.SetToolTipText(specificTip);
    cmbDefSpecific.SetToolTipText(specificTip);
    // There is nothing to choose from until a type is picked: cmbDefType_Click fills this list,
    // enables it and restores its background.
    cmbDefSpecific.SetEnabled(false);
    cmbDefSpecific.SetBackColor(kInactiveCaptionText);

    cmdOK.SetCaption(QStringLiteral("&OK"));
    cmdOK.SetToolTipText(QStringLiteral("Click OK to start import of the cd-titles"));
    cmdCancel.SetCaption(QStringLiteral("Cancel"));
    cmdCancel.SetToolTipText(QStringLiteral("Don't import any cd-titles"));
    cmdCancel.SetCancel(true);

    cmdOK.Click = [this] { cmdOK_Click(); };
    cmdCancel.Click = [this] { cmdCancel_Click(); };
    cmbDefType.Click = [this] { cmbDefType_Click(); };
    Check2.On(&CheckBox::Click, [this](int index) { Check2_Click(index); });
    Check1.On(&CheckBox::KeyPress, [this](int index, int& keyAscii) { Check1_KeyPress(index, keyAscii); });
    cmdOK.KeyPress = [this](int& keyAscii) { cmdOK_KeyPress(keyAscii); };
    cmdCancel.KeyPress = [this](int& keyAscii) { cmdCancel_KeyPress(keyAscii); };

    layOut();
}

// The frames are stacked inside the tab strip, which ends at 8 + 340 = 348 pixels: they cover 40
// to 140, 146 to 246 and 252 to 338. A taller frame means moving the ones under it, the strip and
// the buttons at 358.
void frmImport::layOut()
{
    Move(Left(), Top(), px(400), px(420));
    TabStrip1.Move(px(8), px(8), px(376), px(340));
    Frame1.Move(px(18), px(40), px(356), px(100));
    // Rows are 24 pixels apart, giving tops of 22, 46 and 70; the last box ends at 90, within the
    // frame's 100.
    for (int i = 0; i < 3; ++i)
        Check1(i).Move(px(12), px(22 + i * 24), px(330), px(20));
    Frame2.Move(px(18), px(146), px(356), px(100));
    for (int i = 0; i < 3; ++i)
        Check2(i).Move(px(12), px(22 + i * 24), px(330), px(20));
    Frame3.Move(px(18), px(252), px(356), px(86));
    lblType.Move(px(12), px(22), px(160), px(17));
    cmbDefType.Move(px(12), px(42), px(160), px(22));
    lblSpecific.Move(px(184), px(22), px(160), px(17));
    cmbDefSpecific.Move(px(184), px(42), px(160), px(22));
    cmdOK.Move(px(218), px(358), px(78), px(25));
    cmdCancel.Move(px(306), px(358), px(78), px(25));
}

void frmImport::Form_Load()
{
    m_cHookDlg = std::make_unique<cCommonDialog>();
    // No listed type has this id, so the first pick differs from it and makes cmbDefType_Click
    // load the specific items.
    m_iDefType = kNoTypeChosen;
    cmbDefType.Clear();
    cmbDefSpecific.Clear();

    // The join leaves out types that have no specific item, since one of each is needed to import
    // from a player. A type with three specific items comes back as three rows, of which the first
    // adds the entry.
    ResumeNext([this] {
        dao::RecordsetPtr rs = gDatabase->OpenRecordset(
            QStringLiteral("select * from type, specific where type.idtype = specific.idtype and idplatform = 1"),
            dao::dbOpenDynaset);
        // One entry per type, also when the engine does not return a type's
        // rows next to each other.
        QSet<int32_t> listed;
        while (!rs->Eof()) {
            // Both tables have an idtype column, so the field is asked for with its table's name.
            const int32_t id = rs->Fields(QStringLiteral("type.idtype")).Value().toLong();
            if (!listed.contains(id)) {
                cmbDefType.AddItem(rs->Fields(QStringLiteral("nmtype")).Value().toString());
                // The id travels with the entry as item data; NewIndex is the position the entry
                // just added really took, which need not be the last one in a sorted list.
                cmbDefType.SetItemData(cmbDefType.NewIndex(), id);
                listed.insert(id);
            }
            rs->MoveNext();
        }
        rs->Close();
    });

    // These flags mirror the option boxes as the constructor left them; from here on Check2_Click
    // keeps them in step.
    m_bOverwrite = false;
    m_bWarn = false;
    m_bShowSummary = true;
    // The import methods add to these counters, so they must start at zero each time the window
    // loads.
    m_lDeluxeFailed = m_lDeluxeTried = m_lTabTried = m_lTabFailed = m_lIniFailed = m_lIniTried = 0;
    m_lDeluxeCut = m_lIniCut = 0;

    m_sCdPlayerIni = playerplaces::CdPlayerIniPath();
    // A source that is both unticked and disabled cannot be chosen again, so cmdOK_Click never
    // starts an import from a file that was missing at load.
    if (!playerplaces::CdPlayerIniExists(m_sCdPlayerIni)) {
        Check1(0).SetValue(vbUnchecked);
        Check1(0).SetEnabled(false);
    }

    m_sDeluxeDb = playerplaces::DeluxeDatabasePath();
    if (!playerplaces::DeluxeDatabaseExists(m_sDeluxeDb)) {
        Check1(1).SetValue(vbUnchecked);
        Check1(1).SetEnabled(false);
    }
}

void frmImport::Form_QueryUnload(int& cancel, int unloadMode)
{
    (void)unloadMode;
    // A source is still running (the TAB file yields between its lines).
    if (m_bRunning)
        cancel = 1;
}

void frmImport::Form_Unload(int& cancel)
{
    (void)cancel;
    if (WindowState() == vbNormal)
        Move(-Width(), -Height());
    m_cHookDlg.reset();
}

void frmImport::cmbDefType_Click()
{
    const int index = cmbDefType.ListIndex();
    if (index < 0)
        return;
    const int32_t id = cmbDefType.ItemData(index);
    // Picking the same type again must not empty the list below and lose the specific item already
    // chosen.
    if (id == m_iDefType)
        return;
    m_iDefType = id;
    // The old entries belong to the previous type and go before the query runs. Should it bring no
    // rows, the list stays empty and cmdOK_Click refuses a player import for want of a specific
    // item.
    cmbDefSpecific.Clear();
    cmbDefSpecific.SetEnabled(true);
    cmbDefSpecific.SetBackColor(kWindowBackground);
    ResumeNext([&] {
        dao::RecordsetPtr rs = gDatabase->OpenRecordset(
            QStringLiteral("select * from specific where idtype = ? order by nmspecific"), dao::Params{Variant(id)},
            dao::dbOpenDynaset);
        while (!rs->Eof()) {
            cmbDefSpecific.AddItem(rs->Fields(QStringLiteral("nmspecific")).Value().toString());
            cmbDefSpecific.SetItemData(cmbDefSpecific.NewIndex(),
                                       rs->Fields(QStringLiteral("idspecific")).Value().toLong());
            rs->MoveNext();
        }
        rs->Close();
    });
}

void frmImport::Check2_Click(int index)
{
    const bool checked = Check2(index).Value() == vbChecked;
    switch (index) {
    case 0:
        m_bOverwrite = checked;
        // Overwriting greys out the warning box; m_bWarn itself is not changed here.
        Check2(1).SetEnabled(!checked);
        break;
    case 1:
        m_bWarn = checked;
        break;
    case 2:
        m_bShowSummary = checked;
        break;
    default:
        break;
    }
}

// The failed titles are part of the tried ones: 12 tried with 2 failed means 10 were imported.
void frmImport::showPlayerSummary(int32_t tried, int32_t failed, int32_t cut, const QString& caption)
{
    MsgBox(QStringLiteral("Tried to import ") + QString::number(tried) + QStringLiteral(" title(s) from ") + caption +
               QStringLiteral("\r\nOf those ") + QString::number(failed) +
               QStringLiteral(" went wrong because of duplicates.") + CutLine(cut),
           vbInformation);
}

// All questions to the user come before m_bRunning is set, so the early returns leave the window
// open and usable. After that point the method runs through to the unload, whatever the sources
// report.
void frmImport::cmdOK_Click()
{
    // The TAB import processes events between lines, so a second click can arrive here while the
    // first is still at work.
    if (m_bRunning)
        return;
    const bool ini = Check1(0).Value() == vbChecked;
    const bool deluxe = Check1(1).Value() == vbChecked;
    const bool tab = Check1(2).Value() == vbChecked;
    if (!ini && !deluxe && !tab) {
        MsgBox(QStringLiteral("You should at least select one program or file to import cd's from"), vbInformation,
               QStringLiteral("Select a program"));
        return;
    }
    // Only the players need the defaults, as their discs carry no type of their own; a TAB file
    // names type and specific item on each line, so it may be imported alone without them.
    if ((ini || deluxe) && cmbDefType.ListIndex() < 0) {
        MsgBox(QStringLiteral("Please select a default type when importing CD-titles"), vbInformation,
               QStringLiteral("Select a type first"));
        return;
    }
    if ((ini || deluxe) && cmbDefSpecific.ListIndex() < 0) {
        MsgBox(QStringLiteral("Please select a default specific item when importing CD-titles"), vbInformation,
               QStringLiteral("Select a specific item first"));
        return;
    }

    // Audio titles come in with media type 1; without it they would show nowhere.
    bool audioMediaType = true;
    if (ini || deluxe) {
        // Starts as false so that a query that does not complete counts as a missing media type,
        // the same as one without rows.
        audioMediaType = false;
        ResumeNext([&] {
            dao::RecordsetPtr rs = gDatabase->OpenRecordset(
                QStringLiteral("select * from mediatype where idmediatype = ?"), dao::Params{Variant(DefaultMediatypeId)},
                dao::dbOpenSnapshot);
            audioMediaType = !rs->Eof();
        });
    }
    // Only the players are skipped; a ticked TAB file is still imported below.
    if ((ini || deluxe) && !audioMediaType)
        MsgBox(QStringLiteral("The cd-players' titles cannot be imported: the media type they are given (id 1) is no "
                              "longer in Corvale's Database."),
               vbExclamation, QStringLiteral("Importing from the cd-players"));

    m_bRunning = true;
    if (ini && audioMediaType) {
        SetMousePointer(vbHourglass);
        ImportFromCdPlayerIni();
        SetMousePointer(vbArrow);
        if (m_bShowSummary)
            showPlayerSummary(m_lIniTried, m_lIniFailed, m_lIniCut, Check1(0).Caption());
    }
    if (deluxe && audioMediaType) {
        SetMousePointer(vbHourglass);
        ImportFromDeluxeCdPlayer();
        SetMousePointer(vbArrow);
        if (m_bShowSummary)
            showPlayerSummary(m_lDeluxeTried, m_lDeluxeFailed, m_lDeluxeCut, Check1(1).Caption());
    }
    if (tab) {
        SetMousePointer(vbHourglass);
        ImportFromTabFile();
        SetMousePointer(vbArrow);
    }
    // Has to be cleared before the unload at the end, which Form_QueryUnload would otherwise
    // cancel, leaving the window open.
    m_bRunning = false;

    // Summed in 64 bits so that adding the three sources cannot overflow. With 10 tried and 3
    // failed from one player and 5 tried and 5 failed from the file, 7 titles were added and the
    // list is marked as changed.
    const int64_t added = int64_t(m_lIniTried) - m_lIniFailed + int64_t(m_lDeluxeTried) - m_lDeluxeFailed +
                          int64_t(m_lTabTried) - m_lTabFailed;
    if (added > 0)
        gListChanged = true;
    // Lookup entries added without a title change the views as well.
    if ((gListChanged || gTreeChanged) && Forms::IsLoaded<frmMain>())
        RunHandler([] { RefreshViews(); });
    Forms::Unload(*this);
}

void frmImport::cmdCancel_Click()
{
    // A running import cannot be broken off: the click is ignored until all sources are done.
    if (m_bRunning)
        return;
    Forms::Unload(*this);
}

void frmImport::Check1_KeyPress(int index, int& keyAscii)
{
    (void)index;
    // Esc closes the window from whichever control has the focus, which is why the buttons'
    // handlers repeat this test.
    if (keyAscii == kEsc && !m_bRunning)
        Forms::Unload(*this);
}

void frmImport::cmdOK_KeyPress(int& keyAscii)
{
    if (keyAscii == kEsc && !m_bRunning)
        Forms::Unload(*this);
}

void frmImport::cmdCancel_KeyPress(int& keyAscii)
{
    if (keyAscii == kEsc && !m_bRunning)
        Forms::Unload(*this);
}

// Name look-ups.

void frmImport::FindOrAddPlatform(dao::RecordsetPtr& rs, const QString& sName, bool bCreate, int32_t& lId)
{
    // The look-ups differ only in kind and parent. A platform is the top level and has parent 0;
    // types and vendors belong to a platform, specific items to a type, media types to a device
    // type. The id found or added comes back in lId.
    lId = importing::FindOrAdd(*gDatabase, importing::LookupKind::Platform, 0, sName, bCreate, &rs);
}

void frmImport::FindOrAddType(dao::RecordsetPtr& rs, const QString& sName, int32_t lPlatformId, bool bCreate,
                              int32_t& lId)
{
    lId = importing::FindOrAdd(*gDatabase, importing::LookupKind::Type, lPlatformId, sName, bCreate, &rs);
}

void frmImport::FindOrAddSpecific(dao::RecordsetPtr& rs, const QString& sName, int32_t lTypeId, bool bCreate,
                                  int32_t& lId)
{
    lId = importing::FindOrAdd(*gDatabase, importing::LookupKind::Specific, lTypeId, sName, bCreate, &rs);
}

void frmImport::FindOrAddVendor(dao::RecordsetPtr& rs, const QString& sName, int32_t lPlatformId, bool bCreate,
                                int32_t& lId)
{
    lId = importing::FindOrAdd(*gDatabase, importing::LookupKind::Vendor, lPlatformId, sName, bCreate, &rs);
}

void frmImport::FindOrAddMediatype(dao::RecordsetPtr& rs, const QString& sName, int32_t lDeviceTypeId, bool bCreate,
                                   int32_t& lId)
{
    lId = importing::FindOrAdd(*gDatabase, importing::LookupKind::Mediatype, lDeviceTypeId, sName, bCreate, &rs);
}

// The Deluxe and TAB sources.

// The two players' sources take the window's default type and specific kind;
// with warnings on, each disc that cannot be added is said in a box titled
// after its source's check box.
importing::PlayerImportOptions frmImport::playerOptions(const QString& caption) const
{
    importing::PlayerImportOptions options;
    // An empty selection has index -1, for which there is no item data, so it becomes 0.
    // cmdOK_Click has already ruled that out before a player import starts.
    options.type = cmbDefType.ListIndex() >= 0 ? cmbDefType.ItemData(cmbDefType.ListIndex()) : 0;
    options.specific = cmbDefSpecific.ListIndex() >= 0 ? cmbDefSpecific.ItemData(cmbDefSpecific.ListIndex()) : 0;
    options.overwrite = m_bOverwrite;
    // Without warnings the handler stays empty. The caption is captured by value because the
    // options are returned and used after this call has ended.
    if (m_bWarn)
        options.discFailed = [caption](const importing::ImportFailure& failure) {
            MsgBox(QStringLiteral("The cd with title '") + failure.title +
                       QStringLiteral("' cannot be added and will be skipped.\r\rMost likely reason is "
                                      "that it allready existed in Corvale's Database."),
                   vbExclamation, QStringLiteral("Importing from ") + caption);
        };
    return options;
}

void frmImport::ImportFromCdPlayerIni()
{
    const importing::CdPlayerIniImportOutcome outcome =
        importing::ImportCdPlayerIni(m_sCdPlayerIni, *gDatabase, playerOptions(Check1(0).Caption()));
    m_lIniTried += outcome.tried;
    m_lIniFailed += outcome.failed;
    m_lIniCut += outcome.cut;
}

void frmImport::ImportFromDeluxeCdPlayer()
{
    const importing::DeluxeImportOutcome outcome =
        importing::ImportDeluxeDatabase(m_sDeluxeDb, *gDatabase, playerOptions(Check1(1).Caption()));
    // A database that did not open is reported here, even with warnings off; the counts are still
    // taken over, and the summary follows if it is wanted.
    if (!outcome.opened)
        MsgBox(kDeluxeLoadProblem, vbExclamation);
    m_lDeluxeTried += outcome.tried;
    m_lDeluxeFailed += outcome.failed;
    m_lDeluxeCut += outcome.cut;
}

void frmImport::ImportFromTabFile()
{
    // Form_Load makes the dialog object and Form_Unload drops it, so normally it is already there.
    if (!m_cHookDlg)
        m_cHookDlg = std::make_unique<cCommonDialog>();
    cCommonDialog& dlg = *m_cHookDlg;
    dlg.SetDialogTitle(QStringLiteral("Select a TAB delimited file to import cd-titles from"));
    // Cancelling the dialog then raises no error and shows only as an empty file name, tested
    // below. In that case the counters stay as they are and cmdOK_Click goes on to close the
    // window.
    dlg.SetCancelError(false);
    dlg.SetDefaultExt(QStringLiteral("txt"));
    dlg.Setflags(kOpenFlags);
    dlg.SetInitDir(AppPath());
    dlg.SetFilter(QStringLiteral("textfiles (*.txt)|*.txt|all files (*.*)|*.*"));
    dlg.SetFilterIndex(1);
    dlg.SetHookDialog(true);
    dlg.ShowOpen();
    const QString path = dlg.Filename();
    if (path.isEmpty())
        return;

    const QString caption = Check1(2).Caption();
    importing::TabImportOptions options;
    // Letting events run after each line keeps the program responsive during a long file; the
    // tests of m_bRunning turn away the clicks and close requests this lets in.
    options.afterLine = [] { DoEvents(); };
    // Capturing by reference is enough here, since ImportTabFile calls the handler only before it
    // returns and the caption outlives that call. A title that was tried and failed shows its
    // error; a line that could not be read gets the general message.
    if (m_bWarn)
        options.lineFailed = [&](const importing::ImportFailure& failure) {
            if (failure.counted)
                MsgBox(ErrorLine(failure.error), vbCritical, QStringLiteral("Error adding title ") + failure.title);
            else
                MsgBox(QStringLiteral("The cd with title '") + failure.title +
                           QStringLiteral("' cannot be added and will be skipped."),
                       vbExclamation, QStringLiteral("Importing from ") + caption);
        };
    const importing::TabImportOutcome outcome = importing::ImportTabFile(path, *gDatabase, options);
    // Counted before the test for a stopped import, whose early return skips the summary but must
    // not hide these numbers from cmdOK_Click.
    m_lTabTried += outcome.tried;
    m_lTabFailed += outcome.failed;
    if (outcome.stopped) {
        MsgBox(ErrorLine(*outcome.stopped), vbCritical, QStringLiteral("Error when importing from TAB delimited file"));
        return;
    }
    if (m_bShowSummary)
        MsgBox(QStringLiteral("Tried to import ") + QString::number(m_lTabTried) + QStringLiteral(" title(s) from ") +
                   caption + QStringLiteral("\r\nOf those ") + QString::number(m_lTabFailed) +
                   QStringLiteral(" went wrong.") + CutLine(outcome.cut),
               vbInformation);
}

void RegisterImportWindow()
{
    // The rest of the program opens and closes the window through these two hooks and needs no
    // knowledge of its class. It is shown modally, so the caller waits until it is closed.
    Exchange().showImport = [] { Forms::Get<frmImport>().Show(vbModal); };
    Exchange().unloadImport = [] { Forms::Unload<frmImport>(); };
}

namespace {
// The window is there as soon as the program is.
const bool kRegistered = [] {
    // Runs while static objects are initialised, before main, so Exchange() must already be usable
    // then. The constant exists only to trigger the call.
    RegisterImportWindow();
    return true;
}();
} // namespace
