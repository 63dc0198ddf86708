#include "core/main_window.h"

#include "core/catalog_db.h"
#include "core/search_dialog.h"
#include "core/shared_state.h"
#include "core/splash_window.h"
#include "core/startup.h"
#include "core/startup_status.h"
#include "core/updater_check.h"
#include "core/views.h"
#include "kit/cool_menu.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/events.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/settings.h"
#include "platform/win/single_instance.h"
#include "platform/win/window_api.h"
#include "resources/resource_index.h"

namespace {
const QString kSecondCopyCaption = QStringLiteral("Looking for other instance of Corvale");
// The views' background: red 254, green 248, blue 224.
constexpr int32_t kViewBackColor = 0xE0F8FE;
}

frmMain::frmMain()
{
    SetCaption(QStringLiteral("Corvale"));
    Move(0, 0, 760 * 15, 540 * 15);

    // The design: the tree left of the bar at 2880 twips, the list right of it.
    Toolbar1.SetImageList(&ImagelistToolbarIcons24);
    TV1.Move(0, 0, 2880, 6000);
    Frame1.SetCaption(QString());
    Frame1.SetBorderStyle(0);
    Frame1.Move(2880, 0, 45, 6000);
    Frame1.SetMousePointer(vbSizeWE);
    ListView1.Move(2925, 0, 8000, 6000);
    tmrWait.SetInterval(800);
    tmrWait.SetEnabled(false);

    WireFolderEvents();
    WireTitleEvents();
}

frmMain::~frmMain() = default;

void frmMain::LoadImageLists()
{
    for (const auto& e : res::kImagelist16)
        Imagelist16.Images().Add(0, QString::fromLatin1(e.key), QImage(QString::fromLatin1(e.path)))
            .SetTag(QString::fromLatin1(e.tag));
    for (const auto& e : res::kImagelistPlatformIcons16)
        ImagelistPlatformIcons16.Images().Add(0, QString::fromLatin1(e.key), QImage(QString::fromLatin1(e.path)));
    for (const auto& e : res::kImagelistToolbarIcons24)
        ImagelistToolbarIcons24.Images().Add(0, QString::fromLatin1(e.key), QImage(QString::fromLatin1(e.path)));
}

// The start-up sequence, phase by phase, each announced in the splash window.
void frmMain::Form_Load()
{
    // A close the system asks for meanwhile waits for the end of start-up.
    const StartupRunning running;
    Forms::Get<frmSplash>();
    const auto status = [](const QString& text) { ShowStartupStatusAndYield(text); };

    // An error before the file phase ends start-up the same way as one in it.
    try {
        gUpdateInProgress = false;
        m_bReadRecordsNow = true;
        gTreeChanged = false;
        gListChanged = false;

        SetAppHelpFile(AddBackslash(AppPath()) + QStringLiteral("corvale.hlp"));

        LoadImageLists();
        SetUpViewColours(*this, kViewBackColor);

        gAbortStartup = false;

        if (!ClaimSingleInstance()) {
            SecondCopyExit();
            return;
        }
        updater::RemoveLeftoverCopies();
        DoEvents();

        status(QStringLiteral("Initializing popup-menus"));
        // Without the owner-drawn menus the context menus still work, drawn plainly.
        ResumeNext([this]() {
            HelpObj = std::make_shared<HelpCallBack>();
            InstallCoolMenu(hWnd(), HelpObj, &Imagelist16);
        });

        SetScaleMode(vbPixels);
        m_Splitter = std::make_unique<cVSplitter>();
        m_Splitter->SetControls(*this, TV1, ListView1, Frame1);
        m_Splitter->SetTrackSplit(true);
        m_Splitter->SetTop(CLng(Variant(Toolbar1.Height() + 12)));
        m_Splitter->SetHeightOffset(CLng(Variant(StatusBar1.Height())));
        // The splitter hears Esc through the window's keys, also while the tree or the list has the focus.
        SetKeyPreview(true);

        status(QStringLiteral("Initializing button-bar"));
        ResumeNext([this]() { SetUpToolbar(); });
        DoEvents();
    } catch (const RtError& e) {
        FilePhaseFailed(e.description());
        return;
    }

    // Asking whether to make the catalogue accessible: the question must not
    // hide behind the topmost splash window.
    SetStartupQuestionHook([this]() {
        if (Forms::IsLoaded<frmSplash>())
            Forms::Get<frmSplash>().Hide();
        KeepInsideWorkArea();
        Show();
    });
    try {
        InstallCatalogFile();
    } catch (const RtError& e) {
        FilePhaseFailed(e.description());
        return;
    }

    try {
        status(QStringLiteral("Connecting to database"));
        PrepareCatalogFile();

        status(QStringLiteral("Opening database"));
        OpenCatalog();

        gAddingTitle = false;
        gEditingTitle = false;
        m_iTreeButton = 1;
        m_bListKeyDown = false;
        m_bTreeKeyDown = true;
        gItemCountText = QStringLiteral("00000 item(s) found");

        status(QStringLiteral("Setting up treeview"));
        FillFolderTree(2, QString());
        SetUpTitleList(*this);

        status(QStringLiteral("Reading CD-titles"));
        ReadFieldSizes();
        if (gMaxLenLabel < 32)
            WidenTitleColumn(QStringLiteral("label"), 32);

        TV1.SetStyle(tvwTreelinesPlusMinusPictureText);

        if (TV1.Nodes().Count() >= 2)
            TV1_NodeClick(TV1.Nodes()(2));
        else if (TV1.Nodes().Count() >= 1)
            TV1_NodeClick(TV1.Nodes()(1));

        AwaitCatalogCheck();
        KeepInsideWorkArea();
        m_bFitWhenFramed = true;
        Show();
        // The list's keys work at once, without a click first (unless the
        // search dialog opened for an empty tree: the typing goes there).
        if (!Forms::IsLoaded<frmFind>())
            ResumeNext([this] { ListView1.SetFocus(); });
        ShowStartupStatus(QStringLiteral("Brings you only the best"));
        if (Forms::IsLoaded<frmSplash>())
            Forms::Get<frmSplash>().Timer1.SetEnabled(true);
    } catch (const RtError& e) {
        // A read that failed on damaged pages is named as the damage.
        QString description = e.description();
        try {
            AwaitCatalogCheck();
        } catch (const RtError& checked) {
            description = checked.description();
        }
        OpenPhaseFailed(description);
    }
}

void frmMain::SecondCopyExit()
{
    gAbortStartup = true;
    const QString caption = Caption();
    SetAppTitle(kSecondCopyCaption);
    SetCaption(kSecondCopyCaption);
    // The splash window here carries the caption too: only the first copy's count.
    if (const HWND other = FindFirstCopyWindow(QString(), caption)) {
        ShowWindow(other, SW_RESTORE);
        SetForegroundWindow(other);
    }
    AbortStartup();
}

void frmMain::FilePhaseFailed(const QString& description)
{
    if (Forms::IsLoaded<frmSplash>())
        Forms::Get<frmSplash>().Hide();
    MsgBox(description, vbCritical, QStringLiteral("Unable to initialize Corvale Database."));
    Forms::Unload<frmSplash>();
    gAbortStartup = true;
    AbortStartup();
}

void frmMain::OpenPhaseFailed(const QString& description)
{
    if (Forms::IsLoaded<frmSplash>())
        Forms::Get<frmSplash>().Hide();
    // The search window a first folder opened must not stand beside the
    // boxes of a catalogue that will not open.
    if (Forms::IsLoaded<frmFind>())
        Forms::Unload<frmFind>();
    MsgBox(description, vbOKOnly);
    MsgBox(QStringLiteral("Unable to load Corvale!. The database ") + gDatabasePath
               + QStringLiteral(" might be inappropriate for this version or is corrupted.") + QStringLiteral("\r\n")
               + QStringLiteral("Please see the support-section on ") + settings::MakerWebsite()
               + QStringLiteral(" for") + QStringLiteral(" troubleshooting."),
           vbCritical);
    Forms::Unload<frmSplash>();
    gAbortStartup = true;
    AbortStartup();
}

// Start-up's own close is never refused by the busy test.
void frmMain::AbortStartup()
{
    m_bStartupClosing = true;
    Forms::Unload(*this);
}
