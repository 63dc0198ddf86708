/*
 * Runs the export window: it fills the four pages from the tables below, turns the choices into a
 * recordset of titles and passes that to each ticked destination in turn. OK drives the whole
 * path: formTitleSet opens m_rsExport, cmdOK_Click counts it and wraps it in m_titles, and
 * runDestination calls the writer. The writers share m_titles, m_sFileName and the option flags.
 * m_titles refers to the recordset, so it is reset before the recordset is closed. m_bKeepOpen
 * decides whether the window closes afterwards.
 */
#include "exchange/export_window.h"

#include "core/exchange_entry.h"
#include "core/main_window.h"
#include "core/shared_state.h"
#include "core/title_queries.h"
#include "core/views.h"
#include "exchange/player_places.h"
#include "platform/forms/app.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

struct TabRow {
    const char* caption;
    const char* tip;
    const char* frame;
};

// Row i serves both tab i + 1 and FrameTab(i), as tabs count from 1 and frames from 0.
const TabRow kTabs[4] = {
    {"Select Titles", "Which cd-titles should be exported?", "Select which titles you want to export"},
    {"Destination", "Where do you want to export the cd-titles to?", "Export cd-titles to"},
    {"Fields", "What kind of information do you want to export?", "Mark all that apply"},
    {"Options", "Here you can set various options.", "Select one or more options for exporting"},
};

// The index is the scope number formTitleSet switches on, so a new order on the page belongs in
// the order table, not here.
const char* const kScopes[4] = {
    "All in current folder",
    "Current platform (only vcd, only pc, only dvd , etc)",
    "All folders",
    "From the search-folder",
};
// Top to bottom on the page.
const int kScopeOrder[4] = {0, 2, 1, 3};

// The index is Check1's and the one runDestination switches on; 3 and 4 are the players that may
// be disabled.
const char* const kDestinations[5] = {
    "HTML-file",
    "Clipboard",
    "TAB-delimited file",
    "Windows Default CD-player",
    "Windows Deluxe CD-player (Plus! and 2000)",
};

// The index is the field number used in ExportFields and by the HTML cells. The doubled && shows
// as one ampersand, since a single one would mark an access key.
const char* const kFields[10] = {
    "Platform (audio, psx, pc, etc. )",
    "Title",
    "By (vendor, creator, artist)",
    "Type (game, app, normal audio-cd, screener, etc. )",
    "Specific (r&&b, flight-sim, add-on, adventure, rpg, etc. )",
    "Rating",
    "Label",
    "Memo",
    "Nr cd's",
    "Audio-tracks or listing (if available)",
};
const bool kFieldChecked[10] = {false, true, true, true, true, false, false, false, true, false};
const int kFieldOrder[10] = {1, 0, 2, 3, 4, 5, 6, 7, 8, 9};

const char* const kOptions[4] = {
    "Overwrite titles allready present in other program",
    "Warn me when titles cannot be added",
    "Show final summary",
    "Open HTML-file after export",
};
// Puts option 3, opening the HTML file, above option 2, the summary, without changing the numbers
// Check2_Click uses.
const int kOptionOrder[4] = {0, 1, 3, 2};

int px(int pixels)
{
    return pixels * TwipsPerPixel;
}

// Null stands for no folder; asking IsLoaded first avoids reaching for a main window that is not
// there.
const Node* selectedFolder()
{
    if (!Forms::IsLoaded<frmMain>())
        return nullptr;
    return Forms::Get<frmMain>().TV1.SelectedItem();
}

QString platformList(int32_t idPlatform)
{
    return QStringLiteral("(") + QString::number(idPlatform) + QStringLiteral(")");
}

// The toolbar's Export button.
const bool kRegistered = [] {
    Exchange().showExport = [] { Forms::Get<frmExport>().Show(vbModal); };
    Exchange().unloadExport = [] { Forms::Unload<frmExport>(); };
    return true;
}();

} // namespace

// ---------------------------------------------------------------------------
// frmExport

frmExport::frmExport()
{
    SetCaption(QStringLiteral("Export titles from Corvale"));
    SetBorderStyle(vbFixedDialog);
    for (int i = 0; i < 4; ++i) {
        Tab& tab = TabStrip1.Tabs().Add(i + 1, QString(), QString::fromLatin1(kTabs[i].caption));
        tab.SetToolTipText(QString::fromLatin1(kTabs[i].tip));
        FrameTab(i).SetCaption(QString::fromLatin1(kTabs[i].frame));
    }
    for (int i = 0; i < 4; ++i)
        Option1(i).SetCaption(QString::fromLatin1(kScopes[i]));
    Option1(0).SetValue(true);
    Option1(3).SetEnabled(false);
    for (int i = 0; i < 5; ++i)
        Check1(i).SetCaption(QString::fromLatin1(kDestinations[i]));
    Check1(0).SetValue(vbChecked);
    // Form_Load enables the two players once their files are found.
    Check1(3).SetEnabled(false);
    Check1(4).SetEnabled(false);
    for (int i = 0; i < 10; ++i) {
        Check3(i).SetCaption(QString::fromLatin1(kFields[i]));
        Check3(i).SetValue(kFieldChecked[i] ? vbChecked : vbUnchecked);
    }
    for (int i = 0; i < 4; ++i)
        Check2(i).SetCaption(QString::fromLatin1(kOptions[i]));
    Check2(0).SetEnabled(false);
    Check2(1).SetEnabled(false);
    // The click handlers are attached further down, so these defaults cannot run Check2_Click;
    // Form_Load sets m_bShowSummary and m_bOpenHtml to match.
    Check2(2).SetValue(vbChecked);
    Check2(3).SetValue(vbChecked);
    cmdOK.SetCaption(QStringLiteral("&OK"));
    cmdCancel.SetCaption(QStringLiteral("Cancel"));
    cmdCancel.SetCancel(true);

    TabStrip1.Click = [this] { TabStrip1_Click(); };
    Check2.On(&CheckBox::Click, [this](int index) { Check2_Click(index); });
    cmdOK.Click = [this] { RunHandler([this] { cmdOK_Click(); }); };
    cmdCancel.Click = [this] { cmdCancel_Click(); };

    layOut();
}

void frmExport::layOut()
{
    Move(Left(), Top(), px(440), px(400));
    TabStrip1.Move(px(8), px(8), px(416), px(314));
    // All four frames share one place, 4 pixels inside the tab's client area, which takes 8 off
    // width and height. ZOrder decides which one shows.
    const float left = TabStrip1.ClientLeft() + px(4);
    const float top = TabStrip1.ClientTop() + px(4);
    const float width = TabStrip1.ClientWidth() - px(8);
    const float height = TabStrip1.ClientHeight() - px(8);
    for (int i = 0; i < 4; ++i)
        FrameTab(i).Move(left, top, width, height);
    for (int row = 0; row < 4; ++row)
        Option1(kScopeOrder[row]).Move(px(16), px(28 + row * 26), px(360), px(20));
    for (int row = 0; row < 5; ++row)
        Check1(row).Move(px(16), px(28 + row * 26), px(360), px(20));
    for (int row = 0; row < 10; ++row)
        Check3(kFieldOrder[row]).Move(px(16), px(24 + row * 23), px(370), px(20));
    for (int row = 0; row < 4; ++row)
        Check2(kOptionOrder[row]).Move(px(16), px(28 + row * 26), px(370), px(20));
    cmdOK.Move(px(260), px(334), px(78), px(25));
    cmdCancel.Move(px(346), px(334), px(78), px(25));
}

void frmExport::Form_Load()
{
    m_cHookDlg = std::make_unique<cCommonDialog>();
    // The handler captures the window, so the dialog must not outlive it; Form_Unload resets it.
    m_cHookDlg->InitDialogEvent = [this](HWND hDlg) { m_cHookDlg->CentreDialog(hDlg, *this); };

    m_sFileName.clear();
    m_bOverwrite = false;
    m_bWarn = false;
    m_bShowSummary = true;
    m_bOpenHtml = true;
    m_iDeluxeTried = m_iDeluxeSkipped = m_iIniTried = m_iIniSkipped = 0;
    m_bKeepOpen = false;

    m_sCdPlayerIni = playerplaces::CdPlayerIniPath();
    Check1(3).SetEnabled(playerplaces::CdPlayerIniExists(m_sCdPlayerIni));

    m_sDeluxeDb = playerplaces::DeluxeDatabasePath();
    Check1(4).SetEnabled(playerplaces::DeluxeDatabaseExists(m_sDeluxeDb));

    if (!gSearchSQL.isEmpty())
        Option1(3).SetEnabled(true);

    TabStrip1.SetSelectedItem(&TabStrip1.Tabs()(1));
    FrameTab(0).ZOrder(0);
}

void frmExport::Form_Unload(int& cancel)
{
    (void)cancel;
    // Puts the window wholly outside the top left corner before the teardown; a minimised or
    // maximised one is not moved.
    if (WindowState() == vbNormal)
        Move(-Width(), -Height());
    m_cHookDlg.reset();
    // Holds a reference to *m_rsExport, so it goes before the recordset does.
    m_titles.reset();
    if (m_rsExport)
        ResumeNext([&] { m_rsExport->Close(); });
    m_rsExport.reset();
}

void frmExport::TabStrip1_Click()
{
    if (Tab* tab = TabStrip1.SelectedItem())
        FrameTab(tab->Index() - 1).ZOrder(0);
}

void frmExport::Check2_Click(int index)
{
    const bool checked = Check2(index).Value() == vbChecked;
    switch (index) {
    case 0:
        m_bOverwrite = checked;
        // Ticking overwrite disables the warning option but leaves m_bWarn as it was.
        Check2(1).SetEnabled(!checked);
        break;
    case 1: m_bWarn = checked; break;
    case 2: m_bShowSummary = checked; break;
    case 3: m_bOpenHtml = checked; break;
    default: break;
    }
}

void frmExport::cmdCancel_Click()
{
    Forms::Unload(*this);
}

// False means only that the user declined to widen the export. True does not promise rows:
// m_rsExport may be unset or hold none, which cmdOK_Click counts as 0.
bool frmExport::formTitleSet()
{
    int scope = 0;
    for (int i = 0; i < 4; ++i) {
        if (Option1(i).Value()) {
            scope = i;
            break;
        }
    }

    // An earlier OK may have left a recordset behind when the window stayed open; m_titles refers
    // to it and goes first.
    m_titles.reset();
    if (m_rsExport)
        ResumeNext([&] { m_rsExport->Close(); });
    m_rsExport.reset();

    const Node* node = selectedFolder();
    // node may be null here. The branches below use *node only for Platform and Type, so
    // KindOfFolder must not give those for a null node.
    const FolderKind kind = KindOfFolder(node);
    auto open = [&](const QString& mode, int32_t from, int32_t to, const QString& list) {
        GetTitleSql(mode, true, m_rsExport, from, to, list);
    };
    auto allInRoot = [&] { open(QStringLiteral("platform"), 0, INT32_MAX, QString()); };

    switch (scope) {
    case 0:
        switch (kind) {
        case FolderKind::Root: allInRoot(); break;
        case FolderKind::Platform:
            open(QStringLiteral("platform"), 0, 0, platformList(FolderPlatformId(*node)));
            break;
        case FolderKind::Type:
            // The type id travels in the from argument, with its platform as the list.
            open(QStringLiteral("platformtype"), FolderTypeId(*node), 0, platformList(FolderPlatformId(*node)));
            break;
        case FolderKind::Search:
            // Without a search nothing is opened, and the destinations then report that there are
            // no titles.
            if (!gSearchSQL.isEmpty())
                open(QStringLiteral("search"), 0, 0, QString());
            break;
        case FolderKind::None: break;
        }
        break;
    case 1:
        switch (kind) {
        case FolderKind::Root: {
            const int answer = MsgBox(QStringLiteral("You selected to export one category, but you have more than "
                                                     "one in your view.") +
                                          vbCr + QStringLiteral("Do you want to export all categories instead?"),
                                      vbYesNoCancel + vbExclamation, QStringLiteral("Confirm"));
            // No and Cancel are treated alike: the export ends and the window stays open.
            if (answer != vbYes)
                return false;
            allInRoot();
            break;
        }
        case FolderKind::Platform:
        case FolderKind::Type:
            open(QStringLiteral("platform"), 0, 0, platformList(FolderPlatformId(*node)));
            break;
        case FolderKind::Search: open(QStringLiteral("search"), 0, 0, QString()); break;
        case FolderKind::None: break;
        }
        break;
    case 2: open(QStringLiteral("all"), 0, 0, QString()); break;
    default: open(QStringLiteral("search"), 0, 0, QString()); break;
    }
    return true;
}

void frmExport::cmdOK_Click()
{
    // Serves first as the sign that no usable destination is ticked. Once one is found it is
    // false, and runDestination sets it again when there are no titles, which keeps the window
    // open at the end.
    m_bKeepOpen = true;
    for (int i = 0; i < 5; ++i) {
        if (Check1(i).Enabled() && Check1(i).Value() == vbChecked)
            m_bKeepOpen = false;
    }
    if (m_bKeepOpen) {
        MsgBox(QStringLiteral("Please select where you want to want to export your cd-titles to."), vbCritical,
               QStringLiteral("No destination given for export"));
        return;
    }

    if (!formTitleSet())
        return;

    // The HTML page and the clipboard report are given the ticked fields; the TAB file takes its
    // columns from the recordset and needs none.
    if (Check1(0).Value() == vbChecked || Check1(1).Value() == vbChecked) {
        bool anyField = false;
        for (int i = 0; i < 10; ++i)
            anyField = anyField || Check3(i).Value() == vbChecked;
        if (!anyField) {
            MsgBox(QStringLiteral("You want to export cd-titles, but didn't select any fields.") + vbCrLf + vbCrLf +
                       QStringLiteral("Please correct this before continuing."),
                   vbExclamation, QStringLiteral("Fields"));
            return;
        }
    }

    int32_t count = 0;
    if (m_rsExport && !m_rsExport->Bof() && !m_rsExport->Eof()) {
        // DAO counts just the records visited so far, so RecordCount is complete only after
        // MoveLast.
        m_rsExport->MoveLast();
        count = m_rsExport->RecordCount();
        m_rsExport->MoveFirst();
    }
    if (m_rsExport)
        m_titles.emplace(*gDatabase, *m_rsExport, count);

    // Summed over the destinations, so a title written with "?" to two of them counts twice.
    m_replacedTitles = 0;
    for (int i = 0; i < 5; ++i) {
        if (Check1(i).Value() != vbChecked || (i >= 3 && !Check1(i).Enabled()))
            continue;
        runDestination(i, count);
        // The window can be unloaded while a destination runs, and Form_Unload has then dropped
        // the recordset and titles this loop needs.
        if (!IsLoaded())
            return;
    }
    if (m_replacedTitles > 0) {
        MsgBox(QString::number(m_replacedTitles) +
                   QStringLiteral(" title(s) held characters that the exported file cannot hold; those characters "
                                  "were written as \"?\"."),
               vbExclamation);
    }

    if (!m_bKeepOpen)
        Forms::Unload(*this);
}

void frmExport::runDestination(int index, int32_t lTitleCount)
{
    if (!m_rsExport || lTitleCount < 1) {
        m_bKeepOpen = true;
        static const char* const titles[3] = {"Exporting titles to file", "Exporting titles to clipboard",
                                              "Exporting titles to TAB-delimited file"};
        const QString title = index < 3 ? QString::fromLatin1(titles[index])
                                        : QStringLiteral("Exporting titles to ") + Check1(index).Caption();
        MsgBox(QStringLiteral("No titles to export."), vbExclamation, title);
        return;
    }
    // A destination before this one may have left the rows anywhere, and the HTML writer starts
    // from the current row.
    m_rsExport->MoveFirst();
    SetMousePointer(vbHourglass);
    try {
        switch (index) {
        case 0: ExportToHtml(lTitleCount); break;
        case 1: ExportToClipboard(lTitleCount); break;
        case 2: ExportToTabFile(lTitleCount); break;
        case 3: ExportToCdPlayerIni(lTitleCount); break;
        case 4: ExportToDeluxeCdPlayer(lTitleCount); break;
        default: break;
        }
    } catch (...) {
        SetMousePointer(vbArrow);
        throw;
    }
    SetMousePointer(vbArrow);
    // Checked above, but gone by now if the window was unloaded during the export.
    if (m_rsExport)
        ResumeNext([&] { m_rsExport->MoveFirst(); });
}

// ---------------------------------------------------------------------------
// Shared by the writers

ExportFields frmExport::tickedFields()
{
    // Goes by field number, not page row: fields[1] is the title though it is shown first.
    ExportFields fields{};
    for (int i = 0; i < int(fields.size()); ++i)
        fields[size_t(i)] = Check3(i).Value() == vbChecked;
    return fields;
}

void frmExport::noteReplaced(const ExportOutcome& outcome)
{
    m_replacedTitles += outcome.replacedTitles;
}

// True leaves the chosen path in m_sFileName; on false the name from the last export stays.
bool frmExport::ChooseExportFile(const QString& title, const QString& defaultExt, const QString& filter)
{
    constexpr int32_t kSaveFlags = -26618;
    try {
        // Visiting both ends brings out an unreadable recordset before the user is asked for a
        // name, and leaves the rows on the first one.
        m_rsExport->MoveLast();
        m_rsExport->MoveFirst();
    } catch (const RtError&) {
        MsgBox(QStringLiteral("Could not export to file ") + m_sFileName + QStringLiteral("!"), vbExclamation);
        return false;
    }
    try {
        m_cHookDlg->SetDialogTitle(title);
        // Makes Cancel raise an error, which the catch below turns into a silent false.
        m_cHookDlg->SetCancelError(true);
        m_cHookDlg->SetDefaultExt(defaultExt);
        m_cHookDlg->Setflags(kSaveFlags);
        m_cHookDlg->SetInitDir(App::Path());
        m_cHookDlg->SetFilter(filter);
        m_cHookDlg->SetFilterIndex(1);
        m_cHookDlg->SetHookDialog(true);
        m_cHookDlg->ShowSave();
    } catch (const RtError&) {
        return false;  // cancelled: nothing written, nothing said
    }
    m_sFileName = m_cHookDlg->Filename();
    return true;
}
