#include "core/main_window.h"

#include "core/exchange_entry.h"
#include "core/search_dialog.h"
#include "core/shared_state.h"
#include "core/updater_check.h"
#include "core/views.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/events.h"
#include "platform/sys/help_viewer.h"
#include "platform/sys/paths.h"
#include "platform/sys/settings.h"

namespace {

struct ToolbarEntry {
    const char* key;      // nullptr for a separator
    const char* caption;
    const char* picture;
    const char* tip;      // "Help about how to use " and "Quit " end in the window's caption
};

// Added from top to bottom. In a separator's row only the null key is read.
const ToolbarEntry kButtons[] = {
    {"addcd", "Add", "addcd", "Add a cd-title"},
    {"modifycd", "Modify", "modifycd", "Modify information about the selected cd-title"},
    {"deletecd", "Delete", "deletecd", "Delete the selected cd-title"},
    {nullptr, nullptr, nullptr, nullptr},
    {"maintenance", "Database", "structure", "Change lookup lists / structure"},
    {"search", "Search", "search", "Search for one or more cd-titles"},
    {nullptr, nullptr, nullptr, nullptr},
    {"import", "Import", "import", "Import cd-titles from a program or file"},
    {"export", "Export", "export", "Export cd-titles to a program, HTML or the clipboard"},
    {nullptr, nullptr, nullptr, nullptr},
    {"help", "Help", "help", "Help about how to use "},
    {"update", "Update", "update", "Check for an update through the internet"},
    {nullptr, nullptr, nullptr, nullptr},
    {"quit", "Quit", "quit", "Quit "},
};

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

// The commands that open a modal window. Such a window would hold a running
// download still until it closed, so these wait, disabled, while one runs.
const char* const kModalCommands[] = {"addcd", "modifycd", "deletecd", "maintenance", "import", "export"};

bool waitsForTheDownload(const QString& key)
{
    if (frmMain::ModalCommandMayStart())
        return false;
    for (const char* k : kModalCommands)
        if (key == QLatin1String(k))
            return true;
    return false;
}

// Disables the modal commands for the time of an update.
class ModalCommandsWait {
public:
    explicit ModalCommandsWait(Toolbar& bar) : bar_(bar) { enable(false); }
    ~ModalCommandsWait() { enable(true); }

private:
    void enable(bool on)
    {
        for (const char* k : kModalCommands)
            ResumeNext([&] { bar_.Buttons()(latin(k)).SetEnabled(on); });
    }
    Toolbar& bar_;
};

} // namespace

void frmMain::SetUpToolbar()
{
    ResumeNext([this] { Toolbar1.SetImageList(&ImagelistToolbarIcons24); });
    for (const ToolbarEntry& e : kButtons) {
        if (!e.key) {
            ResumeNext([this] { Toolbar1.Buttons().Add(0, QString(), QString(), tbrSeparator); });
            continue;
        }
        QString tip = latin(e.tip);
        // The blank at the end is the mark: with the caption "Corvale", "Quit " becomes "Quit
        // Corvale", while "Add a cd-title" stays as it is.
        if (tip.endsWith(QLatin1Char(' ')))
            tip += Caption();
        // One ResumeNext for each button, so an error with one, such as its picture, does not cost
        // the others.
        ResumeNext([&] {
            Button& b = Toolbar1.Buttons().Add(0, latin(e.key), latin(e.caption), tbrDefault, Variant(latin(e.picture)));
            b.SetToolTipText(tip);
        });
    }
    Toolbar1.ButtonClick = [this](Button& button) { RunHandler([&] { Toolbar1_ButtonClick(button); }); };
    DoEvents();
}

void frmMain::Toolbar1_ButtonClick(Button& button)
{
    const QString key = button.Key();
    if (waitsForTheDownload(key))
        return;
    if (key == QLatin1String("addcd")) {
        mnuNewCD_Click();
    } else if (key == QLatin1String("modifycd")) {
        ViewCDProperties();
    } else if (key == QLatin1String("deletecd")) {
        DeleteCD();
    } else if (key == QLatin1String("maintenance")) {
        mnuListviewMaintenance_Click();
    } else if (key == QLatin1String("search")) {
        ShowSearchWindow();
    } else if (key == QLatin1String("import")) {
        if (Exchange().showImport)
            Exchange().showImport();
    } else if (key == QLatin1String("export")) {
        if (Exchange().showExport)
            Exchange().showExport();
    } else if (key == QLatin1String("help")) {
        ShowHelpContents(AddBackslash(AppPath()) + QStringLiteral("corvale.hlp"), widget());
    } else if (key == QLatin1String("update")) {
        UpdateHandOff();
    } else if (key == QLatin1String("quit")) {
        Forms::Unload(*this);
    } else {
        MsgBox(QStringLiteral("Invalid option!"), vbCritical, QStringLiteral("Coolbar"));
    }
}

void frmMain::ShowSearchWindow()
{
    Forms::Get<frmFind>().Show(vbModeless);
}

bool frmMain::ModalCommandMayStart()
{
    return !gUpdateInProgress;
}

void frmMain::UpdateHandOff()
{
    if (gUpdateInProgress) {
        // The download of the first click is still running; its window comes to the front.
        if (Exchange().showUpdate)
            Exchange().showUpdate();
        return;
    }
    gUpdaterPath.clear();
    gUpdaterManifest.clear();
    gUpdaterSignature.clear();
    gUpdaterVersion.clear();
    gUpdateInProgress = true;
    m_bCloseAfterUpdate = false;
    struct Done {
        ~Done() { gUpdateInProgress = false; }
    } done;
    const ModalCommandsWait modalCommandsWait(Toolbar1);

    const auto& download = Exchange().downloadUpdate;
    const bool downloaded = download && download();
    if (m_bCloseAfterUpdate) {
        // A close came while the update ran: nothing is started, the close goes on.
        gUpdateInProgress = false;
        m_bCloseAfterUpdate = false;
        Forms::Unload(*this);
        return;
    }
    if (!downloaded)
        return;

    if (updater::StartVerifiedUpdater(gUpdaterPath, GetUpdateFolder(), {gUpdaterManifest, gUpdaterSignature},
                                      gUpdaterVersion)) {
        gUpdateInProgress = false;
        Forms::Unload(*this);
        return;
    }
    MsgBox(QStringLiteral("The update routine could not succesfully download all ") + QStringLiteral("nescessary files.")
               + QStringLiteral("\r\n") + QStringLiteral("Please make sure that you have a connection to the internet and ")
               + QStringLiteral("try the update feature again.") + QStringLiteral("\r\n")
               + QStringLiteral("If the problem persists, download the update from ") + settings::MakerWebsite()
               + QStringLiteral(" manually."),
           vbExclamation, QStringLiteral("Auto-Update"));
    if (m_bCloseAfterUpdate) {
        gUpdateInProgress = false;
        m_bCloseAfterUpdate = false;
        Forms::Unload(*this);
    }
}
