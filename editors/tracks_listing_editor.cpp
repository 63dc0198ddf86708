#include "editors/tracks_listing_editor.h"

#include "core/shared_state.h"
#include "editors/title_editor.h"
#include "platform/runtime/strings.h"

namespace {
constexpr int kPx = TwipsPerPixel;
}

frmTracksListing::frmTracksListing()
{
    SetCaption(QStringLiteral("TracksListing"));
    Move(0, 0, 428 * kPx, 384 * kPx);

    Text1.Move(8 * kPx, 8 * kPx, 404 * kPx, 300 * kPx);
    cmdRestore.SetCaption(QStringLiteral("&Restore values"));
    cmdRestore.Move(8 * kPx, 318 * kPx, 112 * kPx, 25 * kPx);
    cmdOK.SetCaption(QStringLiteral("&OK"));
    cmdOK.Move(236 * kPx, 318 * kPx, 84 * kPx, 25 * kPx);
    cmdCancel.SetCaption(QStringLiteral("Cancel"));
    cmdCancel.Move(328 * kPx, 318 * kPx, 84 * kPx, 25 * kPx);
    cmdCancel.SetCancel(true);

    Text1.SetTabIndex(0);

    cmdOK.Click = [this]() { cmdOK_Click(); };
    cmdCancel.Click = [this]() { cmdCancel_Click(); };
    cmdRestore.Click = [this]() { cmdRestore_Click(); };
}

QString frmTracksListing::CurrentModeCaption()
{
    return Forms::Get<frmEdit>().cmdTracks.Caption();
}

bool frmTracksListing::ListingMode()
{
    return CurrentModeCaption() == Forms::Get<frmEdit>().ListingCaption;
}

void frmTracksListing::Form_Load()
{
    m_sTracksTitle = QStringLiteral("Edit tracks here...");
    m_sListingTitle = QStringLiteral("Edit listing here...");
    m_sLastMode = CurrentModeCaption();

    if (gEditingTitle) {
        if (!ListingMode()) {
            SetCaption(m_sTracksTitle);
            m_rs = gDatabase->OpenRecordset(
                QStringLiteral("select idcd, TrackID, TrackName from Tracks where idcd = %1 order by TrackID")
                    .arg(gCurrentTitleId));
            QString text;
            for (; !m_rs->Eof(); m_rs->MoveNext())
                text += m_rs->Fields(QStringLiteral("TrackName")).Value().toString() + vbCrLf;
            if (!text.isEmpty())
                text.chop(2);
            Text1.SetText(text);
            m_sTracks = Text1.Text();
        } else {
            SetCaption(m_sListingTitle);
            m_rs = gDatabase->OpenRecordset(QStringLiteral("select * from title where idcd = %1").arg(gCurrentTitleId));
            if (!m_rs->Eof()) {
                const Variant listing = m_rs->Fields(QStringLiteral("listing")).Value();
                if (!listing.isNull() && listing.toString() != NoValueMarker)
                    Text1.SetText(listing.toString());
            }
            m_sListing = Text1.Text();
        }
    }

    m_sOriginal = Text1.Text();
    m_sOnActivate = m_sOriginal;
}

// Every showing is one activation: where the window system does not
// activate a window that is shown again (nothing else was active between),
// the showing itself runs it.
LRESULT frmTracksListing::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = Form::WindowProc(msg, wParam, lParam);
    if (msg == WM_SHOWWINDOW) {
        if (!wParam)
            m_bActivated = false;
        else if (IsLoaded())
            Form_Activate();
    }
    return result;
}

void frmTracksListing::Form_Activate()
{
    if (m_bActivated)
        return;
    m_bActivated = true;

    const QString mode = CurrentModeCaption();
    if (mode != m_sLastMode) {
        if (!ListingMode()) {
            SetCaption(m_sTracksTitle);
            Text1.SetText(m_sTracks);
        } else {
            SetCaption(m_sListingTitle);
            Text1.SetText(m_sListing);
        }
        m_sLastMode = mode;
    }
    m_sOnActivate = Text1.Text();
    ResumeNext([this]() { Text1.SetFocus(); });
}

void frmTracksListing::cmdOK_Click()
{
    if (!ListingMode())
        m_sTracks = Text1.Text();
    else
        m_sListing = Text1.Text();
    Hide();
}

void frmTracksListing::cmdCancel_Click()
{
    Text1.SetText(m_sOnActivate);
    Hide();
}

void frmTracksListing::cmdRestore_Click()
{
    Text1.SetText(m_sOriginal);
}

void frmTracksListing::Form_Unload(int& cancel)
{
    (void)cancel;
    if (WindowState() == vbNormal)
        Move(-Width(), -Height());
    m_rs.reset();
}
