/*
 * Downloads files from local test servers through the real download window and checks the file on
 * disk, the requests sent and the message boxes shown. A handler lambda shapes the server's
 * answer, DialogScript holds the user's replies in the order the boxes come, and the blocking
 * DownloadFile call returns when the file is complete or the attempt is over. Timers set before
 * that call act as the user while it runs. The free-space query is shared, so a test that replaces
 * it puts the previous one back before an assertion can leave the test.
 */
#include "exchange/download_texts.h"
#include "exchange/download_window.h"
#include "tests/platform/inet/http_test_server.h"
#include "tests/platform/inet/https_test_server.h"

#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/sys/files.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Byte i is (31 * i + i / 256) mod 251, so byte 1 is 31 and byte 256 is 156. The i / 256 term
// breaks up the repetition every 251 bytes, which lets a block stored at the wrong offset show up
// in a comparison. A shorter pattern is the beginning of a longer one.
QByteArray pattern(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 31 + i / 256) % 251);
    return data;
}

class DownloadWindow : public ::testing::Test {
protected:
    // A test that keeps the window loaded, or stops at a failed assertion, would hand it to the
    // next test; unloading here happens while tmp still exists.
    ~DownloadWindow() override { Forms::Unload<frmDownload>(); }

    // With remember set the window stays loaded, hidden, after the download, and its labels can be
    // read; otherwise it is gone when the call returns.
    bool download(const QString& url, bool remember = false)
    {
        return Forms::Get<frmDownload>().DownloadFile(url, target, QString(), QString(), remember);
    }

    TempFolder tmp;
    // Built from tmp, so it must be declared after it. The folder sub does not exist yet, and the
    // download has to make it.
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
    // The bar counts bytes, not percent. In the time label 3000 bytes, 2.93 KB, round to 3 KB.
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
    // An empty prompt stands for the 404 text, which contains the address and is built in the loop
    // once the port is known. The 500 prompt ends in a bare carriage return, which belongs to the
    // expected text.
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
                // Started only to be given a free port; leaving the block closes it, so nothing
                // answers there any more.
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

TEST_F(DownloadWindow, NoLengthMeansNoFileAndTheUserIsTold)
{
    const QList<QByteArray> heads = {
        "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n",
    };
    for (const QByteArray& head : heads) {
        HttpTestServer server([&](const HttpRequest&) {
            HttpReply r;
            r.head = head;
            // The chunk size is hexadecimal: a is 10, the length of the text, and the 0 chunk ends
            // the body. Both bodies are complete, so the missing length alone causes the refusal.
            r.body = head.contains("chunked") ? QByteArray("a\r\nsome bytes\r\n0\r\n\r\n") : QByteArray("some bytes");
            return r;
        });
        DialogScript script;
        script.answer(vbOK);
        EXPECT_FALSE(download(server.url(QStringLiteral("/x")))) << head.toStdString();
        ASSERT_EQ(script.count(), 1) << head.toStdString();
        EXPECT_EQ(script.last().prompt, QStringLiteral("The server did not give the length of the file, so its "
                                                       "download cannot be checked.\r\nNothing was downloaded."));
        EXPECT_EQ(script.last().title, QStringLiteral("Error Downloading File"));
        EXPECT_FALSE(FileExists(target));
    }
}

TEST_F(DownloadWindow, LengthsBeyondFourGigabytesAreCountedInFull)
{
    // 3,000,000,000 no longer fits a signed 32-bit number and 5,000,000,000,000 no 32-bit number
    // at all; cut to 32 bits the latter would be 658,067,456 and wrongly fit the 1e12 bytes free.
    // Shown sizes divide by 1024 three times: 3,000,000,000 gives 2.79, shown as 2.8 GB.
    const struct {
        qint64 announced;
        double free;
        const char* shown;  // the copied text, or nullptr: refused for the space
    } cases[] = {
        {3'000'000'000LL, 1e9, nullptr},
        {5'000'000'000'000LL, 1e12, nullptr},
        {3'000'000'000LL, 1e10, "(2 KB of 2.8 GB copied)"},
        {5'000'000'000'000LL, 1e13, "(2 KB of 4656.6 GB copied)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.announced);
        HttpTestServer server([&](const HttpRequest&) {
            HttpReply r;
            // Announces the large length but sends 2048 bytes, so where the space suffices the
            // transfer breaks off and the incomplete box comes up.
            r.announcedLength = c.announced;
            r.body = pattern(2048);
            return r;
        });
        const DiskFreeQuery previous = SetDiskFreeQuery([&](const QString&) { return c.free; });
        // The label is read while the box is open, because the window is unloaded once the
        // download gives up.
        struct Watch : DialogScript {
            QString time;
            int msgBox(const DialogRecord& box) override
            {
                time = Forms::Get<frmDownload>().TimeLabel.Caption();
                return DialogScript::msgBox(box);
            }
        } script;
        script.answer(c.shown ? vbCancel : vbOK);
        EXPECT_FALSE(download(server.url(QStringLiteral("/big.bin"))));
        // Put back before the assertion, which leaves the test on failure; the replacement refers
        // to c and must not outlive this pass.
        SetDiskFreeQuery(previous);
        ASSERT_EQ(script.count(), 1);
        if (c.shown) {
            EXPECT_EQ(script.last().title, QStringLiteral("Download Incomplete"));
            EXPECT_TRUE(script.time.endsWith(QString::fromLatin1(c.shown))) << script.time.toStdString();
        } else {
            EXPECT_EQ(script.last().title, QStringLiteral("Insufficient Disk Space"));
        }
        EXPECT_FALSE(FileExists(target));
    }
}

TEST_F(DownloadWindow, BrokenConnectionResumesFromBeforeTheBytesReceived)
{
    const QByteArray data = pattern(10000);
    std::atomic<int> served{0};
    HttpTestServer server([&](const HttpRequest& r) {
        HttpReply reply = HttpReply::file(data, r);
        // Only the first answer breaks off. 6000 bytes have arrived, and the resume goes back 4096
        // of them: 6000 - 4096 = 1904, the start asked for in the second request.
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
    // 1000 - 4096 would be negative, so the resume starts at byte 0.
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
        // The request after the break asks for a range but gets all 8000 bytes from the start;
        // appending them to the part already held would spoil the file, hence the question.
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
                // Checked at the moment of the question: the part is deleted before the user
                // answers, so No has nothing left to clean up.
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
        // After No there is no file and Kill may fail; ResumeNext lets the loop go on. After Yes
        // it removes the finished file, so the next pass starts without one.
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
    // A plain file stands where the target needs a folder, so the folder cannot be made and the
    // file cannot be opened. This holds even for a user whom permissions do not stop.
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
            // The server keeps the answer back until release, so the download is still waiting
            // when the user cancels.
            r.hold = true;
            r.body = "late";
            return r;
        });
        DialogScript script;
        // Queued before the blocking call and run by the event loop that the download keeps going
        // while it waits. Both ways of cancelling end without a box.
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
    // Unloading the window by its close box returns false while a download runs: the request only
    // cancels. The download ends first, and the window is gone once the call has returned.
    QTimer::singleShot(0, [&] { refused = !Forms::Unload(Forms::Get<frmDownload>(), vbFormControlMenu); });
    EXPECT_FALSE(download(server.url(QStringLiteral("/slow.bin"))));
    EXPECT_TRUE(refused);
    EXPECT_FALSE(Forms::IsLoaded<frmDownload>());
    server.release();
}

TEST_F(DownloadWindow, APartialAnswerForAnotherRangeStartsOverFromByteZero)
{
    const QByteArray data = pattern(10000);
    // Shifted by 2000 bytes, the pattern differs from data at every position: 2000 * 31 leaves 3
    // modulo 251, and i / 256 grows by 7 or 8, so each byte is 10 or 11 further on. A piece of it
    // joined to the old part could not pass.
    const QByteArray wrongData = pattern(12000).mid(2000);
    // The resume asks for bytes from 1904. The first two answers start elsewhere; the third starts
    // right, but its total of 12000 contradicts the 10000 announced before, so it belongs to
    // another file.
    const struct {
        const char* what;
        qint64 from;       // where the resumed answer says it starts
        qint64 total;      // the length it announces for the whole file
        QByteArray body;
    } cases[] = {
        {"from byte 0", 0, 10000, data},
        {"from a later byte", 5000, 10000, data.mid(5000)},
        {"another total", 1904, 12000, wrongData.mid(1904)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<int> served{0};
        HttpTestServer server([&](const HttpRequest& r) {
            const int n = served++;
            HttpReply reply = HttpReply::file(data, r);
            if (n == 0) {
                reply.cutAfter = 6000;
            } else if (n == 1) {
                reply.extraHeaders = "Content-Range: bytes " + QByteArray::number(c.from) + "-"
                                     + QByteArray::number(c.from + c.body.size() - 1) + "/"
                                     + QByteArray::number(c.total) + "\r\n";
                reply.body = c.body;
            }
            return reply;
        });
        DialogScript script;
        script.answer(vbRetry).answer(vbYes);
        EXPECT_TRUE(download(server.url(QStringLiteral("/f.bin"))));
        EXPECT_EQ(ReadBytes(target, 0, 20000), data);
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 3);
        EXPECT_EQ(requests[1].header("range"), QByteArray("bytes=1904-"));
        EXPECT_EQ(requests[2].header("range"), QByteArray("bytes=0-"));
        ASSERT_EQ(script.count(), 2);
        EXPECT_EQ(script.last().title, QStringLiteral("Unable to Resume Download"));
        ResumeNext([&] { Kill(target); });
    }
}

TEST_F(DownloadWindow, AFirstAnswerForAnotherRangeIsRefused)
{
    const QByteArray data = pattern(4000);
    // The answer starts at 1000 although the first request asks from byte 0. Nothing has been
    // received that could be resumed, so one box ends the download without an offer to start over.
    HttpTestServer server([&](const HttpRequest&) {
        HttpReply reply;
        reply.status = 206;
        reply.reason = "Partial Content";
        reply.extraHeaders = "Content-Range: bytes 1000-3999/4000\r\n";
        reply.body = data.mid(1000);
        return reply;
    });
    DialogScript script;
    script.answer(vbOK);
    EXPECT_FALSE(download(server.url(QStringLiteral("/f.bin"))));
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.last().prompt, QStringLiteral("The server sent another part of the file than the one asked for."));
    EXPECT_FALSE(FileExists(target));
}

TEST_F(DownloadWindow, APlantedLinkIsNeverWrittenThrough)
{
    HttpTestServer server([](const HttpRequest& r) { return HttpReply::file(pattern(2000), r); });
    const QString elsewhere = tmp.file(QStringLiteral("elsewhere.bin"));
    // The folder must be made first, or the link has no place. The link points to a file that does
    // not exist: an ordinary open for writing would follow it and create elsewhere.bin, so the
    // absence of that file at the end shows that the link was not followed.
    MkDir(tmp.file(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(elsewhere, target));
    DialogScript script;
    script.answer(vbOK);
    EXPECT_FALSE(download(server.url(QStringLiteral("/f.bin"))));
    ASSERT_EQ(script.count(), 1);
    EXPECT_TRUE(script.last().prompt.startsWith(QStringLiteral("Cannot write file to disk.\r\n")));
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
}

TEST_F(DownloadWindow, ADownloadedFileIsTheUsersAlone)
{
    HttpTestServer server([](const HttpRequest& r) { return HttpReply::file(pattern(2000), r); });
    EXPECT_TRUE(download(server.url(QStringLiteral("/f.bin"))));
    // Masks out reading and writing for the owner; whatever remains would be a right for the group
    // or others, or the right to execute, and must be empty.
    EXPECT_EQ(QFileInfo(target).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFileDevice::Permissions());
}

// The user stops a download on a slow link: the window keeps painting while
// the bytes trickle in, and the stop takes effect at once.
TEST_F(DownloadWindow, CancellingDuringASlowTransferStopsItAtOnce)
{
    enum How { Button, Escape, Close };
    for (const How how : {Button, Escape, Close}) {
        SCOPED_TRACE(int(how));
        // 30 KB at 1 KB per second take about 30 seconds, so an end within 1.5 seconds of the
        // click cannot be the normal end of the transfer.
        const QByteArray data = pattern(30 * 1024);
        HttpTestServer server([&](const HttpRequest& r) {
            HttpReply reply = HttpReply::file(data, r);
            reply.bytesPerSecond = 1024;
            return reply;
        });
        DialogScript script;

        // Installed on the application, it sees the events of all its objects and counts the
        // paints inside the download window. IsLoaded is asked before Get, since Get would load
        // the form if it were not there. Returning false passes every event on.
        struct PaintWatch : QObject {
            QElapsedTimer clock;
            qint64 lastPaint = -1;
            int paints = 0;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                auto* w = qobject_cast<QWidget*>(o);
                if (e->type() == QEvent::Paint && w && Forms::IsLoaded<frmDownload>()
                    && w->window() == Forms::Get<frmDownload>().widget()) {
                    lastPaint = clock.elapsed();
                    ++paints;
                }
                return false;
            }
        } watch;
        watch.clock.start();
        qApp->installEventFilter(&watch);

        qint64 clickedAt = -1;
        qint64 paintBeforeClick = -1;
        int paintsBeforeClick = 0;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Runs in the download's own event loop. After the first click clickedAt is no longer
            // negative, so later ticks do nothing.
            frmDownload& f = Forms::Get<frmDownload>();
            // Two kilobytes in: the transfer is well under way.
            if (clickedAt >= 0 || f.ProgressBar1.Value() < 2048)
                return;
            // Noted before the click, since cancelling may repaint the window and would hide a
            // standstill during the transfer.
            paintBeforeClick = watch.lastPaint;
            paintsBeforeClick = watch.paints;
            clickedAt = watch.clock.elapsed();
            if (how == Button)
                f.CancelButton.Press();
            else if (how == Escape)
                QTest::keyClick(f.widget(), Qt::Key_Escape);
            else
                Forms::Unload(f, vbFormControlMenu);
        });
        poll.start();
        const bool result = download(server.url(QStringLiteral("/slow.bin")));
        const qint64 endedAt = watch.clock.elapsed();
        poll.stop();
        qApp->removeEventFilter(&watch);

        EXPECT_FALSE(result);
        ASSERT_GE(clickedAt, 0);
        // Within a fifth of a second on a quiet machine; the margin is for a loaded one.
        EXPECT_LT(endedAt - clickedAt, 1500);
        // The window painted while the bytes came in, and not long before the click.
        EXPECT_GT(paintsBeforeClick, 1);
        EXPECT_LT(clickedAt - paintBeforeClick, 1500);
        EXPECT_EQ(script.count(), 0);
        EXPECT_FALSE(FileExists(target));
        EXPECT_FALSE(Forms::IsLoaded<frmDownload>());
    }
}

TEST_F(DownloadWindow, ARefusedCertificateIsSaidSo)
{
    HttpsTestServer server;
    DialogScript script;
    script.answer(vbOK);
    EXPECT_FALSE(download(server.url(QStringLiteral("/f.bin"))));
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.last().prompt, QStringLiteral("The server's certificate was refused, so the server cannot be "
                                                   "trusted.\r\nNothing was downloaded."));
    EXPECT_EQ(script.last().title, QStringLiteral("Error Downloading File"));
    EXPECT_EQ(server.handshakes(), 0);
    EXPECT_FALSE(FileExists(target));
}

TEST_F(DownloadWindow, EveryLabelShowsItsWholeText)
{
    HttpTestServer server([](const HttpRequest&) {
        HttpReply r;
        // A large length with a short body brings up the incomplete box; while it is open the
        // labels are still filled and can be measured.
        r.announcedLength = 3'000'000'000LL;
        r.body = pattern(4096);
        return r;
    });
    const DiskFreeQuery previous = SetDiskFreeQuery([](const QString&) { return 1e13; });
    struct Watch : DialogScript {
        QStringList cut;
        void check(const Label& l, const QString& text)
        {
            const QWidget* w = l.widget();
            // A label may be wider than the space its parent leaves it, so the smaller of the two
            // counts: at x 300 in a parent 400 wide, 100 pixels are visible.
            const int room = std::min(w->width(), w->parentWidget()->width() - w->x());
            if (QFontMetrics(w->font()).horizontalAdvance(text) > room)
                cut << l.Name() + QStringLiteral(": ") + text;
        }
        // The label texts of this run are measured first, then made-up ones from the upper end of
        // the units: 1048575 bytes give 1024 KB and 1073741823 give 1024.0 MB, a digit more than
        // most sizes.
        int msgBox(const DialogRecord& box) override
        {
            frmDownload& f = Forms::Get<frmDownload>();
            for (const Label* l : {&f.EstimatedTimeLeft, &f.DownloadTo, &f.TransferRate, &f.TimeLabel, &f.RateLabel,
                                   &f.StatusLabel})
                check(*l, l->Caption());
            // What a gigabyte shows on slow links, and the other sizes.
            for (const double bytes : {1023.0, 1048575.0, 1073741823.0})
                for (const float seconds : {59.f, 3599.f, 35999999.f})
                    check(f.TimeLabel, FormatDuration(seconds) + QStringLiteral(" (") + FormatByteSize(bytes)
                                           + QStringLiteral(" of ") + FormatByteSize(1073741823.0)
                                           + QStringLiteral(" copied)"));
            check(f.RateLabel, FormatByteSize(1073741823.0, QStringLiteral("###.0")) + QStringLiteral("/Sec"));
            return DialogScript::msgBox(box);
        }
    } script;
    script.answer(vbCancel);
    EXPECT_FALSE(download(server.url(QStringLiteral("/big.bin"))));
    SetDiskFreeQuery(previous);
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.last().title, QStringLiteral("Download Incomplete"));
    // Texts that do not fit are collected rather than failed one by one, so a failure lists them
    // together with their labels.
    EXPECT_TRUE(script.cut.isEmpty()) << script.cut.join(QStringLiteral("\n")).toStdString();
}
