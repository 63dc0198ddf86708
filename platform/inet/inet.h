#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// The internet transfer control: one HTTP request at a time, driven from the
// UI thread. Execute starts the request and returns at once; StillExecuting
// lets the transfer run a little and says whether the response headers are
// still outstanding; once they are in, GetHeader reads them and GetChunk
// reads the body piece by piece (waiting inside the call for data that has
// not arrived yet). A caller that keeps its window live waits with
// WaitForData in short slices instead. Nothing runs between the calls.
//
// An https address is verified against the system's trust store, host name
// included, and never falls back to http.
//
// Only http and https addresses are served; redirects are not followed, the
// response headers are those of the answer itself, and the body comes as the
// server sends it (no compression is asked for), never past the length the
// server announced.
class Inet {
public:
    Inet();
    ~Inet();
    Inet(const Inet&) = delete;
    Inet& operator=(const Inet&) = delete;

    QString URL() const { return url_; }
    void SetURL(const QString& url) { url_ = url; }
    // Basic authentication when the user name is not empty and the address is
    // https (never over plain http). A login written in the address itself is
    // used the same way and never sent over http. The password is handed to
    // the transfer only, never shown or written anywhere.
    QString UserName() const { return userName_; }
    void SetUserName(const QString& name) { userName_ = name; }
    QString Password() const { return password_; }
    void SetPassword(const QString& password) { password_ = password; }

    // Seconds the connection may take to be made, and the seconds without
    // any data after which a request gives up.
    int RequestTimeout() const { return timeout_; }
    void SetRequestTimeout(int seconds) { timeout_ = seconds; }

    // Starts a request; an empty url takes URL() (a given one becomes URL()).
    // Operation "GET" only; requestHeaders holds header lines separated by
    // CR LF. An earlier request still running is cancelled first. Error 5
    // for an address that is not http or https, or another operation.
    void Execute(const QString& url = {}, const QString& operation = QStringLiteral("GET"),
                 const QByteArray& inputData = {}, const QString& requestHeaders = {});

    // True while the request runs and its response headers have not all
    // arrived; false once they have, or when the request ended without them.
    bool StillExecuting();

    // The host of the current address ("" when it has none).
    QString RemoteHost() const;

    // Without a name: the response's status line and header lines, each
    // ended by CR LF, then the empty line; "" when no response came. With a
    // name: the value of the first header of that name (any case), "" when
    // there is none.
    QString GetHeader(const QString& name = {}) const;

    // The status code of the response (200, 206, 404...); 0 when none came.
    int StatusCode() const;

    // Lets the transfer run for at most waitMs; true once a GetChunk call
    // would not wait: body bytes are ready, or the body has ended.
    bool WaitForData(int waitMs);

    // The next piece of the body, at most size bytes; empty at its end, when
    // the connection broke off, or when no request runs.
    QByteArray GetChunk(int size);

    // Ends the request; what has not been read is dropped.
    void Cancel();

    // How the transfer itself ended: 0 while it runs or when it went well,
    // else a code of the transfer layer and its text (a broken connection,
    // a refused one, a time-out).
    int ResponseCode() const { return responseCode_; }
    QString ResponseInfo() const { return responseInfo_; }
    // Whether the request failed because the server's certificate was refused.
    bool CertificateRefused() const;
    // Whether the server stayed silent for RequestTimeout() seconds.
    bool TimedOut() const;
    // Whether the response head was too large to be an answer.
    bool HeadTooLarge() const;
    // Whether more body came than the head announced.
    bool Overran() const;

private:
    struct Transfer;
    void pump(int waitMs);

    QString url_;
    QString userName_;
    QString password_;
    int timeout_ = 60;
    int responseCode_ = 0;
    QString responseInfo_;
    std::unique_ptr<Transfer> transfer_;
};

// The address as it may be shown: without its password.
QString AddressWithoutPassword(const QString& url);
// Whether the address carries a login that Inet will not send (it is not https).
bool LoginIsDropped(const QString& url);
