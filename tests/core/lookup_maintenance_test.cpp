/*
 * Drives the five lookup maintenance routines against a real catalogue in a temporary folder and
 * checks the dialogs they show, the rows they leave and the change flags they set. A table of
 * routines feeds one parameterised fixture, so the same scenarios run for each routine, and plain
 * fixture tests cover cases that need one particular table. Each test queues its answers in a
 * DialogScript, calls the routine, then compares the recorded boxes, the LookupResult and fresh
 * queries through gDatabase. The routines and the helpers share the global database, flags and
 * name limits, so these are reset and refilled around each test.
 */
#include "core/catalog_db.h"
#include "core/lookup_maintenance.h"
#include "core/shared_state.h"
#include "platform/runtime/dialogs.h"

#include "support/catalog_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup, and QString belongs to the global
// namespace. Inside the unnamed namespace below it would not be found, and a failed comparison
// would print the string in a generic form.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// One routine with the texts it must show, the entry of the test catalogue
// that three titles use, and the change flags it must set.
struct Routine {
    // Printed for a failing parameter and used as the suffix of the test name, so it must be
    // unique and hold only letters, digits or underscores.
    const char* label;
    // The shared signature is what lets one test body drive each routine. The int32_t is the
    // parent's id for an add and the entry's own id for a rename or delete.
    LookupResult (*maintain)(LookupAction, int32_t, const QString&);
    // An empty parentColumn means the table has no parent. The add test then checks the visible
    // column instead.
    QString table, idColumn, nameColumn, parentColumn;
    int32_t parentId;   // what an add is given
    // Must equal the size that SetUp passes for this table. The sizes run from 20 to 24 without
    // repeats, so a routine that used another table's limit would fail.
    int limit;          // the column size the test catalogue defines
    int32_t usedId;     // the entry that titles 3, 4 and 5 use
    QString usedName;
    // Empty when there is nothing to check. For platform, UNION ALL makes type 3 and vendor 3 both
    // count.
    QString childrenSql; // lookup rows below the used entry that must survive its deletion
    QString addTitle, addDefault, addPrompt, renameTitle, renamePrompt;
    // Fragments that go around the quoted name and the count, so their leading and trailing spaces
    // matter. An empty invalidIdText means that only the title of the refusal is checked.
    QString confirmText, countWith, countMeans, refusalTitle, refusalText, invalidIdText;
    // OnWrite applies to both add and rename. A false is checked as strictly as a true: the flag
    // must then stay clear.
    bool treeOnWrite, listOnWrite, treeOnDelete, listOnDelete;
};

// Values follow the field order of Routine. A further row also needs its column size, its entry
// and a reference from titles 3 to 5 in SetUp, because the delete test expects exactly three
// titles per entry.
const Routine kRoutines[] = {
    {"platform", MaintainPlatform, "platform", "idplatform", "nmplatform", "", 0, 20, 6, "Laser Discs",
     "select * from type where idplatform = 6 union all select * from vendor where idplatform = 6",
     "Add platform", "New platform", "Please enter a name for this new platform:", "Rename platform",
     "Please enter a new name for this platform:", "Are you sure you want to delete the platform ",
     " CD-title(s) with platform ", "Deleting this platform means that ", "Unable to delete platform",
     "You didn't want the cd-title(s) deleted. As a consequence the platform will not be deleted.", "",
     true, false, true, true},
    {"type", MaintainType, "type", "idtype", "nmtype", "idplatform", 2, 21, 3, "Opera",
     "select * from specific where idtype = 3", "Add type", "New type", "Please enter a name for this new type:",
     "Rename type", "Please enter a new name for this type:", "Are you sure you want to delete the type ",
     " CD-title(s) with type ", "Deleting this type means that ", "Unable to delete type",
     "You didn't want the cd-title(s) deleted. As a consequence the type will not be deleted.",
     "An error occured when trying to delete type 0.", true, true, true, true},
    {"specific", MaintainSpecific, "specific", "idspecific", "nmspecific", "idtype", 1, 22, 3, "Live", "",
     "Add specific item", "New specific item", "Please enter a name for this new specific item:",
     "Rename specific item", "Please enter a new name for this specific item:",
     "Are you sure you want to delete the specific item ", " CD-title(s) with specific item ",
     "Deleting this specific item means that ", "Unable to delete specific item",
     "You didn't want the cd-title(s) deleted. As a consequence the specific item will not be deleted.",
     "An error occured when trying to delete specific item 0.", false, true, false, true},
    {"vendor", MaintainVendor, "vendor", "idvendor", "nmvendor", "idplatform", 6, 23, 3, "D'Oyly Carte", "",
     "Add vendor", "New vendor", "Please enter a name for this new vendor:", "Rename vendor",
     "Please enter a new name for this vendor:", "Are you sure you want to delete the vendor ",
     " CD-title(s) with vendor ", "Deleting this vendor means that ", "Unable to delete vendor",
     "You didn't want the cd-title(s) deleted. As a consequence the vendor will not be deleted.",
     "An error occured when trying to delete vendor 0.", false, true, false, true},
    {"mediatype", MaintainMediatype, "mediatype", "idmediatype", "nmmediatype", "iddevicetype", 1, 24, 2, "DVD",
     "", "Add mediatype", "New mediatype", "Please enter a name for this new mediatype:", "Rename mediatype",
     "Please enter a new name for this mediatype:", "Are you sure you want to delete the mediatype ",
     " CD-title(s) with mediatype ", "Deleting this mediatype means that ", "Unable to delete mediatype",
     "You didn't want the cd-title(s) deleted. As a consequence the mediatype will not be deleted.",
     "An error occured when trying to delete mediatype 0.", false, false, false, false},
};

// Found through the namespace of Routine. Without it GoogleTest would describe a parameter by its
// raw bytes.
void PrintTo(const Routine& r, std::ostream* os)
{
    *os << r.label;
}

// Counts by walking to the end, so the result does not depend on a record count reported by the
// recordset. An empty result gives 0.
int Rows(const QString& sql)
{
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(sql);
    int n = 0;
    for (; !rs->Eof(); rs->MoveNext())
        ++n;
    return n;
}

// Looks at the first row only. A missing row yields a marker text, so the comparison fails with a
// readable value instead of reading past the end.
Variant Value(const QString& sql, const QString& field)
{
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(sql);
    return rs->Eof() ? Variant(QStringLiteral("<no row>")) : rs->Fields(field).Value();
}

QString Text(const QString& sql, const QString& field)
{
    return Value(sql, field).toString();
}

// A catalogue with the sample titles 1 and 2 and, on platform 6, titles 3 to
// 5 that share type 3, specific 3, vendor 3 and media type 2, two tracks each.
class LookupCatalog : public ::testing::Test {
protected:
    // The order matters: old shared state is cleared first, the file must exist before it is
    // opened, and the inserts need the open database.
    void SetUp() override
    {
        ResetSharedState();
        catalog::SchemaOptions sizes;
        sizes.platformSize = 20;
        sizes.typeSize = 21;
        sizes.specificSize = 22;
        sizes.vendorSize = 23;
        sizes.mediatypeSize = 24;
        fixture::MakeCatalog(folder.file("data.cdb"), fixture::TestPassword, sizes);
        gDatabase = fixture::OpenCatalog(folder.file("data.cdb"));
        fixture::AddSampleTitles(*gDatabase);
        // Parents precede their children: platform 6 before type 3 and vendor 3, and type 3 before
        // specific 3. The doubled quote is SQL's escape for the apostrophe, and this name also
        // tests quoting in the routines.
        const char* rows[] = {
            "INSERT INTO platform (idplatform, nmplatform) VALUES (6, 'Laser Discs')",
            "INSERT INTO type (idtype, nmtype, idplatform) VALUES (3, 'Opera', 6)",
            "INSERT INTO specific (idspecific, nmspecific, idtype) VALUES (3, 'Live', 3)",
            "INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (3, 'D''Oyly Carte', 6)",
            "INSERT INTO mediatype (idmediatype, nmmediatype, iddevicetype) VALUES (2, 'DVD', 1)",
        };
        for (const char* row : rows)
            gDatabase->Execute(QString::fromUtf8(row));
        // Both %1 marks receive the same number, so title 3 is named 'Mikado 3'. All three titles
        // refer to the same five entries, which gives each routine a count of 3.
        for (int idcd = 3; idcd <= 5; ++idcd) {
            gDatabase->Execute(QStringLiteral("INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, "
                                              "idspecific, idmediatype, iddevicetype) VALUES (%1, 'Mikado %1', 1, "
                                              "3, 6, 3, 3, 2, 1)")
                                   .arg(idcd));
            // Adds six tracks in total. With the three of the sample titles this makes the 9 that
            // a later test expects.
            for (int track = 0; track < 2; ++track)
                gDatabase->Execute(QStringLiteral("INSERT INTO Tracks VALUES (%1, %2, 'Act %2')").arg(idcd).arg(track));
        }
        // Has to follow the opening of the catalogue and precede any call of a routine, since the
        // tests expect the limits to match the sizes chosen above.
        ReadFieldSizes();
    }
    // Runs before the fixture's members are destroyed, so the shared state is reset while the
    // folder still exists.
    void TearDown() override { ResetSharedState(); }

    // GoogleTest builds a new fixture object for each test, so no test sees the rows another one
    // changed.
    TempFolder folder;
};

// Six scenarios run for five routines, which makes 30 tests, each with its own catalogue.
class EveryRoutine : public LookupCatalog, public ::testing::WithParamInterface<Routine> {
protected:
    const Routine& r() const { return GetParam(); }
    QString entrySql(int32_t id) const
    {
        // For type and id 3 this gives "select * from type where idtype = 3".
        return QStringLiteral("select * from %1 where %2 = %3").arg(r().table, r().idColumn).arg(id);
    }
    QString nameOf(int32_t id) const { return Text(entrySql(id), r().nameColumn); }
    int entries() const { return Rows(QStringLiteral("select * from ") + r().table); }
    // The flags are globals that keep their value between calls. A test that has already made a
    // successful write must clear them before it checks a later step.
    void expectFlags(bool tree, bool list) const
    {
        EXPECT_EQ(gTreeChanged, tree);
        EXPECT_EQ(gListChanged, list);
    }
    QString lengthNote() const { return QStringLiteral("\r\n(Max. length = %1)").arg(r().limit); }
};

TEST_P(EveryRoutine, AddAsksForTheNameOrTakesTheGivenOne)
{
    DialogScript boxes;
    // The answer must be queued before the call, because the input box takes it while the routine
    // is running. The spaces around the name show that it is trimmed.
    boxes.answerText(QStringLiteral("  Guns N' Roses  "));
    const LookupResult asked = r().maintain(LookupAdd, r().parentId, QString());

    // An assertion that stops the test, since the record of the last box is read next.
    ASSERT_EQ(boxes.count(), 1);
    const DialogRecord& box = boxes.last();
    EXPECT_EQ(box.kind, DialogRecord::Kind::InputBox);
    EXPECT_EQ(box.title, r().addTitle);
    EXPECT_EQ(box.defaultText, r().addDefault);
    EXPECT_EQ(box.prompt, r().addPrompt + lengthNote());

    ASSERT_TRUE(asked.written());
    EXPECT_EQ(asked.name, QStringLiteral("Guns N' Roses"));
    const int32_t id = asked.id;
    // The new id must lie above the used entry's, so it cannot have overwritten or reused that
    // one.
    EXPECT_GT(id, r().usedId);
    EXPECT_EQ(nameOf(id), QStringLiteral("Guns N' Roses"));
    if (!r().parentColumn.isEmpty()) {
        EXPECT_EQ(Text(entrySql(id), r().parentColumn), QString::number(r().parentId));
    } else {
        EXPECT_TRUE(CBool(Value(entrySql(id), QStringLiteral("visible"))));
    }
    expectFlags(r().treeOnWrite, r().listOnWrite);

    // A given name is taken as it is (trimmed), without a box; twins are allowed.
    const LookupResult given = r().maintain(LookupAdd, r().parentId, QStringLiteral(" Guns N' Roses"));
    // Still 1: the count covers the whole script, so the second add opened no box.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(given.written());
    EXPECT_NE(given.id, id);
    EXPECT_EQ(nameOf(given.id), QStringLiteral("Guns N' Roses"));
    EXPECT_EQ(given.name, QStringLiteral("Guns N' Roses"));
}

TEST_P(EveryRoutine, NamesAreCheckedAgainstTheColumnSize)
{
    DialogScript boxes;
    // Exactly as long as the column, for example 20 characters for platform. This tests the
    // boundary: 20 must pass and 21 must be refused.
    const QString exact(r().limit, QLatin1Char('x'));
    EXPECT_EQ(r().maintain(LookupAdd, r().parentId, exact).name, exact);
    // The accepted add may have set the flags. They are cleared, and the entries counted after it,
    // so that the checks at the end see only the refused calls.
    gTreeChanged = gListChanged = false;
    const int before = entries();

    boxes.answer(vbOK);
    EXPECT_TRUE(r().maintain(LookupAdd, r().parentId, exact + QLatin1Char('x')).isEmpty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("Name is too long! Maximum length is %1.").arg(r().limit));
    EXPECT_EQ(boxes.last().icon, vbCritical);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Corvale"));

    // A rename that is too long is refused the same way and keeps the old name.
    boxes.answerText(exact + QStringLiteral("yy")).answer(vbOK);
    // Uses two answers: the text two characters over the limit, then OK for the error message.
    EXPECT_TRUE(r().maintain(LookupRename, r().usedId, r().usedName).isEmpty());
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("Name is too long! Maximum length is %1.").arg(r().limit));
    EXPECT_EQ(nameOf(r().usedId), r().usedName);

    EXPECT_EQ(entries(), before);
    expectFlags(false, false);
}

TEST_P(EveryRoutine, RenameAsksWithTheCurrentNameAndWritesOnlyAChange)
{
    DialogScript boxes;
    // Cancelled, blank and unchanged answers write nothing and say nothing.
    boxes.cancelInput().answerText(QStringLiteral("   ")).answerText(QStringLiteral(" ") + r().usedName);
    // Each call takes the next queued answer. Exactly three boxes afterwards means that none of
    // the calls added a message of its own.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(r().maintain(LookupRename, r().usedId, r().usedName).isEmpty());
    ASSERT_EQ(boxes.count(), 3);
    const DialogRecord& box = boxes.last();
    EXPECT_EQ(box.title, r().renameTitle);
    EXPECT_EQ(box.defaultText, r().usedName);
    EXPECT_EQ(box.prompt, r().renamePrompt + lengthNote());
    expectFlags(false, false);

    // Case counts as a change.
    boxes.answerText(r().usedName.toLower());
    // The third argument is the current name, used as the default text and to detect a change.
    // "Opera" to "opera" must therefore be written.
    const LookupResult renamed = r().maintain(LookupRename, r().usedId, r().usedName);
    EXPECT_TRUE(renamed.written());
    EXPECT_EQ(renamed.id, r().usedId);
    EXPECT_EQ(renamed.name, r().usedName.toLower());
    EXPECT_EQ(nameOf(r().usedId), r().usedName.toLower());
    expectFlags(r().treeOnWrite, r().listOnWrite);
}

TEST_P(EveryRoutine, DeletingAnEntryWithTitlesAsksTwiceAndTakesTheTitlesAlong)
{
    DialogScript boxes;
    const int childrenBefore = r().childrenSql.isEmpty() ? 0 : Rows(r().childrenSql);
    const QString quoted = QLatin1Char('"') + r().usedName + QLatin1Char('"');
    // For vendor this starts: Found 3 CD-title(s) with vendor "D'Oyly Carte". The count appears
    // three times and must be the same each time.
    const QString question = QStringLiteral("Found 3") + r().countWith + quoted + QStringLiteral(".\r\n")
        + r().countMeans + QStringLiteral("3 CD-title(s) will be deleted too!\r\n")
        + QStringLiteral("Do you want to delete the 3 CD-title(s) as well?");

    // No to the second question: the refusal, and nothing is deleted.
    boxes.answer(vbYes).answer(vbNo).answer(vbOK);
    // Three boxes are expected: the confirmation, the question about the titles and the refusal.
    // The answers are queued in that order.
    EXPECT_TRUE(r().maintain(LookupDelete, r().usedId, r().usedName).isEmpty());
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.boxes()[0].prompt, r().confirmText + quoted + QStringLiteral("?"));
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Confirm Delete"));
    EXPECT_EQ(boxes.boxes()[0].buttons, vbYesNoCancel | vbQuestion);
    EXPECT_EQ(boxes.boxes()[1].prompt, question);
    EXPECT_EQ(boxes.boxes()[1].title, QStringLiteral("Found related CD-tile(s) in Corvale's Database!"));
    EXPECT_EQ(boxes.boxes()[1].buttons, vbYesNoCancel | vbExclamation);
    EXPECT_EQ(boxes.boxes()[2].prompt, r().refusalText);
    EXPECT_EQ(boxes.boxes()[2].title, r().refusalTitle);
    EXPECT_EQ(boxes.boxes()[2].icon, vbInformation);
    EXPECT_EQ(Rows(entrySql(r().usedId)), 1);
    EXPECT_EQ(Rows(QStringLiteral("select * from title")), 5);
    expectFlags(false, false);

    // Yes to both: the three titles with their tracks, then the entry.
    boxes.answer(vbYes).answer(vbYes);
    // The same entry can be used again because the refused attempt left it and its titles in
    // place.
    EXPECT_TRUE(r().maintain(LookupDelete, r().usedId, r().usedName).deleted());
    EXPECT_EQ(Rows(entrySql(r().usedId)), 0);
    EXPECT_EQ(Rows(QStringLiteral("select * from title where idcd >= 3")), 0);
    EXPECT_EQ(Rows(QStringLiteral("select * from Tracks where idcd >= 3")), 0);
    EXPECT_EQ(Rows(QStringLiteral("select * from title")), 2);
    // Of the 9 tracks, the six of titles 3 to 5 are gone and the three of the sample titles
    // remain.
    EXPECT_EQ(Rows(QStringLiteral("select * from Tracks")), 3);
    if (!r().childrenSql.isEmpty()) {
        // Lookup rows below the entry are kept. After platform 6 is deleted, type 3 and vendor 3
        // still refer to it.
        EXPECT_EQ(Rows(r().childrenSql), childrenBefore);
    }
    expectFlags(r().treeOnDelete, r().listOnDelete);
}

TEST_P(EveryRoutine, DeletingAnUnusedEntryAsksOnce)
{
    DialogScript boxes;
    // The name is given, so this add opens no box and the count below covers the deletion alone.
    const int32_t id = r().maintain(LookupAdd, r().parentId, QStringLiteral("Spare")).id;
    gTreeChanged = gListChanged = false;
    boxes.answer(vbYes);
    EXPECT_TRUE(r().maintain(LookupDelete, id, QStringLiteral("Spare")).deleted());
    // No title uses the new entry, so the second question is left out.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(Rows(entrySql(id)), 0);
    expectFlags(r().treeOnDelete, r().listOnDelete);
}

TEST_P(EveryRoutine, DeletingWithoutAValidIdIsRefusedBeforeAsking)
{
    DialogScript boxes;
    const int before = entries();
    boxes.answer(vbOK);
    // Only an OK is queued: id 0 must lead straight to a message, without a confirmation first.
    EXPECT_TRUE(r().maintain(LookupDelete, 0, QStringLiteral("Nothing")).isEmpty());
    ASSERT_EQ(boxes.count(), 1);
    if (r().invalidIdText.isEmpty()) {
        EXPECT_EQ(boxes.last().title, QStringLiteral("Unable to delete platform"));
    } else {
        EXPECT_EQ(boxes.last().prompt, r().invalidIdText);
        EXPECT_EQ(boxes.last().icon, vbCritical);
    }
    EXPECT_EQ(entries(), before);
    expectFlags(false, false);
}

// The label ends each test name, as in Lookups/EveryRoutine.DeletingAnUnusedEntryAsksOnce/vendor,
// so a single routine can be selected with a filter.
INSTANTIATE_TEST_SUITE_P(Lookups, EveryRoutine, ::testing::ValuesIn(kRoutines),
                         [](const ::testing::TestParamInfo<Routine>& info) { return std::string(info.param.label); });

TEST_F(LookupCatalog, BuiltInPlatformsCannotBeDeleted)
{
    // The same name is passed for each id, so the refusal has to depend on the id. A new script
    // per round restarts the box count at zero.
    for (int32_t id : {1, 3, 5}) {
        DialogScript boxes;
        boxes.answer(vbOK);
        EXPECT_TRUE(MaintainPlatform(LookupDelete, id, QStringLiteral("Audio")).isEmpty());
        ASSERT_EQ(boxes.count(), 1) << id;
        EXPECT_EQ(boxes.last().prompt, QStringLiteral("These folders cannot be deleted since they are a part of the "
                                                      "program.\r\nYou can however 'hide' this platform."));
        EXPECT_EQ(boxes.last().title, QStringLiteral("Unable to delete platform"));
        EXPECT_EQ(boxes.last().icon, vbInformation);
    }
    EXPECT_EQ(Rows(QStringLiteral("select * from platform")), 6);
    EXPECT_FALSE(gTreeChanged);
}

TEST_F(LookupCatalog, DeclinedConfirmationDeletesNothing)
{
    // Cancel must act like No. A single box shows that the question about the titles is not
    // reached.
    for (int answer : {vbNo, vbCancel}) {
        DialogScript boxes;
        boxes.answer(answer);
        EXPECT_TRUE(MaintainVendor(LookupDelete, 3, QStringLiteral("D'Oyly Carte")).isEmpty());
        EXPECT_EQ(boxes.count(), 1);
    }
    EXPECT_EQ(Rows(QStringLiteral("select * from vendor where idvendor = 3")), 1);
    EXPECT_EQ(Rows(QStringLiteral("select * from title")), 5);
}

TEST_F(LookupCatalog, AFailedDeletionLeavesTitlesAndTracksAsTheyWere)
{
    // The titles go first; the entry's own delete then fails.
    gDatabase->Execute(QStringLiteral("DROP TABLE type"));
    DialogScript boxes;
    // Yes to both questions lets the deletion start, and the last OK closes the error message.
    boxes.answer(vbYes).answer(vbYes).answer(vbOK);
    EXPECT_TRUE(MaintainType(LookupDelete, 3, QStringLiteral("Opera")).isEmpty());
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.last().icon, vbCritical);
    // All 5 titles and 9 tracks must still be there, so the removal of titles 3 to 5 may not
    // outlast the failure of the later step.
    EXPECT_EQ(Rows(QStringLiteral("select * from title")), 5);
    EXPECT_EQ(Rows(QStringLiteral("select * from Tracks")), 9);
    EXPECT_FALSE(gTreeChanged);
    EXPECT_FALSE(gListChanged);
}

TEST_F(LookupCatalog, EngineErrorsAreReportedAndWriteNothing)
{
    DialogScript boxes;
    // Renaming an entry that no longer exists.
    boxes.answerText(QStringLiteral("Pop")).answer(vbOK);
    // Id 99 has no row, yet the name is asked for first. The error appears only when the change is
    // written.
    EXPECT_TRUE(MaintainType(LookupRename, 99, QStringLiteral("Gone")).isEmpty());
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("No current record."));
    EXPECT_EQ(boxes.last().icon, vbCritical);

    // A limit larger than the column: the engine refuses the new row.
    gMaxLenPlatform = 200;
    // The 30 characters pass the raised limit of 200 but not the column of 20, so the error has to
    // come from the insert itself.
    boxes.answer(vbOK);
    EXPECT_TRUE(MaintainPlatform(LookupAdd, 0, QString(30, QLatin1Char('p'))).isEmpty());
    EXPECT_EQ(boxes.last().icon, vbCritical);
    EXPECT_EQ(Rows(QStringLiteral("select * from platform")), 6);
    EXPECT_FALSE(gTreeChanged);
    EXPECT_FALSE(gListChanged);
}

TEST_F(LookupCatalog, OtherActionsDoNothing)
{
    DialogScript boxes;
    // Values that stand for none of the three actions must give an empty result, even with a valid
    // id and name.
    for (LookupAction action : {LookupAction(0), LookupAction(4)})
        EXPECT_TRUE(MaintainType(action, 3, QStringLiteral("Opera")).isEmpty());
    EXPECT_EQ(Rows(QStringLiteral("select * from type")), 3);
}

} // namespace
