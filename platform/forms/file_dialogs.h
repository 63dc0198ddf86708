#pragma once

#include <QString>

#include <functional>

#include "platform/win/gdi_types.h"
#include "platform/win/window.h"

// The open and save dialogs, filled from a record as the program's dialog
// layer fills it. They are shown as the toolkit's own (non-native) file
// dialog, modal, and answer with the chosen file written back into the
// record. A hook procedure, when given, hears what happens in the dialog:
// WM_INITDIALOG before it shows, WM_NOTIFY with the codes below, WM_DESTROY
// when it closes. The hook is called with the handle of a child window of
// the dialog (GetParent gives the dialog window itself), as for an
// Explorer-style hook. Dialog templates do not exist here: the template
// fields are accepted and not used.
//
// The dialog asks its own questions (file not found, replace the existing
// file) through MsgBox, so tests answer them like every other box.

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// WM_NOTIFY codes of the file dialogs.
constexpr UINT CDN_SELCHANGE = UINT(-602);
constexpr UINT CDN_FOLDERCHANGE = UINT(-603);
constexpr UINT CDN_FILEOK = UINT(-606);
constexpr UINT CDN_TYPECHANGE = UINT(-607);

// The header a WM_NOTIFY's lParam points to.
struct NMHDR {
    HWND hwndFrom = 0;
    uintptr_t idFrom = 0;
    UINT code = 0;
};

// Extended errors.
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

using LPOFNHOOKPROC = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// Texts with several parts (the filter, a multiple selection) separate them
// with NUL characters; the file and title buffers are padded with NULs to
// their capacity.
struct OPENFILENAME {
    DWORD lStructSize = 0;
    HWND hwndOwner = 0;              // 0: no owner window
    HINSTANCE hInstance = 0;
    QString lpstrFilter;             // description NUL pattern NUL ... NUL NUL
    DWORD nFilterIndex = 0;          // 1-based; 0 is taken as 1
    QString lpstrFile;               // the first name on entry, the choice afterwards
    DWORD nMaxFile = 0;
    QString lpstrFileTitle;
    DWORD nMaxFileTitle = 0;
    QString lpstrInitialDir;
    QString lpstrTitle;
    DWORD Flags = 0;
    QString lpstrDefExt;             // added to a typed name without extension
    LPOFNHOOKPROC lpfnHook;          // with OFN_ENABLEHOOK
    LONG lpTemplateName = 0;
};

// TRUE when the user chose a file; FALSE when cancelled or failed
// (CommDlgExtendedError then tells which: 0 for a cancel).
BOOL GetOpenFileName(OPENFILENAME& ofn);
BOOL GetSaveFileName(OPENFILENAME& ofn);
DWORD CommDlgExtendedError();

// A hook's answer to a notification, kept per dialog window
// (SetWindowLong(hDlg, DWL_MSGRESULT, ...)): non-zero after CDN_FILEOK
// keeps the dialog open.
constexpr int DWL_MSGRESULT = 0;
LONG SetDialogMsgResult(HWND hDlg, LONG result);
LONG GetDialogMsgResult(HWND hDlg);
