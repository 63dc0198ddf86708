// The colour, font, print and page-setup calls of the dialog layer.
#include "kit/common_dialog_calls.h"

#include <algorithm>
#include <cmath>

#include "platform/forms/choose_dialogs.h"
#include "platform/win/sys_colors.h"

namespace {

// Pages and copy counts go into 16-bit record fields, so 65535 is both the highest page offered
// and the upper bound for the clamps in VBPrintDlg.
constexpr WORD kFirstPage = 1;
constexpr WORD kLastPage = 65535;

} // namespace

// Closes what a VB... method opened: it keeps the API's answer and takes this object out of the
// hook again. It has to run after the dialog call has returned and before the method leaves, on
// success and on cancel alike, or later hook messages would still find this object and its sink.
void GCommonDialog::EndCall(BOOL result)
{
    m_APIReturn = result;
    if (result != 0 && result != 1)
        m_ExtendedError = 0;  // the dialogs here report no extended errors
    m_EventSink = nullptr;
    mDialogHook::ClearHookObject();
}

// Gives one of the sixteen custom colours, or -1 for an index outside 0 to 15. The table is filled
// from the system colours on first use, so each path that reads or hands out the table has to come
// through here first.
int32_t GCommonDialog::CustomColor(int16_t i)
{
    if (i < 0 || i > 15)
        return -1;
    if (!m_CustomColorsFilled) {
        for (int c = 0; c < 16; ++c)
            m_CustomColors[size_t(c)] = GetSysColor(c);
        m_CustomColorsFilled = true;
    }
    return int32_t(m_CustomColors[size_t(i)]);
}

void GCommonDialog::SetCustomColor(int16_t i, int32_t value)
{
    if (i < 0 || i > 15)
        return;
    // The order matters: if the value were stored before the first fill, that fill would later run
    // over it and put the system colour back.
    CustomColor(i);  // the others start from the system colours
    m_CustomColors[size_t(i)] = COLORREF(value);
}

// Color goes in as the starting colour and comes back as the choice. Unlike the other dialogs
// here, a cancel also changes it, to -1, so a caller that needs the old value must pass a copy, as
// ShowColor does.
bool GCommonDialog::VBChooseColor(int32_t& Color, bool AnyColor, bool FullOpen, bool DisableFullOpen, HWND Owner,
                                  int32_t& flags, bool Hook, DialogEventSink* EventSink)
{
    (void)flags;  // the caller's bits do not enter the record
    m_APIReturn = 0;
    // Called only for its side effect: it makes sure the table is filled before the dialog gets a
    // pointer to it.
    CustomColor(0);
    CHOOSECOLOR cc;
    cc.lStructSize = 36;
    // An owner of -1 means no owner window, which the API expects as 0.
    cc.hwndOwner = Owner == -1 ? 0 : Owner;
    cc.rgbResult = COLORREF(Color);
    // The dialog works on the member array itself, so custom colours the user defines are still
    // there at the next call.
    cc.lpCustColors = &m_CustomColors;
    cc.Flags = CC_RGBINIT | (AnyColor ? CC_ANYCOLOR : CC_SOLIDCOLOR);
    if (FullOpen)
        cc.Flags |= CC_FULLOPEN;
    if (DisableFullOpen)
        cc.Flags |= CC_PREVENTFULLOPEN;
    if (Hook) {
        // The hook procedure is a plain function without an object, so this object is registered
        // before the dialog opens; EndCall takes it out again.
        mDialogHook::SetHookObject(this);
        m_EventSink = EventSink;
        cc.Flags |= CC_ENABLEHOOK;
        cc.lpfnHook = mDialogHook::ColorDialogHookProc;
    }
    const BOOL result = ChooseColor(cc);
    EndCall(result);
    Color = result == 1 ? int32_t(cc.rgbResult) : -1;
    return result == 1;
}

// Shows the font dialog starting from CurFont. CurFont, Color and flags are written only when the
// user accepts; on cancel or failure they stay as they were.
bool GCommonDialog::VBChooseFont(StdFont& CurFont, HDC PrinterDC, HWND Owner, int32_t& Color, int32_t MinSize,
                                 int32_t MaxSize, int32_t& flags, bool Hook, DialogEventSink* EventSink)
{
    m_APIReturn = 0;
    LOGFONT lf;
    lf.lfFaceName = CurFont.Name;
    // Points become pixels at 96 per inch, negative because GDI then reads the height as character
    // height rather than cell height. 12 points give -(12 * 96 / 72) = -16. The multiplication has
    // to come first: 96 / 72 on its own is integer division and gives 1.
    lf.lfHeight = -LONG(std::lround(CurFont.Size * 96 / 72));
    lf.lfWeight = CurFont.Bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = CurFont.Italic;
    lf.lfUnderline = CurFont.Underline;
    lf.lfStrikeOut = CurFont.Strikethrough;
    CHOOSEFONT cf;
    cf.lStructSize = 60;
    cf.hwndOwner = Owner == -1 ? 0 : Owner;
    cf.lpLogFont = &lf;
    // The record counts in tenths of a point, so 12 points travel as 120 and come back as 12.0;
    // anything finer than a tenth is rounded.
    cf.iPointSize = int(std::lround(CurFont.Size * 10));
    uint32_t bits = uint32_t(flags);
    const bool printerFonts = bits & CF_PRINTERFONTS;
    // The printer context counts only together with CF_PRINTERFONTS. Without that bit screen fonts
    // are listed and the context stays 0, whatever was passed.
    cf.hDC = PrinterDC == -1 ? 0 : printerFonts ? PrinterDC : 0;
    if (!printerFonts)
        bits |= CF_SCREENFONTS;
    // The effects controls, colour among them, are switched on by a colour other than 0. With
    // black (0) they appear only if the caller's flags already ask for them.
    if (Color != 0)
        bits |= CF_EFFECTS;
    // One nonzero bound is enough to switch the limit on, and both bounds are then passed as
    // given, so callers should set the two together.
    if (MinSize != 0 || MaxSize != 0)
        bits |= CF_LIMITSIZE;
    bits |= CF_INITTOLOGFONTSTRUCT;
    cf.rgbColors = COLORREF(Color);
    cf.nSizeMin = MinSize;
    cf.nSizeMax = MaxSize;
    if (Hook) {
        mDialogHook::SetHookObject(this);
        m_EventSink = EventSink;
        bits |= CF_ENABLEHOOK;
        cf.lpfnHook = mDialogHook::FontDialogHookProc;
    }
    cf.Flags = bits;
    const BOOL result = ChooseFont(cf);
    EndCall(result);
    if (result != 1)
        return false;
    CurFont.Name = lf.lfFaceName;
    CurFont.Size = float(cf.iPointSize) / 10.0f;
    // Weights are reduced to two steps: 700 and above counts as bold and is stored as FW_BOLD,
    // while 600, for instance, becomes FW_NORMAL.
    CurFont.Bold = lf.lfWeight >= FW_BOLD;
    CurFont.Weight = CurFont.Bold ? FW_BOLD : FW_NORMAL;
    CurFont.Italic = lf.lfItalic;
    CurFont.Underline = lf.lfUnderline;
    CurFont.Strikethrough = lf.lfStrikeOut;
    Color = int32_t(cf.rgbColors);
    flags = int32_t(cf.Flags);
    return true;
}

// Shows the print dialog, or the printer setup dialog when flags holds PD_PRINTSETUP. The
// reference arguments change only on acceptance. The context returned in hdc then belongs to the
// caller, which has to delete it.
bool GCommonDialog::VBPrintDlg(HDC& hdc, int32_t& PrintRange, bool DisablePageNumbers, int32_t& FromPage,
                               int32_t& ToPage, bool DisableSelection, int32_t& Copies, bool ShowPrintToFile,
                               bool DisablePrintToFile, bool& PrintToFile, bool& Collate, bool PreventWarning,
                               HWND Owner, PrinterObject* Printer, int32_t& flags, bool Hook,
                               DialogEventSink* EventSink)
{
    m_APIReturn = 0;
    PRINTDLG pd;
    pd.lStructSize = 66;
    pd.hwndOwner = Owner == -1 ? 0 : Owner;
    uint32_t bits = uint32_t(flags) | PD_RETURNDC;
    // PrintRange alone decides the range, so both range bits from the caller are cleared first.
    // With PrintRange 1 and PD_SELECTION in flags, only PD_PAGENUMS remains. The switches further
    // down only add bits and leave those already in flags.
    bits &= ~(PD_SELECTION | PD_PAGENUMS);
    if (PrintRange == 1)
        bits |= PD_PAGENUMS;
    else if (PrintRange == 2)
        bits |= PD_SELECTION;
    if (DisablePageNumbers)
        bits |= PD_NOPAGENUMS;
    if (DisableSelection)
        bits |= PD_NOSELECTION;
    if (!ShowPrintToFile)
        bits |= PD_HIDEPRINTTOFILE;
    if (DisablePrintToFile)
        bits |= PD_DISABLEPRINTTOFILE;
    if (PrintToFile)
        bits |= PD_PRINTTOFILE;
    if (Collate)
        bits |= PD_COLLATE;
    if (PreventWarning)
        bits |= PD_NOWARNING;
    pd.nMinPage = kFirstPage;
    pd.nMaxPage = kLastPage;
    // Clamped before narrowing: -1 becomes 0 and 70000 becomes 65535, where a bare cast to WORD
    // would turn 70000 into 4464.
    pd.nFromPage = WORD(std::clamp<int32_t>(FromPage, 0, kLastPage));
    pd.nToPage = WORD(std::clamp<int32_t>(ToPage, 0, kLastPage));
    pd.nCopies = WORD(std::clamp<int32_t>(Copies, 0, kLastPage));
    if (Printer) {
        // The device record holds copies in a signed short, hence the lower ceiling of 32767 here,
        // and at least one copy.
        pd.devMode.dmCopies = short(std::clamp<int32_t>(Printer->Copies, 1, 32767));
        pd.devMode.dmOrientation = short(Printer->Orientation);
        pd.devMode.dmPaperSize = short(Printer->PaperSize);
    }
    if (Hook) {
        mDialogHook::SetHookObject(this);
        m_EventSink = EventSink;
        // Setup and print use different hook slots and enable bits, so the pair has to match the
        // dialog that PD_PRINTSETUP selects.
        if (bits & PD_PRINTSETUP) {
            bits |= PD_ENABLESETUPHOOK;
            pd.lpfnSetupHook = mDialogHook::PrintSetupHookProc;
        } else {
            bits |= PD_ENABLEPRINTHOOK;
            pd.lpfnPrintHook = mDialogHook::PrintDialogHookProc;
        }
    }
    pd.Flags = bits;
    const BOOL result = PrintDlg(pd);
    EndCall(result);
    if (result != 1)
        return false;
    hdc = pd.hDC;
    // The reverse of the mapping above: 1 for a page range, 2 for a selection, 0 for everything.
    PrintRange = (pd.Flags & PD_PAGENUMS) ? 1 : (pd.Flags & PD_SELECTION) ? 2 : 0;
    FromPage = pd.nFromPage;
    ToPage = pd.nToPage;
    PrintToFile = pd.Flags & PD_PRINTTOFILE;
    Copies = pd.devMode.dmCopies;
    Collate = pd.devMode.dmCollate == DMCOLLATE_TRUE;
    flags = int32_t(pd.Flags);
    if (Printer) {
        Printer->DeviceName = PrinterNameOfDC(pd.hDC);
        Printer->SetProperty(QStringLiteral("Copies"), pd.devMode.dmCopies);
        Printer->SetProperty(QStringLiteral("Orientation"), pd.devMode.dmOrientation);
        Printer->SetProperty(QStringLiteral("PaperSize"), pd.devMode.dmPaperSize);
        Printer->SetProperty(QStringLiteral("PrintQuality"), pd.devMode.dmPrintQuality);
    }
    return true;
}

// Margins come and go in millimetres when Units is true, otherwise in inches. Everything passed by
// reference, the minimum margins included, is rewritten on acceptance and left alone otherwise.
bool GCommonDialog::VBPageSetupDlg2(bool DisableMargins, bool DisableOrientation, bool DisablePaper,
                                    bool DisablePrinter, float& LeftMargin, float& MinLeftMargin,
                                    float& RightMargin, float& MinRightMargin, float& TopMargin,
                                    float& MinTopMargin, float& BottomMargin, float& MinBottomMargin,
                                    int32_t& PaperSize, int32_t& Orientation, int32_t& PrintQuality, bool Units,
                                    PrinterObject* Printer, int32_t& flags, bool Hook, DialogEventSink* EventSink)
{
    m_APIReturn = 0;
    PAGESETUPDLG psd;
    psd.lStructSize = 84;
    // The dialog takes whole hundredths of a millimetre or thousandths of an inch: 25.4 mm becomes
    // 2540 and 1.5 inches become 1500. The same factor divides the results below, so it must agree
    // with the unit bit set in bits.
    const float factor = Units ? 100.0f : 1000.0f;
    auto scaled = [factor](float v) { return LONG(std::lround(v * factor)); };
    uint32_t bits = uint32_t(flags) | PSD_MARGINS | PSD_MINMARGINS;
    bits |= Units ? PSD_INHUNDREDTHSOFMILLIMETERS : PSD_INTHOUSANDTHSOFINCHES;
    if (DisableMargins)
        bits |= PSD_DISABLEMARGINS;
    if (DisableOrientation)
        bits |= PSD_DISABLEORIENTATION;
    if (DisablePaper)
        bits |= PSD_DISABLEPAPER;
    if (DisablePrinter)
        bits |= PSD_DISABLEPRINTER;
    // RECT runs left, top, right, bottom, while the parameters run left, right, top, bottom; keep
    // the two orders apart when editing.
    psd.rtMargin = RECT{scaled(LeftMargin), scaled(TopMargin), scaled(RightMargin), scaled(BottomMargin)};
    psd.rtMinMargin = RECT{scaled(MinLeftMargin), scaled(MinTopMargin), scaled(MinRightMargin),
                           scaled(MinBottomMargin)};
    // Zero or a negative number means no preference and leaves the device record's own value in
    // place.
    if (PaperSize > 0)
        psd.devMode.dmPaperSize = short(PaperSize);
    if (Orientation > 0)
        psd.devMode.dmOrientation = short(Orientation);
    if (Hook) {
        mDialogHook::SetHookObject(this);
        m_EventSink = EventSink;
        bits |= PSD_ENABLEPAGESETUPHOOK;
        psd.lpfnPageSetupHook = mDialogHook::PageSetupHookProc;
    }
    psd.Flags = bits;
    const BOOL result = PageSetupDlg(psd);
    EndCall(result);
    if (result != 1)
        return false;
    LeftMargin = float(psd.rtMargin.left) / factor;
    TopMargin = float(psd.rtMargin.top) / factor;
    RightMargin = float(psd.rtMargin.right) / factor;
    BottomMargin = float(psd.rtMargin.bottom) / factor;
    MinLeftMargin = float(psd.rtMinMargin.left) / factor;
    MinTopMargin = float(psd.rtMinMargin.top) / factor;
    MinRightMargin = float(psd.rtMinMargin.right) / factor;
    MinBottomMargin = float(psd.rtMinMargin.bottom) / factor;
    PaperSize = psd.devMode.dmPaperSize;
    Orientation = psd.devMode.dmOrientation;
    PrintQuality = psd.devMode.dmPrintQuality;
    flags = int32_t(psd.Flags);
    if (Printer) {
        Printer->SetProperty(QStringLiteral("Copies"), psd.devMode.dmCopies);
        Printer->SetProperty(QStringLiteral("Orientation"), Orientation);
        Printer->SetProperty(QStringLiteral("PaperSize"), PaperSize);
        Printer->SetProperty(QStringLiteral("PrintQuality"), PrintQuality);
    }
    return true;
}

// The whole-number form of VBPageSetupDlg2. Results are rounded to full millimetres or inches,
// halves away from zero: 25.4 becomes 25 and 0.5 becomes 1.
bool GCommonDialog::VBPageSetupDlg(bool DisableMargins, bool DisableOrientation, bool DisablePaper,
                                   bool DisablePrinter, int32_t& LeftMargin, int32_t& MinLeftMargin,
                                   int32_t& RightMargin, int32_t& MinRightMargin, int32_t& TopMargin,
                                   int32_t& MinTopMargin, int32_t& BottomMargin, int32_t& MinBottomMargin,
                                   int32_t& PaperSize, int32_t& Orientation, int32_t& PrintQuality, bool Units,
                                   PrinterObject* Printer, int32_t& flags, bool Hook, DialogEventSink* EventSink)
{
    float m[8] = {};
    const bool shown = VBPageSetupDlg2(DisableMargins, DisableOrientation, DisablePaper, DisablePrinter, m[0], m[1],
                                       m[2], m[3], m[4], m[5], m[6], m[7], PaperSize, Orientation, PrintQuality,
                                       Units, Printer, flags, Hook, EventSink);
    if (!shown)
        return false;
    // The pointers stand in the same order as m[0] to m[7] in the call above, each margin followed
    // by its minimum; the copy loop depends on it.
    int32_t* out[8] = {&LeftMargin, &MinLeftMargin, &RightMargin, &MinRightMargin,
                       &TopMargin,  &MinTopMargin,  &BottomMargin, &MinBottomMargin};
    for (int i = 0; i < 8; ++i)
        *out[i] = int32_t(std::lround(m[i]));
    return true;
}
