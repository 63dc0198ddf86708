/*
 * Exercises recordsets, one-pass reads, transactions and schema changes against a small database
 * that each test makes for itself, so no rows pass from one test to the next. The usual path is to
 * fill the item table by SQL or addItems, open a set, move or edit through it, and then read the
 * result back through a second set or a count, so that what was stored is checked and not just
 * what the set shows. Expected failures are caught as engine error numbers, with 0 standing for no
 * error. Sets and databases are closed in a deliberate order where a test is about what is still
 * held.
 */
#include "dao_test_db.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace dao;

namespace {

// Reads the current record, so it raises the set's own error when there is none or when it has
// been deleted; some tests below rely on that.
QString name(Recordset& rs)
{
    return CStr(rs.Fields(QStringLiteral("name")));
}

} // namespace

TEST(Navigation, EmptySetHasNoCurrentRecord)
{
    TestDb t;
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select * from item"));
    EXPECT_TRUE(rs->Eof());
    EXPECT_TRUE(rs->Bof());
    EXPECT_EQ(rs->RecordCount(), 0);
    // The steps are member function pointers, so moves and edits go through one check: on an empty
    // set they must all raise the same number and text, and a step that returns quietly is a
    // failure.
    for (auto step : {&Recordset::MoveFirst, &Recordset::MoveLast, &Recordset::MoveNext, &Recordset::MovePrevious,
                      &Recordset::Edit, &Recordset::Delete}) {
        try {
            ((*rs).*step)();
            ADD_FAILURE();
        } catch (const RtError& e) {
            EXPECT_EQ(e.number(), err::NoCurrentRecord);
            EXPECT_EQ(e.description(), QStringLiteral("No current record."));
        }
    }
    EXPECT_EQ(EngineErrorOf([&] { rs->Fields(QStringLiteral("name")).Value(); }), err::NoCurrentRecord);
}

TEST(Navigation, WalksBothWaysAndCountsRowsAsTheyAreReached)
{
    TestDb t;
    t.addItems(5);
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select * from item order by id"));
    // Opening a set with rows already stands on the first one, which is why one row counts as
    // reached before any move.
    EXPECT_FALSE(rs->Bof());
    EXPECT_EQ(rs->RecordCount(), 1);
    rs->MoveNext();
    rs->MoveNext();
    EXPECT_EQ(name(*rs), QStringLiteral("n3"));
    EXPECT_EQ(rs->RecordCount(), 3);
    // MoveLast has to reach the remaining rows, so the count jumps from 3 to the full 5 here.
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_EQ(name(*rs), QStringLiteral("n5"));
    // Stepping off the last row is allowed and gives Eof; it is the next MoveNext, made from Eof,
    // that raises.
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(EngineErrorOf([&] { rs->MoveNext(); }), err::NoCurrentRecord);
    // From Eof one step back lands on the last row again, not on the one before it.
    rs->MovePrevious();
    EXPECT_EQ(name(*rs), QStringLiteral("n5"));
    rs->MoveFirst();
    // The front end mirrors this: a step back from the first row gives Bof while Eof stays false
    // because the set has rows, and one step forward returns to the first row.
    rs->MovePrevious();
    EXPECT_TRUE(rs->Bof());
    EXPECT_FALSE(rs->Eof());
    rs->MoveNext();
    EXPECT_EQ(name(*rs), QStringLiteral("n1"));
}

TEST(Navigation, RowsAreReadOnlyWhenReached)
{
    TestDb t;
    t.db->Execute(QStringLiteral("INSERT INTO item (name, note) VALUES ('good', 'g*')"));
    t.db->Execute(QStringLiteral("INSERT INTO item (name, note) VALUES ('bad', 'b[')"));
    // The second row's pattern is malformed: only reaching that row can fail.
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select * from item where name like note order by id"));
    // Opening and reading the first row must succeed although the second cannot be evaluated; an
    // engine that fetched a row ahead would already have failed by now.
    EXPECT_EQ(name(*rs), QStringLiteral("good"));
    EXPECT_EQ(EngineErrorOf([&] { rs->MoveNext(); }), err::QueryExpressionSyntax);
}

TEST(Fields, JoinedColumnsAreNamedByTheirTableWhenNamesRepeat)
{
    TestDb t;
    t.db->Execute(QStringLiteral("INSERT INTO item (id, name) VALUES (7, 'seven')"));
    // The values go in by position, so 7 is the item the part belongs to and meets the join
    // condition with the item above.
    t.db->Execute(QStringLiteral("INSERT INTO part VALUES (7, 1, 'first part')"));
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select * from item, part where item.id = part.item"));
    EXPECT_EQ(rs->Fields(QStringLiteral("item.name")).Value(), Variant("seven"));
    // Lookup ignores case, while Name() gives the qualified name in the table's own spelling,
    // whatever case was asked for.
    EXPECT_EQ(rs->Fields(QStringLiteral("PART.NAME")).Value(), Variant("first part"));
    EXPECT_EQ(rs->Fields(QStringLiteral("Part.Name")).Name(), QStringLiteral("part.name"));
    EXPECT_EQ(CLng(rs->Fields(QStringLiteral("ID"))), 7);   // unique: the bare name
    EXPECT_EQ(CLng(rs->Fields(QStringLiteral("item.id"))), 7);
    try {
        rs->Fields(QStringLiteral("name"));   // ambiguous
        ADD_FAILURE();
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), err::ItemNotFound);
        EXPECT_EQ(e.description(), QStringLiteral("Item not found in this collection."));
    }
    // A row of a join is made of two tables, so the set refuses to be edited from the start,
    // before any field is touched.
    EXPECT_FALSE(rs->Updatable());
    EXPECT_EQ(EngineErrorOf([&] { rs->Edit(); }), err::ReadOnly);
}

// Each case assigns one value to one field of a new row. The conversion happens on assignment, so
// a refusal shows there and not in Update.
TEST(Fields, ValuesAreConvertedToTheColumnOrRefused)
{
    TestDb t;
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("item"));
    struct Case {
        const char* field;
        Variant value;
        int error;          // 0: accepted
        Variant stored;     // as read back
    };
    // The limits are tried from both sides: qty holds one unsigned byte, so 256 and -1 overflow;
    // small holds 16 signed bits, so -32768 fits and 40000 does not; name takes 10 characters and
    // refuses 11. True becomes -1 in a number column, and an empty text is no number at all.
    const Case cases[] = {
        {"qty", Variant("12"), 0, Variant(uint8_t(12))},
        {"qty", Variant(2.5), 0, Variant(uint8_t(2))},              // halves to even
        {"qty", Variant(""), err::DataTypeConversion, {}},
        {"qty", Variant(int32_t(256)), err::NumericOverflow, {}},
        {"qty", Variant(int32_t(-1)), err::NumericOverflow, {}},
        {"small", Variant(int32_t(-32768)), 0, Variant(int16_t(-32768))},
        {"small", Variant(int32_t(40000)), err::NumericOverflow, {}},
        {"big", Variant("abc"), err::DataTypeConversion, {}},
        {"big", Variant(true), 0, Variant(int32_t(-1))},
        {"ratio", Variant("1.5"), 0, Variant(1.5f)},
        {"flag", Variant(int32_t(0)), 0, Variant(false)},
        {"day", Variant::fromDate(QDate(2024, 2, 29)), 0, Variant::fromDate(QDate(2024, 2, 29))},
        {"day", Variant("not a day"), err::DataTypeConversion, {}},
        {"name", Variant(int32_t(42)), 0, Variant("42")},
        {"name", Variant("12345678901"), err::FieldTooSmall, {}},
        {"name", Variant("1234567890"), 0, Variant("1234567890")},
        {"name", Variant::Null(), 0, Variant::Null()},
        {"name", Variant(""), 0, Variant("")},
        {"name", Variant(QString(QChar(0))), 0, Variant(QString(QChar(0)))},
        {"id", Variant(int32_t(99)), err::FieldCannotBeUpdated, {}},
    };
    // One set serves all cases, so each must leave it without a pending row, by Update or by
    // CancelUpdate.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.value.toString().toStdString());
        rs->AddNew();
        const int got = EngineErrorOf([&] { rs->Fields(QString::fromUtf8(c.field)) = c.value; });
        EXPECT_EQ(got, c.error);
        if (got) {
            // A refused assignment leaves the new row pending; dropping it here also keeps refused
            // cases out of the row count at the end.
            rs->CancelUpdate();
            continue;
        }
        // The counter is known while the row is still pending, and it is taken now because it is
        // the key by which the stored row is found again.
        const int32_t id = CLng(rs->Fields(QStringLiteral("id")));
        rs->Update();
        // A second set is opened so that the value comes from the table and not from the edit
        // buffer of the set that wrote it.
        RecordsetPtr back = t.db->OpenRecordset(QStringLiteral("select * from item where id = %1").arg(id));
        const Variant v = back->Fields(QString::fromUtf8(c.field)).Value();
        // The type is compared on its own, so that the text "12" has to come back as a one-byte
        // number and not merely as something equal to 12.
        EXPECT_EQ(v.type(), c.stored.type());
        EXPECT_EQ(v, c.stored);
    }
    // Null, "" and a lone NUL are three different rows.
    RecordsetPtr kinds = t.db->OpenRecordset(QStringLiteral("select count(*) from item where name is null or name = ''"));
    EXPECT_EQ(CLng(kinds->Fields(0)), 8 + 1);   // seven rows of other fields and one Null, and one ""
}

// The rows of a set read whole are its cells as stored, which Value()
// converts: the same number or text, read in place; in the set's order, an
// edit stored as it was stored, a deleted row left out.
TEST(Rows, AreTheStoredCellsOfTheSetInItsOrder)
{
    TestDb t;
    // The values are chosen to be easily damaged: a letter of two bytes in UTF-8, a text that is a
    // single NUL, and a negative number too large for 32 bits. The day is left out and so stays
    // Null.
    t.db->Execute(QStringLiteral("INSERT INTO item (name, note, qty, big, ratio) VALUES (?, ?, ?, ?, ?)"),
                  Params{Variant(QString::fromUtf8("Caf\xc3\xa9")), Variant(QString(QChar(0))), Variant(int32_t(12)),
                         Variant(int64_t(-549755813889LL)), Variant(1.5)});
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select * from item"));
    struct Case {
        const char* field;
        StoredCell::Kind kind;
        long long whole;
        double real;
        QString text;
    };
    const Case cases[] = {
        {"name", StoredCell::Text, 0, 0, QString::fromUtf8("Caf\xc3\xa9")},
        {"note", StoredCell::Text, 0, 0, QString(QChar(0))},
        {"qty", StoredCell::Whole, 12, 0, {}},
        {"big", StoredCell::Whole, -549755813889LL, 0, {}},
        {"ratio", StoredCell::Real, 0, 1.5, {}},
        {"day", StoredCell::Null, 0, 0, {}},
    };
    const RecordsetRows rows = rs->Rows();
    ASSERT_EQ(rows.Count(), 1);
    // Counts the calls of the reader. Without it the checks inside would pass unnoticed if no row
    // were handed over.
    int read = 0;
    rows.Read(0, 1, [&](const ReadRow& row) {
        ++read;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.field);
            const Field field = rs->Fields(QString::fromUtf8(c.field));
            // A cell is found by the field's index in the set, so field and cell are sure to mean
            // the same column.
            const StoredCell& cell = row.Cell(field.Index());
            EXPECT_EQ(cell.kind, c.kind);
            EXPECT_EQ(cell.whole, c.whole);
            EXPECT_EQ(cell.real, c.real);
            // The length has to come from the cell's byte count: the note is one NUL, and a
            // reading up to the terminator would give an empty text.
            EXPECT_EQ(QString::fromUtf8(cell.text, cell.bytes), c.text);
            EXPECT_EQ(row.Value(field.Index()), field.Value());
        }
    });
    EXPECT_EQ(read, 1);

    t.addItems(5);
    // The row inserted first has qty 12 and is left out by the condition, so this set holds n5
    // down to n1.
    RecordsetPtr items = t.db->OpenRecordset(QStringLiteral("select * from item where qty < 10 order by name desc"));
    items->Edit();
    items->Fields(QStringLiteral("qty")) = Variant(int32_t(7));
    items->Update();
    // Two steps lead from n5 over n4 to n3, which is the row deleted next.
    items->MoveNext();
    items->MoveNext();
    items->Delete();
    std::vector<std::pair<QString, long long>> seen;
    // Taken while the set still stands on the deleted row, and after the edit, so both changes
    // have to show in the rows.
    const RecordsetRows left = items->Rows();
    // The indexes belong to the columns and not to a record, so they can be asked for although the
    // current record is gone.
    const int name = items->Fields(QStringLiteral("name")).Index(), qty = items->Fields(QStringLiteral("qty")).Index();
    // The range reaches past both ends on purpose: it is cut to the rows there are, so -1 to 99
    // gives the four that remain.
    left.Read(-1, 99, [&](const ReadRow& row) {
        seen.emplace_back(QString::fromUtf8(row.Cell(name).text, row.Cell(name).bytes), row.Cell(qty).whole);
    });
    const std::vector<std::pair<QString, long long>> wanted = {
        {QStringLiteral("n5"), 7}, {QStringLiteral("n4"), 4}, {QStringLiteral("n2"), 2}, {QStringLiteral("n1"), 1}};
    EXPECT_EQ(seen, wanted);
    EXPECT_EQ(left.Count(), 4);
}

// Threads reading one set's rows at once each get them all, as one reader does.
TEST(Rows, ReadOnSeveralThreadsAtOnceAsOnOne)
{
    TestDb t;
    t.addItems(3000);
    // Many items share a qty, so name is needed as a second key to fix the order that the text
    // comparison below expects.
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select * from item order by qty, name"), dbOpenSnapshot);
    const RecordsetRows rows = rs->Rows();
    const int name = rs->Fields(QStringLiteral("name")).Index();
    // Joins the names of the rows from the first index up to, but not including, the second, so
    // neighbouring ranges can be put together without a gap or a double.
    auto names = [&](int64_t from, int64_t to) {
        QString all;
        rows.Read(from, to, [&](const ReadRow& row) { all += row.Value(name).toString() + QLatin1Char(','); });
        return all;
    };
    // Read on this thread before the others start, as the result they are measured against.
    const QString whole = names(0, rows.Count());
    // Sized before the threads start: each writes its own element, and the vector must not move
    // its elements meanwhile.
    std::vector<QString> parts(4);
    std::vector<std::thread> readers;
    // Four ranges of 750 rows cover the 3000: 0 to 750, 750 to 1500 and so on. The index is
    // captured by value since the loop goes on changing it.
    for (int k = 0; k < 4; ++k)
        readers.emplace_back([&, k] { parts[size_t(k)] = names(k * 750, (k + 1) * 750); });
    // The parts may be read only after all threads have ended.
    for (std::thread& r : readers)
        r.join();
    EXPECT_EQ(parts[0] + parts[1] + parts[2] + parts[3], whole);
    // Names are sorted as text, so n1200 follows n1000 directly, ahead of shorter names such as
    // n200.
    EXPECT_TRUE(whole.startsWith(QStringLiteral("n1000,n1200,")));
    EXPECT_EQ(whole.count(QLatin1Char(',')), 3000);
}

// A one-pass read gives every row of the statement, in order, with the
// values a recordset over it gives; a failing reader or statement leaves the
// database free for what follows.
TEST(ReadRows, GiveTheRowsARecordsetGivesAndLetGoOnFailure)
{
    TestDb t;
    t.addItems(300);
    // Gives one row among the 300 a non-ASCII text, a fraction and 4294967296, which needs more
    // than 32 bits; the other rows keep what addItems gave them.
    t.db->Execute(QStringLiteral("UPDATE item SET note = ?, ratio = 2.5, big = 4294967296 WHERE id = 7"),
                  Params{Variant(QString::fromUtf8("Caf\xc3\xa9"))});
    const QString sql = QStringLiteral("select id, name, note, qty, big, ratio, flag from item where id >= ? order by id desc");
    // This set stays open and is walked in step with the one-pass read, so both readings go on at
    // once in the same database.
    RecordsetPtr rs = t.db->OpenRecordset(sql, Params{Variant(int32_t(5))});
    int rows = 0;
    t.db->ReadRows(sql, Params{Variant(int32_t(5))}, [&](const ReadRow& row) {
        // A failed ASSERT inside the reader leaves only the reader, not the test; the counter is
        // then not advanced, and the total below fails as well.
        ASSERT_FALSE(rs->Eof());
        ASSERT_EQ(row.Count(), rs->FieldCount());
        for (int i = 0; i < row.Count(); ++i) {
            const Variant expected = rs->Fields(i).Value();
            EXPECT_EQ(row.Value(i).type(), expected.type()) << rows << " " << i;
            EXPECT_EQ(row.Value(i), expected) << rows << " " << i;
        }
        rs->MoveNext();
        ++rows;
    });
    // The ids run from 1 to 300 and the condition starts at 5, which leaves 296.
    EXPECT_EQ(rows, 296);
    EXPECT_TRUE(rs->Eof());
    rs->Close();

    // An error raised by the reader comes out of ReadRows with its own number, here 5.
    EXPECT_EQ(EngineErrorOf([&] {
                  t.db->ReadRows(QStringLiteral("select * from item"), {}, [](const ReadRow&) { Raise(5); });
              }),
              5);
    EXPECT_NE(EngineErrorOf([&] { t.db->ReadRows(QStringLiteral("select * from missing"), {}, [](const ReadRow&) {}); }),
              0);
    // A statement that gives no rows is refused as invalid here rather than carried out; changes
    // go through Execute.
    EXPECT_EQ(EngineErrorOf([&] { t.db->ReadRows(QStringLiteral("delete from item"), {}, [](const ReadRow&) {}); }),
              err::InvalidSql);
    // This is the proof that the failed reads let go: SQLite refuses to drop a table while a
    // statement on the same connection is still reading.
    t.db->Execute(QStringLiteral("DROP TABLE part"));
    t.db->Close();
}

// A statement read again after its table changed reads the table as it is
// now: its columns and their types, not those of the first reading.
TEST(ReadRows, AStatementReadAgainFollowsTheChangedTable)
{
    TestDb t;
    // The text stays the same through the whole test, so anything remembered under it from an
    // earlier reading would show as wrong columns or types.
    const QString sql = QStringLiteral("select * from kind where v = ?");
    const auto readOnce = [&](const Variant& value) {
        std::vector<Variant> cells;
        t.db->ReadRows(sql, Params{value}, [&](const ReadRow& row) {
            for (int i = 0; i < row.Count(); ++i)
                cells.push_back(row.Value(i));
        });
        return cells;
    };
    t.db->Execute(QStringLiteral("CREATE TABLE kind (v INTEGER)"));
    t.db->Execute(QStringLiteral("INSERT INTO kind (v) VALUES (7)"));
    ASSERT_EQ(readOnce(Variant(int32_t(7))), std::vector<Variant>{Variant(int32_t(7))});

    t.db->Execute(QStringLiteral("ALTER TABLE kind ADD COLUMN w SMALLINT"));
    t.db->Execute(QStringLiteral("UPDATE kind SET w = 3"));
    // The star now covers two columns, and each has the type of its declaration: 32 bits for
    // INTEGER, 16 for SMALLINT.
    EXPECT_EQ(readOnce(Variant(int32_t(7))), (std::vector<Variant>{Variant(int32_t(7)), Variant(int16_t(3))}));

    // The table comes back under the same name with v as text, so a reading that kept the old type
    // would give the number 7 instead of the text.
    t.db->Execute(QStringLiteral("DROP TABLE kind"));
    t.db->Execute(QStringLiteral("CREATE TABLE kind (v TEXT(5))"));
    t.db->Execute(QStringLiteral("INSERT INTO kind (v) VALUES ('7')"));
    const std::vector<Variant> text = readOnce(Variant(QStringLiteral("7")));
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].type(), Variant::Type::String);
    EXPECT_EQ(text[0], Variant(QStringLiteral("7")));
    t.db->Close();
}

// A field read as text into one buffer gives what its value gives as text,
// for every kind of cell, and leaves earlier copies of the buffer alone.
TEST(Fields, TextReadIntoABufferIsTheValueAsText)
{
    TestDb t;
    const QString insert = QStringLiteral(
        "INSERT INTO item (name, note, qty, small, big, ratio, flag, day, code) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The third row is later found by its code, and the codes differ because the table refuses
    // duplicates of them.
    const std::vector<Params> rows = {
        {Variant(QStringLiteral("Gr\u00fc\u00dfe")), Variant(QString(1000, QChar(u'x'))), Variant(uint8_t(200)),
         Variant(int16_t(-32768)), Variant(int64_t(4294967296LL)), Variant(0.1f), Variant(false),
         Variant::fromDate(QDate(2024, 2, 29)), Variant(int32_t(-7))},
        {Variant(QString()), Variant::Null(), Variant::Null(), Variant(int16_t(0)), Variant(int32_t(2147483647)),
         Variant::Null(), Variant(true), Variant::Null(), Variant(int32_t(0))},
        // a text stored in a number column, and a number in a text column
        {Variant(int32_t(42)), Variant(QStringLiteral("a\tb")), Variant(uint8_t(0)), Variant(int16_t(5)),
         Variant(QStringLiteral("abc")), Variant(2.5), Variant(true), Variant(1.75), Variant(int32_t(3))},
    };
    for (const Params& p : rows)
        t.db->Execute(insert, p);
    // "abc" in an INTEGER column and 42 in the text column stay as given.
    t.db->Execute(QStringLiteral("UPDATE item SET big = 'abc', name = 42 WHERE code = 3"));

    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select * from item order by id"));
    // The buffer begins with a long text so that a shorter value which failed to replace all of it
    // would leave a visible tail.
    QString text = QStringLiteral("something longer than most of the values");
    const auto readAll = [&](const char* when) {
        for (int f = 0; f < rs->FieldCount(); ++f) {
            SCOPED_TRACE(std::string(when) + " " + rs->Fields(f).Name().toStdString());
            // QString shares its data between copies, so this one points at the same characters as
            // the buffer. ReadText must detach before writing, or the copy would change with it.
            const QString kept = text;
            const QString before(kept.constData(), kept.size());   // a copy of its own
            rs->Fields(f).ReadText(text);
            EXPECT_EQ(text, rs->Fields(f).Value().toString());
            EXPECT_EQ(kept, before);
        }
    };
    for (int r = 0; r < int(rows.size()); ++r, rs->MoveNext())
        readAll("stored");
    rs->MoveFirst();
    // The same comparison is made with a pending edit and then with a new row, where the values
    // come from the edit and the defaults and not from a stored record.
    rs->Edit();
    rs->Fields(QStringLiteral("name")) = Variant(QStringLiteral("edited"));
    readAll("edited");
    rs->CancelUpdate();
    rs->AddNew();
    readAll("new");
    rs->CancelUpdate();
    rs->MoveLast();
    rs->MoveNext();
    EXPECT_EQ(EngineErrorOf([&] { rs->Fields(0).ReadText(text); }), err::NoCurrentRecord);
}

TEST(Editing, NewRowShowsItsCounterAndDefaultsBeforeItIsStored)
{
    TestDb t;
    // No row has id 0, so the set is empty; AddNew needs no current record.
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select * from item where id = 0"));
    rs->AddNew();
    // The counter is given out by AddNew itself, which lets a caller use the id before the row
    // exists in the table.
    const int32_t first = CLng(rs->Fields(QStringLiteral("id")));
    EXPECT_EQ(rs->EditMode(), dbEditAdd);
    EXPECT_EQ(rs->Fields(QStringLiteral("flag")).Value(), Variant(true));
    EXPECT_TRUE(rs->Fields(QStringLiteral("code")).Value().isNull());
    rs->Fields(QStringLiteral("name")) = Variant("kept");
    rs->Update();
    EXPECT_EQ(rs->EditMode(), dbEditNone);
    RecordsetPtr back = t.db->OpenRecordset(QStringLiteral("select * from item where id = %1").arg(first));
    EXPECT_EQ(name(*back), QStringLiteral("kept"));
    EXPECT_EQ(back->Fields(QStringLiteral("flag")).Value(), Variant(true));
}

TEST(Editing, CountersAreNeverHandedOutTwice)
{
    TestDb t;
    RecordsetPtr a = t.db->OpenRecordset(QStringLiteral("item"));
    RecordsetPtr b = t.db->OpenRecordset(QStringLiteral("select * from item"));
    // Both rows are pending at the same moment, so neither set can learn from the table which
    // number the other has taken.
    a->AddNew();
    b->AddNew();
    const int32_t ia = CLng(a->Fields(QStringLiteral("id"))), ib = CLng(b->Fields(QStringLiteral("id")));
    EXPECT_NE(ia, ib);
    // Stored in the opposite order to the one in which the numbers were given.
    b->Update();
    a->Update();
    a->AddNew();
    const int32_t dropped = CLng(a->Fields(QStringLiteral("id")));
    // A cancelled row uses up its number all the same: the next one must be greater, not equal.
    a->CancelUpdate();
    a->AddNew();
    const int32_t next = CLng(a->Fields(QStringLiteral("id")));
    EXPECT_GT(next, dropped);
    a->Update();
    // The row with the highest id is deleted and the file closed, so neither the table's rows nor
    // the memory of the open database can tell that the number was used. Taking the greatest id
    // plus one would hand it out again.
    t.db->Execute(QStringLiteral("DELETE FROM item WHERE id = %1").arg(next));
    t.db->Close();
    DatabasePtr db = DBEngine().OpenDatabase(t.path, true, false, t.connect());
    RecordsetPtr c = db->OpenRecordset(QStringLiteral("item"));
    c->AddNew();
    EXPECT_GT(CLng(c->Fields(QStringLiteral("id"))), next);   // the deleted highest id stays used
}

TEST(Editing, OnlyACounterColumnIsNumberedByTheEngine)
{
    // Another program's tables keep ids of their own as a plain key.
    TestDb t;
    // In SQLite an INTEGER PRIMARY KEY left empty is filled in with a row number. The set must
    // therefore not take such a key for a counter: it shows Null and accepts a value.
    t.db->Execute(QStringLiteral("CREATE TABLE disc (discid INTEGER PRIMARY KEY, name TEXT(20))"));
    t.db->Execute(QStringLiteral("CREATE TABLE keyed (code INTEGER NOT NULL PRIMARY KEY, name TEXT(20))"));
    for (const char* table : {"disc", "keyed"}) {
        SCOPED_TRACE(table);
        const QString key = QString::fromLatin1(table) == QLatin1String("disc") ? QStringLiteral("discid")
                                                                              : QStringLiteral("code");
        RecordsetPtr rs = t.db->OpenRecordset(QString::fromLatin1(table));
        rs->AddNew();
        EXPECT_TRUE(rs->Fields(key).Value().isNull());
        // A negative number is used because no counter starting from 1 would produce it, so what
        // is read back can only be the value given.
        EXPECT_EQ(EngineErrorOf([&] { rs->Fields(key) = Variant(int32_t(-1200000)); }), 0);
        rs->Fields(QStringLiteral("name")) = Variant("given");
        rs->Update();
        RecordsetPtr back = t.db->OpenRecordset(QString::fromLatin1(table));
        ASSERT_FALSE(back->Eof());
        EXPECT_EQ(CLng(back->Fields(key)), -1200000);
    }
    // The counter of the engine's own table still numbers itself.
    RecordsetPtr items = t.db->OpenRecordset(QStringLiteral("item"));
    items->AddNew();
    EXPECT_GT(CLng(items->Fields(QStringLiteral("id"))), 0);
    // Assigning to a real counter is refused, unlike the plain keys above.
    EXPECT_NE(EngineErrorOf([&] { items->Fields(QStringLiteral("id")) = Variant(int32_t(5)); }), 0);
}

TEST(Editing, FailedUpdateKeepsThePendingRowAndAFreshAddNewStartsOver)
{
    TestDb t;
    t.db->Execute(QStringLiteral("INSERT INTO item (name, code) VALUES ('held', 5)"));
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("item"));
    rs->AddNew();
    const int32_t id = CLng(rs->Fields(QStringLiteral("id")));
    // Takes the code already held by the first row, so the conflict appears when the row is
    // written and not when the field is set.
    rs->Fields(QStringLiteral("code")) = Variant(int32_t(5));
    rs->Fields(QStringLiteral("name")) = Variant("second");
    try {
        rs->Update();
        ADD_FAILURE();
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), err::DuplicateKey);
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("The changes you requested to the table were not successful")));
    }
    // After the failure the caller can still correct the pending row and try again; the set does
    // not drop it by itself.
    EXPECT_EQ(rs->EditMode(), dbEditAdd);
    EXPECT_EQ(rs->Fields(QStringLiteral("name")).Value(), Variant("second"));
    // Begun without a CancelUpdate: the pending row is given up, its values are gone and a new
    // number is drawn.
    rs->AddNew();
    EXPECT_GT(CLng(rs->Fields(QStringLiteral("id"))), id);
    EXPECT_TRUE(rs->Fields(QStringLiteral("name")).Value().isNull());
    rs->Fields(QStringLiteral("code")) = Variant::Null();
    rs->Update();
    // Any number of rows without a code.
    rs->AddNew();
    rs->Update();
    RecordsetPtr n = t.db->OpenRecordset(QStringLiteral("select count(*) from item where code is null"));
    // The row without a code and the wholly empty one. The first row has code 5, and the refused
    // one was never stored.
    EXPECT_EQ(CLng(n->Fields(0)), 2);
}

TEST(Editing, EditUpdateDeleteAndRequery)
{
    TestDb t;
    t.addItems(3);
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select * from item order by id"));
    // Without a preceding Edit or AddNew, Update and an assignment to a field raise the same
    // error.
    EXPECT_EQ(EngineErrorOf([&] { rs->Update(); }), err::UpdateWithoutEdit);
    EXPECT_EQ(EngineErrorOf([&] { rs->Fields(QStringLiteral("name")) = Variant("x"); }), err::UpdateWithoutEdit);
    rs->Edit();
    rs->Fields(QStringLiteral("name")) = Variant("renamed");
    rs->Update();
    EXPECT_EQ(name(*rs), QStringLiteral("renamed"));   // the set shows its own change
    rs->MoveNext();
    rs->Edit();
    rs->Fields(QStringLiteral("name")) = Variant("dropped");
    rs->MoveNext();                                     // moving drops the edit
    rs->MovePrevious();
    EXPECT_EQ(name(*rs), QStringLiteral("n2"));
    rs->Delete();
    // The set stays on the deleted row and does not slide to the next one, so reading it fails
    // until the caller moves.
    EXPECT_EQ(EngineErrorOf([&] { name(*rs); }), err::RecordDeleted);
    rs->MoveNext();
    EXPECT_EQ(name(*rs), QStringLiteral("n3"));
    // Added behind the set's back; it is Requery that brings the row in, last because its id is
    // the highest.
    t.db->Execute(QStringLiteral("INSERT INTO item (name) VALUES ('late')"));
    rs->Requery();
    QStringList seen;
    for (; !rs->Eof(); rs->MoveNext())
        seen << name(*rs);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("renamed"), QStringLiteral("n3"), QStringLiteral("late")}));
    // A row that vanished under an edit is not written back silently.
    rs->MoveFirst();
    rs->Edit();
    rs->Fields(QStringLiteral("name")) = Variant("ghost");
    t.db->Execute(QStringLiteral("DELETE FROM item"));
    EXPECT_EQ(EngineErrorOf([&] { rs->Update(); }), err::RecordDeleted);
}

TEST(Editing, ReadOnlyOptionAndFilterSortTexts)
{
    TestDb t;
    t.addItems(1);
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select * from item"), dbOpenDynaset, dbReadOnly);
    EXPECT_FALSE(rs->Updatable());
    EXPECT_EQ(EngineErrorOf([&] { rs->Edit(); }), err::ReadOnly);
    // The one item has qty 1, so a filter that was applied would leave the set empty and the count
    // at 0.
    rs->setFilter(QStringLiteral("qty > 1"));
    rs->setSort(QStringLiteral("name"));
    rs->Requery();
    EXPECT_EQ(rs->Filter(), QStringLiteral("qty > 1"));
    EXPECT_EQ(rs->Sort(), QStringLiteral("name"));
    EXPECT_EQ(rs->RecordCount(), 1);   // the texts do not change this set
}

TEST(Lifetime, ClosingTheDatabaseClosesItsRecordsets)
{
    TestDb t;
    t.addItems(3);
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select * from item"));
    EXPECT_FALSE(rs->Eof());
    // The set is still open here and still referred to by rs, so it must outlive the close as an
    // object that answers with an error.
    t.db->Close();
    EXPECT_FALSE(rs->IsOpen());
    EXPECT_EQ(EngineErrorOf([&] { rs->MoveNext(); }), err::ObjectInvalid);
    EXPECT_EQ(EngineErrorOf([&] { t.db->Execute(QStringLiteral("DELETE FROM item")); }), err::ObjectInvalid);
    // Closing again is harmless for the database and for its set, in either order of closing.
    EXPECT_NO_THROW(t.db->Close());
    EXPECT_NO_THROW(rs->Close());
    rs.reset();
    t.db.reset();
    // Nothing is held any more: the file opens exclusively again.
    EXPECT_NO_THROW(DBEngine().OpenDatabase(t.path, true, false, t.connect()));
}

TEST(Transactions, RollbackUndoesDataAndSchemaAndNestingWorks)
{
    TestDb t;
    t.addItems(2);
    RecordsetPtr open = t.db->OpenRecordset(QStringLiteral("select * from item order by id"));
    EXPECT_EQ(name(*open), QStringLiteral("n1"));   // a set being read meanwhile
    // The column and the deletion belong to the outer transaction, the insertion to the inner one.
    // The first Rollback undoes the inner level, the second undoes the rest.
    t.db->BeginTrans();
    t.db->Execute(QStringLiteral("ALTER TABLE item ADD COLUMN extra TEXT(5)"));
    t.db->Execute(QStringLiteral("DELETE FROM item"));
    t.db->BeginTrans();
    t.db->Execute(QStringLiteral("INSERT INTO item (name) VALUES ('inner')"));
    t.db->Rollback();
    t.db->Rollback();
    // Both levels are closed by now, so a commit has nothing to act on.
    EXPECT_EQ(EngineErrorOf([&] { t.db->CommitTrans(); }), err::NoTransaction);
    // The set opened before the transactions goes on from its place although its table was
    // changed, emptied and restored under it.
    open->MoveNext();
    EXPECT_EQ(name(*open), QStringLiteral("n2"));
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select count(*) from item"));
    EXPECT_EQ(CLng(rs->Fields(0)), 2);
    // A name that is no column is taken for a parameter without a value, so this error shows that
    // the added column is gone.
    EXPECT_EQ(EngineErrorOf([&] { t.db->OpenRecordset(QStringLiteral("select extra from item")); }),
              err::TooFewParameters);
    t.db->BeginTrans();
    t.db->Execute(QStringLiteral("DELETE FROM item WHERE name = 'n1'"));
    t.db->CommitTrans();
    rs->Requery();
    EXPECT_EQ(CLng(rs->Fields(0)), 1);
}

TEST(Schema, ChangesWhileASetIsHalfReadLeaveItReadable)
{
    TestDb t;
    t.addItems(300);
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select * from item order by id"));
    rs->MoveNext();
    t.db->Execute(QStringLiteral("ALTER TABLE item ADD COLUMN later TEXT(3)"));
    t.db->Execute(QStringLiteral("ALTER TABLE item DROP COLUMN later"));
    int count = 0;
    for (; !rs->Eof(); rs->MoveNext())
        ++count;
    // The set stood on the second of 300 rows when the table changed, and the loop counts that row
    // too.
    EXPECT_EQ(count, 299);
}

TEST(Cascade, DeletingARowTakesItsChildRowsAlong)
{
    TestDb t;
    t.db->Execute(QStringLiteral("INSERT INTO item (id, name) VALUES (1, 'one')"));
    t.db->Execute(QStringLiteral("INSERT INTO part VALUES (1, 0, 'a')"));
    t.db->Execute(QStringLiteral("INSERT INTO part VALUES (1, 1, 'b')"));
    t.db->Execute(QStringLiteral("DELETE FROM item WHERE id = 1"));
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select count(*) from part"));
    EXPECT_EQ(CLng(rs->Fields(0)), 0);
    // The rule works the other way as well: a part cannot be stored for item 9, which does not
    // exist.
    EXPECT_EQ(EngineErrorOf([&] { t.db->Execute(QStringLiteral("INSERT INTO part VALUES (9, 0, 'orphan')")); }),
              err::RelatedRecordRequired);
}

// Every value a set has read comes back as it was stored, however large the
// set grows: whole numbers at the edges of every width, texts short and
// long, nulls and doubles, read forwards, backwards and after an edit.
TEST(Storage, ValuesComeBackAsStoredAcrossALargeSet)
{
    TestDb t;
    const std::vector<int64_t> numbers = {0,          1,           -1,         127,         128,
                                          -128,       -129,        255,        256,         32767,
                                          -32768,     32768,       8388607,    -8388609,    2147483647,
                                          -2147483648LL, 4294967296LL, -549755813889LL, INT64_MAX, INT64_MIN};
    // Long notes make the set far larger than one block of the store.
    const auto note = [](int i) { return i % 7 == 0 ? QString() : QString(i % 5 == 0 ? 300 : 900, QChar(u'a' + i % 26)); };
    const int rows = 3000;
    // One transaction around all the insertions; otherwise SQLite would commit each of them
    // separately.
    t.db->BeginTrans();
    for (int i = 0; i < rows; ++i) {
        const int64_t big = numbers[size_t(i) % numbers.size()];
        t.db->Execute(QStringLiteral("INSERT INTO item (name, note, big, ratio) VALUES (?, ?, ?, ?)"),
                      Params{Variant(QStringLiteral("r%1").arg(i)), i % 7 == 0 ? Variant::Null() : Variant(note(i)),
                             Variant(big), i % 3 ? Variant(double(i) / 8) : Variant::Null()});
    }
    t.db->CommitTrans();

    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select * from item order by id"));
    // Checks the record the set stands on against what row i was given, so the caller has to keep
    // the set and i in step.
    const auto check = [&](int i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rs->Fields(QStringLiteral("name")).Value().toString(), QStringLiteral("r%1").arg(i));
        EXPECT_EQ(rs->Fields(QStringLiteral("big")).Value().toDouble(), double(numbers[size_t(i) % numbers.size()]));
        const Variant n = rs->Fields(QStringLiteral("note")).Value();
        if (i % 7 == 0)
            EXPECT_TRUE(n.isNull());
        else
            EXPECT_EQ(n.toString(), note(i));
        const Variant r = rs->Fields(QStringLiteral("ratio")).Value();
        // The fractions are eighths below 375, which a float holds exactly, so plain equality is
        // enough.
        if (i % 3)
            EXPECT_EQ(r.toDouble(), double(i) / 8);
        else
            EXPECT_TRUE(r.isNull());
        EXPECT_TRUE(rs->Fields(QStringLiteral("day")).Value().isNull());
    };
    for (int i = 0; i < rows; ++i, rs->MoveNext())
        check(i);
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(rs->RecordCount(), rows);
    // The same rows are read again from the end, without a Requery, so they have to come from what
    // the set has kept.
    rs->MoveLast();
    for (int i = rows - 1; i >= 0; --i, rs->MovePrevious())
        check(i);

    // An edited row in the middle holds its new values; its neighbours keep theirs.
    rs->MoveFirst();
    // From row 0, 1500 steps lead to row 1500, whose note had 300 characters and whose big was 0.
    for (int i = 0; i < 1500; ++i)
        rs->MoveNext();
    rs->Edit();
    rs->Fields(QStringLiteral("big")) = Variant(int32_t(-2147483647));
    // Far longer than the note it replaces, and each character takes two bytes in UTF-8, so the
    // new value cannot fit in the place of the old one.
    rs->Fields(QStringLiteral("note")) = Variant(QString(70000, QChar(u'é')));
    rs->Update();
    rs->MovePrevious();
    check(1499);
    rs->MoveNext();
    EXPECT_EQ(rs->Fields(QStringLiteral("big")).Value().toLong(), -2147483647);
    EXPECT_EQ(rs->Fields(QStringLiteral("note")).Value().toString(), QString(70000, QChar(u'é')));
    rs->MoveNext();
    check(1501);
    // Row 1501 is deleted, and the count falls by one at once, without a Requery.
    rs->Delete();
    EXPECT_EQ(rs->RecordCount(), rows - 1);
}
