// The transfer phase of a download and its end check: the body goes into
// the file chunk by chunk; then the call is complete, resumed or given up.

#include "exchange/download_call.h"
#include "exchange/download_texts.h"
#include "exchange/download_window.h"

#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/events.h"
#include "platform/runtime/format.h"
#include "platform/sys/files.h"

namespace {

constexpr int kChunkSize = 1024;
// While the server is slow the window gets its events after each wait of this
// length; while data streams in, after this much time at the latest.
constexpr int kWaitSliceMs = 20;
constexpr int kYieldEveryMs = 50;

void reportWriteError(const RtError& e)
{
    MsgBox(QStringLiteral("Cannot write file to disk.\r\nError ") + QString::number(e.number()) + QStringLiteral(": ")
               + e.description(),
           vbCritical, kDownloadErrorTitle);
}

} // namespace

void frmDownload::Transfer(DownloadCall& c)
{
    try {
        const QString folder = GetPathPart(c.destination, false, false);
        if (folder != c.destination && !FolderExists(folder))
            MkDir(folder);
        // A fresh download creates its file; a resume goes on writing the one it made.
        if (!c.resume || !c.file.IsOpen())
            c.file.Create(c.destination);
        QElapsedTimer sinceYield;
        sinceYield.start();
        for (;;) {
            // The window stays live while the server is slow.
            while (!m_bCancel && !Inet1.WaitForData(kWaitSliceMs)) {
                DoEvents();
                sinceYield.restart();
            }
            if (m_bCancel)
                break;
            const QByteArray chunk = Inet1.GetChunk(kChunkSize);
            if (chunk.isEmpty())
                break;
            // The transfer hands on no more than the head announced; a resumed
            // answer's head may announce more than the file has left.
            if (chunk.size() > c.fileLength - c.received)
                break;
            c.file.WriteAt(c.received, chunk);
            c.received += chunk.size();
            ShowProgress(c);
            if (sinceYield.elapsed() >= kYieldEveryMs) {
                DoEvents();
                sinceYield.restart();
            }
            // The body is read to its end: more than announced must be seen.
            if (m_bCancel)
                break;
        }
    } catch (const RtError& e) {
        reportWriteError(e);
    }
}

void frmDownload::ShowProgress(DownloadCall& c)
{
    const double elapsed = double(c.clock.elapsed()) / 1000.0 + 1.0;
    c.rate = double(c.received) / elapsed;
    c.timeLeft = c.rate > 0 ? double(c.fileLength - c.received) / c.rate : 0;
    TimeLabel.SetCaption(FormatDuration(float(c.timeLeft)) + QStringLiteral(" (") + FormatByteSize(double(c.received))
                         + QStringLiteral(" of ") + FormatByteSize(double(c.fileLength)) + QStringLiteral(" copied)"));
    RateLabel.SetCaption(FormatByteSize(c.rate, QStringLiteral("###.0")) + QStringLiteral("/Sec"));
    ProgressBar1.SetValue(float(c.received));
    SetCaption(Format(double(c.received) / double(c.fileLength), QStringLiteral("##0%")) + QStringLiteral(" of ")
               + c.destinationName + QStringLiteral(" Completed"));
}

bool frmDownload::EndCheck(DownloadCall& c)
{
    // A cancelled download never counts as complete, nor one of more bytes
    // than the server announced.
    if (c.received == c.fileLength && c.received > 0 && !m_bCancel && !Inet1.Overran()) {
        try {
            c.file.Close();
            StatusLabel.SetCaption(QStringLiteral("Download completed!"));
            c.result = true;
            return true;
        } catch (const RtError& e) {
            reportWriteError(e);
            m_bCancel = true;
        }
    }
    if (FileExists(c.destination, vbReadOnly | vbHidden | vbSystem) && !m_bCancel) {
        const int answer = MsgBox(
            QStringLiteral("The connection with the server was reset.\r\nClick \"Retry\" to resume downloading the "
                           "file.\r(Approximate time remaining: ")
                + FormatDuration(float(c.timeLeft))
                + QStringLiteral(")\r\nClick \"Cancel\" to cancel downloading the file."),
            vbRetryCancel | vbExclamation, QStringLiteral("Download Incomplete"));
        if (answer == vbRetry) {
            c.resume = true;
            return false;
        }
    }
    ResumeNext([&] { c.file.Close(); });
    if (FileExists(c.destination, vbReadOnly | vbHidden | vbSystem))
        ResumeNext([&] { Kill(c.destination); });
    return true;
}
