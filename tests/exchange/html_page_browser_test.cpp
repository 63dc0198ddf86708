// The HTML page as a real browser shows it: titles holding markup or script
// are text on the page and nothing of them runs.

#include "export_test_fixture.h"
#include "script_discs.h"

#include <QFileInfo>
#include <QProcess>

namespace {

using exporttest::ExportTest;

const QString kBrowser = QStringLiteral("/usr/bin/chromium");

// Script that would mark the page if it ran.
const QString kScriptTitle = QStringLiteral("<script>document.body.setAttribute('data-ran', 'yes')</script>");

class HtmlPageBrowserTest : public ExportTest {
protected:
    void SetUp() override
    {
        prepareCatalog = [](dao::Database& db) {
            scriptdiscs::AddDiscs(db, scriptdiscs::Discs());
            db.Execute("UPDATE title SET nmcd = ? WHERE idcd = 1", dao::Params{Variant(kScriptTitle)});
            db.Execute("UPDATE vendor SET nmvendor = ? WHERE idvendor = 1",
                       dao::Params{Variant(QStringLiteral("AC/DC & <Friends>"))});
            db.Execute("UPDATE title SET memo = ? WHERE idcd = 1",
                       dao::Params{Variant(QStringLiteral("<b>bold?</b> <img src=x onerror=\"document.title='ran'\">"))});
        };
        ExportTest::SetUp();
    }

    // The page's document after the browser has loaded it and run what it would run.
    QString renderedDom(const QString& page)
    {
        QProcess browser;
        browser.setProgram(kBrowser);
        browser.setArguments({"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                              "--user-data-dir=" + profile.path(), "--virtual-time-budget=2000", "--dump-dom",
                              QUrl::fromLocalFile(page).toString()});
        browser.start();
        // only a guard against a browser that never ends
        if (!browser.waitForFinished(120000)) {
            browser.kill();
            browser.waitForFinished();
            ADD_FAILURE() << "the browser did not finish";
            return {};
        }
        return QString::fromUtf8(browser.readAllStandardOutput());
    }

    TempFolder profile;
};

TEST_F(HtmlPageBrowserTest, TitlesHoldingScriptRenderAsText)
{
    if (!QFileInfo(kBrowser).isExecutable())
        GTEST_SKIP() << "no browser at " << kBrowser.toStdString();
    for (int i = 0; i < 10; ++i)
        window().Check3(i).SetValue(vbChecked);
    window().Check2(2).SetValue(vbUnchecked);
    answerSaves({"shown.html"});
    SelectFolder("root");
    onlyDestination(0);
    window().Option1(2).SetValue(true);
    pressOK();

    const QString dom = renderedDom(app.file("shown.html"));
    ASSERT_TRUE(dom.contains("</html>")) << dom.toStdString();
    EXPECT_FALSE(dom.contains("data-ran=\"yes\""));
    EXPECT_FALSE(dom.contains("<script", Qt::CaseInsensitive));
    EXPECT_FALSE(dom.contains("<img", Qt::CaseInsensitive));
    EXPECT_FALSE(dom.contains("<title>ran</title>"));
    EXPECT_TRUE(dom.contains("&lt;script&gt;document.body.setAttribute('data-ran', 'yes')&lt;/script&gt;"))
        << dom.toStdString();
    EXPECT_TRUE(dom.contains("AC/DC &amp; &lt;Friends&gt;"));
    EXPECT_TRUE(dom.contains("&lt;b&gt;bold?&lt;/b&gt;"));
}

// The browser reads the page in the code page it declares and shows every
// name in its own script.
TEST_F(HtmlPageBrowserTest, NamesInEveryScriptShowAsStored)
{
    if (!QFileInfo(kBrowser).isExecutable())
        GTEST_SKIP() << "no browser at " << kBrowser.toStdString();
    for (int i = 0; i < 10; ++i)
        window().Check3(i).SetValue(vbChecked);
    window().Check2(2).SetValue(vbUnchecked);
    answerSaves({"scripts.html"});
    SelectFolder("root");
    onlyDestination(0);
    window().Option1(2).SetValue(true);
    pressOK();

    const QString dom = renderedDom(app.file("scripts.html"));
    ASSERT_TRUE(dom.contains("</html>")) << dom.toStdString();
    for (const scriptdiscs::Disc& d : scriptdiscs::Discs())
        for (const QString& value : QStringList{d.artist, d.title} + d.tracks)
            EXPECT_TRUE(dom.contains(value)) << d.script << ": " << value.toStdString();
}

} // namespace
