/*
 * Exercises the SQL dialect from pattern matching up to whole statements: text comparison and
 * order, literals, column sizes, error numbers, bound values, and the step that turns literals
 * into marks. Tests that need rows each build their own TestDb, so ids start afresh and no test
 * depends on another. The pattern table and the mark table call the detail functions directly,
 * without a database. Refusals are seen as a caught RtError or through EngineErrorOf, and where
 * DBEngine().Errors() is read too, it is read straight after the failing call.
 */
#include "dao_test_db.h"

#include "platform/dao/sql_dialect.h"
#include "platform/dao/text_rules.h"

#include <gtest/gtest.h>

using namespace dao;

namespace {

// The names of item rows a statement returns, in order.
QStringList names(Database& db, const QString& sql)
{
    QStringList out;
    RecordsetPtr rs = db.OpenRecordset(sql);
    // A freshly opened recordset already stands on its first row, so the row is read before
    // MoveNext; a statement without rows gives an empty list. The statement has to select a column
    // called name.
    while (!rs->Eof()) {
        out << CStr(rs->Fields(QStringLiteral("name")));
        rs->MoveNext();
    }
    return out;
}

// Turns a text into an SQL literal, so that O'Neil becomes 'O''Neil'. The inner apostrophes are
// doubled before the outer ones are put on; the other way round the delimiters would be doubled as
// well.
QString literal(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

} // namespace

// Parses each pattern and matches it straight against a value, so a failure here lies in
// LikePattern and not in the statement around it.
TEST(Like, PatternLanguage)
{
    struct Case {
        const char* pattern;
        const char* value;
        bool match;
    };
    // Wildcards mostly come in pairs, a text that matches and one that just misses. For a*b*c and
    // aXbYbZc the second star has to run over YbZ, past another b, to reach the c; without that
    // last c the match fails. Inside brackets * and ? lose their special meaning.
    const Case cases[] = {
        {"*Rock*", "Classic rock ballads", true},
        {"Rock", "rock", true},
        {"Rock", "Rock ", false},          // the whole text must match
        {"R?ck", "Rack", true},
        {"R?ck", "Rck", false},
        {"Track #", "Track 7", true},
        {"Track #", "Track x", false},
        {"[a-c]at", "Bat", true},
        {"[a-c]at", "Rat", false},
        {"[!a-c]at", "Rat", true},
        {"[!a-c]at", "cat", false},
        {"[xyz]", "Y", true},
        {"100%", "100%", true},            // % and _ stand for themselves
        {"100%", "1000", false},
        {"a_b", "a_b", true},
        {"a_b", "axb", false},
        {"[*]*", "*star", true},
        {"[*]*", "star", false},
        {"*[?]", "why?", true},
        {"ÉTÉ*", "été indien", true},      // case folds beyond ASCII
        {"*e*", "café", false},            // an accent is not its base letter
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"*", "", true},
        {"", "", true},
        {"?", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.value);
        detail::LikePattern p;
        // A pattern that does not parse leaves nothing worth matching, so this is an ASSERT: it
        // ends the whole test, and the later cases do not run.
        ASSERT_TRUE(detail::LikePattern::Parse(QString::fromUtf8(c.pattern), p));
        EXPECT_EQ(p.Matches(QString::fromUtf8(c.value)), c.match);
    }
}

TEST(Like, WorksInStatementsAndKeepsNulCharacters)
{
    TestDb t;
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("item"));
    // The rows go in through a recordset instead of SQL text, so the last name, a NUL character
    // followed by x, never has to be written inside a statement.
    for (const QString& n : {QStringLiteral("Queen"), QStringLiteral("queens"), QStringLiteral("50% off"),
                             QStringLiteral("Track 9"), QString(QChar(0)) + QStringLiteral("x")}) {
        rs->AddNew();
        rs->Fields(QStringLiteral("name")) = Variant(n);
        rs->Update();
    }
    EXPECT_EQ(names(*t.db, QStringLiteral("select name from item where name like 'QUEEN*' order by id")),
              (QStringList{QStringLiteral("Queen"), QStringLiteral("queens")}));
    EXPECT_EQ(names(*t.db, QStringLiteral("select name from item where name like '*%*'")), QStringList{QStringLiteral("50% off")});
    EXPECT_EQ(names(*t.db, QStringLiteral("select name from item where name like '* #'")), QStringList{QStringLiteral("Track 9")});
    // The NUL has to count as one character for ? to take it. Were the text cut at the NUL, no
    // name would match and the size would be 0.
    EXPECT_EQ(names(*t.db, QStringLiteral("select name from item where name like '?x'")).size(), 1);
}

TEST(Like, UnbalancedBracketIsRefusedEvenWithoutRows)
{
    TestDb t;
    // No row is ever tested, yet the statement is refused.
    try {
        t.db->OpenRecordset(QStringLiteral("select * from item where name like '*[ab*'"));
        ADD_FAILURE();
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), err::QueryExpressionSyntax);
        // The message quotes the condition alone, from name onwards, without the select part
        // before it.
        EXPECT_EQ(e.description(), QStringLiteral("Syntax error in query expression 'name like '*[ab*''."));
    }
    EXPECT_EQ(EngineErrorOf([&] { t.db->Execute(QStringLiteral("DELETE FROM item WHERE name LIKE '['")); }),
              err::QueryExpressionSyntax);
    // A pattern that comes from a column is checked when a row meets it.
    t.db->Execute(QStringLiteral("INSERT INTO item (name, note) VALUES ('a', '[a')"));
    // Opening is outside the lambda and must succeed, because the pattern lies in the note column
    // and is not known yet. Eof then needs the first row, whose note '[a' has no closing bracket,
    // and raises the error.
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select * from item where name like note"));
    EXPECT_EQ(EngineErrorOf([&] { rs->Eof(); }), err::QueryExpressionSyntax);
}

TEST(TextOrder, ComparesWithoutCaseButWithAccentsAndBlanks)
{
    TestDb t;
    // Ids follow the order of this list, from 1 for eve to 8 for zoe; the expected orders below
    // rely on that.
    for (const char* n : {"eve", "Ève", "ÈVE", "Eve ", "eva", "ewe", "Zoë", "zoe"})
        t.db->Execute(QStringLiteral("INSERT INTO item (name) VALUES (%1)").arg(literal(QString::fromUtf8(n))));
    // Only the plain eve is equal: case is ignored, but the accent of Ève and the trailing blank
    // of 'Eve ' both make a different text.
    EXPECT_EQ(names(*t.db, QStringLiteral("select name from item where name = 'EVE'")), QStringList{QStringLiteral("eve")});
    EXPECT_EQ(names(*t.db, QStringLiteral("select name from item where name = 'ève' order by id")),
              (QStringList{QString::fromUtf8("Ève"), QString::fromUtf8("ÈVE")}));
    // Accented letters sort next to their base letter, not after z.
    const QStringList sorted = names(*t.db, QStringLiteral("select name from item order by name, id"));
    // Ève and ÈVE compare equal, so their ids 2 and 3 decide. Zoë has the lower id, 7 against 8,
    // yet follows zoe, so there the accent decides. A trailing blank weighs more than an accent,
    // which puts 'Eve ' behind both accented names.
    EXPECT_EQ(sorted, (QStringList{QStringLiteral("eva"), QStringLiteral("eve"), QString::fromUtf8("Ève"),
                                   QString::fromUtf8("ÈVE"), QStringLiteral("Eve "), QStringLiteral("ewe"),
                                   QStringLiteral("zoe"), QString::fromUtf8("Zoë")}));
}

TEST(Dialect, TrueAndFalseAreStoredAsTheEngineStoresThem)
{
    TestDb t;
    t.db->Execute(QStringLiteral("INSERT INTO item (name, flag) VALUES ('yes', True)"));
    t.db->Execute(QStringLiteral("INSERT INTO item (name, flag) VALUES ('no', False)"));
    // The flag is left out here and in the next insert, so both rows take the column's DEFAULT
    // True and turn up among the true ones below.
    t.db->Execute(QStringLiteral("INSERT INTO item (name) VALUES ('default')"));
    t.db->Execute(QStringLiteral("INSERT INTO item (name, note) VALUES ('text', 'True')"));
    EXPECT_EQ(names(*t.db, QStringLiteral("select name from item where flag = True order by id")),
              (QStringList{QStringLiteral("yes"), QStringLiteral("default"), QStringLiteral("text")}));
    // True has to equal -1 in a comparison, while the quoted word 'True' in note has to stay a
    // text and not become a number.
    EXPECT_EQ(names(*t.db, QStringLiteral("select name from item where flag = -1 and note = 'True'")),
              QStringList{QStringLiteral("text")});
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select flag from item where name = 'no'"));
    EXPECT_EQ(rs->Fields(QStringLiteral("flag")).Value(), Variant(false));
    EXPECT_EQ(rs->Fields(QStringLiteral("flag")).Type(), dbBoolean);
}

TEST(Dialect, OtherStatementFormsOfTheDialect)
{
    TestDb t;
    // Double quotes delimit a text just as single ones do, and a date between # signs is read
    // month first: 12/31/1999 is the last day of December.
    t.db->Execute(QStringLiteral("INSERT INTO item (name, day) VALUES (\"dated\", #12/31/1999#)"));
    t.db->Execute(QStringLiteral("INSERT INTO item (name, day) VALUES ('iso', #2000-01-01#)"));
    // The comparison is strict, so the row dated 2000-01-01 stays out and only the one from the
    // day before is found. The blank at the end of the statement must do no harm.
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select * from item where day < #1/1/2000# "));
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(CStr(rs->Fields(QStringLiteral("name"))), QStringLiteral("dated"));
    EXPECT_EQ(rs->Fields(QStringLiteral("day")).Value().toDate(), QDate(1999, 12, 31));
    t.db->Execute(QStringLiteral("DELETE * FROM item WHERE name = 'iso'"));
    EXPECT_EQ(t.db->RecordsAffected(), 1);
    // The iso row went with the statement before, so one row is left for this form to delete.
    t.db->Execute(QStringLiteral("DELETE item.* FROM item"));
    EXPECT_EQ(t.db->RecordsAffected(), 1);
}

TEST(Dialect, TextSizesAreKeptAndEnforcedOnEveryWrite)
{
    TestDb t;
    t.db->Execute(QStringLiteral("ALTER TABLE item ADD COLUMN extra TEXT (4)"));
    t.db->Execute(QStringLiteral("ALTER TABLE item ADD COLUMN story MEMO"));
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select name, extra, story, note, qty from item"));
    // Sizes count characters as declared, whether the column came with CREATE TABLE or with ALTER
    // TABLE; a memo column, which has no limit, reports 0.
    EXPECT_EQ(rs->Fields(QStringLiteral("name")).Size(), 10);
    EXPECT_EQ(rs->Fields(QStringLiteral("extra")).Size(), 4);
    EXPECT_EQ(rs->Fields(QStringLiteral("story")).Type(), dbMemo);
    EXPECT_EQ(rs->Fields(QStringLiteral("note")).Size(), 0);
    EXPECT_EQ(rs->Fields(QStringLiteral("qty")).Type(), dbByte);
    try {
        // Eleven characters for a column of ten: one too many is refused, not cut off.
        t.db->Execute(QStringLiteral("INSERT INTO item (name) VALUES ('12345678901')"));
        ADD_FAILURE();
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), err::FieldTooSmall);
        EXPECT_EQ(e.description(), QStringLiteral("The field is too small to accept the amount of data you attempted "
                                                  "to add. Try inserting or pasting less data."));
    }
    EXPECT_EQ(EngineErrorOf([&] { t.db->Execute(QStringLiteral("INSERT INTO item (extra) VALUES ('abcde')")); }),
              err::FieldTooSmall);
    // Ten characters fit, however many bytes they take.
    EXPECT_NO_THROW(t.db->Execute(QString::fromUtf8("INSERT INTO item (name, story) VALUES ('ÄÖÜäöüßéèê', '00123')")));
    // Both earlier inserts were refused, so the table holds a single row and the recordset stands
    // on it. Read as a number, its story would lose the two leading zeros.
    RecordsetPtr back = t.db->OpenRecordset(QStringLiteral("select story from item"));
    EXPECT_EQ(back->Fields(QStringLiteral("story")).Value(), Variant("00123"));   // a memo stays text
}

TEST(Dialect, FailuresCarryTheEngineNumbers)
{
    TestDb t;
    struct Case {
        const char* sql;
        int error;
    };
    // An unknown column counts as a parameter without a value, hence TooFewParameters. Each kind
    // of statement has its own syntax error, and anything that follows the closing semicolon is
    // refused.
    const Case cases[] = {
        {"select * from nowhere", err::InputTableNotFound},
        {"select nosuchcolumn from item", err::TooFewParameters},
        {"select * form item", err::QueryExpressionSyntax},
        {"INSERT INTO item VALUES (", err::InsertSyntax},
        {"UPDATE item SET = 1", err::UpdateSyntax},
        {"ALTER TABLE item ADD COLUMN name TEXT(5)", err::FieldDefinedTwice},
        {"frobnicate the table", err::InvalidSql},
        {"DELETE FROM item; DROP TABLE item", err::CharactersAfterEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString sql = QString::fromUtf8(c.sql);
        const int got = EngineErrorOf([&] {
            // The test is case-sensitive and the queries in the table are written in lower case to
            // suit it. They have to go through OpenRecordset, since Execute turns a select away
            // with an error of its own, as the last check shows.
            if (sql.startsWith(QLatin1String("select")))
                t.db->OpenRecordset(sql);
            else
                t.db->Execute(sql);
        });
        EXPECT_EQ(got, c.error);
        // Guards the index below. Each failure has to put its own error at position 0, so nothing
        // from the case before may remain in front of it.
        ASSERT_FALSE(DBEngine().Errors().empty());
        EXPECT_EQ(DBEngine().Errors()[0].Number, c.error);
    }
    EXPECT_EQ(EngineErrorOf([&] { t.db->Execute(QStringLiteral("select * from item")); }), err::CannotExecuteSelect);
}

TEST(BoundValues, TextsReachTheEngineAsTheyAreAndPatternsAreStillChecked)
{
    TestDb t;
    // Apostrophe, NUL and double quote would each be awkward inside a literal. The text has 6 + 1
    // + 2 = 9 characters, so it still fits the ten of the name column.
    const QString odd = QStringLiteral("O'Neil") + QChar(0) + QStringLiteral("\"x");
    t.db->Execute(QStringLiteral("INSERT INTO item (name, qty) VALUES (?, ?)"), Params{Variant(odd), Variant(int32_t(7))});
    t.db->Execute(QStringLiteral("INSERT INTO item (name, qty) VALUES (?, 8)"), Params{Variant(QStringLiteral("Queen"))});
    EXPECT_EQ(t.db->RecordsAffected(), 1);

    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select * from item where name = ?"), Params{Variant(odd)});
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(CStr(rs->Fields(QStringLiteral("name"))), odd);
    EXPECT_EQ(CLng(rs->Fields(QStringLiteral("qty"))), 7);
    // Requery gets no values itself; if it ran with the mark unbound, the comparison would find no
    // row.
    rs->Requery();   // the values stay bound
    EXPECT_FALSE(rs->Eof());

    // A bound pattern ignores case like a written one: QU* finds Queen and passes over the other
    // row.
    EXPECT_EQ(t.db->OpenRecordset(QStringLiteral("select * from item where name like ?"), Params{Variant(QStringLiteral("QU*"))})
                  ->RecordCount(),
              1);
    // The engine's size rule holds for bound texts too.
    EXPECT_EQ(EngineErrorOf([&] {
                  t.db->Execute(QStringLiteral("INSERT INTO item (name) VALUES (?)"), Params{Variant(QStringLiteral("12345678901"))});
              }),
              err::FieldTooSmall);
    // A malformed bound pattern is refused when the first row is read.
    EXPECT_EQ(EngineErrorOf([&] {
                  t.db->OpenRecordset(QStringLiteral("select * from item where name like ?"), Params{Variant(QStringLiteral("[ab"))})
                      ->Eof();
              }),
              err::QueryExpressionSyntax);
    // As many values as marks.
    EXPECT_EQ(EngineErrorOf([&] { t.db->Execute(QStringLiteral("DELETE FROM item WHERE name = ?")); }), err::TooFewParameters);
    // An empty list of values is refused in the same way as no list at all.
    EXPECT_EQ(EngineErrorOf([&] { t.db->OpenRecordset(QStringLiteral("select * from item where id = ?"), Params{}); }),
              err::TooFewParameters);
}

// The values a statement compares with or stores become marks, so that the
// same look-up with other values is the same prepared statement; every
// other literal stays in the text.
TEST(ValueMarks, ValuesBecomeMarksOnlyWhereTheyAreComparedOrStored)
{
    using detail::Statement;
    // One statement, the text expected after marking and the values expected for its marks. An
    // empty values list says that the statement must come back unchanged.
    struct Case {
        const char* sql;
        Statement::Kind kind;
        const char* marked;
        std::vector<Variant> values;   // with the caller's own values "given"
    };
    // Stands for a value the caller binds to a mark of his own. It has to keep its place among the
    // values taken from literals: in the insert below, (1, ?, 'z') gives 1, given, z.
    const Variant given(QStringLiteral("given"));
    // A literal is taken when it stands alone beside a comparison, in VALUES or in SET, and its
    // doubled apostrophe becomes single again. Literals in the select list, in order by and in in
    // (...) stay, and so do sums, -1, hexadecimal numbers and 99999999999, which is beyond 32
    // bits. One mark such as ?1 or :a keeps the whole statement as it is, since plain marks beside
    // it could upset its numbering.
    const Case cases[] = {
        {"select * from vendor where idplatform = 3 and nmvendor = 'O''Neil'", Statement::Select,
         "select * from vendor where idplatform = ? and nmvendor = ?", {Variant(int32_t(3)), Variant("O'Neil")}},
        {"select 'a' as x, 2 from t where a <> 1.5 and b like '*ar*' and c >= -1 order by 2", Statement::Select,
         "select 'a' as x, 2 from t where a <> ? and b like ? and c >= -1 order by 2", {Variant(1.5), Variant("*ar*")}},
        {"select * from t where a = ? and b = 'x'", Statement::Select, "select * from t where a = ? and b = ?",
         {given, Variant("x")}},
        {"select * from t where a in (1, 2) and b = 3 + 4 and c = 99999999999", Statement::Select,
         "select * from t where a in (1, 2) and b = 3 + 4 and c = 99999999999", {}},
        {"select * from t, u where t.k = u.k and u.n = 0x1F", Statement::Select,
         "select * from t, u where t.k = u.k and u.n = 0x1F", {}},
        {"INSERT INTO t (a, b, c) VALUES (1, ?, 'z')", Statement::Insert, "INSERT INTO t (a, b, c) VALUES (?, ?, ?)",
         {Variant(int32_t(1)), given, Variant("z")}},
        {"UPDATE t SET a = '', b = 2 WHERE id = 7", Statement::Update, "UPDATE t SET a = ?, b = ? WHERE id = ?",
         {Variant(""), Variant(int32_t(2)), Variant(int32_t(7))}},
        {"DELETE FROM t WHERE id = 7", Statement::Delete, "DELETE FROM t WHERE id = ?", {Variant(int32_t(7))}},
        {"select * from t where a = ?1 and b = 'x'", Statement::Select, "select * from t where a = ?1 and b = 'x'", {}},
        {"select * from t where a = :a and b = 'x'", Statement::Select, "select * from t where a = :a and b = 'x'", {}},
        {"CREATE TABLE t (a TEXT(5) DEFAULT 'x')", Statement::Create, "CREATE TABLE t (a TEXT(5) DEFAULT 'x')", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const detail::ValueMarks m = detail::MarkValues(QString::fromUtf8(c.sql), c.kind);
        EXPECT_EQ(m.sql, QString::fromUtf8(c.marked));
        // The given value is handed over when the statement has a question mark of its own, or
        // when nothing is to be marked; in that second case it must come back from values() alone
        // and untouched.
        const bool takesGiven = QString::fromUtf8(c.sql).contains(QLatin1Char('?')) || c.values.empty();
        const std::vector<Variant> values = m.values(takesGiven ? std::vector<Variant>{given} : std::vector<Variant>{});
        if (c.values.empty()) {
            EXPECT_EQ(values, std::vector<Variant>{given});
            continue;
        }
        // Ends the test on a differing count, because the loop indexes both lists with the same i.
        ASSERT_EQ(values.size(), c.values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            // The type is compared apart from the text, since the number 2 and the text 2 would
            // look alike in toString.
            EXPECT_EQ(values[i].type(), c.values[i].type()) << i;
            EXPECT_EQ(values[i].toString(), c.values[i].toString()) << i;
        }
    }
}

// Statements that differ only in their values each find their own rows;
// a statement SQLite refuses is reported as the caller wrote it.
TEST(ValueMarks, StatementsThatDifferInValuesFindTheirOwnRows)
{
    TestDb t;
    // arg replaces each %1 in the text: for i = 2 the row is 'n2''s', 2, 2.5, stored under the
    // name n2's.
    for (int i = 1; i <= 5; ++i)
        t.db->Execute(QStringLiteral("INSERT INTO item (name, qty, ratio) VALUES ('n%1''s', %1, %1.5)").arg(i));
    t.db->Execute(QStringLiteral("INSERT INTO item (name, qty) VALUES (?, 9)"), Params{Variant(QStringLiteral("N9"))});
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(names(*t.db, QStringLiteral("select name from item where name = 'N%1''S'").arg(i)),
                  QStringList{QStringLiteral("n%1's").arg(i)});
        EXPECT_EQ(names(*t.db, QStringLiteral("select name from item where qty = %1 and ratio = %1.5").arg(i)),
                  QStringList{QStringLiteral("n%1's").arg(i)});
        // For i = 2 the rows with 3, 4 and 5 match, and N9 with its 9, which makes 6 - 2 = 4. For
        // i = 5 only N9 is left.
        EXPECT_EQ(names(*t.db, QStringLiteral("select name from item where qty > %1 and name like 'n*' order by id").arg(i)).size(),
                  6 - i);   // N9 too
    }
    EXPECT_EQ(names(*t.db, QStringLiteral("select name from item where qty = 9")), QStringList{QStringLiteral("N9")});
    // Three literals in SET and WHERE become values, and their order matters: a swap of 7 and 2
    // would look for qty = 7 and change no row.
    t.db->Execute(QStringLiteral("UPDATE item SET name = 'seven', qty = 7 WHERE qty = 2"));
    EXPECT_EQ(t.db->RecordsAffected(), 1);
    t.db->Execute(QStringLiteral("DELETE FROM item WHERE name = 'SEVEN'"));
    EXPECT_EQ(t.db->RecordsAffected(), 1);
    EXPECT_EQ(names(*t.db, QStringLiteral("select name from item where qty = 7")), QStringList{});
    // The size rule holds for texts written as literals as before.
    EXPECT_EQ(EngineErrorOf([&] { t.db->Execute(QStringLiteral("INSERT INTO item (name) VALUES ('12345678901')")); }),
              err::FieldTooSmall);

    // The doubled and makes the statement fail after its literals could have become marks. The
    // message still has to show 'n1''s' and not a question mark.
    const QString refused = QStringLiteral("select * from item where name = 'n1''s' and and qty = 1");
    EXPECT_EQ(EngineErrorOf([&] { t.db->OpenRecordset(refused); }), err::QueryExpressionSyntax);
    ASSERT_FALSE(DBEngine().Errors().empty());
    EXPECT_TRUE(DBEngine().Errors()[0].Description.contains(QStringLiteral("name = 'n1''s' and and qty = 1")))
        << qPrintable(DBEngine().Errors()[0].Description);
}
