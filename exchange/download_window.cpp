/*
 * Fetches a file over HTTP in a loop of request, transfer and end check, and keeps its window
 * responsive by pumping events meanwhile. Cancel, Esc and closing the window do not stop the work
 * themselves: they set m_bCancel, which DownloadFile tests between its steps. m_bDownloading marks
 * the time in which the window must not be unloaded from outside. The file offset, the announced
 * length and the open file are locals that outlive a pass of the loop, so a retry can go on where
 * the last pass broke off.
 */
#include "exchange/download_window.h"

#include "exchange/download_texts.h"
#include "platform/forms/app.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/events.h"
#include "platform/runtime/format.h"
#include "platform/runtime/variant.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/private_files.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The layout is written in pixels; place() and LayOut multiply by this because Move takes twips.
constexpr int kPx = TwipsPerPixel;
// The cancel flag is tested and the progress shown once per chunk, so this also sets how finely
// both follow the data.
constexpr int kChunkSize = 1024;
// A resumed request starts this far before the bytes already received.
constexpr qint64 kResumeOverlap = 4096;
const QString kErrorTitle = QStringLiteral("Error Downloading File");
// The longest time text a download of up to a gigabyte shows on a very slow link.
const QString kLongestTimeText = QStringLiteral("9999 hr 59 min (1023.9 MB of 1023.9 MB copied)");

void place(Control& c, int x, int y, int w, int h)
{
    c.Move(float(x * kPx), float(y * kPx), float(w * kPx), float(h * kPx));
}

// While the server is slow the window gets its events after each wait of this
// length; while data streams in, after this much time at the latest.
constexpr int kWaitSliceMs = 20;
constexpr int kYieldEveryMs = 50;

// The announced length; -1 when there is none or it is no whole number.
qint64 contentLength(const QString& value)
{
    bool ok = false;
    const qint64 n = value.trimmed().toLongLong(&ok);
    // Text that is missing, malformed, negative or too large for 64 bits ends up as -1, which
    // keeps 0 free to mean a file announced as empty.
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
    // "bytes 0-999/1000" passes: last is a position, so it must stay below the total. A total
    // given as "*" does not match the pattern, and a number too large for 64 bits clears its ok
    // flag; both leave the range invalid.
    r.valid = ok1 && ok2 && ok3 && r.first <= r.last && r.last < r.total;
    return r;
}

} // namespace

frmDownload::frmDownload()
{
    SetCaption(QString());
    // With key preview the form gets keys before the focused control does, which lets Form_KeyDown
    // see Esc.
    SetKeyPreview(true);
    SetBorderStyle(vbFixedDialog);
    EstimatedTimeLeft.SetCaption(QStringLiteral("Estimated time left:"));
    DownloadTo.SetCaption(QStringLiteral("Download to:"));
    TransferRate.SetCaption(QStringLiteral("Transfer rate:"));
    // These labels show addresses, paths and file names, where an "&" must appear as itself and
    // not underline the next character.
    for (Label* l : {&StatusLabel, &SourceLabel, &TimeLabel, &ToLabel, &RateLabel})
        l->SetUseMnemonic(false);
    CancelButton.SetCaption(QStringLiteral("Cancel"));
    CancelButton.Click = [this] { CancelButton_Click(); };
    // Comes last because LayOut measures the captions set above.
    LayOut();
}

void frmDownload::LayOut()
{
    // The captions on the left and the longest time text a download shows
    // decide the widths, so that no text is cut in any font.
    const auto advance = [](const Label& l, const QString& text) {
        return int(std::ceil(QFontMetricsF(l.Font().toQFont()).horizontalAdvance(text)));
    };
    int left = 100;
    for (const Label* l : {&EstimatedTimeLeft, &DownloadTo, &TransferRate})
        left = std::max(left, advance(*l, l->Caption()) + 8);
    // The value column is at least 172 pixels and the caption column at least 100, which together
    // make the minimum width of 272. A longer text in either column widens the whole window.
    const int value = std::max(172, advance(TimeLabel, kLongestTimeText) + 8);
    const int width = std::max(272, left + value);
    const int x = 12;

    Move(Left(), Top(), float((width + 32) * kPx), 262 * kPx);
    // The animation keeps its 272 pixels and is centred over the content: a width of 400 puts it
    // at 12 + 64 = 76.
    place(AnimatedGifCtl1, x + (width - 272) / 2, 8, 272, 60);
    place(StatusLabel, x, 74, width, 16);
    place(SourceLabel, x, 92, width, 16);
    place(ProgressBar1, x, 112, width, 16);
    place(EstimatedTimeLeft, x, 136, left, 16);
    place(TimeLabel, x + left, 136, width - left, 16);
    place(DownloadTo, x, 154, left, 16);
    place(ToLabel, x + left, 154, width - left, 16);
    place(TransferRate, x, 172, left, 16);
    place(RateLabel, x + left, 172, width - left, 16);
    place(CancelButton, x + width - 84, 196, 84, 24);
}

void frmDownload::Form_Load()
{
    // Loading puts the window off the screen by its own size; DownloadFile centres it once it is
    // shown.
    Move(-Width(), -Height());
}

void frmDownload::Form_QueryUnload(int& cancel, int unloadMode)
{
    (void)unloadMode;
    // The running download still works on this window; closing it cancels
    // the download, which then unloads or hides the window itself.
    if (m_bDownloading) {
        // The unload is refused while DownloadFile is still running on this object. Its own unload
        // at the end passes, because m_bDownloading is cleared by then.
        cancel = 1;
        CancelButton_Click();
    }
}

void frmDownload::Form_Unload(int& cancel)
{
    (void)cancel;
    if (WindowState() == vbNormal)
        Move(-Width(), -Height());
}

void frmDownload::Form_KeyDown(int& keyCode, int shift)
{
    (void)shift;
    if (keyCode == vbKeyEscape)
        CancelButton_Click();
}

void frmDownload::CancelUpdate()
{
    // The flag is set even when no download is running, so a cancel between two downloads is not
    // lost. The window is asked for only after the loaded test.
    s_updateCancelled = true;
    if (Forms::IsLoaded<frmDownload>() && Forms::Get<frmDownload>().m_bDownloading)
        Forms::Get<frmDownload>().CancelButton_Click();
}

void frmDownload::CancelButton_Click()
{
    // Only marks the wish to stop. DownloadFile sees m_bCancel after its next DoEvents, then
    // closes and deletes the partial file and puts the window away.
    StatusLabel.SetCaption(QStringLiteral("Cancelling..."));
    AnimatedGifCtl1.StopTimer();
    m_bCancel = true;
}

bool frmDownload::DownloadFile(const QString& strURL, const QString& strDestination, const QString& UserName,
                               const QString& Password, bool RememberFilename)
{
    // Set before the first DoEvents, since a close request handled there must already find the
    // download running.
    m_bDownloading = true;
    bool result = false;
    m_bCancel = false;
    bool resume = false;
    // Both the count of bytes written so far and the file offset of the next write; the two stay
    // equal because the file is filled from byte 0 without gaps.
    qint64 received = 0;
    qint64 fileLength = 0;
    QElapsedTimer clock;
    double rate = 0;
    double timeLeft = 0;
    PrivateFile file;

    const QString destinationName = GetPathPart(strDestination, true, false);
    const QString addressName = GetPathPart(strURL, true, true);
    for (Label* l : {&SourceLabel, &TimeLabel, &ToLabel, &RateLabel})
        l->SetCaption(QString());
    // The animation is decoration: an error in loading or starting it must not stop the download.
    ResumeNext([this] {
        AnimatedGifCtl1.LoadGif(100);
        AnimatedGifCtl1.StartTimer();
    });
    Show(vbModeless);
    Move(float(int((Screen::Width() - Width()) / 2)), float(int((Screen::Height() - Height()) / 2)));

    // Each pass makes one request. The loop starts over after a restart or a Retry, and is left on
    // completion, on cancel or when there is nothing to resume.
    for (;;) {
        // Request: true when the body is to be read; restart: ask again from byte 0.
        bool transfer = false;
        bool restart = false;
        try {
            if (resume) {
                StatusLabel.SetCaption(QStringLiteral("Resuming download..."));
                // The last bytes before the break are fetched again and overwritten: 10000
                // received bytes resume at 5904, and 3000 resume at 0.
                received = std::max<qint64>(received - kResumeOverlap, 0);
            } else {
                StatusLabel.SetCaption(QStringLiteral("Getting file information..."));
            }
            DoEvents();
            Inet1.SetURL(strURL);
            Inet1.SetUserName(UserName);
            Inet1.SetPassword(Password);
            // The range is sent on the first request too, as "bytes=0-", so a fresh download may
            // be answered with either 200 or 206.
            Inet1.Execute(QString(), QStringLiteral("GET"), {},
                          QStringLiteral("Range: bytes=") + QString::number(received) + QStringLiteral("-\r\n"));
            bool waiting = true;
            // DoEvents lets a Cancel click run, and the flag it sets ends the wait even if the
            // server never answers.
            while (waiting && Inet1.StillExecuting()) {
                DoEvents();
                waiting = !m_bCancel;
            }
            if (!m_bCancel) {
                StatusLabel.SetCaption(QStringLiteral("Saving:"));
                SourceLabel.SetCaption(
                    FitTextToLabel(SourceLabel, addressName + QStringLiteral(" from ") + Inet1.RemoteHost()));
                ToLabel.SetCaption(FitTextToLabel(ToLabel, strDestination));
                const QString header = Inet1.GetHeader();
                const qint64 announced = contentLength(Inet1.GetHeader(QStringLiteral("Content-Length")));
                // Without a status code the three characters after "HTTP/1.1 " are taken from the
                // raw header: "HTTP/1.1 200 OK" gives "200".
                QString status = Inet1.StatusCode() > 0 ? QString::number(Inet1.StatusCode()) : header.mid(9, 3);
                // A part other than the one asked for is no resume at all.
                bool wrongPart = false;
                if (status == QLatin1String("206")) {
                    const ContentRange range = parseContentRange(Inet1.GetHeader(QStringLiteral("Content-Range")));
                    // The part must start at the byte asked for, run to the end of the file and
                    // agree with Content-Length. A resume at 5904 of a 20000-byte file needs
                    // "bytes 5904-19999/20000" and a length of 14096. A total that differs from
                    // the first answer's means the file has changed, and its bytes must not be
                    // joined to the old ones.
                    wrongPart = !range.valid || range.first != received || range.last + 1 != range.total
                                || announced != range.total - range.first || (resume && range.total != fileLength);
                    // Handled like a server that ignores the range, so the user gets the same
                    // question about starting again.
                    if (wrongPart && resume)
                        status = QStringLiteral("200");
                }
                bool go = false;
                if (status == QLatin1String("200") && resume) {
                    ResumeNext([&] { Kill(strDestination); });
                    file.Close();
                    if (MsgBox(QStringLiteral("The server is unable to resume this download.\r\rDo you want to continue "
                                              "anyway?"),
                               vbYesNo | vbExclamation, QStringLiteral("Unable to Resume Download"))
                        == vbYes) {
                        resume = false;
                        // A real 200 answer carries the whole file, so its body can be read at
                        // once. The body of a wrong part is of no use, and the request is repeated
                        // from byte 0 instead.
                        go = !wrongPart;
                        restart = wrongPart;
                        received = 0;
                    } else {
                        m_bCancel = true;
                    }
                } else if (wrongPart) {
                    MsgBox(QStringLiteral("The server sent another part of the file than the one asked for."),
                           vbCritical, kErrorTitle);
                    m_bCancel = true;
                } else if (status == QLatin1String("200") || status == QLatin1String("206")) {
                    go = true;
                } else if (status == QLatin1String("204")) {
                    MsgBox(QStringLiteral("Nothing to download!"), vbInformation, QStringLiteral("No Content"));
                    m_bCancel = true;
                } else if (status == QLatin1String("401")) {
                    MsgBox(QStringLiteral("Authorization failed!"), vbCritical, QStringLiteral("Unauthorized"));
                    m_bCancel = true;
                } else if (status == QLatin1String("404")) {
                    MsgBox(QStringLiteral("The file, \"") + Inet1.URL() + QStringLiteral("\" was not found!"), vbCritical,
                           QStringLiteral("File Not Found"));
                    m_bCancel = true;
                } else if (status == QLatin1String("\r\n") || header == QLatin1String("\r\n")) {
                    MsgBox(QStringLiteral("Cannot establish connection.\r\nCheck your Internet connection and try again."),
                           vbExclamation, QStringLiteral("Cannot Establish Connection"));
                    m_bCancel = true;
                } else if (header.isEmpty() && Inet1.CertificateRefused()) {
                    MsgBox(QStringLiteral("The server's certificate was refused, so the server cannot be trusted.\r\n"
                                          "Nothing was downloaded."),
                           vbCritical, kErrorTitle);
                    m_bCancel = true;
                } else {
                    // Only the first line of the header goes into the message; without a carriage
                    // return the whole header does.
                    const qsizetype cr = header.indexOf(QLatin1Char('\r'));
                    QString line = cr < 0 ? header : header.left(cr + 1);
                    if (line.isEmpty() || line == QLatin1String("\r"))
                        line = QStringLiteral("Unable to connect. Make sure a connection to the internet is present.");
                    MsgBox(QStringLiteral("The server returned the following response:\r\n") + line, vbCritical,
                           kErrorTitle);
                    m_bCancel = true;
                }

                // A resume keeps the first length, because the length announced for a partial
                // answer counts only the remaining bytes. The clock also runs on, so the rate
                // covers the whole download.
                if (go && !resume) {
                    clock.start();
                    fileLength = announced;
                    // Without a length nothing can be checked, so nothing is saved; the user is told why.
                    if (fileLength < 0) {
                        MsgBox(QStringLiteral("The server did not give the length of the file, so its download "
                                              "cannot be checked.\r\nNothing was downloaded."),
                               vbExclamation, kErrorTitle);
                        fileLength = 0;
                        go = false;
                    } else if (fileLength == 0) {
                        // An empty file ends the download without a message and with a False
                        // result, as the end check wants received above 0.
                        go = false;
                    }
                }
                if (go && IsAbsolutePath(strDestination)) {
                    // Only an absolute path names a folder to ask about. Free space that cannot be
                    // read comes back as 0 and so counts as too little.
                    const double free = GetDiskFreeBytes(GetPathPart(strDestination, false, false));
                    if (free < double(fileLength)) {
                        MsgBox(QStringLiteral("There is not enough free space on disk for this file.\r\nPlease free "
                                              "up some disk space and try again."),
                               vbCritical, QStringLiteral("Insufficient Disk Space"));
                        go = false;
                    }
                }
                if (go) {
                    ProgressBar1.SetValue(0);
                    ProgressBar1.SetMax(float(fileLength));
                    DoEvents();
                    if (!resume)
                        received = 0;
                    // The DoEvents above may have handled a Cancel click, so the flag is read
                    // again before the transfer begins.
                    transfer = !m_bCancel;
                }
            }
        } catch (const RtError& e) {
            // transfer stays false after an error, so control falls to the end check. There a
            // resumed download still has its partial file and offers another Retry, while a first
            // request has none and ends.
            MsgBox(QStringLiteral("Error: ") + e.description() + QStringLiteral(" occurred."), vbCritical, kErrorTitle);
        }
        // Goes straight to the new request and skips the end check, which would otherwise take the
        // 0 bytes received for a broken connection.
        if (restart)
            continue;

        if (transfer) {
            try {
                const QString folder = GetPathPart(strDestination, false, false);
                // GetPathPart returns a path without a separator whole, so equality means a bare
                // file name with no folder to create.
                if (folder != strDestination && !FolderExists(folder))
                    MkDir(folder);
                // A fresh download creates its file; a resume goes on writing the one it made.
                if (!resume || !file.IsOpen())
                    file.Create(strDestination);
                QElapsedTimer sinceYield;
                sinceYield.start();
                for (;;) {
                    // The window stays live while the server is slow.
                    while (!m_bCancel && !Inet1.WaitForData(kWaitSliceMs)) {
                        DoEvents();
                        // Events were handled just now, so the time to the next forced yield
                        // starts again.
                        sinceYield.restart();
                    }
                    if (m_bCancel)
                        break;
                    // With 300 bytes left, a full chunk of 1024 is cut to 300, so received can
                    // reach fileLength but not pass it.
                    QByteArray chunk = Inet1.GetChunk(kChunkSize);
                    // Whatever a server sends past the announced length is dropped.
                    if (chunk.size() > fileLength - received)
                        chunk.truncate(qsizetype(fileLength - received));
                    // No data although the wait has ended means that the server has finished or
                    // the connection broke. received is then short of fileLength, and the end
                    // check offers a retry.
                    if (chunk.isEmpty())
                        break;
                    // Writing at an offset instead of appending lets a resumed transfer overwrite
                    // the overlap. received moves on only after the write succeeded, so a failed
                    // write is not counted.
                    file.WriteAt(received, chunk);
                    received += chunk.size();
                    // The added second prevents a division by zero and calms the first readings.
                    // 512000 bytes after 4 seconds count as 5 seconds, or 102400 bytes a second;
                    // with 1024000 bytes left that shows "10 sec".
                    const double elapsed = double(clock.elapsed()) / 1000.0 + 1.0;
                    rate = double(received) / elapsed;
                    timeLeft = rate > 0 ? double(fileLength - received) / rate : 0;
                    TimeLabel.SetCaption(FormatDuration(float(timeLeft)) + QStringLiteral(" (")
                                         + FormatByteSize(double(received)) + QStringLiteral(" of ")
                                         + FormatByteSize(double(fileLength)) + QStringLiteral(" copied)"));
                    RateLabel.SetCaption(FormatByteSize(rate, QStringLiteral("###.0")) + QStringLiteral("/Sec"));
                    ProgressBar1.SetValue(float(received));
                    // fileLength is above 0 here, because the request step lets no transfer start
                    // without a positive length.
                    SetCaption(Format(double(received) / double(fileLength), QStringLiteral("##0%"))
                               + QStringLiteral(" of ") + destinationName + QStringLiteral(" Completed"));
                    // Fast data may never make the wait loop above run, so events are also handled
                    // here; otherwise Cancel would go unnoticed and the labels would not repaint.
                    if (sinceYield.elapsed() >= kYieldEveryMs) {
                        DoEvents();
                        sinceYield.restart();
                    }
                    // The announced length is all there is; nothing more is waited for.
                    if (m_bCancel || received >= fileLength)
                        break;
                }
            } catch (const RtError& e) {
                // The download is not marked as cancelled, so if a partial file exists the user
                // can free the cause and choose Retry.
                MsgBox(QStringLiteral("Cannot write file to disk.\r\nError ") + QString::number(e.number())
                           + QStringLiteral(": ") + e.description(),
                       vbCritical, kErrorTitle);
            }
        }

        // End check: a cancelled download never counts as complete.
        if (received == fileLength && received > 0 && !m_bCancel) {
            try {
                // Closing can still fail, so success is reported only after it.
                file.Close();
                StatusLabel.SetCaption(QStringLiteral("Download completed!"));
                result = true;
                break;
            } catch (const RtError& e) {
                MsgBox(QStringLiteral("Cannot write file to disk.\r\nError ") + QString::number(e.number())
                           + QStringLiteral(": ") + e.description(),
                       vbCritical, kErrorTitle);
                // Skips the retry offer below, as there are no bytes left to fetch, and leads to
                // the file being deleted.
                m_bCancel = true;
            }
        }
        // The attributes make the test find the file even when it is read-only, hidden or a system
        // file. Without a file there is nothing to resume.
        if (FileExists(strDestination, vbReadOnly | vbHidden | vbSystem) && !m_bCancel) {
            const int answer = MsgBox(
                QStringLiteral("The connection with the server was reset.\r\nClick \"Retry\" to resume downloading the "
                               "file.\r(Approximate time remaining: ")
                    + FormatDuration(float(timeLeft))
                    + QStringLiteral(")\r\nClick \"Cancel\" to cancel downloading the file."),
                vbRetryCancel | vbExclamation, QStringLiteral("Download Incomplete"));
            if (answer == vbRetry) {
                // The file stays open for the next pass, which goes on writing into it.
                resume = true;
                continue;
            }
        }
        // The file is closed before it is deleted, since an open file may refuse deletion. Errors
        // in either step are passed over so that the window is still put away below.
        ResumeNext([&] { file.Close(); });
        if (FileExists(strDestination, vbReadOnly | vbHidden | vbSystem))
            ResumeNext([&] { Kill(strDestination); });
        break;
    }

    AnimatedGifCtl1.StopTimer();
    Inet1.Cancel();
    // Must be cleared before the unload, or Form_QueryUnload would refuse it and leave the window
    // open.
    m_bDownloading = false;
    if (RememberFilename)
        Hide();
    else
        Forms::Unload(*this);
    // result is a local, so no member of the window is read after the unload.
    return result;
}
