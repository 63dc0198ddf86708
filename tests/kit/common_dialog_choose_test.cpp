/*
 * Opens the colour, font, print and page setup choosers for real and checks what goes in and what
 * comes back. A step is queued first with onDialog; the show call then blocks in its modal loop,
 * where the step reads the dialog, changes it and accepts or rejects it. Values read inside the
 * step are copied to locals and compared once the show has returned. Help, system texts, library
 * loading and the memory block are called directly. The remembered hook object is shared by the
 * whole process, so tests check that a show leaves it null or clear it themselves.
 */
#include "kit/common_dialog.h"
#include "kit/memory_block.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QListView>
#include <QStringListModel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QFile>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <memory>

#include "platform/forms/choose_dialogs.h"
#include "platform/forms/form.h"
#include "platform/runtime/error.h"
#include "platform/sys/help_viewer.h"
#include "platform/sys/last_error.h"
#include "platform/win/gdi_types.h"
#include "platform/win/sys_colors.h"
#include "support/file_dialog_answer.h"
#include "support/temp_folder.h"

namespace {

// Gives each test a guard object that bounds how long a forgotten dialog can block it.
class CommonDialogChooseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Created before the timer, because the timer takes it as context.
        guard = std::make_unique<QObject>();
        // never wait on a dialog a test failed to close
        QTimer::singleShot(20000, guard.get(), [] {
            // Rejecting ends the modal loop as a cancel, so a stuck test goes on to its
            // expectations and fails there instead of hanging. The cast gives null when no modal
            // dialog is open, and then nothing happens.
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->reject();
        });
    }
    // Destroying the context drops a pending timeout, so a timer from a finished test can't close
    // a dialog of a later one.
    void TearDown() override { guard.reset(); }

    // Runs step on the modal dialog of type D as soon as it is open.
    template <class D>
    void onDialog(std::function<void(D&)> step)
    {
        // Must be called before the show call, which doesn't return until the dialog is closed.
        OnModalDialogShown<D>(guard.get(), step);
    }
    // Returns the number of the RtError that step raises, or 0 when it raises none, so a test can
    // also expect 0 for "no error". text is written only on an error; other exception types pass
    // through to the test framework.
    static int errorOf(const std::function<void()>& step, QString* text = nullptr)
    {
        try {
            step();
        } catch (const RtError& e) {
            if (text)
                *text = e.description();
            return e.number();
        }
        return 0;
    }

    // Context of the timeout and of the queued dialog steps.
    std::unique_ptr<QObject> guard;
};

TEST_F(CommonDialogChooseTest, ColourDialogStartsFromTheTranslatedColourAndKeepsTheCustomColours)
{
    cCommonDialog dlg;
    // the custom colours start as the system colours 0 to 15
    for (int16_t i = 0; i < 16; ++i)
        EXPECT_EQ(uint32_t(dlg.CustomColor(i)), GetSysColor(i)) << i;
    // The direct neighbours of the range 0 to 15: writing there is ignored without an error, and
    // reading gives -1.
    for (int16_t outside : {int16_t(-1), int16_t(16)}) {
        dlg.SetCustomColor(outside, 0x123456);
        EXPECT_EQ(dlg.CustomColor(outside), -1);
    }
    // RGB puts red in the low byte, so this is 0x00030201, not 0x010203.
    dlg.SetCustomColor(3, int32_t(RGB(1, 2, 3)));
    // The high bit marks the low byte as an index into the system colours. The dialog can't show
    // such a value, so it has to be translated to a real colour before the show.
    dlg.SetColor(int32_t(0x80000000u | COLOR_BTNFACE));  // an OLE system colour
    dlg.SetHookDialog(true);
    QStringList events;
    dlg.InitDialogEvent = [&](HWND) { events << "InitDialog"; };
    dlg.DialogCloseEvent = [&] { events << "DialogClose"; };
    QColor shownFirst;
    QColor custom3;
    onDialog<QColorDialog>([&](QColorDialog& d) {
        shownFirst = d.currentColor();
        // Qt keeps the custom colours per process, not per dialog, so they are read and set
        // through the class rather than through d.
        custom3 = QColorDialog::customColor(3);
        QColorDialog::setCustomColor(5, QColor(9, 8, 7));  // the user changes one
        d.setCurrentColor(QColor(10, 20, 30));
        d.accept();
    });
    dlg.ShowColor();
    // COLORREF and QColor order their channels differently, hence the comparison channel by
    // channel.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(shownFirst, QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
    EXPECT_EQ(custom3, QColor(1, 2, 3));
    EXPECT_EQ(dlg.Color(), int32_t(RGB(10, 20, 30)));
    // The slot was set in Qt's shared table while the dialog was open, so this shows that the
    // table is copied back after the show.
    EXPECT_EQ(dlg.CustomColor(5), int32_t(RGB(9, 8, 7)));
    EXPECT_EQ(events, (QStringList{"InitDialog", "DialogClose"}));
    // A hook object left behind would receive the messages of the next dialog.
    EXPECT_EQ(mDialogHook::GetHookObject(), nullptr);

    // a cancel keeps the colour and raises the cancel error when asked to
    dlg.SetCancelError(true);
    onDialog<QColorDialog>([](QColorDialog& d) { d.reject(); });
    EXPECT_EQ(errorOf([&] { dlg.ShowColor(); }), cCommonDialog::kCancelError);
    // Still the colour accepted in the first show; a cancel doesn't go back to the system colour
    // set at the start.
    EXPECT_EQ(dlg.Color(), int32_t(RGB(10, 20, 30)));
}

TEST_F(CommonDialogChooseTest, FontDialogShowsTheFontAndKeepsTheChoiceWithinMinAndMax)
{
    cCommonDialog dlg;
    // The application's own family is certain to resolve, so the dialog doesn't start from a
    // substitute.
    dlg.SetFontName(QApplication::font().family());
    dlg.SetFontSize(10);
    dlg.SetFontItalic(true);
    dlg.SetMin(8);
    dlg.SetMax(12);
    QFont shown;
    QFont chosen;
    QStringList sizes;
    onDialog<QFontDialog>([&](QFontDialog& d) {
        shown = d.currentFont();
        // The dialog holds several list views. The size list is recognised by its first row being
        // a number above zero: "8" gives 8, while a family or style name gives 0.
        for (QListView* view : d.findChildren<QListView*>()) {
            const QStringList rows = qobject_cast<QStringListModel*>(view->model())
                ? qobject_cast<QStringListModel*>(view->model())->stringList() : QStringList();
            if (!rows.isEmpty() && rows.first().toInt() > 0)
                sizes = rows;
        }
        QFont big = d.currentFont();
        // Above Max on purpose: the dialog accepts 20, and FontSize must come back as 12.
        big.setPointSize(20);
        big.setBold(true);
        big.setItalic(false);
        big.setUnderline(true);
        d.setCurrentFont(big);
        // Read back after setting, because the dialog matches the font to the styles its family
        // has. Bold or upright may not survive that, so the later checks compare with this font
        // and not with what was asked for.
        chosen = d.currentFont();
        d.accept();
    });
    dlg.ShowFont();
    EXPECT_EQ(shown.pointSize(), 10);
    EXPECT_EQ(sizes, (QStringList{"8", "9", "10", "11", "12"})) << "the size list offers Min to Max";
    EXPECT_TRUE(shown.italic());
    EXPECT_EQ(dlg.FontSize(), 12) << "held at Max";
    EXPECT_EQ(dlg.FontBold(), chosen.bold()) << "as the styles of the face allow";
    EXPECT_EQ(dlg.FontItalic(), chosen.italic());
    EXPECT_TRUE(dlg.FontUnderline());
    EXPECT_FALSE(dlg.FontStrikethru());
    EXPECT_EQ(dlg.Font().Name, dlg.FontName());
    const uint32_t flags = uint32_t(dlg.flags());
    // These bits were not set by the test; the show itself leaves them in the flags.
    EXPECT_EQ(flags & (CF_SCREENFONTS | CF_LIMITSIZE | CF_INITTOLOGFONTSTRUCT),
              CF_SCREENFONTS | CF_LIMITSIZE | CF_INITTOLOGFONTSTRUCT);
    EXPECT_EQ(flags & CF_EFFECTS, 0u) << "no colour asked for";

    dlg.SetCancelError(true);
    onDialog<QFontDialog>([](QFontDialog& d) { d.reject(); });
    EXPECT_EQ(errorOf([&] { dlg.ShowFont(); }), cCommonDialog::kCancelError);
    // The value from the accepted show, not the 10 set at the start.
    EXPECT_EQ(dlg.FontSize(), 12);
}

TEST_F(CommonDialogChooseTest, PrintDialogTakesAndReturnsPagesCopiesAndOptions)
{
    cCommonDialog dlg;
    PrinterObject printer;
    dlg.SetObject(&printer);
    // PD_PAGENUMS makes the dialog open on a page range; the last two bits must remove the
    // selection and print-to-file options.
    dlg.Setflags(int32_t(PD_PAGENUMS | PD_COLLATE | PD_NOSELECTION | PD_HIDEPRINTTOFILE));
    dlg.SetFromPage(2);
    dlg.SetToPage(5);
    dlg.SetCopies(3);
    dlg.SetHookDialog(true);
    int inits = 0;
    dlg.InitDialogEvent = [&](HWND) { ++inits; };
    // Each default differs from the value expected later, so a step that never ran fails the
    // checks instead of passing by chance.
    struct Seen {
        int from = 0, to = 0;
        QAbstractPrintDialog::PrintRange range = QAbstractPrintDialog::AllPages;
        bool selection = true, toFile = true, pageRange = false;
        int copies = 0;
    } seen;
    onDialog<QPrintDialog>([&](QPrintDialog& d) {
        // The state is read before anything is typed, so these are the values handed in, not those
        // the user leaves.
        seen.from = d.fromPage();
        seen.to = d.toPage();
        seen.range = d.printRange();
        seen.selection = d.testOption(QAbstractPrintDialog::PrintSelection);
        seen.toFile = d.testOption(QAbstractPrintDialog::PrintToFile);
        seen.pageRange = d.testOption(QAbstractPrintDialog::PrintPageRange);
        seen.copies = d.printer()->copyCount();
        // what the user types into the dialog
        if (auto* from = d.findChild<QSpinBox*>("from"))
            from->setValue(3);
        // The spin boxes are found by the object names inside Qt's dialog. If a name is not found,
        // its box is skipped and the check after the show fails, as the value stays at 5 instead
        // of 4. Setting "from" first moves the range from 2-5 to 3-5 and then to 3-4, so it stays
        // in order throughout.
        if (auto* to = d.findChild<QSpinBox*>("to"))
            to->setValue(4);
        if (auto* copies = d.findChild<QSpinBox*>("copies"))
            copies->setValue(2);
        d.accept();
    });
    dlg.ShowPrinter();
    EXPECT_EQ(seen.from, 2);
    EXPECT_EQ(seen.to, 5);
    EXPECT_EQ(seen.range, QAbstractPrintDialog::PageRange);
    EXPECT_FALSE(seen.selection);
    EXPECT_FALSE(seen.toFile);
    EXPECT_TRUE(seen.pageRange);
    EXPECT_EQ(seen.copies, 3);
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(dlg.FromPage(), 3);
    EXPECT_EQ(dlg.ToPage(), 4);
    EXPECT_EQ(dlg.Copies(), 2);
    // The printer object passed to SetObject takes the new copy count as well as the dialog
    // object.
    EXPECT_EQ(printer.Copies, 2);
    EXPECT_EQ(printer.Orientation, 1);
    EXPECT_NE(dlg.PrinterDC(), 0);
    EXPECT_EQ(uint32_t(dlg.flags()) & PD_PAGENUMS, PD_PAGENUMS);

    // a cancelled print dialog raises nothing, even with CancelError
    dlg.SetCancelError(true);
    onDialog<QPrintDialog>([](QPrintDialog& d) { d.reject(); });
    // Differs from the colour and font dialogs, where the same setting turns a cancel into
    // kCancelError.
    EXPECT_EQ(errorOf([&] { dlg.ShowPrinter(); }), 0);
    EXPECT_EQ(dlg.Copies(), 2);
}

TEST_F(CommonDialogChooseTest, PageSetupReturnsTheMarginsInTheUnitsAsked)
{
    // The page setup calls are made on the lower layer directly, with its in-out arguments as
    // plain locals.
    GCommonDialog calls;
    struct Case {
        const char* what;
        bool millimetres;
        float margin;
    } cases[] = {{"millimetres", true, 25.0f}, {"inches", false, 1.0f}};
    // Both cases run the same steps; only the unit differs, so 25 mm and 1 inch must each come
    // back as the number that went in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float left = c.margin, right = c.margin, top = c.margin, bottom = c.margin;
        float minL = 0, minR = 0, minT = 0, minB = 0;
        int32_t paper = 9, orientation = 1, quality = 0, flags = 0;
        PrinterObject printer;
        // -1 can't be a margin, so it shows when the step didn't run.
        double shownLeft = -1;
        onDialog<QPageSetupDialog>([&](QPageSetupDialog& d) {
            shownLeft = d.printer()->pageLayout().margins(c.millimetres ? QPageLayout::Millimeter
                                                                        : QPageLayout::Inch).left();
            // Clicking it must turn the orientation from 1 to 2, in the argument and in the
            // printer object.
            if (auto* landscape = d.findChild<QRadioButton*>("landscape"))
                landscape->click();
            d.accept();
        });
        ASSERT_TRUE(calls.VBPageSetupDlg2(false, false, false, false, left, minL, right, minR, top, minT, bottom,
                                          minB, paper, orientation, quality, c.millimetres, &printer, flags, false,
                                          nullptr));
        // A tolerance, since the margin is converted between units and floating-point types on its
        // way to the dialog and back.
        EXPECT_NEAR(shownLeft, c.margin, 0.01);
        EXPECT_NEAR(left, c.margin, 0.01);
        EXPECT_EQ(orientation, 2);
        EXPECT_EQ(printer.Orientation, 2);
        // Masking with both unit bits and comparing with one also proves that the other is clear.
        EXPECT_EQ(uint32_t(flags) & (PSD_INHUNDREDTHSOFMILLIMETERS | PSD_INTHOUSANDTHSOFINCHES),
                  c.millimetres ? PSD_INHUNDREDTHSOFMILLIMETERS : PSD_INTHOUSANDTHSOFINCHES);
    }
    // the whole-number form starts from zero margins; fixed parts are greyed
    int32_t m[8] = {5, 5, 5, 5, 5, 5, 5, 5};
    int32_t paper = 9, orientation = 1, quality = 0, flags = 0;
    bool orientationFixed = false, marginsFixed = false, paperFree = false;
    onDialog<QPageSetupDialog>([&](QPageSetupDialog& d) {
        auto* landscape = d.findChild<QRadioButton*>("landscape");
        auto* top = d.findChild<QWidget*>("topMargin");
        auto* paperSize = d.findChild<QWidget*>("pageSizeCombo");
        // A child that is not found gives false, so the test fails at its expectation and doesn't
        // dereference null.
        orientationFixed = landscape && !landscape->isEnabled();
        marginsFixed = top && !top->isEnabled();
        paperFree = paperSize && paperSize->isEnabled();
        d.accept();
    });
    // The first two switches are on here: landscape and the top margin must be disabled, while the
    // paper size, whose switch is off, stays usable.
    ASSERT_TRUE(calls.VBPageSetupDlg(true, true, false, false, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7],
                                     paper, orientation, quality, true, nullptr, flags, false, nullptr));
    // The 5 passed in is not used as a start value.
    EXPECT_EQ(m[0], 0);
    EXPECT_TRUE(orientationFixed);
    EXPECT_TRUE(marginsFixed);
    EXPECT_TRUE(paperFree);
    onDialog<QPageSetupDialog>([](QPageSetupDialog& d) { d.reject(); });
    // A cancel is reported by the return value false and a zero APIReturn, not by an error.
    EXPECT_FALSE(calls.VBPageSetupDlg(false, false, false, false, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7],
                                      paper, orientation, quality, true, nullptr, flags, false, nullptr));
    EXPECT_EQ(calls.APIReturn(), 0);
}

TEST_F(CommonDialogChooseTest, EveryHookProcedureAnswersZeroWithoutARememberedObject)
{
    using Proc = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
    const Proc procs[] = {mDialogHook::FileDialogHookProc, mDialogHook::PrintDialogHookProc,
                          mDialogHook::PrintSetupHookProc, mDialogHook::PageSetupHookProc,
                          mDialogHook::ColorDialogHookProc, mDialogHook::FontDialogHookProc};
    // The object is static state, so it is cleared here rather than trusting the test that ran
    // before.
    mDialogHook::ClearHookObject();
    for (Proc p : procs)
        EXPECT_EQ(p(1, WM_INITDIALOG, 0, 0), 0);
}

TEST_F(CommonDialogChooseTest, ShowHelpRefusesTwoCommandsAndReportsTheSystemsText)
{
    cCommonDialog dlg;
    // The command is refused before the help file matters: none has been set yet.
    for (int32_t command : {513, 515}) {
        dlg.SetHelpCommand(command);
        QString text;
        EXPECT_EQ(errorOf([&] { dlg.ShowHelp(); }, &text), 13705) << command;
        EXPECT_EQ(text, "Invalid WinHelp Command Passed to ShowHelp function.");
    }
    dlg.SetHelpCommand(3);  // contents
    dlg.SetHelpFile("/nonexistent/corvale.hlp");
    QString text;
    // The number itself is left open; the text below is what is fixed, with its closing line
    // break.
    EXPECT_NE(errorOf([&] { dlg.ShowHelp(); }, &text), 0);
    EXPECT_EQ(text, "The system cannot find the file specified.\r\n");
    EXPECT_EQ(OpenHelpViewer(), nullptr);

    // the program's own help viewer, placed in 1/1024 parts of the screen
    TempFolder folder;
    QFile help(folder.file("corvale.hlp"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("Title: Corvale Help\n@chapter Getting started\n@topic welcome Welcome\nA first topic.\n");
    // Closing writes the buffered text to disk before the viewer reads it.
    help.close();
    dlg.SetHelpFile(help.fileName());
    EXPECT_NO_THROW(dlg.ShowHelp());
    HelpViewer* viewer = OpenHelpViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    dlg.SetHelpPosition(0, 0, 512, 512, 1);
    const QRect screen = viewer->screen()->geometry();
    // 512 of 1024 parts is one half, so a 1920 x 1080 screen gives 960 x 540. The whole screen
    // counts, not the area left free by panels.
    EXPECT_EQ(viewer->geometry().size(), QSize(screen.width() / 2, screen.height() / 2));
    dlg.SetHelpCommand(2);  // quit
    dlg.ShowHelp();
    // Deferred deletes wait for an event loop, and none runs here, so they are delivered by hand
    // before the viewer is looked up.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenHelpViewer(), nullptr);
}

TEST_F(CommonDialogChooseTest, SystemTextsAndColourTranslation)
{
    EXPECT_EQ(cCommonDialog::ApiErrorText(2), "The system cannot find the file specified.\r\n");
    // An unknown code gives an empty text, not an error.
    EXPECT_EQ(cCommonDialog::ApiErrorText(987654), "");
    SetLastError(5);
    EXPECT_EQ(cCommonDialog::LastApiErrorText(), "Access is denied.\r\n");
    EXPECT_EQ(cCommonDialog::TranslateColor(int32_t(RGB(1, 2, 3))), int32_t(RGB(1, 2, 3)));
    EXPECT_EQ(cCommonDialog::TranslateColor(int32_t(0x80000000u | COLOR_WINDOW)), int32_t(GetSysColor(COLOR_WINDOW)));
    // Index 255 is no system colour, and -1 says so. A plain colour, in contrast, passes through
    // unchanged.
    EXPECT_EQ(cCommonDialog::TranslateColor(int32_t(0x800000FFu)), -1);
}

TEST_F(CommonDialogChooseTest, LibrariesLoadByPathAndTheModuleStaysAfterTheFree)
{
    cCommonDialog dlg;
    // A bare name without a slash is searched for by the system's loader.
    dlg.cdLoadLibrary("libm.so.6");
    const int32_t module = dlg.hInstance();
    EXPECT_GT(module, 0);
    dlg.cdFreeLibrary();
    // The number outlives the library, so a non-zero hInstance doesn't prove that a library is
    // loaded.
    EXPECT_EQ(dlg.hInstance(), module);
    dlg.cdLoadLibrary("/nonexistent/library.so");
    // A failed load, unlike a free, does reset the module to 0.
    EXPECT_EQ(dlg.hInstance(), 0);
    EXPECT_EQ(cCommonDialog::LastApiErrorText(), "The specified module could not be found.\r\n");
    EXPECT_NO_THROW(dlg.cdFreeLibrary());
}

TEST_F(CommonDialogChooseTest, MemoryBlockOwnsLocksAndFreesItsBlock)
{
    cMemory block;
    EXPECT_EQ(block.Handle(), 0);
    EXPECT_EQ(block.Pointer(), 0);
    EXPECT_EQ(block.Size(), 0);
    EXPECT_FALSE(block.LockMemory());

    ASSERT_TRUE(block.AllocateMemory(26, GMEM_ZEROINIT));
    // Kept aside, because the object forgets the handle once the block is replaced.
    const HGLOBAL first = block.Handle();
    EXPECT_EQ(block.Size(), 26);
    EXPECT_TRUE(block.LockMemory());
    // Locks don't nest: the second call fails and leaves the count at 1, so a single unlock
    // releases the block.
    EXPECT_FALSE(block.LockMemory()) << "already locked";
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.Pointer());
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(GlobalLockCount(first), 1);
    block.UnlockMemory();
    EXPECT_EQ(GlobalLockCount(first), 0);

    // a new block frees the old one
    ASSERT_TRUE(block.AllocateMemory(4, GHND));
    // A size of 0 is how these checks recognise a freed handle.
    EXPECT_EQ(GlobalSize(first), 0u);
    const HGLOBAL second = block.Handle();
    block.Pointer();  // locks
    // Gives up ownership: the lock taken above is undone, but the memory stays valid and now has
    // to be freed by whoever holds the handle.
    block.ReleaseDontFreeMemory();
    EXPECT_EQ(block.Handle(), 0);
    EXPECT_EQ(GlobalSize(second), 4u) << "passed on, not freed";
    EXPECT_EQ(GlobalLockCount(second), 0);

    // a handle given to it is its own, freed when it is replaced or ends
    block.SetHandle(second);
    EXPECT_EQ(block.Size(), 4);
    block.FreeMemory();
    EXPECT_EQ(block.Handle(), 0);
    EXPECT_EQ(GlobalSize(second), 0u);
    {
        cMemory scoped;
        ASSERT_TRUE(scoped.AllocateMemory(8, GMEM_ZEROINIT));
        const HGLOBAL h = scoped.Handle();
        // Setting 0 frees the owned block at once, without waiting for the end of the scope.
        scoped.SetHandle(0);
        EXPECT_EQ(GlobalSize(h), 0u);
    }
}

} // namespace
