#pragma once

#include <QString>

#include <array>
#include <cstdint>

#include "kit/printer_object.h"
#include "platform/forms/font.h"
#include "platform/runtime/variant.h"
#include "platform/win/gdi_types.h"
#include "platform/win/window.h"

// Who hears a hooked dialog's notifications: the common-dialog object, whose
// relay methods turn them into its events.
class DialogEventSink {
public:
    virtual ~DialogEventSink() = default;
    virtual int32_t InitDialog(HWND hDlg) = 0;
    virtual int32_t FileChange(HWND hDlg) = 0;
    virtual int32_t FolderChange(HWND hDlg) = 0;
    virtual int32_t TypeChange(HWND hDlg) = 0;
    virtual void DialogClose() = 0;
    virtual void WMCommand(HWND hDlg, WPARAM& wParam, LPARAM& lParam) = 0;
    // False keeps the dialog open.
    virtual bool ConfirmOK() = 0;
};

// The calls that show the open and save dialogs: each fills the dialog
// record from its arguments, shows the dialog and writes the results back
// into the arguments passed by reference. With Hook, the dialog's messages
// come back through FileDialogHookProc to DialogHook, which hands the ones it
// knows to the event sink.
class GCommonDialog {
public:
    GCommonDialog() = default;
    ~GCommonDialog();
    GCommonDialog(const GCommonDialog&) = delete;
    GCommonDialog& operator=(const GCommonDialog&) = delete;

    // One hook message for the event sink; Empty when there is none or the
    // message is not one it hears.
    Variant DialogHook(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

    // The last dialog call's return value and extended error.
    int32_t APIReturn() const { return m_APIReturn; }
    int32_t ExtendedError() const { return m_ExtendedError; }

    // Success writes the chosen path (with multiple selection: the folder and
    // the names separated by NULs), the title, the flags, the filter index
    // and that filter's description NUL pattern; a cancel leaves Filename,
    // FileTitle and Filter empty, flags 0 and FilterIndex -1.
    bool VBGetOpenFileName2(QString& Filename, QString& FileTitle, bool FileMustExist, bool MultiSelect,
                            bool& ReadOnly, bool HideReadOnly, QString& Filter, int32_t& FilterIndex,
                            const QString& InitDir, const QString& DlgTitle, const QString& DefaultExt,
                            HWND Owner, int32_t& flags, bool Hook, int32_t hInstance, int32_t TemplateName,
                            DialogEventSink* EventSink);
    bool VBGetOpenFileName(QString& Filename, QString& FileTitle, bool FileMustExist, bool MultiSelect,
                           bool& ReadOnly, bool HideReadOnly, QString& Filter, int32_t& FilterIndex,
                           const QString& InitDir, const QString& DlgTitle, const QString& DefaultExt,
                           HWND Owner, int32_t& flags, bool Hook, DialogEventSink* EventSink);
    // As the open call; a cancel leaves FilterIndex 0.
    bool VBGetSaveFileName2(QString& Filename, QString& FileTitle, bool OverWritePrompt, QString& Filter,
                            int32_t& FilterIndex, const QString& InitDir, const QString& DlgTitle,
                            const QString& DefaultExt, HWND Owner, int32_t& flags, bool Hook,
                            int32_t hInstance, int32_t TemplateName, DialogEventSink* EventSink);
    bool VBGetSaveFileName(QString& Filename, QString& FileTitle, bool OverWritePrompt, QString& Filter,
                           int32_t& FilterIndex, const QString& InitDir, const QString& DlgTitle,
                           const QString& DefaultExt, HWND Owner, int32_t& flags, bool Hook,
                           DialogEventSink* EventSink);
    // A file name's display title: the name without its folder.
    QString VBGetFileTitle(const QString& sFile);

    // The colour dialog from Color (an RGB value); the choice on success,
    // -1 otherwise. The caller's flags do not reach the dialog.
    bool VBChooseColor(int32_t& Color, bool AnyColor, bool FullOpen, bool DisableFullOpen, HWND Owner,
                       int32_t& flags, bool Hook, DialogEventSink* EventSink);
    // Custom colour i (0 to 15) of the colour dialog, first the system
    // colours 0 to 15; -1 (and writes ignored) outside that range.
    int32_t CustomColor(int16_t i);
    void SetCustomColor(int16_t i, int32_t value);
    // The font dialog from CurFont; on success the choice is written into
    // CurFont, with the colour and the flags the dialog returned. Sizes are
    // limited to MinSize to MaxSize (points) when either is not 0.
    bool VBChooseFont(StdFont& CurFont, HDC PrinterDC, HWND Owner, int32_t& Color, int32_t MinSize,
                      int32_t MaxSize, int32_t& flags, bool Hook, DialogEventSink* EventSink);
    // The print dialog (pages 1 to 65535). PrintRange: 0 all pages, 1 page
    // numbers, 2 the selection. On success the chosen printer (hdc), range,
    // pages, copies and options are written back, and the printer's settings
    // into Printer (when given).
    bool VBPrintDlg(HDC& hdc, int32_t& PrintRange, bool DisablePageNumbers, int32_t& FromPage, int32_t& ToPage,
                    bool DisableSelection, int32_t& Copies, bool ShowPrintToFile, bool DisablePrintToFile,
                    bool& PrintToFile, bool& Collate, bool PreventWarning, HWND Owner, PrinterObject* Printer,
                    int32_t& flags, bool Hook, DialogEventSink* EventSink);
    // The page-setup dialog; margins in millimetres with Units, else inches.
    bool VBPageSetupDlg2(bool DisableMargins, bool DisableOrientation, bool DisablePaper, bool DisablePrinter,
                         float& LeftMargin, float& MinLeftMargin, float& RightMargin, float& MinRightMargin,
                         float& TopMargin, float& MinTopMargin, float& BottomMargin, float& MinBottomMargin,
                         int32_t& PaperSize, int32_t& Orientation, int32_t& PrintQuality, bool Units,
                         PrinterObject* Printer, int32_t& flags, bool Hook, DialogEventSink* EventSink);
    // The same from zero margins, written back as the nearest whole numbers.
    bool VBPageSetupDlg(bool DisableMargins, bool DisableOrientation, bool DisablePaper, bool DisablePrinter,
                        int32_t& LeftMargin, int32_t& MinLeftMargin, int32_t& RightMargin, int32_t& MinRightMargin,
                        int32_t& TopMargin, int32_t& MinTopMargin, int32_t& BottomMargin, int32_t& MinBottomMargin,
                        int32_t& PaperSize, int32_t& Orientation, int32_t& PrintQuality, bool Units,
                        PrinterObject* Printer, int32_t& flags, bool Hook, DialogEventSink* EventSink);

private:
    bool ShowFileDialog(bool save, QString& Filename, QString& FileTitle, bool& ReadOnly, QString& Filter,
                        int32_t& FilterIndex, const QString& InitDir, const QString& DlgTitle,
                        const QString& DefaultExt, HWND Owner, int32_t& flags, uint32_t recordFlags,
                        bool Hook, int32_t hInstance, int32_t TemplateName, DialogEventSink* EventSink);

    // Ends a dialog call: forgets the sink and the remembered object.
    void EndCall(BOOL result);

    int32_t m_APIReturn = 0;
    int32_t m_ExtendedError = 0;
    DialogEventSink* m_EventSink = nullptr;
    std::array<COLORREF, 16> m_CustomColors{};
    bool m_CustomColorsFilled = false;
};

// A filter's text as the dialog takes it: every "|" and ":" becomes a NUL,
// and two NULs end it.
QString ConvertDialogFilter(const QString& filter);
// Pair n (from 1) of a converted filter: its description, a NUL and its
// pattern; empty when there is no such pair.
QString DialogFilterPart(const QString& converted, int32_t n);

// The dialog whose hooked call is running, remembered without owning it.
namespace mDialogHook {
void SetHookObject(GCommonDialog* object);
void ClearHookObject();
GCommonDialog* GetHookObject();
// The hook procedure of the open and save dialogs: the remembered object's
// DialogHook as a 32-bit value; 0 when no object is remembered.
LRESULT FileDialogHookProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
// The same for the print, print-setup, page-setup, colour and font dialogs.
LRESULT PrintDialogHookProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT PrintSetupHookProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT PageSetupHookProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ColorDialogHookProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT FontDialogHookProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
}
