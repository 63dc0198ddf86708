// The update as the user runs it from the main window's toolbar, against a
// slow server on 127.0.0.1, while doing other things meanwhile.

#include "core/exchange_entry.h"
#include "core/search_dialog.h"
#include "exchange/download_window.h"
#include "platform/sys/settings.h"
#include "tests/platform/inet/http_test_server.h"

#include "core/shared_state.h"
#include "support/program_harness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <optional>
#include <vector>

namespace {

// Counts the boxes asked meanwhile and gives each its cancelling answer.
class CountedBoxes : public DialogHandler {
public:
    CountedBoxes() : previous_(SetDialogHandler(this)) {}
    ~CountedBoxes() override { SetDialogHandler(previous_); }
    CountedBoxes(const CountedBoxes&) = delete;
    CountedBoxes& operator=(const CountedBoxes&) = delete;

    int msgBox(const DialogRecord& box) override
    {
        ++asked;
        return MsgBoxCancelResult(box.buttons);
    }
    std::optional<QString> inputBox(const DialogRecord&) override
    {
        ++asked;
        return std::nullopt;
    }
    int asked = 0;

private:
    DialogHandler* previous_;
};

class ToolbarUpdate : public ProgramUnderTest {
protected:
    ToolbarUpdate()
        : server([](const HttpRequest& r) {
              HttpReply reply = HttpReply::file(QByteArray(4000, ';'), r);
              reply.bytesPerSecond = 400;  // ten seconds for the whole INI
              return reply;
          })
    {
    }
    void SetUp() override
    {
        ProgramUnderTest::SetUp();
        WriteCatalog(harness::AddCollection);
        StartProgram();
        settings::SetValue(QStringLiteral("UpdateServer"), server.base());
        Exchange().downloadUpdate = [] { return frmDownload::Update(); };
        Exchange().cancelUpdate = [] { frmDownload::CancelUpdate(); };
        Exchange().showUpdate = [] { frmDownload::ShowUpdate(); };
        Exchange().showImport = [this] { ++opened; };
        Exchange().showExport = [this] { ++opened; };
    }
    void TearDown() override
    {
        Exchange() = ExchangeEntry();
        settings::Reset(QStringLiteral("UpdateServer"));
        ProgramUnderTest::TearDown();
    }

    frmMain& main() { return Forms::Get<frmMain>(); }
    void click(const QString& key) { main().Toolbar1_ButtonClick(main().Toolbar1.Buttons()(key)); }
    static bool downloadShowsProgress()
    {
        return Forms::IsLoaded<frmDownload>() && Forms::Get<frmDownload>().ProgressBar1.Value() > 0;
    }

    // Runs the update from its button; during the download, once bytes have
    // come in, calls during() (from the event loop) once.
    void updateWith(const std::function<void()>& during)
    {
        bool done = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done || !downloadShowsProgress())
                return;
            done = true;
            during();
        });
        poll.start();
        // Whatever fails, the download ends and no modal window stays open.
        QTimer safety;
        safety.setInterval(3000);
        safety.start();
        QObject::connect(&safety, &QTimer::timeout, [] {
            for (Form* f : Forms::Loaded())
                if (f != &Forms::Get<frmMain>() && !dynamic_cast<frmDownload*>(f))
                    Forms::Unload(*f);
            if (Forms::IsLoaded<frmDownload>())
                Forms::Get<frmDownload>().CancelButton.Press();
        });
        boxes.answer(vbOK);  // the plain-http warning
        click(QStringLiteral("update"));
        poll.stop();
        EXPECT_TRUE(done);
    }

    // A command of the main window as the user gives it; run gives back
    // whether its button or menu item showed enabled (nothing for a key).
    struct Command {
        QString name;
        std::function<std::optional<bool>()> run;
    };

    void activateMain()
    {
        main().widget()->activateWindow();
        Settle();
    }
    Command treeKey(const char* name, int key)
    {
        return {QString::fromLatin1(name), [this, key]() -> std::optional<bool> {
                    activateMain();
                    FocusTree();
                    TreeKey(key);
                    return std::nullopt;
                }};
    }
    Command listKey(const char* name, int key)
    {
        return {QString::fromLatin1(name), [this, key]() -> std::optional<bool> {
                    activateMain();
                    FocusList();
                    ListKey(key);
                    return std::nullopt;
                }};
    }
    // The item as the right-click's menu shows it, then its command as the
    // menu runs it when the item is chosen.
    Command treeItem(const char* name, Menu& item)
    {
        return {QString::fromLatin1(name), [this, &item]() -> std::optional<bool> {
                    activateMain();
                    bool enabled = false;
                    RightClickTree(NodePoint(kFolder), [&] {
                        enabled = item.Enabled();
                        CloseMenu();
                    });
                    item.Click();
                    return enabled;
                }};
    }
    Command listItem(const char* name, Menu& item)
    {
        return {QString::fromLatin1(name), [this, &item]() -> std::optional<bool> {
                    activateMain();
                    bool enabled = false;
                    RightClickList(RowPoint(1), [&] {
                        enabled = item.Enabled();
                        CloseMenu();
                    });
                    item.Click();
                    return enabled;
                }};
    }
    Command button(const char* key)
    {
        return {QStringLiteral("button ") + QString::fromLatin1(key), [this, key]() -> std::optional<bool> {
                    const bool enabled = main().Toolbar1.Buttons()(QString::fromLatin1(key)).Enabled();
                    click(QString::fromLatin1(key));
                    return enabled;
                }};
    }

    // Every command of the main window that opens a modal window or box, on
    // the listed platform folder and its first title. The tree's come first:
    // the list's focus then stays for the buttons that act on its title.
    std::vector<Command> modalCommands()
    {
        frmMain& f = main();
        return {
            treeKey("tree Insert", Qt::Key_Insert),
            treeKey("tree Delete", Qt::Key_Delete),
            treeKey("tree F2", Qt::Key_F2),
            treeItem("tree New folder", f.mnuAddFolder),
            treeItem("tree Rename", f.mnuRenameFolder),
            treeItem("tree Delete item", f.mnuDeleteFolder),
            treeItem("tree Hide", f.mnuHideFolder),
            treeItem("tree Maintenance", f.mnuTreeviewMaintenance),
            listKey("list Enter", Qt::Key_Return),
            listKey("list Insert", Qt::Key_Insert),
            listKey("list Delete", Qt::Key_Delete),
            listKey("list F2", Qt::Key_F2),
            {QStringLiteral("list double-click"),
             [this]() -> std::optional<bool> {
                 activateMain();
                 FocusList();
                 QTest::mouseClick(Table()->viewport(), Qt::LeftButton, {}, RowPoint(1));
                 QTest::mouseDClick(Table()->viewport(), Qt::LeftButton, {}, RowPoint(1));
                 return std::nullopt;
             }},
            listItem("list View properties", f.mnuViewProperties),
            listItem("list New CD-title", f.mnuNewCD),
            listItem("list Rename", f.mnuRenameCD),
            listItem("list Delete item", f.mnuDeleteCD),
            listItem("list Maintenance", f.mnuListviewMaintenance),
            button("addcd"),
            button("modifycd"),
            button("deletecd"),
            button("maintenance"),
            button("import"),
            button("export"),
        };
    }

    // How many boxes and modal windows the command opened: each box gets its
    // cancelling answer, each modal window is closed at once unanswered.
    int modalsOpenedBy(const Command& c, std::optional<bool>& offered)
    {
        const CountedBoxes boxesMeanwhile;
        const int openedBefore = opened;
        int windows = 0;
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            ++windows;
            for (Form* form : Forms::Loaded())
                if (form->widget() == modal) {
                    // A window that refuses its close still ends its loop.
                    if (!Forms::Unload(*form))
                        form->Hide();
                    break;
                }
        });
        closer.start();
        offered = c.run();
        Settle();
        closer.stop();
        return boxesMeanwhile.asked + windows + (opened - openedBefore);
    }

    // The search dialog's Search over the root folder for the current
    // platform asks whether to search all instead: the boxes it showed.
    int searchQuestionsAsked()
    {
        if (!Forms::IsLoaded<frmFind>())
            return -1;
        ClickNode(QStringLiteral("root"));
        frmFind& find = Forms::Get<frmFind>();
        find.Option1(1).SetValue(true);
        const CountedBoxes boxesMeanwhile;
        find.cmdSearch_Click();
        return boxesMeanwhile.asked;
    }

    // The platform folder the commands act on, with its titles listed.
    const QString kFolder = QStringLiteral("key1");
    HttpTestServer server;
    int opened = 0;
};

} // namespace

// A window or box opened modally from the main window would hold the
// download still until it closed; while a download runs every command that
// opens one waits, from the toolbar, the keys, both menus and a double-click,
// and its button or menu item shows disabled. Once it has ended each works.
TEST_F(ToolbarUpdate, CommandsThatOpenAModalWindowWaitWhileTheDownloadRuns)
{
    SelectFolder(kFolder);
    ASSERT_GE(main().ListView1.ListItems().Count(), 1);
    const std::vector<Command> commands = modalCommands();
    QStringList openedDuring;
    QStringList offeredDuring;
    bool searchOpened = false;
    int searchAskedDuring = -1;
    qint64 cancelTook = -1;
    QElapsedTimer clock;
    updateWith([&] {
        for (const Command& c : commands) {
            std::optional<bool> offered;
            if (modalsOpenedBy(c, offered) > 0)
                openedDuring << c.name;
            if (offered.value_or(false))
                offeredDuring << c.name;
        }
        // A modeless window still opens.
        const size_t loaded = Forms::Loaded().size();
        click(QStringLiteral("search"));
        searchOpened = Forms::Loaded().size() > loaded;
        searchAskedDuring = searchQuestionsAsked();
        clock.start();
        Forms::Get<frmDownload>().CancelButton.Press();
    });
    cancelTook = clock.elapsed();
    EXPECT_TRUE(openedDuring.isEmpty()) << openedDuring.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(offeredDuring.isEmpty()) << offeredDuring.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(searchOpened);
    EXPECT_EQ(searchAskedDuring, 0);
    // Cancel holds at once: well under a second, even on a loaded machine.
    EXPECT_LT(cancelTook, 1000);
    EXPECT_FALSE(gUpdateInProgress);

    EXPECT_EQ(searchQuestionsAsked(), 1);
    if (Forms::IsLoaded<frmFind>())
        Forms::Unload<frmFind>();
    SelectFolder(kFolder);
    QStringList waitingAfter;
    for (const Command& c : commands) {
        std::optional<bool> offered;
        if (modalsOpenedBy(c, offered) == 0 || !offered.value_or(true))
            waitingAfter << c.name;
    }
    EXPECT_TRUE(waitingAfter.isEmpty()) << waitingAfter.join(QStringLiteral(", ")).toStdString();
}

TEST_F(ToolbarUpdate, TheDownloadWindowOpensInFrontAndASecondClickBringsItBack)
{
    bool inFront = false;
    bool owned = false;
    bool backInFront = false;
    updateWith([&] {
        frmDownload& f = Forms::Get<frmDownload>();
        inFront = QApplication::activeWindow() == f.widget();
        // Owned by the main window, it stays in front of it.
        owned = f.widget()->windowHandle() && main().widget()->windowHandle()
                && f.widget()->windowHandle()->transientParent() == main().widget()->windowHandle();
        main().widget()->activateWindow();
        QApplication::processEvents();
        click(QStringLiteral("update"));  // the second click while the first runs
        QApplication::processEvents();
        backInFront = QApplication::activeWindow() == f.widget();
        f.CancelButton.Press();
    });
    EXPECT_TRUE(inFront);
    EXPECT_TRUE(owned);
    EXPECT_TRUE(backInFront);
    EXPECT_EQ(server.requests().size(), 1);
}
