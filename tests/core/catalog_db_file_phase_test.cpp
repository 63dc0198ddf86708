/*
 * Takes the catalogue file through its start-up steps on real files in a temporary program folder,
 * covering both the good paths and the refusals. InstallCatalogFile runs first and settles
 * gDatabasePath, PrepareCatalogFile then sets the attributes and the signature, and OpenCatalog
 * fills gDatabase. The steps take no arguments and hand their results on through shared globals,
 * which the fixture resets before and after a test. Failures are caught as RtError values, so
 * numbers and texts can be compared and the file inspected afterwards.
 */
#include "catalog_db_fixture.h"

#include "platform/sys/files.h"
#include "platform/sys/settings.h"

using catalog::SchemaOptions;

TEST_F(CatalogDbTest, FirstStartInstallsTheTemplateAsAnArchiveFile)
{
    // Only data.dll exists at this point; the absence of data.cdb is what makes the install step
    // copy the template.
    makeTemplate();
    const QByteArray templateBytes = fixture::FileBytes(programFile(QStringLiteral("data.dll")));
    InstallCatalogFile();
    EXPECT_EQ(gDatabasePath, programFile(QStringLiteral("data.cdb")));
    EXPECT_EQ(statusTexts, QStringList{QStringLiteral("Initializing database")});
    EXPECT_EQ(fixture::FileBytes(gDatabasePath), templateBytes);
    EXPECT_EQ(GetAttr(gDatabasePath), vbArchive);
    EXPECT_EQ(boxes.count(), 0);
    PrepareCatalogFile();
    OpenCatalog();
    ASSERT_TRUE(gDatabase);
    EXPECT_EQ(gDatabasePassword, fixture::TestPassword);
    // The template is only read.
    EXPECT_EQ(fixture::FileBytes(programFile(QStringLiteral("data.dll"))), templateBytes);
}

TEST_F(CatalogDbTest, MissingTemplateAndCatalogue)
{
    // Neither data.dll nor data.cdb has been made, so there is nothing to open and nothing to
    // copy. The failure must not leave a data.cdb behind either.
    const RtError e = ErrorOf([] { InstallCatalogFile(); });
    EXPECT_EQ(e.number(), ErrTemplateMissing);
    EXPECT_EQ(e.description(), QStringLiteral("Database could not be installed, because the file ")
                                   + programFile(QStringLiteral("data.dll")) + QStringLiteral(" is missing."));
    EXPECT_EQ(e.source(), QStringLiteral("corvale"));
    EXPECT_FALSE(QFile::exists(programFile(QStringLiteral("data.cdb"))));
}

// A catalogue that is hidden, read-only or both: the question is asked
// once; Yes makes it archive alone, anything else ends with 1313.
TEST_F(CatalogDbTest, InaccessibleCatalogueAsksOnce)
{
    struct Case {
        int attributes;
        int answer;
        const char* expectedTail;   // nullptr: start-up goes on
    };
    // Cancel counts as a refusal just like No. With both attributes set, the read-only wording
    // wins over the hidden one, as the last row expects.
    const Case cases[] = {
        {vbReadOnly, vbYes, nullptr},
        {vbReadOnly, vbNo, " since it is read-only."},
        {vbHidden, vbCancel, " since it is hidden."},
        {vbHidden | vbReadOnly, vbYes, nullptr},
        {vbHidden | vbReadOnly, vbNo, " since it is read-only."},
    };
    makeCatalog();
    const QString path = programFile(QStringLiteral("data.cdb"));
    const QByteArray before = fixture::FileBytes(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes * 10 + c.answer);
        // One file serves all rounds, so each sets its own attributes first: a Yes in the round
        // before has left it as archive alone.
        SetAttr(path, c.attributes);
        const int asked = boxes.count();
        boxes.answer(c.answer);
        const int prepared = questionsPrepared;
        const RtError e = ErrorOf([] { InstallCatalogFile(); });
        // The box list grows over the rounds, hence the comparison with the earlier count. ASSERT
        // stops here when no box appeared, since boxes.last() below would then describe an older
        // round.
        ASSERT_EQ(boxes.count(), asked + 1);
        EXPECT_EQ(questionsPrepared, prepared + 1);
        const DialogRecord& box = boxes.last();
        EXPECT_EQ(box.prompt, QStringLiteral("Corvale cannot access the database in its current state. Do you want "
                                             "Corvale to make it accessible?"));
        EXPECT_EQ(box.title, QStringLiteral("Unable to access database"));
        EXPECT_EQ(box.buttonSet, vbYesNoCancel);
        EXPECT_EQ(box.icon, vbQuestion);
        if (c.expectedTail) {
            EXPECT_EQ(e.number(), ErrCatalogInaccessible);
            EXPECT_EQ(e.description(), QStringLiteral("Unable to open the database ") + path + QLatin1String(c.expectedTail));
            EXPECT_EQ(GetAttr(path), c.attributes);
        } else {
            EXPECT_EQ(e.number(), 0);
            EXPECT_EQ(GetAttr(path), vbArchive);
        }
        EXPECT_EQ(fixture::FileBytes(path), before);
    }
    EXPECT_TRUE(statusTexts.isEmpty());
}

TEST_F(CatalogDbTest, ConnectStepForcesArchiveAndTheInUseSignature)
{
    makeCatalog();
    const QString path = programFile(QStringLiteral("data.cdb"));
    SetJetSignature(path, SignatureAtRest);
    // The system attribute is neither hidden nor read-only, so the install step raises no error
    // for it; it must be gone once PrepareCatalogFile has run.
    SetAttr(path, vbArchive | vbSystem);
    InstallCatalogFile();
    // At rest the engine does not know the file.
    EXPECT_EQ(ErrorOf([] { OpenMainDatabase(); }).number(), dao::err::UnrecognizedFormat);
    PrepareCatalogFile();
    EXPECT_EQ(GetAttr(path), vbArchive);
    EXPECT_EQ(ReadBytes(path, 4, 15), QByteArray("Standard Jet DB"));
    OpenCatalog();
    EXPECT_TRUE(gDatabase->IsOpen());
}

TEST_F(CatalogDbTest, SignatureIsWrittenOnlyIntoACatalogue)
{
    const QString path = programFile(QStringLiteral("data.cdb"));
    makeCatalog();
    SetJetSignature(path, SignatureAtRest);
    // Both signatures are 15 bytes long at offset 4 and differ in the last byte only, DF at rest
    // and DB in use.
    EXPECT_EQ(ReadBytes(path, 4, 15), QByteArray("Standard Jet DF"));
    SetJetSignature(path, SignatureInUse);
    EXPECT_EQ(ReadBytes(path, 4, 15), QByteArray("Standard Jet DB"));

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Sized from the literal itself: the inner zero bytes stop strlen.
    static const char otherFormat[] = "\0\0\0\0SQLite format 3\0rest";
    // A signature ends at byte 4 + 15 = 19. The 3-byte and the empty file end before that, while
    // the other two have different bytes there; "SQLite format 3" is itself exactly 15 characters
    // long.
    const Case cases[] = {
        {"a text file", QByteArray("just some notes about my CDs\r\n")},
        {"a short file", QByteArray("abc")},
        {"an empty file", QByteArray()},
        {"another database format", QByteArray(otherFormat, sizeof otherFormat - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the file first keeps the tail of a longer earlier case out of the comparison
        // below.
        QFile::remove(path);
        WriteBytes(path, 0, c.bytes);
        const RtError e = ErrorOf([&] { SetJetSignature(path, SignatureInUse); });
        EXPECT_EQ(e.number(), dao::err::UnrecognizedFormat);
        EXPECT_EQ(e.description(), QStringLiteral("Unrecognized database format '%1'.").arg(path));
        EXPECT_EQ(fixture::FileBytes(path), c.bytes);
    }
    QFile::remove(path);
    EXPECT_EQ(ErrorOf([&] { SetJetSignature(path, SignatureInUse); }).number(), rterr::FileNotFound);
}

TEST_F(CatalogDbTest, WrongPasswordFailsAndTheFileKeepsItsInUseSignature)
{
    makeTemplate();
    // The template is protected with fixture::TestPassword, so this stored setting makes the open
    // fail on the password and not on the file format.
    settings::SetValue(QStringLiteral("DatabasePassword"), QStringLiteral("not the one"));
    InstallCatalogFile();
    PrepareCatalogFile();
    const RtError e = ErrorOf([] { OpenCatalog(); });
    EXPECT_EQ(e.number(), dao::err::NotValidPassword);
    EXPECT_EQ(e.description(), QStringLiteral("Not a valid password."));
    EXPECT_FALSE(gDatabase);
    EXPECT_EQ(ReadBytes(gDatabasePath, 4, 15), QByteArray("Standard Jet DB"));
}

TEST_F(CatalogDbTest, SecondOpenerIsRefused)
{
    makeCatalog();
    InstallCatalogFile();
    PrepareCatalogFile();
    OpenCatalog();
    // This second reference keeps the first connection alive whatever the refused attempt does to
    // gDatabase, so the last check still has a database to ask.
    dao::DatabasePtr first = gDatabase;
    EXPECT_EQ(ErrorOf([] { OpenMainDatabase(); }).number(), dao::err::FileInUse);
    EXPECT_TRUE(first->IsOpen());
}
