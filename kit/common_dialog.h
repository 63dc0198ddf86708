#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

#include "kit/common_dialog_calls.h"
#include "platform/win/window.h"

// The object through which a window shows the open and save dialogs: it
// takes the dialog's settings as properties, shows the dialog, and leaves the
// chosen file in Filename (and what the dialog returned in flags,
// FilterIndex, Filter and FileTitle). A cancelled dialog raises error 20001
// when CancelError is set. With HookDialog, the dialog's notifications
// become the object's events while it is open.
class cCommonDialog : public DialogEventSink {
public:
    static constexpr int kCancelError = 20001;

    cCommonDialog() = default;
    ~cCommonDialog() override;
    cCommonDialog(const cCommonDialog&) = delete;
    cCommonDialog& operator=(const cCommonDialog&) = delete;

    // The relay methods the dialog layer reaches; each raises its event.
    void WMCommand(HWND hDlg, WPARAM& wParam, LPARAM& lParam) override;
    void DialogClose() override;
    int32_t TypeChange(HWND hDlg) override;
    int32_t InitDialog(HWND hDlg) override;
    int32_t FileChange(HWND hDlg) override;
    int32_t FolderChange(HWND hDlg) override;
    // Raises DialogOK; true when its handler left bCancel false.
    bool ConfirmOK() override;

    // Splits Filename into a folder and file names: a multiple selection's
    // NUL-separated list, or a single path at its last separator.
    void ParseMultiFileName(QString& sDir, QStringList& sFiles, int32_t& iFileCount);
    // Centres the dialog over a window (0: a window that is not there), or
    // over the work area; leaves it where it is when the window's right or
    // bottom edge is not beyond the screen's origin.
    void CentreDialog(HWND hDlg, HWND oCentreTo);
    template <class T>
    void CentreDialog(HWND hDlg, const T& oCentreTo)
    {
        CentreDialog(hDlg, HWND(oCentreTo.hWnd()));
    }
    // The dialog window's left, top, width and height in screen pixels.
    void GetDialogSize(HWND hDlg, int32_t& lL, int32_t& lT, int32_t& lW, int32_t& lH);

    bool CancelError() const { return m_CancelError; }
    void SetCancelError(bool value) { m_CancelError = value; }
    const QString& Filename() const { return m_Filename; }
    void SetFilename(const QString& value) { m_Filename = value; }
    // Descriptions and patterns in turn, separated by "|" (or ":").
    const QString& Filter() const { return m_Filter; }
    void SetFilter(const QString& value) { m_Filter = value; }
    int32_t FilterIndex() const { return m_FilterIndex; }
    void SetFilterIndex(int32_t value) { m_FilterIndex = value; }
    const QString& DefaultExt() const { return m_DefaultExt; }
    void SetDefaultExt(const QString& value) { m_DefaultExt = value; }
    const QString& DialogTitle() const { return m_DialogTitle; }
    void SetDialogTitle(const QString& value) { m_DialogTitle = value; }
    int32_t flags() const { return m_flags; }
    void Setflags(int32_t value) { m_flags = value; }
    // The owner window of the dialogs; 0 (or -1): none.
    HWND hWnd() const { return m_hWnd; }
    void SethWnd(HWND value) { m_hWnd = value; }
    const QString& InitDir() const { return m_InitDir; }
    void SetInitDir(const QString& value) { m_InitDir = value; }
    int32_t MaxFileSize() const { return m_MaxFileSize; }
    void SetMaxFileSize(int32_t value) { m_MaxFileSize = value; }
    const QString& FileTitle() const { return m_FileTitle; }
    void SetFileTitle(const QString& value) { m_FileTitle = value; }
    bool HookDialog() const { return m_HookDialog; }
    void SetHookDialog(bool value) { m_HookDialog = value; }
    int32_t hInstance() const { return m_hInstance; }
    void SethInstance(int32_t value) { m_hInstance = value; }
    int32_t TemplateName() const { return m_TemplateName; }
    void SetTemplateName(int32_t value) { m_TemplateName = value; }

    void ShowOpen();
    void ShowSave();

    // Events, raised from inside a hooked show while the dialog is open.
    std::function<void(HWND hDlg)> InitDialogEvent;
    std::function<void(HWND hDlg)> FileChangeEvent;
    std::function<void(HWND hDlg)> FolderChangeEvent;
    std::function<void(bool& bCancel)> DialogOK;
    std::function<void(HWND hDlg)> TypeChangeEvent;
    std::function<void()> DialogCloseEvent;
    std::function<void(HWND hDlg, WPARAM& wParam, LPARAM& lParam)> WMCommandEvent;

private:
    GCommonDialog& calls();
    void RaiseDialogError();

    std::unique_ptr<GCommonDialog> m_Calls;
    bool m_FileDialog = false;

    bool m_CancelError = false;
    QString m_Filename;
    QString m_Filter;
    int32_t m_FilterIndex = 1;
    QString m_DefaultExt;
    QString m_DialogTitle;
    int32_t m_flags = 0;
    HWND m_hWnd = 0;
    QString m_InitDir;
    int32_t m_MaxFileSize = 0;
    QString m_FileTitle;
    bool m_HookDialog = false;
    int32_t m_hInstance = 0;
    int32_t m_TemplateName = 0;
};
