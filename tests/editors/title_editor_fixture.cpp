/*
 * Drives the program's title editor for tests, mostly through its real widgets. Start builds a
 * catalogue in the temporary folder that SetUp made the application's path, then loads the main
 * window on it. OpenToAdd and OpenToEdit choose the editor's mode through global flags, and the
 * input methods send Qt key and mouse events to its controls. Scalar, Count and Tracks read the
 * outcome from the open catalogue, so they need a completed Start. TearDown unloads the forms
 * before it resets the state they share.
 */
#include "title_editor_fixture.h"

#include "core/shared_state.h"
#include "core/views.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/events.h"
#include "support/catalog_fixture.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// Settings, the registry store and the single-instance lock of this test
// program live in a folder of its own, away from the user's and from other
// test programs running at the same time.
void UsePrivateHome()
{
    static QTemporaryDir home;
    // As a static this runs once, in the first SetUp. The folder and the variables then serve all
    // tests of the program, and the folder goes when the program ends.
    static const bool made = [] {
        // The runtime folder has to be accessible to its owner only; Qt checks this and warns
        // otherwise.
        QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
        return true;
    }();
    (void)made;
}

} // namespace

void TitleEditorTest::SetUp()
{
    UsePrivateHome();
    Forms::SetLastFormUnloadedHandler([] {});
    ResetSharedState();
    SetAppPath(dir_.path());
}

void TitleEditorTest::TearDown()
{
    for (Form* f : Forms::Loaded())
        if (f != &Main())
            Forms::Unload(*f);
    // Skip the exit's compaction: the tests look at the catalogue themselves.
    gAbortStartup = true;
    if (Forms::IsLoaded<frmMain>()) {
        Main().SetMousePointer(vbArrow);
        Forms::Unload(Main());
    }
    for (Form* f : Forms::Loaded())
        Forms::Unload(*f);
    // Events queued by the unloading run now, before the shared state is reset under them.
    DoEvents();
    ResetSharedState();
    SetAppPath(QString());
}

frmMain& TitleEditorTest::Start(const QStringList& statements, const catalog::SchemaOptions& options)
{
    const QString path = dir_.file(QStringLiteral("data.cdb"));
    fixture::MakeCatalog(path, fixture::TestPassword, options);
    {
        dao::DatabasePtr db = fixture::OpenCatalog(path);
        fixture::AddSampleTitles(*db);
        // Runs after the sample titles are in, so a test's statements can change them or refer to
        // them.
        for (const QString& s : statements)
            db->Execute(s);
        // Closed here, because start-up opens the same file itself.
        db->Close();
    }
    // The first Get loads the main window and with it runs the start-up; gAbortStartup then tells
    // whether it gave up.
    frmMain& f = Forms::Get<frmMain>();
    EXPECT_FALSE(gAbortStartup) << "start-up did not complete";
    DoEvents();
    return f;
}

frmMain& TitleEditorTest::Main() const
{
    return Forms::Get<frmMain>();
}

void TitleEditorTest::SelectFolder(const QString& key)
{
    Node& node = Main().TV1.Nodes()(key);
    SelectFolderNode(int16_t(node.Index()));
    Settle();
}

frmEdit& TitleEditorTest::OpenToAdd()
{
    // Both flags are global and keep the value of the last opening, so each is set every time, and
    // before the form is loaded.
    gAddingTitle = true;
    gEditingTitle = false;
    frmEdit& e = Forms::Get<frmEdit>();
    e.Show();
    Settle();
    return e;
}

frmEdit& TitleEditorTest::OpenToEdit(int32_t idcd)
{
    gCurrentTitleId = idcd;
    gEditingTitle = true;
    gAddingTitle = false;
    frmEdit& e = Forms::Get<frmEdit>();
    e.Show();
    Settle();
    return e;
}

frmEdit& TitleEditorTest::Editor() const
{
    return Forms::Get<frmEdit>();
}

bool TitleEditorTest::EditorOpen() const
{
    return Forms::IsLoaded<frmEdit>();
}

void TitleEditorTest::Choose(ComboBox& list, const QString& text)
{
    auto* combo = static_cast<QComboBox*>(list.widget());
    ASSERT_GE(combo->findText(text, Qt::MatchExactly), 0) << "no entry " << text.toStdString();
    // Typing an entry's name on the closed list jumps straight to it; what
    // was typed into the list before is forgotten first.
    combo->view()->keyboardSearch(QString());
    combo->setFocus();
    QTest::keyClicks(combo, text);
    Settle();
    // Typing can stop at another entry with the same beginning, so the result is compared in full.
    ASSERT_EQ(combo->currentText(), text);
}

void TitleEditorTest::Type(TextBox& box, const QString& text)
{
    box.widget()->setFocus();
    QTest::keyClicks(box.widget(), text);
}

void TitleEditorTest::Key(Control& control, int qtKey)
{
    control.widget()->setFocus();
    QTest::keyClick(control.widget(), Qt::Key(qtKey));
    Settle();
}

// If the button opens a modal window, this returns only once that window has closed.
// WithTrackEditor relies on that.
void TitleEditorTest::Click(CommandButton& button)
{
    QTest::mouseClick(button.widget(), Qt::LeftButton);
}

void TitleEditorTest::Click(ctlGoldButton& button)
{
    // The mouse events go to the top-level window, so Qt itself works out which widget the pointer
    // enters and leaves. The position inside the button is therefore mapped to that window's
    // coordinates.
    QWidget* top = button.widget()->window();
    QWindow* window = top->windowHandle();
    const QPoint centre = button.widget()->mapTo(top, QPoint(10, 10));
    QTest::mouseMove(window, centre + QPoint(1, 0));
    QTest::mouseMove(window, centre);
    QTest::mousePress(window, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(window, Qt::LeftButton, {}, centre);
    // leave it, so the next click enters it again
    QTest::mouseMove(window, QPoint(2, 2));
    Settle();
}

void TitleEditorTest::WithTrackEditor(const std::function<void(frmTracksListing&)>& inEditor)
{
    bool ran = false;
    // Queued before the click, which blocks while the track editor is open; the modal loop then
    // runs this step.
    QTimer::singleShot(0, qApp, [&] {
        ran = true;
        Settle();  // the window's activation comes through the event queue
        if (Forms::IsLoaded<frmTracksListing>()) {
            frmTracksListing& t = Forms::Get<frmTracksListing>();
            inEditor(t);
        }
        // whatever the step did or failed to do, the modal loop must end
        if (Forms::IsLoaded<frmTracksListing>() && Forms::Get<frmTracksListing>().Visible())
            Forms::Get<frmTracksListing>().Hide();
    });
    Click(Editor().cmdTracks);
    // Gives the queued step a chance to run even if the click opened no modal window. It refers to
    // ran and inEditor, which are gone once this method returns.
    Settle();
    EXPECT_TRUE(ran) << "the track editor did not open";
}

QStringList TitleEditorTest::Entries(const ComboBox& list)
{
    QStringList out;
    for (int i = 0; i < list.ListCount(); ++i)
        out << list.List(i);
    return out;
}

// A query without rows and a null value give two different texts, so a test can tell them apart.
QString TitleEditorTest::Scalar(const QString& sql)
{
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(sql, dao::dbOpenSnapshot);
    if (rs->Eof())
        return QStringLiteral("<none>");
    const Variant v = rs->Fields(0).Value();
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

// Counts by walking the rows, so the query must select the rows themselves; a count(*) query would
// always give 1.
int TitleEditorTest::Count(const QString& sql)
{
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(sql, dao::dbOpenSnapshot);
    int n = 0;
    for (; !rs->Eof(); rs->MoveNext())
        ++n;
    return n;
}

// A track 0 named "one" becomes "0:one". The fixed order by TrackID lets a test compare the whole
// list at once.
QStringList TitleEditorTest::Tracks(int32_t idcd)
{
    QStringList out;
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(
        QStringLiteral("select TrackID, TrackName from Tracks where idcd = %1 order by TrackID").arg(idcd),
        dao::dbOpenSnapshot);
    for (; !rs->Eof(); rs->MoveNext())
        out << rs->Fields(0).Value().toString() + QLatin1Char(':') + rs->Fields(1).Value().toString();
    return out;
}

// Handling one event can queue another, so a single pass may not be enough. This does not wait for
// timers that are due later.
void TitleEditorTest::Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}
