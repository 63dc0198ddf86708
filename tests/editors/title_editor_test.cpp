/*
 * Checks what the title editor shows and how it reacts before a title is stored: loading, the
 * lists that depend on each other, the picker buttons, the keys and closing. The program is
 * started on the sample collection, and frmEdit reads the selected folder or the stored title as
 * it opens, so folder and data must be prepared first. The picker buttons write to the catalogue
 * at once and set gTreeChanged or gListChanged, which closing the editor uses to refresh the main
 * window. Input boxes and messages are answered by a DialogScript set up before the click.
 */
#include "support/program_harness.h"

#include "core/shared_state.h"
#include "core/views.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/dialogs.h"
#include "platform/win/gdi.h"

#include <QImage>

#include <QTest>
#include <QTimer>

namespace {

// The title editor over the program started on the sample collection.
using TitleEditorTest = ProgramUnderTest;

// Formatted by the same function as the other expected dates, so the comparison does not depend on
// the system's date style.
const QString kToday = ShortDateText(Today());

// Writes one column of a title as a value (the empty-text marker cannot be
// written as statement text).
void SetColumn(int32_t idcd, const char* column, const Variant& value)
{
    // Selects the one row to change. Edit must come before the assignment and Update after it,
    // since a recordset drops a changed field that is not followed by Update.
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(QStringLiteral("select * from title where idcd = %1").arg(idcd));
    rs->Edit();
    rs->Fields(QString::fromLatin1(column)) = value;
    rs->Update();
}

// ---- Loading ----

TEST_F(TitleEditorTest, AddingShowsDefaultsAndTheWindowsTexts)
{
    StartForEditor();
    frmEdit& e = OpenToAdd();
    EXPECT_EQ(e.Caption(), "Add Title");
    EXPECT_EQ(e.cmdOK.Caption(), "&Add");
    // An add starts with one disc, rating 75 and the first medium, so these need no choice from
    // the user.
    EXPECT_EQ(e.Combo1(6).Text(), "1");
    EXPECT_EQ(e.Combo1(5).Text(), "75");
    // The ratings run from 100 down to 0, which makes 101 entries, and the disc numbers from 1 to
    // 12.
    EXPECT_EQ(e.Combo1(5).ListCount(), 101);
    EXPECT_EQ(e.Combo1(6).ListCount(), 12);
    EXPECT_EQ(e.Combo1(4).Text(), "CD-ROM");
    EXPECT_EQ(e.lblCreated.Caption(), kToday);
    EXPECT_EQ(e.lblModified.Caption(), kToday);
    EXPECT_EQ(e.txtTitle.MaxLength(), gMaxLenTitle);
    EXPECT_EQ(e.Text2.MaxLength(), gMaxLenLabel);
    EXPECT_EQ(e.txtTitle.ToolTipText(), "Enter a title for the cd");
    // In each picker array button 0 adds, 1 renames and 2 deletes; the three tooltips checked here
    // take one of each.
    EXPECT_EQ(e.cmdPlatform(0).ToolTipText(), "Add a new platform");
    EXPECT_EQ(e.cmdSpecific(1).ToolTipText(), "Change the name of the selected specific item");
    EXPECT_EQ(e.cmdMediatype(2).ToolTipText(), "Delete the selected mediatype");
    // The pickers as saved: plain, no frame when up, the picture's magenta in the button face.
    const QImage picker = e.cmdType(2).surface();
    // Put together from the single colour parts, because a Windows colour and a QRgb keep red and
    // blue in opposite places.
    const QRgb face = qRgb(GetRValue(GetSysColor(COLOR_BTNFACE)), GetGValue(GetSysColor(COLOR_BTNFACE)),
                           GetBValue(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(picker.size(), QSize(24, 23));
    // The corner and a point further in must both have the face colour, so no frame is drawn
    // around the resting button.
    EXPECT_EQ(picker.pixel(0, 0), face);
    EXPECT_EQ(picker.pixel(4, 4), face);
    // Looks at every pixel, because magenta marks the transparent parts of the picture and a
    // single one left over would be visible.
    bool magenta = false;
    for (int x = 0; x < picker.width(); ++x)
        for (int y = 0; y < picker.height(); ++y)
            magenta |= picker.pixel(x, y) == qRgb(255, 0, 255);
    EXPECT_FALSE(magenta);
    EXPECT_NE(picker, e.cmdType(0).surface());  // delete and add pictures differ
    // Every platform is offered, sorted by name.
    EXPECT_EQ(Entries(e.Combo1(0)),
              (QStringList{"Audio", "Console Games", "Data Discs", "PC Software", "Video"}));
}

// Compares each control's TabIndex with its place in the array. The lists do not follow their own
// numbers: list 4 comes before 3, and 6 before 5.
TEST_F(TitleEditorTest, TabOrderRunsThroughTheBoxesThenTheListsThenTheButtons)
{
    StartForEditor();
    frmEdit& e = OpenToAdd();
    Control* expected[] = {&e.txtTitle, &e.Text2,     &e.Memo,      &e.cmdTracks, &e.Combo1(0),
                           &e.Combo1(1), &e.Combo1(2), &e.Combo1(4), &e.Combo1(3), &e.Combo1(6),
                           &e.Combo1(5), &e.cmdOK,     &e.cmdCancel, &e.cmdPlatform(0)};
    // The control's name is added to the message, since the index alone would not tell which one
    // is out of place.
    for (int i = 0; i < int(std::size(expected)); ++i)
        EXPECT_EQ(expected[i]->TabIndex(), i) << expected[i]->Name().toStdString();
    EXPECT_LT(e.cmdCancel.TabIndex(), e.cmdMediatype(2).TabIndex());
}

struct Preselection {
    // Keys are built from ids: "key1" is platform 1, and "key1key1" is type 1 below it.
    const char* folder;
    const char* platform;
    QStringList vendors;
    QStringList types;
    const char* type;
    // True only where the folder also names a type, because the specific list depends on the type.
    bool specificEnabled;
    QStringList specifics;
};

class EditorPreselection : public TitleEditorTest, public ::testing::WithParamInterface<Preselection> {};

// Selects a folder, opens an add and compares the platform, the type and the contents of the
// dependent lists with the row.
TEST_P(EditorPreselection, FollowsTheSelectedFolder)
{
    const Preselection& p = GetParam();
    // Platform 70000 needs more than 16 bits.
    StartForEditor({"INSERT INTO platform (idplatform, nmplatform, visible) VALUES (70000, 'Far', True)"});
    Node& node = Main().TV1.Nodes()(QString::fromLatin1(p.folder));
    // Has to happen before OpenToAdd, as the editor takes its preselection from the folder
    // selected when it opens.
    Main().TV1.SetSelectedItem(&node);
    frmEdit& e = OpenToAdd();
    EXPECT_EQ(e.Combo1(0).Text(), QString::fromLatin1(p.platform));
    EXPECT_EQ(Entries(e.Combo1(1)), p.vendors);
    EXPECT_EQ(Entries(e.Combo1(2)), p.types);
    EXPECT_EQ(e.Combo1(2).Text(), QString::fromLatin1(p.type));
    EXPECT_EQ(e.Combo1(3).Enabled(), p.specificEnabled);
    EXPECT_EQ(Entries(e.Combo1(3)), p.specifics);
    EXPECT_EQ(e.Combo1(1).ListIndex(), -1);  // the vendor is always the user's choice
}

// "root" and "search" name no platform, so everything stays empty. "key70000" does, but that
// platform has no vendors or types. "key1" fills both lists without choosing a type, and only the
// type folders go on to fill the specific list.
INSTANTIATE_TEST_SUITE_P(
    Folders, EditorPreselection,
    ::testing::Values(Preselection{"root", "", {}, {}, "", false, {}},
                      Preselection{"search", "", {}, {}, "", false, {}},
                      Preselection{"key70000", "Far", {}, {}, "", false, {}},
                      Preselection{"key1", "Audio", {"Queen"}, {"Rock"}, "", false, {}},
                      Preselection{"key1key1", "Audio", {"Queen"}, {"Rock"}, "Rock", true, {"Classic Rock"}},
                      Preselection{"key2key2", "PC Software", {"Acme"}, {"Tools"}, "Tools", true, {"Backup"}}),
    [](const auto& info) {
        QString name = QString::fromLatin1(info.param.folder);
        return name.toStdString();
    });

// Every box and list is compared with the stored row of title 1; the two days are set first so
// that they differ from today.
TEST_F(TitleEditorTest, EditingShowsTheStoredTitle)
{
    StartForEditor({"UPDATE title SET created = #2001-02-03#, modified = #2002-03-04# WHERE idcd = 1"});
    frmEdit& e = OpenToEdit(1);
    EXPECT_EQ(e.Caption(), "Edit Title");
    EXPECT_EQ(e.cmdOK.Caption(), "&Update");
    EXPECT_EQ(e.txtTitle.Text(), "A Night at the Opera");
    EXPECT_EQ(e.Combo1(0).Text(), "Audio");
    EXPECT_EQ(e.Combo1(1).Text(), "Queen");
    EXPECT_EQ(e.Combo1(2).Text(), "Rock");
    EXPECT_EQ(e.Combo1(3).Text(), "Classic Rock");
    EXPECT_EQ(e.Combo1(4).Text(), "CD-ROM");
    EXPECT_EQ(e.Combo1(5).Text(), "90");
    EXPECT_EQ(e.Combo1(6).Text(), "1");
    EXPECT_EQ(e.Text2.Text(), "OPERA");
    EXPECT_EQ(e.Memo.Text(), "vinyl rip");
    EXPECT_EQ(e.lblCreated.Caption(), ShortDateText(QDate(2001, 2, 3)));
    EXPECT_EQ(e.lblModified.Caption(), ShortDateText(QDate(2002, 3, 4)));
    EXPECT_TRUE(e.cmdTracks.Enabled());
    EXPECT_EQ(e.cmdTracks.Caption(), "Enter audiotracks here...");
}

// Opens titles whose values have no entry in the lists. They must be shown as stored, or left
// unchosen, but not be replaced by a listed value that a later save would write.
TEST_F(TitleEditorTest, EditingShowsStoredValuesTheListsDoNotHold)
{
    // A hidden platform, no such media type, numbers beyond the lists, empty markers, no dates.
    StartForEditor({"UPDATE platform SET visible = False WHERE idplatform = 4",
           "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, "
           "iddevicetype, rating) VALUES (7, 'Odd', 0, 2, 4, 2, 2, 99, 1, 40)",
           "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, "
           "iddevicetype, rating) VALUES (8, 'Many', 20, 2, 2, 2, 2, 1, 1, 150)",
           "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, "
           "iddevicetype, rating) VALUES (9, 'Below', 13, 2, 2, 2, 2, 1, 1, -3)",
           "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, "
           "iddevicetype, rating) VALUES (10, 'Lost medium', 1, 2, 2, 2, 2, 99, 1, 40)"});
    // Done after the start, because SetColumn needs the open catalogue.
    SetColumn(7, "label", NoValueMarker);
    SetColumn(7, "memo", NoValueMarker);
    frmEdit& odd = OpenToEdit(7);
    EXPECT_EQ(odd.Combo1(0).Text(), "Console Games");
    EXPECT_EQ(odd.Combo1(4).ListIndex(), -1) << "no media type chosen for the user";
    // The list begins at 1, so a stored 0 is put in front of it and becomes entry 0.
    EXPECT_EQ(odd.Combo1(6).Text(), "0");
    EXPECT_EQ(odd.Combo1(6).ListIndex(), 0);
    // The marker stands for an empty text and must not itself appear in the boxes.
    EXPECT_EQ(odd.Text2.Text(), "");
    EXPECT_EQ(odd.Memo.Text(), "");
    EXPECT_EQ(odd.lblCreated.Caption(), kToday);
    // Closes the editor without saving, so that the next title is opened in a new one.
    Forms::Unload(odd);
    Settle();

    // The save asks for the media type instead of storing the first one.
    frmEdit& lost = OpenToEdit(10);
    EXPECT_EQ(lost.Combo1(4).ListIndex(), -1);
    DialogScript boxes;
    boxes.answer(vbOK);
    Click(lost.cmdOK);
    Settle();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, "You must supply a mediatype.");
    // The refused save leaves the unknown medium 99 in the row.
    EXPECT_EQ(Scalar("select idmediatype from title where idcd = 10"), "99");
    Forms::Unload(lost);
    Settle();

    // Numbers outside the lists are shown in their place and saved back unchanged.
    const struct {
        int32_t id;
        const char* discs;
        // The listed numbers are 1 to 12 at places 0 to 11, so both 20 and 13 are added behind
        // them at place 12.
        int discsAt;
        const char* rating;
        // Ratings fall from 100 to 0. A stored 150 therefore goes in front at place 0, and -3 goes
        // behind the 101 listed values at place 101.
        int ratingAt;
    } cases[] = {{8, "20", 12, "150", 0}, {9, "13", 12, "-3", 101}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        frmEdit& e = OpenToEdit(c.id);
        EXPECT_EQ(e.Combo1(6).Text(), c.discs);
        EXPECT_EQ(e.Combo1(6).ListIndex(), c.discsAt);
        EXPECT_EQ(e.Combo1(5).Text(), c.rating);
        EXPECT_EQ(e.Combo1(5).ListIndex(), c.ratingAt);
        // An edit elsewhere, to show that saving does not pull the unusual numbers into the listed
        // range.
        Type(e.Memo, "typo fixed");
        Click(e.cmdOK);
        Settle();
        ASSERT_FALSE(EditorOpen());
        EXPECT_EQ(Scalar(QStringLiteral("select nrcds from title where idcd = %1").arg(c.id)), c.discs);
        EXPECT_EQ(Scalar(QStringLiteral("select rating from title where idcd = %1").arg(c.id)), c.rating);
    }

    // A title that no longer exists leaves boxes empty and lists at their defaults.
    frmEdit& gone = OpenToEdit(99);
    EXPECT_EQ(gone.txtTitle.Text(), "");
    EXPECT_EQ(gone.Combo1(0).ListIndex(), -1);
    // The rating falls back to the value an add starts with.
    EXPECT_EQ(gone.Combo1(5).Text(), "75");
}

// ---- The list cascade ----

TEST_F(TitleEditorTest, PlatformChoiceFillsTheListsAndSetsTheTracksButton)
{
    StartForEditor();
    // The root folder preselects no platform, so the dependent lists and the tracks button begin
    // switched off.
    Main().TV1.SetSelectedItem(&Main().TV1.Nodes()("root"));
    frmEdit& e = OpenToAdd();
    EXPECT_FALSE(e.cmdTracks.Enabled());
    EXPECT_FALSE(e.Combo1(1).Enabled());

    Choose(e.Combo1(0), "Audio");
    EXPECT_TRUE(e.cmdTracks.Enabled());
    EXPECT_EQ(e.cmdTracks.Caption(), "Enter audiotracks here...");
    EXPECT_TRUE(e.Combo1(1).Enabled());
    EXPECT_EQ(Entries(e.Combo1(1)), QStringList{"Queen"});
    // The type is what fills and enables the specific list; the platform alone leaves it off.
    Choose(e.Combo1(2), "Rock");
    EXPECT_TRUE(e.Combo1(3).Enabled());
    EXPECT_EQ(Entries(e.Combo1(3)), QStringList{"Classic Rock"});

    // Another platform: its own lists, the specific list emptied and disabled,
    // the tracks button off with its caption as it was.
    Choose(e.Combo1(0), "PC Software");
    EXPECT_FALSE(e.cmdTracks.Enabled());
    EXPECT_EQ(e.cmdTracks.Caption(), "Enter audiotracks here...");
    EXPECT_EQ(Entries(e.Combo1(1)), QStringList{"Acme"});
    EXPECT_EQ(Entries(e.Combo1(2)), QStringList{"Tools"});
    EXPECT_FALSE(e.Combo1(3).Enabled());
    EXPECT_TRUE(Entries(e.Combo1(3)).isEmpty());

    // The caption changes here because this platform uses the button again, this time for a
    // listing.
    Choose(e.Combo1(0), "Data Discs");
    EXPECT_TRUE(e.cmdTracks.Enabled());
    EXPECT_EQ(e.cmdTracks.Caption(), "Enter listing here...");
}

// ---- The picker buttons ----

TEST_F(TitleEditorTest, AddingAPlatformSelectsItAtOnce)
{
    StartForEditor();
    frmEdit& e = OpenToAdd();
    DialogScript script;
    // The text is queued before the click, as the input box appears while the click is being
    // handled.
    script.answerText("Laser Discs");
    Click(e.cmdPlatform(0));
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.last().title, "Add platform");
    EXPECT_EQ(e.Combo1(0).Text(), "Laser Discs");
    EXPECT_TRUE(e.Combo1(1).Enabled());
    EXPECT_TRUE(e.Combo1(2).Enabled());
    // The vendor list is enabled but empty, since a platform just added has no vendors yet.
    EXPECT_EQ(e.Combo1(1).ListCount(), 0);
    // Counted from 0, it follows "Audio", "Console Games" and "Data Discs".
    EXPECT_EQ(Entries(e.Combo1(0)).indexOf("Laser Discs"), 3);  // in its sorted place
    // ItemData holds the id behind an entry, so this checks that the shown name leads to the
    // stored row and not just that the text is there.
    const int32_t id = e.Combo1(0).ItemData(e.Combo1(0).ListIndex());
    EXPECT_EQ(Scalar(QStringLiteral("select nmplatform from platform where idplatform = %1").arg(id)), "Laser Discs");
    // Platforms are folders of the tree, so the tree has to be rebuilt when the editor closes.
    EXPECT_TRUE(gTreeChanged);
}

// Runs large ids through preselection and through three of the pickers. Cut to a signed 16-bit
// number, 40000 would turn into -25536 and no longer match its row.
TEST_F(TitleEditorTest, IdsBeyondSixteenBitsAreListedAndPreselected)
{
    StartForEditor({"INSERT INTO platform (idplatform, nmplatform, visible) VALUES (40000, 'Reels', True)",
           "INSERT INTO type (idtype, nmtype, idplatform) VALUES (70000, 'Spools', 40000)",
           "INSERT INTO mediatype (idmediatype, nmmediatype, iddevicetype) VALUES (50000, 'Tape', 1)"});

    // Adding under a folder of such a platform or type preselects it.
    SelectFolder("key40000key70000");
    Settle();
    frmEdit& e = OpenToAdd();
    EXPECT_EQ(e.Combo1(0).Text(), "Reels");
    EXPECT_EQ(e.Combo1(2).Text(), "Spools");

    // A new entry whose id is beyond 16 bits is listed and chosen at once.
    const struct {
        int list;
        // Points to the whole button array, so the loop can press button 0, the add button, of
        // whichever picker the row names.
        ControlArray<ctlGoldButton>* pickers;
        const char* name;
        const char* table;
    } cases[] = {
        {0, &e.cmdPlatform, "Wire", "select idplatform from platform where nmplatform = 'Wire'"},
        {2, &e.cmdType, "Loops", "select idtype from type where nmtype = 'Loops'"},
        {4, &e.cmdMediatype, "Cassette", "select idmediatype from mediatype where nmmediatype = 'Cassette'"},
    };
    // The order of the rows matters. "Wire" becomes the chosen platform, and "Loops" is then added
    // below it, since a type can only be added while a platform is chosen.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogScript script;
        script.answerText(QString::fromLatin1(c.name));
        Click((*c.pickers)(0));
        EXPECT_EQ(script.count(), 1);
        ComboBox& list = e.Combo1(c.list);
        EXPECT_EQ(list.Text(), c.name);
        // Stops here if nothing is chosen, because the next lines use the index to read the
        // entry's id.
        ASSERT_GE(list.ListIndex(), 0);
        // 32767 is the largest signed 16-bit number. The ids inserted at the start are above it,
        // so the new ones are expected to be as well.
        EXPECT_GT(list.ItemData(list.ListIndex()), 32767);
        EXPECT_EQ(QString::number(list.ItemData(list.ListIndex())), Scalar(QString::fromLatin1(c.table)));
    }
}

// Renames a vendor and deletes a platform, and checks both the lists and the tables. The extra
// platform has a vendor, so the dependent list has an entry that can be seen to stay.
TEST_F(TitleEditorTest, RenameAndDeleteActOnTheChosenEntry)
{
    StartForEditor({"INSERT INTO platform (idplatform, nmplatform, visible) VALUES (6, 'Tapes', True)",
           "INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (6, 'Tape Co', 6)"});
    frmEdit& e = OpenToAdd();
    Choose(e.Combo1(0), "Audio");
    Choose(e.Combo1(1), "Queen");
    {
        DialogScript script;
        script.answerText("Queen + Adam");
        Click(e.cmdVendor(1));
        EXPECT_EQ(script.count(), 1);
    }
    EXPECT_EQ(e.Combo1(1).Text(), "Queen + Adam");
    // Asked by id, which shows that the existing vendor was renamed and no second one was added.
    EXPECT_EQ(Scalar("select nmvendor from vendor where idvendor = 1"), "Queen + Adam");

    // Deleting the chosen platform leaves no platform chosen; the dependent
    // lists keep the deleted platform's entries.
    Choose(e.Combo1(0), "Tapes");
    {
        DialogScript script;
        // Deleting asks for confirmation first; this is the answer that lets it go on.
        script.answer(vbYes);
        Click(e.cmdPlatform(2));
        EXPECT_EQ(script.count(), 1);
    }
    EXPECT_EQ(e.Combo1(0).ListIndex(), -1);
    EXPECT_EQ(Entries(e.Combo1(0)).indexOf("Tapes"), -1);
    EXPECT_EQ(Entries(e.Combo1(1)), QStringList{"Tape Co"});
    EXPECT_EQ(Count("select * from platform where idplatform = 6"), 0);
}

TEST_F(TitleEditorTest, PickerWithoutItsSelectionDoesNothing)
{
    // The platform is deleted again so that it is not offered. Its insert matters for the id that
    // "Bigger" receives further down.
    StartForEditor({"INSERT INTO platform (idplatform, nmplatform) VALUES (40000, 'Big')",
           "DELETE FROM platform WHERE idplatform = 40000"});
    Main().TV1.SetSelectedItem(&Main().TV1.Nodes()("root"));
    frmEdit& e = OpenToAdd();
    // No platform chosen: rename, delete and the dependent adds ask nothing
    // (the script fails the test on any box).
    DialogScript script;
    // Vendors, types and specific kinds each belong to an entry chosen in another list, so adding
    // one is refused silently as long as that choice is missing.
    Click(e.cmdPlatform(1));
    Click(e.cmdPlatform(2));
    Click(e.cmdVendor(0));
    Click(e.cmdType(0));
    Click(e.cmdSpecific(0));
    EXPECT_EQ(script.count(), 0);

    // A new id beyond 16 bits is stored and offered.
    script.answerText("Bigger");
    // Adding a platform depends on no other choice, so this click does ask, and its answer is
    // queued only now.
    Click(e.cmdPlatform(0));
    EXPECT_EQ(Count("select * from platform where nmplatform = 'Bigger'"), 1);
    EXPECT_EQ(e.Combo1(0).Text(), "Bigger");
}

// ---- Keys ----

TEST_F(TitleEditorTest, KeyReleaseActsOnlyAfterAPressInTheBoxes)
{
    StartForEditor();
    frmEdit& e = OpenToAdd();
    {
        DialogScript script;
        // The input box is cancelled, so no medium is added and the focus can go back to the
        // editor.
        script.cancelInput();
        Click(e.cmdMediatype(0));
        // The Enter that closed the input box is released in the title box.
        e.txtTitle.SetFocus();
        // Sends a release without a press. If it counted, Enter would run OK and raise messages,
        // and Escape would close the editor.
        QTest::keyRelease(e.txtTitle.widget(), Qt::Key_Return);
        QTest::keyRelease(e.txtTitle.widget(), Qt::Key_Escape);
        Settle();
        EXPECT_EQ(script.count(), 1);
        EXPECT_TRUE(EditorOpen());
    }
    // A whole key press in the box acts: Enter runs OK, which refuses an
    // empty title (the platform folder listed first preselected Audio).
    DialogScript script;
    // Four answers, for title, vendor, type and specific kind. The preselected platform is the one
    // choice that gives no message.
    for (int i = 0; i < 4; ++i)
        script.answer(vbOK);
    Key(e.txtTitle, Qt::Key_Return);
    ASSERT_EQ(script.count(), 4);
    EXPECT_EQ(script.boxes().first().prompt, "You forgot to enter a title for the cd.");
    EXPECT_TRUE(EditorOpen());
}

TEST_F(TitleEditorTest, EscapeClosesFromTheBoxesButNotFromALists)
{
    StartForEditor();
    // Covers the three text boxes and one of the lists, each in an editor opened anew.
    for (const char* boxName : {"txtTitle", "Text2", "Memo", "Combo1"}) {
        SCOPED_TRACE(boxName);
        frmEdit& e = OpenToAdd();
        const QString name = QString::fromLatin1(boxName);
        // The branches have different control types, so each is cast to Control to give the
        // expression a single type.
        Control& c = name == "txtTitle" ? static_cast<Control&>(e.txtTitle)
            : name == "Text2"           ? static_cast<Control&>(e.Text2)
            : name == "Memo"            ? static_cast<Control&>(e.Memo)
                                        : static_cast<Control&>(e.Combo1(5));
        Key(c, Qt::Key_Escape);
        // Escape leaves the editor open only when pressed in the list.
        EXPECT_EQ(EditorOpen(), name == "Combo1");
        if (EditorOpen())
            Forms::Unload(e);
        Settle();
    }
}

// Enter in the other boxes runs OK; here it must add a CR LF to the text and leave the editor
// open.
TEST_F(TitleEditorTest, EnterInTheMemoIsALineBreak)
{
    StartForEditor();
    frmEdit& e = OpenToAdd();
    Type(e.Memo, "one");
    Key(e.Memo, Qt::Key_Return);
    Type(e.Memo, "two");
    EXPECT_EQ(e.Memo.Text(), "one\r\ntwo");
    EXPECT_TRUE(EditorOpen());
}

// ---- Closing ----

TEST_F(TitleEditorTest, CancelAfterAPickerAddRefreshesTheViewsAndKeepsTheTitle)
{
    StartForEditor();
    SelectFolder("root");
    Settle();
    // Title 2 is made the selected and current one, so that it can be recognised after the list
    // has been reloaded.
    SelectTitleItem(2);
    gCurrentTitleId = 2;
    const int titles = Count("select * from title");
    frmEdit& e = OpenToAdd();
    Choose(e.Combo1(0), "Audio");
    {
        DialogScript script;
        script.answerText("Bootlegs");
        // The new type goes below Audio, chosen above; without a platform this button would ask
        // nothing.
        Click(e.cmdType(0));
    }
    Type(e.txtTitle, "Never saved");
    Click(e.cmdCancel);
    Settle();
    EXPECT_FALSE(EditorOpen());
    EXPECT_EQ(Count("select * from title"), titles);
    // the new type's folder is in the rebuilt tree, the list was reloaded
    EXPECT_NE(Main().TV1.Nodes().Find(QStringLiteral("key1key%1").arg(Scalar("select idtype from type where nmtype = 'Bootlegs'"))),
              nullptr);
    // Both flags are cleared again once the tree and the list have been refreshed, even though the
    // title itself was cancelled.
    EXPECT_FALSE(gTreeChanged);
    EXPECT_FALSE(gListChanged);
    ASSERT_NE(Main().ListView1.SelectedItem(), nullptr);
    // Reloading replaces the rows, so the selection has to be put back on the title that was
    // current.
    EXPECT_EQ(Main().ListView1.SelectedItem()->Tag(), "2");
}

TEST_F(TitleEditorTest, OpenedFromTheListThroughTheKeys)
{
    StartForEditor();
    SelectFolder("key1");
    Settle();
    ListView& list = Main().ListView1;
    ASSERT_GE(list.ListItems().Count(), 1);
    list.SetSelectedItem(&list.ListItems()(1));
    list.SetFocus();
    // the window's activation, and with it the focus, arrives through the event queue
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.HasFocus(); }, 2000));
    Settle();

    // Enter opens the selected title; Esc in its title box closes it again.
    QString caption, title;
    // Set up before the key press, so that it runs from the event loop when the editor is open. If
    // there is no editor it does nothing, and the empty caption fails the check below.
    QTimer::singleShot(0, qApp, [&] {
        if (!EditorOpen())
            return;
        // Kept in local variables, because the editor is already closed when they are compared.
        caption = Editor().Caption();
        title = Editor().txtTitle.Text();
        // If Escape does not close the window, the lines below unload it, so the test can go on to
        // its checks.
        Key(Editor().txtTitle, Qt::Key_Escape);
        if (EditorOpen())
            Forms::Unload(Editor());
    });
    QTest::keyClick(list.widget(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(caption, "Edit Title");
    EXPECT_EQ(title, "A Night at the Opera");
    EXPECT_FALSE(EditorOpen());
    // Opening and closing the editor must leave the main window with its normal pointer.
    EXPECT_EQ(Main().MousePointer(), vbArrow);
}

} // namespace
