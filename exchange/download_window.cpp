/*
 * Builds the download window and drives one download from start to end. DownloadFile fills a
 * DownloadCall, shows the window and repeats request, transfer and end check until the check
 * reports the call over. Cancel, Esc, CancelUpdate and closing the window during a download all
 * end in CancelButton_Click, which only sets m_bCancel; the transfer loop polls that flag and
 * stops by itself. While m_bDownloading is set a close is refused, so FinishDownload clears it
 * before it unloads the window.
 */
#include "exchange/download_window.h"

#include "core/main_window.h"
#include "exchange/download_call.h"
#include "exchange/download_texts.h"
#include "platform/forms/app.h"
#include "platform/runtime/error.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kPx = TwipsPerPixel;
// The longest time text a download of up to a gigabyte shows on a very slow link.
const QString kLongestTimeText = QStringLiteral("9999 hr 59 min (1023.9 MB of 1023.9 MB copied)");

void place(Control& c, int x, int y, int w, int h)
{
    c.Move(float(x * kPx), float(y * kPx), float(w * kPx), float(h * kPx));
}

} // namespace

frmDownload::frmDownload()
{
    SetCaption(QString());
    // The form sees keys before the focused control does, so Esc reaches Form_KeyDown wherever the
    // focus is.
    SetKeyPreview(true);
    SetBorderStyle(vbFixedDialog);
    EstimatedTimeLeft.SetCaption(QStringLiteral("Estimated time left:"));
    DownloadTo.SetCaption(QStringLiteral("Download to:"));
    TransferRate.SetCaption(QStringLiteral("Transfer rate:"));
    // These labels show file names and addresses, where an "&" must appear as it is and not
    // underline the next letter.
    for (Label* l : {&StatusLabel, &SourceLabel, &TimeLabel, &ToLabel, &RateLabel})
        l->SetUseMnemonic(false);
    CancelButton.SetCaption(QStringLiteral("Cancel"));
    CancelButton.Click = [this] { CancelButton_Click(); };
    LayOut();
}

void frmDownload::LayOut()
{
    // The captions on the left and the longest time text a download shows
    // decide the widths, so that no text is cut in any font.
    const auto advance = [](const Label& l, const QString& text) {
        // Rounded up, since a label even a fraction of a pixel too narrow could cut its text.
        return int(std::ceil(QFontMetricsF(l.Font().toQFont()).horizontalAdvance(text)));
    };
    int left = 100;
    for (const Label* l : {&EstimatedTimeLeft, &DownloadTo, &TransferRate})
        left = std::max(left, advance(*l, l->Caption()) + 8);
    const int value = std::max(172, advance(TimeLabel, kLongestTimeText) + 8);
    // With left 100 and value 172 the width is exactly the animation's 272. A wider font giving
    // left 120 and value 300 makes it 420, and the animation then starts at 12 + 74 = 86 to stay
    // centred.
    const int width = std::max(272, left + value);
    const int x = 12;

    Move(Left(), Top(), float((width + 32) * kPx), 262 * kPx);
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
    // Puts the lower right corner at the screen's origin; ShowForDownload centres the window
    // later.
    Move(-Width(), -Height());
}

void frmDownload::Form_QueryUnload(int& cancel, int unloadMode)
{
    (void)unloadMode;
    // The running download still works on this window; closing it cancels
    // the download, which then unloads or hides the window itself.
    if (m_bDownloading) {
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
    // Set even when no download runs, as the update may be between two steps. IsLoaded comes
    // first, so that Get is reached only for a loaded window.
    s_updateCancelled = true;
    if (Forms::IsLoaded<frmDownload>() && Forms::Get<frmDownload>().m_bDownloading)
        Forms::Get<frmDownload>().CancelButton_Click();
}

void frmDownload::ShowUpdate()
{
    if (Forms::IsLoaded<frmDownload>() && Forms::Get<frmDownload>().m_bDownloading)
        Forms::Get<frmDownload>().Show(vbModeless);
}

void frmDownload::CancelButton_Click()
{
    StatusLabel.SetCaption(QStringLiteral("Cancelling..."));
    AnimatedGifCtl1.StopTimer();
    m_bCancel = true;
}

bool frmDownload::DownloadFile(const QString& strURL, const QString& strDestination, const QString& UserName,
                               const QString& Password, bool RememberFilename)
{
    // Set before the window is shown, so that closing it from then on cancels instead of
    // unloading. The other flags are cleared because a window kept loaded still has those of its
    // last call.
    m_bDownloading = true;
    m_bCancel = false;
    m_bEmptyAnswer = false;
    DownloadCall call;
    // Taking the limit also resets it to -1, so it cannot carry over to a later call however this
    // one ends.
    call.lengthLimit = std::exchange(m_nextLengthLimit, -1);
    call.url = strURL;
    call.destination = strDestination;
    call.userName = UserName;
    call.password = Password;
    ShowForDownload(call);
    for (;;) {
        const Next next = Request(call);
        if (next == Next::AskAgain)
            continue;
        if (next == Next::Transfer)
            Transfer(call);
        // False after "Retry": the same call goes round again with resume set and its file still
        // open. Next::EndCheck comes straight here without a transfer.
        if (EndCheck(call))
            break;
    }
    FinishDownload(RememberFilename);
    // The result is in a local, so no member is touched once the window may have been unloaded.
    return call.result;
}

void frmDownload::ShowForDownload(DownloadCall& c)
{
    c.destinationName = GetPathPart(c.destination, true, false);
    // An address without a path has its login where the file name would be.
    c.addressName = GetPathPart(AddressWithoutPassword(c.url), true, true);
    for (Label* l : {&SourceLabel, &TimeLabel, &ToLabel, &RateLabel})
        l->SetCaption(QString());
    // A failing animation must not stop the download.
    ResumeNext([this] {
        AnimatedGifCtl1.LoadGif(100);
        AnimatedGifCtl1.StartTimer();
    });
    // Owned by the main window, so that it opens and stays in front of it.
    Show(vbModeless, Forms::IsLoaded<frmMain>() ? &Forms::Get<frmMain>() : nullptr);
    Move(float(int((Screen::Width() - Width()) / 2)), float(int((Screen::Height() - Height()) / 2)));
}

void frmDownload::FinishDownload(bool RememberFilename)
{
    AnimatedGifCtl1.StopTimer();
    Inet1.Cancel();
    // Must come before Unload, or Form_QueryUnload would refuse it.
    m_bDownloading = false;
    if (RememberFilename)
        Hide();
    else
        Forms::Unload(*this);
}
