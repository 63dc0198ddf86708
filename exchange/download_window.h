#pragma once

#include "kit/animated_gif.h"
#include "platform/controls/progress_bar.h"
#include "platform/forms/command_button.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/inet/inet.h"

#include <QString>

struct DownloadCall;

// The download window: fetches one file over HTTP into a local path while it
// shows an animation, the file and host, the target, the bytes copied, the
// rate, the time left and a percentage in its title bar. Cancel or Esc ends
// the download; a connection that breaks off can be resumed.
class frmDownload : public Form {
public:
    frmDownload();

    AnimatedGifCtl AnimatedGifCtl1{*this, QStringLiteral("AnimatedGifCtl1")};
    Label StatusLabel{*this, QStringLiteral("StatusLabel")};
    Label SourceLabel{*this, QStringLiteral("SourceLabel")};
    ProgressBar ProgressBar1{*this, QStringLiteral("ProgressBar")};
    Label EstimatedTimeLeft{*this, QStringLiteral("EstimatedTimeLeft")};
    Label TimeLabel{*this, QStringLiteral("TimeLabel")};
    Label DownloadTo{*this, QStringLiteral("DownloadTo")};
    Label ToLabel{*this, QStringLiteral("ToLabel")};
    Label TransferRate{*this, QStringLiteral("TransferRate")};
    Label RateLabel{*this, QStringLiteral("RateLabel")};
    CommandButton CancelButton{*this, QStringLiteral("CancelButton")};
    Inet Inet1;

    // The local path the live update works with.
    QString sLocalFile;

    // Fetches strURL into strDestination, which the caller has deleted
    // beforehand. True only when every byte of the announced length has
    // arrived and been written. RememberFilename: hide the window at the end
    // and keep it loaded; otherwise it is unloaded.
    bool DownloadFile(const QString& strURL, const QString& strDestination, const QString& UserName,
                      const QString& Password, bool RememberFilename);

    // The live update: asks the update server for a newer release of the
    // running major version and, when the user agrees, downloads its updater
    // into the update folder with its path in gUpdaterPath. True when the
    // updater was downloaded completely. Works on the window's default
    // instance, which each download loads and shows as needed.
    static bool Update();
    // Cancels the running update: its download ends, and no further one starts.
    static void CancelUpdate();
    // Brings the running update's download window to the front.
    static void ShowUpdate();

    // Whether DownloadFile is running.
    bool Downloading() const { return m_bDownloading; }
    // The most bytes the next DownloadFile call accepts; a longer file is
    // refused with a message. Holds for that one call.
    void LimitNextLength(qint64 bytes) { m_nextLengthLimit = bytes; }
    // Whether the last DownloadFile call ended on a file of no bytes.
    bool EmptyAnswer() const { return m_bEmptyAnswer; }

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    void CancelButton_Click();
    void LayOut();

    // The phases of one DownloadFile call (download_request.cpp and
    // download_transfer.cpp). What the request found out decides the next.
    enum class Next { Transfer, AskAgain, EndCheck };
    void ShowForDownload(DownloadCall& call);
    Next Request(DownloadCall& call);
    Next ActOnStatus(DownloadCall& call, const QString& header, qint64 announced);
    Next CheckLengthAndSpace(DownloadCall& call, qint64 announced);
    void Transfer(DownloadCall& call);
    void ShowProgress(DownloadCall& call);
    // True when the call is over (complete or given up); false: resume.
    bool EndCheck(DownloadCall& call);
    void FinishDownload(bool RememberFilename);

    bool m_bCancel = false;
    static inline bool s_updateCancelled = false;
    bool m_bDownloading = false;
    bool m_bEmptyAnswer = false;
    qint64 m_nextLengthLimit = -1;
    QString m_sUrl;
};
