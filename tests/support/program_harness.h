#pragma once

#include "core/catalog_schema.h"
#include "core/main_window.h"
#include "editors/title_editor.h"
#include "editors/tracks_listing_editor.h"
#include "platform/dao/dao.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/variant.h"

#include "support/form_teardown.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <ostream>

class QHeaderView;
class QTableView;
class QTreeWidget;

namespace harness {

// The sample collection of the catalogue fixture (fixture::AddSampleTitles),
// then the lookups the lookup window and the search need: type 3 "Pop" with
// specific 3 "Britpop" and vendor 3 "The Wanderers" on platform 1, media
// type 2 "DVD-R" and a hidden platform 6 "Laser Discs".
void AddMoreLookups(dao::Database& db);

// AddMoreLookups, then title 3 "Rock 'n' Roll Forever" (vendor 3, type 3,
// two tracks, label "RNR", memo "a 50% discount_copy") and platform 6's own
// type 4 "Concerts" and vendor 4 "Pioneer".
void AddCollection(dao::Database& db);

// The program's catalogue open without its windows: a clean shared state,
// the program folder at appPath, an empty catalogue "data.cdb" there, opened
// as start-up opens it.
void OpenCatalogueWithoutWindows(const QString& appPath);

// Closes every window of the program, the main window without its exit's
// compaction (the tests look at the catalogue themselves): an open pop-up
// menu first, then the other windows, then the main window and whatever its
// unload left.
void CloseWindows();

} // namespace harness

// The program under test: its own windows over a real catalogue "data.cdb"
// in a temporary program folder, with settings, the registry store and the
// single-instance lock of their own, away from the user's and from other
// test programs running at the same time. Message boxes go to `boxes`
// unless a test installs a script of its own.
class ProgramUnderTest : public ::testing::Test {
protected:
    void SetUp() override;
    // The one teardown: harness::CloseWindows, then a clean shared state.
    void TearDown() override;

    // ---- The catalogue ----
    // A new catalogue; fill runs on it before the program starts.
    void WriteCatalog(const std::function<void(dao::Database&)>& fill, const catalog::SchemaOptions& options = {});
    // A new catalogue with the sample collection (unless sample is false),
    // then the statements in order.
    void WriteCatalog(const QStringList& statements = {}, bool sample = true,
                      const catalog::SchemaOptions& options = {});
    QString CatalogPath() const;
    QString CompactionPath() const;

    // ---- Start-up and the main window ----
    // Runs the whole start-up; fails the test when it ended the program (a
    // test of a start-up that is to end it calls Forms::Get<frmMain>() itself).
    frmMain& StartProgram();
    // Start-up to the first listed folder; fails the test when it aborts.
    // With activate the window then is the active one, as it is for a user
    // (unless start-up opened the search dialog, which is then the active one).
    frmMain& Start(bool activate = true);
    // A new catalogue with the sample collection and the statements, then
    // Start(false): an editor a test opens is the active window, not the main one.
    frmMain& StartForEditor(const QStringList& statements = {}, const catalog::SchemaOptions& options = {});
    frmMain& Main() const;

    // Selects a folder of the tree by key, as a click on it does (its titles are listed).
    void SelectFolder(const QString& key);

    QStringList NodeKeys() const;
    QStringList RowTexts(int column = 0) const;
    QString SelectedKey() const;
    QString StatusText() const;

    QTreeWidget* Tree() const;
    QTableView* Table() const;
    QHeaderView* Header() const;

    // Where a folder or a row is on screen, in its viewport's coordinates.
    QPoint NodePoint(const QString& key) const;
    QPoint RowPoint(int row) const;
    QPoint BelowLastRow() const;
    QPoint BelowLastNode() const;

    void ClickNode(const QString& key);
    // A right-click on a point of the tree or the list; `inMenu` runs while
    // the pop-up menu is open and must close it (ChooseMenuItem, CloseMenu).
    // Fails the test when no menu opened.
    void RightClickTree(const QPoint& at, const std::function<void()>& inMenu);
    void RightClickList(const QPoint& at, const std::function<void()>& inMenu);
    // Runs `open`, which shows a pop-up menu and returns once it has closed;
    // `inMenu` runs while it is open, as with the right-clicks.
    void WithMenu(const std::function<void()>& open, const std::function<void()>& inMenu);
    // Inside a menu: type an item's mnemonic; close without a choice.
    static void ChooseMenuItem(char mnemonic);
    static void CloseMenu();

    // A key pressed and released on the tree's or the list's widget.
    void TreeKey(int qtKey);
    void ListKey(int qtKey);
    // Gives a view the keyboard focus as a click would.
    void FocusList();
    void FocusTree();

    // ---- The title editor ----
    // Opens the editor as the main window's add and open commands do, but
    // without waiting for it to close.
    frmEdit& OpenToAdd();
    frmEdit& OpenToEdit(int32_t idcd);
    frmEdit& Editor() const;
    bool EditorOpen() const;
    // Clicks the tracks button; `inEditor` runs in the track editor's modal
    // loop. The track editor is hidden afterwards if `inEditor` left it open.
    void WithTrackEditor(const std::function<void(frmTracksListing&)>& inEditor);

public:
    // ---- Real input ----
    // Choose picks an entry of a list with the arrow keys, as a user who
    // scrolls to it does; Type types into a text box.
    static void Choose(ComboBox& list, const QString& text);
    static void Type(TextBox& box, const QString& text);
    static void Key(Control& control, int qtKey);
    static void Click(CommandButton& button);
    // Moves onto the skinned button, presses and releases its left button.
    static void Click(ctlGoldButton& button);
    // The entries of a list in order.
    static QStringList Entries(const ComboBox& list);
    static void Settle() { harness::Settle(); }

    // ---- Reading the open catalogue ----
    // One value of the open catalogue; nullopt without a row.
    static std::optional<Variant> Value(const QString& sql);
    // The same as text: "<none>" without a row, "<null>" for a Null.
    static QString Scalar(const QString& sql);
    // The rows a query gives.
    static int Count(const QString& sql);
    // The track names of a title in TrackID order, each as "<id>:<name>".
    static QStringList Tracks(int32_t idcd);

protected:
    // The program's folder.
    TempFolder app;
    TempFolder config;
    TempFolder data;
    DialogScript boxes;

private:
    frmEdit& ShowEditor();
    void RightClick(QWidget* viewport, const QPoint& at, const std::function<void()>& inMenu);

    QByteArray oldConfig_;
    QByteArray oldData_;
};

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
