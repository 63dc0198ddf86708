/*
 * Lets the user edit a title's track names or its listing in one text box, and holds each text
 * until the title editor saves it. The caption of the title editor's tracks button decides the
 * mode. A mode's stored text is read when that mode is first shown for an edited title; hiding the
 * window copies the box back into the held text. The save then fetches it through HeldText, so
 * nothing here writes to the database.
 */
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

// Replaces the held text and the copy used by Restore, so calling it for a mode already held would
// drop edits not yet saved.
void frmTracksListing::LoadStored(bool listing)
{
    if (!listing) {
        m_rs = gDatabase->OpenRecordset(
            QStringLiteral("select idcd, TrackID, TrackName from Tracks where idcd = %1 order by TrackID")
                .arg(gCurrentTitleId));
        QString text;
        for (; !m_rs->Eof(); m_rs->MoveNext())
            text += m_rs->Fields(QStringLiteral("TrackName")).Value().toString() + vbCrLf;
        // Drops the CR LF after the last name: tracks A and B give "A", CR LF, "B", without an
        // empty third line.
        if (!text.isEmpty())
            text.chop(2);
        m_sTracks = text;
        m_sOriginal = text;
        m_bTracksHeld = true;
    } else {
        m_rs = gDatabase->OpenRecordset(QStringLiteral("select * from title where idcd = %1").arg(gCurrentTitleId));
        QString text;
        if (!m_rs->Eof()) {
            const Variant listing = m_rs->Fields(QStringLiteral("listing")).Value();
            if (!listing.isNull() && listing.toString() != NoValueMarker)
                text = listing.toString();
        }
        m_sListing = text;
        m_sOriginalListing = text;
        m_bListingHeld = true;
    }
}

void frmTracksListing::Form_Load()
{
    m_sTracksTitle = QStringLiteral("Edit tracks here...");
    m_sListingTitle = QStringLiteral("Edit listing here...");
    // Recording the mode here keeps the first activation from loading the same text again.
    m_sLastMode = CurrentModeCaption();
    m_bShownListing = ListingMode();

    if (gEditingTitle) {
        SetCaption(m_bShownListing ? m_sListingTitle : m_sTracksTitle);
        LoadStored(m_bShownListing);
        Text1.SetText(m_bShownListing ? m_sListing : m_sTracks);
    }
    m_sOnActivate = Text1.Text();
}

// False means the mode was never read or shown, and text is left untouched. A held but empty text
// returns true, which makes the save clear what is stored.
bool frmTracksListing::HeldText(bool listing, QString& text) const
{
    if (listing ? !m_bListingHeld : !m_bTracksHeld)
        return false;
    text = listing ? m_sListing : m_sTracks;
    return true;
}

void frmTracksListing::KeepShownText()
{
    if (m_bShownListing) {
        m_sListing = Text1.Text();
        m_bListingHeld = true;
    } else {
        m_sTracks = Text1.Text();
        m_bTracksHeld = true;
    }
}

// Every showing is one activation: where the window system does not
// activate a window that is shown again (nothing else was active between),
// the showing itself runs it.
LRESULT frmTracksListing::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = Form::WindowProc(msg, wParam, lParam);
    if (msg == WM_SHOWWINDOW) {
        if (!wParam) {
            // Runs while m_bShownListing still names the mode in the box; a later mode switch
            // relies on this copy, as it overwrites the box.
            if (m_bActivated)
                KeepShownText();
            m_bActivated = false;
        }
        else if (IsLoaded())
            Form_Activate();
    }
    return result;
}

void frmTracksListing::Form_Activate()
{
    // Activation can arrive both from the window system and from WindowProc; only the first per
    // showing counts, so m_sOnActivate is not replaced by half-edited text.
    if (m_bActivated)
        return;
    m_bActivated = true;

    const QString mode = CurrentModeCaption();
    if (mode != m_sLastMode) {
        m_bShownListing = ListingMode();
        // The first showing of the other mode reads what the title has stored for it.
        if (gEditingTitle && !(m_bShownListing ? m_bListingHeld : m_bTracksHeld))
            LoadStored(m_bShownListing);
        SetCaption(m_bShownListing ? m_sListingTitle : m_sTracksTitle);
        Text1.SetText(m_bShownListing ? m_sListing : m_sTracks);
        m_sLastMode = mode;
    }
    m_sOnActivate = Text1.Text();
    ResumeNext([this]() { Text1.SetFocus(); });
}

void frmTracksListing::cmdOK_Click()
{
    KeepShownText();
    Hide();
}

void frmTracksListing::cmdCancel_Click()
{
    // The box must be reset before Hide, because hiding stores whatever it contains.
    Text1.SetText(m_sOnActivate);
    Hide();
}

void frmTracksListing::cmdRestore_Click()
{
    // Changes only the box; Cancel still returns to the text from the last activation.
    Text1.SetText(m_bShownListing ? m_sOriginalListing : m_sOriginal);
}

void frmTracksListing::Form_Unload(int& cancel)
{
    (void)cancel;
    if (WindowState() == vbNormal)
        Move(-Width(), -Height());
    m_rs.reset();
}
