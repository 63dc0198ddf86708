#include "exchange/download_texts.h"
#include "exchange/download_window.h"
#include "tests/platform/inet/http_test_server.h"

#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/sys/files.h"
#include "support/temp_folder.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace {

QByteArray pattern(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 31 + i / 256) % 251);
    return data;
}

class DownloadWindow : public ::testing::Test {
protected:
    ~DownloadWindow() override { Forms::Unload<frmDownload>(); }

    bool download(const QString& url, bool remember = false)
    {
        return Forms::Get<frmDownload>().DownloadFile(url, target, QString(), QString(), remember);
    }

    TempFolder tmp;
    QString target = tmp.file(QStringLiteral("sub/file.bin"));
};

} // namespace

TEST_F(DownloadWindow, WholeFileArrivesFromARangedFirstRequest)
{
    const QByteArray data = pattern(10000);
    HttpTestServer server([&](const HttpRequest& r) { return HttpReply::file(data, r); });
    DialogScript script;

    EXPECT_TRUE(download(server.url(QStringLiteral("/files/file.bin"))));
    EXPECT_EQ(ReadBytes(target, 0, 20000), data);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].header("range"), QByteArray("bytes=0-"));
    EXPECT_EQ(script.count(), 0);
    EXPECT_FALSE(Forms::IsLoaded<frmDownload>());
}

TEST_F(DownloadWindow, PlainAnswerIsAcceptedAndTheWindowCanStayLoaded)
{
    const QByteArray data = pattern(3000);
    HttpTestServer server([&](const HttpRequest&) {
        HttpReply r;
        r.body = data;
        return r;
    });
    EXPECT_TRUE(download(server.url(QStringLiteral("/f.bin")), true));
    EXPECT_EQ(ReadBytes(target, 0, 5000), data);
    ASSERT_TRUE(Forms::IsLoaded<frmDownload>());
    frmDownload& f = Forms::Get<frmDownload>();
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(f.StatusLabel.Caption(), QStringLiteral("Download completed!"));
    EXPECT_EQ(f.Caption(), QStringLiteral("100% of file.bin Completed"));
    EXPECT_EQ(f.ProgressBar1.Value(), 3000);
    EXPECT_TRUE(f.TimeLabel.Caption().endsWith(QStringLiteral("(3 KB of 3 KB copied)")))
        << f.TimeLabel.Caption().toStdString();
}

TEST_F(DownloadWindow, StatusAnswersAreReportedAndLeaveNoFile)
{
    struct Case {
        QByteArray head;  // empty: nobody listens
        QString prompt;
        QString title;
        int icon;
    };
    const QList<Case> cases = {
        {"HTTP/1.1 204 No Content\r\n\r\n", QStringLiteral("Nothing to download!"), QStringLiteral("No Content"),
         vbInformation},
        {"HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n", QStringLiteral("Authorization failed!"),
         QStringLiteral("Unauthorized"), vbCritical},
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", QString(), QStringLiteral("File Not Found"),
         vbCritical},
        {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n",
         QStringLiteral("The server returned the following response:\r\nHTTP/1.1 500 Internal Server Error\r"),
         QStringLiteral("Error Downloading File"), vbCritical},
        {QByteArray(),
         QStringLiteral("The server returned the following response:\r\nUnable to connect. Make sure a connection "
                        "to the internet is present."),
         QStringLiteral("Error Downloading File"), vbCritical},
    };
    for (const Case& c : cases) {
        QString url;
        std::unique_ptr<HttpTestServer> server;
        if (c.head.isEmpty()) {
            int port;
            {
                HttpTestServer gone([](const HttpRequest&) { return HttpReply(); });
                port = gone.port();
            }
            url = QStringLiteral("http://127.0.0.1:%1/x.bin").arg(port);
        } else {
            server = std::make_unique<HttpTestServer>([&](const HttpRequest&) {
                HttpReply r;
                r.head = c.head;
                return r;
            });
            url = server->url(QStringLiteral("/x.bin"));
        }
        DialogScript script;
        script.answer(vbOK);
        EXPECT_FALSE(download(url)) << c.title.toStdString();
        ASSERT_EQ(script.count(), 1) << c.title.toStdString();
        const QString expected =
            c.prompt.isEmpty() ? QStringLiteral("The file, \"") + url + QStringLiteral("\" was not found!") : c.prompt;
        EXPECT_EQ(script.last().prompt, expected);
        EXPECT_EQ(script.last().title, c.title);
        EXPECT_EQ(script.last().icon, c.icon);
        EXPECT_FALSE(FileExists(target));
    }
}

TEST_F(DownloadWindow, NoLengthMeansNoFileAndNoMessage)
{
    HttpTestServer server([](const HttpRequest&) {
        HttpReply r;
        r.contentLength = false;
        r.body = "some bytes";
        return r;
    });
    DialogScript script;
    EXPECT_FALSE(download(server.url(QStringLiteral("/x"))));
    EXPECT_EQ(script.count(), 0);
    EXPECT_FALSE(FileExists(target));
}

TEST_F(DownloadWindow, BrokenConnectionResumesFromBeforeTheBytesReceived)
{
    const QByteArray data = pattern(10000);
    std::atomic<int> served{0};
    HttpTestServer server([&](const HttpRequest& r) {
        HttpReply reply = HttpReply::file(data, r);
        if (served++ == 0)
            reply.cutAfter = 6000;
        return reply;
    });
    DialogScript script;
    script.answer(vbRetry);
    EXPECT_TRUE(download(server.url(QStringLiteral("/f.bin"))));
    EXPECT_EQ(ReadBytes(target, 0, 20000), data);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].header("range"), QByteArray("bytes=1904-"));
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.last().title, QStringLiteral("Download Incomplete"));
    EXPECT_EQ(script.last().buttonSet, vbRetryCancel);
    EXPECT_TRUE(script.last().prompt.startsWith(QStringLiteral("The connection with the server was reset.\r\nClick "
                                                               "\"Retry\" to resume downloading the file.\r(Approximate "
                                                               "time remaining: ")));
}

TEST_F(DownloadWindow, ShortResumeNeverAsksBelowByteZeroAndCancelDeletesThePart)
{
    const QByteArray data = pattern(5000);
    HttpTestServer server([&](const HttpRequest& r) {
        HttpReply reply = HttpReply::file(data, r);
        reply.cutAfter = 1000;  // breaks off every time
        return reply;
    });
    DialogScript script;
    script.answer(vbRetry).answer(vbCancel);
    EXPECT_FALSE(download(server.url(QStringLiteral("/f.bin"))));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].header("range"), QByteArray("bytes=0-"));
    EXPECT_EQ(script.count(), 2);
    EXPECT_FALSE(FileExists(target));
}

TEST_F(DownloadWindow, ServerThatCannotResumeAsksBeforeStartingOver)
{
    const QByteArray data = pattern(8000);
    for (const int answer : {vbYes, vbNo}) {
        std::atomic<int> served{0};
        bool partGoneWhenAsked = false;
        HttpTestServer server([&](const HttpRequest&) {
            HttpReply reply;
            reply.body = data;  // never ranged
            if (served++ == 0)
                reply.cutAfter = 5000;
            return reply;
        });
        struct Watch : DialogScript {
            QString path;
            bool* gone;
            int msgBox(const DialogRecord& box) override
            {
                if (box.title == QLatin1String("Unable to Resume Download"))
                    *gone = !FileExists(path);
                return DialogScript::msgBox(box);
            }
        } script;
        script.path = target;
        script.gone = &partGoneWhenAsked;
        script.answer(vbRetry).answer(answer);
        EXPECT_EQ(download(server.url(QStringLiteral("/f.bin"))), answer == vbYes);
        EXPECT_TRUE(partGoneWhenAsked);
        ASSERT_EQ(script.count(), 2);
        EXPECT_EQ(script.last().prompt,
                  QStringLiteral("The server is unable to resume this download.\r\rDo you want to continue anyway?"));
        if (answer == vbYes) {
            EXPECT_EQ(ReadBytes(target, 0, 20000), data);
        } else {
            EXPECT_FALSE(FileExists(target));
        }
        ResumeNext([&] { Kill(target); });
    }
}

TEST_F(DownloadWindow, TooLittleFreeSpaceIsRefused)
{
    HttpTestServer server([](const HttpRequest& r) { return HttpReply::file(pattern(2000), r); });
    const DiskFreeQuery previous = SetDiskFreeQuery([](const QString&) { return 0.0; });
    DialogScript script;
    script.answer(vbOK);
    EXPECT_FALSE(download(server.url(QStringLiteral("/f.bin"))));
    SetDiskFreeQuery(previous);
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.last().title, QStringLiteral("Insufficient Disk Space"));
    EXPECT_FALSE(FileExists(target));
}

TEST_F(DownloadWindow, UnwritableTargetIsReportedNotRetried)
{
    HttpTestServer server([](const HttpRequest& r) { return HttpReply::file(pattern(2000), r); });
    WriteBytes(tmp.file(QStringLiteral("plainfile")), 0, "x");
    target = tmp.file(QStringLiteral("plainfile/inside.bin"));
    DialogScript script;
    script.answer(vbOK);
    EXPECT_FALSE(download(server.url(QStringLiteral("/f.bin"))));
    ASSERT_EQ(script.count(), 1);
    EXPECT_TRUE(script.last().prompt.startsWith(QStringLiteral("Cannot write file to disk.\r\nError ")));
    EXPECT_EQ(script.last().title, QStringLiteral("Error Downloading File"));
}

TEST_F(DownloadWindow, CancelWhileWaitingForTheServerEndsQuietly)
{
    for (const bool escape : {false, true}) {
        HttpTestServer server([](const HttpRequest&) {
            HttpReply r;
            r.hold = true;
            r.body = "late";
            return r;
        });
        DialogScript script;
        QTimer::singleShot(0, [escape] {
            frmDownload& f = Forms::Get<frmDownload>();
            if (escape)
                QTest::keyClick(f.widget(), Qt::Key_Escape);
            else
                f.CancelButton.Press();
        });
        EXPECT_FALSE(download(server.url(QStringLiteral("/slow.bin")))) << escape;
        EXPECT_EQ(script.count(), 0);
        EXPECT_FALSE(FileExists(target));
        server.release();
    }
}

TEST_F(DownloadWindow, ClosingTheWindowDuringADownloadCancelsIt)
{
    HttpTestServer server([](const HttpRequest&) {
        HttpReply r;
        r.hold = true;
        return r;
    });
    DialogScript script;
    bool refused = false;
    QTimer::singleShot(0, [&] { refused = !Forms::Unload(Forms::Get<frmDownload>(), vbFormControlMenu); });
    EXPECT_FALSE(download(server.url(QStringLiteral("/slow.bin"))));
    EXPECT_TRUE(refused);
    EXPECT_FALSE(Forms::IsLoaded<frmDownload>());
    server.release();
}
