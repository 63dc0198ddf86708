#pragma once

#include "core/catalog_schema.h"
#include "core/main_window.h"
#include "editors/title_editor.h"
#include "editors/tracks_listing_editor.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The title editor over the real main window and a real catalogue in a
// temporary program folder: the sample collection (platforms 1 to 5, types
// 1 "Rock" of platform 1 and 2 "Tools" of platform 2, specific kinds 1
// "Classic Rock" and 2 "Backup", vendors 1 "Queen" and 2 "Acme", titles 1 "A
// Night at the Opera" with three tracks and 2 "Disk Tools") plus the test's
// own statements, started up to the first listed folder.
class TitleEditorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the catalogue and runs the start-up; statements run after the sample.
    frmMain& Start(const QStringList& statements = {}, const catalog::SchemaOptions& options = {});
    frmMain& Main() const;

    // Selects a folder of the tree as a click on it does (its titles are listed).
    void SelectFolder(const QString& key);
    // Opens the editor as the main window's add and open commands do, but
    // without waiting for it to close.
    frmEdit& OpenToAdd();
    frmEdit& OpenToEdit(int32_t idcd);
    frmEdit& Editor() const;
    bool EditorOpen() const;

public:
    // Real input. Choose picks an entry of a list with the arrow keys, as a
    // user who scrolls to it does; Type types into a text box.
    static void Choose(ComboBox& list, const QString& text);
    static void Type(TextBox& box, const QString& text);
    static void Key(Control& control, int qtKey);
    static void Click(CommandButton& button);
    // Moves onto the skinned button, presses and releases its left button.
    static void Click(ctlGoldButton& button);

    // Clicks the tracks button; `inEditor` runs in the track editor's modal
    // loop. The track editor is hidden afterwards if `inEditor` left it open.
    void WithTrackEditor(const std::function<void(frmTracksListing&)>& inEditor);

    // The entries of a list in order.
    static QStringList Entries(const ComboBox& list);
    // One value from the open catalogue ("<none>" without a row); a Null as "<null>".
    static QString Scalar(const QString& sql);
    static int Count(const QString& sql);
    // The track names of a title in TrackID order, each as "<id>:<name>".
    static QStringList Tracks(int32_t idcd);

    static void Settle();

protected:
    TempFolder dir_;
};
