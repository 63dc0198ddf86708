#include "platform/inet/inet.h"
#include "platform/inet/http_test_server.h"
#include "platform/inet/https_test_server.h"

#include "platform/runtime/error.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

// Letters in steps of seven: a, h, o, v, c and so on, repeating after 26 bytes. Neighbouring bytes
// differ, so a lost or doubled byte shows up in a comparison.
QByteArray pattern(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char('a' + (i * 7) % 26);
    return data;
}

// Returns when the head has arrived or the request has failed; the body may still be on its way.
void waitForHeaders(Inet& inet)
{
    while (inet.StillExecuting()) {
    }
}

// Collects chunks up to the first empty one. A chunk shorter than asked for is not the end, but
// one longer than asked for is an error.
QByteArray readAll(Inet& inet, int chunk = 1024)
{
    QByteArray all;
    for (;;) {
        const QByteArray c = inet.GetChunk(chunk);
        if (c.isEmpty())
            return all;
        EXPECT_LE(c.size(), chunk);
        all += c;
    }
}

} // namespace

TEST(Inet, GetSendsRequestHeadersAndReadsBodyInChunks)
{
    const QByteArray data = pattern(300000);  // more than the control buffers at once
    HttpTestServer server([&](const HttpRequest& r) { return HttpReply::file(data, r); });
    Inet inet;
    inet.SetURL(server.url(QStringLiteral("/files/big.bin")));
    // No address is passed here, so the one from SetURL is used. The header line makes the server
    // answer 206 with the bytes from 1000 on.
    inet.Execute(QString(), QStringLiteral("GET"), {}, QStringLiteral("Range: bytes=1000-\r\n"));
    waitForHeaders(inet);

    const QString head = inet.GetHeader();
    EXPECT_TRUE(head.startsWith(QStringLiteral("HTTP/1.1 206 Partial Content\r\n"))) << head.toStdString();
    EXPECT_TRUE(head.endsWith(QStringLiteral("\r\n\r\n")));
    // "HTTP/1.1 " takes nine characters, so the status code stands at offset 9.
    EXPECT_EQ(head.mid(9, 3), QStringLiteral("206"));
    // Header names are found whatever their case. The length is that of the part sent: 300000 -
    // 1000 = 299000.
    EXPECT_EQ(inet.GetHeader(QStringLiteral("content-length")), QString::number(data.size() - 1000));
    EXPECT_EQ(inet.GetHeader(QStringLiteral("X-Missing")), QString());
    EXPECT_EQ(inet.RemoteHost(), QStringLiteral("127.0.0.1"));

    EXPECT_EQ(readAll(inet), data.mid(1000));
    // 0 means no error; this is not the HTTP status, which was 206.
    EXPECT_EQ(inet.ResponseCode(), 0);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].header("range"), QByteArray("bytes=1000-"));
    EXPECT_EQ(server.requests()[0].path, QByteArray("/files/big.bin"));
}

TEST(Inet, BodyNeverRunsPastTheAnnouncedLength)
{
    HttpTestServer server([](const HttpRequest&) {
        HttpReply r;
        r.body = "0123456789EXTRA-BYTES";
        // The server sends 21 bytes but announces 10, and the 11 beyond that must not reach the
        // caller.
        r.announcedLength = 10;
        return r;
    });
    Inet inet;
    inet.Execute(server.url(QStringLiteral("/x")));
    waitForHeaders(inet);
    // Chunks of 4 don't divide 10 evenly, so the limit falls inside a chunk.
    EXPECT_EQ(readAll(inet, 4), QByteArray("0123456789"));
}

TEST(Inet, BrokenConnectionEndsTheBodyAndIsReported)
{
    HttpTestServer server([](const HttpRequest&) {
        HttpReply r;
        r.body = pattern(5000);
        // The head announces all 5000 bytes, but the connection closes after 2000. Those that
        // arrived are still handed over, and the error is reported beside them.
        r.cutAfter = 2000;
        return r;
    });
    Inet inet;
    inet.Execute(server.url(QStringLiteral("/x")));
    waitForHeaders(inet);
    EXPECT_EQ(readAll(inet).size(), 2000);
    EXPECT_NE(inet.ResponseCode(), 0);
    EXPECT_FALSE(inet.ResponseInfo().isEmpty());
}

TEST(Inet, StatusAnswersKeepTheirHeadAndNoRedirectIsFollowed)
{
    HttpTestServer server([](const HttpRequest& r) {
        HttpReply reply;
        if (r.path == "/moved") {
            reply.status = 302;
            reply.reason = "Found";
            reply.extraHeaders = "Location: /elsewhere\r\n";
        } else {
            reply.status = 404;
            reply.reason = "Not Found";
            reply.body = "<html>gone</html>";
        }
        return reply;
    });
    Inet inet;
    inet.Execute(server.url(QStringLiteral("/moved")));
    waitForHeaders(inet);
    EXPECT_TRUE(inet.GetHeader().startsWith(QStringLiteral("HTTP/1.1 302 Found")));
    EXPECT_EQ(inet.GetHeader(QStringLiteral("Location")), QStringLiteral("/elsewhere"));
    // Ends the first request so that the same control can be used for the next.
    inet.Cancel();
    inet.Execute(server.url(QStringLiteral("/nothing")));
    waitForHeaders(inet);
    EXPECT_TRUE(inet.GetHeader().startsWith(QStringLiteral("HTTP/1.1 404 Not Found")));
    // One request for each Execute; a followed redirect would have made a third.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST(Inet, ALoginIsNeverSentOverPlainHttp)
{
    HttpTestServer server([](const HttpRequest& r) { return HttpReply::file("ok", r); });
    Inet inet;
    inet.SetUserName(QStringLiteral("user"));
    inet.SetPassword(QStringLiteral("secret"));
    inet.Execute(server.url(QStringLiteral("/a")));
    waitForHeaders(inet);
    EXPECT_TRUE(inet.GetHeader().startsWith(QStringLiteral("HTTP/1.1 200")));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].header("authorization").isEmpty());
}

TEST(Inet, RefusedConnectionGivesNoHeadersAndAnEmptyBody)
{
    int port = 0;
    {
        HttpTestServer gone([](const HttpRequest& r) { return HttpReply::file("", r); });
        // The server is gone at the end of this block, which leaves a port number where nothing
        // listens.
        port = gone.port();
    }
    Inet inet;
    inet.Execute(QStringLiteral("http://127.0.0.1:%1/x").arg(port));
    waitForHeaders(inet);
    EXPECT_EQ(inet.GetHeader(), QString());
    EXPECT_TRUE(inet.GetChunk(1024).isEmpty());
    EXPECT_NE(inet.ResponseCode(), 0);
}

TEST(Inet, OnlyHttpGetIsAccepted)
{
    Inet inet;
    struct Case {
        const char* url;
        const char* operation;
    };
    // Three addresses that are not http, then a good address with a method other than GET. All are
    // turned down inside Execute with the same error.
    for (const Case& c : {Case{"file:///etc/passwd", "GET"}, Case{"ftp://127.0.0.1/x", "GET"},
                          Case{"not an address", "GET"}, Case{"http://127.0.0.1:1/x", "PUT"}}) {
        try {
            inet.Execute(QString::fromLatin1(c.url), QString::fromLatin1(c.operation));
            // Reached when Execute doesn't throw, which fails the test.
            ADD_FAILURE() << c.url << " " << c.operation << " was accepted";
        } catch (const RtError& e) {
            EXPECT_EQ(e.number(), rterr::InvalidProcedureCall) << c.url;
        }
        // A refused call leaves the control idle with nothing to read.
        EXPECT_FALSE(inet.StillExecuting());
        EXPECT_TRUE(inet.GetChunk(10).isEmpty());
    }
}

TEST(Inet, CancelWhileTheServerHoldsItsAnswer)
{
    HttpTestServer server([](const HttpRequest&) {
        HttpReply r;
        // The server takes the request but sends nothing, so the control is sure to be still
        // waiting when Cancel comes.
        r.hold = true;
        r.body = "late";
        return r;
    });
    Inet inet;
    inet.Execute(server.url(QStringLiteral("/slow")));
    EXPECT_TRUE(inet.StillExecuting());
    inet.Cancel();
    EXPECT_FALSE(inet.StillExecuting());
    EXPECT_EQ(inet.GetHeader(), QString());
    EXPECT_TRUE(inet.GetChunk(1024).isEmpty());
    // Wakes the server's thread from its wait; the server's destructor would do so as well.
    server.release();
}

TEST(Inet, AnHttpsServerWithACertificateNobodyVouchesForIsRefused)
{
    HttpsTestServer server;
    Inet inet;
    inet.Execute(server.url(QStringLiteral("/f.bin")));
    waitForHeaders(inet);
    EXPECT_TRUE(inet.CertificateRefused()) << inet.ResponseInfo().toStdString();
    EXPECT_EQ(inet.GetHeader(), QString());
    // Without a response there is no status code, and 0 stands for that.
    EXPECT_EQ(inet.StatusCode(), 0);
    EXPECT_EQ(inet.GetChunk(1024), QByteArray());
    // The client broke off during the handshake, so its request was not sent.
    EXPECT_EQ(server.handshakes(), 0);
}

TEST(Inet, TheStatusCodeComesFromTheResponseItself)
{
    for (const QByteArray& head : {QByteArray("HTTP/1.1 206 Partial Content\r\nContent-Length: 0\r\n\r\n"),
                                   QByteArray("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")}) {
        HttpTestServer server([&](const HttpRequest&) {
            HttpReply r;
            // A head given whole is sent as it stands, which lets the test choose the protocol
            // version. In both versions the code is at offset 9.
            r.head = head;
            return r;
        });
        Inet inet;
        inet.Execute(server.url(QStringLiteral("/x")));
        waitForHeaders(inet);
        EXPECT_EQ(inet.StatusCode(), head.mid(9, 3).toInt()) << head.toStdString();
        EXPECT_FALSE(inet.CertificateRefused());
    }
}

TEST(Inet, HeadLinesEndWithCrLfWhateverTheServerSends)
{
    struct Case {
        const char* what;
        QByteArray head;
    };
    const Case cases[] = {
        {"bare LF", "HTTP/1.0 200 OK\nContent-Length: 5\nX-Note: bare\n\n"},
        {"mixed", "HTTP/1.0 200 OK\r\nContent-Length: 5\nX-Note: bare\r\n\n"},
        {"CR LF", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\nX-Note: bare\r\n\r\n"},
    };
    // The same answer with three kinds of line ends must give one and the same head, with CR LF
    // throughout and an empty line at the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpTestServer server([&](const HttpRequest&) {
            HttpReply r;
            r.head = c.head;
            r.body = "hello";
            return r;
        });
        Inet inet;
        inet.Execute(server.url(QStringLiteral("/update.txt")));
        waitForHeaders(inet);
        EXPECT_EQ(inet.GetHeader(), QStringLiteral("HTTP/1.0 200 OK\r\nContent-Length: 5\r\nX-Note: bare\r\n\r\n"));
        EXPECT_EQ(inet.GetHeader(QStringLiteral("x-note")), QStringLiteral("bare"));
        EXPECT_EQ(readAll(inet), QByteArray("hello"));
    }
}

TEST(Inet, TrailersOfAChunkedBodyStayOutOfTheHead)
{
    HttpTestServer server([&](const HttpRequest&) {
        HttpReply r;
        r.head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        // One chunk of five bytes, the closing chunk of size 0, then a trailer line. As the head
        // is given whole, the server adds no Content-Length to it.
        r.body = "5\r\nhello\r\n0\r\nX-Trailer: late\r\n\r\n";
        return r;
    });
    Inet inet;
    inet.Execute(server.url(QStringLiteral("/update.txt")));
    waitForHeaders(inet);
    EXPECT_EQ(readAll(inet), QByteArray("hello"));
    // Checked after the body has been read, because trailers arrive behind it and could be mixed
    // into the head just then.
    EXPECT_EQ(inet.GetHeader(), QStringLiteral("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"));
    EXPECT_EQ(inet.GetHeader(QStringLiteral("X-Trailer")), QString());
}

TEST(Inet, TheBodyNeverGoesPastTheLengthTheHeadNames)
{
    // A faulty answer that names two lengths: what is handed on stops at the one GetHeader gives.
    HttpTestServer server([&](const HttpRequest&) {
        HttpReply r;
        // The first length ends in a bare LF and the second in CR LF. The first one counts, and
        // GetHeader returns it as written, with its leading zero.
        r.head = "HTTP/1.1 200 OK\r\nContent-Length: 06\nContent-Length: 12\r\n\r\n";
        r.body = "Version=2.5ngth";
        return r;
    });
    Inet inet;
    inet.Execute(server.url(QStringLiteral("/update.txt")));
    waitForHeaders(inet);
    EXPECT_EQ(inet.GetHeader(QStringLiteral("Content-Length")), QStringLiteral("06"));
    // Of the 15 bytes sent the first 6 are handed on, not the 12 that the second length names.
    EXPECT_EQ(readAll(inet), QByteArray("Versio"));
}

TEST(Inet, MoreBodyThanAnnouncedIsSaidSoWhateverTheServerSendsAfter)
{
    const struct {
        const char* what;
        QByteArray body;
        qint64 announced;
        bool overran;
    } cases[] = {
        {"exactly the length", "0123456789", 10, false},
        {"one byte more", "0123456789X", 10, true},
        {"far more, sent later", QByteArray(10, 'a') + pattern(200000), 10, true},
        {"no body for a length of 0", "", 0, false},
        {"a body for a length of 0", "surprise", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpTestServer server([&](const HttpRequest&) {
            HttpReply r;
            r.body = c.body;
            r.announcedLength = c.announced;
            return r;
        });
        Inet inet;
        inet.Execute(server.url(QStringLiteral("/x")));
        waitForHeaders(inet);
        EXPECT_EQ(readAll(inet), c.body.left(qsizetype(c.announced)));
        EXPECT_EQ(inet.Overran(), c.overran);
    }
}

TEST(Inet, AHeadTooLargeToBeAnAnswerEndsTheRequest)
{
    const struct {
        const char* what;
        QByteArray head;
    } cases[] = {
        {"one huge header", "HTTP/1.1 200 OK\r\nX-Fill: " + QByteArray(1024 * 1024, 'h') + "\r\n\r\n"},
        {"20,000 header lines", "HTTP/1.1 200 OK\r\n" + QByteArray("X-Line: 1\r\n").repeated(20000) + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpTestServer server([&](const HttpRequest&) {
            HttpReply r;
            r.head = c.head;
            return r;
        });
        Inet inet;
        inet.Execute(server.url(QStringLiteral("/x")));
        waitForHeaders(inet);
        EXPECT_EQ(inet.GetHeader(), QString());
        EXPECT_TRUE(inet.HeadTooLarge());
        EXPECT_FALSE(inet.TimedOut());
    }
    // An ordinary head is no such thing.
    HttpTestServer server([](const HttpRequest& r) { return HttpReply::file("ok", r); });
    Inet inet;
    inet.Execute(server.url(QStringLiteral("/x")));
    waitForHeaders(inet);
    EXPECT_FALSE(inet.HeadTooLarge());
}

TEST(Inet, ASilentServerIsSaidToHaveTimedOut)
{
    HttpTestServer server([](const HttpRequest&) {
        HttpReply r;
        r.hold = true;
        return r;
    });
    Inet inet;
    inet.SetRequestTimeout(1);
    inet.Execute(server.url(QStringLiteral("/x")));
    waitForHeaders(inet);
    EXPECT_EQ(inet.GetHeader(), QString());
    EXPECT_TRUE(inet.TimedOut());
    server.release();
}

TEST(Inet, ALoginInTheAddressGoesOnlyOverHttps)
{
    HttpTestServer server([](const HttpRequest& r) { return HttpReply::file("ok", r); });
    const QString url = QStringLiteral("http://alice:pw0rd@127.0.0.1:%1/a").arg(server.port());
    EXPECT_TRUE(LoginIsDropped(url));
    EXPECT_FALSE(LoginIsDropped(server.url(QStringLiteral("/a"))));
    EXPECT_FALSE(LoginIsDropped(QStringLiteral("https://alice:pw0rd@example.invalid/a")));
    EXPECT_EQ(AddressWithoutPassword(url), QStringLiteral("http://alice@127.0.0.1:%1/a").arg(server.port()));
    EXPECT_EQ(AddressWithoutPassword(server.url(QStringLiteral("/a"))), server.url(QStringLiteral("/a")));
    Inet inet;
    inet.Execute(url);
    waitForHeaders(inet);
    EXPECT_TRUE(inet.GetHeader().startsWith(QStringLiteral("HTTP/1.1 200")));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].header("authorization").isEmpty());
}

TEST(Inet, AServerThatKeepsTheConnectionOpenAfterTheBodyIsNotWaitedFor)
{
    HttpTestServer server([](const HttpRequest&) {
        HttpReply r;
        r.body = "0123456789";
        r.keepOpen = true;
        return r;
    });
    Inet inet;
    inet.SetRequestTimeout(30);
    QElapsedTimer clock;
    clock.start();
    inet.Execute(server.url(QStringLiteral("/x")));
    waitForHeaders(inet);
    EXPECT_EQ(readAll(inet), QByteArray("0123456789"));
    EXPECT_EQ(inet.ResponseCode(), 0);
    EXPECT_FALSE(inet.Overran());
    // Long before the silence would count as a time-out.
    EXPECT_LT(clock.elapsed(), 20000);
    server.release();
}
