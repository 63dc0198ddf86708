/*
 * Drives the open and save file dialogs from inside and checks the names, filters, flags, events
 * and errors that come back. A test fills a dialog object with the settings of the import or
 * export window, queues a step with onDialog and calls the show, which blocks until the step has
 * closed the dialog. Message boxes raised meanwhile are answered by a DialogScript, in the order
 * its answers were added. Filter conversion, name parsing and the hook procedure are tested
 * without a dialog. The hook object and the last-form handler are shared by the process and are
 * put back after use.
 */
#include "kit/common_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <memory>

#include "platform/forms/app.h"
#include "platform/forms/file_dialogs.h"
#include "platform/forms/form.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/win/window_api.h"
#include "support/form_teardown.h"
#include "support/file_dialog_answer.h"
#include "support/temp_folder.h"

namespace {

// Separates the parts of filters and multiple names. It is joined in as a character, since text
// converted from a C string literal would end at the first zero.
const QChar NUL(0);
const QString kTextFilterA = "textfiles (*.txt)|*.txt|all files (*.*)|*.*";
const QString kHtmlFilter = "Internetfiles (*.html,*.htm)|*.html;*.htm";
const QString kTextFilterB = "Textfiles (*.txt)|*.txt|All Files (*.*)|*.*";
// 4096 + 2048 + 4: OFN_FILEMUSTEXIST, OFN_PATHMUSTEXIST and OFN_HIDEREADONLY.
constexpr int32_t kImportFlags = 6148;
// 0xFFFF9806 as an unsigned value. It contains OFN_OVERWRITEPROMPT (2), the bit behind the
// question before a file is replaced.
constexpr int32_t kExportFlags = -26618;

// An empty form that serves as owner window and as the window to centre over.
class frmExportHost : public Form {};

// Gives each test a fresh folder with two files, a time limit on open dialogs and a clean set of
// forms afterwards.
class CommonDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty handler, so that unloading the last form of a test sets off nothing further.
        Forms::SetLastFormUnloadedHandler([]() {});
        guard = std::make_unique<QObject>();
        // never wait on a dialog a test failed to close
        QTimer::singleShot(20000, guard.get(), [] {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                d->reject();
        });
        // The two files that count as existing; other names typed in the tests rely on not being
        // there.
        touch("a.txt");
        touch("b.txt");
    }
    void TearDown() override
    {
        // The guard goes first, so a pending timeout can't fire any more. The forms are unloaded
        // while the silent handler is still in place, and only then is it removed.
        guard.reset();
        harness::UnloadAllForms();
        Forms::SetLastFormUnloadedHandler({});
    }

    // Creates an empty file, closed when f goes out of scope. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void touch(const QString& name)
    {
        QFile f(folder.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // Runs step on the file dialog as soon as it is open.
    void onDialog(std::function<void(QFileDialog&)> step) { OnModalDialogShown<QFileDialog>(guard.get(), step); }
    // Types a name into the dialog and presses its OK.
    static void choose(QFileDialog& d, const QString& name)
    {
        // what is typed counts, not a row the list still has selected
        for (QAbstractItemView* view : d.findChildren<QAbstractItemView*>())
            if (view->selectionModel())
                view->clearSelection();
        // Found by the object name inside Qt's own file dialog, so this works with that dialog and
        // not with a native one.
        d.findChild<QLineEdit*>("fileNameEdit")->setText(name);
        // QFileDialog declares accept as protected, but it is public in QDialog. The call through
        // the base is virtual and still runs the file dialog's checks.
        static_cast<QDialog&>(d).accept();  // its OK button
    }
    // index counts from 0, while FilterIndex counts from 1.
    static void pickType(QFileDialog& d, int index)
    {
        auto* combo = d.findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(combo, nullptr);
        // Setting the index in code doesn't send the activated signals, so they are emitted below.
        combo->setCurrentIndex(index);
        emit combo->activated(index);  // what a choice with the mouse sends
        emit combo->textActivated(combo->itemText(index));
    }

    // The settings the import window makes before its open dialog.
    void likeImport(cCommonDialog& dlg)
    {
        dlg.SetDialogTitle("Select a TAB delimited file to import cd-titles from");
        dlg.SetCancelError(false);
        dlg.SetDefaultExt("txt");
        dlg.Setflags(kImportFlags);
        // Bare names typed by choose are looked up here.
        dlg.SetInitDir(folder.path());
        dlg.SetFilter(kTextFilterA);
        dlg.SetFilterIndex(1);
        dlg.SetHookDialog(true);
    }
    // The export window's, before its save dialogs.
    void likeExport(cCommonDialog& dlg, const QString& title, const QString& ext, const QString& filter)
    {
        dlg.SetDialogTitle(title);
        // With this on, a rejected dialog raises an RtError out of the show, so tests that reject
        // after these settings must expect it.
        dlg.SetCancelError(true);
        dlg.SetDefaultExt(ext);
        dlg.Setflags(kExportFlags);
        dlg.SetInitDir(folder.path());
        dlg.SetFilter(filter);
        dlg.SetFilterIndex(1);
        dlg.SetHookDialog(true);
    }

    // New for each test, as the framework builds a new fixture object every time; files can't leak
    // from one test to another.
    TempFolder folder;
    std::unique_ptr<QObject> guard;
};

TEST_F(CommonDialogTest, ImportOpenDialogReturnsTheChosenFile)
{
    cCommonDialog dlg;
    likeImport(dlg);
    QStringList events;
    HWND hookWindow = 0;
    dlg.InitDialogEvent = [&](HWND h) { events << "InitDialog"; hookWindow = h; };
    dlg.DialogCloseEvent = [&] { events << "DialogClose"; };
    // The expectations inside the step would be skipped silently if it never ran, so this is
    // checked after the show.
    bool sawSettings = false;
    onDialog([&](QFileDialog& d) {
        sawSettings = true;
        EXPECT_EQ(d.windowTitle(), "Select a TAB delimited file to import cd-titles from");
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(d.directory().absolutePath(), QDir(folder.path()).absolutePath());
        EXPECT_EQ(d.nameFilters().size(), 2);
        EXPECT_EQ(d.selectedNameFilter(), "textfiles (*.txt)");  // the description as shown
        EXPECT_EQ(d.parentWidget(), nullptr);  // no owner window
        // The handle given to the event is a child of the dialog, so code that wants the dialog
        // itself must take its parent.
        EXPECT_EQ(WidgetOf(GetParent(hookWindow)), &d);
        choose(d, "a");  // the default extension completes it
    });
    dlg.ShowOpen();
    EXPECT_TRUE(sawSettings);
    EXPECT_EQ(dlg.Filename(), folder.file("a.txt"));
    EXPECT_EQ(dlg.FileTitle(), "a.txt");
    EXPECT_EQ(dlg.FilterIndex(), 1);
    // After the show the property holds just the chosen pair, not the whole list that was set.
    EXPECT_EQ(dlg.Filter(), QString("textfiles (*.txt)") + NUL + "*.txt");
    const uint32_t flags = uint32_t(dlg.flags());
    EXPECT_EQ(flags & (OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLEHOOK),
              OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLEHOOK);
    EXPECT_EQ(flags & OFN_PATHMUSTEXIST, 0u);  // not passed on
    EXPECT_EQ(events, (QStringList{"InitDialog", "DialogClose"}));
    // nothing stays remembered once the show is over
    EXPECT_EQ(mDialogHook::GetHookObject(), nullptr);
}

TEST_F(CommonDialogTest, OpenDialogWantsAnExistingFile)
{
    cCommonDialog dlg;
    likeImport(dlg);
    DialogScript script;
    // Answers the "File not found" message; without it that message would wait for a user.
    script.answer(vbOK);
    onDialog([&](QFileDialog& d) {
        choose(d, "missing.txt");
        EXPECT_TRUE(d.isVisible());  // the dialog stays open after the message
        // The first accept is still on the stack. The zero timer lets it unwind and makes the
        // second choice from the dialog's event loop; with d as context it is dropped if the
        // dialog is gone.
        QTimer::singleShot(0, &d, [&d] { choose(d, "b.txt"); });
    });
    dlg.ShowOpen();
    // One message for missing.txt and none for b.txt.
    ASSERT_EQ(script.count(), 1);
    EXPECT_TRUE(script.last().prompt.contains("File not found"));
    EXPECT_EQ(dlg.Filename(), folder.file("b.txt"));

    // without the bit a new name is taken
    dlg.Setflags(0);
    // Same dialog object, but with the flags cleared a file that doesn't exist is returned without
    // a message.
    onDialog([](QFileDialog& d) { choose(d, "new.txt"); });
    dlg.ShowOpen();
    EXPECT_EQ(dlg.Filename(), folder.file("new.txt"));
}

TEST_F(CommonDialogTest, CancelledOpenLeavesFilenameEmptyWithoutError)
{
    cCommonDialog dlg;
    likeImport(dlg);
    // Set beforehand to show that a cancel clears an old name, so a caller can test for an empty
    // Filename.
    dlg.SetFilename(folder.file("a.txt"));
    onDialog([](QFileDialog& d) { d.reject(); });
    EXPECT_NO_THROW(dlg.ShowOpen());
    EXPECT_EQ(dlg.Filename(), "");
    EXPECT_EQ(dlg.FileTitle(), "");
    EXPECT_EQ(dlg.Filter(), "");
    EXPECT_EQ(dlg.flags(), 0);
    // -1 marks the quiet cancel. The filter and flags are reset too, so they have to be set again
    // before the next show.
    EXPECT_EQ(dlg.FilterIndex(), -1);
}

TEST_F(CommonDialogTest, CancelledSaveRaisesTheCancelError)
{
    cCommonDialog dlg;
    likeExport(dlg, "Enter a name for the HTML-file", "html", kHtmlFilter);
    onDialog([](QFileDialog& d) { d.reject(); });
    try {
        dlg.ShowSave();
        // Reached only when the cancel raised nothing.
        ADD_FAILURE() << "a cancelled save must raise";
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), 20001);
        EXPECT_EQ(e.description(), "User selected cancel.");
        EXPECT_EQ(e.source(), App::EXEName() + ".cCommonDialog");
    }
    // 0 here, against -1 after a cancel without CancelError.
    EXPECT_EQ(dlg.FilterIndex(), 0);
    EXPECT_EQ(dlg.Filename(), "");
}

TEST_F(CommonDialogTest, SaveAsksBeforeReplacingAndAddsTheDefaultExtension)
{
    cCommonDialog dlg;
    likeExport(dlg, "Export cd-titles to a TAB-delimited file", "txt", kTextFilterB);
    DialogScript script;
    // Used up in this order: No for the first attempt, Yes for the second.
    script.answer(vbNo).answer(vbYes);
    onDialog([&](QFileDialog& d) {
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
        // The extension is added before the check for an existing file, so "a" asks about a.txt.
        choose(d, "a");          // a.txt exists: No keeps the dialog open
        EXPECT_TRUE(d.isVisible());
        QTimer::singleShot(0, &d, [&d] { choose(d, "a.txt"); });  // Yes replaces it
    });
    dlg.ShowSave();
    ASSERT_EQ(script.count(), 2);
    EXPECT_TRUE(script.last().prompt.startsWith("a.txt already exists."));
    EXPECT_EQ(script.last().buttonSet, vbYesNo);
    EXPECT_EQ(dlg.Filename(), folder.file("a.txt"));

    // a new name needs no question
    onDialog([](QFileDialog& d) { choose(d, "titles"); });
    dlg.ShowSave();
    // Still 2, the count from the first show: titles.txt doesn't exist, so nothing is asked.
    EXPECT_EQ(script.count(), 2);
    EXPECT_EQ(dlg.Filename(), folder.file("titles.txt"));
}

TEST_F(CommonDialogTest, ChoosingTheSecondFileTypeReturnsItsIndexAndFilter)
{
    cCommonDialog dlg;
    likeExport(dlg, "Export cd-titles to a TAB-delimited file", "txt", kTextFilterB);
    int typeChanges = 0;
    dlg.TypeChangeEvent = [&](HWND) { ++typeChanges; };
    onDialog([&](QFileDialog& d) {
        pickType(d, 1);
        choose(d, "list.txt");
    });
    dlg.ShowSave();
    // The helper changes the index and emits two signals, yet the event must be raised once.
    EXPECT_EQ(typeChanges, 1);
    // Row 1 of the combo box is filter 2.
    EXPECT_EQ(dlg.FilterIndex(), 2);
    EXPECT_EQ(dlg.Filter(), QString("All Files (*.*)") + NUL + "*.*");
}

TEST_F(CommonDialogTest, DialogOkHandlerCanKeepTheDialogOpen)
{
    cCommonDialog dlg;
    likeImport(dlg);
    int asked = 0;
    // True on the first call, which keeps the dialog open, and false on the second, which lets it
    // close.
    dlg.DialogOK = [&](bool& bCancel) { bCancel = ++asked == 1; };
    onDialog([&](QFileDialog& d) {
        choose(d, "a.txt");
        EXPECT_TRUE(d.isVisible());
        QTimer::singleShot(0, &d, [&d] { choose(d, "a.txt"); });
    });
    dlg.ShowOpen();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(dlg.Filename(), folder.file("a.txt"));
}

TEST_F(CommonDialogTest, InitDialogCentresTheSaveDialogOverTheExportWindow)
{
    frmExportHost& host = Forms::Get<frmExportHost>();
    // Move takes twips, 15 to a pixel here, so the window is asked for at 150, 100 with a size of
    // 700 x 500 pixels.
    host.Move(150 * 15, 100 * 15, 700 * 15, 500 * 15);
    host.Show();
    cCommonDialog dlg;
    likeExport(dlg, "Enter a name for the HTML-file", "html", kHtmlFilter);
    // The centring runs in the event, so the dialog is already in place when the step reads its
    // geometry.
    dlg.InitDialogEvent = [&](HWND hDlg) { dlg.CentreDialog(hDlg, host); };
    QRect shown;
    onDialog([&](QFileDialog& d) {
        shown = d.frameGeometry();
        d.reject();
    });
    // The step rejects, and the export settings turn that into an error; the position was recorded
    // before.
    EXPECT_THROW(dlg.ShowSave(), RtError);
    const QRect ref = host.widget()->frameGeometry();
    // With a window frame 700 wide at 150 and a dialog 500 wide, the left edge is 150 + (700 -
    // 500) / 2 = 250.
    EXPECT_EQ(shown.left(), ref.left() + (ref.width() - shown.width()) / 2);
    EXPECT_EQ(shown.top(), ref.top() + (ref.height() - shown.height()) / 2);
}

TEST_F(CommonDialogTest, CentreDialogFallsBackToTheWorkAreaAndIgnoresAWindowBeforeTheOrigin)
{
    frmExportHost& away = Forms::Get<frmExportHost>();
    // 2000 pixels left of and above the origin, so with 300 x 200 its right edge is near -1700 and
    // its bottom near -1800.
    away.Move(-2000 * 15, -2000 * 15, 300 * 15, 200 * 15);
    away.Show();
    cCommonDialog dlg;
    likeImport(dlg);
    QRect first;
    QRect second;
    dlg.InitDialogEvent = [&](HWND hDlg) {
        dlg.CentreDialog(hDlg, HWND(0));          // an object without a window
        RECT rc;
        // Measured through the parent of hDlg, as in the import test: the hook window is not the
        // dialog frame.
        GetWindowRect(GetParent(hDlg), &rc);
        first = ToQRect(rc);
        dlg.CentreDialog(hDlg, away);             // right and bottom at or above the origin
        GetWindowRect(GetParent(hDlg), &rc);
        second = ToQRect(rc);
    };
    onDialog([](QFileDialog& d) { d.reject(); });
    dlg.ShowOpen();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(first.left(), area.left() + (area.width() - first.width()) / 2);
    EXPECT_EQ(first.top(), area.top() + (area.height() - first.height()) / 2);
    // The second call must not pull the dialog off the screen after the far window; it stays at
    // the centre of the work area.
    EXPECT_EQ(second, first);
}

TEST_F(CommonDialogTest, TemplateBitWithoutModuleIsDroppedFromTheProperty)
{
    cCommonDialog dlg;
    likeImport(dlg);
    // 6148 | 64 = 6212. No library has been loaded, so there is no module to take a template from.
    dlg.Setflags(kImportFlags | 64);
    int32_t during = 0;
    // Read while the dialog is open, because a cancelled show resets the flags to 0.
    dlg.InitDialogEvent = [&](HWND) { during = dlg.flags(); };
    onDialog([](QFileDialog& d) { d.reject(); });
    dlg.ShowOpen();
    EXPECT_EQ(during, kImportFlags);
}

// The dialog layer's own call, as the object makes it, without a hook.
TEST_F(CommonDialogTest, CallsWithoutHookOwnerChoicesAndMultipleSelection)
{
    // Get returns the shared instance of the form, which TearDown unloads.
    frmExportHost& host = Forms::Get<frmExportHost>();
    host.Show();
    // Pairs an owner handle with the parent widget the dialog must get from it; both -1 and 0 mean
    // no parent.
    struct Case {
        const char* what;
        HWND owner;
        bool multi;
        QWidget* parent;
    } cases[] = {
        {"owner -1", -1, false, nullptr},
        {"owner 0", 0, false, nullptr},
        {"a window", host.hWnd(), false, host.widget()},
        {"multiple selection", 0, true, nullptr},
    };
    for (const Case& c : cases) {
        GCommonDialog calls;
        QString name, title, filter = kTextFilterA;
        int32_t index = 1;
        int32_t flags = 0;
        bool readOnly = false;
        // A marker that is compared but never dereferenced. As it is not null, a null parent must
        // have come from the dialog itself.
        QWidget* parent = reinterpret_cast<QWidget*>(1);
        onDialog([&](QFileDialog& d) {
            parent = d.parentWidget();
            if (c.multi)
                choose(d, "\"a.txt\" \"b.txt\"");
            else
                choose(d, "a.txt");
        });
        EXPECT_TRUE(calls.VBGetOpenFileName2(name, title, true, c.multi, readOnly, true, filter, index,
                                             folder.path(), "Open", "txt", c.owner, flags, false, 0, 0, nullptr))
            << c.what;
        EXPECT_EQ(calls.APIReturn(), 1) << c.what;
        EXPECT_EQ(parent, c.parent) << c.what;
        EXPECT_EQ(uint32_t(flags) & OFN_ENABLEHOOK, 0u) << c.what;
        // The Explorer bit appears with multiple selection and stays clear for a single file.
        EXPECT_EQ((uint32_t(flags) & OFN_EXPLORER) != 0, c.multi) << c.what;
        if (c.multi) {
            cCommonDialog parse;
            // The raw result of a multiple selection is fed to the parser, so both halves must
            // agree on the separators.
            parse.SetFilename(name);
            QString dir;
            QStringList files;
            int32_t count = 0;
            parse.ParseMultiFileName(dir, files, count);
            EXPECT_EQ(QDir(dir).absolutePath(), QDir(folder.path()).absolutePath());
            EXPECT_EQ(files, (QStringList{"a.txt", "b.txt"}));
            EXPECT_EQ(count, 2);
        } else {
            EXPECT_EQ(name, folder.file("a.txt")) << c.what;
            EXPECT_EQ(title, "a.txt") << c.what;
        }
    }
}

TEST(CommonDialogFilter, ConversionAndParts)
{
    const QString converted = ConvertDialogFilter(kTextFilterA);
    // One zero after each part and one more to close the list.
    EXPECT_EQ(converted, QString("textfiles (*.txt)") + NUL + "*.txt" + NUL + "all files (*.*)" + NUL + "*.*" + NUL + NUL);
    // A colon splits as well as the bar, so this text gives three parts instead of a pair, and the
    // space after the colon is kept.
    EXPECT_EQ(ConvertDialogFilter("Old: text|*.txt"), QString("Old") + NUL + " text" + NUL + "*.txt" + NUL + NUL);

    // A part is a description with its pattern, counted from 1. An index of 0, below 0 or past the
    // last pair gives an empty text.
    const struct {
        int32_t index;
        QString part;
    } parts[] = {
        {1, QString("textfiles (*.txt)") + NUL + "*.txt"},
        {2, QString("all files (*.*)") + NUL + "*.*"},
        {3, QString()},
        {0, QString()},
        {-1, QString()},
    };
    for (const auto& p : parts)
        EXPECT_EQ(DialogFilterPart(converted, p.index), p.part) << p.index;
    EXPECT_EQ(DialogFilterPart("no separators", 1), QString());
}

TEST(CommonDialogParse, MultipleAndSingleNames)
{
    // With zeros inside, the first piece is the folder and the rest are files. If a single piece
    // is left, it is returned whole as the file, without a folder. A name without zeros is split
    // at its last slash, except when that slash is the first character, as in /titles.txt.
    const struct {
        QString filename;
        QString dir;
        QStringList files;
    } cases[] = {
        {QString("/home/cds") + NUL + "a.txt" + NUL + "b.txt" + NUL + NUL + NUL, "/home/cds", {"a.txt", "b.txt"}},
        {QString("/home/cds/one.txt") + NUL + NUL, "", {"/home/cds/one.txt"}},
        {"/home/cds/titles.txt", "/home/cds", {"titles.txt"}},
        {"/titles.txt", "", {"/titles.txt"}},
        {"titles.txt", "", {"titles.txt"}},
    };
    for (const auto& c : cases) {
        cCommonDialog dlg;
        dlg.SetFilename(c.filename);
        QString dir;
        QStringList files;
        int32_t count = 0;
        dlg.ParseMultiFileName(dir, files, count);
        EXPECT_EQ(dir, c.dir) << c.filename.toStdString();
        EXPECT_EQ(files, c.files) << c.filename.toStdString();
        EXPECT_EQ(count, c.files.size());
    }
}

TEST(CommonDialogHook, MessagesWithoutARememberedObjectGoNowhere)
{
    // Passed by address in the message parameter, so it has to outlive the calls below.
    NMHDR header{0, 0, CDN_FILEOK};
    mDialogHook::ClearHookObject();
    EXPECT_EQ(mDialogHook::FileDialogHookProc(1, WM_NOTIFY, 0, LPARAM(&header)), 0);
    // an object outside a show holds no event sink: nothing comes back either
    GCommonDialog calls;
    // The hook keeps a pointer to a local object, so it must be cleared again before the test
    // ends.
    mDialogHook::SetHookObject(&calls);
    EXPECT_EQ(mDialogHook::FileDialogHookProc(1, WM_INITDIALOG, 0, 0), 0);
    EXPECT_TRUE(calls.DialogHook(1, WM_NOTIFY, 0, LPARAM(&header)).isEmpty());
    mDialogHook::ClearHookObject();
    EXPECT_EQ(mDialogHook::GetHookObject(), nullptr);
}

} // namespace

TEST_F(CommonDialogTest, LongPathsAreChosenWholeAndOfferedWholeAgain)
{
    // a folder deep enough that the chosen path passes the old 260-character buffer
    QString deep = folder.path();
    // Built from many folders, because common file systems limit a single name to 255 bytes while
    // allowing longer paths.
    while (deep.size() < 400)
        deep += "/a-folder-with-a-rather-long-name-for-the-catalogue";
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString name = "titles-exported-with-a-long-name.txt";
    const QString path = deep + "/" + name;
    {
        // The inner scope closes the file before a dialog refers to it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* what;
        bool save;
    } cases[] = {{"open", false}, {"save", true}};
    DialogScript script;
    // A single answer is enough: the open asks nothing, and the second show of each case is
    // rejected.
    script.answer(vbYes);  // the save replaces the existing file
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cCommonDialog dlg;
        if (c.save)
            likeExport(dlg, "Export cd-titles to a TAB-delimited file", "txt", kTextFilterB);
        else
            likeImport(dlg);
        // Set after the import or export settings, which point to the top of the temporary folder.
        dlg.SetInitDir(deep);
        onDialog([&](QFileDialog& d) { choose(d, name); });
        EXPECT_NO_THROW(c.save ? dlg.ShowSave() : dlg.ShowOpen());
        EXPECT_EQ(dlg.Filename().toStdString(), path.toStdString());
        EXPECT_EQ(dlg.FileTitle().toStdString(), name.toStdString());
        // shown again, the dialog offers the whole path, not a cut one
        QString offered;
        onDialog([&](QFileDialog& d) {
            // value(0) gives an empty text when nothing is offered, so the comparison fails
            // instead of reading past the list.
            offered = d.selectedFiles().value(0);
            d.reject();
        });
        // The export settings turned this on, and the reject in the step above would otherwise
        // raise out of the second save.
        dlg.SetCancelError(false);
        dlg.SetFilename(path);
        c.save ? dlg.ShowSave() : dlg.ShowOpen();
        EXPECT_EQ(offered.toStdString(), path.toStdString());
    }
}
