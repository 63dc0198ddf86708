// The colour, font, print and help members of the common-dialog object.
#include "kit/common_dialog.h"

#include <cmath>
#include <cstring>

#include "kit/memory_block.h"
#include "platform/forms/app.h"
#include "platform/forms/choose_dialogs.h"
#include "platform/runtime/error.h"
#include "platform/sys/last_error.h"
#include "platform/sys/library.h"
#include "platform/win/sys_colors.h"
#include "platform/win/win_help.h"

namespace {

// ShowColor tests these bits itself and passes them as separate arguments, because VBChooseColor
// does not read the flags it is given.
constexpr int32_t kColorAny = 0x100;
constexpr int32_t kColorFullOpen = 0x2;
constexpr int32_t kColorNoFullOpen = 0x4;

constexpr int32_t kPrintPageNums = 0x2;
constexpr int32_t kPrintSelection = 0x1;
constexpr int32_t kPrintNoSelection = 0x4;
constexpr int32_t kPrintCollate = 0x10;
constexpr int32_t kPrintToFile = 0x20;
constexpr int32_t kPrintNoWarning = 0x80;
constexpr int32_t kPrintDisableToFile = 0x80000;
constexpr int32_t kPrintHideToFile = 0x100000;

constexpr int kInvalidHelpCommand = 13705;
constexpr int32_t kHelpRecordSize = 26;

// Asks for all bits of flag, so a flag made of several bits would count only when complete.
bool IsSet(int32_t value, int32_t flag)
{
    return (value & flag) == flag;
}

} // namespace

// ---- Font object ----

StdFont& cCommonDialog::Font()
{
    // The font object is made on first use, so the font properties and ShowFont can rely on it
    // without a null check.
    if (!m_Font)
        m_Font = std::make_unique<StdFont>();
    return *m_Font;
}

void cCommonDialog::SetFontBold(bool value)
{
    Font().Bold = value;
    // Weight is kept in step with Bold, with the same two values VBChooseFont writes back.
    Font().Weight = value ? 700 : 400;
}

int32_t cCommonDialog::FontSize()
{
    // The property is a whole number, so 8.25 points read as 8.
    return int32_t(std::lround(Font().Size));
}

// ---- Shows ----

void cCommonDialog::ShowColor()
{
    m_FileDialog = false;
    // A local copy, because VBChooseColor sets its argument to -1 on cancel and m_Color must keep
    // its value then.
    int32_t color = TranslateColor(m_Color);
    const bool shown = calls().VBChooseColor(color, IsSet(m_flags, kColorAny), IsSet(m_flags, kColorFullOpen),
                                             IsSet(m_flags, kColorNoFullOpen), m_hWnd, m_flags, m_HookDialog, this);
    if (shown)
        m_Color = color;
    else
        RaiseDialogError();
}

void cCommonDialog::ShowFont()
{
    m_FileDialog = false;
    // The -1 means no printer context. The font object, colour and flags are passed directly,
    // since VBChooseFont writes them only when the user accepts.
    const bool shown = calls().VBChooseFont(Font(), -1, m_hWnd, m_FontColor, m_Min, m_Max, m_flags, m_HookDialog,
                                            this);
    if (!shown)
        RaiseDialogError();
}

// Runs the print dialog on the stored settings and takes over the context it returns. m_hDC is the
// object's own context, so the previous one is deleted once a different one has arrived.
void cCommonDialog::ShowPrinter()
{
    m_FileDialog = false;
    // Page numbers win when both range bits are set. The page fields are also enabled only by that
    // bit, as the third argument below shows.
    int32_t range = IsSet(m_flags, kPrintPageNums) ? 1 : IsSet(m_flags, kPrintSelection) ? 2 : 0;
    bool toFile = IsSet(m_flags, kPrintToFile);
    bool collate = IsSet(m_flags, kPrintCollate);
    int32_t copies = m_Copies;
    HDC dc = m_hDC;
    const bool shown = calls().VBPrintDlg(dc, range, !IsSet(m_flags, kPrintPageNums), m_FromPage, m_ToPage,
                                          IsSet(m_flags, kPrintNoSelection), copies, !IsSet(m_flags, kPrintHideToFile),
                                          IsSet(m_flags, kPrintDisableToFile), toFile, collate,
                                          IsSet(m_flags, kPrintNoWarning), m_hWnd, m_Object, m_flags, m_HookDialog,
                                          this);
    // a cancelled or failed print dialog raises nothing
    if (!shown)
        return;
    // The comparison guards against deleting the very context that is about to be stored.
    if (m_hDC && m_hDC != dc)
        DeletePrinterDC(m_hDC);
    m_hDC = dc;
    m_Copies = copies;
}

void cCommonDialog::ShowHelp()
{
    m_FileDialog = false;
    // These two commands need a pointer to a record as WinHelp's last argument, but this method
    // passes 0. A window position goes through SetHelpPosition instead.
    if (m_HelpCommand == int32_t(HELP_MULTIKEY) || m_HelpCommand == int32_t(HELP_SETWINPOS))
        Raise(kInvalidHelpCommand, App::EXEName() + QStringLiteral(".cCommonDialog"),
              QStringLiteral("Invalid WinHelp Command Passed to ShowHelp function."));
    if (!WinHelp(m_hWnd, m_HelpFile, uint32_t(m_HelpCommand), 0))
        Raise(int(GetLastError()), App::EXEName() + QStringLiteral(".cCommonDialog"), LastApiErrorText());
}

// Builds the window-position record for WinHelp: six 32-bit numbers, 24 bytes, plus one empty
// two-byte character for the window name, which makes the 26 stated in its first field. If no
// memory can be had, the call does nothing.
void cCommonDialog::SetHelpPosition(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t eWindowType)
{
    int32_t record[6] = {kHelpRecordSize, x, y, dx, dy, eWindowType};
    cMemory block;
    if (!block.AllocateMemory(kHelpRecordSize, GMEM_ZEROINIT))
        return;
    std::memcpy(reinterpret_cast<void*>(block.Pointer()), record, sizeof record);  // the name's two bytes stay 0
    WinHelp(m_hWnd, m_HelpFile, HELP_SETWINPOS, uintptr_t(block.Pointer()));
    // The block is needed only while WinHelp runs, so it is freed straight after the call.
    block.FreeMemory();
}

// ---- Libraries ----

void cCommonDialog::cdLoadLibrary(const QString& DllName)
{
    m_hInstance = LoadLibrary(DllName);
}

void cCommonDialog::cdFreeLibrary()
{
    if (m_hInstance > 0)
        FreeLibrary(m_hInstance);
}

// ---- System texts and colours ----

QString cCommonDialog::ApiErrorText(int32_t ErrNum)
{
    QString text = SystemMessageText(uint32_t(ErrNum));
    return text.left(255);  // the system's answer fits a 256-character buffer
}

QString cCommonDialog::LastApiErrorText()
{
    return ApiErrorText(int32_t(GetLastError()));
}

// Turns an OLE colour into a plain RGB value. A system colour such as 0x80000005 is looked up as
// system colour 5, an ordinary RGB value comes through unchanged, and -1 reports a value that
// cannot be translated.
int32_t cCommonDialog::TranslateColor(int32_t clr)
{
    COLORREF rgb = 0;
    if (OleTranslateColor(OLE_COLOR(uint32_t(clr)), 0, &rgb) != 0)
        return -1;
    return int32_t(rgb);
}
