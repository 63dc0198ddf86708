#include "platform/inet/inet.h"

#include "platform/runtime/error.h"

#include <QElapsedTimer>
#include <QUrl>

#include <algorithm>

#include <curl/curl.h>

#include <mutex>

namespace {

// Above this many unread bytes the transfer pauses until the reader catches up.
constexpr qsizetype kBufferLimit = 256 * 1024;
// A response head is a few hundred bytes; one beyond these is no answer to use.
constexpr qsizetype kHeadLimit = 64 * 1024;
constexpr int kHeadLineLimit = 200;
// How long more body is waited for once the announced length is in.
constexpr qint64 kAfterBodyMs = 2000;

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isHttpAddress(const QString& url)
{
    const QUrl u(url, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && !u.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// A header's value in a response head (its first line is the status line);
// the first of the name's lines when there are several.
QString headerValue(const QByteArray& head, const QString& name)
{
    const QStringList lines = QString::fromLatin1(head).split(QLatin1Char('\n'));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

struct Inet::Transfer {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    QByteArray userName;
    QByteArray password;
    QByteArray headerText;   // the current response's head
    bool headersDone = false;
    int headLines = 0;
    bool headTooLarge = false;
    bool overran = false;    // more body came than the head announced
    QElapsedTimer complete;  // since the announced length is in
    bool finished = false;
    bool paused = false;
    CURLcode result = CURLE_OK;
    QByteArray body;         // received, not yet read
    qsizetype bodyStart = 0; // read position inside body
    qint64 announced = -1;   // the length the head names, -1 when it names none
    qint64 received = 0;     // body bytes taken so far

    ~Transfer()
    {
        if (multi && easy)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
        // The password leaves no copy behind in freed memory.
        password.fill('\0');
    }

    qsizetype unread() const { return body.size() - bodyStart; }

    static size_t onHeader(char* data, size_t size, size_t count, void* self)
    {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        if (t->headersDone)
            return n;  // trailers after a chunked body are not part of the head
        QByteArray line(data, qsizetype(n));
        // A server may end its lines with a bare LF; the head is handed on
        // with every line ended by CR LF.
        if (line.endsWith('\n')) {
            line.chop(line.endsWith("\r\n") ? 2 : 1);
            line += "\r\n";
        }
        if (line.startsWith("HTTP/")) {
            // A new response (after an interim one such as 100 Continue).
            t->headerText.clear();
            t->headersDone = false;
            t->headLines = 0;
        }
        t->headerText += line;
        if (t->headerText.size() > kHeadLimit || ++t->headLines > kHeadLineLimit) {
            t->headTooLarge = true;
            t->headerText.clear();
            return 0;  // ends the transfer
        }
        if (line == "\r\n") {
            long code = 0;
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
            // An interim answer is followed by the real one.
            if (code < 100 || code >= 200) {
                t->headersDone = true;
                // The body handed on never goes past the length the head names,
                // whatever else a faulty answer says (a second, other length).
                bool ok = false;
                const qint64 length = headerValue(t->headerText, QStringLiteral("Content-Length")).toLongLong(&ok);
                t->announced = ok && length >= 0 ? length : -1;
            }
        }
        return n;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* self)
    {
        auto* t = static_cast<Transfer*>(self);
        if (t->unread() >= kBufferLimit) {
            t->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        if (t->bodyStart > 0 && t->bodyStart == t->body.size()) {
            t->body.clear();
            t->bodyStart = 0;
        }
        qint64 take = qint64(size * count);
        // More than announced means the answer is not the one its head
        // describes: what fits is handed on, then the transfer ends.
        const bool over = t->announced >= 0 && take > t->announced - t->received;
        if (over)
            take = std::max<qint64>(0, t->announced - t->received);
        t->body.append(data, qsizetype(take));
        t->received += take;
        if (over) {
            t->overran = true;
            return 0;
        }
        return size * count;
    }
};

Inet::Inet()
{
    initCurlOnce();
}

Inet::~Inet() = default;

void Inet::Execute(const QString& url, const QString& operation, const QByteArray& inputData,
                   const QString& requestHeaders)
{
    (void)inputData;  // a GET sends none
    Cancel();
    if (!url.isEmpty())
        url_ = url;
    if (operation.compare(QLatin1String("GET"), Qt::CaseInsensitive) != 0 || !isHttpAddress(url_))
        Raise(rterr::InvalidProcedureCall, QStringLiteral("Inet"));

    responseCode_ = 0;
    responseInfo_.clear();
    auto t = std::make_unique<Transfer>();
    t->multi = curl_multi_init();
    t->easy = curl_easy_init();
    if (!t->multi || !t->easy)
        Raise(rterr::OutOfMemory, QStringLiteral("Inet"));

    CURL* e = t->easy;
    // The address's own login goes only over https, like the one set apart.
    QUrl target(url_);
    const bool secure = target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    QString userName = userName_;
    QString password = password_;
    QByteArray address = url_.toUtf8();
    if (!target.userInfo().isEmpty()) {
        if (userName.isEmpty()) {
            userName = target.userName();
            password = target.password();
        }
        target.setUserInfo(QString());
        address = target.toString(QUrl::FullyEncoded).toUtf8();
    }
    curl_easy_setopt(e, CURLOPT_URL, address.constData());
    // Whatever a server sends is read to its end, so that more than it
    // announced is seen; asking it to close keeps that end near.
    curl_easy_setopt(e, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    // An https request stays https; the address decides, never the answer.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // The callers read the status from a version 1 status line.
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // The loopback is always reached directly, whatever proxy is configured.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, long(timeout_));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, long(timeout_));
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    // A login travels only over https: over plain http anyone on the way could read it.
    if (!userName.isEmpty() && secure) {
        t->userName = userName.toUtf8();
        t->password = password.toUtf8();
        password.fill(QChar(0));
        curl_easy_setopt(e, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(e, CURLOPT_USERNAME, t->userName.constData());
        curl_easy_setopt(e, CURLOPT_PASSWORD, t->password.constData());
    }
    t->headers = curl_slist_append(t->headers, "Connection: close");
    for (const QString& line : requestHeaders.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            t->headers = curl_slist_append(t->headers, trimmed.toUtf8().constData());
    }
    if (t->headers)
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    curl_multi_add_handle(t->multi, e);
    transfer_ = std::move(t);
    pump(0);
}

void Inet::pump(int waitMs)
{
    Transfer* t = transfer_.get();
    if (!t || t->finished)
        return;
    int running = 0;
    curl_multi_perform(t->multi, &running);
    if (running && waitMs > 0) {
        curl_multi_poll(t->multi, nullptr, 0, waitMs, nullptr);
        curl_multi_perform(t->multi, &running);
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(t->multi, &left)) {
        if (msg->msg == CURLMSG_DONE) {
            t->finished = true;
            t->result = msg->data.result;
        }
    }
    // A server that keeps the connection open after the whole body is given
    // a moment for anything more; then the body has ended.
    if (!t->finished && t->headersDone && t->announced >= 0 && t->received == t->announced) {
        if (!t->complete.isValid())
            t->complete.start();
        else if (t->complete.hasExpired(kAfterBodyMs))
            t->finished = true;
    }
    // The body is read to the connection's end, so an answer shorter than
    // its head announced is a broken connection; once all of it is in, how
    // the connection ends (a TLS close left out, a server that keeps it
    // open) no longer matters.
    if (t->finished && t->headersDone && t->announced >= 0 && !t->overran) {
        if (t->received < t->announced && t->result == CURLE_OK)
            t->result = CURLE_PARTIAL_FILE;
        else if (t->received == t->announced)
            t->result = CURLE_OK;
    }
    // The transfer layer refuses a head line beyond its own limit this way.
    if (t->finished && t->result == CURLE_OUT_OF_MEMORY && !t->headersDone)
        t->headTooLarge = true;
    if (t->finished && t->result != CURLE_OK) {
        responseCode_ = int(t->result);
        responseInfo_ = QString::fromUtf8(curl_easy_strerror(t->result));
    }
}

bool Inet::StillExecuting()
{
    Transfer* t = transfer_.get();
    if (!t || t->headersDone || t->finished)
        return false;
    pump(10);
    return !t->headersDone && !t->finished;
}

QString Inet::RemoteHost() const
{
    return QUrl(url_).host();
}

QString Inet::GetHeader(const QString& name) const
{
    if (!transfer_ || !transfer_->headersDone)
        return {};
    if (name.isEmpty())
        return QString::fromLatin1(transfer_->headerText);
    return headerValue(transfer_->headerText, name);
}

int Inet::StatusCode() const
{
    if (!transfer_ || !transfer_->headersDone)
        return 0;
    long code = 0;
    curl_easy_getinfo(transfer_->easy, CURLINFO_RESPONSE_CODE, &code);
    return int(code);
}

bool Inet::WaitForData(int waitMs)
{
    Transfer* t = transfer_.get();
    if (!t)
        return true;
    if (t->unread() == 0 && !t->finished)
        pump(waitMs);
    return t->unread() > 0 || t->finished;
}

bool Inet::CertificateRefused() const
{
    return responseCode_ == int(CURLE_PEER_FAILED_VERIFICATION);
}

bool Inet::TimedOut() const
{
    return responseCode_ == int(CURLE_OPERATION_TIMEDOUT);
}

bool Inet::HeadTooLarge() const
{
    return transfer_ && transfer_->headTooLarge;
}

bool Inet::Overran() const
{
    return transfer_ && transfer_->overran;
}

QString AddressWithoutPassword(const QString& url)
{
    QUrl u(url);
    if (u.password().isEmpty())
        return url;
    u.setPassword(QString());
    return u.toString();
}

bool LoginIsDropped(const QString& url)
{
    const QUrl u(url);
    return !u.userInfo().isEmpty() && u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
}

QByteArray Inet::GetChunk(int size)
{
    Transfer* t = transfer_.get();
    if (!t || size <= 0)
        return {};
    while (t->unread() == 0 && !t->finished)
        pump(100);
    const qsizetype n = std::min<qsizetype>(size, t->unread());
    QByteArray chunk = t->body.mid(t->bodyStart, n);
    t->bodyStart += n;
    if (t->paused && t->unread() < kBufferLimit / 2) {
        t->paused = false;
        curl_easy_pause(t->easy, CURLPAUSE_CONT);
    }
    return chunk;
}

void Inet::Cancel()
{
    transfer_.reset();
}
