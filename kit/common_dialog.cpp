/*
 * Shows the open and save dialogs through a GCommonDialog, relays dialog notifications to optional
 * handlers, places the dialog window and splits the chosen names. Each show passes the stored
 * settings and this object along, and sets m_FileDialog, which later decides which window
 * GetDialogSize and CentreDialog work on. ParseMultiFileName works on whatever m_Filename holds,
 * so it belongs after a successful show.
 */
#include "kit/common_dialog.h"

#include "platform/forms/app.h"
#include "platform/forms/file_dialogs.h"
#include "platform/runtime/error.h"
#include "platform/sys/paths.h"
#include "platform/win/window_api.h"

namespace {

constexpr int32_t kOpenFileMustExist = 0x1000;
constexpr int32_t kOpenMultiSelect = 0x200;
constexpr int32_t kOpenReadOnly = 0x1;
constexpr int32_t kHideReadOnly = 0x4;
constexpr int32_t kSaveOverwritePrompt = 0x2;
constexpr int32_t kTemplate = 0x40;
constexpr UINT kCentreFlags = 0x215;  // no size, Z order, activation or owner Z order change

bool IsFlagSet(int32_t value, int32_t flag)
{
    return (value & flag) == flag;
}

} // namespace

cCommonDialog::~cCommonDialog() = default;

GCommonDialog& cCommonDialog::calls()
{
    // Created on first use and then kept, so later shows work with the same object.
    if (!m_Calls)
        m_Calls = std::make_unique<GCommonDialog>();
    return *m_Calls;
}

// ---- Relays ----

void cCommonDialog::WMCommand(HWND hDlg, WPARAM& wParam, LPARAM& lParam)
{
    if (WMCommandEvent)
        WMCommandEvent(hDlg, wParam, lParam);
}

void cCommonDialog::DialogClose()
{
    if (DialogCloseEvent)
        DialogCloseEvent();
}

int32_t cCommonDialog::TypeChange(HWND hDlg)
{
    // A handler is optional and has no say in the result: 0 is returned either way, as in the
    // three relays that follow.
    if (TypeChangeEvent)
        TypeChangeEvent(hDlg);
    return 0;
}

int32_t cCommonDialog::InitDialog(HWND hDlg)
{
    if (InitDialogEvent)
        InitDialogEvent(hDlg);
    return 0;
}

int32_t cCommonDialog::FileChange(HWND hDlg)
{
    if (FileChangeEvent)
        FileChangeEvent(hDlg);
    return 0;
}

int32_t cCommonDialog::FolderChange(HWND hDlg)
{
    if (FolderChangeEvent)
        FolderChangeEvent(hDlg);
    return 0;
}

bool cCommonDialog::ConfirmOK()
{
    // Starts as false, so without a handler the OK stands; a handler refuses it by setting the
    // flag to true.
    bool bCancel = false;
    if (DialogOK)
        DialogOK(bCancel);
    return !bCancel;
}

// ---- Shows ----

void cCommonDialog::ShowOpen()
{
    // Set before the dialog opens, so that a handler called while it is up can already centre or
    // measure the right window.
    m_FileDialog = true;
    const bool fileMustExist = IsFlagSet(m_flags, kOpenFileMustExist);
    const bool multiSelect = IsFlagSet(m_flags, kOpenMultiSelect);
    bool readOnly = IsFlagSet(m_flags, kOpenReadOnly);
    const bool hideReadOnly = IsFlagSet(m_flags, kHideReadOnly);
    // A template cannot be found without an instance handle, so the flag is dropped. It is cleared
    // in the member itself and stays off for later shows.
    if (IsFlagSet(m_flags, kTemplate) && m_hInstance < 1)
        m_flags &= ~kTemplate;
    // Filters are counted from 1, so an unset index selects the first.
    if (m_FilterIndex == 0)
        m_FilterIndex = 1;
    const bool shown = calls().VBGetOpenFileName2(m_Filename, m_FileTitle, fileMustExist, multiSelect, readOnly,
                                                  hideReadOnly, m_Filter, m_FilterIndex, m_InitDir, m_DialogTitle,
                                                  m_DefaultExt, m_hWnd, m_flags, m_HookDialog, m_hInstance,
                                                  m_TemplateName, this);
    if (!shown)
        RaiseDialogError();
}

void cCommonDialog::ShowSave()
{
    m_FileDialog = true;
    const bool overwritePrompt = IsFlagSet(m_flags, kSaveOverwritePrompt);
    if (IsFlagSet(m_flags, kTemplate) && m_hInstance < 1)
        m_flags &= ~kTemplate;
    const bool shown = calls().VBGetSaveFileName2(m_Filename, m_FileTitle, overwritePrompt, m_Filter,
                                                  m_FilterIndex, m_InitDir, m_DialogTitle, m_DefaultExt, m_hWnd,
                                                  m_flags, m_HookDialog, m_hInstance, m_TemplateName, this);
    if (!shown)
        RaiseDialogError();
}

// With m_CancelError off nothing is raised and the show returns normally, leaving the caller no
// error by which to notice a cancel.
void cCommonDialog::RaiseDialogError()
{
    // Every failure of a file dialog counts as a cancel.
    if (m_CancelError)
        Raise(kCancelError, App::EXEName() + QStringLiteral(".cCommonDialog"), QStringLiteral("User selected cancel."));
}

// ---- Placing the dialog ----

void cCommonDialog::GetDialogSize(HWND hDlg, int32_t& lL, int32_t& lT, int32_t& lW, int32_t& lH)
{
    // In a file dialog the handle a hook receives is that of a child window, and the visible frame
    // is its parent; other dialogs are measured directly.
    const HWND dialog = m_FileDialog ? GetParent(hDlg) : hDlg;
    RECT rc;
    GetWindowRect(dialog, &rc);
    lL = rc.left;
    lT = rc.top;
    lW = rc.right - rc.left;
    lH = rc.bottom - rc.top;
}

void cCommonDialog::CentreDialog(HWND hDlg, HWND oCentreTo)
{
    const HWND dialog = m_FileDialog ? GetParent(hDlg) : hDlg;
    RECT rcDialog;
    GetWindowRect(dialog, &rcDialog);
    RECT rcRef;
    // The reference is the given window, else the desktop's work area, else the whole screen.
    // Screen sizes are in twips and are divided down to pixels: 15360 twips at 15 per pixel make
    // 1024.
    if (oCentreTo) {
        GetWindowRect(oCentreTo, &rcRef);
    } else if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &rcRef, 0)) {
        rcRef = RECT{0, 0, int32_t(Screen::Width()) / Screen::TwipsPerPixelX(),
                     int32_t(Screen::Height()) / Screen::TwipsPerPixelY()};
    }
    if (rcRef.right <= 0 || rcRef.bottom <= 0)
        return;
    const int32_t width = rcDialog.right - rcDialog.left;
    const int32_t height = rcDialog.bottom - rcDialog.top;
    // Half the spare width goes on each side: a reference starting at 100 and 800 wide puts a
    // dialog of 500 at 250. A dialog larger than its reference gets a negative offset and
    // overhangs both sides equally.
    const int32_t left = rcRef.left + ((rcRef.right - rcRef.left) - width) / 2;
    const int32_t top = rcRef.top + ((rcRef.bottom - rcRef.top) - height) / 2;
    // The two zeros for width and height are ignored, because the flags include the one for no
    // size change.
    SetWindowPos(dialog, 0, left, top, 0, 0, kCentreFlags);
}

void cCommonDialog::ParseMultiFileName(QString& sDir, QStringList& sFiles, int32_t& iFileCount)
{
    const QString pair(2, QChar(0));
    // Several names come as the folder, then each file, separated by single NULs and ended by two.
    // This branch adds to what it is given, so the caller has to pass an empty sDir and sFiles and
    // a count of 0.
    const qsizetype end = m_Filename.indexOf(pair);
    if (end >= 0) {
        const QStringList parts = m_Filename.left(end).split(QChar(0));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const bool last = i == parts.size() - 1;
            // The folder, x.txt and y.txt give sDir the folder and sFiles two names. A lone part
            // is also the last one, so it goes whole into sFiles and sDir stays empty.
            if (!last && sDir.isEmpty()) {
                sDir = parts[i];
            } else {
                sFiles.append(parts[i]);
                ++iFileCount;
            }
        }
        return;
    }
    // Without a double NUL there is one name, and all three results are overwritten. An empty
    // m_Filename still gives a count of 1, with one empty name.
    iFileCount = 1;
    sFiles = QStringList{QString()};
    const qsizetype slash = m_Filename.lastIndexOf(kPathSeparator);
    // A separator at position 0 counts like none: the whole text becomes the file name and sDir is
    // empty.
    if (slash > 0) {
        sDir = m_Filename.left(slash);
        sFiles[0] = m_Filename.mid(slash + 1);
    } else {
        sDir.clear();
        sFiles[0] = m_Filename;
    }
}
