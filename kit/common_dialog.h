#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

#include "kit/common_dialog_calls.h"
#include "kit/printer_object.h"
#include "platform/forms/font.h"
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

    // Colour dialog: 0x100 of flags any colour, 2 fully open, 4 never fully
    // open; Color (an OLE colour) first and the choice afterwards.
    int32_t Color() const { return m_Color; }
    void SetColor(int32_t value) { m_Color = value; }
    // Custom colour i (0 to 15) of the colour dialog; -1 outside.
    int32_t CustomColor(int16_t i) { return calls().CustomColor(i); }
    void SetCustomColor(int16_t i, int32_t value) { calls().SetCustomColor(i, value); }

    // Font dialog: the font object, created on first use, and its parts.
    StdFont& Font();
    void SetFont(const StdFont& value) { Font() = value; }
    bool FontBold() { return Font().Bold; }
    void SetFontBold(bool value);
    bool FontItalic() { return Font().Italic; }
    void SetFontItalic(bool value) { Font().Italic = value; }
    QString FontName() { return Font().Name; }
    void SetFontName(const QString& value) { Font().Name = value; }
    // Whole points.
    int32_t FontSize();
    void SetFontSize(int32_t value) { Font().Size = float(value); }
    bool FontStrikethru() { return Font().Strikethrough; }
    void SetFontStrikethru(bool value) { Font().Strikethrough = value; }
    bool FontUnderline() { return Font().Underline; }
    void SetFontUnderline(bool value) { Font().Underline = value; }
    int32_t FontColor() const { return m_FontColor; }
    void SetFontColor(int32_t value) { m_FontColor = value; }
    // Largest and smallest point size of the font dialog; both 0: any.
    int32_t Max() const { return m_Max; }
    void SetMax(int32_t value) { m_Max = value; }
    int32_t Min() const { return m_Min; }
    void SetMin(int32_t value) { m_Min = value; }

    // Print dialog.
    int32_t Copies() const { return m_Copies; }
    void SetCopies(int32_t value) { m_Copies = value; }
    int32_t FromPage() const { return m_FromPage; }
    void SetFromPage(int32_t value) { m_FromPage = value; }
    int32_t ToPage() const { return m_ToPage; }
    void SetToPage(int32_t value) { m_ToPage = value; }
    // The printer object the print dialog reports its settings to.
    PrinterObject* Object() const { return m_Object; }
    void SetObject(PrinterObject* value) { m_Object = value; }
    bool PrinterDefault() const { return m_PrinterDefault; }
    void SetPrinterDefault(bool value) { m_PrinterDefault = value; }
    // The chosen printer of the last print dialog.
    HDC PrinterDC() const { return m_hDC; }

    // Help calls.
    int32_t HelpCommand() const { return m_HelpCommand; }
    void SetHelpCommand(int32_t value) { m_HelpCommand = value; }
    const QString& HelpContext() const { return m_HelpContext; }
    void SetHelpContext(const QString& value) { m_HelpContext = value; }
    const QString& HelpFile() const { return m_HelpFile; }
    void SetHelpFile(const QString& value) { m_HelpFile = value; }
    const QString& HelpKey() const { return m_HelpKey; }
    void SetHelpKey(const QString& value) { m_HelpKey = value; }

    void ShowOpen();
    void ShowSave();
    void ShowColor();
    void ShowFont();
    void ShowPrinter();
    // Error 13705 for the commands 513 and 515; a failed call raises the
    // system's text for its error.
    void ShowHelp();
    // Places the help window: x, y, dx, dy in 1/1024 of the screen.
    void SetHelpPosition(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t eWindowType);
    // Loads a library by path into hInstance; frees it again when positive.
    void cdLoadLibrary(const QString& DllName);
    void cdFreeLibrary();

    // The system's message text for an error code; empty when there is none.
    static QString ApiErrorText(int32_t ErrNum);
    static QString LastApiErrorText();
    // An OLE colour as an RGB value; -1 when it cannot be translated.
    static int32_t TranslateColor(int32_t clr);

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

    int32_t m_Color = 0;
    std::unique_ptr<StdFont> m_Font;
    int32_t m_FontColor = 0;
    int32_t m_Max = 0;
    int32_t m_Min = 0;
    int32_t m_Copies = 0;
    int32_t m_FromPage = 0;
    int32_t m_ToPage = 0;
    PrinterObject* m_Object = nullptr;
    bool m_PrinterDefault = false;
    HDC m_hDC = 0;
    int32_t m_HelpCommand = 0;
    QString m_HelpContext;
    QString m_HelpFile;
    QString m_HelpKey;
};
