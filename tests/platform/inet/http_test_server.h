#pragma once

// A small HTTP server on 127.0.0.1 for the download tests. It runs on a
// thread of its own, since the client waits inside its calls without
// running the event loop. One connection at a time; every answer closes it.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct HttpRequest {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

struct HttpReply {
    // The whole head as sent (status line, headers, empty line); built from
    // status, reason and extraHeaders when empty.
    QByteArray head;
    int status = 200;
    QByteArray reason = "OK";
    QByteArray extraHeaders;   // "Name: value\r\n" lines
    bool contentLength = true; // announce body.size() (or announcedLength)
    qint64 announcedLength = -1;
    QByteArray body;
    qint64 cutAfter = -1;      // close after this many body bytes
    bool hold = false;         // send nothing until released or stopped
    bool keepOpen = false;     // after the body, keep the connection until released or stopped
    int bytesPerSecond = 0;    // a slow link: the body in tenths of this each 100 ms
    // A body of this many bytes made while it is sent (nothing is stored), in
    // place of body; its byte i is GeneratedByte(i).
    qint64 generatedLength = -1;

    static char GeneratedByte(qint64 i) { return char((i * 31 + i / 4096) % 251); }

    // A file served as a range-aware server would: the range "bytes=N-"
    // gives 206 from N, none gives 200.
    static HttpReply file(const QByteArray& data, const HttpRequest& request)
    {
        HttpReply r;
        const QByteArray range = request.header("range");
        if (range.startsWith("bytes=")) {
            const qint64 from = range.mid(6, range.indexOf('-') - 6).toLongLong();
            r.status = 206;
            r.reason = "Partial Content";
            r.extraHeaders = "Content-Range: bytes " + QByteArray::number(from) + "-"
                             + QByteArray::number(data.size() - 1) + "/" + QByteArray::number(data.size()) + "\r\n";
            r.body = data.mid(from);
        } else {
            r.body = data;
        }
        return r;
    }

    QByteArray headBytes() const
    {
        if (!head.isEmpty())
            return head;
        QByteArray h = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n";
        if (contentLength)
            h += "Content-Length: "
                 + QByteArray::number(announcedLength >= 0 ? announcedLength
                                      : generatedLength >= 0 ? generatedLength
                                                             : body.size())
                 + "\r\n";
        h += extraHeaders;
        h += "Connection: close\r\n\r\n";
        return h;
    }
};

class HttpTestServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    explicit HttpTestServer(Handler handler) : handler_(std::move(handler))
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { run(); });
    }

    ~HttpTestServer()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }

    int port() const { return port_; }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

    // Lets held answers go out.
    void release()
    {
        {
            std::lock_guard lock(mutex_);
            releasedFlag_ = true;
        }
        released_.notify_all();
    }

    // The bytes of generated bodies sent so far.
    qint64 generatedSent() const { return generatedSent_; }

    QList<HttpRequest> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void run()
    {
        for (;;) {
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                std::lock_guard lock(mutex_);
                if (stopping_)
                    return;
                continue;
            }
            // A client that stops reading never keeps the server from stopping.
            timeval limit{5, 0};
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            serve(client);
            ::close(client);
        }
    }

    void serve(int client)
    {
        QByteArray in;
        char buf[4096];
        while (!in.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            in.append(buf, n);
        }
        HttpRequest req;
        const QList<QByteArray> lines = in.left(in.indexOf("\r\n\r\n")).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        req.method = first.value(0);
        req.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                req.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        {
            std::lock_guard lock(mutex_);
            requests_ << req;
        }
        const HttpReply reply = handler_(req);
        if (reply.hold) {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return releasedFlag_ || stopping_; });
            if (stopping_)
                return;
        }
        sendAll(client, reply.headBytes());
        if (reply.generatedLength >= 0) {
            sendGenerated(client, reply.generatedLength);
            ::shutdown(client, SHUT_WR);
            while (::recv(client, buf, sizeof buf, 0) > 0) {
            }
            return;
        }
        const QByteArray body = reply.cutAfter >= 0 ? reply.body.left(reply.cutAfter) : reply.body;
        if (reply.bytesPerSecond > 0)
            sendPaced(client, body, std::max(1, reply.bytesPerSecond / 10));
        else
            sendAll(client, body);
        if (reply.keepOpen) {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return releasedFlag_ || stopping_; });
        }
        ::shutdown(client, SHUT_WR);
        // Let the client read everything before the socket goes.
        while (::recv(client, buf, sizeof buf, 0) > 0) {
        }
    }

    // Stops when the client goes away or the server stops.
    void sendGenerated(int client, qint64 length)
    {
        QByteArray slice;
        for (qint64 sent = 0; sent < length;) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_)
                    return;
            }
            slice.resize(qsizetype(std::min<qint64>(64 * 1024, length - sent)));
            for (qsizetype i = 0; i < slice.size(); ++i)
                slice[i] = HttpReply::GeneratedByte(sent + i);
            const ssize_t n = ::send(client, slice.constData(), size_t(slice.size()), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
            generatedSent_ += n;
        }
    }

    void sendPaced(int client, const QByteArray& data, int step)
    {
        for (qsizetype sent = 0; sent < data.size(); sent += step) {
            {
                std::unique_lock lock(mutex_);
                if (released_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; }))
                    return;
            }
            const QByteArray slice = data.mid(sent, step);
            if (::send(client, slice.constData(), size_t(slice.size()), MSG_NOSIGNAL) != slice.size())
                return;
        }
    }

    static void sendAll(int client, const QByteArray& data)
    {
        qsizetype sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(client, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
    }

    Handler handler_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    bool releasedFlag_ = false;
    QList<HttpRequest> requests_;
    std::atomic<qint64> generatedSent_{0};
};
