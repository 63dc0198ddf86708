// The download against servers that send too much, too little or nothing.

#include "exchange/download_texts.h"
#include "exchange/download_window.h"
#include "tests/platform/inet/http_test_server.h"

#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/sys/files.h"
#include "support/temp_folder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kMB = 1024 * 1024;

class HostileServer : public ::testing::Test {
protected:
    ~HostileServer() override { Forms::Unload<frmDownload>(); }

    bool download(const QString& url)
    {
        return Forms::Get<frmDownload>().DownloadFile(url, target, QString(), QString(), false);
    }

    TempFolder tmp;
    QString target = tmp.file(QStringLiteral("file.bin"));
};

} // namespace

TEST_F(HostileServer, MoreBodyThanAnnouncedIsAnIncompleteDownload)
{
    const struct {
        const char* what;
        QByteArray body;
        qint64 announced;
    } cases[] = {
        {"a few bytes more", QByteArray(3000, 'a') + "EXTRA", 3000},
        {"far more", QByteArray(300000, 'b'), 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpTestServer server([&](const HttpRequest&) {
            HttpReply r;
            r.body = c.body;
            r.announcedLength = c.announced;
            return r;
        });
        DialogScript script;
        script.answer(vbCancel);
        EXPECT_FALSE(download(server.url(QStringLiteral("/f.bin"))));
        ASSERT_EQ(script.count(), 1);
        EXPECT_EQ(script.last().title, QStringLiteral("Download Incomplete"));
        EXPECT_FALSE(FileExists(target));
    }
}

TEST_F(HostileServer, TheReasonIsSaidWhenTheServerWasReachedButGaveNoAnswer)
{
    const struct {
        const char* what;
        QByteArray head;  // empty: the server stays silent
        QString prompt;
    } cases[] = {
        {"silence", {}, QStringLiteral("The server did not answer within 1 second.\r\nNothing was downloaded.")},
        {"a 1 MB head", "HTTP/1.1 200 OK\r\nX-Fill: " + QByteArray(kMB, 'h') + "\r\n\r\n",
         QStringLiteral("The server's answer was too large.\r\nNothing was downloaded.")},
        {"20,000 head lines", "HTTP/1.1 200 OK\r\n" + QByteArray("X-Line: 1\r\n").repeated(20000) + "\r\n",
         QStringLiteral("The server's answer was too large.\r\nNothing was downloaded.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpTestServer server([&](const HttpRequest&) {
            HttpReply r;
            r.head = c.head;
            r.hold = c.head.isEmpty();
            return r;
        });
        Forms::Get<frmDownload>().Inet1.SetRequestTimeout(1);
        DialogScript script;
        script.answer(vbOK);
        EXPECT_FALSE(download(server.url(QStringLiteral("/f.bin"))));
        server.release();
        ASSERT_EQ(script.count(), 1);
        EXPECT_EQ(script.last().prompt, c.prompt);
        EXPECT_EQ(script.last().title, QStringLiteral("Error Downloading File"));
        EXPECT_EQ(script.last().icon, vbCritical);
        EXPECT_FALSE(FileExists(target));
    }
}

// A 100 MB answer where at most 64 KB are wanted: refused from its head,
// or as soon as more comes than the head announced; nothing is kept.
TEST_F(HostileServer, AnAnswerBeyondTheLimitIsRefusedWithoutBeingRead)
{
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced);
        HttpTestServer server([&](const HttpRequest&) {
            HttpReply r;
            r.generatedLength = 100 * kMB;
            if (!announced)
                r.announcedLength = 1000;
            return r;
        });
        DialogScript script;
        script.answer(announced ? vbOK : vbCancel);
        Forms::Get<frmDownload>().LimitNextLength(64 * 1024);
        EXPECT_FALSE(download(server.url(QStringLiteral("/corvale.ini"))));
        ASSERT_EQ(script.count(), 1);
        if (announced) {
            EXPECT_EQ(script.last().prompt, QStringLiteral("The server's answer was too large: more than 64 KB for this "
                                                           "file.\r\nNothing was downloaded."));
            EXPECT_EQ(script.last().title, QStringLiteral("Error Downloading File"));
        } else {
            EXPECT_EQ(script.last().title, QStringLiteral("Download Incomplete"));
        }
        EXPECT_FALSE(FileExists(target));
        // The program stopped reading long before the end.
        EXPECT_LT(server.generatedSent(), 20 * kMB);
    }
}

TEST_F(HostileServer, TheLimitHoldsForOneDownloadOnly)
{
    HttpTestServer server([&](const HttpRequest&) {
        HttpReply r;
        r.generatedLength = 100 * 1024;
        return r;
    });
    DialogScript script;
    script.answer(vbOK);
    Forms::Get<frmDownload>().LimitNextLength(64 * 1024);
    EXPECT_FALSE(download(server.url(QStringLiteral("/f.bin"))));
    EXPECT_TRUE(download(server.url(QStringLiteral("/f.bin"))));
    EXPECT_EQ(QFileInfo(target).size(), 100 * 1024);
    EXPECT_EQ(script.count(), 1);
}

TEST_F(HostileServer, ADownloadLeavesTheDiskAReserve)
{
    const qint64 length = 2 * kMB;
    const struct {
        double free;
        bool refused;
    } cases[] = {
        {double(length), true},
        {double(length + 63 * kMB), true},
        {double(length + 64 * kMB), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.free);
        HttpTestServer server([&](const HttpRequest&) {
            HttpReply r;
            r.generatedLength = length;
            return r;
        });
        const DiskFreeQuery previous = SetDiskFreeQuery([&](const QString&) { return c.free; });
        DialogScript script;
        if (c.refused)
            script.answer(vbOK);
        EXPECT_EQ(download(server.url(QStringLiteral("/f.bin"))), !c.refused);
        SetDiskFreeQuery(previous);
        if (c.refused) {
            ASSERT_EQ(script.count(), 1);
            EXPECT_EQ(script.last().title, QStringLiteral("Insufficient Disk Space"));
            EXPECT_FALSE(FileExists(target));
        } else {
            EXPECT_EQ(script.count(), 0);
            ResumeNext([&] { Kill(target); });
        }
    }
}

TEST_F(HostileServer, AnEmptyFileIsReportedToTheCaller)
{
    HttpTestServer server([&](const HttpRequest&) { return HttpReply(); });
    DialogScript script;
    frmDownload& f = Forms::Get<frmDownload>();
    EXPECT_FALSE(f.DownloadFile(server.url(QStringLiteral("/f.bin")), target, QString(), QString(), true));
    EXPECT_TRUE(f.EmptyAnswer());
    EXPECT_EQ(script.count(), 0);
}

TEST_F(HostileServer, NoBoxShowsThePasswordOfTheAddress)
{
    HttpTestServer server([&](const HttpRequest&) {
        HttpReply r;
        r.status = 404;
        r.reason = "Not Found";
        return r;
    });
    DialogScript script;
    script.answer(vbOK);
    EXPECT_FALSE(download(QStringLiteral("http://bob:s3cret@127.0.0.1:%1/f.bin").arg(server.port())));
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.last().prompt,
              QStringLiteral("The file, \"http://bob@127.0.0.1:%1/f.bin\" was not found!").arg(server.port()));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].header("authorization").isEmpty());
}

// An address without a path has its login where the file name would be.
TEST_F(HostileServer, TheWindowShowsNoPasswordOfTheAddress)
{
    HttpTestServer server([&](const HttpRequest& r) { return HttpReply::file(QByteArray(2000, 'u'), r); });
    frmDownload& f = Forms::Get<frmDownload>();
    const QString url = QStringLiteral("http://bob:s3cret@127.0.0.1:%1").arg(server.port());
    ASSERT_TRUE(f.DownloadFile(url, target, QString(), QString(), true));
    for (const QString& shown : {f.SourceLabel.Caption(), f.Caption(), f.ToLabel.Caption(), f.StatusLabel.Caption()})
        EXPECT_FALSE(shown.contains(QLatin1String("s3cret"))) << shown.toStdString();
    EXPECT_EQ(f.SourceLabel.Caption(), QStringLiteral("bob@127.0.0.1:%1 from 127.0.0.1").arg(server.port()));
}
