// Discs named in many scripts sent out through the real export window: the
// page and the clipboard keep every character, the TAB file keeps what the
// code page holds and says once how many titles lost the rest.

#include "export_test_fixture.h"
#include "script_discs.h"

#include "platform/forms/app.h"

namespace {

using exporttest::ExportTest;
using scriptdiscs::Disc;

class ExportScriptsTest : public ExportTest {
protected:
    void SetUp() override
    {
        prepareCatalog = [this](dao::Database& db) { scriptdiscs::AddDiscs(db, discs); };
        ExportTest::SetUp();
        SelectFolder("root");
        window().Option1(2).SetValue(true);
        window().Check2(3).SetValue(vbUnchecked);
        for (int i = 0; i < 10; ++i)
            window().Check3(i).SetValue(vbChecked);
    }

    void only(std::initializer_list<int> destinations)
    {
        for (int i = 0; i < 5; ++i)
            window().Check1(i).SetValue(vbUnchecked);
        for (int i : destinations)
            window().Check1(i).SetValue(vbChecked);
    }

    int32_t titleCount() { return CLng(gDatabase->OpenRecordset("select count(*) from title")->Fields(0).Value()); }

    static QString replacedText(int titles)
    {
        return QString::number(titles) +
               " title(s) held characters that the exported file cannot hold; those characters were written as \"?\".";
    }

    QList<Disc> discs = scriptdiscs::Discs();
};

TEST_F(ExportScriptsTest, TheTabExportSaysOnceAtTheEndHowManyTitlesWereWrittenWithQuestionMarks)
{
    only({0, 1, 2});
    answerSaves({"page.html", "titles.txt"});
    boxes.answer(vbOK).answer(vbOK).answer(vbOK).answer(vbOK);
    pressOK();

    ASSERT_EQ(boxes.count(), 4);
    EXPECT_EQ(boxes.boxes()[0].title, "Export to File Results");
    EXPECT_EQ(boxes.boxes()[1].title, "Export to Clipboard Results");
    EXPECT_EQ(boxes.boxes()[2].title, "Export to TAB-delimited File Results");
    EXPECT_EQ(boxes.last().prompt, replacedText(scriptdiscs::OutsideCodePage(discs)));
    EXPECT_EQ(boxes.last().icon, vbExclamation);
    EXPECT_EQ(boxes.last().title, App::Title());
}

TEST_F(ExportScriptsTest, NoBoxWhenEveryTitleFitsTheCodePage)
{
    // only the discs the code page holds stay
    gDatabase->Execute("DELETE FROM Tracks WHERE idcd >= 702");
    gDatabase->Execute("DELETE FROM title WHERE idcd >= 702");
    only({2});
    answerSaves({"titles.txt"});
    boxes.answer(vbOK);
    pressOK();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, "Export to TAB-delimited File Results");
    const QByteArray file = fixture::FileBytes(app.file("titles.txt"));
    for (int n = 0; n < 2; ++n)
        EXPECT_TRUE(file.contains("\t" + EncodeAnsi(discs[n].title, "Windows-1252") + "\t")) << discs[n].script;
}

TEST_F(ExportScriptsTest, ThePageShowsEveryCharacterAsStored)
{
    only({0});
    window().Check2(2).SetValue(vbUnchecked);
    answerSaves({"page.html"});
    pressOK();
    EXPECT_EQ(boxes.count(), 0);

    const QByteArray bytes = fixture::FileBytes(app.file("page.html"));
    EXPECT_TRUE(bytes.contains("<meta charset=\"Windows-1252\"></head>"));
    const QString text = scriptdiscs::PageText(DecodeAnsi(bytes, "Windows-1252"));
    for (const Disc& d : discs)
        for (const QString& value : QStringList{d.artist, d.title} + d.tracks)
            EXPECT_TRUE(text.contains(value)) << d.script << ": " << value.toStdString();
    EXPECT_TRUE(bytes.contains("Vi&#x1EC7;t Nam"));
}

TEST_F(ExportScriptsTest, TheClipboardGetsEveryCharacter)
{
    only({1});
    window().Check2(2).SetValue(vbUnchecked);
    pressOK();
    EXPECT_EQ(boxes.count(), 0);

    const QString report = Clipboard::GetText();
    EXPECT_EQ(report.count("+==============================+"), 2 * titleCount());
    for (const Disc& d : discs) {
        EXPECT_TRUE(report.contains(" Title       " + d.title + "\r\n")) << d.script;
        EXPECT_TRUE(report.contains(" By          " + d.artist + "\r\n")) << d.script;
        for (const QString& track : d.tracks)
            EXPECT_TRUE(report.contains("\r\n " + track + "\r\n")) << d.script;
    }
}

} // namespace
