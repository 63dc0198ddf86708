/*
 * Tests the help system from its source format up to its window. HelpDocument turns the text into
 * topics with chapters, keywords and links, and ShowHelpContents() shows such a file in a single
 * HelpViewer that later calls reuse. The shipped help file is loaded separately as well, so that
 * the viewer can be compared with it. As the viewer is shared by the whole process, tests that
 * open it must end with closeViewer(), or the next one would find it still open.
 */
#include "sys_fixture.h"

#include "platform/sys/help_viewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>

namespace {

// The help file the program ships, found from this source file.
QString shippedHelpFile()
{
    // Goes from tests/platform/sys up three levels to the root of the sources, so the source tree
    // has to be there when the test runs.
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../../../resources/help/corvale.hlp";
}

// Harmless when no viewer is open. Pending deferred deletes are carried out at once instead of
// waiting for an event loop, so that OpenHelpViewer() gives null right afterwards.
void closeViewer()
{
    if (HelpViewer* v = OpenHelpViewer())
        v->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(HelpFile, ParsesChaptersTopicsKeywordsAndLinks)
{
    // The text mixes CR LF and LF line ends on purpose; both must be accepted.
    const HelpDocument doc = HelpDocument::parse(
        "Title: Test Help\r\n"
        "# not shown\n"
        "@topic intro Introduction\n"
        "@keywords start; Intro\n"
        "First <line>\n"
        "continues.\n"
        "\n"
        "- one\n"
        "- two with [[keys|the keys]]\n"
        "@chapter Reference\n"
        "@topic keys Keys\n"
        "@keywords keys; start\n"
        "Press F3 to search.\n");
    EXPECT_EQ(doc.title, "Test Help");
    ASSERT_EQ(doc.topics.size(), 2);
    // The first topic stands before any @chapter line and so belongs to a chapter with an empty
    // name.
    EXPECT_EQ(doc.chapters(), (QStringList{"", "Reference"}));
    EXPECT_EQ(doc.topics[1].chapter, "Reference");
    EXPECT_EQ(doc.indexOf("keys"), 1);
    EXPECT_EQ(doc.indexOf("none"), -1);

    const QString html = doc.topics[0].html();
    // Neighbouring lines are joined with a blank into one paragraph, up to the empty line, and
    // markup characters in the text are escaped.
    EXPECT_TRUE(html.contains("<p>First &lt;line&gt; continues.</p>"));
    EXPECT_TRUE(html.contains("<li>two with <a href=\"topic:keys\">the keys</a></li>"));
    EXPECT_FALSE(html.contains("not shown"));

    const auto index = doc.index();
    ASSERT_EQ(index.size(), 3);   // Intro, keys, start
    EXPECT_EQ(index[2].first, "start");
    // Both topics name this keyword, so they share one entry that lists their positions in topics.
    EXPECT_EQ(index[2].second, (QList<int>{0, 1}));

    // Case does not matter. Topic 0 is found as well, through the text of its link, but ranks
    // behind the topic with the word in its title.
    EXPECT_EQ(doc.search("KEYS"), (QList<int>{1, 0}));   // the title match first
    // All words must occur in the topic, though not side by side. A query of blanks finds nothing
    // instead of everything.
    EXPECT_EQ(doc.search("press search"), QList<int>{1});
    EXPECT_TRUE(doc.search("missing words").isEmpty());
    EXPECT_TRUE(doc.search("  ").isEmpty());
}

TEST(HelpViewer, OpensTheShippedHelpWithoutBlocking)
{
    const std::optional<HelpDocument> doc = HelpDocument::load(shippedHelpFile());
    ASSERT_TRUE(doc.has_value());
    // The help covers what the program does.
    for (const char* id : {"main-window", "folder-tree", "title-list", "add-title", "edit-title", "tracks",
                           "lookup-lists", "search", "import", "export", "tab-file", "live-update", "keys"})
        EXPECT_GE(doc->indexOf(id), 0) << id;
    // Every link leads to a topic that exists.
    for (const HelpTopic& t : doc->topics) {
        const QString html = t.html();
        for (qsizetype at = html.indexOf("topic:"); at >= 0; at = html.indexOf("topic:", at + 1)) {
            // The id starts after the 6 characters of "topic:" and ends before the closing quote
            // of the href.
            const QString id = html.mid(at + 6, html.indexOf('"', at) - at - 6);
            EXPECT_GE(doc->indexOf(id), 0) << t.id.toStdString() << " links to " << id.toStdString();
        }
    }

    // The result is also empty when the file is missing, as a later test shows, so only
    // OpenHelpViewer() tells whether a window came up.
    EXPECT_TRUE(ShowHelpContents(shippedHelpFile()).isEmpty());
    HelpViewer* viewer = OpenHelpViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_FALSE(viewer->isModal());
    EXPECT_EQ(viewer->windowTitle(), "Corvale Help");
    EXPECT_EQ(viewer->tabs()->count(), 3);
    EXPECT_EQ(viewer->tabs()->tabText(0), "Contents");
    EXPECT_EQ(viewer->tabs()->tabText(1), "Index");
    EXPECT_EQ(viewer->tabs()->tabText(2), "Search");
    EXPECT_EQ(viewer->tabs()->currentIndex(), 0);
    EXPECT_EQ(viewer->contents()->topLevelItemCount(), doc->chapters().size());

    // Contents: choosing a topic shows it.
    QTreeWidgetItem* chapter = viewer->contents()->topLevelItem(1);
    // Making the item current is enough to show its topic; no click or double click is needed. The
    // page starts with the topic's title, which is also the item's text.
    viewer->contents()->setCurrentItem(chapter->child(0));
    EXPECT_EQ(viewer->page()->toPlainText().split('\n').first(), chapter->child(0)->text(0));

    // Index: typing narrows the keywords.
    viewer->indexBox()->setText("F3");
    ASSERT_GE(viewer->indexList()->count(), 1);
    for (int i = 0; i < viewer->indexList()->count(); ++i)
        EXPECT_TRUE(viewer->indexList()->item(i)->text().startsWith("F3"));
    viewer->indexList()->setCurrentRow(0);
    EXPECT_TRUE(viewer->page()->toPlainText().contains("F3"));

    // Search.
    viewer->searchBox()->setText("cdplayer.ini");
    viewer->runSearch();
    ASSERT_GE(viewer->searchResults()->count(), 1);
    viewer->searchResults()->setCurrentRow(0);
    EXPECT_TRUE(viewer->page()->toPlainText().contains("cdplayer.ini"));
    viewer->searchBox()->setText("nothing-like-this");
    viewer->runSearch();
    ASSERT_EQ(viewer->searchResults()->count(), 1);
    // When nothing is found, the list holds this one line in place of a result. Selecting it must
    // leave the page alone, which is why the current topic is noted before and compared after.
    EXPECT_EQ(viewer->searchResults()->item(0)->text(), "No topics found.");
    const int shown = viewer->currentTopic();
    viewer->searchResults()->setCurrentRow(0);
    EXPECT_EQ(viewer->currentTopic(), shown);

    // Links between topics.
    viewer->showTopic(doc->indexOf("welcome"));
    // Emits the browser's signal directly, which follows the link without having to find its place
    // on the page.
    emit viewer->page()->anchorClicked(QUrl("topic:search"));
    EXPECT_EQ(viewer->currentTopic(), doc->indexOf("search"));

    // A second call brings the same window back on its Contents tab.
    viewer->tabs()->setCurrentIndex(2);
    ShowHelpContents(shippedHelpFile());
    EXPECT_EQ(OpenHelpViewer(), viewer);
    EXPECT_EQ(viewer->tabs()->currentIndex(), 0);

    closeViewer();
    EXPECT_EQ(OpenHelpViewer(), nullptr);
}

TEST_F(SysTest, MissingHelpFileOpensNothing)
{
    EXPECT_TRUE(ShowHelpContents(file("corvale.hlp")).isEmpty());
    // A file that can be read but holds no topic is treated like a missing one.
    writeRaw(file("empty.hlp"), "Title: nothing here\n");
    EXPECT_TRUE(ShowHelpContents(file("empty.hlp")).isEmpty());
    EXPECT_EQ(OpenHelpViewer(), nullptr);
}

// The help window belongs to the window it was opened from, so that it stays
// above it, and opens wholly inside the work area wherever that window is.
TEST(HelpViewer, IsOwnedByItsWindowAndOpensInsideTheWorkArea)
{
    // The available geometry leaves out panels and docks, which the help window must not cover.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        // With a size of 300 by 200, the first owner reaches about 80 pixels below the work area
        // and the second about 150 past its right edge. The third is centred.
        QPoint ownerAt;
    } cases[] = {
        {"owner near the bottom edge", QPoint(work.left() + 100, work.bottom() - 120)},
        {"owner near the right edge", QPoint(work.right() - 150, work.top() + 40)},
        {"owner in the middle", work.center() - QPoint(150, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget owner;
        owner.setWindowTitle("Corvale");
        owner.setGeometry(QRect(c.ownerAt, QSize(300, 200)));
        owner.show();
        owner.activateWindow();
        // Lets the owner's showing and activation be handled before the help window opens.
        QApplication::processEvents();
        ShowHelpContents(shippedHelpFile(), &owner);
        HelpViewer* viewer = OpenHelpViewer();
        ASSERT_NE(viewer, nullptr);
        QApplication::processEvents();
        EXPECT_EQ(viewer->parentWidget(), &owner);
        // A widget with a parent is normally embedded in it, so both have to be checked: owned by
        // the window, yet a window of its own.
        EXPECT_TRUE(viewer->isWindow());
        ASSERT_NE(viewer->windowHandle(), nullptr);
        // The transient parent is what the window system goes by to keep one window above another.
        EXPECT_EQ(viewer->windowHandle()->transientParent(), owner.windowHandle());
        // The frame includes the title bar and borders, so these must fit into the work area too.
        const QRect placed = viewer->frameGeometry();
        EXPECT_TRUE(work.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                           << placed.height();
        // Closed in each pass while its owner still exists, so that the next case opens a new
        // window instead of reusing this one.
        closeViewer();
    }
}
