// The transfer control fed any answer by a server on 127.0.0.1: it ends, the
// headers it gives are those of the answer, and it never reads a body past
// the length the answer announced.

#include "fuzz_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "platform/inet/inet.h"

namespace {

// Answers every connection with the current reply's bytes, then closes it.
class RawServer {
public:
    RawServer()
    {
        // The address keeps port 0, so the system picks a free port and parallel runs don't
        // collide; getsockname then tells which one it was.
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        fuzz::Check(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0, "the server binds");
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        fuzz::Check(::listen(fd_, 8) == 0, "the server listens");
        // Started last, when the socket listens and the port is known. The thread keeps using this
        // object, so the server must never be destroyed.
        std::thread([this] { serve(); }).detach();  // lives as long as the process
    }
    int port() const { return port_; }
    void setReply(const QByteArray& reply)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reply_ = reply;
    }

private:
    void serve()
    {
        for (;;) {
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            // A client that sends no complete request holds the loop for two seconds per read at
            // most; the reply is then sent anyway.
            timeval tv{2, 0};
            ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            QByteArray request;
            char buffer[4096];
            // The request is read up to its empty line before answering, since closing a socket
            // with unread data can reset the connection and lose the reply. Searching the
            // collected bytes also finds an end split over two reads.
            while (!request.contains("\r\n\r\n")) {
                const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, qsizetype(n));
            }
            QByteArray reply;
            {
                // Copied under the lock and sent outside it, so a slow client never blocks
                // setReply.
                std::lock_guard<std::mutex> lock(mutex_);
                reply = reply_;
            }
            for (qsizetype sent = 0; sent < reply.size();) {
                // One send may take only part of the reply, hence the loop. MSG_NOSIGNAL turns a
                // client that has hung up into an error return instead of a SIGPIPE that would end
                // the process.
                const ssize_t n = ::send(c, reply.constData() + sent, size_t(reply.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
            ::shutdown(c, SHUT_RDWR);
            ::close(c);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    QByteArray reply_;
};

RawServer* gServer = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartApplication();
    gServer = new RawServer;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gServer->setReply(fuzz::Bytes(data, size));
    Inet inet;
    inet.SetRequestTimeout(5);
    inet.Execute(QStringLiteral("http://127.0.0.1:%1/files/update.txt").arg(gServer->port()));
    while (inet.StillExecuting()) {
    }
    const QString head = inet.GetHeader();
    fuzz::Check(head.isEmpty() || head.endsWith(QStringLiteral("\r\n\r\n")), "the headers end with an empty line");
    bool announced = false;
    const qint64 length = inet.GetHeader(QStringLiteral("Content-Length")).trimmed().toLongLong(&announced);
    qint64 body = 0;
    for (int pieces = 0; pieces < 100000; ++pieces) {
        // The piece size follows the input's length and runs from 1 to 700: 700 bytes of input ask
        // for 1 at a time, 1399 ask for 700.
        const QByteArray chunk = inet.GetChunk(1 + int(size % 700));
        fuzz::Check(chunk.size() <= 1 + int(size % 700), "a piece is never larger than asked");
        if (chunk.isEmpty())
            break;
        body += chunk.size();
    }
    // A loose bound that holds without any announced length, as the answer's size includes its
    // headers.
    fuzz::Check(body <= qint64(size), "the body comes from the answer");
    // A missing or unreadable length leaves announced false, and a negative one parses but sets no
    // limit, so both skip this check.
    if (announced && length >= 0)
        fuzz::Check(body <= length, "never past the announced length");
    inet.Cancel();
    return 0;
}
