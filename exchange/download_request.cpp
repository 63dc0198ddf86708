// The request phase of a download: ask the server, wait for its head, act
// on its status, then check the length and the free space.

#include "exchange/download_call.h"
#include "exchange/download_texts.h"
#include "exchange/download_window.h"

#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/events.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// A resumed request starts this far before the bytes already received.
constexpr qint64 kResumeOverlap = 4096;
// What a download leaves free on its disk at the least.
constexpr qint64 kDiskReserve = 64 * 1024 * 1024;

// The announced length; -1 when there is none or it is no whole number.
qint64 contentLength(const QString& value)
{
    bool ok = false;
    const qint64 n = value.trimmed().toLongLong(&ok);
    return ok && n >= 0 ? n : -1;
}

// "bytes first-last/total" of a partial answer.
struct ContentRange {
    bool valid = false;
    qint64 first = 0;
    qint64 last = 0;
    qint64 total = 0;
};

ContentRange parseContentRange(const QString& value)
{
    static const QRegularExpression form(QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/(\\d+)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(value.trimmed());
    ContentRange r;
    if (!m.hasMatch())
        return r;
    bool ok1 = false, ok2 = false, ok3 = false;
    r.first = m.captured(1).toLongLong(&ok1);
    r.last = m.captured(2).toLongLong(&ok2);
    r.total = m.captured(3).toLongLong(&ok3);
    r.valid = ok1 && ok2 && ok3 && r.first <= r.last && r.last < r.total;
    return r;
}

} // namespace

frmDownload::Next frmDownload::Request(DownloadCall& c)
{
    try {
        if (c.resume) {
            StatusLabel.SetCaption(QStringLiteral("Resuming download..."));
            c.received = std::max<qint64>(c.received - kResumeOverlap, 0);
        } else {
            StatusLabel.SetCaption(QStringLiteral("Getting file information..."));
        }
        DoEvents();
        Inet1.SetURL(c.url);
        Inet1.SetUserName(c.userName);
        Inet1.SetPassword(c.password);
        Inet1.Execute(QString(), QStringLiteral("GET"), {},
                      QStringLiteral("Range: bytes=") + QString::number(c.received) + QStringLiteral("-\r\n"));
        bool waiting = true;
        while (waiting && Inet1.StillExecuting()) {
            DoEvents();
            waiting = !m_bCancel;
        }
        if (m_bCancel)
            return Next::EndCheck;
        StatusLabel.SetCaption(QStringLiteral("Saving:"));
        SourceLabel.SetCaption(FitTextToLabel(SourceLabel, c.addressName + QStringLiteral(" from ") + Inet1.RemoteHost()));
        ToLabel.SetCaption(FitTextToLabel(ToLabel, c.destination));
        const QString header = Inet1.GetHeader();
        const qint64 announced = contentLength(Inet1.GetHeader(QStringLiteral("Content-Length")));
        const Next next = ActOnStatus(c, header, announced);
        if (next != Next::Transfer)
            return next;
        return CheckLengthAndSpace(c, announced);
    } catch (const RtError& e) {
        MsgBox(QStringLiteral("Error: ") + e.description() + QStringLiteral(" occurred."), vbCritical,
               kDownloadErrorTitle);
    }
    return Next::EndCheck;
}

frmDownload::Next frmDownload::ActOnStatus(DownloadCall& c, const QString& header, qint64 announced)
{
    QString status = Inet1.StatusCode() > 0 ? QString::number(Inet1.StatusCode()) : header.mid(9, 3);
    // A part other than the one asked for is no resume at all.
    bool wrongPart = false;
    if (status == QLatin1String("206")) {
        const ContentRange range = parseContentRange(Inet1.GetHeader(QStringLiteral("Content-Range")));
        wrongPart = !range.valid || range.first != c.received || range.last + 1 != range.total
                    || announced != range.total - range.first || (c.resume && range.total != c.fileLength);
        if (wrongPart && c.resume)
            status = QStringLiteral("200");
    }
    if (status == QLatin1String("200") && c.resume) {
        ResumeNext([&] { Kill(c.destination); });
        c.file.Close();
        if (MsgBox(QStringLiteral("The server is unable to resume this download.\r\rDo you want to continue anyway?"),
                   vbYesNo | vbExclamation, QStringLiteral("Unable to Resume Download"))
            == vbYes) {
            c.resume = false;
            c.received = 0;
            return wrongPart ? Next::AskAgain : Next::Transfer;
        }
        m_bCancel = true;
        return Next::EndCheck;
    }
    if (wrongPart) {
        MsgBox(QStringLiteral("The server sent another part of the file than the one asked for."), vbCritical,
               kDownloadErrorTitle);
    } else if (status == QLatin1String("200") || status == QLatin1String("206")) {
        return Next::Transfer;
    } else if (status == QLatin1String("204")) {
        MsgBox(QStringLiteral("Nothing to download!"), vbInformation, QStringLiteral("No Content"));
    } else if (status == QLatin1String("401")) {
        MsgBox(QStringLiteral("Authorization failed!"), vbCritical, QStringLiteral("Unauthorized"));
    } else if (status == QLatin1String("404")) {
        MsgBox(QStringLiteral("The file, \"") + AddressWithoutPassword(Inet1.URL()) + QStringLiteral("\" was not found!"), vbCritical,
               QStringLiteral("File Not Found"));
    } else if (status == QLatin1String("\r\n") || header == QLatin1String("\r\n")) {
        MsgBox(QStringLiteral("Cannot establish connection.\r\nCheck your Internet connection and try again."),
               vbExclamation, QStringLiteral("Cannot Establish Connection"));
    } else if (header.isEmpty() && Inet1.CertificateRefused()) {
        MsgBox(QStringLiteral("The server's certificate was refused, so the server cannot be trusted.\r\n"
                              "Nothing was downloaded."),
               vbCritical, kDownloadErrorTitle);
    } else if (header.isEmpty() && Inet1.TimedOut()) {
        // The server was reached, so the reason is not the connection.
        const int seconds = Inet1.RequestTimeout();
        MsgBox(QStringLiteral("The server did not answer within %1 %2.\r\nNothing was downloaded.")
                   .arg(seconds)
                   .arg(seconds == 1 ? QStringLiteral("second") : QStringLiteral("seconds")),
               vbCritical, kDownloadErrorTitle);
    } else if (header.isEmpty() && Inet1.HeadTooLarge()) {
        MsgBox(QStringLiteral("The server's answer was too large.\r\nNothing was downloaded."), vbCritical,
               kDownloadErrorTitle);
    } else {
        const qsizetype cr = header.indexOf(QLatin1Char('\r'));
        QString line = cr < 0 ? header : header.left(cr + 1);
        if (line.isEmpty() || line == QLatin1String("\r"))
            line = QStringLiteral("Unable to connect. Make sure a connection to the internet is present.");
        MsgBox(QStringLiteral("The server returned the following response:\r\n") + line, vbCritical,
               kDownloadErrorTitle);
    }
    m_bCancel = true;
    return Next::EndCheck;
}

frmDownload::Next frmDownload::CheckLengthAndSpace(DownloadCall& c, qint64 announced)
{
    if (!c.resume) {
        c.clock.start();
        c.fileLength = announced;
        // Without a length nothing can be checked, so nothing is saved; the user is told why.
        if (c.fileLength < 0) {
            MsgBox(QStringLiteral("The server did not give the length of the file, so its download cannot be "
                                  "checked.\r\nNothing was downloaded."),
                   vbExclamation, kDownloadErrorTitle);
            c.fileLength = 0;
            return Next::EndCheck;
        }
        if (c.fileLength == 0) {
            m_bEmptyAnswer = true;
            return Next::EndCheck;
        }
        if (c.lengthLimit >= 0 && c.fileLength > c.lengthLimit) {
            MsgBox(QStringLiteral("The server's answer was too large: more than %1 for this file.\r\nNothing was "
                                  "downloaded.")
                       .arg(FormatByteSize(double(c.lengthLimit))),
                   vbCritical, kDownloadErrorTitle);
            m_bCancel = true;
            return Next::EndCheck;
        }
    }
    if (IsAbsolutePath(c.destination)) {
        // A download never takes the last of the disk: the system and the
        // catalogue need room to go on.
        const double free = GetDiskFreeBytes(GetPathPart(c.destination, false, false));
        if (free - double(c.fileLength) < double(kDiskReserve)) {
            MsgBox(QStringLiteral("There is not enough free space on disk for this file.\r\nPlease free up some disk "
                                  "space and try again."),
                   vbCritical, QStringLiteral("Insufficient Disk Space"));
            return Next::EndCheck;
        }
    }
    ProgressBar1.SetValue(0);
    ProgressBar1.SetMax(float(c.fileLength));
    DoEvents();
    if (!c.resume)
        c.received = 0;
    return m_bCancel ? Next::EndCheck : Next::Transfer;
}
