#pragma once

#include <QString>

#include <array>
#include <functional>

#include "platform/win/gdi_types.h"
#include "platform/win/window.h"

// The colour, font, print and page-setup dialogs, filled from a record as
// the program's dialog layer fills it, shown as the toolkit's own dialogs,
// modal, and answering with the choice written back into the record. A hook
// procedure, when its bit is set, hears WM_INITDIALOG before the dialog
// shows and WM_DESTROY when it closes, called with the dialog's handle.
// Each call returns TRUE for a choice and FALSE for a cancel (the extended
// error is then 0). Dialog templates do not exist here: their fields are
// accepted and not used.

using LPCCHOOKPROC = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// ---- Colour ----

constexpr DWORD CC_RGBINIT = 0x1;
constexpr DWORD CC_FULLOPEN = 0x2;
constexpr DWORD CC_PREVENTFULLOPEN = 0x4;
constexpr DWORD CC_ENABLEHOOK = 0x10;
constexpr DWORD CC_ENABLETEMPLATE = 0x20;
constexpr DWORD CC_ENABLETEMPLATEHANDLE = 0x40;
constexpr DWORD CC_SOLIDCOLOR = 0x80;
constexpr DWORD CC_ANYCOLOR = 0x100;

// Colours are 0x00BBGGRR. The 16 custom colours are the dialog's own
// custom colours while it is open, and come back as the user left them.
struct CHOOSECOLOR {
    DWORD lStructSize = 0;
    HWND hwndOwner = 0;
    HINSTANCE hInstance = 0;
    COLORREF rgbResult = 0;              // the first colour with CC_RGBINIT, the choice afterwards
    std::array<COLORREF, 16>* lpCustColors = nullptr;
    DWORD Flags = 0;
    LPCCHOOKPROC lpfnHook;               // with CC_ENABLEHOOK
    LONG lpTemplateName = 0;
};
BOOL ChooseColor(CHOOSECOLOR& cc);

// ---- Font ----

constexpr DWORD CF_SCREENFONTS = 0x1;
constexpr DWORD CF_PRINTERFONTS = 0x2;
constexpr DWORD CF_BOTH = 0x3;
constexpr DWORD CF_ENABLEHOOK = 0x8;
constexpr DWORD CF_ENABLETEMPLATE = 0x10;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x40;
constexpr DWORD CF_EFFECTS = 0x100;
constexpr DWORD CF_LIMITSIZE = 0x2000;

// LOGFONT (platform/win/gdi_types.h): lfHeight is the character height in
// pixels, negative as the font dialog writes it; the point size is in CHOOSEFONT.
struct CHOOSEFONT {
    DWORD lStructSize = 0;
    HWND hwndOwner = 0;
    HDC hDC = 0;                  // a printer's, with CF_PRINTERFONTS; not used here
    LOGFONT* lpLogFont = nullptr;
    int iPointSize = 0;           // tenths of a point, written back
    DWORD Flags = 0;
    COLORREF rgbColors = 0;       // with CF_EFFECTS
    LPCCHOOKPROC lpfnHook;        // with CF_ENABLEHOOK
    HINSTANCE hInstance = 0;
    LONG lpTemplateName = 0;
    int nSizeMin = 0;             // with CF_LIMITSIZE, in points
    int nSizeMax = 0;
};
BOOL ChooseFont(CHOOSEFONT& cf);

// ---- Printer settings ----

constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
constexpr short DMPAPER_LETTER = 1;
constexpr short DMPAPER_LEGAL = 5;
constexpr short DMPAPER_A3 = 8;
constexpr short DMPAPER_A4 = 9;
constexpr short DMPAPER_A5 = 11;
constexpr short DMRES_HIGH = -4;
constexpr short DMCOLLATE_FALSE = 0;
constexpr short DMCOLLATE_TRUE = 1;

// The part of a printer's device mode the dialogs read and write.
struct DEVMODE {
    short dmOrientation = DMORIENT_PORTRAIT;
    short dmPaperSize = DMPAPER_A4;
    short dmCopies = 1;
    short dmPrintQuality = DMRES_HIGH;
    short dmCollate = DMCOLLATE_FALSE;
};

// ---- Print ----

constexpr DWORD PD_ALLPAGES = 0x0;
constexpr DWORD PD_SELECTION = 0x1;
constexpr DWORD PD_PAGENUMS = 0x2;
constexpr DWORD PD_NOSELECTION = 0x4;
constexpr DWORD PD_NOPAGENUMS = 0x8;
constexpr DWORD PD_COLLATE = 0x10;
constexpr DWORD PD_PRINTTOFILE = 0x20;
constexpr DWORD PD_PRINTSETUP = 0x40;
constexpr DWORD PD_NOWARNING = 0x80;
constexpr DWORD PD_RETURNDC = 0x100;
constexpr DWORD PD_ENABLEPRINTHOOK = 0x1000;
constexpr DWORD PD_ENABLESETUPHOOK = 0x2000;
constexpr DWORD PD_DISABLEPRINTTOFILE = 0x80000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x100000;

struct PRINTDLG {
    DWORD lStructSize = 0;
    HWND hwndOwner = 0;
    DEVMODE devMode;              // the printer's settings, in and out
    HDC hDC = 0;                  // with PD_RETURNDC: the chosen printer (DeletePrinterDC)
    DWORD Flags = 0;
    WORD nFromPage = 0;
    WORD nToPage = 0;
    WORD nMinPage = 0;
    WORD nMaxPage = 0;
    WORD nCopies = 0;
    LPCCHOOKPROC lpfnPrintHook;   // with PD_ENABLEPRINTHOOK
    LPCCHOOKPROC lpfnSetupHook;   // with PD_ENABLESETUPHOOK
};
BOOL PrintDlg(PRINTDLG& pd);
// The name of the printer a print dialog chose; empty for an unknown one.
QString PrinterNameOfDC(HDC hdc);
BOOL DeletePrinterDC(HDC hdc);

// ---- Page setup ----

constexpr DWORD PSD_MINMARGINS = 0x1;
constexpr DWORD PSD_MARGINS = 0x2;
constexpr DWORD PSD_INTHOUSANDTHSOFINCHES = 0x4;
constexpr DWORD PSD_INHUNDREDTHSOFMILLIMETERS = 0x8;
constexpr DWORD PSD_DISABLEMARGINS = 0x10;
constexpr DWORD PSD_DISABLEPRINTER = 0x20;
constexpr DWORD PSD_DISABLEORIENTATION = 0x100;
constexpr DWORD PSD_DISABLEPAPER = 0x200;
constexpr DWORD PSD_ENABLEPAGESETUPHOOK = 0x2000;

struct PAGESETUPDLG {
    DWORD lStructSize = 0;
    HWND hwndOwner = 0;
    DEVMODE devMode;
    DWORD Flags = 0;
    RECT rtMinMargin{};           // with PSD_MINMARGINS
    RECT rtMargin{};              // with PSD_MARGINS; written back
    LPCCHOOKPROC lpfnPageSetupHook;
};
BOOL PageSetupDlg(PAGESETUPDLG& psd);
