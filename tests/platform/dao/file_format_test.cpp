/*
 * Looks at the database file from outside: its bytes, who may open it, and what compaction makes
 * of it. The layout relied on is a header page of 4096 bytes, with a signature at offset 4,
 * followed by an ordinary SQLite database. TestDb holds its file exclusively, so tests that open
 * it again or compact it close it first, unless the refusal is what they want to see. Where an
 * operation is refused, files are compared byte by byte or checked not to exist.
 */
#include "dao_test_db.h"

#include "platform/sys/files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

using namespace dao;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Returns void because ASSERT_TRUE needs that; a failure leaves this function only and the caller
// goes on. The bytes are flushed when f is destroyed, so the file is complete on return.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(FileFormat, HeaderPageCarriesSignatureAndNoClearPassword)
{
    TestDb t(QStringLiteral("Very-Secret-Pw"));
    t.db->Execute(QStringLiteral("INSERT INTO item (name) VALUES ('x')"));
    t.db->Close();
    const QByteArray file = bytesOf(t.path);
    EXPECT_EQ(file.mid(4, 15), QByteArray("Standard Jet DB"));
    // The length 16 is given because SQLite's signature includes the NUL after its fifteen visible
    // characters.
    EXPECT_EQ(file.mid(4096, 16), QByteArray("SQLite format 3", 16));
    EXPECT_FALSE(file.contains("Very-Secret-Pw"));
    // Base64 would hide the password from a plain search, so that form is looked for as well.
    EXPECT_FALSE(file.contains(QString(QStringLiteral("Very-Secret-Pw")).toUtf8().toBase64()));
}

TEST(FileFormat, ChangesSurviveCloseAsOneSelfContainedFile)
{
    TestDb t;
    t.addItems(50);
    t.db->Close();
    // Only the file itself is kept: no journal or WAL may hold data.
    EXPECT_FALSE(QFileInfo::exists(t.path + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(t.path + QStringLiteral("-journal")));
    // The copy has a new name and takes no side file along, so the fifty rows can come only from
    // the database file itself.
    const QString copy = t.folder.file(QStringLiteral("copy.cdb"));
    ASSERT_TRUE(QFile::copy(t.path, copy));
    DatabasePtr db = DBEngine().OpenDatabase(copy, true, false, t.connect());
    RecordsetPtr rs = db->OpenRecordset(QStringLiteral("select count(*) from item"));
    EXPECT_EQ(CLng(rs->Fields(0)), 50);
}

// Every refused file is left exactly as it was.
TEST(FileFormat, OpenRefusesWhatIsNotAUsableCatalogue)
{
    TestDb t;
    t.addItems(20);
    t.db->Close();
    const QByteArray good = bytesOf(t.path);

    QByteArray atRest = good;
    // This and the other replacements put in as many bytes as they take out, so the later offsets
    // and the file size stay the same and just the one field differs.
    atRest.replace(4, 15, "Standard Jet DF");
    QByteArray foreign = good;
    foreign.replace(20, 15, "SOMETHING ELSE!");
    QByteArray noHeader = good.mid(4096);   // a plain SQLite file
    QByteArray garbage(20000, 'x');
    garbage.replace(4, 15, "Standard Jet DB");
    // Ten million key rounds, which the program never writes.
    QByteArray slowKey = good;
    // Read low byte first, the four bytes are 0x00989680, which is 10000000. The explicit length
    // keeps the zero byte at the end.
    slowKey.replace(44, 4, QByteArray("\x80\x96\x98\x00", 4));

    struct Case {
        const char* what;
        QByteArray bytes;
        QString password;
        int error;
    };
    // Damage to the file is reported as an unknown format even though the password is right. The
    // password itself is case-sensitive: Secret does not open what secret locked.
    const Case cases[] = {
        {"at-rest signature", atRest, "secret", err::UnrecognizedFormat},
        {"other format tag", foreign, "secret", err::UnrecognizedFormat},
        {"plain database without header", noHeader, "secret", err::UnrecognizedFormat},
        {"truncated header", good.left(100), "secret", err::UnrecognizedFormat},
        {"truncated database", good.left(good.size() - 4096), "secret", err::UnrecognizedFormat},
        {"garbage after a signature", garbage, "secret", err::UnrecognizedFormat},
        {"empty file", QByteArray(), "secret", err::UnrecognizedFormat},
        {"key rounds far beyond the program's own", slowKey, "secret", err::UnrecognizedFormat},
        {"wrong password", good, "Secret", err::NotValidPassword},
        {"no password", good, "", err::NotValidPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = t.folder.file(QStringLiteral("case.cdb"));
        QFile::remove(path);
        writeFile(path, c.bytes);
        try {
            DBEngine().OpenDatabase(path, true, false, QStringLiteral(";pwd=") + c.password);
            ADD_FAILURE() << "opened";
        } catch (const RtError& e) {
            EXPECT_EQ(e.number(), c.error);
            if (c.error == err::UnrecognizedFormat)
                EXPECT_EQ(e.description(), QStringLiteral("Unrecognized database format '%1'.").arg(path));
            else
                EXPECT_EQ(e.description(), QStringLiteral("Not a valid password."));
            // Exactly one entry, although earlier cases failed too: each failure replaces the
            // errors of the one before.
            ASSERT_EQ(DBEngine().Errors().size(), 1u);
            EXPECT_EQ(DBEngine().Errors()[0].Number, c.error);
        }
        EXPECT_EQ(bytesOf(path), c.bytes);
    }
}

TEST(FileFormat, MissingFileIsReported)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("none.cdb"));
    try {
        DBEngine().OpenDatabase(path);
        ADD_FAILURE();
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), err::FileNotFound);
        EXPECT_EQ(e.description(), QStringLiteral("Could not find file '%1'.").arg(path));
    }
    // SQLite can create a missing file when it opens one; here a failed open must not leave an
    // empty database behind.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(FileFormat, FileWithoutPasswordOpensWithAnyConnectText)
{
    TestDb t{QString()};
    t.db->Close();
    EXPECT_NO_THROW(DBEngine().OpenDatabase(t.path));
    EXPECT_NO_THROW(DBEngine().OpenDatabase(t.path, false, false, QStringLiteral(";pwd=whatever")));
}

TEST(Locking, ExclusiveOpenKeepsEveryOtherOpenerOut)
{
    TestDb t;
    try {
        // The second argument asks for exclusive use and the third for read-only. Neither an
        // exclusive nor a shared read-only opener gets in while t.db is open.
        DBEngine().OpenDatabase(t.path, true, false, t.connect());
        ADD_FAILURE();
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), err::FileInUse);
        EXPECT_EQ(e.description(), QStringLiteral("Could not use '%1'; file already in use.").arg(t.path));
    }
    EXPECT_EQ(EngineErrorOf([&] { DBEngine().OpenDatabase(t.path, false, true, t.connect()); }), err::FileInUse);
    t.db->Close();
    // Close alone has to release the file; t.db still holds its Database object here.
    EXPECT_NO_THROW(DBEngine().OpenDatabase(t.path, true, false, t.connect()));
}

TEST(Locking, SharedOpenersMeetEachOtherButNotAnExclusiveOne)
{
    TestDb t;
    t.db->Close();
    DatabasePtr a = DBEngine().OpenDatabase(t.path, false, false, t.connect());
    DatabasePtr b = DBEngine().OpenDatabase(t.path, false, false, t.connect());
    // The insert runs outside a transaction, so b must see the row at once, without being
    // reopened.
    a->Execute(QStringLiteral("INSERT INTO item (name) VALUES ('from a')"));
    RecordsetPtr rs = b->OpenRecordset(QStringLiteral("select name from item"));
    EXPECT_EQ(CStr(rs->Fields(QStringLiteral("name"))), QStringLiteral("from a"));
    EXPECT_EQ(EngineErrorOf([&] { DBEngine().OpenDatabase(t.path, true, false, t.connect()); }), err::FileInUse);
}

TEST(Locking, ReadOnlyOpenRefusesWrites)
{
    TestDb t;
    t.addItems(1);
    t.db->Close();
    DatabasePtr db = DBEngine().OpenDatabase(t.path, false, true, t.connect());
    EXPECT_FALSE(db->Updatable());
    EXPECT_EQ(EngineErrorOf([&] { db->Execute(QStringLiteral("DELETE FROM item")); }), err::ReadOnly);
    RecordsetPtr rs = db->OpenRecordset(QStringLiteral("item"));
    EXPECT_FALSE(rs->Updatable());
    // AddNew itself is refused, before any field is set or Update is called.
    EXPECT_EQ(EngineErrorOf([&] { rs->AddNew(); }), err::ReadOnly);
}

TEST(Locking, ReadOnlyFileIsNotOpenedForWriting)
{
    TestDb t;
    t.db->Close();
    SetAttr(t.path, vbReadOnly);
    EXPECT_EQ(EngineErrorOf([&] { DBEngine().OpenDatabase(t.path, true, false, t.connect()); }), err::CannotOpenFile);
    EXPECT_NO_THROW(DBEngine().OpenDatabase(t.path, false, true, t.connect()));
    // Takes the read-only attribute off again, since Windows does not delete such a file and the
    // folder is a temporary one.
    SetAttr(t.path, vbArchive);
}

TEST(Compaction, KeepsRowsAndPasswordAndDropsFreeSpace)
{
    TestDb t;
    t.addItems(3000);
    t.db->Execute(QStringLiteral("DELETE FROM item WHERE id > 10"));
    t.db->Close();
    const QString dst = t.folder.file(QStringLiteral("data.compacted"));
    // The password for the new file is part of the third argument, the one that opens the source
    // is the last.
    DBEngine().CompactDatabase(t.path, dst, dbLangGeneral + t.connect(), dbVersion40, t.connect());
    EXPECT_LT(QFileInfo(dst).size(), QFileInfo(t.path).size());
    EXPECT_EQ(bytesOf(dst).mid(4, 15), QByteArray("Standard Jet DB"));
    EXPECT_EQ(EngineErrorOf([&] { DBEngine().OpenDatabase(dst, true, false, QStringLiteral(";pwd=other")); }),
              err::NotValidPassword);
    DatabasePtr db = DBEngine().OpenDatabase(dst, true, false, t.connect());
    RecordsetPtr rs = db->OpenRecordset(QStringLiteral("select * from item order by id"));
    // DAO counts the rows reached so far, so the recordset goes to its end before RecordCount is
    // asked.
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 10);
    // Counters go on above every value ever handed out.
    RecordsetPtr add = db->OpenRecordset(QStringLiteral("item"));
    add->AddNew();
    // The new id can be read right after AddNew, without an Update. The highest id left is 10, so
    // anything up to that would clash with a row.
    EXPECT_GT(CLng(add->Fields(QStringLiteral("id"))), 10);
}

TEST(Compaction, ANewPasswordOnTheDestinationReplacesTheOldOne)
{
    TestDb t;
    t.db->Close();
    // The mark of the file's last run goes over with the file.
    const QByteArray mark("run mark 16 byte");
    // The mark is exactly 16 bytes long and fills offsets 112 to 127, inside the header page. It
    // is written while the database is closed and has to appear at the same place in the new file.
    WriteBytes(t.path, 112, mark);
    const QString dst = t.folder.file(QStringLiteral("new.cdb"));
    DBEngine().CompactDatabase(t.path, dst, dbLangGeneral + QStringLiteral(";pwd=fresh"), 0, t.connect());
    EXPECT_EQ(bytesOf(dst).mid(112, 16), mark);
    EXPECT_EQ(EngineErrorOf([&] { DBEngine().OpenDatabase(dst, true, false, t.connect()); }), err::NotValidPassword);
    EXPECT_NO_THROW(DBEngine().OpenDatabase(dst, true, false, QStringLiteral(";pwd=fresh")));
}

TEST(Compaction, RefusalsLeaveBothFilesAlone)
{
    TestDb t;
    t.addItems(5);
    const QString dst = t.folder.file(QStringLiteral("data.compacted"));
    // The source is still open.
    EXPECT_EQ(EngineErrorOf([&] { DBEngine().CompactDatabase(t.path, dst, dbLangGeneral + t.connect(), 0, t.connect()); }),
              err::FileInUse);
    EXPECT_FALSE(QFileInfo::exists(dst));
    t.db->Close();
    // Taken only after the close, so that the comparison at the end sees what the refused
    // compactions did and not what closing wrote.
    const QByteArray source = bytesOf(t.path);
    EXPECT_EQ(EngineErrorOf([&] {
                  DBEngine().CompactDatabase(t.path, dst, dbLangGeneral + t.connect(), 0, QStringLiteral(";pwd=wrong"));
              }),
              err::NotValidPassword);
    EXPECT_FALSE(QFileInfo::exists(dst));
    // The password is right from here on, so the existing destination is the only reason left to
    // refuse, and its content must survive.
    writeFile(dst, "left over");
    try {
        DBEngine().CompactDatabase(t.path, dst, dbLangGeneral + t.connect(), 0, t.connect());
        ADD_FAILURE();
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), err::DatabaseExists);
        EXPECT_EQ(e.description(), QStringLiteral("Database already exists."));
    }
    EXPECT_EQ(bytesOf(dst), QByteArray("left over"));
    EXPECT_EQ(bytesOf(t.path), source);
}
