/*
 * Works the title editor through its own controls and checks the saved result in the catalogue and
 * in the main window. The program is started on the sample collection, frmEdit is opened for an
 * add or an edit, its boxes and lists are filled, and OK is clicked. Track or listing text goes
 * through a second window, whose OK hands it to the editor; it is stored with the title. A
 * DialogScript has to hold its answers before the click that raises the boxes. After a successful
 * save Settle runs before the results are read. The tests also watch the shared gCurrentTitleId
 * and gListChanged.
 */
#include "support/program_harness.h"

#include "core/shared_state.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/dialogs.h"

#include <QTest>
#include <QWidget>

#include <ostream>

namespace {

// The title editor over the program started on the sample collection.
using TitleEditorTest = ProgramUnderTest;

// Evaluated during static initialisation, so neither Today nor ShortDateText may depend on the
// program having been started.
const QString kToday = ShortDateText(Today());

// A title of the listing platform, and a title whose created and modified days are known.
const QStringList kMore = {
    "INSERT INTO type (idtype, nmtype, idplatform) VALUES (3, 'Backups', 3)",
    "INSERT INTO specific (idspecific, nmspecific, idtype) VALUES (3, 'Weekly', 3)",
    "INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (3, 'Self', 3)",
    "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, iddevicetype, "
    "rating, listing, memo) VALUES (3, 'Backup 12', 1, 3, 3, 3, 3, 1, 1, 60, 'a.txt', 'weekly')",
    "UPDATE title SET created = #2001-02-03#, modified = #2002-03-04# WHERE idcd = 1",
    "INSERT INTO platform (idplatform, nmplatform, visible) VALUES (7, 'Laser Discs', True)",
    "INSERT INTO type (idtype, nmtype, idplatform) VALUES (7, 'Films', 7)",
    "INSERT INTO specific (idspecific, nmspecific, idtype) VALUES (7, 'Drama', 7)",
    "INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (7, 'Studio', 7)",
};

// Fills an add so that only the title is missing: platform, vendor, type and specific kind.
void ChooseAll(frmEdit& e, const QString& platform, const QString& vendor, const QString& type,
               const QString& specific)
{
    // The platform has to come first because choosing it fills the vendor and type lists.
    ProgramUnderTest::Choose(e.Combo1(0), platform);
    ProgramUnderTest::Choose(e.Combo1(1), vendor);
    // The type has to be chosen before the specific kind, whose list stays empty and disabled
    // until then.
    ProgramUnderTest::Choose(e.Combo1(2), type);
    ProgramUnderTest::Choose(e.Combo1(3), specific);
}

// Finds an added title by the highest idcd, so it relies on new ids being larger than the stored
// ones. A result that is not a number converts to 0.
int32_t NewestTitle()
{
    return ProgramUnderTest::Scalar("select max(idcd) from title").toInt();
}

// ---- The checks ----

struct Refusal {
    // Becomes the last part of the generated test name, so it must be unique and hold only
    // letters, digits or underscores.
    const char* name;
    // Typed as it stands; after the refusal the box is expected to hold it without its outer
    // blanks.
    const char* title;
    const char* platform;   // chosen, or "" for none
    // The expected prompts in the order they appear. Their number also sets how many OK answers
    // are scripted.
    QStringList messages;
};

// Gives each Refusal row its own start of the program, so a refused add cannot influence the next
// row.
class EditorRefusal : public TitleEditorTest, public ::testing::WithParamInterface<Refusal> {};

// Leaves some choices out of an add, clicks OK and compares all prompts with the row's list. The
// refusal must leave the editor open and the number of titles unchanged.
TEST_P(EditorRefusal, ShowsOneMessagePerMissingChoiceAndSavesNothing)
{
    const Refusal& r = GetParam();
    StartForEditor();
    // The root folder preselects nothing. A platform folder would fill in its platform, and the
    // message about a missing platform could not appear.
    Main().TV1.SetSelectedItem(&Main().TV1.Nodes()("root"));
    frmEdit& e = OpenToAdd();
    Type(e.txtTitle, QString::fromLatin1(r.title));
    if (*r.platform)
        Choose(e.Combo1(0), QString::fromLatin1(r.platform));
    // Counted before the click, as the base for checking that no title was added.
    const int titles = Count("select * from title");
    DialogScript script;
    // One OK is queued per expected message, because the boxes come up while the click is still
    // being handled.
    for (int i = 0; i < r.messages.size(); ++i)
        script.answer(vbOK);
    Click(e.cmdOK);
    Settle();
    QStringList shown;
    for (const DialogRecord& box : script.boxes()) {
        shown << box.prompt;
        EXPECT_EQ(box.title, "Add Title");
        EXPECT_EQ(box.icon, vbInformation);
        EXPECT_EQ(box.buttonSet, vbOKOnly);
    }
    // Comparing the whole list catches a missing, an extra and a misplaced message alike.
    EXPECT_EQ(shown, r.messages);
    EXPECT_TRUE(EditorOpen());
    EXPECT_EQ(Count("select * from title"), titles);
    // The check trims the box even when it refuses: three blanks become an empty text, while
    // "Jazz" stays as typed.
    EXPECT_EQ(e.txtTitle.Text(), QString::fromLatin1(r.title).trimmed());
}

// The first row has a platform but only blanks as title, so blanks count as no title. The second
// has a title but no platform. Either way the remaining three choices are missing too, which makes
// four messages.
INSTANTIATE_TEST_SUITE_P(
    Checks, EditorRefusal,
    ::testing::Values(
        Refusal{"BlanksOnly", "   ", "Audio",
                {"You forgot to enter a title for the cd.", "You forgot to enter option 'by'.",
                 "You forgot to select option 'type'.", "You forgot to select a specific kind."}},
        Refusal{"NothingChosen", "Jazz", "",
                {"You forgot to select a platform for the cd.", "You forgot to enter option 'by'.",
                 "You forgot to select option 'type'.", "You forgot to select a specific kind."}}),
    [](const auto& info) { return std::string(info.param.name); });

// With title, platform and vendor given, only the type and the specific kind are left to complain
// about, and the type comes first.
TEST_F(TitleEditorTest, MissingTypeAndKindGiveTwoMessagesInOrder)
{
    StartForEditor();
    frmEdit& e = OpenToAdd();
    Type(e.txtTitle, "Jazz");
    Choose(e.Combo1(0), "Audio");
    Choose(e.Combo1(1), "Queen");
    DialogScript script;
    script.answer(vbOK).answer(vbOK);
    Click(e.cmdOK);
    // An ASSERT, because the next two lines index the boxes and must not run with fewer than two.
    ASSERT_EQ(script.count(), 2);
    EXPECT_EQ(script.boxes()[0].prompt, "You forgot to select option 'type'.");
    EXPECT_EQ(script.boxes()[1].prompt, "You forgot to select a specific kind.");
    // The Enter that closed the last message is released in the title box: nothing more.
    QTest::keyRelease(e.txtTitle.widget(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(script.count(), 2);
}

// ---- Adding ----

struct TrackText {
    const char* name;
    QString text;
    // Each entry is the track's number counted from 0, a colon and the stored name, which is the
    // form Tracks returns.
    QStringList rows;
};

class EditorTrackText : public TitleEditorTest, public ::testing::WithParamInterface<TrackText> {};

// Adds a full Audio title with the row's track text, then checks the title's columns, its tracks
// and the list row one after the other.
TEST_P(EditorTrackText, AddingAnAudioTitleWritesRowAndTracks)
{
    const TrackText& t = GetParam();
    catalog::SchemaOptions options;
    // Set before the start because the catalogue is written with these options. The long name's
    // first 30 characters end with "the", so " Rainbow 1974)" is what gets lost.
    options.trackNameSize = 30;
    StartForEditor({}, options);
    SelectFolder("key1");
    Settle();
    // Taken after the Audio folder is shown, so that exactly one more row is expected after the
    // save.
    const int rowsBefore = Main().ListView1.ListItems().Count();
    frmEdit& e = OpenToAdd();
    // The outer blanks are there to be trimmed: the stored name and the row's text have none.
    Type(e.txtTitle, "  News of the World  ");
    Type(e.Text2, "NEWS");
    ChooseAll(e, "Audio", "Queen", "Rock", "Classic Rock");
    // OK in this window only passes the text on. The tracks are written when the editor's own OK
    // is clicked.
    WithTrackEditor([&](frmTracksListing& tl) { tl.Text1.SetText(t.text); Click(tl.cmdOK); });
    Click(e.cmdOK);
    Settle();

    EXPECT_FALSE(EditorOpen());
    const int32_t id = NewestTitle();
    EXPECT_EQ(gCurrentTitleId, id);
    // The id is appended rather than given as a second placeholder, so each row.arg(column) has
    // just %1 to fill.
    const QString row = QStringLiteral("select %1 from title where idcd = ") + QString::number(id);
    EXPECT_EQ(Scalar(row.arg("nmcd")), "News of the World");
    EXPECT_EQ(Scalar(row.arg("label")), "NEWS");
    // Discs, rating and device type were not touched by the test, so these are the values an add
    // starts with.
    EXPECT_EQ(Scalar(row.arg("nrcds")), "1");
    EXPECT_EQ(Scalar(row.arg("rating")), "75");
    EXPECT_EQ(Scalar(row.arg("iddevicetype")), "1");
    EXPECT_EQ(Scalar(row.arg("idvendor")), "1");
    EXPECT_EQ(Scalar(row.arg("idspecific")), "1");
    // A memo left empty is stored as the marker, not as Null or as a zero-length text.
    EXPECT_EQ(Scalar(row.arg("memo")), NoValueMarker);
    EXPECT_EQ(Scalar(row.arg("created")), kToday);
    EXPECT_EQ(Scalar(row.arg("modified")), kToday);
    // An empty line counts as a track, so "ThreeLines" gives 3. The "Empty" row gives 0 and not
    // Null, because the track editor was confirmed with no text.
    EXPECT_EQ(Scalar(row.arg("NumTracks")), QString::number(t.rows.size()));
    EXPECT_EQ(Tracks(id), t.rows);

    // The new row is in the list, selected, with the platform's icon.
    ListView& list = Main().ListView1;
    EXPECT_EQ(list.ListItems().Count(), rowsBefore + 1);
    // Rows are keyed by "id" followed by the title's idcd, so title 12 would be found as "id12".
    ListItem* added = list.ListItems().Find(QStringLiteral("id%1").arg(id));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Text(), "News of the World");
    EXPECT_EQ(added->SubItems(1), "Queen");
    EXPECT_EQ(added->SubItems(4), "1");
    EXPECT_EQ(added->SubItems(5), "CD-ROM");
    EXPECT_EQ(added->Tag(), QString::number(id));
    EXPECT_EQ(added->SmallIcon().toLong(), 1);
    ASSERT_NE(list.SelectedItem(), nullptr);
    EXPECT_EQ(list.SelectedItem()->Tag(), QString::number(id));
}

// Track names are cut to the column's 30 characters; an empty line is one
// space; a final CR LF adds no track; quotes are kept as typed.
INSTANTIATE_TEST_SUITE_P(
    Texts, EditorTrackText,
    ::testing::Values(TrackText{"ThreeLines", "A\r\n\r\nB", {"0:A", "1: ", "2:B"}},
                      TrackText{"FinalLineBreak", "A\r\n\r\nB\r\n", {"0:A", "1: ", "2:B"}},
                      TrackText{"LongAndQuoted", "Don't Stop Me Now (Live at the Rainbow 1974)\r\n'39",
                                {"0:Don't Stop Me Now (Live at the", "1:'39"}},
                      TrackText{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Tries 256 lines and then 255 in the same editor, which also shows that a refused save can be
// corrected and repeated.
TEST_F(TitleEditorTest, TrackTextOfMoreThan255LinesIsRefusedBeforeWriting)
{
    StartForEditor();
    frmEdit& e = OpenToEdit(1);
    QStringList lines;
    // Counts from 0 to 255, which makes 256 lines, one more than is accepted.
    for (int i = 0; i < 256; ++i)
        lines << QStringLiteral("Track %1").arg(i);
    WithTrackEditor([&](frmTracksListing& tl) { tl.Text1.SetText(lines.join("\r\n")); Click(tl.cmdOK); });
    // The title is changed as well, so that a save which wrote the title before checking the
    // tracks would show up in nmcd.
    Type(e.txtTitle, " changed");
    DialogScript script;
    script.answer(vbOK);
    Click(e.cmdOK);
    ASSERT_EQ(script.count(), 1);
    // Only the limit has to be named; the rest of the wording is left open.
    EXPECT_TRUE(script.last().prompt.contains("255"));
    EXPECT_TRUE(EditorOpen());
    EXPECT_EQ(Scalar("select nmcd from title where idcd = 1"), "A Night at the Opera");
    EXPECT_EQ(Tracks(1).size(), 3);

    // 255 lines are taken.
    lines.removeLast();
    // The text is confirmed a second time to replace the refused one. The last line is gone, so
    // "Track 0" to "Track 254" remain.
    WithTrackEditor([&](frmTracksListing& tl) { tl.Text1.SetText(lines.join("\r\n")); Click(tl.cmdOK); });
    Click(e.cmdOK);
    Settle();
    EXPECT_FALSE(EditorOpen());
    EXPECT_EQ(Tracks(1).size(), 255);
    EXPECT_EQ(Scalar("select NumTracks from title where idcd = 1"), "255");
}

// Adds a "Laser Discs" title while the Audio folder is shown. Its row still appears in that list,
// with the common icon instead of a platform's own.
TEST_F(TitleEditorTest, TitleOfAnotherPlatformGetsTheCommonIcon)
{
    StartForEditor(kMore);
    SelectFolder("key1");
    Settle();
    frmEdit& e = OpenToAdd();
    Type(e.txtTitle, "Casablanca");
    ChooseAll(e, "Laser Discs", "Studio", "Films", "Drama");
    // This platform has neither tracks nor a listing, so the button is off and the track editor
    // cannot be used before the save.
    EXPECT_FALSE(e.cmdTracks.Enabled());
    Click(e.cmdOK);
    Settle();
    const int32_t id = NewestTitle();
    ListItem* row = Main().ListView1.ListItems().Find(QStringLiteral("id%1").arg(id));
    ASSERT_NE(row, nullptr);
    // An added Audio title gets icon 1; 6 is the common one.
    EXPECT_EQ(row->SmallIcon().toLong(), 6);
    // No track editor: nothing about tracks is written.
    EXPECT_EQ(Scalar(QStringLiteral("select NumTracks from title where idcd = %1").arg(id)), "<null>");
}

// ---- Editing ----

TEST_F(TitleEditorTest, EditKeepsCreatedTracksAndSetsModified)
{
    // kMore gives title 1 known days for created and modified, without which a kept date could not
    // be told from a new one.
    StartForEditor(kMore);
    frmEdit& e = OpenToEdit(1);
    // The box is emptied first because Type adds to the text already in it.
    e.txtTitle.SetText(QString());
    Type(e.txtTitle, "A Night at the Opera (remaster)");
    e.Memo.SetText(QString());
    // Blanks alone count as no memo, so "vinyl rip" is replaced by the marker.
    Type(e.Memo, "   ");
    Choose(e.Combo1(5), "80");
    Click(e.cmdOK);
    Settle();
    EXPECT_FALSE(EditorOpen());
    EXPECT_EQ(Scalar("select nmcd from title where idcd = 1"), "A Night at the Opera (remaster)");
    EXPECT_EQ(Scalar("select rating from title where idcd = 1"), "80");
    // The created day from kMore survives the edit, while the modified day of 2002 gives way to
    // today.
    EXPECT_EQ(Scalar("select created from title where idcd = 1"), ShortDateText(QDate(2001, 2, 3)));
    EXPECT_EQ(Scalar("select modified from title where idcd = 1"), kToday);
    EXPECT_EQ(Scalar("select memo from title where idcd = 1"), NoValueMarker);
    // the track editor was never opened: tracks and their count as they were
    EXPECT_EQ(Tracks(1).size(), 3);
    EXPECT_EQ(Scalar("select NumTracks from title where idcd = 1"), "3");
    EXPECT_EQ(gCurrentTitleId, 1);
}

// OK is clicked without any change. The editor shows today for a title without a created date, and
// the save stores that day.
TEST_F(TitleEditorTest, EditWithoutCreatedStoresToday)
{
    StartForEditor();
    frmEdit& e = OpenToEdit(2);
    Click(e.cmdOK);
    Settle();
    EXPECT_EQ(Scalar("select created from title where idcd = 2"), kToday);
}

// Empties the listing of title 3, saves, then opens the title again and stores a new listing, so
// both directions between text and no text are covered.
TEST_F(TitleEditorTest, ClearedListingIsStoredAsAZeroLengthText)
{
    StartForEditor(kMore);
    frmEdit& e = OpenToEdit(3);
    // The caption shows which mode the button is in; this one belongs to the listing platform.
    EXPECT_EQ(e.cmdTracks.Caption(), "Enter listing here...");
    WithTrackEditor([&](frmTracksListing& tl) {
        EXPECT_EQ(tl.Text1.Text(), "a.txt");
        tl.Text1.SetText(QString());
        Click(tl.cmdOK);
    });
    Click(e.cmdOK);
    Settle();
    EXPECT_EQ(Scalar("select listing from title where idcd = 3"), "");
    // Asked again in SQL, because a comparison with '' does not match Null and so proves that a
    // zero-length text was stored.
    EXPECT_EQ(Count("select * from title where idcd = 3 and listing = ''"), 1);

    frmEdit& again = OpenToEdit(3);
    WithTrackEditor([&](frmTracksListing& tl) { tl.Text1.SetText("b.txt\r\nc.txt"); Click(tl.cmdOK); });
    Click(again.cmdOK);
    Settle();
    EXPECT_EQ(Scalar("select listing from title where idcd = 3"), "b.txt\r\nc.txt");
    // A listing is kept as one text with its line breaks. Its two lines must not turn into track
    // rows.
    EXPECT_EQ(Tracks(3).size(), 0);
}

// The platform changes between the two modes after the track editor was
// used; the save writes only the text of the platform the title now has,
// and only when that text was read or shown.
struct ModeSwitch {
    const char* name;
    // Title 3 starts on the listing platform and title 1 on Audio, so the id also decides the
    // direction of the switch.
    int32_t id;
    bool showAgain;     // the track editor is opened again after the switch
    const char* typed;  // typed into the text shown after the switch, "" for nothing
    const char* tracks; // the title's track names afterwards, joined by "|"
    // "<null>" means that no count was written at all, which differs from "0".
    const char* numTracks;
    const char* listing;
};

// Found by googletest through the argument's type, so a failing row is reported by its name
// instead of its raw bytes.
void PrintTo(const ModeSwitch& m, std::ostream* os)
{
    *os << m.name;
}

class EditorModeSwitch : public TitleEditorTest, public ::testing::WithParamInterface<ModeSwitch> {};

// Confirms text in the first mode, switches the platform, may open the track editor again, and
// saves. The text of the first mode must not reach the catalogue in any of the rows.
TEST_P(EditorModeSwitch, WritesOnlyTheCurrentModesOwnText)
{
    const ModeSwitch& m = GetParam();
    // Title 1 gets a listing and title 3 a track, so each has stored text in the mode it does not
    // start in. A write to the wrong place would then change something visible. The added track
    // sets no NumTracks, hence the "<null>" of "ListingToAudio".
    QStringList statements = kMore;
    statements << "UPDATE title SET listing = 'notes.txt' WHERE idcd = 1"
               << "INSERT INTO Tracks VALUES (3, 0, 'Intro')";
    StartForEditor(statements);
    frmEdit& e = OpenToEdit(m.id);
    // Has to be read before the switch, since choosing another platform can change the caption.
    const bool wasListing = e.cmdTracks.Caption() == e.ListingCaption;
    // Adds two recognisable lines in the first mode. If they turned up after the save, text of the
    // abandoned platform would have been written.
    WithTrackEditor([&](frmTracksListing& tl) {
        tl.Text1.SetText(tl.Text1.Text() + "\r\nline two\r\nline three");
        Click(tl.cmdOK);
    });
    if (wasListing)
        ChooseAll(e, "Audio", "Queen", "Rock", "Classic Rock");
    else
        ChooseAll(e, "Data Discs", "Self", "Backups", "Weekly");
    if (m.showAgain)
        WithTrackEditor([&](frmTracksListing& tl) {
            // Starts from the text shown after the switch: "Intro" plus " (live)" gives "Intro
            // (live)". This only works out if the editor loaded the new mode's stored text and
            // dropped the earlier one.
            tl.Text1.SetText(tl.Text1.Text() + QString::fromUtf8(m.typed));
            Click(tl.cmdOK);
        });
    Click(e.cmdOK);
    Settle();
    ASSERT_FALSE(EditorOpen());

    QStringList names;
    // Cuts off the track number: "0:Intro" becomes "Intro". Taking everything from section 1 on
    // keeps a name that has a colon itself.
    for (const QString& t : Tracks(m.id))
        names << t.section(QLatin1Char(':'), 1);
    EXPECT_EQ(names.join(QLatin1Char('|')), QString::fromUtf8(m.tracks));
    EXPECT_EQ(Scalar(QStringLiteral("select NumTracks from title where idcd = %1").arg(m.id)),
              QString::fromUtf8(m.numTracks));
    EXPECT_EQ(Scalar(QStringLiteral("select listing from title where idcd = %1").arg(m.id)), QString::fromUtf8(m.listing));
}

// Without the second opening both stored texts stay as they were. With it only the final mode's
// text changes: one track and a count of 1 for title 3, the extended listing for title 1.
INSTANTIATE_TEST_SUITE_P(
    Modes, EditorModeSwitch,
    ::testing::Values(
        ModeSwitch{"ListingToAudio", 3, false, "", "Intro", "<null>", "a.txt"},
        ModeSwitch{"AudioToListing", 1, false, "",
                   "Death on Two Legs|Lazing on a Sunday Afternoon|Bohemian Rhapsody", "3", "notes.txt"},
        ModeSwitch{"ListingToAudioConfirmed", 3, true, " (live)", "Intro (live)", "1", "a.txt"},
        ModeSwitch{"AudioToListingConfirmed", 1, true, " (v2)",
                   "Death on Two Legs|Lazing on a Sunday Afternoon|Bohemian Rhapsody", "3", "notes.txt (v2)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Move {
    // A key of the folder tree. It also serves as the test name, which works because the keys
    // consist of letters and digits.
    const char* folder;
    bool rowStays;
};

class EditorListRow : public TitleEditorTest, public ::testing::WithParamInterface<Move> {};

// Moves title 1 from Audio to "Laser Discs" while the row's folder is shown, then checks whether
// its list row stays or goes.
TEST_P(EditorListRow, ChangedPlatformLeavesOnlyItsPlatformFolder)
{
    const Move& m = GetParam();
    StartForEditor(kMore);
    SelectFolder(QString::fromLatin1(m.folder));
    Settle();
    ListView& list = Main().ListView1;
    ListItem* row = list.ListItems().Find("id1");
    ASSERT_NE(row, nullptr);
    list.SetSelectedItem(row);
    // Copied before the save, because the row may be removed by it and can no longer be asked
    // afterwards.
    const Variant icon = row->SmallIcon();
    frmEdit& e = OpenToEdit(1);
    ChooseAll(e, "Laser Discs", "Studio", "Films", "Drama");
    Click(e.cmdOK);
    Settle();
    EXPECT_FALSE(EditorOpen());
    // Looked up again instead of using the earlier pointer, which is not valid once the row has
    // been removed.
    ListItem* after = list.ListItems().Find("id1");
    EXPECT_EQ(after != nullptr, m.rowStays);
    if (after) {
        EXPECT_EQ(after->SubItems(1), "Studio");
        EXPECT_EQ(after->SubItems(2), "Films");
        EXPECT_EQ(after->SmallIcon(), icon);  // the old platform's picture stays
    }
}

// The root is not tied to a platform and keeps the row. The Audio folder and the Rock folder below
// it no longer match the title and lose it.
INSTANTIATE_TEST_SUITE_P(Folders, EditorListRow,
                         ::testing::Values(Move{"root", true}, Move{"key1", false}, Move{"key1key1", false}),
                         [](const auto& info) { return std::string(info.param.folder); });

// ---- Failures ----

TEST_F(TitleEditorTest, TitleGoneMeanwhileIsReportedAndTheEditorStays)
{
    StartForEditor();
    frmEdit& e = OpenToEdit(2);
    // Deleted after the editor has loaded the title, so that the save itself is what finds no row.
    gDatabase->Execute("DELETE FROM title WHERE idcd = 2");
    DialogScript script;
    script.answer(vbOK);
    Click(e.cmdOK);
    ASSERT_EQ(script.count(), 1);
    // Takes just the number, the colon and the blank, six characters, and leaves the message text
    // open.
    EXPECT_EQ(script.last().prompt.left(6), "3021: ");
    EXPECT_EQ(script.last().icon, vbCritical);
    EXPECT_EQ(script.last().title, "Corvale");
    EXPECT_TRUE(EditorOpen());
    // The pointer has to be back to the arrow after a failed save as well, since the editor
    // remains in use.
    EXPECT_EQ(e.MousePointer(), vbArrow);
    EXPECT_EQ(e.txtTitle.Text(), "Disk Tools");
}

// Lets the save fail at the track rows and checks that the title's own columns were not changed
// either: title and tracks are stored together or not at all.
TEST_F(TitleEditorTest, FailureWhileWritingTracksLeavesTheTitleAsItWas)
{
    StartForEditor();
    frmEdit& e = OpenToEdit(1);
    // Confirmed track text is needed here. Without it the save leaves the tracks alone and would
    // not notice the dropped table.
    WithTrackEditor([&](frmTracksListing& tl) { tl.Text1.SetText("Only one"); Click(tl.cmdOK); });
    Type(e.txtTitle, " (changed)");
    // The track rows cannot be written any more.
    gDatabase->Execute("DROP TABLE Tracks");
    DialogScript script;
    script.answer(vbOK);
    Click(e.cmdOK);
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.last().icon, vbCritical);
    EXPECT_TRUE(EditorOpen());
    // Neither the typed " (changed)" nor the count of 1 for the new text may remain.
    EXPECT_EQ(Scalar("select nmcd from title where idcd = 1"), "A Night at the Opera");
    EXPECT_EQ(Scalar("select NumTracks from title where idcd = 1"), "3");
    EXPECT_EQ(gCurrentTitleId, 1);
}

// The same failure during an add: the new title row, the current title and the list must all be as
// before.
TEST_F(TitleEditorTest, FailedAddLeavesNoTitleBehind)
{
    StartForEditor();
    SelectFolder("key1");
    Settle();
    const int titles = Count("select * from title");
    const int32_t before = gCurrentTitleId;
    const int rows = Main().ListView1.ListItems().Count();
    frmEdit& e = OpenToAdd();
    Type(e.txtTitle, "Jazz");
    ChooseAll(e, "Audio", "Queen", "Rock", "Classic Rock");
    WithTrackEditor([&](frmTracksListing& tl) { tl.Text1.SetText("Mustapha"); Click(tl.cmdOK); });
    gDatabase->Execute("DROP TABLE Tracks");
    DialogScript script;
    script.answer(vbOK);
    Click(e.cmdOK);
    EXPECT_EQ(script.count(), 1);
    EXPECT_TRUE(EditorOpen());
    EXPECT_EQ(Count("select * from title"), titles);
    // The current title moves to the new id only when the add succeeds; here it has to keep the
    // earlier value.
    EXPECT_EQ(gCurrentTitleId, before);
    EXPECT_EQ(Main().ListView1.ListItems().Count(), rows);
}

TEST_F(TitleEditorTest, TrackEditorClosedByItsTitleBarLeavesStoredTracks)
{
    StartForEditor(kMore);
    // Title 1 covers stored tracks and title 3 a stored listing, as both are edited in the same
    // window.
    for (int32_t id : {1, 3}) {
        SCOPED_TRACE(id);
        frmEdit& e = OpenToEdit(id);
        WithTrackEditor([&](frmTracksListing& tl) {
            tl.Text1.SetText("typed, then thrown away");
            // Closing the window this way is not a confirmation, so the save that follows must
            // treat the text as never entered.
            tl.widget()->close();  // the title bar's close box
        });
        EXPECT_FALSE(Forms::IsLoaded<frmTracksListing>());
        Click(e.cmdOK);
        Settle();
        EXPECT_FALSE(EditorOpen());
    }
    EXPECT_EQ(Tracks(1).size(), 3);
    EXPECT_EQ(Scalar("select NumTracks from title where idcd = 1"), "3");
    EXPECT_EQ(Scalar("select listing from title where idcd = 3"), "a.txt");
}

// Adds a vendor from within the editor, which marks the list as changed. The save then must not
// insert a row of its own next to the one the reload brings.
TEST_F(TitleEditorTest, ListLeftAloneWhenAPickerChangedIt)
{
    StartForEditor();
    SelectFolder("key1");
    Settle();
    frmEdit& e = OpenToAdd();
    Type(e.txtTitle, "Innuendo");
    Choose(e.Combo1(0), "Audio");
    {
        // The inner block ends the script once the input box has been answered, before the rest of
        // the add is filled in.
        DialogScript script;
        script.answerText("Queen II");
        Click(e.cmdVendor(0));
    }
    // Still set while the editor is open; the reload on closing clears it, as checked further
    // down.
    EXPECT_TRUE(gListChanged);
    Choose(e.Combo1(2), "Rock");
    Choose(e.Combo1(3), "Classic Rock");
    Click(e.cmdOK);
    Settle();
    // The list was reloaded on closing, so the new title is there once.
    const int32_t id = NewestTitle();
    // Compares ids, so the title must point to the vendor just added and not merely to one from
    // the old list.
    EXPECT_EQ(Scalar(QStringLiteral("select idvendor from title where idcd = %1").arg(id)),
              Scalar("select idvendor from vendor where nmvendor = 'Queen II'"));
    EXPECT_FALSE(gListChanged);
    int rows = 0;
    const ListItems& items = Main().ListView1.ListItems();
    // Counts by walking the list, which is indexed from 1, because a lookup by key would not
    // reveal a second row.
    for (int i = 1; i <= items.Count(); ++i)
        rows += items(i).Key() == QStringLiteral("id%1").arg(id);
    EXPECT_EQ(rows, 1);
}

} // namespace
