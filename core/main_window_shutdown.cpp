#include "core/main_window.h"

#include "core/catalog_db.h"
#include "core/catalog_recovery.h"
#include "core/exchange_entry.h"
#include "core/progress_window.h"
#include "core/search_dialog.h"
#include "core/shared_state.h"
#include "core/splash_window.h"
#include "editors/title_editor.h"
#include "kit/cool_menu.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/error.h"
#include "platform/sys/files.h"
#include "platform/sys/registry.h"
#include "platform/win/window_api.h"

#include <algorithm>
#include <vector>

namespace {

const QString kRegistryKey = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Varnek Software\\Corvale");

// Size limits of the window, in twips.
constexpr float kMinHeight = 490;
constexpr float kMinWidth = 115;

template <class F>
void unloadIfLoaded()
{
    ResumeNext([] { Forms::Unload<F>(); });
}

} // namespace

// Every reason alike: the user's close, the program's own and the system's.
void frmMain::Form_QueryUnload(int& cancel, int unloadMode)
{
    (void)unloadMode;
    if (gAbortStartup || m_bStartupClosing)
        return;
    // The update runs inside the toolbar's click: it is cancelled first, and
    // its hand-off then closes the window.
    if (gUpdateInProgress) {
        cancel = 1;
        // UpdateHandOff reads this flag when the download returns and then unloads the window
        // itself.
        m_bCloseAfterUpdate = true;
        if (Exchange().cancelUpdate)
            Exchange().cancelUpdate();
        return;
    }
    if (MousePointer() != vbArrow)
        cancel = 1;
}

void frmMain::KeepTopOnScreen()
{
    const float screenHeight = float(GetSystemMetrics(SM_CYSCREEN) * TwipsPerPixel);
    // The top edge may lie at most nine tenths down the screen: at a height of 16200 twips the
    // limit is about 14580, and a top of 15000 is pulled back to it.
    if (Top() > screenHeight * 0.9f)
        SetTop(screenHeight * 0.9f);
}

// The size and position the window starts with lie inside the work area:
// with large fonts its default size is more than a small screen holds.
void frmMain::KeepInsideWorkArea()
{
    RECT work{};
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0))
        return;
    const float left = float(work.left * TwipsPerPixel);
    const float top = float(work.top * TwipsPerPixel);
    const float areaWidth = float((work.right - work.left) * TwipsPerPixel);
    const float areaHeight = float((work.bottom - work.top) * TwipsPerPixel);
    const float width = std::min(Width(), areaWidth);
    const float height = std::min(Height(), areaHeight);
    Move(std::clamp(Left(), left, left + areaWidth - width), std::clamp(Top(), top, top + areaHeight - height), width,
         height);
}

// A move changes no size, so the top edge is checked at the move as well.
LRESULT frmMain::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = Form::WindowProc(msg, wParam, lParam);
    if (msg == WM_MOVE && WindowState() == vbNormal)
        KeepTopOnScreen();
    // The frame a window manager adds comes after the showing: the size
    // kept inside the work area holds it once it is known.
    if ((msg == WM_MOVE || msg == WM_SIZE) && m_bFitWhenFramed && WindowState() == vbNormal) {
        RECT outer{};
        RECT client{};
        if (GetWindowRect(hWnd(), &outer) && GetClientRect(hWnd(), &client)
            && outer.bottom - outer.top > client.bottom - client.top) {
            m_bFitWhenFramed = false;
            KeepInsideWorkArea();
        }
    }
    return result;
}

void frmMain::Form_Resize()
{
    if (WindowState() == vbMinimized)
        return;
    KeepTopOnScreen();
    if (Height() < kMinHeight)
        SetHeight(kMinHeight);
    if (Width() < kMinWidth)
        SetWidth(kMinWidth);
}

void frmMain::Form_Unload(int& cancel)
{
    (void)cancel;
    if (WindowState() == vbNormal)
        Move(-Width(), -Height());
    gTitles.reset();
    if (gDatabase && gDatabase->IsOpen())
        gDatabase->Close();
    gDatabase.reset();

    if (!gAbortStartup) {
        ResumeNext([] {
            if (GetAttr(gDatabasePath) != vbArchive)
                SetAttr(gDatabasePath, vbArchive);
        });
        ResumeNext([this] {
            frmPerformAction::PerformAction(ActionCompactDatabase, this, false, QString(), QString(), 0);
        });
        ResumeNext([] {
            if (FileExists(gDatabasePath))
                SetJetSignature(gDatabasePath, SignatureAtRest);
        });
        // A file at rest has no log for the run mark's record to judge.
        ResumeNext([] { RemoveCatalogRunRecord(gDatabasePath); });
        ResumeNext([] { CreateRegKey(kRegistryKey); });
        ResumeNext([] { SetRegValue(kRegistryKey, QStringLiteral("AppPath"), AppPath()); });
        ResumeNext([] {
            SetRegValue(kRegistryKey, QStringLiteral("CurrentVersionMajor"), QString::number(AppMajor()));
        });
        ResumeNext([] {
            SetRegValue(kRegistryKey, QStringLiteral("CurrentVersionMinor"), QString::number(AppMinor()));
        });
        ResumeNext([] {
            SetRegValue(kRegistryKey, QStringLiteral("CurrentVersionRevision"), QString::number(AppRevision()));
        });
    }

    // The other windows in their order, then any that is still open.
    unloadIfLoaded<frmSplash>();
    ResumeNext([] { if (Exchange().unloadDownload) Exchange().unloadDownload(); });
    unloadIfLoaded<frmEdit>();
    ResumeNext([] { if (Exchange().unloadExport) Exchange().unloadExport(); });
    unloadIfLoaded<frmFind>();
    ResumeNext([] { if (Exchange().unloadImport) Exchange().unloadImport(); });
    unloadIfLoaded<frmPerformAction>();
    std::vector<Form*> refused;
    for (;;) {
        Form* next = nullptr;
        for (Form* f : Forms::Loaded())
            if (f != this && std::find(refused.begin(), refused.end(), f) == refused.end()) {
                next = f;
                break;
            }
        if (!next)
            break;
        bool unloaded = false;
        ResumeNext([&] { unloaded = Forms::Unload(*next); });
        if (!unloaded)
            refused.push_back(next);
    }

    // Not installed when start-up ended before the menus or their installation failed.
    ResumeNext([this] { RemoveCoolMenu(hWnd()); });
    HelpObj.reset();
}
